#include "FixtureRequest.h"
#include "FixtureExports.h"
