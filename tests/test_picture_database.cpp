// The picture database: its file, its custom pictures and the picking of car pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "pictures/PictureDatabase.h"
#include "platform/bytes.h"
#include "platform/random.h"
#include "support/picture_fixtures.h"

namespace {

using fixtures::ReadBytes;
using Bytes = std::vector<std::uint8_t>;

// File offset of the record for a picture index. Records sit at their own index, with no search or
// packing, so record 0 follows the header directly and unused indices still take up space.
std::size_t RecordAt(int i) { return kPictureHeaderSize + static_cast<std::size_t>(i) * kPictureRecordSize; }

// Gives each test its own folder with an empty picture file and a new database object. The
// database does not keep the path, so each call that touches the file is handed it again.
class PictureFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = folder.File("Brakkel.dat");
        ASSERT_TRUE(fixtures::MakeEmptyPictureFile(path));
    }
    // Adds a PNG of the given size. Format 0 leaves the format to the extension in the name, so
    // "x.gif" fails although the bytes are a PNG. Index 0 asks for the next index after the
    // highest one in use.
    bool Add(int width, int height, const char* name, int index)
    {
        const Bytes png = fixtures::PngPicture(width, height);
        return db->AddPicture(path.c_str(), name, 0, static_cast<std::uint32_t>(png.size()), png.data(), index);
    }

    fixtures::TempFolder folder;
    std::string path;
    std::unique_ptr<CPictureDatabase> db = std::make_unique<CPictureDatabase>();
};

TEST_F(PictureFile, IndexRoundTripKeepsTheLayoutAndThePictures)
{
    ASSERT_EQ(ReadBytes(path).size(), kPictureIndexBytes);
    ASSERT_TRUE(Add(144, 288, "0001_mine.png", 1));
    ASSERT_TRUE(Add(288, 144, "2002_snowy_snow.png", 2002));
    // This changes the entry in memory only; WriteIndex below carries it to the file, where the
    // raw record and the second database must both show 7.
    db->GetEntry(2002)->m_nUseCount = 7;
    ASSERT_TRUE(db->WriteIndex(path.c_str()));

    const Bytes file = ReadBytes(path);
    const std::uint8_t* d = file.data();
    EXPECT_EQ(bytes::ReadU32(d), 16u);
    EXPECT_EQ(bytes::ReadU32(d + 4), 4u);
    EXPECT_EQ(bytes::ReadU32(d + 8), 2u);
    EXPECT_EQ(bytes::ReadU32(d + 12), 0u);
    // Fields of a record as read here: index at 0, use count at 2, format at 4, data offset at 12,
    // width at 16, height at 18 and terrain at 22. The size is at 8, as the damaged records in a
    // later test use it.
    const std::uint8_t* r = d + RecordAt(2002);
    EXPECT_EQ(bytes::ReadU16(r), 2002);
    EXPECT_EQ(bytes::ReadU16(r + 2), 7);
    EXPECT_EQ(bytes::ReadU16(r + 4), kPicturePng);
    EXPECT_EQ(bytes::ReadU32(r + 12), kPictureIndexBytes + db->GetEntry(1)->m_nSize) << "pictures follow in order";
    EXPECT_EQ(bytes::ReadU16(r + 16), 288);
    EXPECT_EQ(bytes::ReadU16(r + 18), 144);
    EXPECT_EQ(bytes::ReadU16(r + 22), 3) << "terrain from the name";
    // An unused record is marked by index 0xFFFF with zeros after it. The record at 5000 lies past
    // the highest usable index, 4999, and is zero throughout, without that marker.
    const std::uint8_t* free = d + RecordAt(5);
    EXPECT_EQ(bytes::ReadU16(free), 0xFFFF);
    for (std::size_t i = 2; i < kPictureRecordSize; ++i)
        EXPECT_EQ(free[i], 0) << "free record byte " << i;
    for (std::size_t i = 0; i < kPictureRecordSize; ++i)
        EXPECT_EQ(d[RecordAt(5000) + i], 0) << "record 5000 byte " << i;

    // A second object starts with no entries, so what it reports can only have come from the file.
    auto again = std::make_unique<CPictureDatabase>();
    ASSERT_EQ(again->ReadIndex(path.c_str()), 2);
    EXPECT_EQ(again->HighestIndex(), 2002);
    EXPECT_EQ(again->GetEntry(2002)->m_nUseCount, 7);
    EXPECT_EQ(again->GetEntry(2002)->m_nTerrain, 3);
    PictureEntry& custom = *again->GetEntry(1);
    ASSERT_TRUE(custom.LoadData(path.c_str()));
    EXPECT_EQ(custom.m_Data, fixtures::PngPicture(144, 288));
}

