/*
 * Puts a real console window on the screen and records what it does to the things around it, so
 * that a test can read that back. A global environment starts GDI+, the toolkit and the player
 * library once and puts the recording create and destroy functions into Module(); the fixture then
 * builds a source and its console for one test and takes both down again. Posted messages and
 * mouse input wait in the window's queue until Drain or a pump runs it. The player log, the live
 * count and the help pages are globals that outlast a test, so SetUp clears the log and the pages,
 * and TearDown expects no live player.
 */
#include "ConsoleTestSupport.h"

#include <OBSApiControl.h>
#include <RVPlayerControl.h>
#include <TavrelHelpControl.h>
#include <objidl.h>
#include <gdiplus.h>

#include "AppliedListItemUI.h"
#include "SourceConsole.h"
#include "DialogBuilderCallbackEx.h"
#include "HelpPageControl.h"
#include "LinkMessages.h"
#include "ModulePackage.h"
#include "ModuleState.h"
#include "SourceClass.h"
#include "SourceRegistry.h"
#include "TestPaths.h"
#include "VelaroSource.h"

#include <mutex>

namespace console_testing {

// The extern declaration in the header gives these constants external linkage; without it a
// namespace-scope const would be private to this file and the tests could not link to it.
const int kLeft = 1000, kTop = 100, kWidth = 300, kHeight = 622;

// ------------------------------------------------------------ the recorded player

namespace {

std::mutex g_callsLock;
std::vector<std::string> g_calls;
// Number of the latest instance. ClearPlayerCalls sets it back to 0, so the first player after a
// clear is #1 again.
int g_made = 0;
// Wrappers handed out and not yet destroyed. ClearPlayerCalls leaves it alone, because a player
// made before a clear still has to be destroyed after it.
int g_live = 0;
PFN_CreatePlayerInstance g_realCreate = nullptr;
PFN_PurePlayerInstance g_realPure = nullptr;
IRVPlayerCallback* g_sourceCallback = nullptr;  // the callback the test expects

void Record(const std::string& call) {
    std::lock_guard<std::mutex> hold(g_callsLock);
    g_calls.push_back(call);
}

// Forwards to a real player of the library and records what the console does.
class CRecordedPlayer final : public IRVPlayer {
public:
    // The wrapper does not own the inner player: RecordedPure hands that back to the library
    // before it deletes the wrapper. The tag is fixed here, so number 2 logs as "#2" for its whole
    // life.
    CRecordedPlayer(IRVPlayer* inner, int number) : m_inner(inner), m_tag("#" + std::to_string(number)) {}
    IRVPlayer* Inner() const { return m_inner; }
    const std::string& Tag() const { return m_tag; }

