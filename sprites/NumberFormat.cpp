/*
 * Writes integers as decimal text, with or without thousands commas, and counts the characters
 * that text takes.
 */
#include "sprites/NumberFormat.h"

#include <cstdio>
#include <cstring>

bool FormatThousands(char* out, int n)
{
    if (!out)
        return false;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%i", n);
    // Negative values take this path too and stay without commas.
    if (n <= 999) {
        std::strcpy(out, digits);
        return true;
    }
    const std::size_t length = std::strlen(digits);
    std::size_t o = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // For 1234567 the length is 7, so commas go before indexes 1 and 4; i > 0 keeps 123456
        // from starting with one.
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