// The file holds use counts in 16 bits, so larger ones are stored as 65535. Plain truncation would
// turn 100000 into 34464, which is below 40000, and after a restart the most used picture would be
// picked first.
TEST_F(PictureFile, UseCountsPastSixteenBitsStayTheHighestThroughARestart)
{
    ASSERT_TRUE(Add(144, 288, "a.png", 2001));
    ASSERT_TRUE(Add(144, 288, "b.png", 2002));
    db->GetEntry(2001)->m_nUseCount = 100000;  // the picker's floor when no generic picture exists
    db->GetEntry(2002)->m_nUseCount = 40000;
    ASSERT_TRUE(db->WriteIndex(path.c_str()));

    auto again = std::make_unique<CPictureDatabase>();
    ASSERT_EQ(again->ReadIndex(path.c_str()), 2);
    EXPECT_EQ(again->GetEntry(2001)->m_nUseCount, 65535);
    EXPECT_EQ(again->GetEntry(2002)->m_nUseCount, 40000);
    EXPECT_EQ(again->PickAnyOfSize(144, 288, false)->m_nIndex, 2002) << "the less used picture still comes first";
}

// One good record at 2001 and one record at 2002 changed by each case.
TEST_F(PictureFile, BadRecordsAndFilesAreRefused)
{
    ASSERT_TRUE(Add(144, 288, "a.png", 2001));
    ASSERT_TRUE(Add(144, 288, "b.png", 2002));
    ASSERT_TRUE(db->WriteIndex(path.c_str()));
    const Bytes good = ReadBytes(path);

    // One change to a good file. The expected number is what ReadIndex returns: 1 when only the
    // changed record is dropped and its neighbour at 2001 survives, 0 when a bad header makes the
    // whole file unusable.
    struct Case {
        const char* what;
        std::size_t at;  // from the start of record 2002, or of the file when header is set
        std::uint32_t value;
        int bytes;
        bool header;
        int expected;
    };
    // As an offset this points just past the last byte. As a size it is too large for any picture,
    // since the data starts after the index.
    const std::uint32_t fileSize = static_cast<std::uint32_t>(good.size());
    const Case cases[] = {
        {"size 0", 8, 0, 4, false, 1},
        {"index 5000", 0, 5000, 2, false, 1},
        {"index 0xFFFF", 0, 0xFFFF, 2, false, 1},
        {"width 801", 16, 801, 2, false, 1},
        {"height 601", 18, 601, 2, false, 1},
        {"offset 0", 12, 0, 4, false, 1},
        {"offset beyond the file", 12, fileSize, 4, false, 1},
        {"size beyond the file", 8, fileSize, 4, false, 1},
        {"size past the maximum", 8, 0xFFFFFFF0u, 4, false, 1},
        {"header count 0", 8, 0, 4, true, 0},
        {"header size 15", 0, 15, 4, true, 0},
        {"format number 3", 4, 3, 4, true, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from a new copy of the good file, so the changes do not add up.
        Bytes file = good;
        std::uint8_t* p = file.data() + (c.header ? 0 : RecordAt(2002)) + c.at;
        if (c.bytes == 2)
            bytes::PutU16(p, p + 2, static_cast<std::uint16_t>(c.value));
        else
            bytes::PutU32(p, p + 4, c.value);
        fixtures::WriteBytes(path, file);
        auto read = std::make_unique<CPictureDatabase>();
        EXPECT_EQ(read->ReadIndex(path.c_str()), c.expected) << c.what;
        EXPECT_EQ(read->CountPictures(), c.expected) << c.what;
    }

    // Ten bytes end inside the 16-byte header. The same object still holds its two entries from
    // above, which is what makes the check for old entries meaningful.
    fixtures::WriteBytes(path, Bytes(good.begin(), good.begin() + 10));
    EXPECT_EQ(db->ReadIndex(path.c_str()), 0) << "a short header";
    EXPECT_EQ(db->CountPictures(), 0) << "a failed read leaves no old entries";
    EXPECT_EQ(db->ReadIndex(folder.File("missing.dat").c_str()), 0);
}

TEST_F(PictureFile, LoadDataIsBoundedByTheFileAndTriesAgainAfterAFailure)
{
    ASSERT_TRUE(Add(144, 288, "a.png", 2001));
    PictureEntry& entry = *db->GetEntry(2001);
    const std::uint32_t size = entry.m_nSize;
    const Bytes whole = ReadBytes(path);

    // The size is close to 4 GB, so it has to be compared with the file before a buffer of that
    // length is made.
    entry.m_nSize = 0xFFFFFFF0u;  // a damaged size takes no memory
    EXPECT_FALSE(entry.LoadData(path.c_str()));
    entry.m_nSize = size;
    // The picture is the last thing in the file, so dropping one byte leaves it one byte short.
    // The load must fail without keeping part of the data, and succeed once the file is whole
    // again.
    fixtures::WriteBytes(path, Bytes(whole.begin(), whole.end() - 1));
    EXPECT_FALSE(entry.LoadData(path.c_str())) << "a picture cut by the file's end";
    EXPECT_FALSE(entry.HasData());
    fixtures::WriteBytes(path, whole);
    EXPECT_TRUE(entry.LoadData(path.c_str()));
    EXPECT_EQ(entry.m_Data.size(), size);
    // The entry already holds its data here, and a null path is refused all the same.
    EXPECT_FALSE(entry.LoadData(nullptr));
    EXPECT_FALSE(db->GetEntry(2002)->LoadData(path.c_str())) << "a free entry";
}

TEST_F(PictureFile, AddPictureIndicesNamesAndRefusals)
{
    ASSERT_TRUE(Add(144, 288, "x.PNG", 0));
    EXPECT_TRUE(db->GetEntry(1)->IsValid()) << "the next index of an empty database";
    EXPECT_EQ(db->GetCurrentCustom(), 1);
    // "_sandiego" also contains "_sand". When a picture is added, a city found in the name leaves
    // the terrain at 0, while "a_sand.png" has no city and gets terrain 5. Its index 0 becomes
    // 2132, one above the highest.
    ASSERT_TRUE(Add(288, 144, "a_sandiego.png", 2131));
    ASSERT_TRUE(Add(288, 144, "a_sand.png", 0));
    EXPECT_EQ(db->HighestIndex(), 2132);
    EXPECT_EQ(db->GetEntry(2131)->m_nCity, 26);
    EXPECT_EQ(db->GetEntry(2131)->m_nTerrain, 0);
    EXPECT_EQ(db->GetEntry(2132)->m_nCity, 0);
    EXPECT_EQ(db->GetEntry(2132)->m_nTerrain, 5);
    EXPECT_EQ(db->GetCurrentCustom(), 1) << "only custom indices become the current custom";

    // The file is compared byte for byte after the refusals, so a refused picture may not leave
    // data at the end or a changed record.
    const Bytes before = ReadBytes(path);
    const Bytes png = fixtures::PngPicture(144, 288);
    const auto n = static_cast<std::uint32_t>(png.size());
    EXPECT_FALSE(Add(144, 288, "x.gif", 0)) << "no known extension";
    EXPECT_FALSE(db->AddPicture(path.c_str(), nullptr, kPictureJpeg, n, png.data(), 0)) << "PNG bytes as JPEG";
    EXPECT_FALSE(Add(801, 100, "wide.png", 0));
    EXPECT_FALSE(Add(144, 288, "x.png", 5000));
    EXPECT_FALSE(db->AddPicture(folder.File("missing.dat").c_str(), "x.png", 0, n, png.data(), 0));
    EXPECT_EQ(ReadBytes(path), before) << "refusals write nothing";
    EXPECT_EQ(db->HighestIndex(), 2132);
    EXPECT_FALSE(db->GetEntry(2133)->IsValid());

    // At the top of the table the next index is refused and loops stay inside it.
    ASSERT_TRUE(db->SetEntry(4999, 144, 288, kPicturePng, n, 140044, 0, 0, 0));
    // The highest index is now 4999, so the next would be 5000, which is outside the usable range.
    EXPECT_FALSE(Add(144, 288, "x.png", 0));
    EXPECT_EQ(db->HighestIndex(), 4999);
    // The four are 1, 2131, 2132 and 4999. Index 1 is custom, so the flagging below counts the
    // other three.
    EXPECT_EQ(db->CountPictures(), 4);
    EXPECT_EQ(db->FlagBuiltInShown(), 3);
}

TEST_F(PictureFile, WriteIndexReplacesTheFileWhole)
{
    ASSERT_TRUE(Add(144, 288, "a.png", 2001));
    ASSERT_TRUE(db->WriteIndex(path.c_str()));
    // Counts whatever regular files remain in the folder, so a leftover is found under any name.
    int files = 0;
    for (const auto& f : std::filesystem::directory_iterator(folder.Path()))
        files += f.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1) << "no temporary file is left beside it";
    EXPECT_FALSE(db->WriteIndex(folder.File("missing.dat").c_str())) << "only an existing file";
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing.dat")));
}

