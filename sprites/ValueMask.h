#pragma once
// Value masks: width x height fields of small integer values that a tile map carries beside its
// layers (walkable or blocked cells, for example). A value can be read at a cell, and from a cell
// one can scan in the four directions for the next cell whose value differs from the start's
// ("change" scans) or for the next cell that holds a given value ("value" scans, not counting
// the start). A scan that reaches the edge, or starts outside the mask, finds nothing.
//
// Records (little-endian int32): kind, a word not read, width, height, then per kind
//   1 uniform:   the value (20 bytes)
//   2 rectangle: outside value, inside value, left, top, right, bottom inclusive (40 bytes)
//   3 bitmap:    width x height bytes row by row; the width is a power of two
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CValueMask {
public:
    enum Kind { kUniform = 1, kRectangle = 2, kBitmap = 3 };
    static constexpr std::size_t kHeadSize = 16;

    virtual ~CValueMask() = default;
    // Reads the record from `size` bytes; false for a short or bad record.
    virtual bool Load(const std::uint8_t* record, std::size_t size) = 0;
    virtual void Release() {}
    virtual int GetKind() const = 0;
    virtual std::int32_t GetValue(std::int32_t x, std::int32_t y) const = 0;
    // Bytes of its record in the file.
    virtual std::size_t RecordSize() const = 0;

    virtual bool ScanLeftForChange(std::int32_t x, std::int32_t y, std::int32_t& outX, std::int32_t& outValue) const;
    virtual bool ScanLeftForValue(std::int32_t x, std::int32_t y, std::int32_t value, std::int32_t& outX) const;
    virtual bool ScanUpForChange(std::int32_t x, std::int32_t y, std::int32_t& outY, std::int32_t& outValue) const;
    virtual bool ScanUpForValue(std::int32_t x, std::int32_t y, std::int32_t value, std::int32_t& outY) const;
    virtual bool ScanRightForChange(std::int32_t x, std::int32_t y, std::int32_t& outX, std::int32_t& outValue) const;
    virtual bool ScanRightForValue(std::int32_t x, std::int32_t y, std::int32_t value, std::int32_t& outX) const;
    virtual bool ScanDownForChange(std::int32_t x, std::int32_t y, std::int32_t& outY, std::int32_t& outValue) const;
    virtual bool ScanDownForValue(std::int32_t x, std::int32_t y, std::int32_t value, std::int32_t& outY) const;

    bool Contains(std::int32_t x, std::int32_t y) const { return x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight; }

    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;

protected:
    // Reads kind, width and height; false when the record is shorter than `recordSize` or of
    // another kind.
    bool LoadHead(const std::uint8_t* record, std::size_t size, std::size_t recordSize);

private:
    // Walks from (x, y) by (dx, dy): with `changeOnly` to the first cell whose value differs from
    // the start's, else to the first cell after the start that holds `value`.
    bool Walk(std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy, bool changeOnly, std::int32_t value, std::int32_t& outPos,
              std::int32_t* outValue) const;
};

// One value everywhere. Every scan finds nothing: a change never comes, and the value scans of
// this kind answer nothing by design.
class CEmptyMask : public CValueMask {
public:
    static constexpr std::size_t kRecordSize = 20;

    bool Load(const std::uint8_t* record, std::size_t size) override;
    int GetKind() const override { return kUniform; }
    std::int32_t GetValue(std::int32_t, std::int32_t) const override { return m_nValue; }
    std::size_t RecordSize() const override { return kRecordSize; }

    bool ScanLeftForChange(std::int32_t, std::int32_t, std::int32_t&, std::int32_t&) const override { return false; }
    bool ScanLeftForValue(std::int32_t, std::int32_t, std::int32_t, std::int32_t&) const override { return false; }
    bool ScanUpForChange(std::int32_t, std::int32_t, std::int32_t&, std::int32_t&) const override { return false; }
    bool ScanUpForValue(std::int32_t, std::int32_t, std::int32_t, std::int32_t&) const override { return false; }
    bool ScanRightForChange(std::int32_t, std::int32_t, std::int32_t&, std::int32_t&) const override { return false; }
    bool ScanRightForValue(std::int32_t, std::int32_t, std::int32_t, std::int32_t&) const override { return false; }
    bool ScanDownForChange(std::int32_t, std::int32_t, std::int32_t&, std::int32_t&) const override { return false; }
    bool ScanDownForValue(std::int32_t, std::int32_t, std::int32_t, std::int32_t&) const override { return false; }

    std::int32_t m_nValue = 0;
};

// One value inside a rectangle (bounds inclusive), another outside.
class CRectMask : public CValueMask {
public:
    static constexpr std::size_t kRecordSize = 40;

    bool Load(const std::uint8_t* record, std::size_t size) override;
    int GetKind() const override { return kRectangle; }
    std::int32_t GetValue(std::int32_t x, std::int32_t y) const override
    {
        return x >= m_nLeft && x <= m_nRight && y >= m_nTop && y <= m_nBottom ? m_nInside : m_nOutside;
    }
    std::size_t RecordSize() const override { return kRecordSize; }

    std::int32_t m_nOutside = 0;
    std::int32_t m_nInside = 0;
    std::int32_t m_nLeft = 0;
    std::int32_t m_nTop = 0;
    std::int32_t m_nRight = 0;
    std::int32_t m_nBottom = 0;
};

// One byte per cell. Cells outside the mask read as 0.
class CBitmapMask : public CValueMask {
public:
    bool Load(const std::uint8_t* record, std::size_t size) override;
    int GetKind() const override { return kBitmap; }
    std::int32_t GetValue(std::int32_t x, std::int32_t y) const override
    {
        return Contains(x, y) ? m_Cells[(static_cast<std::size_t>(y) << m_nRowShift) + static_cast<std::size_t>(x)] : 0;
    }
    std::size_t RecordSize() const override { return kHeadSize + m_Cells.size(); }

    int m_nRowShift = 0;
    std::vector<std::uint8_t> m_Cells;
};

// The mask of the record's kind, loaded; null for another kind or a bad record.
std::unique_ptr<CValueMask> LoadValueMask(const std::uint8_t* record, std::size_t size);
