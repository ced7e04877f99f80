/*
 * Checks the free helper functions for time, numbers, addresses, rectangles, files and GUID text.
 * The tests share no state and mostly compare tables of inputs with expected results, including
 * null arguments and the ends of the int range. The file test writes to the temporary directory
 * under names that carry the process id, so parallel runs do not collide, and it removes what it
 * wrote.
 */
#include <gtest/gtest.h>

#include "app/GameUtil.h"
#include "platform/ini.h"
#include "platform/resources.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

TEST(GameUtil, SplitMinutesSeconds)
{
    int minutes = -1, seconds = -1;
    // The input is in milliseconds and fractions are dropped: 125999 is 125 whole seconds, hence 2
    // minutes and 5 seconds. A null output is skipped, as the second call shows.
    SplitMinutesSeconds(125999, &minutes, &seconds);
    EXPECT_EQ(minutes, 2);
    EXPECT_EQ(seconds, 5);
    SplitMinutesSeconds(59999, nullptr, &seconds);
    EXPECT_EQ(seconds, 59);
}

TEST(GameUtil, FormatThousandsAndCountDigits)
{
    // Negative numbers are written without commas, but CountDigits still counts the commas the
    // magnitude would take, and never the sign: -5000 gives 4 and 5. The magnitude of INT_MIN does
    // not fit an int, so plain negation would overflow.
    struct Case {
        int n;
        const char* text;
        int digits, digitsWithCommas;
    } cases[] = {
        {0, "0", 1, 1},
        {999, "999", 3, 3},
        {1000, "1,000", 4, 5},
        {-5000, "-5000", 4, 5},
        {123456, "123,456", 6, 7},
        {1234567, "1,234,567", 7, 9},
        {INT_MAX, "2,147,483,647", 10, 13},
        {INT_MIN, "-2147483648", 10, 13},
    };
    for (const Case& c : cases) {
        char out[16];
        ASSERT_TRUE(FormatThousands(out, c.n));
        EXPECT_STREQ(out, c.text);
        EXPECT_EQ(CountDigits(c.n, false), c.digits) << c.n;
        EXPECT_EQ(CountDigits(c.n, true), c.digitsWithCommas) << c.n;
    }
    EXPECT_FALSE(FormatThousands(nullptr, 1));
}

TEST(GameUtil, EmailCheck)
{
    // The last text row starts with a valid address, so it passes only if the whole string is
    // examined.
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"a@b.c", false},       // 5 characters
        {"ab@c.de", true},      // 7
        {"a b@c.de", false},    // space
        {"ab,c@d.ef", false},   // comma
        {"abc@defgh", false},   // no dot
        {"abc.defgh", false},   // no at sign
        {"ab&x=1@c.de", false}, // would break a form field
        {"ab@c.de\r\nx", false},
        {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidEmailAddress(c.text), c.valid) << (c.text ? c.text : "null");
}

TEST(GameUtil, PointInRectIncludesEdges)
{
    // Right and bottom belong to the rectangle, unlike in the Win32 PtInRect.
    const RECT r{10, 20, 30, 40};
    EXPECT_TRUE(PointInRect(10, 20, r));
    EXPECT_TRUE(PointInRect(30, 40, r));
    EXPECT_FALSE(PointInRect(31, 40, r));
    EXPECT_FALSE(PointInRect(10, 19, r));
}

TEST(GameUtil, WriteIniIntAndExtractResource)
{
    const std::string dir = ::testing::TempDir();
    const std::string ini = dir + "util_" + std::to_string(getpid()) + ".ini";
    WriteIniInt("Misc", "NumRuns", -42, ini.c_str());
    // The call returns an unsigned value, so the cast brings the sign back. The default of 0
    // cannot be mistaken for the stored -42.
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("Misc", "NumRuns", 0, ini.c_str())), -42);
    std::remove(ini.c_str());

    static const char bytes[] = "picture database";
    // Minus one leaves out the terminating zero, which would otherwise end up in the extracted
    // file and break the comparison.
    platform::RegisterResource("UTILTEST", "DATA", bytes, sizeof bytes - 1);
    const std::string out = dir + "util_" + std::to_string(getpid()) + ".bin";
    ASSERT_TRUE(ExtractResourceToFile("UTILTEST", "DATA", out.c_str()));
    std::ifstream in(out, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "picture database");
    std::remove(out.c_str());
    EXPECT_FALSE(ExtractResourceToFile("MISSING", "DATA", out.c_str()));
    EXPECT_FALSE(ExtractResourceToFile("UTILTEST", "DATA", "/nonexistent-dir/x.bin"));
    platform::UnregisterResource("UTILTEST", "DATA");
}


TEST(GameUtil, MakeGuidStringWritesUpperCaseHexWithoutLeadingZeros)
{
    // Eleven groups hold at most 32 hex digits; with ten dashes and two braces that makes 44
    // characters, plus the terminator.
    char first[45];
    char second[45];
    ASSERT_TRUE(MakeGuidString(first));
    ASSERT_TRUE(MakeGuidString(second));
    EXPECT_STRNE(first, second);
    // A group is either a lone 0 or starts with a non-zero digit, so padded forms such as 0A do
    // not match.
    const std::string part = "(0|[1-9A-F][0-9A-F]*)";
    const std::regex form("\\{" + part + "(-" + part + "){10}\\}");
    EXPECT_TRUE(std::regex_match(first, form)) << first;
    EXPECT_LE(std::strlen(first), 44u);
    EXPECT_FALSE(MakeGuidString(nullptr));
}

}  // namespace
