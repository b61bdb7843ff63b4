// Log, message boxes, threads, mutexes, allocation and the host's state and
// interfaces as the host application and tests drive them.
#include "OBSApi.h"
#include "OBSApiControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Each line is checked twice, in the list kept in memory and in the raw bytes of the file, because
// only the file adds CRLF line ends and stores the text as UTF-8.
TEST(Log, KeepsLongLinesAndNeverReadsArgumentsAsFormats) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // The process id keeps test programs running side by side off each other's file; the delete
    // clears what an earlier process with the same id may have left.
    std::wstring file = std::wstring(folder) + L"obsapi_tests_log_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    DeleteFileW(file.c_str());
    ASSERT_TRUE(OBSControl::SetLogFile(file));
    // Whatever was logged before this point must go, since the test expects exactly three lines.
    OBSControl::ClearLogLines();

    // The end mark shows that the tail of a line of 100003 characters survives, which a fixed-size
    // buffer would cut off.
    std::wstring longText(100000, L'x');
    longText += L"end";
    Log(L"%s", longText.c_str());
    // The percent signs arrive as an argument and must come out unchanged. Formatting the finished
    // line a second time would make %s and %n reach for arguments that were not passed.
    Log(L"%s", L"error 100%s %d %n 双屏互动");
    Log(L"%d of %u: %s", -3, 7u, L"宽");
    ASSERT_TRUE(OBSControl::SetLogFile(L""));

    std::vector<std::wstring> lines = OBSControl::GetLogLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], longText);
    EXPECT_EQ(lines[1], L"error 100%s %d %n 双屏互动");
    EXPECT_EQ(lines[2], L"-3 of 7: 宽");

    // Binary mode keeps the runtime from turning CRLF into a bare line feed, which the searches
    // below would then miss.
    std::ifstream in(file.c_str(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    EXPECT_NE(bytes.find(std::string(100000, 'x') + "end\r\n"), std::string::npos);
    // The escapes are the UTF-8 form of the four Chinese characters, three bytes each.
    EXPECT_NE(bytes.find("error 100%s %d %n \xE5\x8F\x8C\xE5\xB1\x8F\xE4\xBA\x92\xE5\x8A\xA8\r\n"), std::string::npos);
    DeleteFileW(file.c_str());

    OBSControl::ClearLogLines();
    EXPECT_TRUE(OBSControl::GetLogLines().empty());
}

TEST(MessageBoxes, AreRecordedInsteadOfShown) {
    OBSControl::ClearRecordedMessageBoxes();
    // The second argument becomes the answer to each box. MB_YESNO below has no Cancel button, so
    // getting IDCANCEL back proves that the recorder answered.
    OBSControl::RecordMessageBoxes(true, IDCANCEL);
    EXPECT_EQ(OBSMessageBox(nullptr, L"双屏互动 无法创建线程", nullptr, 0), IDCANCEL);
    EXPECT_EQ(OBSMessageBox(nullptr, L"second", L"caption", MB_YESNO), IDCANCEL);
    // Switching the recording off must keep what was recorded; only the explicit clear at the end
    // empties the list.
    OBSControl::RecordMessageBoxes(false);

    std::vector<OBSControl::RecordedMessageBox> boxes = OBSControl::GetRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"双屏互动 无法创建线程");
    EXPECT_EQ(boxes[0].caption, L"");
    EXPECT_EQ(boxes[0].type, 0u);
    EXPECT_EQ(boxes[1].text, L"second");
    EXPECT_EQ(boxes[1].caption, L"caption");
    EXPECT_EQ(boxes[1].type, static_cast<UINT>(MB_YESNO));
    OBSControl::ClearRecordedMessageBoxes();
    EXPECT_TRUE(OBSControl::GetRecordedMessageBoxes().empty());
}

// Shared by the test and ContendMutex. It lives on the test's stack, so the thread has to end
// before the test returns.
struct MutexProbe {
    HANDLE mutex;
    HANDLE holding;  // set by the main thread while it holds the mutex
    // -1 means not tried yet. It differs from both TRUE and FALSE, so the main thread can poll for
    // the result.
    std::atomic<int> triedWhileHeld{-1};
    std::atomic<bool> entered{false};
};

DWORD STDCALL ContendMutex(LPVOID parameter) {
    MutexProbe* probe = static_cast<MutexProbe*>(parameter);
    WaitForSingleObject(probe->holding, INFINITE);
    probe->triedWhileHeld = OSTryEnterMutex(probe->mutex);
    OSEnterMutex(probe->mutex);  // blocks until the main thread has left twice
    probe->entered = true;
    OSLeaveMutex(probe->mutex);
    return 0;
}

