/*
 * Independent helpers for splitting times, making GUID text, checking addresses, writing settings,
 * extracting resources and hit testing; they share no state and can be called in any order.
 */
#include "app/GameUtil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/guid.h"
#include "platform/ini.h"
#include "platform/resources.h"

void SplitMinutesSeconds(std::uint32_t milliseconds, int* minutes, int* seconds)
{
    // Whole seconds only, the rest is dropped: 125999 ms gives 125 s, so 2 minutes and 5 seconds.
    // Either output pointer may be null.
    const std::uint32_t s = milliseconds / 1000;
    const std::uint32_t m = s / 60;
    if (minutes)
        *minutes = static_cast<int>(m);
    if (seconds)
        *seconds = static_cast<int>(s - 60 * m);
}

bool MakeGuidString(char* out)
{
    if (!out)
        return false;
    GUID guid{};
    if (CoCreateGuid(&guid) != S_OK)
        return false;
    const std::uint8_t* b = guid.Data4;
    // At most 32 hex digits, 10 hyphens and 2 braces make 44 characters, 45 with the terminator.
    std::snprintf(out, 45, "{%X-%X-%X-%X-%X-%X-%X-%X-%X-%X-%X}", guid.Data1, guid.Data2, guid.Data3, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
    return true;
}

bool IsValidEmailAddress(const char* text)
{
    // Null and texts under six characters are refused.
    if (!text || std::strlen(text) <= 5)
        return false;
    if (!std::strchr(text, '@') || !std::strchr(text, '.'))
        return false;
    // '&', '=' and line breaks would break the form fields that carry the address.
    return std::strpbrk(text, ", &=\r\n") == nullptr;
}

bool WriteIniInt(const char* section, const char* key, int value, const char* file)
{
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    return WritePrivateProfileStringA(section, key, text, file) != FALSE;
}

bool ExtractResourceToFile(const char* resourceName, const char* resourceType, const char* path)
{
    if (!resourceName || !resourceType || !path)
        return false;
    const platform::ResourceData resource = platform::FindResource(resourceName, resourceType);
    if (!resource || resource.size == 0)
        return false;
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(resource.data, 1, resource.size, file) == resource.size;
    // Closing flushes buffered data and can fail by itself, so a complete fwrite does not yet
    // prove a complete file.
    const bool closed = std::fclose(file) == 0;
    if (written && closed)
        return true;
    // A partial copy is no copy.
    std::remove(path);
    return false;
}

bool PointInRect(int x, int y, const RECT& rect)
{
    // The right and bottom edges count as inside, unlike in PtInRect: x = 10 hits a rectangle from
    // 0 to 10.
    return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}
