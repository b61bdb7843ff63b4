// The names under which the source class is registered and described.
#pragma once

extern const wchar_t kSourceClassName[];    // "VelaroSource"
extern const wchar_t kSourceDisplayName[];  // "双屏互动"
