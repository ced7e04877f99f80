/*
 * Checks reading and writing of INI files through the profile calls, comparing results with the
 * exact bytes on disk. The fixture gives each test one path, and its helpers write and read that
 * path directly, bypassing the code under test, while Get goes through it. Later tests cover what
 * happens around the file itself: two processes writing at once, unreadable files, links, leftover
 * temporaries and the read scope that holds one snapshot. Some of them fork a child, which reports
 * back through its exit status alone.
 */
#include <gtest/gtest.h>

#include "platform/ini.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <vector>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

// The path is built when the fixture is constructed, so a forked child inherits the parent's path
// although its own process id differs. Removal is recursive because some tests turn the path into
// a folder.
class IniTest : public ::testing::Test {
protected:
    std::string path = ::testing::TempDir() + "ini_test_" + std::to_string(getpid()) + ".ini";

    void TearDown() override { std::filesystem::remove_all(path); }

    // Binary mode keeps line endings exactly as given, which the byte comparisons rely on.
    void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string Contents() const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The default "none" tells a missing key from one with an empty value. Values beyond 63
    // characters would be cut by the buffer.
    std::string Get(const char* section, const char* key, const char* def = "none")
    {
        char out[64];
        GetPrivateProfileStringA(section, key, def, out, sizeof out, path.c_str());
        return out;
    }
};

TEST_F(IniTest, ReadsIgnoringCaseTrimmingAndUnquoting)
{
    Write("; comment\r\n[Audio]\r\n  MusicVolume =  55  \r\nName=\"  quoted  \"\r\nSingle='x'\r\n[Other]\nKey=v\n");
    EXPECT_EQ(Get("audio", "musicvolume"), "55");
    EXPECT_EQ(Get("AUDIO", "name"), "  quoted  ");
    EXPECT_EQ(Get("Audio", "Single"), "x");
    EXPECT_EQ(Get("Other", "KEY"), "v");
    // The default is trimmed just as a stored value is.
    EXPECT_EQ(Get("Audio", "Missing", "  dflt "), "dflt");
    EXPECT_EQ(Get("Nowhere", "Key"), "none");
}

TEST_F(IniTest, IntegersReadAsWindowsDoes)
{
    // Parsing stops at the first character that is not a digit, so 12abc gives 12 and abc gives 0.
    // A negative number wraps into the unsigned result. E exists but is empty and gives 0; the
    // default 7 is used for the missing key alone.
    Write("[S]\nA=41\nB=abc\nC=12abc\nD=-5\nE=\n");
    struct Case {
        const char* key;
        UINT expected;
    } cases[] = {{"A", 41}, {"B", 0}, {"C", 12}, {"D", static_cast<UINT>(-5)}, {"E", 0}, {"Missing", 7}};
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileIntA("S", c.key, 7, path.c_str()), c.expected) << c.key;
}

