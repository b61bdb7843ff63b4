// Pictures the host writes: screenshots of its window and the output picture,
// as PNG files through the imaging component.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// 0xAARRGGBB words (bytes B, G, R, A in memory), rows top-down.
struct HostImage {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<DWORD> pixels;
};

// The window as it stands on the screen, frame included, with the given
// pop-up windows (the plug-in's console) drawn over it where they stand.
bool CaptureWindowImage(HWND window, const std::vector<HWND>& overlays, HostImage& image);

// Writes an opaque PNG; the file appears whole or not at all (written beside
// and then renamed), so a reader that waits for it never sees half a file.
bool WritePngFile(const std::wstring& path, const HostImage& image, std::wstring& error);
