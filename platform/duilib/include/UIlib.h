// The UI toolkit: windows whose content is a control tree built from an XML
// layout held in a skin package.
#pragma once

#include "UIDefine.h"
#include "UIRender.h"
#include "UIManager.h"
#include "UIControl.h"
#include "UIContainer.h"
#include "UILabel.h"
#include "UIList.h"
#include "UIDlgBuilder.h"
#include "UIWindow.h"
