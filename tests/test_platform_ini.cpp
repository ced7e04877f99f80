#include <gtest/gtest.h>

#include "platform/ini.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

class IniTest : public ::testing::Test {
protected:
    std::string path = ::testing::TempDir() + "ini_test_" + std::to_string(getpid()) + ".ini";

    void TearDown() override { std::remove(path.c_str()); }

    void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string Contents() const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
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
    EXPECT_EQ(Get("Audio", "Missing", "  dflt "), "dflt");
    EXPECT_EQ(Get("Nowhere", "Key"), "none");
}

TEST_F(IniTest, IntegersReadAsWindowsDoes)
{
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
    EXPECT_EQ(Contents(),
              "garbage line\r\n[Levels]\r\nLastLevel0=4\r\nMaxLevel0=9\r\n\r\n[Misc]\r\nNumRuns=41\r\n"
              "[Info]\r\nGame=Brakkel\r\nVersion=v1.0.kvo\r\n");
}

TEST_F(IniTest, CreatesTheFileAndDeletesKeysAndSections)
{
    ASSERT_TRUE(WritePrivateProfileStringA("A", "x", "1", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("A", "y", "2", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("B", "z", "3", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("A", "x", nullptr, path.c_str()));
    EXPECT_EQ(Contents(), "[A]\r\ny=2\r\n[B]\r\nz=3\r\n");
    ASSERT_TRUE(WritePrivateProfileStringA("a", nullptr, nullptr, path.c_str()));
    EXPECT_EQ(Contents(), "[B]\r\nz=3\r\n");
}

TEST_F(IniTest, LongValuesAreTruncatedToTheBuffer)
{
    Write("[S]\nK=abcdefghij\n");
    char out[5];
    EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", out, sizeof out, path.c_str()), 4u);
    EXPECT_STREQ(out, "abcd");
}

}  // namespace