TEST_F(IniTest, WritesAppendInOrderAndKeepUnknownLines)
{
    Write("garbage line\r\n[Levels]\r\nLastLevel0=3\r\n\r\n[Misc]\r\nNumRuns=41\r\n");
    ASSERT_TRUE(WritePrivateProfileStringA("levels", "LASTLEVEL0", "4", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Levels", "MaxLevel0", "9", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Info", "Game", "Brakkel", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Info", "Version", "v1.0.kvo", path.c_str()));
    // A replaced value keeps the key's old spelling and place. The new key goes after the
    // section's last entry but before the blank line, and a new section goes to the end.
    EXPECT_EQ(Contents(),
              "garbage line\r\n[Levels]\r\nLastLevel0=4\r\nMaxLevel0=9\r\n\r\n[Misc]\r\nNumRuns=41\r\n"
              "[Info]\r\nGame=Brakkel\r\nVersion=v1.0.kvo\r\n");
}

TEST_F(IniTest, CreatesTheFileAndDeletesKeysAndSections)
{
    ASSERT_TRUE(WritePrivateProfileStringA("A", "x", "1", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("A", "y", "2", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("B", "z", "3", path.c_str()));
    // A null value deletes the key; a null key, further down, deletes the whole section.
    ASSERT_TRUE(WritePrivateProfileStringA("A", "x", nullptr, path.c_str()));
    EXPECT_EQ(Contents(), "[A]\r\ny=2\r\n[B]\r\nz=3\r\n");
    ASSERT_TRUE(WritePrivateProfileStringA("a", nullptr, nullptr, path.c_str()));
    EXPECT_EQ(Contents(), "[B]\r\nz=3\r\n");
}

TEST_F(IniTest, LongValuesAreTruncatedToTheBuffer)
{
    Write("[S]\nK=abcdefghij\n");
    char out[5];
    // Five bytes hold four characters and the terminator, and the returned length leaves the
    // terminator out.
    EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", out, sizeof out, path.c_str()), 4u);
    EXPECT_STREQ(out, "abcd");
}

// Root reads every file, so a test run as root checks a file it may not read from a child
// process that runs as nobody; the child's exit status answers.
bool AsUserWithoutAccess(const std::function<bool()>& check)
{
    if (geteuid() != 0)
        return check();
    const pid_t child = fork();
    // The group is dropped first, because after giving up root the process could no longer change
    // it. Leaving with _exit keeps the child from running the rest of the test program.
    if (child == 0)
        _exit(setgid(65534) == 0 && setuid(65534) == 0 && check() ? 0 : 1);
    int status = 0;
    // A failed fork or a child killed by a signal counts as a failed check.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(IniTest, TwoProcessesWritingAtOnceKeepEveryLine)
{
    const std::string others = "; the player's notes\r\n[Levels]\r\nLastLevel0=7\r\n[Misc]\r\nNumRuns=41\r\n";
    Write(others);
    constexpr int kWrites = 150;
    // The loop goes on after a failed write and remembers the failure, so each process makes all
    // 150 attempts.
    auto writeMany = [this](const char* section) {
        bool ok = true;
        for (int i = 1; i <= kWrites; ++i)
            ok &= WritePrivateProfileStringA(section, "Count", std::to_string(i).c_str(), path.c_str()) != FALSE;
        return ok;
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(writeMany("Child") ? 0 : 1);
    // Parent and child now rewrite the same file at the same time; an update based on a stale copy
    // would lose the other's section.
    EXPECT_TRUE(writeMany("Parent"));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::string all = Contents();
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the original lines.
    EXPECT_EQ(all.rfind(others, 0), 0u) << all;
    EXPECT_EQ(Get("Child", "Count"), std::to_string(kWrites));
    EXPECT_EQ(Get("Parent", "Count"), std::to_string(kWrites));
    // Which section comes first depends on which process wrote first, so the length is compared
    // instead of the text.
    EXPECT_EQ(all.size(), others.size() + std::string("[Child]\r\nCount=150\r\n[Parent]\r\nCount=150\r\n").size());
}

TEST_F(IniTest, AFileThatCannotBeReadIsNeverWrittenOver)
{
    const std::string players = "[Misc]\r\nNumRuns=41\r\n";
    Write(players);
    chmod(path.c_str(), 0);
    EXPECT_TRUE(AsUserWithoutAccess([this] {
        char out[16];
        GetPrivateProfileStringA("Misc", "NumRuns", "dflt", out, sizeof out, path.c_str());
        const platform::IniReadScope scope(path.c_str());
        // The read falls back to the default, the scope gives a reason, and the write is refused
        // instead of starting from an empty file.
        return std::string(out) == "dflt" && scope.Unreadable() && !scope.Reason().empty() &&
               !WritePrivateProfileStringA("Misc", "NumRuns", "1", path.c_str());
    }));
    // Read permission must come back before the contents can be compared.
    chmod(path.c_str(), 0644);
    EXPECT_EQ(Contents(), players);

    // A folder where the file should be exists, and cannot be read as one.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_TRUE(platform::IniReadScope(path.c_str()).Unreadable());
    EXPECT_FALSE(WritePrivateProfileStringA("Misc", "NumRuns", "1", path.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(IniTest, AFailedWriteIsReported)
{
    // The parent folder does not exist, and a write is not expected to create it.
    const std::string nowhere = path + ".missing/Brakkel.ini";
    EXPECT_FALSE(WritePrivateProfileStringA("Misc", "NumRuns", "1", nowhere.c_str()));
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(IniTest, ALinkedFileIsReplacedWhereItLiesAndKeepsItsPermissions)
{
    std::filesystem::create_directory(path);
    const std::string target = path + "/real.ini", link = path + "/Brakkel.ini";
    std::ofstream(target, std::ios::binary) << "[A]\r\nx=1\r\n";
    chmod(target.c_str(), 0640);
    // The link's target is relative, so it has to be resolved from the link's own folder, not from
    // the working directory.
    std::filesystem::create_symlink("real.ini", link);
    ASSERT_TRUE(WritePrivateProfileStringA("A", "y", "2", link.c_str()));
    // Renaming a new file over the link itself would leave an ordinary file here and the target
    // unchanged.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[A]\r\nx=1\r\ny=2\r\n");
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    // The mask drops the file type and keeps the permission bits, including set-id and sticky.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(IniTest, LineBreaksNeverReachTheFile)
{
    // Each line break character in a value becomes one space, so \r\n gives two and \n one;
    // otherwise the value could add a section of its own. Names containing one are refused.
    ASSERT_TRUE(WritePrivateProfileStringA("Misc", "Name", "Ann\r\n[Levels]\nMaxLevel0=999", path.c_str()));
    EXPECT_EQ(Contents(), "[Misc]\r\nName=Ann  [Levels] MaxLevel0=999\r\n");
    EXPECT_FALSE(WritePrivateProfileStringA("Misc", "Bad\nKey", "1", path.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("Bad\r", "Key", "1", path.c_str()));
    EXPECT_EQ(Contents(), "[Misc]\r\nName=Ann  [Levels] MaxLevel0=999\r\n");
}

TEST_F(IniTest, TemporariesLeftByAKilledWriteGoBeforeTheNextOne)
{
    std::filesystem::create_directory(path);
    const std::string file = path + "/Brakkel.ini";
    for (const char* left : {"/Brakkel.ini.tmp.123.0", "/Brakkel.ini.tmp.9"})
        std::ofstream(path + left) << "half";
    std::ofstream(path + "/Other.ini.tmp.1") << "not ours";
    ASSERT_TRUE(WritePrivateProfileStringA("A", "x", "1", file.c_str()));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Brakkel.ini", "Other.ini.tmp.1"}));
}

TEST_F(IniTest, AReadScopeReadsTheFileOnce)
{
    Write("[A]\r\nx=1\r\n");
    {
        const platform::IniReadScope scope(path.c_str());
        EXPECT_FALSE(scope.Unreadable());
        Write("[A]\r\nx=2\r\n");  // changed behind the scope's back
        EXPECT_EQ(Get("A", "x"), "1");
        // Writing through the profile call renews the snapshot from disk, so both y=3 and the
        // earlier outside change to x are now visible.
        ASSERT_TRUE(WritePrivateProfileStringA("A", "y", "3", path.c_str()));  // a write of its own is seen
        EXPECT_EQ(Get("A", "y"), "3");
        EXPECT_EQ(GetPrivateProfileIntA("A", "x", 0, path.c_str()), 2u);
    }
    // With the scope gone, an outside change is seen by the next read.
    Write("[A]\r\nx=4\r\n");
    EXPECT_EQ(Get("A", "x"), "4");
}

}  // namespace
