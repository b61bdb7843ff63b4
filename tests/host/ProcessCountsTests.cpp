// The counts that the leak runs (the soak, the lifecycle stress) compare must
// move with what the process makes, on both architectures: a count stuck at
// -1 or at one value would let any leak through.
#include "ProcessCounts.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <vector>

namespace {

// Out of the compiler's sight, so that it keeps blocks nothing reads.
std::vector<void*> g_blocks;

DWORD WINAPI Sleeper(void* stop) {
    WaitForSingleObject(static_cast<HANDLE>(stop), INFINITE);
    return 0;
}

HWND MakeWindow() {
    return CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// A thread that has ended leaves the snapshot a moment later.
long long SettledThreads(long long expected) {
    long long now = ReadProcessCounts().threads;
    for (int i = 0; i < 50 && now != expected; ++i) {
        Sleep(20);
        now = ReadProcessCounts().threads;
    }
    return now;
}

TEST(ProcessCounts, FollowWhatTheProcessMakesAndFrees) {
    // The first window of a thread brings the system's own objects with it.
    DestroyWindow(MakeWindow());

    const ProcessCounts before = ReadProcessCounts();
    ASSERT_GE(before.gdiObjects, 0);
    ASSERT_GE(before.userObjects, 0);
    ASSERT_GE(before.crtHeapBlocks, 0);
    ASSERT_GT(before.privateBytes, 0);

    std::vector<HBRUSH> brushes;
    for (int i = 0; i < 20; ++i) brushes.push_back(CreateSolidBrush(RGB(i, 0, 0)));
    EXPECT_EQ(ReadProcessCounts().gdiObjects - before.gdiObjects, 20);
    for (HBRUSH brush : brushes) DeleteObject(brush);
    EXPECT_EQ(ReadProcessCounts().gdiObjects, before.gdiObjects);

    const long long windows = ReadProcessCounts().userObjects;
    HWND window = MakeWindow();
    EXPECT_GE(ReadProcessCounts().userObjects - windows, 1);  // Wine adds an input-method window beside it
    DestroyWindow(window);
    EXPECT_EQ(ReadProcessCounts().userObjects, windows);

    const long long handles = ReadProcessCounts().handles;
    ASSERT_GT(handles, 0);
    std::vector<HANDLE> events;
    for (int i = 0; i < 10; ++i) events.push_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    EXPECT_EQ(ReadProcessCounts().handles - handles, 10);
    for (HANDLE event : events) CloseHandle(event);
    EXPECT_EQ(ReadProcessCounts().handles, handles);

    const long long threads = ReadProcessCounts().threads;
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, Sleeper, stop, 0, nullptr);
    EXPECT_EQ(ReadProcessCounts().threads - threads, 1);
    SetEvent(stop);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(stop);
    EXPECT_EQ(SettledThreads(threads), threads);

    g_blocks.reserve(30);
    const ProcessCounts heap = ReadProcessCounts();
    for (int i = 0; i < 30; ++i) g_blocks.push_back(std::malloc(1000));
    const ProcessCounts heapDuring = ReadProcessCounts();
    for (void* block : g_blocks) std::free(block);
    g_blocks.clear();
    const ProcessCounts heapAfter = ReadProcessCounts();
    EXPECT_EQ(heapDuring.crtHeapBlocks - heap.crtHeapBlocks, 30);
    EXPECT_EQ(heapDuring.crtHeapBytes - heap.crtHeapBytes, 30 * 1000);
    EXPECT_EQ(heapAfter.crtHeapBlocks, heap.crtHeapBlocks);
    EXPECT_EQ(heapAfter.crtHeapBytes, heap.crtHeapBytes);
}

}  // namespace
