// From the guest's pictures to the module's unload.
#include "SceneSteps.h"

#include <IRVPlayer.h>

#include "Checks.h"
#include "Freestanding.h"
#include "MsvcHostControl.h"

namespace msvchost {

namespace {

// The player library is the one the plug-in loaded from its own folder; the
// host reaches its record through that module.
bool PlayerState(MsvcHostPlayerLog* log) {
    // GetModuleHandleW adds no reference, so these lookups don't keep the player loaded, which
    // RunUnload() depends on.
    HMODULE player = GetModuleHandleW(L"RVPlayer.dll");
    typedef void (*StateFn)(MsvcHostPlayerLog*);
    StateFn state = player ? reinterpret_cast<StateFn>(
                                 reinterpret_cast<void*>(GetProcAddress(player, "MsvcHostPlayerState")))
                           : nullptr;
    if (!state) return false;
    state(log);
    return true;
}

// False when the player is not loaded, has no such export, or answers false itself.
bool PlayerEvent(int type) {
    HMODULE player = GetModuleHandleW(L"RVPlayer.dll");
    typedef BOOL (*EventFn)(int);
    EventFn event = player ? reinterpret_cast<EventFn>(
                                 reinterpret_cast<void*>(GetProcAddress(player, "MsvcHostPlayerEvent")))
                           : nullptr;
    return event && event(type);
}

// Also false while the player is not loaded yet, so the wait may begin before the plug-in has
// loaded it.
bool DeliveryDone(void*) {
    MsvcHostPlayerLog log = {};
    return PlayerState(&log) && log.deliveryDone;
}

bool PlayerFreed(void*) {
    MsvcHostPlayerLog log = {};
    return PlayerState(&log) && log.freed > 0;
}

// Carries the arguments through WaitFor()'s single context pointer. It sits on WaitForRequests()'s
// stack, which outlives the wait.
struct RequestWait {
    const char* endpoint;
    const char* bodyPart;
    int count;
};

bool RequestsReached(void* context) {
    const RequestWait* wait = static_cast<RequestWait*>(context);
    // The count is a total over the run, not the number of new requests, so callers must include
    // the ones sent earlier.
    return RequestsWith(wait->endpoint, wait->bodyPart) >= wait->count;
}

bool WaitForRequests(const char* endpoint, const char* bodyPart, int count, DWORD milliseconds) {
    RequestWait wait = {endpoint, bodyPart, count};
    return WaitFor(RequestsReached, &wait, milliseconds);
}

// `pixel` is one four-byte colour, and i % 4 picks the channel to compare with.
bool AllPixels(const TextureRecord& r, const unsigned char* pixel) {
    for (unsigned i = 0; i < r.width * r.height * 4; ++i)
        if (r.pixels[i] != pixel[i % 4]) return false;
    return true;
}

// The shape of table slot 0 in MSVC's layout: a destructor with a hidden flags argument, whose bit
// 0 asks for the memory to be freed as well.
typedef void*(SDK_MEMBER_CALL* DeletingDestructor)(ImageSource* self, unsigned int flags);

}  // namespace

void RunGuestPictures(HostContext& host) {
    Section("the guest's stream through the player");
    if (!host.console) return;
    // The result is not needed: after a timeout the checks below fail and say what is missing.
    WaitFor(DeliveryDone, nullptr, 15000);
    MsvcHostPlayerLog log = {};
    if (!Check(PlayerState(&log) && log.created == 1, "CreatePlayerInstance called once")) return;
    Check(log.createWindow == host.console && log.createReserved == 0 && log.createBufferMs == 500,
          "  with the console window, 0 and 500");
    const UINT_PTR source = reinterpret_cast<UINT_PTR>(host.source);
    const UINT_PTR callback = reinterpret_cast<UINT_PTR>(log.callback);
    // The callback interface is a later base of the source, so its address lies a little above the
    // object's start. An equal address, or one 4096 bytes or more away, fails.
    Check(callback > source && callback - source < 4096, "SetCallback (slot 16) got the source's player-callback side");
    Check(log.playCalls == 1 && log.playMode == 2 && TextContains(log.playUrl, "/live/guest7.mjpg"),
          "Play (slot 2) with the guest's address and mode 2 (%s)", log.playUrl);
    Check(log.framesSent == 3 && log.isExternalRender == 0 && log.isFrameCopyAllowed == 1,
          "callback slots: three pictures taken, slot 0 answers false, slot 3 true");
    Check(log.otherSlotCalls == 0, "no other player operation called");

    // Destroyed textures are passed over, and of several that match the last one made is taken.
    host.video = -1;
    for (int i = 0; i < host.graphics->TextureCount(); ++i) {
        const TextureRecord& r = host.graphics->Record(i);
        if (!r.destroyed && r.format == GS_RGBA && r.width == kMsvcHostPictureWidth &&
            r.height == kMsvcHostPictureHeight)
            host.video = i;
    }
    if (!Check(host.video >= 0, "OnVideoSize (slot 2) made a 64 x 48 video texture")) return;
    const TextureRecord& video = host.graphics->Record(host.video);
    // 64 pixels of 4 bytes make the 256 bytes a row, and the three uploads match the three
    // pictures the player sent.
    Check(video.uploads == 3 && video.lastUploadFormat == GS_IMAGEFORMAT_RGBA && video.lastUploadPitch == 256 &&
              AllPixels(video, kMsvcHostPicturePixel),
          "OnVideoFrame (slot 1): each picture uploaded whole, format 4, 256 bytes a row (%d uploads)", video.uploads);
    XElement* data = host.item->GetElement(L"data");
    Check(data->GetInt(L"width") == 64 && data->GetInt(L"height") == 48, "the new size is stored in data");
    Check(host.wnd->sizeChanges == 2 && host.wnd->sizeChangeWindow == host.console,
          "OnSourceSizeChanged with the console window");

    // Event 6 switched the source to the guest's picture.
    int mark = DrawSource(host, 10, 20, 320, 240);
    Check(host.graphics->EventCount() - mark == 1 && IsSprite(host.graphics->Event(mark), host.video, 10, 20, 330, 260),
          "Draw (slot 3) after event 6: the video texture over the box");
    host.source->ReloadSettings();
    const Vect2 size = host.source->GetSourceSize();
    Check(size.x == 64.0f && size.y == 48.0f, "ReloadSettings (slot 5) takes the new native size");

    // Event 8 (the stream ended) blanks the picture and brings the placeholder back.
    Check(PlayerEvent(RVPLAYER_EVENT_ENDED), "the player hands event 8 to the callback");
    const unsigned char zero[4] = {0, 0, 0, 0};
    // One map and one unmap show that the lock was given back; the pixels themselves must all be
    // zero, alpha included.
    Check(video.maps == 1 && video.unmaps == 1 && AllPixels(video, zero),
          "MapPixels / UnmapPixels (slots 5, 6) blank the video texture");
    mark = DrawSource(host, 0, 0, 480, 320);
    // Four events again make up the placeholder, but only the first, the backdrop, is compared in
    // detail.
    Check(
        host.graphics->EventCount() - mark == 4 && IsSprite(host.graphics->Event(mark), host.backdrop, 0, 0, 480, 320),
        "Draw after event 8: the placeholder again");
}

void RunCaptureType(HostContext& host) {
    Section("OnCaptureTypeChange");
    if (!host.source) return;
    const int controls = MsvcHostRequestCount("childvideocontrol.php");
    host.plugin->OnCaptureTypeChange(0, true);
    // That nothing happens can't be waited for, so an unwanted request gets 600 ms to turn up
    // before the count is compared.
    Pump(600);
    Check(MsvcHostRequestCount("childvideocontrol.php") == controls, "(0, true) changes nothing");
    host.plugin->OnCaptureTypeChange(0, false);
    Check(WaitForRequests("childvideocontrol.php", "switch=2", 1, 3000), "(0, false) switches the child video off");
    if (host.console) {
        // The wait ends at the first release; the check after it asks for exactly one. If the
        // player's record can't be read, the zeroed log makes the check fail.
        WaitFor(PlayerFreed, nullptr, 3000);
        MsvcHostPlayerLog log = {};
        PlayerState(&log);
        Check(log.freed == 1 && log.stopCalls >= 1 && log.nullCallbackCalls >= 1,
              "  the console ended the player: StopPlay (slot 5), SetCallback(null), PurePlayerInstance");
    }
    host.plugin->OnCaptureTypeChange(1, false);
    // The total of 2 includes one switch=1 request sent before this step.
    Check(WaitForRequests("childvideocontrol.php", "switch=1", 2, 3000), "(1, false) switches it on again");
}

void RunDestruction(HostContext& host) {
    Section("destruction");
    if (host.console) {
        DestroyWindow(host.console);
        // Gives messages still queued after the window's end a chance to be handled before the
        // source is destroyed.
        Pump(200);
        Check(!IsWindow(host.console), "the console window is gone");
    }
    if (host.source) {
        // Both counts are taken before the source goes, as the checks below compare against them.
        const int offs = RequestsWith("childvideocontrol.php", "switch=2");
        const int textures = host.graphics->TextureCount();
        // The block has to be watched while it is still allocated; afterwards only the allocator
        // can tell that it was freed.
        host.alloc->Watch(host.source);
        // What `delete` does here, spelled out so that the answer is checked too:
        // table slot 0 with bit 0 set destroys, frees and answers the object.
        DeletingDestructor slot0 = (*reinterpret_cast<DeletingDestructor**>(host.source))[0];
        void* answer = slot0(host.source, 1);
        Check(answer == host.source && host.alloc->WatchedFreed(),
              "slot 0 with flags 1 destroyed the source, freed its block in the host allocator and answered it");
        host.source = nullptr;
        // There is no wait here: the request must already be on record when the destructor
        // returns.
        Check(RequestsWith("childvideocontrol.php", "switch=2") == offs + 1,
              "the source switched the child video off before it went");
        int destroyedAndFreed = 0;
        for (int i = 0; i < textures; ++i) {
            const TextureRecord& r = host.graphics->Record(i);
            // The two flags are set apart, by the destructor and by operator delete. A texture
            // destroyed without bit 0 has only the first.
            if (r.destroyed && r.freed) ++destroyedAndFreed;
        }
        Check(destroyedAndFreed == textures && host.graphics->LiveTextures() == 0,
              "every texture destroyed through slot 0 with bit 0 (%d of %d)", destroyedAndFreed, textures);
    }
    if (host.item) MsvcHostFreeRootElement(host.item);
    host.item = nullptr;
    Check(MsvcHostReservedGraphicsCalls() == 0 && host.wnd->unexpected == 0 && MsvcHostMessageBoxCount() == 0,
          "no reserved graphics slot, no other console service, no message box");
}

void RunUnload(HostContext& host) {
    Section("UnloadPlugin and FreeLibrary");
    // The path has to be read now, since UnloadPlugin() frees the player and its handle is then
    // gone.
    wchar_t playerPath[MAX_PATH] = {};
    HMODULE player = GetModuleHandleW(L"RVPlayer.dll");
    if (player) GetModuleFileNameW(player, playerPath, MAX_PATH);
    const wchar_t kFolder[] = L"\\plugins\\VelaroPlugin\\RVPlayer.dll";
    const int length = lstrlenW(playerPath), tail = lstrlenW(kFolder);
    // Compares only the tail of the path. The length test comes first, so the pointer can't fall
    // before the start of the array.
    Check(length > tail && SameText(playerPath + length - tail, kFolder),
          "the plug-in loaded its player from its own folder (%ls)", playerPath);
    host.plugin->UnloadPlugin();
    Check(!GetModuleHandleW(L"RVPlayer.dll"), "UnloadPlugin freed the player");
    Check(FreeLibrary(host.plugin->module) != 0, "FreeLibrary");
    Check(!GetModuleHandleW(L"VelaroPlugin.dll") && !GetModuleHandleW(L"RVPlayer.dll"),
          "the module and its player are unloaded");
    // Comes last, after the module is unloaded, so that blocks released during its unload are
    // counted as freed.
    Check(host.alloc->Live() == 0, "allocator blocks balanced: %d of %d still live", host.alloc->Live(),
          host.alloc->Total());
}

}  // namespace msvchost
