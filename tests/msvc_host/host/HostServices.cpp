/*
 * Serves the plug-in's allocations from the process heap while counting them, and stores what it
 * passes when registering its source class or dressing its console window. The test steps read
 * those stored values afterwards. Text is copied into fixed arrays and cut to fit, with null kept
 * as empty text, while handles, rectangle and context are stored as given.
 */
#include "HostServices.h"

#include "Freestanding.h"

namespace msvchost {

void* CountingAlloc::Allocate(size_t size) {
    void* block = HeapAlloc(GetProcessHeap(), 0, size ? size : 1);
    if (block) {
        InterlockedIncrement(&m_live);
        InterlockedIncrement(&m_total);
    }
    return block;
}

void* CountingAlloc::ReAllocate(void* block, size_t size) {
    if (!block) return Allocate(size);
    // A resized block is still one block, so neither counter moves here; a null block goes through
    // Allocate and is counted as new.
    return HeapReAlloc(GetProcessHeap(), 0, block, size ? size : 1);
}

void CountingAlloc::Free(void* block) {
    if (!block) return;
    if (block == m_watched) InterlockedExchange(&m_watchedFreed, 1);
    InterlockedDecrement(&m_live);
    HeapFree(GetProcessHeap(), 0, block);
}

void CountingAlloc::ErrorTermination() {
    WriteOut("FAIL the plug-in ended the process through the allocator\r\n");
    ExitProcess(3);
}

void HostApi::AddSourceClass(CTSTR name, CTSTR display, OBSCREATEPROC createProc, OBSCONFIGPROC configureProc) {
    ++sourceClasses;
    lstrcpynW(className, name ? name : L"", 64);
    lstrcpynW(displayName, display ? display : L"", 64);
    create = createProc;
    configure = configureProc;
}

void HostWndCallback::SetCaption(HWND console, CTSTR text) {
    ++captions;
    captionWindow = console;
    lstrcpynW(caption, text ? text : L"", 128);
}

void HostWndCallback::AddCaptionButton(HWND console, CTSTR name, CTSTR text, const RECT& rect, CAPTIONBUTTONPROC click,
                                       void* context) {
    ++buttons;
    buttonWindow = console;
    lstrcpynW(buttonName, name ? name : L"", 64);
    lstrcpynW(buttonText, text ? text : L"", 64);
    buttonRect = rect;
    buttonClick = click;
    buttonContext = context;
}

void HostWndCallback::OnSourceSizeChanged(HWND console) {
    sizeChangeWindow = console;
    InterlockedIncrement(&sizeChanges);
}

}  // namespace msvchost