    bool Open(HWND window, int reserved, int bufferMs) override { return m_inner->Open(window, reserved, bufferMs); }
    void Close() override { m_inner->Close(); }
    bool Play(const char* url, int mode) override {
        // Logged before the call is forwarded, so the entry is there even when the player refuses.
        // A null address is logged as empty text: mode 2 then reads "play#1  2", with two spaces.
        Record("play" + m_tag + " " + (url ? url : "") + " " + std::to_string(mode));
        return m_inner->Play(url, mode);
    }
    bool Pause() override { return m_inner->Pause(); }
    bool Resume() override { return m_inner->Resume(); }
    void StopPlay() override {
        // Logged first, so that anything recorded while the player stops comes after this entry.
        Record("stop" + m_tag);
        m_inner->StopPlay();
    }
    bool IsPlaying() override { return m_inner->IsPlaying(); }
    int GetState() override { return m_inner->GetState(); }
    int GetVideoWidth() override { return m_inner->GetVideoWidth(); }
    int GetVideoHeight() override { return m_inner->GetVideoHeight(); }
    void SetVolume(int volume) override { m_inner->SetVolume(volume); }
    int GetVolume() override { return m_inner->GetVolume(); }
    void SetMute(bool mute) override { m_inner->SetMute(mute); }
    bool IsMute() override { return m_inner->IsMute(); }
    int GetLastError() override { return m_inner->GetLastError(); }
    DWORD GetPlayedFrames() override { return m_inner->GetPlayedFrames(); }
    void SetCallback(IRVPlayerCallback* callback) override {
        // Null is tested before the comparison, because g_sourceCallback is itself null until the
        // first source exists and a null would then be logged as " source". The callback is
        // compared by address and not called.
        Record("callback" + m_tag +
               (callback == nullptr            ? " null"
                : callback == g_sourceCallback ? " source"
                                               : " other"));
        m_inner->SetCallback(callback);
    }

private:
    IRVPlayer* m_inner;
    std::string m_tag;
};

// Sits in Module() in place of the library's export. The caller's pointer is written only on
// success.
bool __cdecl RecordedCreate(IRVPlayer** player, HWND window, int reserved, int bufferMs) {
    IRVPlayer* inner = nullptr;
    // A call that reports success but yields no player counts as a failure, so a wrapper never
    // holds a null inner player.
    const bool made = g_realCreate && g_realCreate(&inner, window, reserved, bufferMs) && inner;
    // The number is taken before the outcome is looked at, so a failed create is logged too and
    // uses up its number: if #1 fails, the next player is #2.
    const int number = ++g_made;
    Record("create#" + std::to_string(number) + " " + std::to_string(reserved) + " " + std::to_string(bufferMs));
    if (!made) return false;
    ++g_live;
    *player = new CRecordedPlayer(inner, number);
    return true;
}

void __cdecl RecordedPure(IRVPlayer* player) {
    // The cast holds because players reach the console through RecordedCreate, which hands out
    // nothing but wrappers. A player taken straight from the library must not be passed here.
    auto* recorded = static_cast<CRecordedPlayer*>(player);
    Record("pure" + recorded->Tag());
    g_realPure(recorded->Inner());
    --g_live;
    delete recorded;
}

std::vector<std::wstring> g_helpPages;
// Takes the launcher's place, so a help click adds an address to the list and no browser opens.
void RecordHelpPage(const wchar_t* address) { g_helpPages.push_back(address); }

// GDI+ and the toolkit for the whole program; the skin is the program's own
// resource "ZIPRES" 101, a copy of the module's.
class ConsoleEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
        DuiLib::CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
        ASSERT_TRUE(OpenModulePackage(nullptr));
        // The library is not unloaded here, so the two export pointers taken from it stay valid
        // until the program ends.
        HMODULE player = LoadLibraryW((testing_support::BinFolder() + L"VelaroPlugin\\RVPlayer.dll").c_str());
        ASSERT_NE(player, nullptr);
        g_realCreate = reinterpret_cast<PFN_CreatePlayerInstance>(
            reinterpret_cast<void*>(GetProcAddress(player, "CreatePlayerInstance")));
        g_realPure = reinterpret_cast<PFN_PurePlayerInstance>(
            reinterpret_cast<void*>(GetProcAddress(player, "PurePlayerInstance")));
        ASSERT_TRUE(g_realCreate && g_realPure);
        // Installed only after both real exports were found, since the recording functions forward
        // to them.
        Module().createPlayer = &RecordedCreate;
        Module().purePlayer = &RecordedPure;
        SetHelpPageLauncher(&RecordHelpPage);
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(m_token); }

private:
    ULONG_PTR m_token = 0;
};

// The initializer does the registering, before main runs. The test framework takes ownership of
// the object, so it is not deleted here.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ConsoleEnvironment);

}  // namespace

std::vector<std::string> PlayerCalls() {
    // The log is copied under the lock, so a test can walk its copy while further calls are being
    // recorded.
    std::lock_guard<std::mutex> hold(g_callsLock);
    return g_calls;
}

void ClearPlayerCalls() {
    std::lock_guard<std::mutex> hold(g_callsLock);
    g_calls.clear();
    g_made = 0;
}

