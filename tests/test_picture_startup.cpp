// The picture database in the running program: written from the built-in copy on the first
// run, a damaged file kept aside, the fall-back folder, the error box, the index written at
// the end, and the use counts and removals that the application asks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/GameApp.h"
#include "app/StateMgr.h"
#include "pictures/PictureDatabase.h"
#include "platform/bytes.h"
#include "platform/datadir.h"
#include "platform/msgbox.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "support/picture_fixtures.h"
#include "support/program_harness.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Empty when the resource is not registered. The first test checks the length before it reads a
// field from the bytes.
Bytes BuiltInCopy()
{
    const platform::ResourceData copy = platform::FindResource("PICTURES", "PICDB");
    return copy ? Bytes(copy.data, copy.data + copy.size) : Bytes{};
}

// XDG_DATA_HOME pointed at a folder of the test while it lives.
class UserFolder {
public:
    explicit UserFolder(const std::string& folder)
    {
        // The old value is copied before setenv, which may make the pointer from getenv invalid.
        const char* old = std::getenv("XDG_DATA_HOME");
        m_had = old != nullptr;
        m_old = old ? old : "";
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    // An unset variable and an empty one are different things, so a variable that was not there is
    // removed again, not set to an empty string.
    ~UserFolder()
    {
        if (m_had)
            setenv("XDG_DATA_HOME", m_old.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

private:
    bool m_had = false;
    std::string m_old;
};

class PictureStartup : public ::testing::Test {
protected:
    // Usable before the program starts, which lets a test put a file there for the start to find.
    std::string DbPath() const { return harness.DataFolder() + "Brakkel.dat"; }
    // Closing the window only begins the end; the program must run on until it has finished,
    // because that is when the index is written.
    void End()
    {
        harness.CloseWindow();
        ASSERT_TRUE(harness.RunUntilEnd());
    }
    void Send(int id, LPARAM value = 0) { SendMessage(g_hMainWnd, WM_COMMAND, id, value); }

    ProgramHarness harness;
};

TEST_F(PictureStartup, TheFirstRunWritesTheBuiltInCopyAndTheEndWritesTheIndex)
{
    const Bytes copy = BuiltInCopy();
    ASSERT_GT(copy.size(), kPictureIndexBytes);
    ASSERT_TRUE(harness.Start());
    EXPECT_EQ(fixtures::ReadBytes(DbPath()), copy);
    // The picture count is the 32-bit number at byte 8 of the file.
    const int pictures = static_cast<int>(bytes::ReadU32(copy.data() + 8));
    EXPECT_EQ(g_PictureDatabase.CountPictures(), pictures);
    EXPECT_STREQ(harness.Program().app.PictureDatabasePath(), DbPath().c_str());
    // The built-in pictures: 2002 to 2131, a picture for every city and four for every terrain,
    // whose names gave them their city and terrain when they were packed.
    EXPECT_EQ(pictures, 130);
    EXPECT_EQ(g_PictureDatabase.HighestIndex(), 2131);
    // Slot 0 counts pictures without a city or terrain, which is why there are 31 and 7 slots for
    // 30 cities and 6 terrains. Only the slots from 1 up are checked.
    int cities[31] = {}, terrains[7] = {};
    for (int i = 2002; i <= 2131; ++i) {
        const PictureEntry& entry = *g_PictureDatabase.GetEntry(i);
        ASSERT_TRUE(entry.IsValid()) << i;
        EXPECT_EQ(entry.m_nFormat, kPictureJpeg2000) << i;
        ++cities[entry.m_nCity];
        ++terrains[entry.m_nTerrain];
    }
    for (int city = 1; city <= 30; ++city)
        EXPECT_EQ(cities[city], 1) << "city " << city;
    for (int terrain = 1; terrain <= 6; ++terrain)
        EXPECT_EQ(terrains[terrain], 4) << "terrain " << terrain;

    int shared = 0;
    // Finds the first filled shared slot; the loop ends as soon as shared is not zero.
    for (int i = kFirstSharedPicture; i <= g_PictureDatabase.HighestIndex() && !shared; ++i)
        shared = g_PictureDatabase.GetEntry(i)->IsValid() ? i : 0;
    ASSERT_NE(shared, 0);
    // More than the 16 bits that the file has for the count. It must be stored as the highest
    // value, 65535; cut to its low bits it would come back as 34464.
    g_PictureDatabase.GetEntry(shared)->m_nUseCount = 100000;
    End();
    EXPECT_EQ(g_PictureDatabase.CountPictures(), 0) << "the database is emptied at the end";
    auto read = std::make_unique<CPictureDatabase>();
    EXPECT_EQ(read->ReadIndex(DbPath().c_str()), pictures);
    EXPECT_EQ(read->GetEntry(shared)->m_nUseCount, 65535);
}

TEST_F(PictureStartup, ADamagedFileIsKeptAsideAndReplaced)
{
    fixtures::WriteBytes(DbPath(), {'n', 'o', 't'});
    ASSERT_TRUE(harness.Start());
    // The three bad bytes are kept under the added ending before a new file takes their place.
    EXPECT_EQ(fixtures::ReadBytes(DbPath() + ".damaged"), (Bytes{'n', 'o', 't'}));
    EXPECT_EQ(fixtures::ReadBytes(DbPath()), BuiltInCopy());
    EXPECT_GT(g_PictureDatabase.CountPictures(), 0);
}

TEST_F(PictureStartup, AFolderThatCannotHoldTheFileFallsBackToThePlayersFolder)
{
    UserFolder user(harness.DataFolder() + "user");
    // The parent folder does not exist, so the file cannot be created there and the program has to
    // look elsewhere.
    platform::SetDataFolder(harness.DataFolder() + "missing/folder");
    ASSERT_TRUE(harness.Start());
    const std::string fallback = harness.DataFolder() + "user/brakkel/Brakkel.dat";
    EXPECT_STREQ(harness.Program().app.PictureDatabasePath(), fallback.c_str());
    EXPECT_EQ(fixtures::ReadBytes(fallback), BuiltInCopy());
    // Ended inside the test, while the variable still points at the test's folder, so the index
    // written at the end goes there too.
    End();
}

TEST_F(PictureStartup, NoReadablePictureFileAnywhereStopsWithTheErrorBox)
{
    // The program's own bytes: registered again however the test ends.
    struct Hidden {
        // Fetched by the member initialiser, which runs before the constructor body unregisters
        // the resource. The destructor needs these bytes to register it again.
        platform::ResourceData copy = platform::FindResource("PICTURES", "PICDB");
        Hidden() { platform::UnregisterResource("PICTURES", "PICDB"); }
        ~Hidden() { platform::RegisterResource("PICTURES", "PICDB", copy.data, copy.size); }
    } hidden;
    // Points the fall-back at an empty folder; a picture file in the real one would let the start
    // succeed.
    UserFolder user(harness.DataFolder() + "user");
    // Throws away boxes left by earlier tests, so that the single box counted below belongs to
    // this start.
    platform::TakeShownMessageBoxes();
    EXPECT_FALSE(harness.Start());
    const auto boxes = platform::TakeShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "ERROR - Unable to access the picture database file!");
    EXPECT_EQ(boxes[0].caption, "Brakkel");
    EXPECT_EQ(boxes[0].type, MB_ICONWARNING);
    EXPECT_FALSE(std::filesystem::exists(DbPath())) << "a failed start writes no index";
}

TEST_F(PictureStartup, NewGamesAndTheRemoveBoxChangeTheCustomPictures)
{
    ASSERT_TRUE(harness.Start());
    // No level is built, so no car takes a picture before the counts are read.
    harness.UsePlainPlayScreen();
    const Bytes png = fixtures::PngPicture(144, 288);
    ASSERT_TRUE(g_PictureDatabase.AddPicture(DbPath().c_str(), nullptr, kPicturePng,
                                             static_cast<std::uint32_t>(png.size()), png.data(), 5));
    g_PictureDatabase.GetEntry(5)->m_nUseCount = 3;
    Send(CMD_STARTGAME);
    // A new game sets the count of a custom picture to 0, while each valid shared picture ends up
    // with at least 1.
    EXPECT_EQ(g_PictureDatabase.GetEntry(5)->m_nUseCount, 0);
    for (int i = kFirstSharedPicture; i <= g_PictureDatabase.HighestIndex(); ++i) {
        const PictureEntry& entry = *g_PictureDatabase.GetEntry(i);
        EXPECT_TRUE(!entry.IsValid() || entry.m_nUseCount >= 1) << i;
    }

    // The answer is read from this global when the closing message arrives, so it must be set
    // first. CMD_NO keeps the picture and CMD_YES removes it.
    g_nLastDialogCommand = CMD_NO;
    Send(CMD_MESSAGEBOXCLOSED, BOX_REMOVEPICTURES);
    EXPECT_EQ(g_PictureDatabase.CountCustom(), 1);
    g_nLastDialogCommand = CMD_YES;
    Send(CMD_MESSAGEBOXCLOSED, BOX_REMOVEPICTURES);
    EXPECT_EQ(g_PictureDatabase.CountCustom(), 0);
    End();
    auto read = std::make_unique<CPictureDatabase>();
    // Only the custom picture is gone; the shared ones are still in the file.
    EXPECT_GT(read->ReadIndex(DbPath().c_str()), 0);
    EXPECT_EQ(read->CountCustom(), 0) << "the removal reached the file at the end";
}

}  // namespace
