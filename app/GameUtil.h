#pragma once
// Free helpers shared by the application and the game: formatting, the e-mail check, the
// settings writer for integers, resource extraction.
#include "platform/win32types.h"

#include <cstddef>
#include <cstdint>

void SplitMinutesSeconds(std::uint32_t milliseconds, int* minutes, int* seconds);
// `out` must hold 16 characters (the longest int with its commas and the terminator).
bool FormatThousands(char* out, int n);
int CountDigits(int n, bool withCommas);
bool IsValidEmailAddress(const char* text);
void WriteIniInt(const char* section, const char* key, int value, const char* file);
bool ExtractResourceToFile(const char* resourceName, const char* resourceType, const char* path);
bool PointInRect(int x, int y, const RECT& rect);
