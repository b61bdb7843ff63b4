// From the descriptor exports to the console window and the connect click.
#include "SceneSteps.h"

#include "Checks.h"
#include "Freestanding.h"
#include "MsvcHostControl.h"

namespace msvchost {

// ---------------------------------------------------------------- shared

bool TextContains(const char* text, const char* part) {
    // The bound keeps the compared stretch inside the text: with 10 characters and a part of 4, i
    // runs from 0 to 6, and a part longer than the text gives no pass at all. The comparison is
    // case-sensitive.
    const int n = lstrlenA(text), m = lstrlenA(part);
    for (int i = 0; i + m <= n; ++i)
        if (CompareStringA(LOCALE_INVARIANT, 0, text + i, m, part, m) == CSTR_EQUAL) return true;
    return false;
}

int RequestsWith(const char* endpoint, const char* bodyPart) {
    char url[512], body[512];
    int method = 0, type = 0, count = 0;
    for (int i = 0; MsvcHostRequest(endpoint, i, url, body, sizeof body, &method, &type); ++i)
        if (TextContains(body, bodyPart)) ++count;
    return count;
}

bool FindRequest(const char* endpoint, const char* bodyPart, char* url, char* body, int* method, int* type) {
    // Both url and body must have room for 512 bytes, since the size is fixed here. After true
    // they hold the first matching request; after false they hold no match and should not be read.
    for (int i = 0; MsvcHostRequest(endpoint, i, url, body, 512, method, type); ++i)
        if (TextContains(body, bodyPart)) return true;
    return false;
}

int DrawSource(HostContext& host, float x, float y, float width, float height) {
    // The count before drawing is the index of the first event this draw adds, so callers read its
    // events from the returned mark onward.
    const int mark = host.graphics->EventCount();
    host.source->Draw(Vect2(x, y), Vect2(width, height));
    return mark;
}

bool IsSprite(const GraphicsEvent& e, int texture, float x, float y, float x2, float y2) {
    // The floats are compared exactly, so a caller has to compute its expected corners in the same
    // way as the drawing code. The colour must be opaque white, which leaves the picture untinted.
    return e.call == kDrawSprite && e.texture == texture && e.color == 0xFFFFFFFF && e.v[0] == x && e.v[1] == y &&
           e.v[2] == x2 && e.v[3] == y2;
}

bool IsCrop(const GraphicsEvent& e, float left, float top, float right, float bottom) {
    return e.call == kSetDrawCrop && e.v[0] == left && e.v[1] == top && e.v[2] == right && e.v[3] == bottom;
}

namespace {

#if defined(_M_IX86)
// Calls click(clicked, name) as a caller does that declared it as the header
// does (stdcall: the callee takes its arguments off the stack) and answers by
// how many bytes the stack pointer moved across the call: 0 when the function
// took exactly its two arguments. In assembly, so that no compiler can hide or
// repair a wrong stack pointer (a frame pointer would).
extern "C" int __cdecl MsvcHostStackMovedByClick(void* click, int clicked, const wchar_t* name);
// esi keeps the stack pointer from before the arguments are pushed, and a callee has to preserve
// it. Two arguments take 8 bytes: a callee that removes both gives 0, one that removes none gives
// -8, one that removes three gives 4. Restoring esp from esi before the pops lets this function
// return properly whatever the callee did.
__asm__(
    ".text\n"
    ".globl _MsvcHostStackMovedByClick\n"
    "_MsvcHostStackMovedByClick:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %esi\n"
    "  movl %esp, %esi\n"
    "  pushl 16(%ebp)\n"
    "  pushl 12(%ebp)\n"
    "  calll *8(%ebp)\n"
    "  movl %esp, %eax\n"
    "  subl %esi, %eax\n"
    "  movl %esi, %esp\n"
    "  popl %esi\n"
    "  popl %ebp\n"
    "  retl\n");
#endif

// Clicks the caption button as the host does, with (clicked flag, name);
// answers the stack pointer's move across the call (always 0 on x64, where
// the caller owns the stack).
int ClickCaptionButton(CAPTIONBUTTONPROC click, int clicked, const wchar_t* name) {
#if defined(_M_IX86)
    return MsvcHostStackMovedByClick(reinterpret_cast<void*>(click), clicked, name);
#else
    // The cast gives the call the same two arguments as the assembly version.
    reinterpret_cast<void(STDCALL*)(int, CTSTR)>(click)(clicked, name);
    return 0;
#endif
}

int LogLinesWith(const char* part) {
    char line[1024];
    int count = 0;
    for (int i = 0; MsvcHostLogLine(i, line, sizeof line); ++i)
        if (TextContains(line, part)) ++count;
    return count;
}

// The helper's help address is not a web address, so the plug-in refuses to
// open it and says so in the log: the click reached the help page without a
// browser being started.
void CheckHelpClick(HostWndCallback& wnd) {
    // The missing callback has already failed the button check in RunConsole, so nothing is
    // reported again.
    if (!wnd.buttonClick) return;
    const char refused[] = "error help page not opened, not an http or https address: velaro-test:help";
    // Lines logged earlier must not count, so the results are differences from this number. The
    // idle click goes first: if it logged a line, idleLines would be 1, and the total after the
    // real click must still be exactly one above before.
    const int before = LogLinesWith(refused);
    const int movedIdle = ClickCaptionButton(wnd.buttonClick, 0, L"btn_help");
    const int idleLines = LogLinesWith(refused) - before;
    const int moved = ClickCaptionButton(wnd.buttonClick, 1, L"btn_help");
    Check(moved == 0 && movedIdle == 0,
          "the click function takes its two arguments (clicked flag, name) off the stack, stdcall: the stack pointer "
          "moved by %d and %d bytes",
          moved, movedIdle);
    Check(idleLines == 0 && LogLinesWith(refused) - before == 1,
          "a click (1, btn_help) asks for the help page, (0, btn_help) does nothing");
}

// Checks one request: the helper got the service's address for it, the body
// and the two integers the plug-in always passes.
void CheckRequest(const char* endpoint, const char* bodyPart, const char* wholeBody) {
    char url[512], body[512], expectedUrl[512];
    int method = 0, type = 0;
    // Without a matching request the buffers hold nothing to compare, so the remaining checks are
    // skipped after this one failure.
    if (!Check(FindRequest(endpoint, bodyPart, url, body, &method, &type), "SendRequest got %s", endpoint)) return;
    wsprintfA(expectedUrl, "%spcapi/%s", MsvcHostApiBase(), endpoint);
    Check(lstrcmpA(url, expectedUrl) == 0 && method == 1 && type == 1, "  to %s with 1, 1 (got %s, %d, %d)",
          expectedUrl, url, method, type);
    // A null wholeBody means the exact text cannot be foretold; the body is then printed for the
    // reader and not judged.
    if (wholeBody) Check(lstrcmpA(body, wholeBody) == 0, "  body \"%s\" (got \"%s\")", wholeBody, body);
    else PrintF("     body \"%s\"\r\n", body);
}

bool SameCaption(HostContext& host, const wchar_t* text) { return SameText(host.wnd->caption, text); }

// WaitFor hands its condition a single pointer, so the host and the awaited text travel together.
// The object has to outlive the wait.
struct CaptionWait {
    HostContext* host;
    const wchar_t* text;
};

bool ServiceRoundDone(void* context) {
    CaptionWait* wait = static_cast<CaptionWait*>(context);
    // All three are awaited because the checks that follow look each request up once and do not
    // wait themselves; a caption that arrived first would otherwise let them run too early.
    return RequestsWith("childvideowindowinfo.php", "") > 0 && RequestsWith("getvideoinfo.php", "") > 0 &&
           SameCaption(*wait->host, wait->text);
}

bool ConnectSent(void*) { return MsvcHostRequestCount("modifyapplystatus.php") > 0; }

void PostMouse(HWND window, UINT message, WPARAM keys, int x, int y) {
    // x and y are client coordinates, as the message carries them. The real pointer is moved to
    // the same spot, so that code asking for the cursor position agrees with the message. The
    // message is only queued, hence the pumping before the next step.
    POINT screen = {x, y};
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageW(window, message, keys, MAKELPARAM(x, y));
    Pump(150);
}

// Textures are told apart by format and size, as the plug-in gives them no names. A width of 0
// accepts any size and ignores the height. The lowest matching index among textures not yet
// destroyed is returned, or -1.
int FindTexture(HostContext& host, unsigned width, unsigned height, GSColorFormat format) {
    for (int i = 0; i < host.graphics->TextureCount(); ++i) {
        const TextureRecord& r = host.graphics->Record(i);
        if (!r.destroyed && r.format == format && (!width || (r.width == width && r.height == height))) return i;
    }
    return -1;
}

void CheckPlaceholderDraw(HostContext& host, float x, float y, float w, float h) {
    const TextureRecord& picture = host.graphics->Record(host.placeholder);
    const float iw = float(picture.width), ih = float(picture.height);
    // The picture is centred in the box at its own size, and cut equally on
    // both sides where it is larger than the box.
    const float ox = (w - iw) * 0.5f, oy = (h - ih) * 0.5f;
    // For example, a 100 x 60 picture in a 32 x 24 box at (100, 50) gives offsets -34 and -18, so
    // the crop is 34 left and right and 18 above and below. The sprite then runs from (66, 32) to
    // (166, 92), of which exactly the box stays visible. In a 480 x 320 box the offsets are 190
    // and 130 and the crop is 0.
    const float mx = ox < 0 ? -ox : 0, my = oy < 0 ? -oy : 0;
    // The corner is cut to a whole pixel: a picture 101 wide in a box 480 wide at 0 has offset
    // 189.5 and starts at 189. The crop margins keep their halves.
    const float px = float(int(x + ox)), py = float(int(y + oy));
    const int mark = DrawSource(host, x, y, w, h);
    const int events = host.graphics->EventCount() - mark;
    FloatText fx(x), fy(y), fw(w), fh(h), fmx(mx), fmy(my);
    // The event count is tested first, so the four events are read only when they exist. The
    // closing crop of 0 matters because a crop left set would also cut whatever is drawn next.
    Check(events == 4 && IsSprite(host.graphics->Event(mark), host.backdrop, x, y, x + w, y + h) &&
              IsCrop(host.graphics->Event(mark + 1), mx, my, mx, my) &&
              IsSprite(host.graphics->Event(mark + 2), host.placeholder, px, py, px + iw, py + ih) &&
              IsCrop(host.graphics->Event(mark + 3), 0, 0, 0, 0),
          "Draw(%s, %s, %s x %s): backdrop sprite over the box, crop %s/%s, the picture centred, crop 0 (%d calls)",
          fx.text, fy.text, fw.text, fh.text, fmx.text, fmy.text, events);
}

}  // namespace

// ---------------------------------------------------------------- steps

void RunDescriptors(HostContext& host) {
    Section("descriptor exports");
    PluginModule& p = *host.plugin;
    Check(SameText(p.GetPluginName(), L"VelaroSource"), "GetPluginName is VelaroSource");
    Check(SameText(p.GetPluginDescription(), L"双屏互动"), "GetPluginDescription is 双屏互动");
    Check(SameText(p.GetPluginShortDescription(), L"连线"), "GetPluginShortDescription is 连线");
    Check(p.GetPluginType() == 2 && p.GetMaxPluginCount() == 1, "plug-in type 2, at most 1");
    Check(p.ShowConsoleWndWhenInitAdded(), "ShowConsoleWndWhenInitAdded answers true");
    // Starting from 1 x 1 shows that the export really wrote the size.
    SIZE size = {1, 1};
    const bool sized = p.GetPluginConsoleWndSize(&size);
    Check(sized && size.cx == 300 && size.cy == 622, "console size 300 x 622 (%d x %d)", size.cx, size.cy);

    struct Picture {
        const char* name;
        bool (*read)(BYTE**, int*);
    } pictures[] = {{"GetPluginAddImageNormal", p.GetPluginAddImageNormal},
                    {"GetPluginAddImageHover", p.GetPluginAddImageHover},
                    {"GetPluginAddImagePushed", p.GetPluginAddImagePushed}};
    for (const Picture& picture : pictures) {
        BYTE* bytes = nullptr;
        int count = 0;
        // One more live block after the call proves that the picture came from the host's
        // allocator, which is why the host may release it through the same allocator below.
        const LONG before = host.alloc->Live();
        const bool read = picture.read(&bytes, &count);
        // A PNG file opens with an 8-byte signature whose second to fourth bytes spell PNG, so
        // more than 8 bytes means that something follows it.
        Check(read && bytes && count > 8 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G' &&
                  host.alloc->Live() == before + 1,
              "%s: a PNG of %d bytes in a block of the host's allocator", picture.name, count);
        if (bytes) host.alloc->Free(bytes);
    }
    BYTE* icon = nullptr;
    int count = 0;
    Check(p.GetPluginShortIcon(&icon, &count) == 1 && icon && count > 8, "GetPluginShortIcon answers 1 with a picture");
    if (icon) host.alloc->Free(icon);
    // Equal addresses mean one function under two names, so the disabled picture needs no entry in
    // the table above and calling OnStartStream covers both notifications.
    Check(p.GetPluginAddImageDisabled == p.GetPluginAddImageNormal && p.OnStartStream == p.OnStopStream,
          "the disabled picture and the stream notifications are shared functions");
    p.OnStartStream();
    // The callback has to be in place before the later steps, which expect the size change from
    // source creation and the button and caption from the console.
    p.SetPluginWndCallback(host.wnd);
}

bool RunRegistration(HostContext& host) {
    Section("LoadPlugin");
    HostApi& api = *host.api;
    Check(host.plugin->LoadPlugin(), "LoadPlugin answers true");
    Check(api.sourceClasses == 1 && SameText(api.className, L"VelaroSource") &&
              SameText(api.displayName, L"双屏互动") && api.create && api.configure,
          "AddSourceClass (slot 5) got VelaroSource, 双屏互动 and both callbacks");
    Check(host.plugin->LoadPlugin() && api.sourceClasses == 1, "a second LoadPlugin registers nothing more");
    // RunSource calls both callbacks without testing them, so the host goes on to it only when
    // both were given.
    return api.create && api.configure;
}

void RunSource(HostContext& host) {
    Section("source on a data element");
    host.item = MsvcHostNewRootElement(L"item");
    Check(host.api->configure(host.item, true), "ConfigureSource answers true");
    XElement* data = host.item->GetElement(L"data");
    Check(data && host.item->GetInt(L"cx") == 480 && host.item->GetInt(L"cy") == 320 && data->GetInt(L"width") == 480 &&
              data->GetInt(L"height") == 320,
          "ConfigureSource made data 480 x 320 and the item's cx, cy");
    // The source is created from this element, so there is nothing to go on with when configuring
    // did not add it.
    if (!data) return;

    host.source = host.api->create(data);
    if (!Check(host.source != nullptr, "CreateSource answers a source")) return;
    // The indices found here are kept in the host, so that later draws can be matched to the right
    // texture.
    host.backdrop = FindTexture(host, 1, 1, GS_RGBA);
    host.placeholder = FindTexture(host, 0, 0, GS_BGRA);
    host.video = FindTexture(host, 480, 320, GS_RGBA);
    Check(host.backdrop >= 0 && host.placeholder >= 0 && host.video >= 0,
          "NewTexture (slot 6): 1 x 1 backdrop, the placeholder picture, the 480 x 320 video texture");
    // A missing texture is -1, which must not reach Record as an index.
    if (host.backdrop < 0 || host.placeholder < 0 || host.video < 0) return;
    const TextureRecord& backdrop = host.graphics->Record(host.backdrop);
    Check(backdrop.uploads == 1 && backdrop.lastUploadFormat == GS_IMAGEFORMAT_RGBA && backdrop.lastUploadPitch == 4 &&
              backdrop.pixels[0] == 0 && backdrop.pixels[1] == 0 && backdrop.pixels[2] == 0 &&
              backdrop.pixels[3] == 0x8F,
          "UploadImage (slot 4) of the backdrop: 00 00 00 8F, format 4, 4 bytes a row");
    const TextureRecord& picture = host.graphics->Record(host.placeholder);
    Check(picture.width > 0 && picture.uploads == 1 && picture.lastUploadFormat == GS_IMAGEFORMAT_BGRA &&
              picture.lastUploadPitch == picture.width * 4,
          "UploadImage of the placeholder picture (%u x %u): format 9, width x 4 bytes a row", picture.width,
          picture.height);
    Check(host.wnd->sizeChanges == 1, "OnSourceSizeChanged (slot 4) once at construction");
    const Vect2 size = host.source->GetSourceSize();
    Check(size.x == 480.0f && size.y == 320.0f, "GetSourceSize (slot 4, returned through memory) is 480 x 320");
    // The first box has the source's own size at the origin; the second is small and set off from
    // it, which brings in the crop for a picture larger than 32 x 24 and shows that the position
    // is added.
    CheckPlaceholderDraw(host, 0, 0, 480, 320);
    CheckPlaceholderDraw(host, 100, 50, 32, 24);
}

void RunConsole(HostContext& host) {
    Section("console window and the service");
    if (!host.source) return;
    HostWndCallback& wnd = *host.wnd;
    // The window gets the 300 x 622 that the size export reported.
    host.console = host.plugin->CreatePluginConsoleWnd(host.item, host.window, 0, 0, 300, 622);
    Pump(200);
    if (!Check(host.console && IsWindow(host.console), "CreatePluginConsoleWnd answers a window")) return;
    const RECT help = wnd.buttonRect;
    Check(wnd.buttons == 1 && wnd.buttonWindow == host.console && SameText(wnd.buttonName, L"btn_help") &&
              SameText(wnd.buttonText, L"使用帮助") && help.left == 206 && help.top == 10 && help.right == 264 &&
              help.bottom == 34 && wnd.buttonClick && wnd.buttonContext,
          "AddCaptionButton (slot 2): btn_help, 使用帮助, {206, 10, 264, 34}, a click callback");
    CheckHelpClick(wnd);

    // This has to come before the viewer applies, while the count is still 0.
    Check(wnd.captionWindow == host.console && SameCaption(host, L"连线申请人(0)"),
          "SetCaption (slot 0): no applicant yet");

    MsvcHostViewerApplies();
    CaptionWait wait = {&host, L"连线申请人(1)"};
    char caption[256];
    // The result of the wait is not used: if it runs out, the caption check below fails and prints
    // the caption actually reached.
    WaitFor(ServiceRoundDone, &wait, 12000);
    ToUtf8(wnd.caption, caption, sizeof caption);
    Check(wnd.captionWindow == host.console && SameCaption(host, L"连线申请人(1)"),
          "SetCaption (slot 0) counts the applicant: %s", caption);
    CheckRequest("childvideocontrol.php", "switch=1", "tavrel_id=host1&video_id=video1&switch=1&platform=pc");
    // The part =0& picks a request whose last update time is 0, as a refresh sent later may carry
    // another time.
    CheckRequest("refreshapplylist.php", "=0&",
                 "tavrel_id=host1&video_id=video1&last_request_updatetime=0&platform=pc");
    CheckRequest("getvideoinfo.php", "", "tavrel_id=host1&video_id=video1&platform=pc");
    // The position in this body is not fixed here, so only its beginning and its end are compared
    // below; 1280 x 720 is what RecordingGraphics gives as the render size.
    CheckRequest("childvideowindowinfo.php", "", nullptr);
    Check(RequestsWith("childvideowindowinfo.php", "tavrel_id=host1&video_id=video1&location_in_parent_x=") > 0 &&
              RequestsWith("childvideowindowinfo.php", "&base_width=1280&base_height=720&platform=pc") > 0,
          "  the placement report is in the output's 1280 x 720");

    // The streamer points at the applicant's row and clicks its connect button.
    // Other test programs share the display's pointer and may move it away
    // meanwhile, which hides the button again: then point and click anew
    // (once the request is pending the button is disabled, so a click too
    // many does nothing).
    for (int attempt = 0; attempt < 4 && !ConnectSent(nullptr); ++attempt) {
        // The pointer first enters the row and then moves onto the button, which is shown only
        // while the row is pointed at. Press and release come at the same point, as in a real
        // click.
        PostMouse(host.console, WM_MOUSEMOVE, 0, 150, 51);
        PostMouse(host.console, WM_MOUSEMOVE, 0, 258, 51);
        PostMouse(host.console, WM_LBUTTONDOWN, MK_LBUTTON, 258, 51);
        PostMouse(host.console, WM_LBUTTONUP, 0, 258, 51);
        WaitFor(ConnectSent, nullptr, 2000);
    }
    CheckRequest("modifyapplystatus.php", "operation=1",
                 "tavrel_id=host1&video_id=video1&operation=1&apply_tavrel_id=guest7&token=&platform=pc");
    // These totals cover the steps so far, so they are read at the end, when the service requests
    // and the connect click have given the plug-in reason to ask the helper.
    Check(MsvcHostHelperSlotCalls(0) == 0 && MsvcHostHelperSlotCalls(2) > 0 && MsvcHostHelperSlotCalls(3) > 0,
          "helper slots: GetLiveIdentity (2) and GetApiBase (3) asked, slot 0 never");
}

}  // namespace msvchost
