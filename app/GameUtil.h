#pragma once
// Free helpers shared by the application and the game: formatting, the e-mail check, the
// settings writer for integers, resource extraction.
#include "platform/win32types.h"
#include "sprites/NumberFormat.h"

#include <cstddef>
#include <cstdint>

void SplitMinutesSeconds(std::uint32_t milliseconds, int* minutes, int* seconds);
bool IsValidEmailAddress(const char* text);
void WriteIniInt(const char* section, const char* key, int value, const char* file);
bool ExtractResourceToFile(const char* resourceName, const char* resourceType, const char* path);
bool PointInRect(int x, int y, const RECT& rect);
