// The picture database tool packs a folder of pictures into a file the database reads.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "pictures/PictureDatabase.h"
#include "support/image_fixtures.h"
#include "support/picture_fixtures.h"

namespace {

const std::string kTool = BRAKKEL_TEST_TOOLS_DIR "/picdb/picdb";

class PicdbTool : public ::testing::Test {
protected:
    // Runs the tool through the shell and returns its exit code, or -1 when the shell did not end
    // normally. The paths are in single quotes, so a path must not contain one itself.
    int Pack()
    {
        const std::string command = "'" + kTool + "' pack '" + folder.File("in") + "' '" + out + "' 2>/dev/null";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The folder "in" must already exist; the test creates it before the first call.
    void Put(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        fixtures::WriteBytes(folder.File("in/" + name), bytes);
    }

    fixtures::TempFolder folder;
    // Built from the folder member, so it must stay declared after it: members are initialised in
    // the order of declaration.
    std::string out = folder.File("Brakkel.dat");
};

TEST_F(PicdbTool, PacksPicturesAtTheirIndicesWithCityAndTerrain)
{
    ASSERT_EQ(std::system(("mkdir '" + folder.File("in") + "'").c_str()), 0);
    std::vector<std::uint8_t> jp2;
    ASSERT_TRUE(fixtures::MakeTestPicture(144, 288).EncodeJpeg2000(jp2));
    // The files are added out of index order, so the offset check on 2002 below shows that the
    // tool sorts them.
    Put("2131_denver.jp2", jp2);
    Put("2002_snow.png", fixtures::PngPicture(288, 240));
    Put("2040_fields_wheat.jp2", jp2);
    ASSERT_EQ(Pack(), 0);

    auto db = std::make_unique<CPictureDatabase>();
    ASSERT_EQ(db->ReadIndex(out.c_str()), 3);
    const PictureEntry& first = *db->GetEntry(2002);
    EXPECT_EQ(first.m_nOffset, kPictureIndexBytes) << "in the order of the indices";
    EXPECT_EQ(first.m_nFormat, kPicturePng);
    EXPECT_EQ(first.m_nWidth, 288);
    EXPECT_EQ(first.m_nTerrain, 3);
    const PictureEntry& denver = *db->GetEntry(2131);
    EXPECT_EQ(denver.m_nFormat, kPictureJpeg2000);
    EXPECT_EQ(denver.m_nCity, 19);
    EXPECT_EQ(db->GetEntry(2040)->m_nTerrain, 4);
    EXPECT_EQ(db->HighestIndex(), 2131);
    PictureEntry& entry = *db->GetEntry(2131);
    // The index read fills in the entry's fields; the picture bytes are fetched here from the
    // offset and size it holds.
    ASSERT_TRUE(entry.LoadData(out.c_str()));
    EXPECT_EQ(entry.m_Data, jp2);

    Put("notes.txt", {1});
    EXPECT_EQ(Pack(), 1) << "a file that is no picture name";
    // The bad name has to go before the next case, or the pack would fail because of it and the
    // width limit would go untested.
    std::remove(folder.File("in/notes.txt").c_str());
    Put("2050_wide.png", fixtures::PngPicture(801, 100));
    EXPECT_EQ(Pack(), 1) << "a picture wider than 800";
    EXPECT_EQ(db->ReadIndex(out.c_str()), 3) << "a failed pack keeps the old file";
    EXPECT_FALSE(std::filesystem::exists(out + ".new"));
}

}  // namespace
