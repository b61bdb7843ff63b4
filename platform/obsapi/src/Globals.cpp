// The objects the host application hands to every plug-in. It sets them before
// it loads a plug-in; until then they are null.
#include "OBSApi.h"

APIInterface* API = nullptr;
GraphicsSystem* GS = nullptr;
Alloc* MainAllocator = nullptr;

APIInterface::~APIInterface() = default;
