#include "ProcessCounts.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <OBSApiControl.h>

namespace {

long long ThreadsOfThisProcess() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    const DWORD self = GetCurrentProcessId();
    long long count = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == self) ++count;
    CloseHandle(snapshot);
    return count;
}

void CrtHeapInUse(long long& blocks, long long& bytes) {
    typedef intptr_t(__cdecl * HeapHandleFn)();
    HMODULE crt = GetModuleHandleW(L"msvcrt.dll");
    HeapHandleFn heapHandle = crt ? reinterpret_cast<HeapHandleFn>(GetProcAddress(crt, "_get_heap_handle")) : nullptr;
    HANDLE heap = heapHandle ? reinterpret_cast<HANDLE>(heapHandle()) : nullptr;
    if (!heap || !HeapLock(heap)) return;
    blocks = bytes = 0;
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(heap, &entry)) {
        if (!(entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)) continue;
        ++blocks;
        bytes += static_cast<long long>(entry.cbData);
    }
    HeapUnlock(heap);
}

// Committed private memory, summed over the address space: what the system
// reports as private bytes (Wine leaves that figure at 0, so it is counted).
long long PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof(memory);
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                             sizeof(memory)) &&
        memory.PrivateUsage > 0)
        return static_cast<long long>(memory.PrivateUsage);
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    long long total = 0;
    const unsigned char* at = static_cast<const unsigned char*>(system.lpMinimumApplicationAddress);
    MEMORY_BASIC_INFORMATION region = {};
    while (at < system.lpMaximumApplicationAddress && VirtualQuery(at, &region, sizeof(region))) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += static_cast<long long>(region.RegionSize);
        at = static_cast<const unsigned char*>(region.BaseAddress) + region.RegionSize;
    }
    return total;
}

#ifdef _WIN64
// The GDI handle table that the process environment block points at: one
// 24-byte entry per handle, its type byte zero while the entry is free. Both
// Windows and Wine keep it; Wine's table holds this process's objects only,
// Windows's the whole session's, told apart by the owner's process id.
struct GdiHandleEntry {
    unsigned long long object;
    unsigned short ownerProcess;
    unsigned short lock;
    unsigned short unique;
    unsigned char type;
    unsigned char flags;
    unsigned long long userPointer;
};
static_assert(sizeof(GdiHandleEntry) == 24, "the table's entry layout");

// GCC takes the segment-register read in NtCurrentTeb for an array read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
long long GdiObjectsFromHandleTable() {
    const unsigned char* teb = reinterpret_cast<const unsigned char*>(NtCurrentTeb());
    const unsigned char* peb = teb ? *reinterpret_cast<const unsigned char* const*>(teb + 0x60) : nullptr;
    const GdiHandleEntry* table = peb ? *reinterpret_cast<const GdiHandleEntry* const*>(peb + 0xF8) : nullptr;
    if (!table) return -1;
    MEMORY_BASIC_INFORMATION region = {};
    if (!VirtualQuery(table, &region, sizeof(region)) || region.State != MEM_COMMIT) return -1;
    const size_t readable =
        static_cast<size_t>(static_cast<const unsigned char*>(region.BaseAddress) + region.RegionSize -
                            reinterpret_cast<const unsigned char*>(table));
    const size_t entries = readable / sizeof(GdiHandleEntry) < 65536 ? readable / sizeof(GdiHandleEntry) : 65536;
    const DWORD pid = GetCurrentProcessId();
    long long mine = 0, used = 0;
    for (size_t i = 0; i < entries; ++i) {
        if (table[i].type == 0 || table[i].object == 0) continue;
        ++used;
        if (table[i].ownerProcess == static_cast<unsigned short>(pid) ||
            table[i].ownerProcess == static_cast<unsigned short>(pid >> 2))
            ++mine;
    }
    return mine > 0 ? mine : used;
}
#pragma GCC diagnostic pop
#else
long long GdiObjectsFromHandleTable() { return -1; }
#endif

BOOL CALLBACK CountOwnWindow(HWND window, LPARAM context) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) ++*reinterpret_cast<long long*>(context);
    return TRUE;
}

BOOL CALLBACK CountOwnWindowTree(HWND window, LPARAM context) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId()) return TRUE;
    ++*reinterpret_cast<long long*>(context);
    EnumChildWindows(window, CountOwnWindow, context);
    return TRUE;
}

// The windows of this process: top-level ones with all their children, and
// the message-only ones. Windows are what a console or a toolkit leaks.
long long WindowsOfThisProcess() {
    long long count = 0;
    EnumWindows(CountOwnWindowTree, reinterpret_cast<LPARAM>(&count));
    for (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window;
         window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr))
        CountOwnWindowTree(window, reinterpret_cast<LPARAM>(&count));
    return count;
}

}  // namespace

ProcessCounts ReadProcessCounts() {
    ProcessCounts counts;
    counts.allocatorBlocks = static_cast<long long>(OBSControl::GetLiveBlockCount());
    CrtHeapInUse(counts.crtHeapBlocks, counts.crtHeapBytes);
    // Wine answers 0 for both: then the handle table and the windows are counted.
    DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    counts.gdiObjects = gdi ? static_cast<long long>(gdi) : GdiObjectsFromHandleTable();
    counts.userObjects = user ? static_cast<long long>(user) : WindowsOfThisProcess();
    counts.threads = ThreadsOfThisProcess();
    counts.privateBytes = PrivateBytes();
    return counts;
}

std::wstring ProcessCountsText(const ProcessCounts& counts) {
    std::wstring s;
    auto line = [&s](const wchar_t* key, long long value) {
        s += std::wstring(key) + L"=" + std::to_wstring(value) + L"\n";
    };
    line(L"process.blocks", counts.allocatorBlocks);
    line(L"process.crt_blocks", counts.crtHeapBlocks);
    line(L"process.crt_bytes", counts.crtHeapBytes);
    line(L"process.gdi", counts.gdiObjects);
    line(L"process.user", counts.userObjects);
    line(L"process.threads", counts.threads);
    line(L"process.private", counts.privateBytes);
    return s;
}
