// Small readers of the layout language's attribute values, shared by the
// controls and the builder.
#pragma once

#include "UIDefine.h"

#include <string>

namespace DuiLib {
namespace ui {

// "0xAARRGGBB", "AARRGGBB", "#RRGGBB" (six digits or fewer get an opaque alpha).
DWORD ParseColor(const wchar_t* value);
// "l,t,r,b" (missing numbers are 0).
RECT ParseRect(const wchar_t* value);
// "cx,cy".
SIZE ParseSize(const wchar_t* value);
// "true" (any case) or a non-zero number.
bool ParseBool(const wchar_t* value);
// A decimal integer; text that is no number gives 0.
int ParseInt(const wchar_t* value);
bool Equals(const wchar_t* a, const wchar_t* b);  // exact, null-safe
bool EqualsNoCase(const wchar_t* a, const wchar_t* b);

inline bool IsRectEmptyOrNegative(const RECT& rc) { return rc.right <= rc.left || rc.bottom <= rc.top; }

}  // namespace ui
}  // namespace DuiLib
