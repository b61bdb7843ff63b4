#include "ModuleState.h"

ModuleState& Module() {
    static ModuleState state;
    return state;
}

bool PlayerLibraryAvailable() { return Module().createPlayer && Module().purePlayer; }
