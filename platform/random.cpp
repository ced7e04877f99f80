/*
 * Steps one shared 32-bit state, initially 1, and returns its bits 16 to 30.
 */
#include "platform/random.h"

namespace {
std::uint32_t g_randState = 1;
}

void SRand(std::uint32_t seed) { g_randState = seed; }

int Rand()
{
    g_randState = g_randState * 214013u + 2531011u;
    return static_cast<int>((g_randState >> 16) & 0x7FFF);
}
