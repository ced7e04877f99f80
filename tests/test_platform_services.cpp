// The small platform services: identities, wall-clock time, the data folder, message boxes
// and the log file.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/datadir.h"
#include "platform/filetime.h"
#include "platform/guid.h"
#include "platform/logfile.h"
#include "platform/msgbox.h"

namespace {

// The top four bits of Data3 hold the version, 4 for random identities, and the top two bits of
// Data4[0] hold the variant, binary 10.
TEST(Guid, FreshRandomVersionFourIdentities)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        GUID g{};
        ASSERT_EQ(CoCreateGuid(&g), S_OK);
        EXPECT_EQ(g.Data3 >> 12, 4);
        EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
        // The raw bytes serve as the set's key, so a repeated identity would leave fewer than 100
        // entries.
        seen.insert(std::string(reinterpret_cast<const char*>(&g), sizeof g));
    }
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_EQ(CoCreateGuid(nullptr), E_FAIL);
}

TEST(FileTime, CountsHundredNanosecondsSince1601)
{
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    const std::uint64_t now = platform::FileTimeToU64(ft);
    // The Unix clock starts in 1970, so the 11644473600 seconds from 1601 are added before
    // converting to units of 100 nanoseconds, ten million to the second.
    const std::uint64_t expected = (static_cast<std::uint64_t>(std::time(nullptr)) + 11644473600ull) * 10000000ull;
    // Both values are unsigned, so the smaller is taken from the larger to keep the difference
    // from wrapping.
    EXPECT_LT(now > expected ? now - expected : expected - now, 20000000ull);  // within two seconds
    // The value needs both 32-bit halves, so swapped or lost halves would show.
    EXPECT_EQ(platform::FileTimeToU64(platform::U64ToFileTime(0x123456789ABCDEFull)), 0x123456789ABCDEFull);
}

