// The host's broadcasting library as the plug-in sees it: settings elements,
// graphics, allocator, threads, mutexes, log, message box, the host's extension
// queries, the image source base and the console window services.
//
// Virtual operations are declared in the order of the real interfaces and the
// whole header describes the host's MSVC binary interface (SdkAbi.h); it needs
// no C++ standard library, so an MSVC-mode build without one can use it too.
#pragma once

#include <windows.h>
#include <assert.h>
#include <malloc.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "SdkAbi.h"

// The library itself exports these declarations under their MSVC names from a
// generated table (platform/abi), not by attribute.
// A library built with the platform's own compiler defines BASE_EXPORT as
// __declspec(dllexport) before it includes this header.
#ifndef BASE_EXPORT
#ifdef OBSAPI_BUILDING
#define BASE_EXPORT
#else
#define BASE_EXPORT __declspec(dllimport)
#endif
#endif

#define STDCALL __stdcall

typedef const wchar_t* CTSTR;
typedef wchar_t* TSTR;

struct Vect2 {
    float x, y;
    Vect2() : x(0.0f), y(0.0f) {}
    Vect2(float ax, float ay) : x(ax), y(ay) {}
};

// ---------------------------------------------------------------- settings

// One element of the host's settings tree: named children and named values.
// Children are owned by their parent; GetElement answers the same object on
// every call for as long as the child exists.
class BASE_EXPORT XElement {
public:
    CTSTR GetName() const;
    XElement* GetParent() const;

    XElement* GetElement(CTSTR name);     // first child of that name, or null
    XElement* CreateElement(CTSTR name);  // always a new child
    unsigned NumElements() const;
    XElement* GetElementByID(unsigned index);  // children in order, or null
    bool RemoveElement(XElement* child);       // destroys the child and its subtree

    bool HasItem(CTSTR name) const;
    int GetInt(CTSTR name, int def = 0) const;
    float GetFloat(CTSTR name, float def = 0.0f) const;
    CTSTR GetString(CTSTR name, CTSTR def = nullptr) const;  // valid until the item changes
    void SetInt(CTSTR name, int value);
    void SetFloat(CTSTR name, float value);
    void SetString(CTSTR name, CTSTR value);
    void RemoveItem(CTSTR name);

    XElement(const XElement&) = delete;
    XElement& operator=(const XElement&) = delete;

private:
    friend class XConfig;
    friend struct XElementAccess;
    XElement(XElement* parent, CTSTR name);
    ~XElement();
    struct Data;
    Data* d;
};

// A settings tree kept in a UTF-8 text file.
class BASE_EXPORT XConfig {
public:
    XConfig();
    ~XConfig();
    bool Open(CTSTR path);  // reads the file; a missing file gives an empty tree (true)
    bool Save();            // writes the whole tree back to the file it was opened from
    bool SaveAs(CTSTR path);
    void Close();
    XElement* GetRootElement();

    XConfig(const XConfig&) = delete;
    XConfig& operator=(const XConfig&) = delete;

private:
    struct Data;
    Data* d;
};

// ---------------------------------------------------------------- memory

class BASE_EXPORT Alloc {
    SDK_DESTRUCTOR_SLOT(Alloc);

public:
    virtual void* Allocate(size_t size) = 0;
    virtual void* ReAllocate(void* block, size_t size) = 0;
    virtual void Free(void* block) = 0;
    virtual void ErrorTermination() = 0;
};

// ---------------------------------------------------------------- graphics

enum GSColorFormat {
    GS_UNKNOWNFORMAT = 0,
    GS_ALPHA = 1,
    GS_GRAYSCALE = 2,
    GS_RGB = 3,
    GS_RGBA = 4,
    GS_BGR = 5,
    GS_BGRA = 6
};
enum GSImageFormat {
    GS_IMAGEFORMAT_A8 = 0,
    GS_IMAGEFORMAT_L8 = 1,
    GS_IMAGEFORMAT_RGB = 2,
    GS_IMAGEFORMAT_RGBX = 3,
    GS_IMAGEFORMAT_RGBA = 4,
    GS_IMAGEFORMAT_BGR = 7,
    GS_IMAGEFORMAT_BGRX = 8,
    GS_IMAGEFORMAT_BGRA = 9
};

// A picture the graphics system can draw. Used on the player's threads too.
class BASE_EXPORT Texture {
    SDK_DESTRUCTOR_SLOT(Texture);

public:
    virtual DWORD GetWidth() const = 0;
    virtual DWORD GetHeight() const = 0;
    virtual bool HasAlpha() const = 0;
    // Copies a whole picture in: rows of `pitch` bytes in the given layout.
    virtual void UploadImage(const void* data, GSImageFormat imageFormat, UINT pitch) = 0;
    // Direct access to the texture's own pixels until UnmapPixels.
    virtual bool MapPixels(BYTE*& data, UINT& pitch) = 0;
    virtual void UnmapPixels() = 0;
};

