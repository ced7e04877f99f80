#pragma once
// Free helpers shared by the application and the game: formatting, GUID text, the e-mail
// check, the settings writer for integers, resource extraction.
#include "platform/win32types.h"
#include "sprites/NumberFormat.h"

#include <cstddef>
#include <cstdint>

void SplitMinutesSeconds(std::uint32_t milliseconds, int* minutes, int* seconds);
// A new GUID as "{%X-%X-...}" of its parts (no leading zeros); `out` must hold 45 characters.
bool MakeGuidString(char* out);
bool IsValidEmailAddress(const char* text);
// False when the file was not written.
bool WriteIniInt(const char* section, const char* key, int value, const char* file);
bool ExtractResourceToFile(const char* resourceName, const char* resourceType, const char* path);
bool PointInRect(int x, int y, const RECT& rect);