// Gives each test a new folder of its own and removes it with its contents afterwards.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The call replaces the six X characters in place, so it needs a writable string, which
        // then holds the real name.
        std::string pattern = (std::filesystem::temp_directory_path() / "brakkel-svc-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // The trailing slash lets tests append file names directly.
        folder = pattern + "/";
    }
    void TearDown() override
    {
        platform::SetDataFolder("");
        // The overload with an error code does not throw when the removal fails.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string Read(const std::string& name)
    {
        std::ifstream in(folder + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string folder;
};

using DataFolder = TempFolder;

TEST_F(DataFolder, IsTheXdgDataFolderOrTheChosenOneAndCanBeReplaced)
{
    const std::string& program = platform::ProgramPath();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(platform::ProgramBaseName(), "test_platform_services");
    // A null entry unsets the variable. Absolute values are placed under the test's own folder, so
    // nothing is created elsewhere. A relative XDG folder is ignored in favour of the home folder,
    // and a chosen folder wins over both and is used without an added subfolder.
    struct Case {
        const char *chosen, *xdg, *home;
        std::string expected;
    } cases[] = {
        {nullptr, nullptr, "/h", "/h/.local/share/brakkel/"},
        {nullptr, "relative", "/h", "/h/.local/share/brakkel/"},
        {nullptr, "/x", "/h", "/x/brakkel/"},
        {"/c/", "/x", "/h", "/c/"},
    };
    // The slash is dropped because the values in the table bring their own.
    const std::string root = folder.substr(0, folder.size() - 1);
    // Values are copied into strings because later changes to the environment may invalidate the
    // pointers that getenv returned.
    std::vector<std::pair<const char*, std::string>> saved;
    for (const char* name : {"BRAKKEL_DATA_DIR", "XDG_DATA_HOME", "HOME"})
        if (const char* value = std::getenv(name))
            saved.emplace_back(name, value);
    for (const Case& c : cases) {
        auto set = [&root](const char* name, const char* value) {
            if (value)
                setenv(name, value[0] == '/' ? (root + value).c_str() : value, 1);
            else
                unsetenv(name);
        };
        set("BRAKKEL_DATA_DIR", c.chosen);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        platform::SetDataFolder("");
        EXPECT_EQ(platform::DataFolder(), root + c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(root + c.expected)) << "created";
    }
    // Variables that were unset at the start were not saved, so clearing all three first leaves
    // those unset again.
    for (const char* name : {"BRAKKEL_DATA_DIR", "XDG_DATA_HOME", "HOME"})
        unsetenv(name);
    for (const auto& [name, value] : saved)
        setenv(name, value.c_str(), 1);
    // The folder is given without its trailing slash, yet the file path must contain one.
    platform::SetDataFolder(root);
    EXPECT_EQ(platform::DataFilePath("Brakkel.ini"), folder + "Brakkel.ini");
}

TEST(MessageBoxes, TextIsWrappedToLinesThatFitTheScreen)
{
    // A line may fill the width exactly: "to be in 1024x768 or higher to" is 30 characters.
    // Existing line breaks and double spaces stay. A word longer than the width is cut, so ten
    // letters at width 4 become 4, 4 and 2, and "klm" no longer fits beside "ij".
    struct Case {
        std::string text;
        int width;
        std::string wrapped;
    } cases[] = {
        {"Your desktop resolution needs to be in 1024x768 or higher to run the game in windowed mode.", 30,
         "Your desktop resolution needs\nto be in 1024x768 or higher to\nrun the game in windowed mode."},
        {"Brakkel v1.0\n\nPack the cargo, fill the cars.", 16, "Brakkel v1.0\n\nPack the cargo,\nfill the cars."},
        {"a  b", 10, "a  b"},
        {"abcdefghij klm", 4, "abcd\nefgh\nij\nklm"},
        {"", 10, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::WrapMessageText(c.text, c.width), c.wrapped) << c.text;
}

TEST(MessageBoxes, HeadlessAnswersFollowTheScriptThenTheFirstButton)
{
    // Discards boxes recorded earlier, so that the count below covers this test alone.
    platform::TakeShownMessageBoxes();
    // One answer is scripted, so it serves the first box; the later ones take their first button,
    // Yes or OK.
    platform::ScriptMessageBoxAnswers({IDNO});
    EXPECT_EQ(MessageBox(nullptr, "Continue in full screen?", "Brakkel", MB_ICONQUESTION | MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Again?", "Brakkel", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBox(nullptr, "ERROR - Unable to access the picture database file!", "Brakkel", MB_ICONWARNING), IDOK);
    auto shown = platform::TakeShownMessageBoxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "Continue in full screen?");
    EXPECT_EQ(shown[0].caption, "Brakkel");
    EXPECT_EQ(shown[0].answer, IDNO);
    EXPECT_EQ(shown[2].type, MB_ICONWARNING);
}

using LogFile = TempFolder;

TEST_F(LogFile, AppendsAcrossRuns)
{
    const std::string path = folder + "brakkel.log";
    // Opening with false keeps what is already there, so the second run adds its line after the
    // first.
    for (int run = 0; run < 2; ++run) {
        CLogFile log;
        ASSERT_TRUE(log.Open(path.c_str(), false));
        EXPECT_TRUE(log.Log("Application %s started.\n", "/x/brakkel"));
    }  // the destructor closes a log left open
    EXPECT_EQ(Read("brakkel.log"), "Application /x/brakkel started.\nApplication /x/brakkel started.\n");
}

TEST_F(LogFile, LogBeforeOpenAndAfterCloseWritesNothing)
{
    const std::string path = folder + "a.log";
    CLogFile log;
    EXPECT_FALSE(log.Log("early\n"));
    ASSERT_TRUE(log.Open(path.c_str(), true));
    EXPECT_TRUE(log.Log("kept\n"));
    log.Close();
    EXPECT_FALSE(log.Log("late\n"));
    // A second close must be harmless.
    log.Close();
    EXPECT_EQ(Read("a.log"), "kept\n");
}

TEST_F(LogFile, SecondOpenIsRefusedAndKeepsTheFirstFile)
{
    CLogFile log;
    ASSERT_TRUE(log.Open((folder + "first.log").c_str(), true));
    // The refusal must come before the second file is touched, as its absence is checked below.
    EXPECT_FALSE(log.Open((folder + "second.log").c_str(), true));
    EXPECT_FALSE(log.Open(nullptr, true));
    log.Log("line\n");
    log.Close();
    EXPECT_EQ(Read("first.log"), "line\n");
    EXPECT_FALSE(std::filesystem::exists(folder + "second.log"));
    // The log is closed by now, so this failure comes from the missing folder, and it must not
    // leave the log marked as open.
    EXPECT_FALSE(log.Open((folder + "no/such/folder.log").c_str(), true));
    EXPECT_FALSE(log.IsOpen());
}

TEST_F(LogFile, LinesFromManyThreadsNeverInterleave)
{
    // Eight threads with 400 lines each must give 3200 whole lines.
    constexpr int kThreads = 8, kLines = 400;
    CLogFile log;
    ASSERT_TRUE(log.Open((folder + "t.log").c_str(), false));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kLines; ++i)
                log.Log("CTolServerPost::Worker thread %d line %d %s\n", t, i, "..........................");
        });
    for (auto& t : threads)
        t.join();
    log.Close();
    std::istringstream lines(Read("t.log"));
    std::string line;
    // The line number expected next from each thread; threads may mix freely, but each one's own
    // lines must stay in order.
    std::vector<int> next(kThreads, 0);
    int count = 0;
    while (std::getline(lines, line)) {
        int t = -1, i = -1;
        char tail[64] = {};
        // All three parts must be read, so a broken line fails here. The width of 63 leaves room
        // for the terminator in the 64-byte tail.
        ASSERT_EQ(std::sscanf(line.c_str(), "CTolServerPost::Worker thread %d line %d %63s", &t, &i, tail), 3) << line;
        // Checked before the thread number is used as an index.
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(i, next[t]++) << "each thread's lines in its order";
        EXPECT_STREQ(tail, "..........................");
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

TEST_F(LogFile, CloseWhileOtherThreadsLogIsSafe)
{
    CLogFile log;
    ASSERT_TRUE(log.Open((folder + "c.log").c_str(), false));
    // Atomic because all four threads count their refused lines in it.
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
                if (!log.Log("line %d\n", i))
                    ++refused;
        });
    // Closing before the joins is the point of the test: the threads may still be logging.
    log.Close();
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(log.IsOpen());
    std::istringstream lines(Read("c.log"));
    std::string line;
    int written = 0;
    while (std::getline(lines, line)) {
        EXPECT_EQ(line.rfind("line ", 0), 0u) << "whole lines only";
        ++written;
    }
    // Each of the 8000 calls either wrote one line or reported a refusal; a line lost or counted
    // twice would break the sum, wherever the close fell.
    EXPECT_EQ(written + refused, 4 * 2000);
}

}  // namespace
