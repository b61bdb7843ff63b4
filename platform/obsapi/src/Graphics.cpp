// The graphics interfaces' own parts, and the control of the software graphics
// system that the host application and tests install as GS.
#include "OBSApi.h"
#include "OBSApiControl.h"

#include "Lock.h"
#include "SoftwareGraphics.h"

Texture::~Texture() = default;
GraphicsSystem::~GraphicsSystem() = default;

// Slots this layer does not offer; they keep the table in the host's order.
void GraphicsSystem::ReservedSlot7() {}
void GraphicsSystem::ReservedSlot8() {}
void GraphicsSystem::ReservedSlot9() {}
void GraphicsSystem::ReservedSlot10() {}
void GraphicsSystem::ReservedSlot11() {}
void GraphicsSystem::ReservedSlot12() {}
void GraphicsSystem::ReservedSlot13() {}
void GraphicsSystem::ReservedSlot14() {}
void GraphicsSystem::ReservedSlot15() {}
void GraphicsSystem::ReservedSlot16() {}
void GraphicsSystem::ReservedSlot17() {}
void GraphicsSystem::ReservedSlot18() {}
void GraphicsSystem::ReservedSlot19() {}
void GraphicsSystem::ReservedSlot21() {}
void GraphicsSystem::ReservedSlot22() {}
void GraphicsSystem::ReservedSlot23() {}
void GraphicsSystem::ReservedSlot24() {}
void GraphicsSystem::ReservedSlot25() {}
void GraphicsSystem::ReservedSlot26() {}
void GraphicsSystem::ReservedSlot27() {}
void GraphicsSystem::ReservedSlot28() {}
void GraphicsSystem::ReservedSlot29() {}
void GraphicsSystem::ReservedSlot30() {}

namespace {

CCriticalSection& ControlLock() {
    static CCriticalSection* lock = new CCriticalSection;
    return *lock;
}

CSoftwareGraphics* g_installed = nullptr;  // under ControlLock

}  // namespace

namespace OBSControl {

bool InstallSoftwareGraphics(unsigned width, unsigned height) {
    CSoftwareGraphics* graphics = CSoftwareGraphics::Create(width, height);
    if (!graphics) return false;
    CLockGuard guard(ControlLock());
    if (g_installed && GS == g_installed) GS = nullptr;
    SdkDestroy(g_installed);
    g_installed = graphics;
    GS = graphics;
    return true;
}

void UninstallSoftwareGraphics() {
    CLockGuard guard(ControlLock());
    if (!g_installed) return;
    if (GS == g_installed) GS = nullptr;
    SdkDestroy(g_installed);
    g_installed = nullptr;
}

unsigned GetFrameWidth() {
    CLockGuard guard(ControlLock());
    return g_installed ? g_installed->Width() : 0;
}

unsigned GetFrameHeight() {
    CLockGuard guard(ControlLock());
    return g_installed ? g_installed->Height() : 0;
}

std::vector<DWORD> GetFramePixels() {
    CLockGuard guard(ControlLock());
    return g_installed ? g_installed->CopyPixels() : std::vector<DWORD>();
}

DWORD GetFramePixel(unsigned x, unsigned y) {
    CLockGuard guard(ControlLock());
    return g_installed ? g_installed->PixelAt(x, y) : 0;
}

void ClearFrame(DWORD color) {
    CLockGuard guard(ControlLock());
    if (g_installed) g_installed->ClearRenderTarget(color);
}

}  // namespace OBSControl
