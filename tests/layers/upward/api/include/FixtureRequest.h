#pragma once

#include "FixtureBase.h"
