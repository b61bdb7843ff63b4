#include "FixtureBase.h"
#include "FixtureRequest.h"
#include "FixturePrivate.h"
