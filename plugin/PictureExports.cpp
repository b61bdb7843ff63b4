// The pictures the host shows for the plug-in: its add button in three states
// and the short icon, as PNG files straight from the skin package.
#include "PluginExports.h"

#include "ModulePackage.h"

bool GetPluginAddImageNormal(BYTE** buffer, int* count) {
    return ReadPackageEntry(L"default\\add_normal.png", buffer, count);
}

// The host asks for a disabled picture too; the add button has none of its own,
// so the same function answers under both names.
bool GetPluginAddImageDisabled(BYTE** buffer, int* count) __attribute__((alias("GetPluginAddImageNormal")));

bool GetPluginAddImageHover(BYTE** buffer, int* count) {
    return ReadPackageEntry(L"default\\add_hover.png", buffer, count);
}

bool GetPluginAddImagePushed(BYTE** buffer, int* count) {
    return ReadPackageEntry(L"default\\add_pushed.png", buffer, count);
}

int GetPluginShortIcon(BYTE** buffer, int* count) {
    return ReadPackageEntry(L"default\\tab_icon.png", buffer, count) ? 1 : 0;
}
