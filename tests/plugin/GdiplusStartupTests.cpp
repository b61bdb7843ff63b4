// When the module starts and stops GDI+: never while it attaches or detaches
// (the loader lock is held then, and GDI+ may wait on a thread of its own),
// but at LoadPlugin and UnloadPlugin. The library's two entry points are
// diverted in this process to count the calls.
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <OBSApiControl.h>

#include <windows.h>

#include <atomic>
#include <cstring>

using testing_support::BinFolder;

namespace {

std::atomic<int> g_startups{0};
std::atomic<int> g_shutdowns{0};
std::atomic<int> g_callsUnderLoaderLock{0};
const ULONG_PTR kToken = 0x5A5A;

// The loader lock is held by this thread while a module attaches or detaches.
// (GCC takes the segment reads for reads of small addresses.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
bool HoldingLoaderLock() {
    // The loader's critical section hangs off the process block; its owner is
    // a thread id.
#ifdef _WIN64
    auto* peb = reinterpret_cast<BYTE*>(__readgsqword(0x60));
    auto* lock = *reinterpret_cast<RTL_CRITICAL_SECTION**>(peb + 0x110);
#else
    auto* peb = reinterpret_cast<BYTE*>(__readfsdword(0x30));
    auto* lock = *reinterpret_cast<RTL_CRITICAL_SECTION**>(peb + 0xA0);
#endif
    return lock && reinterpret_cast<ULONG_PTR>(lock->OwningThread) == GetCurrentThreadId();
}
#pragma GCC diagnostic pop

// Same signatures as the library's; they start nothing.
int WINAPI CountingStartup(ULONG_PTR* token, const void*, void*) {
    ++g_startups;
    if (HoldingLoaderLock()) ++g_callsUnderLoaderLock;
    *token = kToken;
    return 0;
}
void WINAPI CountingShutdown(ULONG_PTR token) {
    if (token == kToken) ++g_shutdowns;
    if (HoldingLoaderLock()) ++g_callsUnderLoaderLock;
}

// Overwrites the start of `target` with a jump to `replacement`; the bytes
// are put back when it goes.
class Detour {
public:
    Detour(void* target, void* replacement) : m_target(static_cast<BYTE*>(target)) {
        if (!m_target) return;
#ifdef _WIN64
        BYTE jump[] = {0x48, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xE0};  // mov rax, imm64; jmp rax
        std::memcpy(jump + 2, &replacement, 8);
#else
        BYTE jump[] = {0xB8, 0, 0, 0, 0, 0xFF, 0xE0};  // mov eax, imm32; jmp eax
        std::memcpy(jump + 1, &replacement, 4);
#endif
        m_size = sizeof(jump);
        DWORD old = 0;
        VirtualProtect(m_target, m_size, PAGE_EXECUTE_READWRITE, &old);
        std::memcpy(m_saved, m_target, m_size);
        std::memcpy(m_target, jump, m_size);
        VirtualProtect(m_target, m_size, old, &old);
        FlushInstructionCache(GetCurrentProcess(), m_target, m_size);
    }
    ~Detour() {
        if (!m_target) return;
        DWORD old = 0;
        VirtualProtect(m_target, m_size, PAGE_EXECUTE_READWRITE, &old);
        std::memcpy(m_target, m_saved, m_size);
        VirtualProtect(m_target, m_size, old, &old);
        FlushInstructionCache(GetCurrentProcess(), m_target, m_size);
    }
    bool Active() const { return m_target != nullptr; }
    Detour(const Detour&) = delete;
    Detour& operator=(const Detour&) = delete;

private:
    BYTE* m_target;
    size_t m_size = 0;
    BYTE m_saved[16] = {};
};

template <typename F>
F Export(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

TEST(GdiplusStartup, ComesWithLoadPluginAndGoesWithUnloadPluginNeverUnderTheLoaderLock) {
    HMODULE gdiplus = LoadLibraryW(L"gdiplus.dll");
    ASSERT_NE(gdiplus, nullptr);
    Detour startup(reinterpret_cast<void*>(GetProcAddress(gdiplus, "GdiplusStartup")),
                   reinterpret_cast<void*>(&CountingStartup));
    Detour shutdown(reinterpret_cast<void*>(GetProcAddress(gdiplus, "GdiplusShutdown")),
                    reinterpret_cast<void*>(&CountingShutdown));
    ASSERT_TRUE(startup.Active() && shutdown.Active());
    OBSControl::InstallDefaultAPI();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        g_startups = 0;
        g_shutdowns = 0;
        HMODULE module = LoadLibraryW((BinFolder() + L"VelaroPlugin.dll").c_str());
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(g_startups.load(), 0) << "not while the module attaches";

        ASSERT_TRUE(Export<bool (*)()>(module, "LoadPlugin")());
        EXPECT_EQ(g_startups.load(), 1);
        ASSERT_TRUE(Export<bool (*)()>(module, "LoadPlugin")());
        EXPECT_EQ(g_startups.load(), 1) << "one hold for the module";
        EXPECT_EQ(g_shutdowns.load(), 0);

        Export<void (*)()>(module, "UnloadPlugin")();
        EXPECT_EQ(g_shutdowns.load(), 1) << "the last user gone";
        FreeLibrary(module);
        EXPECT_EQ(g_shutdowns.load(), 1) << "nothing more while the module detaches";
    }
    EXPECT_EQ(g_callsUnderLoaderLock.load(), 0);
    OBSControl::UninstallDefaultAPI();
}

}  // namespace
