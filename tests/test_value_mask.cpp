// Value masks: records of the three kinds, reading values and scanning in the four directions.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "sprites/ValueMask.h"

namespace {

// Builds a record as bytes: the words in little-endian order, then the cells.
std::vector<std::uint8_t> Record(std::initializer_list<std::int32_t> words, const std::vector<std::uint8_t>& cells = {})
{
    std::vector<std::uint8_t> record;
    // The cast to unsigned comes before the shift so that negative words split cleanly; 100
    // becomes the bytes 100, 0, 0, 0.
    for (std::int32_t word : words)
        for (int i = 0; i < 4; ++i)
            record.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(word) >> (8 * i)));
    record.insert(record.end(), cells.begin(), cells.end());
    return record;
}

// Callers pass temporary records that die at the end of the statement, so the tests rely on the
// mask keeping its own copy of the data.
std::unique_ptr<CValueMask> Load(const std::vector<std::uint8_t>& record)
{
    return LoadValueMask(record.data(), record.size());
}

// 8 x 4; row 2 is 0 0 1 1 1 0 0 0, column 3 is 0 5 1 0.
std::vector<std::uint8_t> BitmapRecord()
{
    // Cells lie row by row, so (x, y) is at 8 * y + x; the 5 at (3, 1) is cell 11.
    std::vector<std::uint8_t> cells(32, 0);
    cells[8 * 1 + 3] = 5;
    for (int x = 2; x <= 4; ++x)
        cells[8 * 2 + x] = 1;
    // The header is four words: kind, a zero, width and height. That makes the 16 bytes ahead of
    // the 32 cells.
    return Record({3, 0, 8, 4}, cells);
}

TEST(ValueMask, BitmapScansWalkTheRowsAndColumns)
{
    const auto mask = Load(BitmapRecord());
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetKind(), CValueMask::kBitmap);
    EXPECT_EQ(mask->RecordSize(), 16u + 32u);
    EXPECT_EQ(mask->GetValue(3, 2), 1);
    EXPECT_EQ(mask->GetValue(3, 1), 5);

    std::int32_t at = -1, value = -1;
    // A change scan compares with the starting cell: from x = 4 the ones run down to x = 2, so the
    // first different cell is x = 1, holding 0.
    ASSERT_TRUE(mask->ScanLeftForChange(4, 2, at, value));
    EXPECT_EQ(at, 1);
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(mask->ScanRightForValue(4, 2, 0, at));
    EXPECT_EQ(at, 5);
    // Cells 1 and 0 of this row are both zero, so there is no 1 to find on the way to the edge.
    EXPECT_FALSE(mask->ScanLeftForValue(1, 2, 1, at));
    ASSERT_TRUE(mask->ScanRightForChange(0, 2, at, value));
    EXPECT_EQ(at, 2);
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(mask->ScanRightForChange(5, 2, at, value));  // zeros up to the edge

    ASSERT_TRUE(mask->ScanDownForChange(3, 0, at, value));
    EXPECT_EQ(at, 1);
    EXPECT_EQ(value, 5);
    // Going up from y = 3, column 3 reads 0, 1, 5, so the search passes the 1 and stops at y = 1.
    ASSERT_TRUE(mask->ScanUpForValue(3, 3, 5, at));
    EXPECT_EQ(at, 1);
    ASSERT_TRUE(mask->ScanDownForValue(3, 1, 0, at));
    EXPECT_EQ(at, 3);
    EXPECT_FALSE(mask->ScanUpForChange(0, 3, at, value));
}

TEST(ValueMask, CoordinatesOutsideTheMaskFindNothing)
{
    const auto mask = Load(BitmapRecord());
    ASSERT_NE(mask, nullptr);
    std::int32_t at = -1, value = -1;
    // The width is 8, so x = 8 is the first column outside; reads there give 0.
    EXPECT_EQ(mask->GetValue(8, 0), 0);
    EXPECT_EQ(mask->GetValue(0, -1), 0);
    EXPECT_FALSE(mask->ScanLeftForChange(8, 2, at, value));
    EXPECT_FALSE(mask->ScanDownForValue(3, -5, 1, at));
    // Failed scans leave the output untouched, so it still has its initial value.
    EXPECT_EQ(at, -1);
}

