// The picture download: the list answer's reading, the checks on what the network names, and
// the DOWNLOAD dialog in the running program against our picture service on loopback.
// Screenshots go to the folder that BRAKKEL_SHOTS names.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/GameApp.h"
#include "app/StateMgr.h"
#include "pictures/CustomPictureImport.h"
#include "pictures/DownloadDialog.h"
#include "pictures/PictureDatabase.h"
#include "platform/imaging.h"
#include "platform/timer.h"
#include "support/program_harness.h"
#include "support/service_fixture.h"

namespace {

using pictures::DownloadItem;

// Puts back the slash that the parser takes out between host and path, so each item compares as
// one string: host "a.b:80" and path "p/1.png" give "a.b:80/p/1.png".
std::vector<std::string> Paths(const std::vector<DownloadItem>& items)
{
    std::vector<std::string> paths;
    for (const DownloadItem& item : items)
        paths.push_back(item.host + "/" + item.path);
    return paths;
}

TEST(DownloadList, ParseTable)
{
    // 150 entries, numbered 0 to 149, are more than a list may hold. The parser keeps the first
    // 99, so the last one kept is 98.png.
    std::string many = "retval=ok&";
    for (int i = 0; i < 150; ++i)
        many += "get=h/" + std::to_string(i) + ".png&";
    struct Case {
        const char* name;
        std::string answer;
        bool isList;
        std::vector<std::string> items;
    };
    // An entry ends at an ampersand, a blank or a control character, and one bad entry drops only
    // itself, not the list. The \x01 escape stops before "get" only because g is no hex digit; a
    // letter from a to f there would become part of the character.
    const Case cases[] = {
        {"letter case", "RETVAL=OK&get=a.b:80/p/1.png&", true, {"a.b:80/p/1.png"}},
        {"under ten characters", "retval=ok", false, {}},
        {"not ok", "retval=no&get=h/1.png&", false, {}},
        {"blanks after get=", "retval=ok&get=  \th/2.png&", true, {"h/2.png"}},
        {"a path without a digit", "retval=ok&get=h/none.png&get=h/3.png&", true, {"h/3.png"}},
        {"host and path both needed", "retval=ok&get=/4.png&get=h/&get=h/5.png&", true, {"h/5.png"}},
        {"terminators", "retval=ok&get=h/6.png get=h/7.png\x01get=h/8.png&x=1", true, {"h/6.png", "h/7.png", "h/8.png"}},
        {"ends before a slash", "retval=ok&get=h/9.png&get=hostonly", true, {"h/9.png"}},
        {"an unsafe host or path", "retval=ok&get=a@b/1.png&get=h/../2.png&get=h/3.png?x&get=h:99999/4.png&get=h/5.jp2&",
         true, {"h/5.jp2"}},
    };
    // One vector serves all the cases and is not cleared between them. The second case expects
    // nothing after the first one left an item, so the parser must empty its output even when it
    // refuses the answer.
    std::vector<DownloadItem> items;
    for (const Case& c : cases) {
        EXPECT_EQ(pictures::ParseDownloadList(c.answer, items), c.isList) << c.name;
        EXPECT_EQ(Paths(items), c.items) << c.name;
    }
    ASSERT_TRUE(pictures::ParseDownloadList(many, items));
    ASSERT_EQ(items.size(), 99u);
    EXPECT_EQ(items.back().path, "98.png");
}

TEST(DownloadList, SafeHostsAndPaths)
{
    for (const char* host : {"pictures.example-1.com", "127.0.0.1:47810", "x:1"})
        EXPECT_TRUE(pictures::IsSafeDownloadHost(host)) << host;
    // A port, when there is a colon, must be a whole number from 1 to 65535: 0 and 65536 lie just
    // outside, "8o" is not all digits, and a second colon is refused, which also rules out the
    // IPv6 form.
    for (const char* host : {"", ":80", "a b", "a_b", "user@h", "h:", "h:0", "h:65536", "h:8o", "h:1:2", "[::1]"})
        EXPECT_FALSE(pictures::IsSafeDownloadHost(host)) << host;
    for (const char* path : {"pictures/2132_seattle.png", "a.b/c-d_1.jp2"})
        EXPECT_TRUE(pictures::IsSafeDownloadPath(path)) << path;
    for (const char* path : {"a/../1.png", "1.png?x", "1.png#x", "me@1.png", "1\x7f.png", "1\n.png"})
        EXPECT_FALSE(pictures::IsSafeDownloadPath(path)) << path;
}

// The size comes from the header alone: a picture cut behind its header still gives it.
TEST(DownloadList, PictureSizeFromTheHeader)
{
    platform::RasterImage image;
    // The sides differ, so a reader that swapped width and height would fail.
    ASSERT_TRUE(image.Create(33, 21, 24));
    std::vector<std::uint8_t> png, jpeg, jp2;
    ASSERT_TRUE(image.EncodePng(png));
    ASSERT_TRUE(image.EncodeJpeg(jpeg, 90));
    ASSERT_TRUE(image.EncodeJpeg2000(jp2));
    for (auto [bytes, format] : {std::pair{&png, kPicturePng}, {&jpeg, kPictureJpeg}, {&jp2, kPictureJpeg2000}}) {
        int width = 0, height = 0;
        // Half of the bytes are enough for the size, but the ten bytes tried below are too few in
        // all three formats.
        EXPECT_TRUE(pictures::ReadPictureSize(bytes->data(), bytes->size() / 2, format, width, height)) << format;
        EXPECT_EQ(width, 33) << format;
        EXPECT_EQ(height, 21) << format;
        EXPECT_FALSE(pictures::ReadPictureSize(bytes->data(), 10, format, width, height)) << format;
    }
    int width = 0, height = 0;
    // The format argument decides how the bytes are read. PNG bytes announced as JPEG are refused,
    // not recognised for what they are.
    EXPECT_FALSE(pictures::ReadPictureSize(png.data(), png.size(), kPictureJpeg, width, height));
}

// A car picture of its own colours, so that no two of them have the same bytes.
std::vector<std::uint8_t> CarPicture(int seed)
{
    platform::RasterImage image;
    image.Create(144, 288, 24);
    // The seed shifts the first channel by 40 a step. Seeds 0 to 2 reach at most 80 + 143 = 223,
    // so that channel does not wrap; y passes 255 and does.
    for (int y = 0; y < 288; ++y)
        for (int x = 0; x < 144; ++x)
            image.SetPixel(x, y, {static_cast<std::uint8_t>(40 * seed + x), static_cast<std::uint8_t>(y), 90});
    std::vector<std::uint8_t> png;
    image.EncodePng(png);
    return png;
}

// Every test starts with three pictures on the service and the program pointed at it. The dialog's
// steps are driven by frames and the fake clock, while the answers come over a real connection.
class DownloadProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The flag is global and outlives a test. Once it is set, the command opens no dialog for
        // the rest of the run, so it is cleared before and after each test.
        g_bDownloadOffered = false;
        ASSERT_TRUE(service.Start());
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(service.Server().AddPicture(CarPicture(i), i == 0 ? "seattle" : "", ""));
        // The program must run before the settings are changed, because Settings() reaches into
        // the running application.
        ASSERT_TRUE(harness.Start());
        harness.RunFrames(2);
        Settings().m_sPicturesHost = service.BaseHost();
        // A small starting time that any real clock reading exceeds. A test then tells "moved on"
        // from "stayed" by comparing with 1000.
        Settings().m_nLastDownloadTime = 1000;
        // Counted after the start, when the program has already filled its database with the
        // built-in pictures.
        picturesBefore = g_PictureDatabase.CountPictures();
    }
    void TearDown() override { g_bDownloadOffered = false; }

    CGameSettings& Settings() { return harness.Program().app.m_Settings; }
    // Null when another state is on top. It is looked up afresh at each use, since the dialog does
    // not outlive its closing and a kept pointer would dangle.
    CDownloadDialog* Dialog() { return dynamic_cast<CDownloadDialog*>(harness.Program().states.Current()); }
    void Send(int id, LPARAM value = 0) { SendMessage(g_hMainWnd, WM_COMMAND, id, value); }
    void Shot(const char* name)
    {
        if (const char* shots = std::getenv("BRAKKEL_SHOTS"))
            harness.SaveFramePng(std::string(shots) + "/" + name);
    }
    void Open()
    {
        Send(CMD_DOWNLOADPICTURES);
        harness.RunFrames(2);
        ASSERT_NE(Dialog(), nullptr);
    }
    // Frames on the fake clock while the network answers, until the dialog has gone.
    bool RunUntilClosed(std::uint32_t stepMs = 20)
    {
        // 3000 turns of 20 ms make at most 60 seconds on the fake clock, but no less than 6 real
        // seconds because of the sleep. If the dialog is still there after that, the caller gets
        // false instead of an endless loop.
        for (int turn = 0; turn < 3000 && Dialog(); ++turn) {
            platform::AdvanceFakeClock(stepMs);
            harness.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return Dialog() == nullptr;
    }

    // Declared before the harness, so it is destroyed after it: the program goes away while the
    // service it talks to still exists.
    LocalService service{"download"};
    ProgramHarness harness;
    int picturesBefore = 0;
};

