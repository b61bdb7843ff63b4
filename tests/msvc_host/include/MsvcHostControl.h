// What the test host's own MSVC-built libraries offer the host program besides
// the platform headers: building settings trees, reading what the plug-in
// logged, what it asked the helper and what the player was told. Plain C
// names, so nothing here depends on how C++ names are decorated.
#pragma once

#include <windows.h>

#ifndef MSVCHOST_OBSAPI
#define MSVCHOST_OBSAPI __declspec(dllimport)
#endif
#ifndef MSVCHOST_HELPER
#define MSVCHOST_HELPER __declspec(dllimport)
#endif
#ifndef MSVCHOST_PLAYER
#define MSVCHOST_PLAYER __declspec(dllimport)
#endif

class XElement;

extern "C" {

// ---- OBSApi.dll
MSVCHOST_OBSAPI XElement* MsvcHostNewRootElement(const wchar_t* name);
MSVCHOST_OBSAPI void MsvcHostFreeRootElement(XElement* root);
MSVCHOST_OBSAPI void MsvcHostSetPushing(BOOL pushing);
MSVCHOST_OBSAPI int MsvcHostLogLineCount();
// Copies line `index` (oldest first) as UTF-8; FALSE when there is none.
MSVCHOST_OBSAPI BOOL MsvcHostLogLine(int index, char* out, int capacity);
MSVCHOST_OBSAPI int MsvcHostMessageBoxCount();
// Calls of the graphics system's reserved slots, which the plug-in must not make.
MSVCHOST_OBSAPI int MsvcHostReservedGraphicsCalls();

// ---- TavrelHelp.dll
MSVCHOST_HELPER void MsvcHostStartHelper();
MSVCHOST_HELPER void MsvcHostStopHelper();
// From now on the service lists one applicant, "guest7".
MSVCHOST_HELPER void MsvcHostViewerApplies();
MSVCHOST_HELPER const char* MsvcHostApiBase();
// Requests to an endpoint ("childvideocontrol.php"), and request `index` of it:
// the full address, the body and the two trailing integers.
MSVCHOST_HELPER int MsvcHostRequestCount(const char* endpoint);
MSVCHOST_HELPER BOOL MsvcHostRequest(const char* endpoint, int index, char* url, char* body, int capacity, int* method,
                                     int* contentType);
// Calls of each helper slot (0 to 4).
MSVCHOST_HELPER int MsvcHostHelperSlotCalls(int slot);

// ---- VelaroPlugin/RVPlayer.dll: the plug-in loads it, so the host reaches
// these through GetProcAddress on the loaded module, never by import.
struct MsvcHostPlayerLog {
    int created, freed;
    HWND createWindow;
    int createReserved, createBufferMs;
    int playCalls, playMode;
    char playUrl[256];
    int stopCalls;
    int setCallbackCalls, nullCallbackCalls, otherSlotCalls;
    void* callback;          // the last non-null callback
    int framesSent;          // pictures handed to a callback
    int isExternalRender;    // what callback slot 0 answered (-1: not asked)
    int isFrameCopyAllowed;  // slot 3
    BOOL deliveryDone;       // the picture sequence after Play reached its end
};
MSVCHOST_PLAYER void MsvcHostPlayerState(MsvcHostPlayerLog* out);
// Hands an event to the current callback of the live player, on this thread.
MSVCHOST_PLAYER BOOL MsvcHostPlayerEvent(int type);

}  // extern "C"

// The picture the player sends: 64 x 48, every pixel these RGBA bytes.
const int kMsvcHostPictureWidth = 64;
const int kMsvcHostPictureHeight = 48;
const unsigned char kMsvcHostPicturePixel[4] = {0x20, 0x80, 0xC0, 0xFF};
