#include "FixtureRequest.h"
