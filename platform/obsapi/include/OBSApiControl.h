// For the host application and tests only; a plug-in never includes this.
//
// Drives the state behind the host library's queries, captures what the library
// would otherwise show or write, and installs default implementations of the
// globals API, GS and MainAllocator. Standard library types cross the DLL
// boundary here: the host, its tests and OBSApi.dll are built by one toolchain
// and share msvcrt's heap.
#pragma once

#include "OBSApi.h"

#include <string>
#include <vector>

namespace OBSControl {

// ------------------------------------------------ state behind the OBSEX_ queries

BASE_EXPORT void SetPushing(bool pushing);                 // initially false
BASE_EXPORT void SetStreamPlatform(ePlatformType platform);  // initially ePlatform_Velaro
BASE_EXPORT void SetOutputSize(float width, float height);   // initially 1920 x 1080
BASE_EXPORT void SetOutputScale(float scale);                 // initially 1

// ------------------------------------------------ log

// Every line given to Log since the start or the last ClearLogLines, oldest
// first. The oldest lines are dropped once there are very many.
BASE_EXPORT std::vector<std::wstring> GetLogLines();
BASE_EXPORT void ClearLogLines();
// Appends every following line to this file as UTF-8; an empty path stops
// writing. Answers false (and writes nowhere) when the file cannot be opened.
BASE_EXPORT bool SetLogFile(const std::wstring& path);

// ------------------------------------------------ message boxes

struct RecordedMessageBox {
    std::wstring text;
    std::wstring caption;
    UINT type;
};

// While recording, OBSMessageBox shows nothing, keeps the box and answers
// `answer` at once. Turning it on or off keeps what was recorded.
BASE_EXPORT void RecordMessageBoxes(bool record, int answer = IDOK);
BASE_EXPORT std::vector<RecordedMessageBox> GetRecordedMessageBoxes();
BASE_EXPORT void ClearRecordedMessageBoxes();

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
BASE_EXPORT void InstallDefaultAPI();
BASE_EXPORT void UninstallDefaultAPI();
// Every AddSourceClass call made on the default API, in order, repeats included.
BASE_EXPORT std::vector<SourceClassRecord> GetSourceClasses();
// What the default API answers for GetMainWindow (initially null).
BASE_EXPORT void SetMainWindow(HWND window);

// ------------------------------------------------ GS: the software graphics system

// Replaces GS with a software graphics system drawing into a width x height frame
// of 0xAARRGGBB words (B, G, R, A bytes in memory, rows top-down), cleared to
// 0x00000000. Textures made before stay valid. Answers false for a size of 0
// or one too large to allocate, leaving GS as it was.
BASE_EXPORT bool InstallSoftwareGraphics(unsigned width, unsigned height);
// Destroys the installed software graphics system; GS becomes null if it was that one.
BASE_EXPORT void UninstallSoftwareGraphics();
// Read the installed software frame; 0 / empty when there is none.
BASE_EXPORT unsigned GetFrameWidth();
BASE_EXPORT unsigned GetFrameHeight();
BASE_EXPORT std::vector<DWORD> GetFramePixels();  // a copy, width * height words
BASE_EXPORT void ClearFrame(DWORD color = 0);

// ------------------------------------------------ MainAllocator: the counting allocator

// Sets MainAllocator to an allocator of 16-byte aligned blocks that counts the
// blocks still live. Its blocks are runtime blocks, so one freed after
// UninstallCountingAllocator (which sets MainAllocator to null) is still freed
// correctly, just no longer counted.
BASE_EXPORT void InstallCountingAllocator();
BASE_EXPORT void UninstallCountingAllocator();
BASE_EXPORT long long GetLiveBlockCount();

}  // namespace OBSControl
