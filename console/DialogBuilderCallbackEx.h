// Makes the system's own controls for the two custom tags of the console skin
// ("AppliedListItem", "RvAnimalLayout"); every other tag is left to the toolkit.
#pragma once

#include <UIlib.h>

class CDialogBuilderCallbackEx : public DuiLib::IDialogBuilderCallback {
public:
    // A new control (owned by the tree that receives it), or null.
    DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override;
};