TEST_F(DownloadProgram, ThePicturesArriveAndTheTimeMovesOn)
{
    // Over a screen that draws itself again under the changing box.
    Send(CMD_CHANGESTATE, GS_CREATE);
    harness.RunFrames(2);
    Open();
    EXPECT_EQ(Dialog()->Phase(), CDownloadDialog::kAsk);
    Shot("download_ask.png");
    Send(CMD_YES);
    // Stops once two of the three pictures are in, so that the screenshot catches the box at work.
    // Dialog() is tested before each use because the box may close in any frame.
    for (int turn = 0; turn < 3000 && Dialog() && Dialog()->Downloaded() < 2; ++turn) {
        platform::AdvanceFakeClock(20);
        harness.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Shot("download_working.png");
    ASSERT_TRUE(RunUntilClosed());
    EXPECT_EQ(g_PictureDatabase.CountPictures(), picturesBefore + 3);
    // The new pictures take the last three indexes in the order they were added. Two below the
    // highest is therefore the first of them, the one named seattle.
    const PictureEntry* newest = g_PictureDatabase.GetEntry(g_PictureDatabase.HighestIndex() - 2);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->m_nCity, CityFromPictureName("_seattle"));
    // Stored exactly as served.
    PictureEntry* last = g_PictureDatabase.GetEntry(g_PictureDatabase.HighestIndex());
    ASSERT_TRUE(last && last->LoadData(pictures::PictureFilePath()));
    // The same seed draws the same picture again, so the expected bytes need not be kept. Seed 2
    // was added last.
    EXPECT_EQ(last->m_Data, CarPicture(2));
    EXPECT_GT(Settings().m_nLastDownloadTime, 1000);
    // The index on disk holds them too.
    CPictureDatabase reread;
    EXPECT_EQ(reread.ReadIndex(pictures::PictureFilePath()), g_PictureDatabase.CountPictures());

    // Once per run.
    Send(CMD_DOWNLOADPICTURES);
    harness.RunFrames(2);
    EXPECT_EQ(Dialog(), nullptr);
    // Still one list request after the second command: the program did not ask the service again.
    EXPECT_EQ(service.Server().RequestCount(server::Service::PictureList), 1);
}