// The returned path is the new name. A second damaged file must not overwrite the first, so the
// name gets a number when ".damaged" is taken, and an empty string means that nothing was moved.
TEST_F(PictureFile, DamagedFilesAreMovedAsideNotLost)
{
    fixtures::WriteBytes(path, {1, 2, 3});
    EXPECT_EQ(MovePictureFileAside(path.c_str()), path + ".damaged");
    fixtures::WriteBytes(path, {4});
    EXPECT_EQ(MovePictureFileAside(path.c_str()), path + ".damaged2");
    EXPECT_EQ(ReadBytes(path + ".damaged"), (Bytes{1, 2, 3}));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(MovePictureFileAside(path.c_str()), "") << "nothing to move";
}

// ---------------------------------------------------------------------------------------------
// Custom pictures

class CustomPictures : public ::testing::Test {
protected:
    // Fills an entry in memory without any file. The size 100 and the offset 140044 only have to
    // be accepted, as these tests never load picture data.
    void Enter(int index, int width = 144, int height = 288, int city = 0, int terrain = 0)
    {
        ASSERT_NE(db->SetEntry(index, width, height, kPicturePng, 100, 140044, city, terrain, 0), nullptr);
    }
    std::unique_ptr<CPictureDatabase> db = std::make_unique<CPictureDatabase>();
};

