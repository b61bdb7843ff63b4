// The steps of the host's run, in order. Each step checks what it can; later
// steps skip what an earlier failure left missing.
#pragma once

#include <OBSApi.h>

#include "HostGraphics.h"
#include "HostServices.h"
#include "PluginModule.h"

namespace msvchost {

struct HostContext {
    RecordingGraphics* graphics = nullptr;
    CountingAlloc* alloc = nullptr;
    HostApi* api = nullptr;
    HostWndCallback* wnd = nullptr;
    HWND window = nullptr;
    PluginModule* plugin = nullptr;
    XElement* item = nullptr;  // the scene item; its "data" child is the source's
    ImageSource* source = nullptr;
    HWND console = nullptr;
    int backdrop = -1, placeholder = -1, video = -1;  // texture records
};

// SceneSteps.cpp
void RunDescriptors(HostContext& host);
bool RunRegistration(HostContext& host);
void RunSource(HostContext& host);
void RunConsole(HostContext& host);
// GuestSteps.cpp
void RunGuestPictures(HostContext& host);
void RunCaptureType(HostContext& host);
void RunDestruction(HostContext& host);
void RunUnload(HostContext& host);

// Shared by the steps.
int RequestsWith(const char* endpoint, const char* bodyPart);
bool FindRequest(const char* endpoint, const char* bodyPart, char* url, char* body, int* method, int* contentType);
bool TextContains(const char* text, const char* part);
// Draws the source and answers the index of its first graphics event.
int DrawSource(HostContext& host, float x, float y, float width, float height);
bool IsSprite(const GraphicsEvent& e, int texture, float x, float y, float x2, float y2);
bool IsCrop(const GraphicsEvent& e, float left, float top, float right, float bottom);

}  // namespace msvchost
