// The little runtime an MSVC-mode module needs when it links no C or C++
// library: the memory functions the compiler emits calls to, operator new and
// delete over the process heap, the pure-call handler and the marker the
// compiler asks for once floating point is used.
#include <windows.h>

#include "Freestanding.h"

extern "C" {

int _fltused = 0;

// String instructions, so the compiler cannot turn these bodies back into
// calls to themselves.
void* __cdecl memset(void* dest, int value, size_t count) {
    void* start = dest;
    __asm__ volatile("rep stosb" : "+D"(dest), "+c"(count) : "a"(value) : "memory");
    return start;
}

void* __cdecl memcpy(void* dest, const void* src, size_t count) {
    void* start = dest;
    __asm__ volatile("rep movsb" : "+D"(dest), "+S"(src), "+c"(count) : : "memory");
    return start;
}

void* __cdecl memmove(void* dest, const void* src, size_t count) {
    unsigned char* d = static_cast<unsigned char*>(dest);
    const unsigned char* s = static_cast<const unsigned char*>(src);
    if (d <= s || d >= s + count) return memcpy(dest, src, count);
    while (count--) d[count] = s[count];
    return dest;
}

// A call through a table entry nobody implemented: an MSVC program stops here.
int __cdecl _purecall() {
    msvchost::WriteOut("FAIL pure virtual function called\r\n");
    ExitProcess(3);
}

}  // extern "C"

void* operator new(size_t size) {
    void* block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size ? size : 1);
    if (!block) {
        msvchost::WriteOut("FAIL out of memory\r\n");
        ExitProcess(3);
    }
    return block;
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* block) noexcept {
    if (block) HeapFree(GetProcessHeap(), 0, block);
}
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, size_t) noexcept { operator delete(block); }
void operator delete[](void* block, size_t) noexcept { operator delete(block); }

namespace msvchost {

void WriteOut(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, lstrlenA(text), &written, nullptr);
}

void PrintF(const char* format, ...) {
    char line[1100];
    va_list args;
    va_start(args, format);
    wvsprintfA(line, format, args);
    va_end(args);
    WriteOut(line);
}

void ToUtf8(const wchar_t* text, char* out, int capacity) {
    out[0] = 0;
    if (text) WideCharToMultiByte(CP_UTF8, 0, text, -1, out, capacity, nullptr, nullptr);
    out[capacity - 1] = 0;
}

bool SameText(const wchar_t* a, const wchar_t* b) { return a && b && lstrcmpW(a, b) == 0; }

}  // namespace msvchost