// Draws into the host's output picture. The slots the plug-in does not use keep
// their places so that the table matches the host's.
class BASE_EXPORT GraphicsSystem {
    SDK_DESTRUCTOR_SLOT(GraphicsSystem);

public:
    virtual void BeginScene() = 0;
    virtual void EndScene() = 0;
    virtual void ClearRenderTarget(DWORD color) = 0;
    virtual void GetRenderSize(Vect2& size) const = 0;
    virtual bool IsSoftware() const = 0;
    // Answers a texture the caller owns (destroy it with SdkDestroy), or null.
    virtual Texture* NewTexture(unsigned width, unsigned height, GSColorFormat colorFormat, const void* data,
                                BOOL buildMipMaps, BOOL isStatic) = 0;
    virtual void ReservedSlot7();
    virtual void ReservedSlot8();
    virtual void ReservedSlot9();
    virtual void ReservedSlot10();
    virtual void ReservedSlot11();
    virtual void ReservedSlot12();
    virtual void ReservedSlot13();
    virtual void ReservedSlot14();
    virtual void ReservedSlot15();
    virtual void ReservedSlot16();
    virtual void ReservedSlot17();
    virtual void ReservedSlot18();
    virtual void ReservedSlot19();
    // Stretches the texture over (x, y)-(x2, y2), tinted by colour (0xAARRGGBB;
    // 0xFFFFFFFF leaves it unchanged), blended by alpha over what is there.
    virtual void DrawSprite(Texture* texture, DWORD color, float x, float y, float x2, float y2) = 0;
    virtual void ReservedSlot21();
    virtual void ReservedSlot22();
    virtual void ReservedSlot23();
    virtual void ReservedSlot24();
    virtual void ReservedSlot25();
    virtual void ReservedSlot26();
    virtual void ReservedSlot27();
    virtual void ReservedSlot28();
    virtual void ReservedSlot29();
    virtual void ReservedSlot30();
    // Margins, in texture pixels, cut from the following sprites; zeros end cropping.
    virtual void SetDrawCrop(float left, float top, float right, float bottom) = 0;
};

// ---------------------------------------------------------------- image sources

struct Vect {
    float x, y, z;
};
struct Vect4 {
    float x, y, z, w;
};
struct Matrix {
    float m[4][4];
};

// Base of every source in the host's scene. The host draws a source with Draw
// into the box it places it in and destroys it through the destructor slot.
class BASE_EXPORT ImageSource {
    SDK_DESTRUCTOR_SLOT(ImageSource);

public:
    ImageSource();
    virtual void Preprocess();
    // Slots 2 and 27 have no body in the host's base: every source gives its
    // own. The host calls slot 2 once a frame with the seconds since the last.
    virtual void Tick(float seconds) = 0;
    virtual void Draw(const Vect2& pos, const Vect2& size) = 0;
#if SDK_ABI_MSVC
    virtual Vect2 GetSourceSize() const = 0;
#else
    // The MSVC shape of "Vect2 GetSourceSize() const": writes *size, answers size.
    virtual Vect2* GetSourceSize(Vect2* size) const = 0;
#endif
    virtual void ReloadSettings();
    virtual void BeginScene();
    virtual void EndScene();
    virtual void GlobalSourceLeaveScene();
    virtual void GlobalSourceEnterScene();
    virtual void SetFloat(CTSTR name, float value);
    virtual void SetInt(CTSTR name, int value);
    virtual void SetString(CTSTR name, CTSTR value);
    virtual void SetVector(CTSTR name, const Vect& value);
    virtual void SetVector2(CTSTR name, const Vect2& value);
    virtual void SetVector4(CTSTR name, const Vect4& value);
    virtual void SetMatrix(CTSTR name, const Matrix& value);
    virtual bool GetFloat(CTSTR name, float& value) const;
    virtual bool GetInt(CTSTR name, int& value) const;
    virtual bool GetString(CTSTR name, CTSTR& value) const;
    virtual bool GetVector(CTSTR name, Vect& value) const;
    virtual bool GetVector2(CTSTR name, Vect2& value) const;
    virtual bool GetVector4(CTSTR name, Vect4& value) const;
    virtual bool GetMatrix(CTSTR name, Matrix& value) const;
    virtual Texture* GetSourceImg();
    virtual void StopCaputer();
    virtual void StartCaputer();
    virtual bool IsCaptureWindowSource() const = 0;

    ImageSource(const ImageSource&) = delete;
    ImageSource& operator=(const ImageSource&) = delete;
};

// The source's size, the same call in both compilers' shapes.
inline Vect2 SourceSizeOf(const ImageSource& source) {
#if SDK_ABI_MSVC
    return source.GetSourceSize();
#else
    Vect2 size;
    source.GetSourceSize(&size);
    return size;
#endif
}

