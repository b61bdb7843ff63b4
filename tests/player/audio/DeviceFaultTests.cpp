#include "SoundTestSupport.h"