// The holds are counted: two enters and one successful try make 3, the first leave makes 2, the
// leave after the other thread's failed try makes 1, and the last makes 0. Only then may
// ContendMutex get in.
TEST(Threads, MutexIsReEntrantForItsHolderOnly) {
    MutexProbe probe;
    probe.mutex = OSCreateMutex();
    probe.holding = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(probe.mutex, nullptr);

    OSEnterMutex(probe.mutex);
    OSEnterMutex(probe.mutex);
    EXPECT_TRUE(OSTryEnterMutex(probe.mutex));
    OSLeaveMutex(probe.mutex);
    HANDLE thread = OSCreateThread(ContendMutex, &probe);
    ASSERT_NE(thread, nullptr);
    SetEvent(probe.holding);
    while (probe.triedWhileHeld == -1) Sleep(1);
    EXPECT_EQ(probe.triedWhileHeld, FALSE);
    OSLeaveMutex(probe.mutex);
    // Gives the other thread time to enter if the mutex had been released too early. A slow
    // machine can make this check miss an error but not report a false one.
    Sleep(50);
    EXPECT_FALSE(probe.entered) << "still held once";
    OSLeaveMutex(probe.mutex);
    // Waiting for the thread comes first: afterwards its flag is final and nothing uses the mutex
    // or the event that are closed below.
    EXPECT_TRUE(OSTerminateThread(thread, 5000));
    EXPECT_TRUE(probe.entered);

    OSCloseMutex(probe.mutex);
    CloseHandle(probe.holding);
}

DWORD STDCALL FinishSoon(LPVOID parameter) {
    Sleep(50);
    static_cast<std::atomic<bool>*>(parameter)->store(true);
    return 0;
}

// The parameter is an event that the test leaves unsignalled, so this thread ends only when it is
// terminated.
DWORD STDCALL NeverFinish(LPVOID parameter) {
    WaitForSingleObject(static_cast<HANDLE>(parameter), INFINITE);
    return 0;
}

// TRUE means that the thread ended by itself within the time given, FALSE that the time ran out
// and it was ended by force, or that there was no thread.
TEST(Threads, TerminateWaitsThenEndsTheThread) {
    std::atomic<bool> finished{false};
    HANDLE soon = OSCreateThread(FinishSoon, &finished);
    ASSERT_NE(soon, nullptr);
    EXPECT_TRUE(OSTerminateThread(soon, 5000));
    EXPECT_TRUE(finished) << "it was given the time to end by itself";

    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE stuck = OSCreateThread(NeverFinish, never);
    ASSERT_NE(stuck, nullptr);
    HANDLE watch = nullptr;
    // A second handle lets the test look at the thread after OSTerminateThread, whatever that does
    // with the first one. SYNCHRONIZE is all the right a wait needs.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), stuck, GetCurrentProcess(), &watch, SYNCHRONIZE, FALSE, 0));
    DWORD start = GetTickCount();
    EXPECT_FALSE(OSTerminateThread(stuck, 200));
    // The tick count moves in coarse steps, so a wait of 200 ms can measure slightly less. The
    // unsigned difference stays right when the counter wraps.
    EXPECT_GE(GetTickCount() - start, 190u);
    EXPECT_EQ(WaitForSingleObject(watch, 0), WAIT_OBJECT_0) << "the thread is gone";
    CloseHandle(watch);
    CloseHandle(never);

    EXPECT_FALSE(OSTerminateThread(nullptr, 0));
    EXPECT_EQ(OSCreateThread(nullptr, nullptr), nullptr);
}

TEST(Memory, BlocksAreAlignedZeroedAndCounted) {
    OBSControl::InstallCountingAllocator();
    ASSERT_NE(MainAllocator, nullptr);
    // Counts are compared with this starting value, so blocks that are already live do not matter.
    long long before = OBSControl::GetLiveBlockCount();
    // A request for zero bytes counts as a block too, so the three calls raise the count by 3.
    void* blocks[] = {Allocate(100), Allocate(0), Allocate(4096)};
    EXPECT_EQ(OBSControl::GetLiveBlockCount(), before + 3);
    for (void* block : blocks) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
        EXPECT_EQ(static_cast<unsigned char*>(block)[0], 0);
    }
    // The last byte shows that the zeroing covers the whole block and not just its start.
    EXPECT_EQ(static_cast<unsigned char*>(blocks[2])[4095], 0);
    for (void* block : blocks) Free(block);
    // Freeing null must not be counted, or the total would end one below the start.
    Free(nullptr);
    EXPECT_EQ(OBSControl::GetLiveBlockCount(), before);

    // Without a host allocator the runtime serves, uncounted.
    OBSControl::UninstallCountingAllocator();
    EXPECT_EQ(MainAllocator, nullptr);
    // Taken and freed while no host allocator is installed, so both calls go the same way.
    void* runtime = Allocate(64);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(runtime) % 16, 0u);
    EXPECT_EQ(static_cast<unsigned char*>(runtime)[63], 0);
    Free(runtime);
    EXPECT_EQ(OBSControl::GetLiveBlockCount(), before);
}

