/*
 * Defines the source's class name and its display name.
 */
#include "PluginNames.h"

const wchar_t kSourceClassName[] = L"VelaroSource";
const wchar_t kSourceDisplayName[] = L"双屏互动";
