// The source class as the host knows it: the two callbacks handed over with
// AddSourceClass, and the registration that LoadPlugin makes once per load.
#pragma once

#include <OBSApi.h>

// Builds a source for a scene element of the class and enters it in the registry.
ImageSource* STDCALL CreateSource(XElement* data);
// Prepares an item's settings: a new item gets a 480 x 320 native size and no
// crop; the item's own "cx" and "cy" follow the native size.
bool STDCALL ConfigureSource(XElement* element, bool creating);

// False (nothing registered) while the player library cannot be used.
bool RegisterSourceClass();
void EndSourceClassRegistration();
bool IsSourceClassRegistered();

// Capture type 1 asks every source's session for the child video on; type 0
// without the flag asks for it off; anything else changes nothing.
void ApplyCaptureTypeChange(int type, bool flag);