// The death check runs its statement in a child process, so this program goes on. It needs
// MainAllocator to be null, as the previous test leaves it.
TEST(Memory, FailedAllocationIsReportedAndEndsTheProcess) {
    ASSERT_EQ(MainAllocator, nullptr);
    // No runtime block this large exists; the report names the inline site.
    EXPECT_DEATH(Allocate(SIZE_MAX - 64), "pDest.*obsapi\\\\utility\\\\Inline.*201");
}

// The second round uses other values, which shows that the queries follow the state and do not
// merely return a default. The sizes and the scale are exact as floats, so plain equality is
// enough.
TEST(HostState, QueriesAnswerWhatTheHostSet) {
    OBSControl::SetPushing(true);
    OBSControl::SetStreamPlatform(ePlatform_Other);
    OBSControl::SetOutputSize(1280, 720);
    OBSControl::SetOutputScale(0.5f);
    EXPECT_TRUE(OBSEX_GetRuvoPushing());
    EXPECT_EQ(OBSEX_GetStreamPlatform(), ePlatform_Other);
    Vect2 size;
    OBSEX_GetOutputSize(size);
    EXPECT_EQ(size.x, 1280.0f);
    EXPECT_EQ(size.y, 720.0f);
    EXPECT_EQ(OBSEX_GetOutputScale(), 0.5f);
    OBSControl::SetPushing(false);
    OBSControl::SetStreamPlatform(ePlatform_Velaro);
    EXPECT_FALSE(OBSEX_GetRuvoPushing());
    EXPECT_EQ(OBSEX_GetStreamPlatform(), ePlatform_Velaro);
}

// Overrides only a few operations, so that the test reaches the defaults of ImageSource for the
// others. The flag belongs to the caller and must outlive the source.
struct TestSource : ImageSource {
    explicit TestSource(bool* destroyed) : m_destroyed(destroyed) {}
    SDK_DELETING_DESTRUCTOR(TestSource)
    ~TestSource() { *m_destroyed = true; }
    void Tick(float) override {}
    void Draw(const Vect2&, const Vect2&) override {}
    bool IsCaptureWindowSource() const override { return false; }
    Vect2* GetSourceSize(Vect2* size) const override {
        *size = Vect2(2, 3);
        return size;
    }
    bool* m_destroyed;
};

// The test does not call this or the next function; it only compares their addresses with the
// recorded ones.
ImageSource* STDCALL CreateTestSource(XElement*) { return nullptr; }
bool STDCALL ConfigureTestSource(XElement*, bool) { return true; }

TEST(HostInterfaces, DefaultAPIKeepsEveryRegistrationAndSourcesInheritDefaults) {
    OBSControl::InstallDefaultAPI();
    ASSERT_NE(API, nullptr);
    API->AddSourceClass(L"VelaroSource", L"双屏互动", CreateTestSource, ConfigureTestSource);
    // The same class name again is neither refused nor merged: both records stay, in the order of
    // the calls, and a null configure function is kept as null.
    API->AddSourceClass(L"VelaroSource", L"again", CreateTestSource, nullptr);
    API->EnterSceneMutex();
    API->LeaveSceneMutex();
    std::vector<OBSControl::SourceClassRecord> classes = OBSControl::GetSourceClasses();
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0].className, L"VelaroSource");
    EXPECT_EQ(classes[0].displayName, L"双屏互动");
    EXPECT_EQ(classes[0].create, &CreateTestSource);
    EXPECT_EQ(classes[0].configure, &ConfigureTestSource);
    EXPECT_EQ(classes[1].displayName, L"again");
    EXPECT_EQ(classes[1].configure, nullptr);
    OBSControl::UninstallDefaultAPI();
    EXPECT_EQ(API, nullptr);
    OBSControl::InstallDefaultAPI();
    EXPECT_TRUE(OBSControl::GetSourceClasses().empty()) << "a new install starts afresh";
    OBSControl::UninstallDefaultAPI();

    bool destroyed = false;
    ImageSource* source = new TestSource(&destroyed);
    float f = 1;
    int i = 1;
    CTSTR s = L"unchanged";
    EXPECT_FALSE(source->GetFloat(L"x", f));
    EXPECT_FALSE(source->GetInt(L"x", i));
    EXPECT_FALSE(source->GetString(L"x", s));
    EXPECT_EQ(source->GetSourceImg(), nullptr);
    // These calls return nothing to check; they pass if the inherited defaults simply return.
    source->Preprocess();
    source->ReloadSettings();
    source->SetInt(L"x", 3);
    EXPECT_EQ(SourceSizeOf(*source).y, 3.0f);
    // ImageSource has no virtual destructor under g++, so a plain delete through this pointer
    // would not reach ~TestSource. The flag proves that SdkDestroy does.
    SdkDestroy(source);
    EXPECT_TRUE(destroyed) << "destroyed through the base";
}

}  // namespace