int LivePlayers() { return g_live; }

std::vector<std::wstring> OpenedHelpPages() { return g_helpPages; }
void ClearOpenedHelpPages() { g_helpPages.clear(); }

CScriptedService& Service() {
    // Made at first use and deliberately left undeleted, so static destruction at exit does not
    // touch it. One instance serves all the tests, which is why SetUp resets it.
    static CScriptedService* service = new CScriptedService;
    return *service;
}

// ------------------------------------------------------------ messages and input

void MoveTo(HWND window, POINT pt) {
    // The cursor needs screen coordinates while the message carries client ones. With the client
    // area at 1000,100, the client point 150,300 puts the cursor at 1150,400. Both are set so that
    // code asking for the cursor position agrees with code reading the message.
    POINT screen = pt;
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    Drain();
}

// The button press and release are run through the queue one after the other, so the press is
// fully handled before the release arrives. What the click posts to this thread is handled before
// the function returns.
void Click(HWND window, POINT pt) {
    MoveTo(window, pt);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    Drain();
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    Drain();
}

POINT Center(const RECT& rc) { return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }
POINT Center(DuiLib::CControlUI* control) { return Center(control->GetPos()); }

// ------------------------------------------------------------ pixels

namespace {

// Returns a bitmap that the caller must delete; bits points into its memory and is good only until
// then. Null means that no bitmap could be made.
HBITMAP PrintClient(HWND window, int& width, int& height, BYTE** bits) {
    RECT client;
    GetClientRect(window, &client);
    width = client.right;
    height = client.bottom;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = DuiLib::CRenderEngine::CreateARGB32Bitmap(screen, width, height, bits);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The window paints itself into the bitmap, so windows lying over it on the screen do not get
    // into the picture.
    PrintWindow(window, dc, PW_CLIENTONLY);
    // GDI may batch its drawing, so it is flushed before the pixels are read directly from memory.
    GdiFlush();
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

bool PngEncoder(CLSID& clsid) {
    UINT count = 0, bytes = 0;
    Gdiplus::GetImageEncodersSize(&count, &bytes);
    if (bytes == 0) return false;
    // The size is given in bytes and exceeds count structures, because the strings they point to
    // follow in the same block. The buffer must therefore outlive the loop that reads MimeType.
    std::vector<BYTE> buffer(bytes);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, bytes, codecs);
    for (UINT i = 0; i < count; ++i) {
        if (std::wstring(codecs[i].MimeType) == L"image/png") {
            clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

}  // namespace

// An empty rgb means that there was no picture. Tests also call this only for its side effect:
// painting lays the controls out, so their positions are current for the next click.
Pixels Capture(HWND window) {
    Pixels pixels;
    BYTE* bits = nullptr;
    HBITMAP bitmap = PrintClient(window, pixels.width, pixels.height, &bits);
    if (!bitmap) return pixels;
    pixels.rgb.resize(static_cast<size_t>(pixels.width) * pixels.height);
    for (size_t i = 0; i < pixels.rgb.size(); ++i) {
        // The bitmap stores blue, green, red, alpha. The bytes 10 20 30 FF (hex) become
        // 0x00302010; alpha is dropped.
        pixels.rgb[i] = (static_cast<DWORD>(bits[i * 4 + 2]) << 16) | (bits[i * 4 + 1] << 8) | bits[i * 4];
    }
    DeleteObject(bitmap);
    return pixels;
}

bool SavePng(HWND window, const std::wstring& path) {
    int width = 0, height = 0;
    BYTE* bits = nullptr;
    HBITMAP bitmap = PrintClient(window, width, height, &bits);
    if (!bitmap) return false;
    CLSID png;
    bool saved = false;
    // The GDI+ image only borrows the bits, so it lives inside this block and is gone before
    // DeleteObject frees them.
    if (PngEncoder(png)) {
        // Opaque copy: the window paints opaque pixels, the DIB's alpha is not meant for viewers.
        Gdiplus::Bitmap image(width, height, width * 4, PixelFormat32bppRGB, bits);
        saved = image.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    DeleteObject(bitmap);
    return saved;
}

// The division rounds down: 0x00FF8000 gives (255 + 128 + 0) / 3 = 127.
int Brightness(DWORD rgb) { return (((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)) / 3; }

// ------------------------------------------------------------ payloads

ApplicantRecord* Payload(const std::string& id, int status, const std::string& nickname, int speed) {
    ApplicantRecord* record = NewLinkPayload();
    record->tavrel_id = id;
    record->user_nickname = nickname;
    record->status = status;
    record->speed = speed;
    return record;
}

bool PostApplicant(HWND console, const std::string& id, int status, const std::string& nickname, int speed) {
    ApplicantRecord* record = Payload(id, status, nickname, speed);
    if (PostMessageW(console, WM_LINK_APPLICANT_CHANGED, 0, reinterpret_cast<LPARAM>(record))) return true;
    // The window did not get the message, so the payload still belongs to this function and has to
    // be freed here.
    FreeLinkPayload(record);
    return false;
}

bool PostResult(HWND console, RequestOutcome outcome, const std::string& id, int status) {
    ApplicantRecord* record = Payload(id, status);
    if (PostMessageW(console, WM_LINK_REQUEST_RESULT, static_cast<WPARAM>(static_cast<int>(outcome)),
                     reinterpret_cast<LPARAM>(record)))
        return true;
    FreeLinkPayload(record);
    return false;
}

// ------------------------------------------------------------ the host's window callback

void CRecordingWndCallback::SetCaption(HWND console, CTSTR text) {
    // Both lists grow together: captionWindows[i] is the window that set captions[i]. A null text
    // is kept as an empty one.
    captions.push_back(text ? text : L"");
    captionWindows.push_back(console);
}

// Removals are not recorded, so buttons holds all those ever added and not those now in place.
void CRecordingWndCallback::RemoveCaptionButton(HWND, CTSTR) {}

void CRecordingWndCallback::AddCaptionButton(HWND console, CTSTR name, CTSTR text, const RECT& rect,
                                             CAPTIONBUTTONPROC click, void* context) {
    buttons.push_back(CaptionButton{console, name ? name : L"", text ? text : L"", rect, click, context});
}

// ------------------------------------------------------------ the console fixture

void ConsoleTest::SetUp() {
    ASSERT_TRUE(OBSControl::InstallSoftwareGraphics(400, 300));
    // The host's state is set before the source is made, so the source and the console meet it
    // from their start.
    OBSControl::SetPushing(m_pushing);
    OBSControl::SetStreamPlatform(ePlatform_Velaro);
    OBSControl::ClearLogLines();
    // Points into this fixture object, so TearDown has to take it out again before the object
    // goes.
    Module().wndCallback = &m_host;
    ClearPlayerCalls();
    ClearOpenedHelpPages();

    CScriptedService& service = Service();
    service.ResetToIdle();
    service.Answer("modifyapplystatus.php", answers::Modify(1, "token-1"));
    TavrelHelpInstall(nullptr);
    TavrelHelpSetIdentity("10001", "20002");
    TavrelHelpSetApiBase(service.Base().c_str());
    TavrelHelpSetTimeouts(TavrelHelpTimeouts{2000, 2000, 2000, 2000, 4000});
    BeforeSource();

    m_scene.reset(new XConfig);
    // The element belongs to the scene's tree. TearDown drops the scene only after the source and
    // the window are gone.
    m_item = m_scene->GetRootElement()->CreateElement(L"item");
    ASSERT_TRUE(ConfigureSource(m_item, true));
    m_source = static_cast<CVelaroSource*>(CreateSource(m_item->GetElement(L"data")));
    // Known before the console is made, so the first callback the console sets is already logged
    // as " source".
    g_sourceCallback = m_source->PlayerCallback();
    if (m_pushing) {
        // The session's first pass tells a console what it learns (the switch,
        // the list, the guest's stream). Heard before the console exists, it
        // leaves the session nothing to say until a test changes something: a
        // console made sooner would get the guest stream's "closed" in the
        // middle of the test's own messages.
        ASSERT_TRUE(PumpUntil([this] {
            return m_source->Session()->IsChildVideoOn() &&
                   m_source->Session()->ChildVideoState() != kChildVideoUnknown;
        }));
    }
    if (m_openInSetUp) OpenConsole();
}

void ConsoleTest::OpenConsole() {
    m_hwnd = CreateSourceConsole(m_item, nullptr, kLeft, kTop, kLeft + kWidth, kTop + kHeight);
    ASSERT_NE(m_hwnd, nullptr);
    // Looking the window up by its source also proves that the two were paired in the registry.
    m_console = SourceRegistry::Instance().FindWindowOf(m_source);
    ASSERT_NE(m_console, nullptr);
    ASSERT_TRUE(PumpUntil([this] { return !m_host.buttons.empty(); }));  // "windowinit": first paint done
    Drain();
}

void ConsoleTest::TearDown() {
    // As the host ends a scene: the source goes first and has its console end
    // the guest's playback.
    SdkDestroy(m_source);
    m_source = nullptr;
    // A test may have closed the window itself, so the handle is checked first.
    if (m_hwnd && IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
    Drain();
    // Taken out after the window is gone, so that captions set while it closes still reach m_host.
    Module().wndCallback = nullptr;
    m_scene.reset();
    OBSControl::SetPushing(false);
    OBSControl::UninstallSoftwareGraphics();
    EXPECT_EQ(LivePlayers(), 0);
}

// A failed assertion in a void helper like this one ends only the helper; the test itself goes on
// with the failure noted.
void ConsoleTest::Hover(const std::string& id) {
    CAppliedListItemUI* row = m_console->FindApplicantRow(id);
    ASSERT_NE(row, nullptr);
    MoveTo(m_hwnd, Center(row));
    Drain();  // the button is laid out at the next paint
}

void ConsoleTest::HoverHeader() {
    DuiLib::CListUI* list = m_console->ApplicantList();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->GetHeader(), nullptr);
    MoveTo(m_hwnd, Center(list->GetHeader()));
}

void ConsoleTest::ClickOperate(const std::string& id) {
    Hover(id);
    // Looked up again because Hover ran the message queue, which may have changed the list.
    CAppliedListItemUI* row = m_console->FindApplicantRow(id);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->OperateButton(), nullptr);
    // The button must show under the pointer, but it need not be enabled: tests also click
    // disabled buttons to see that nothing happens.
    ASSERT_TRUE(row->OperateButton()->IsVisible());
    Click(m_hwnd, Center(row->OperateButton()));
}

// Connecting and disconnecting use the same address, so tests tell them apart by the "operation"
// field.
std::vector<ServiceRequest> ConsoleTest::ConnectRequests() const { return Service().Requests("modifyapplystatus.php"); }

// ------------------------------------------------------------ markup windows

CMarkupWindow::~CMarkupWindow() {
    // Destroyed while the object is still whole, so messages sent during the destruction find the
    // overrides and the markup in place.
    if (m_hWnd) DestroyWindow(m_hWnd);
    Drain();
}

bool CMarkupWindow::Open(int cx, int cy) {
    if (!Create(nullptr, L"", WS_POPUP, 0, kLeft, kTop, cx, cy)) return false;
    ShowWindow(true, false);
    UpdateWindow(m_hWnd);
    Drain();
    return true;
}

DuiLib::CControlUI* CMarkupWindow::CreateControl(LPCTSTR pstrClass) {
    // Custom tags in the markup are resolved by this factory, made anew for each control.
    CDialogBuilderCallbackEx callback;
    return callback.CreateControl(pstrClass);
}

}  // namespace console_testing