typedef ImageSource*(STDCALL* OBSCREATEPROC)(XElement* data);
typedef bool(STDCALL* OBSCONFIGPROC)(XElement* element, bool creating);

// ---------------------------------------------------------------- host services

class BASE_EXPORT APIInterface {
    SDK_DESTRUCTOR_SLOT(APIInterface);

public:
    virtual HWND GetMainWindow() const = 0;
    virtual CTSTR GetAppPath() const = 0;
    virtual void EnterSceneMutex() = 0;
    virtual void LeaveSceneMutex() = 0;
    // The host keeps both callbacks: create gets a source's "data" element,
    // configure the item element.
    virtual void AddSourceClass(CTSTR className, CTSTR displayName, OBSCREATEPROC create, OBSCONFIGPROC configure) = 0;
};

// A caption button's click function. The host calls it with exactly two
// arguments, the clicked flag and the button's name, in the stdcall convention
// (like the header's other callbacks): on x86 the function itself takes the two
// 4-byte arguments off the stack. The context given with AddCaptionButton is
// kept by the host and not passed on.
typedef void(STDCALL* CAPTIONBUTTONPROC)(int clicked, CTSTR name);

// The host's window services for a plug-in's console window, which sits in a
// panel of the host window under a caption bar that the host draws.
class PluginWndCallback {
public:
    virtual void SetCaption(HWND console, CTSTR text) = 0;
    virtual void RemoveCaptionButton(HWND console, CTSTR name) = 0;
    virtual void AddCaptionButton(HWND console, CTSTR name, CTSTR text, const RECT& rect, CAPTIONBUTTONPROC click,
                                  void* context) = 0;
    virtual void ShowConsole(HWND console, bool show) = 0;
    // The source's native size changed; may be called on any thread.
    virtual void OnSourceSizeChanged(HWND console) = 0;
};

// ---------------------------------------------------------------- globals

BASE_EXPORT extern APIInterface* API;
BASE_EXPORT extern GraphicsSystem* GS;
BASE_EXPORT extern Alloc* MainAllocator;

// ---------------------------------------------------------------- functions

// One line in the host's log. Pass outside text as the single argument of L"%s".
BASE_EXPORT void __cdecl Log(CTSTR format, ...);
BASE_EXPORT int OBSMessageBox(HWND owner, CTSTR text, CTSTR caption, UINT type);

typedef DWORD(STDCALL* XTHREAD)(LPVOID parameter);
BASE_EXPORT HANDLE OSCreateThread(XTHREAD procedure, LPVOID parameter);
// Waits up to `milliseconds` for the thread to end by itself, then ends it; the
// handle is closed either way. TRUE when the thread ended by itself in time.
BASE_EXPORT BOOL OSTerminateThread(HANDLE thread, DWORD milliseconds);

// Re-entrant: the thread that holds the mutex may enter it again.
BASE_EXPORT HANDLE OSCreateMutex();
BASE_EXPORT void OSEnterMutex(HANDLE mutex);
BASE_EXPORT BOOL OSTryEnterMutex(HANDLE mutex);
BASE_EXPORT void OSLeaveMutex(HANDLE mutex);
BASE_EXPORT void OSCloseMutex(HANDLE mutex);

// Extensions of the host: its live push and where it goes.
enum ePlatformType { ePlatform_Velaro = 0, ePlatform_Custom = 1, ePlatform_Other = 2 };
BASE_EXPORT bool OBSEX_GetRuvoPushing();
BASE_EXPORT ePlatformType OBSEX_GetStreamPlatform();
BASE_EXPORT void OBSEX_GetOutputSize(Vect2& size);
BASE_EXPORT float OBSEX_GetOutputScale();

// ---------------------------------------------------------------- inline utilities

// Blocks come from the host's allocator when it set one, else from the runtime,
// 16-byte aligned; either way zero-filled. A failed allocation is fatal. All of
// it is inline: it compiles into the caller, and the library exports none of it.
inline void* OSAllocateRuntime(size_t size) { return _aligned_malloc(size ? size : 1, 16); }
inline void OSFreeRuntime(void* block) {
    if (block) _aligned_free(block);
}

inline void OSAllocationFailed(CTSTR expression, CTSTR file, unsigned line) {
    // The log line survives even when the report below cannot be shown.
    Log(L"assertion failed: %s, file %s, line %u", expression, file, line);
    _wassert(expression, file, line);
    // _wassert returns when the user chose to ignore; running on without the
    // block would only crash later.
    abort();
}

inline void* Allocate(size_t size) {
    if (size == 0) size = 1;
    void* pDest = MainAllocator ? MainAllocator->Allocate(size) : OSAllocateRuntime(size);
    if (!pDest) OSAllocationFailed(L"pDest", L"obsapi\\utility\\Inline", 201);
    memset(pDest, 0, size);
    return pDest;
}

inline void Free(void* block) {
    if (!block) return;
    if (MainAllocator) MainAllocator->Free(block);
    else OSFreeRuntime(block);
}
