#include "FixtureBase.h"
#include "FixtureRequest.h"
