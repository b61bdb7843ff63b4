// Makes the console window of a source, as the host asks for it, and wires the
// two together: the source's side of the console's link lives here.
#pragma once

#include <OBSApi.h>

// The console of the source whose settings element is `element`'s "data"
// child (the first such source in registry order): a new pop-up window owned by
// `parent` at the given screen rectangle, shown, paired with the source in the
// registry and handed to the source and its session. Null, with nothing made,
// for a null element or when no source matches.
HWND CreateSourceConsole(XElement* element, HWND parent, int left, int top, int right, int bottom);
