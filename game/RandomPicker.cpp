#include "game/RandomPicker.h"

#include "platform/random.h"

bool CRandomPicker::Init(int minimum, int maximum)
{
    const std::int64_t count = static_cast<std::int64_t>(maximum) - minimum + 1;
    if (count < 0 || count > kMaxValues)
        return false;
    m_nMinimum = minimum;
    m_nMaximum = maximum;
    m_nCount = static_cast<std::int32_t>(count);
    for (int i = 0; i < m_nCount; ++i)
        m_anValues[i] = minimum + i;
    m_abUsed.fill(0);
    Rand();  // one draw is spent here; seeded games replay with it
    return true;
}

int CRandomPicker::Random() const
{
    if (m_nCount <= 0)
        return (Rand() & 1) ? m_nMaximum : m_nMinimum;
    return m_nMinimum + Rand() % m_nCount;
}

int CRandomPicker::Next(int fallback, bool refill)
{
    // An empty range has nothing to deal; its Random() would index before the deck.
    if (m_nCount <= 0)
        return fallback;
    for (;;) {
        const int start = Random() - m_nMinimum;
        for (int step = 0; step < m_nCount; ++step) {
            const int i = (start + step) % m_nCount;
            if (!m_abUsed[i]) {
                m_abUsed[i] = 1;
                return m_anValues[i];
            }
        }
        if (!refill)
            return fallback;
        m_abUsed.fill(0);
        refill = false;
    }
}
