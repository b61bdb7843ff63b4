/*
 * Keeps the module's single state object and counts open consoles, so that a pending release
 * callback runs once the count is zero.
 */
#include "ModuleState.h"

ModuleState& Module() {
    static ModuleState state;
    return state;
}

bool PlayerLibraryAvailable() { return Module().createPlayer && Module().purePlayer; }

namespace {

void ReleaseIfUnused() {
    ModuleState& module = Module();
    if (module.openConsoles > 0 || !module.releaseWhenUnused) return;
    void (*release)() = module.releaseWhenUnused;
    // Cleared before the call, so a nested ReleaseIfUnused finds nothing pending and cannot run it
    // twice.
    module.releaseWhenUnused = nullptr;
    release();
}

}  // namespace

void ReleaseWhenUnused(void (*release)()) {
    Module().releaseWhenUnused = release;
    ReleaseIfUnused();
}

void CancelReleaseWhenUnused() { Module().releaseWhenUnused = nullptr; }

ConsoleModuleUse::ConsoleModuleUse() { ++Module().openConsoles; }

ConsoleModuleUse::~ConsoleModuleUse() {
    --Module().openConsoles;
    ReleaseIfUnused();
}
