#include "ProcessCounts.h"

#include <windows.h>
#include <cstring>
#include <cstdint>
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
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += static_cast<long long>(region.RegionSize);
        at = static_cast<const unsigned char*>(region.BaseAddress) + region.RegionSize;
    }
    return total;
}

// The GDI handle table that the process environment block points at. Both
// Windows and Wine keep it; Wine's table holds this process's objects only,
// Windows's the whole session's, told apart by the owner's process id.
// GCC takes the segment-register read in NtCurrentTeb for an array read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
const unsigned char* GdiHandleTable() {
    const unsigned char* teb = reinterpret_cast<const unsigned char*>(NtCurrentTeb());
#ifdef _WIN64
    const size_t pebInTeb = 0x60, tableInPeb = 0xF8;
#else
    const size_t pebInTeb = 0x30, tableInPeb = 0x94;
#endif
    const unsigned char* peb = teb ? *reinterpret_cast<const unsigned char* const*>(teb + pebInTeb) : nullptr;
    return peb ? *reinterpret_cast<const unsigned char* const*>(peb + tableInPeb) : nullptr;
}
#pragma GCC diagnostic pop

// Where an entry keeps the object's address, its owner, the high word of its
// handle and its type. Wine's
// entries are 24 bytes on either architecture (64-bit fields); 32-bit
// Windows's are 16.
struct GdiEntryLayout {
    size_t size;
    size_t objectBytes;
    size_t ownerAt;
    size_t handleHighAt;
    size_t typeAt;
};
const GdiEntryLayout kGdiLayouts[] = {{24, 8, 8, 12, 14}, {16, 4, 4, 8, 10}};

bool EntryInUse(const unsigned char* entry, const GdiEntryLayout& layout) {
    unsigned long long object = 0;
    memcpy(&object, entry, layout.objectBytes);
    return object != 0 && entry[layout.typeAt] != 0;
}

bool EntryIsOurs(const unsigned char* entry, const GdiEntryLayout& layout) {
    unsigned short owner = 0;
    memcpy(&owner, entry + layout.ownerAt, sizeof(owner));
    const DWORD pid = GetCurrentProcessId();
    return owner == static_cast<unsigned short>(pid) || owner == static_cast<unsigned short>(pid >> 2);
}

// 32-bit Wine does not show its table in the process environment block, but
// takes a handle's index alone for the handle: every index that names an
// object is counted.
long long GdiObjectsByIndex() {
    long long count = 0;
    for (uintptr_t index = 1; index <= 0xFFFF; ++index)
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(index))) ++count;
    return count > 0 ? count : -1;
}

long long GdiObjectsFromHandleTable() {
    const unsigned char* table = GdiHandleTable();
    if (!table) return GdiObjectsByIndex();
    MEMORY_BASIC_INFORMATION region = {};
    if (!VirtualQuery(table, &region, sizeof(region)) || region.State != MEM_COMMIT) return -1;
    const size_t readable = static_cast<size_t>(static_cast<const unsigned char*>(region.BaseAddress) +
                                                region.RegionSize - table);
    // The layout is the one under which a brush made now is at its index
    // (the low word of its handle) with the rest of its handle.
    HBRUSH probe = CreateSolidBrush(0);
    if (!probe) return -1;
    const size_t probeIndex = reinterpret_cast<uintptr_t>(probe) & 0xFFFF;
    const GdiEntryLayout* layout = nullptr;
    for (const GdiEntryLayout& candidate : kGdiLayouts) {
        if ((probeIndex + 1) * candidate.size > readable) continue;
        const unsigned char* entry = table + probeIndex * candidate.size;
        unsigned short high = 0;
        memcpy(&high, entry + candidate.handleHighAt, sizeof(high));
        if (EntryInUse(entry, candidate) &&
            high == static_cast<unsigned short>(reinterpret_cast<uintptr_t>(probe) >> 16)) {
            layout = &candidate;
            break;
        }
    }
    DeleteObject(probe);
    if (!layout) return -1;
    size_t entries = readable / layout->size;
    if (entries > 65536) entries = 65536;
    long long mine = 0, used = 0;
    for (size_t i = 0; i < entries; ++i) {
        const unsigned char* entry = table + i * layout->size;
        if (!EntryInUse(entry, *layout)) continue;
        ++used;
        if (EntryIsOurs(entry, *layout)) ++mine;
    }
    return mine > 0 ? mine : used;
}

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

// The system's table of open handles, by owner. Wine answers 0 for
// GetProcessHandleCount but keeps this table.
struct HandleEntryEx {
    void* object;
    ULONG_PTR processId;
    ULONG_PTR handle;
    ULONG access;
    USHORT backTrace;
    USHORT typeIndex;
    ULONG attributes;
    ULONG reserved;
};
struct HandleTableEx {
    ULONG_PTR count;
    ULONG_PTR reserved;
    HandleEntryEx entries[1];
};

long long HandlesFromSystemTable() {
    typedef LONG(WINAPI * QueryFn)(ULONG, void*, ULONG, ULONG*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    QueryFn query = ntdll ? reinterpret_cast<QueryFn>(
                                reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQuerySystemInformation")))
                          : nullptr;
    if (!query) return -1;
    const ULONG kExtendedHandleInformation = 64;
    const LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004L);
    ULONG size = 1 << 20;
    for (int attempt = 0; attempt < 6; ++attempt, size *= 2) {
        void* buffer = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (!buffer) return -1;
        ULONG needed = 0;
        const LONG status = query(kExtendedHandleInformation, buffer, size, &needed);
        long long count = -1;
        if (status >= 0) {
            const HandleTableEx* table = static_cast<const HandleTableEx*>(buffer);
            const ULONG_PTR self = GetCurrentProcessId();
            count = 0;
            for (ULONG_PTR i = 0; i < table->count; ++i)
                if (table->entries[i].processId == self) ++count;
        }
        VirtualFree(buffer, 0, MEM_RELEASE);
        if (status != kInfoLengthMismatch) return count;
    }
    return -1;
}

long long HandlesOfThisProcess() {
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles) && handles > 0) return static_cast<long long>(handles);
    return HandlesFromSystemTable();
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
    counts.handles = HandlesOfThisProcess();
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
    line(L"process.handles", counts.handles);
    line(L"process.private", counts.privateBytes);
    return s;
}