TEST(ValueMask, RectangleScans)
{
    // After the size come the outside value 7, the inside value 9, then left, top, right and
    // bottom. Ten words make 40 bytes.
    const auto mask = Load(Record({2, 0, 100, 100, 7, 9, 10, 10, 20, 20}));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->RecordSize(), 40u);
    // The right and bottom edges are inclusive: (10, 20) is still inside, and x = 21 is the first
    // column outside.
    EXPECT_EQ(mask->GetValue(10, 20), 9);
    EXPECT_EQ(mask->GetValue(21, 20), 7);

    std::int32_t at = -1, value = -1;
    ASSERT_TRUE(mask->ScanRightForChange(0, 15, at, value));
    EXPECT_EQ(at, 10);
    EXPECT_EQ(value, 9);
    ASSERT_TRUE(mask->ScanRightForChange(15, 15, at, value));
    EXPECT_EQ(at, 21);
    EXPECT_EQ(value, 7);
    // Coming from the right, the scan meets the rectangle at its last column, 20, not at 10.
    ASSERT_TRUE(mask->ScanLeftForChange(50, 15, at, value));
    EXPECT_EQ(at, 20);
    EXPECT_EQ(value, 9);
    EXPECT_FALSE(mask->ScanLeftForChange(50, 30, at, value));  // a row that misses the rectangle
    ASSERT_TRUE(mask->ScanLeftForValue(15, 15, 7, at));
    EXPECT_EQ(at, 9);
    ASSERT_TRUE(mask->ScanUpForChange(15, 15, at, value));
    EXPECT_EQ(at, 9);
    ASSERT_TRUE(mask->ScanDownForValue(15, 0, 9, at));
    EXPECT_EQ(at, 10);

    // The rectangle fills the whole mask, so there is no outside cell left to change to.
    const auto atEdge = Load(Record({2, 0, 100, 100, 7, 9, 0, 0, 99, 99}));
    ASSERT_NE(atEdge, nullptr);
    EXPECT_FALSE(atEdge->ScanLeftForChange(50, 50, at, value));
    EXPECT_FALSE(atEdge->ScanRightForChange(50, 50, at, value));
}

TEST(ValueMask, UniformScansFindNothingAndLeaveTheOutputs)
{
    // The fifth word is the single value that every cell shares.
    const auto mask = Load(Record({1, 0, 64, 32, 4}));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetValue(10, 10), 4);
    EXPECT_EQ(mask->RecordSize(), 20u);
    std::int32_t at = -1, value = -1;
    EXPECT_FALSE(mask->ScanRightForChange(10, 10, at, value));
    EXPECT_FALSE(mask->ScanDownForChange(10, 10, at, value));
    EXPECT_FALSE(mask->ScanLeftForChange(10, 10, at, value));
    // Even a search for the value the mask holds fails, so callers cannot use it to test for
    // presence.
    EXPECT_FALSE(mask->ScanUpForValue(10, 10, 4, at));
    EXPECT_EQ(at, -1);
    EXPECT_EQ(value, -1);
}

TEST(ValueMask, BadRecordsAreRefused)
{
    EXPECT_EQ(Load(Record({4, 0, 8, 8})), nullptr);                                  // unknown kind
    EXPECT_EQ(Load(Record({3, 0, 6, 2}, std::vector<std::uint8_t>(12))), nullptr);    // width not a power of two
    EXPECT_EQ(Load(Record({3, 0, 8, 4}, std::vector<std::uint8_t>(31))), nullptr);    // cells cut short
    // The product is 2 to the 60th, which wraps to zero in 32 bits, so a narrow size check would
    // accept this record with no cells.
    EXPECT_EQ(Load(Record({3, 0, 1 << 30, 1 << 30})), nullptr);                       // cells beyond any record
    EXPECT_EQ(Load(Record({3, 0, 0, 4})), nullptr);
    // Nine words of the ten needed; the bottom edge is missing.
    EXPECT_EQ(Load(Record({2, 0, 100, 100, 7, 9, 10, 10, 20})), nullptr);             // short rectangle
    EXPECT_EQ(Load(Record({2, 0, 100, 436469760, 0, 0, 0, 0, 20, 20})), nullptr);    // taller than any map
    EXPECT_EQ(Load(Record({1, 0, 1 << 25, 32, 0})), nullptr);                         // wider than any map
    // The header is complete but the value word after it is absent.
    EXPECT_EQ(Load(Record({1, 0, 64, 32})), nullptr);                                 // short uniform
    EXPECT_EQ(LoadValueMask(nullptr, 0), nullptr);
}

}  // namespace
