#include "app/GameUtil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ini.h"
#include "platform/resources.h"

void SplitMinutesSeconds(std::uint32_t milliseconds, int* minutes, int* seconds)
{
    const std::uint32_t s = milliseconds / 1000;
    const std::uint32_t m = s / 60;
    if (minutes)
        *minutes = static_cast<int>(m);
    if (seconds)
        *seconds = static_cast<int>(s - 60 * m);
}

bool FormatThousands(char* out, int n)
{
    if (!out)
        return false;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%i", n);
    if (n <= 999) {
        std::strcpy(out, digits);
        return true;
    }
    const std::size_t length = std::strlen(digits);
    std::size_t o = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (i > 0 && (length - i) % 3 == 0)
            out[o++] = ',';
        out[o++] = digits[i];
    }
    out[o] = '\0';
    return true;
}

int CountDigits(int n, bool withCommas)
{
    // The magnitude as unsigned: -INT_MIN does not fit an int.
    const unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%u", magnitude);
    return withCommas ? length + (length - 1) / 3 : length;
}

bool IsValidEmailAddress(const char* text)
{
    if (!text || std::strlen(text) <= 5)
        return false;
    if (!std::strchr(text, '@') || !std::strchr(text, '.'))
        return false;
    // '&', '=' and line breaks would break the form fields that carry the address.
    return std::strpbrk(text, ", &=\r\n") == nullptr;
}

void WriteIniInt(const char* section, const char* key, int value, const char* file)
{
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    WritePrivateProfileStringA(section, key, text, file);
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
    const bool closed = std::fclose(file) == 0;
    if (written && closed)
        return true;
    // A partial copy is no copy.
    std::remove(path);
    return false;
}

bool PointInRect(int x, int y, const RECT& rect)
{
    return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}