// Custom pictures are the indices 1 to 2000. The entry at 2001 checks that edge: searching back
// from 4999 has to step over it to 2000, and its position is 0.
TEST_F(CustomPictures, NavigationTable)
{
    for (int i : {3, 7, 2000})
        Enter(i);
    Enter(2001);  // not custom
    struct Case {
        const char* what;
        int got, expected;
    };
    // The calls run while the table is built, before any comparison. A result of 0 means none,
    // which is free for that use because custom indices begin at 1, and positions count from 1 as
    // well.
    const Case cases[] = {
        {"Next(0)", db->NextCustom(0, false), 3},
        {"Next(3)", db->NextCustom(3, false), 7},
        {"Next(2000, wrap)", db->NextCustom(2000, true), 3},
        {"Next(2000, no wrap)", db->NextCustom(2000, false), 0},
        {"Prev(7)", db->PrevCustom(7, false), 3},
        {"Prev(3, no wrap)", db->PrevCustom(3, false), 0},
        {"Prev(3, wrap)", db->PrevCustom(3, true), 2000},
        {"Prev(1, no wrap)", db->PrevCustom(1, false), 0},
        {"Prev(1, wrap)", db->PrevCustom(1, true), 2000},
        {"Prev(4999, no wrap)", db->PrevCustom(4999, false), 2000},
        {"First", db->FirstCustom(), 3},
        {"Last", db->LastCustom(), 2000},
        {"Position(0)", db->CustomPosition(0), 0},
        {"Position(3)", db->CustomPosition(3), 1},
        {"Position(2000)", db->CustomPosition(2000), 3},
        {"Position(2001)", db->CustomPosition(2001), 0},
        {"FirstFree", db->FirstFreeCustomIndex(), 1},
        {"Count", db->CountCustom(), 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST_F(CustomPictures, SelectRemoveAndResets)
{
    Enter(2);
    Enter(5, 288, 144);
    Enter(2001);
    EXPECT_FALSE(db->RemoveCustom()) << "no current custom";
    EXPECT_EQ(db->CountCustom(), 2);
    // The call gives back the index it was handed even when it does not select it, so the return
    // value is no proof of success; GetCurrentCustom tells.
    EXPECT_EQ(db->SelectCustom(4), 4);
    EXPECT_EQ(db->GetCurrentCustom(), 0) << "an invalid index is not selected";
    // This entry is valid but lies above 2000, so it is refused for another reason than the empty
    // index 4.
    db->SelectCustom(2001);
    EXPECT_EQ(db->GetCurrentCustom(), 0);
    db->SelectCustom(5);
    EXPECT_TRUE(db->RemoveCustom());
    EXPECT_EQ(db->GetCurrentCustom(), 0);
    EXPECT_EQ(db->CountCustomOfSize(288, 144), 0);
    EXPECT_EQ(db->FirstFreeCustomIndex(), 1);

    // A use count above 0 means shown. The reset touches custom pictures alone and returns how
    // many it handled, here just index 2.
    db->GetEntry(2)->m_nUseCount = 4;
    db->GetEntry(2001)->m_nUseCount = 0;
    EXPECT_EQ(db->CountUnshownCustom(144, 288), 0);
    EXPECT_EQ(db->ResetCustomUse(), 1);
    EXPECT_EQ(db->CountUnshownCustom(144, 288), 1);
    // Returns how many built-in pictures it newly marked as shown. The first call lifts 2001 from
    // 0 to 1, and the second finds nothing left to mark.
    EXPECT_EQ(db->FlagBuiltInShown(), 1);
    EXPECT_EQ(db->GetEntry(2001)->m_nUseCount, 1);
    EXPECT_EQ(db->FlagBuiltInShown(), 0);
    db->SelectCustom(2);
    EXPECT_EQ(db->RemoveAllCustom(), 1);
    EXPECT_EQ(db->GetCurrentCustom(), 0);
    EXPECT_EQ(db->CountPictures(), 1);
}

// The two lookups work independently and ignore letter case, so "x_sandiego.png" gives city 26 and
// also terrain 5. The rule that a city rules out a terrain is applied when a picture is added, not
// here.
TEST(PictureNames, CitiesAndTerrains)
{
    struct Case {
        const char* name;
        int city, terrain;
    };
    const Case cases[] = {
        {"2010_SEATTLE_harbour.jp2", 1, 0}, {"x_sandiego.png", 26, 5}, {"x_sand.png", 0, 5},
        {"x_myrtlebeach_sand", 27, 5},      {"x_blacktop", 0, 6},      {"plain.png", 0, 0},
        {"", 0, 0},                         {nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CityFromPictureName(c.name), c.city) << (c.name ? c.name : "null");
        EXPECT_EQ(TerrainFromPictureName(c.name), c.terrain) << (c.name ? c.name : "null");
    }
    // The city text starts at position 260, beyond the part of the name that is searched.
    const std::string longName = std::string(260, 'a') + "_boston";
    EXPECT_EQ(CityFromPictureName(longName.c_str()), 0) << "only the first 255 characters count";
}

// ---------------------------------------------------------------------------------------------
// Picking

class Picking : public CustomPictures {
protected:
    // A fixed seed makes the random choices the same in each run.
    void SetUp() override { SRand(12345); }
    // Picks for the size 144x288 and returns the index, with 0 standing for no picture. The pick
    // also raises the use count, so the order of calls in a test matters.
    int Pick(int city = 0, int terrain = 0, bool showCustom = true)
    {
        PictureEntry* e = db->PickPicture(144, 288, city, terrain, showCustom);
        return e ? e->m_nIndex : 0;
    }
    int Use(int index) { return db->GetEntry(index)->m_nUseCount; }
};

TEST_F(Picking, ACustomPictureIsShownOnceAGame)
{
    Enter(1);
    Enter(2001);
    Enter(2002);
    EXPECT_EQ(Pick(), 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_GT(Pick(), 2000) << "pick " << i;
    // Index 1 was used up by the first pick, and clearing its count makes it unshown again. With
    // both built-in pictures already used, it must come first once more.
    db->ResetCustomUse();
    EXPECT_EQ(Pick(), 1) << "a new game shows it again";
    EXPECT_NE(Pick(0, 0, false), 1) << "ShowCustom off";
}

// The rule against repeating the last pick gives way when nothing else fits. Entry 2006 has
// another size and must not be taken instead.
TEST_F(Picking, TheOnlyPictureOfASizeIsTakenEveryTime)
{
    Enter(2005);
    Enter(2006, 288, 144);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Pick(), 2005);
    EXPECT_EQ(db->LastPick(), 2005);
}

TEST_F(Picking, CityPicturesWaitForTheGenericOnesToCatchUp)
{
    Enter(2001, 144, 288, 7);
    Enter(2002, 144, 288, 7);
    Enter(2003);
    db->GetEntry(2001)->m_nUseCount = 3;
    db->GetEntry(2002)->m_nUseCount = 3;
    db->GetEntry(2003)->m_nUseCount = 1;
    // The city pictures have been used 3 times and the least-used generic one once, so the generic
    // picture is taken and goes to 2. With the generic count at 3 as well, a city picture is
    // allowed and goes to 3 + 1 = 4.
    EXPECT_EQ(Pick(7), 2003);
    EXPECT_EQ(Use(2003), 2);
    db->GetEntry(2003)->m_nUseCount = 3;
    const int city = Pick(7);
    EXPECT_TRUE(city == 2001 || city == 2002);
    EXPECT_EQ(Use(city), 4) << "lifted to one above the least-used generic picture";
}

TEST_F(Picking, WithoutGenericPicturesACityPictureIsLiftedHigh)
{
    Enter(2001, 144, 288, 7);
    Enter(2002, 144, 288, 0, 2);
    // One entry belongs to a city and the other to a terrain, so neither is generic and the lowest
    // count is the "none" value.
    EXPECT_EQ(db->LowestGenericUse(144, 288), kNoPictureUse);
    EXPECT_EQ(Pick(7), 2001);
    EXPECT_GE(Use(2001), 100000);
    EXPECT_EQ(Pick(0, 2), 2002) << "terrain";
    // The last pick was 2002, so 2001 is taken again although its count is already very high.
    EXPECT_EQ(Pick(7, 2), 2001) << "never the last pick while another exists";
}

TEST_F(Picking, EmptyRangesAndLastResorts)
{
    EXPECT_EQ(Pick(), 0) << "an empty database";
    Enter(3);
    // Marked as shown, so the normal custom pick passes it over and it can only come back as the
    // last resort.
    db->GetEntry(3)->m_nUseCount = 1;
    EXPECT_EQ(db->LowestGenericUse(144, 288), kNoPictureUse) << "no index above 2000";
    EXPECT_EQ(Pick(5, 1, false), 3) << "ShowCustom off still falls back to a custom picture";
    EXPECT_EQ(Pick(5, 1, true), 3);
    // The single pickers return null when their own range is empty; the fallback belongs to
    // PickPicture.
    EXPECT_EQ(db->PickGenericPicture(144, 288), nullptr);
    EXPECT_EQ(db->PickCityPicture(144, 288, 5), nullptr);
}

TEST_F(Picking, PicksSpreadOverTheLeastUsed)
{
    for (int i = 2001; i <= 2010; ++i)
        Enter(i);
    int last = 0;
    // Ten equal pictures and 30 picks give exactly 3 uses each, provided that the choice is always
    // among the least used. A purely random choice would leave uneven counts. Starting from 0,
    // which is no index, lets the first comparison pass.
    for (int round = 0; round < 30; ++round) {
        const int got = Pick();
        EXPECT_NE(got, last);
        last = got;
    }
    for (int i = 2001; i <= 2010; ++i)
        EXPECT_EQ(Use(i), 3) << i;
}

}  // namespace
