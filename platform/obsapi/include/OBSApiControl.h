// For the host application and tests only; a plug-in never includes this.
//
// Drives the state behind the host library's queries, captures what the library
// would otherwise show or write, and installs default implementations of the
// globals API, GS and MainAllocator. Standard library types cross the DLL
// boundary here: the host, its tests and OBSApi.dll are built by one toolchain
// and share msvcrt's heap.
#pragma once

#include "OBSApi.h"

// Our own interface, GCC to GCC: exported under GCC's names by attribute.
#ifdef OBSAPI_BUILDING
#define OBSAPI_CONTROL_EXPORT __declspec(dllexport)
#else
#define OBSAPI_CONTROL_EXPORT __declspec(dllimport)
#endif

#include <string>
#include <vector>

namespace OBSControl {

// ------------------------------------------------ state behind the OBSEX_ queries

OBSAPI_CONTROL_EXPORT void SetPushing(bool pushing);                   // initially false
OBSAPI_CONTROL_EXPORT void SetStreamPlatform(ePlatformType platform);  // initially ePlatform_Velaro
OBSAPI_CONTROL_EXPORT void SetOutputSize(float width, float height);   // initially 1920 x 1080
OBSAPI_CONTROL_EXPORT void SetOutputScale(float scale);                // initially 1

// ------------------------------------------------ log

// Every line given to Log since the start or the last ClearLogLines, oldest
// first. The oldest lines are dropped once there are very many.
OBSAPI_CONTROL_EXPORT std::vector<std::wstring> GetLogLines();
OBSAPI_CONTROL_EXPORT void ClearLogLines();
// Appends every following line to this file as UTF-8; an empty path stops
// writing. Answers false (and writes nowhere) when the file cannot be opened.
OBSAPI_CONTROL_EXPORT bool SetLogFile(const std::wstring& path);

// ------------------------------------------------ message boxes

struct RecordedMessageBox {
    std::wstring text;
    std::wstring caption;
    UINT type;
};

// While recording, OBSMessageBox shows nothing, keeps the box and answers
// `answer` at once. Turning it on or off keeps what was recorded.
OBSAPI_CONTROL_EXPORT void RecordMessageBoxes(bool record, int answer = IDOK);
OBSAPI_CONTROL_EXPORT std::vector<RecordedMessageBox> GetRecordedMessageBoxes();
OBSAPI_CONTROL_EXPORT void ClearRecordedMessageBoxes();

// ------------------------------------------------ threads

// What OSTerminateThread was asked to do since the process started: how many
// threads it waited for, and how many of them did not end by themselves in
// the time given and were ended by force.
struct ThreadTerminations {
    long calls;
    long forced;
};
OBSAPI_CONTROL_EXPORT ThreadTerminations GetThreadTerminations();
// How many of the threads that OSCreateThread made still run.
OBSAPI_CONTROL_EXPORT int CountRunningThreads();
// The next `count` calls of OSCreateThread make no thread and answer null, as
// when the system has no room for one (0 ends that).
OBSAPI_CONTROL_EXPORT void RefuseThreadCreations(int count);
// How many procedures of threads that OSCreateThread made have returned to
// it (a thread that ended inside its procedure, by ExitThread or
// FreeLibraryAndExitThread, never does).
OBSAPI_CONTROL_EXPORT long CountReturnedThreadProcedures();

// ------------------------------------------------ API: the default host interface

struct SourceClassRecord {
    std::wstring className;
    std::wstring displayName;
    OBSCREATEPROC create;
    OBSCONFIGPROC configure;
};

// Sets API to the library's own APIInterface (one object for the process) and
// forgets the classes it recorded before. Uninstall sets API to null if it is
// that object.
OBSAPI_CONTROL_EXPORT void InstallDefaultAPI();
OBSAPI_CONTROL_EXPORT void UninstallDefaultAPI();
// Every AddSourceClass call made on the default API, in order, repeats included.
OBSAPI_CONTROL_EXPORT std::vector<SourceClassRecord> GetSourceClasses();
// What the default API answers for GetMainWindow (initially null).
OBSAPI_CONTROL_EXPORT void SetMainWindow(HWND window);

// ------------------------------------------------ GS: the software graphics system

// Replaces GS with a software graphics system drawing into a width x height frame
// of 0xAARRGGBB words (B, G, R, A bytes in memory, rows top-down), cleared to
// 0x00000000. Textures made before stay valid. Answers false for a size of 0
// or one too large to allocate, leaving GS as it was.
OBSAPI_CONTROL_EXPORT bool InstallSoftwareGraphics(unsigned width, unsigned height);
// Destroys the installed software graphics system; GS becomes null if it was that one.
OBSAPI_CONTROL_EXPORT void UninstallSoftwareGraphics();
// Read the installed software frame; 0 / empty when there is none.
OBSAPI_CONTROL_EXPORT unsigned GetFrameWidth();
OBSAPI_CONTROL_EXPORT unsigned GetFrameHeight();
OBSAPI_CONTROL_EXPORT std::vector<DWORD> GetFramePixels();  // a copy, width * height words
// One pixel of the frame without copying the frame; 0 outside it or with none.
OBSAPI_CONTROL_EXPORT DWORD GetFramePixel(unsigned x, unsigned y);
OBSAPI_CONTROL_EXPORT void ClearFrame(DWORD color = 0);

// ------------------------------------------------ MainAllocator: the counting allocator

// Sets MainAllocator to an allocator of 16-byte aligned blocks that counts the
// blocks still live. Its blocks are runtime blocks, so one freed after
// UninstallCountingAllocator (which sets MainAllocator to null) is still freed
// correctly, just no longer counted.
OBSAPI_CONTROL_EXPORT void InstallCountingAllocator();
OBSAPI_CONTROL_EXPORT void UninstallCountingAllocator();
OBSAPI_CONTROL_EXPORT long long GetLiveBlockCount();

}  // namespace OBSControl
