#pragma once
// Ini files with the behaviour of the Win32 private-profile functions: section and key names
// ignore case; values are trimmed and lose one pair of enclosing quotes; an integer that is
// not a number reads as 0; new sections and keys are appended in the order they are first
// written; lines the reader does not understand are kept. The file is replaced atomically.
#include "platform/win32types.h"

// Copies the value (or the default) into out, truncated to outSize - 1 characters; answers
// the number of characters copied.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* out,
                               DWORD outSize, const char* file);
UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue, const char* file);
// A null value deletes the key; a null key deletes the whole section.
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* file);
