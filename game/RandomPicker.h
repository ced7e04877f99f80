#pragma once
// A shuffled deck of the integers of a range: every value is dealt once before any repeats.
#include <array>
#include <cstdint>

class CRandomPicker {
public:
    static constexpr int kMaxValues = 4096;

    // False when the range holds more than kMaxValues values (or is reversed past empty);
    // the picker is then unchanged.
    bool Init(int minimum, int maximum);

    // A uniform value of the range, dealt or not.
    int Random() const;

    // The next value not yet dealt. When all are dealt: with refill the deck starts over,
    // otherwise the fallback comes back. An empty range always answers the fallback.
    int Next(int fallback, bool refill);

    int Minimum() const { return m_nMinimum; }
    int Maximum() const { return m_nMaximum; }
    int Count() const { return m_nCount; }

private:
    std::array<std::int32_t, kMaxValues> m_anValues{};
    std::array<std::uint8_t, kMaxValues> m_abUsed{};
    std::int32_t m_nMinimum = 0;
    std::int32_t m_nMaximum = -1;
    std::int32_t m_nCount = 0;
};
