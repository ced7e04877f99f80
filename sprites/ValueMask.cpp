/*
 * Turns one mask record from a byte buffer into a typed mask object, and answers directional scans
 * over the loaded cells. LoadValueMask picks the class from the record's kind word. That class's
 * Load first has LoadHead check the head and read the size, then reads its own fields. The eight
 * scans share one loop, Walk, and differ only in step direction, in what ends the walk and in
 * which results they hand back.
 */
#include "sprites/ValueMask.h"

#include "platform/bytes.h"
#include "platform/trace.h"

namespace {

// As a map layer's side: no mask is larger than the world it lies on, and a scan walks at most
// this far.
constexpr std::int32_t kMaxMaskSide = 1 << 24;

// The unsigned word is reinterpreted as signed, so values and rectangle edges can be negative.
std::int32_t ReadI32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(bytes::ReadU32(p));
}

}  // namespace

// Only the upper limit is checked here. With a zero or negative side Contains is false for every
// cell, so scans find nothing; CBitmapMask::Load rejects such sizes itself. A size that is too
// large is already stored when this returns false.
bool CValueMask::LoadHead(const std::uint8_t* record, std::size_t size, std::size_t recordSize)
{
    if (!record || size < recordSize || ReadI32(record) != GetKind())
        return false;
    m_nWidth = ReadI32(record + 8);
    m_nHeight = ReadI32(record + 12);
    if (m_nWidth > kMaxMaskSide || m_nHeight > kMaxMaskSide) {
        Trace("CValueMask::LoadHead - mask of %d x %d is too large\n", m_nWidth, m_nHeight);
        return false;
    }
    return true;
}

// With a row of 3 3 7 7 3, a change scan right from x = 0 reads start value 3, passes x = 1 and
// stops at x = 2 with value 7. A value scan for 3 from x = 0 stops at x = 1, because the step
// comes before the first test. When nothing is found, outPos and outValue are left untouched.
bool CValueMask::Walk(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy, bool changeOnly, std::int32_t value, std::int32_t& outPos,
                      std::int32_t* outValue) const
{
    if (!Contains(x, y))
        return false;
    const std::int32_t start = GetValue(x, y);
    for (x += dx, y += dy; Contains(x, y); x += dx, y += dy) {
        const std::int32_t here = GetValue(x, y);
        if (changeOnly ? here != start : here == value) {
            // The scans step along one axis only, so a nonzero dx means x is the coordinate that
            // moved.
            outPos = dx != 0 ? x : y;
            if (outValue)
                *outValue = here;
            return true;
        }
    }
    return false;
}

bool CValueMask::ScanLeftForChange(std::int32_t x, std::int32_t y, std::int32_t& outX, std::int32_t& outValue) const
{
    return Walk(x, y, -1, 0, true, 0, outX, &outValue);
}
bool CValueMask::ScanLeftForValue(std::int32_t x, std::int32_t y, std::int32_t value, std::int32_t& outX) const
{
    return Walk(x, y, -1, 0, false, value, outX, nullptr);
}
bool CValueMask::ScanUpForChange(std::int32_t x, std::int32_t y, std::int32_t& outY, std::int32_t& outValue) const
{
    return Walk(x, y, 0, -1, true, 0, outY, &outValue);
}
bool CValueMask::ScanUpForValue(std::int32_t x, std::int32_t y, std::int32_t value, std::int32_t& outY) const
{
    return Walk(x, y, 0, -1, false, value, outY, nullptr);
}
bool CValueMask::ScanRightForChange(std::int32_t x, std::int32_t y, std::int32_t& outX, std::int32_t& outValue) const
{
    return Walk(x, y, 1, 0, true, 0, outX, &outValue);
}
bool CValueMask::ScanRightForValue(std::int32_t x, std::int32_t y, std::int32_t value, std::int32_t& outX) const
{
    return Walk(x, y, 1, 0, false, value, outX, nullptr);
}
bool CValueMask::ScanDownForChange(std::int32_t x, std::int32_t y, std::int32_t& outY, std::int32_t& outValue) const
{
    return Walk(x, y, 0, 1, true, 0, outY, &outValue);
}
bool CValueMask::ScanDownForValue(std::int32_t x, std::int32_t y, std::int32_t value, std::int32_t& outY) const
{
    return Walk(x, y, 0, 1, false, value, outY, nullptr);
}

bool CEmptyMask::Load(const std::uint8_t* record, std::size_t size)
{
    if (!LoadHead(record, size, kRecordSize))
        return false;
    m_nValue = ReadI32(record + 16);
    return true;
}

bool CRectMask::Load(const std::uint8_t* record, std::size_t size)
{
    if (!LoadHead(record, size, kRecordSize))
        return false;
    m_nOutside = ReadI32(record + 16);
    m_nInside = ReadI32(record + 20);
    m_nLeft = ReadI32(record + 24);
    m_nTop = ReadI32(record + 28);
    m_nRight = ReadI32(record + 32);
    m_nBottom = ReadI32(record + 36);
    return true;
}

bool CBitmapMask::Load(const std::uint8_t* record, std::size_t size)
{
    if (!LoadHead(record, size, kHeadSize))
        return false;
    // A power of two shares no bit with its predecessor: 8 & 7 is 0, while 12 & 11 is 8. Zero
    // would pass that test, so the sign check comes first.
    if (m_nWidth <= 0 || (m_nWidth & (m_nWidth - 1)) != 0 || m_nHeight <= 0) {
        Trace("CBitmapMask::Load - bad size %d x %d\n", m_nWidth, m_nHeight);
        return false;
    }
    // Both sides are widened before multiplying, since 2^24 x 2^24 does not fit in 32 bits.
    const std::size_t cells = static_cast<std::size_t>(m_nWidth) * static_cast<std::size_t>(m_nHeight);
    // LoadHead has already required size >= kHeadSize, so this subtraction cannot wrap.
    if (cells > size - kHeadSize) {
        Trace("CBitmapMask::Load - %zu cells in %zu bytes\n", cells, size - kHeadSize);
        return false;
    }
    // Width 8 gives shift 3, so GetValue finds cell (5, 2) at (2 << 3) + 5 = 21.
    m_nRowShift = 0;
    while ((1 << m_nRowShift) < m_nWidth)
        ++m_nRowShift;
    m_Cells.assign(record + kHeadSize, record + kHeadSize + cells);
    return true;
}

std::unique_ptr<CValueMask> LoadValueMask(const std::uint8_t* record, std::size_t size)
{
    if (!record || size < 4)
        return nullptr;
    std::unique_ptr<CValueMask> mask;
    switch (ReadI32(record)) {
    case CValueMask::kUniform:
        mask = std::make_unique<CEmptyMask>();
        break;
    case CValueMask::kRectangle:
        mask = std::make_unique<CRectMask>();
        break;
    case CValueMask::kBitmap:
        mask = std::make_unique<CBitmapMask>();
        break;
    default:
        Trace("LoadValueMask - unknown mask kind %d\n", ReadI32(record));
        return nullptr;
    }
    // A mask whose Load fails is destroyed on return, so callers never receive a half-loaded one.
    return mask->Load(record, size) ? std::move(mask) : nullptr;
}