TEST_F(DownloadProgram, AFailingPictureIsSkippedAndTheTimeStays)
{
    // The first listed picture fails every try, not found or larger than the limit; the other
    // two come.
    service.Server().InjectFault(server::Fault::NotFound, server::Service::PictureFile, 4);
    // 4 faults and kMaxFailedTries - 3 more add up to kMaxFailedTries + 1, enough to outlast the
    // tries for one picture. Written this way, the sum follows the constant when it changes.
    service.Server().InjectFault(server::Fault::OversizedPicture, server::Service::PictureFile, CDownloadDialog::kMaxFailedTries - 3);
    // With this setting the download starts without CMD_YES, which this test never sends.
    Settings().m_bAlwaysDownload = true;
    Open();
    ASSERT_TRUE(RunUntilClosed());
    EXPECT_EQ(g_PictureDatabase.CountPictures(), picturesBefore + 2);
    // The time moves only when nothing was lost. Had it moved here, the next list would start
    // behind the skipped picture and never offer it again.
    EXPECT_EQ(Settings().m_nLastDownloadTime, 1000);

    // The next run asks again from the same time: the missing one comes, the others are not
    // stored twice.
    g_bDownloadOffered = false;
    Open();
    ASSERT_TRUE(RunUntilClosed());
    EXPECT_EQ(g_PictureDatabase.CountPictures(), picturesBefore + 3);
    EXPECT_GT(Settings().m_nLastDownloadTime, 1000);
}

TEST_F(DownloadProgram, AHungPictureEndsAtTheDeadline)
{
    service.Server().InjectFault(server::Fault::Hang, server::Service::PictureFile);
    Settings().m_bAlwaysDownload = true;
    Open();
    // Steps of 100 ms allow up to 300 seconds on the fake clock in the same number of turns, so
    // the deadline passes while the service stays silent.
    ASSERT_TRUE(RunUntilClosed(100));
    EXPECT_EQ(g_PictureDatabase.CountPictures(), picturesBefore);
    EXPECT_EQ(Settings().m_nLastDownloadTime, 1000);
    service.Server().ClearFaults();
}

TEST_F(DownloadProgram, NoListShowsTheFailureAndEscClosesIt)
{
    service.Server().InjectFault(server::Fault::WrongAnswer, server::Service::PictureList);
    Open();
    harness.Press(VK_ESCAPE);  // No
    harness.RunFrames(2);
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(service.Server().RequestCount(server::Service::PictureList), 0);

    // Stands for a new run of the program; without it the second Open would find no dialog.
    g_bDownloadOffered = false;
    Open();
    Send(CMD_DOWNLOAD_NEVERON);
    EXPECT_TRUE(Settings().m_bNeverDownload);
    // The two choices exclude each other: switching "always" on takes "never" back.
    Send(CMD_DOWNLOAD_ALWAYSON);
    EXPECT_FALSE(Settings().m_bNeverDownload);
    Send(CMD_YES);
    // A failed list leaves the dialog open in its own phase until the player closes it, so the
    // loop waits for that phase and not for the closing.
    for (int turn = 0; turn < 3000 && Dialog() && Dialog()->Phase() != CDownloadDialog::kFailed; ++turn) {
        platform::AdvanceFakeClock(20);
        harness.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_NE(Dialog(), nullptr);
    harness.RunFrames(2);
    Shot("download_failed.png");
    harness.Press(VK_ESCAPE);  // OK
    harness.RunFrames(2);
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(Settings().m_nLastDownloadTime, 1000);
}

TEST_F(DownloadProgram, NeverDownloadPopsAtOnce)
{
    Settings().m_bNeverDownload = true;
    Send(CMD_DOWNLOADPICTURES);
    harness.RunFrames(3);
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(service.Server().RequestCount(server::Service::PictureList), 0);
}

}  // namespace
