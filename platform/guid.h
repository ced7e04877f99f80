#pragma once
// New identities from the operating system's random source (random version-4 GUIDs).
#include "platform/win32types.h"

// E_FAIL (and the GUID left untouched) only when the random source cannot be read.
HRESULT CoCreateGuid(GUID* guid);
