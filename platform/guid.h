#pragma once
// New identities from the operating system's random source (random version-4 GUIDs).
#include "platform/win32types.h"

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

// E_FAIL (and the GUID left untouched) only when the random source cannot be read.
HRESULT CoCreateGuid(GUID* guid);
