// The UI toolkit: windows whose content is a control tree built from an XML
// layout held in a skin package.
#pragma once

#include <windows.h>

namespace DuiLib {

// Where the toolkit finds its module and its resources.
class CPaintManagerUI {
public:
    // The module whose resources hold the skin packages.
    static void SetInstance(HINSTANCE instance);
    static HINSTANCE GetInstance();
    // Folder the skin paths are relative to (ends with a backslash).
    static void SetResourcePath(LPCWSTR path);
    static LPCWSTR GetResourcePath();
};

}  // namespace DuiLib
