/*
 * Checks the codec that turns text or bytes into lower-case letters and back, and the request
 * wrapper built on it. Encoding n characters gives 2n + 2 letters and asks for a buffer of 2n + 4;
 * decoding joins the letters in pairs again and refuses them if one was changed. Tests that need
 * valid letters get them from the encoder first, so the two directions are checked against each
 * other. The last argument has to be 0, and the other values tried are refused.
 */
#include <gtest/gtest.h>

#include "app/Codec.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Scrambled(const std::string& text)
{
    std::vector<char> out(2 * text.size() + 4);
    // This is EXPECT because ASSERT returns without a value, which does not compile in a function
    // that returns a string.
    EXPECT_TRUE(ScrambleText(text.c_str(), out.data(), out.size(), 0));
    return out.data();
}

TEST(Codec, TextRoundTripsAsLowerCaseLetters)
{
    // The 300 bytes of 0xff are negative where char is signed, and they too must come out as plain
    // letters.
    const std::vector<std::string> texts = {"a", "Hello, World!", "name=Bob&score=120\r\n", std::string(300, '\xff')};
    for (const std::string& text : texts) {
        const std::string letters = Scrambled(text);
        ASSERT_EQ(letters.size(), 2 * text.size() + 2);
        for (char c : letters)
            ASSERT_TRUE(c >= 'a' && c <= 'z');
        std::vector<char> back(text.size() + 1);
        ASSERT_TRUE(UnscrambleText(letters.c_str(), back.data(), back.size(), 0));
        EXPECT_EQ(std::string(back.data()), text);
        // An answer may end with a line break.
        ASSERT_TRUE(UnscrambleText((letters + "\r\n").c_str(), back.data(), back.size(), 0));
        EXPECT_EQ(std::string(back.data()), text);
    }
}

TEST(Codec, DataRoundTripsWithItsLength)
{
    std::vector<std::uint8_t> data(1000);
    // Because 7 is odd, the values run through all 256 bytes, zero included: i = 219 gives 1536,
    // which is 6 * 256. The end of the data can therefore be known only from the returned length.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    std::vector<char> letters(2 * data.size() + 4);
    ASSERT_TRUE(ScrambleData(data.data(), data.size(), letters.data(), letters.size(), 0));
    std::vector<std::uint8_t> back(data.size());
    std::size_t decoded = 0;
    ASSERT_TRUE(UnscrambleData(letters.data(), back.data(), back.size(), &decoded, 0));
    EXPECT_EQ(decoded, data.size());
    EXPECT_EQ(back, data);
}

TEST(Codec, OutputSizeBoundaries)
{
    const char* text = "abcde";  // n = 5
    std::vector<char> out(16);
    // Five characters make 12 letters and a terminator, 13 bytes, yet the call insists on 14.
    EXPECT_FALSE(ScrambleText(text, out.data(), 2 * 5 + 3, 0));
    EXPECT_TRUE(ScrambleText(text, out.data(), 2 * 5 + 4, 0));
    char small[5];
    EXPECT_FALSE(UnscrambleText(out.data(), small, sizeof small, 0)) << "needs 5 characters and the terminator";
    char exact[6];
    EXPECT_TRUE(UnscrambleText(out.data(), exact, sizeof exact, 0));
}

TEST(Codec, Refusals)
{
    char out[64];
    EXPECT_FALSE(ScrambleText("", out, sizeof out, 0));
    EXPECT_FALSE(ScrambleText("abc", out, sizeof out, 1));
    EXPECT_FALSE(ScrambleText("abc", out, sizeof out, -1));
    ASSERT_TRUE(ScrambleText("abc", out, sizeof out, 0));
    char back[64];
    EXPECT_FALSE(UnscrambleText(out, back, sizeof back, 1));

    // A single letter, or only non-letters, has no complete pair.
    EXPECT_FALSE(UnscrambleText("q", back, sizeof back, 0));
    EXPECT_FALSE(UnscrambleText("\r\n", back, sizeof back, 0));
    EXPECT_FALSE(UnscrambleText("", back, sizeof back, 0));

    // A changed letter breaks the check.
    for (std::size_t i = 0; i < std::strlen(out); ++i) {
        std::string damaged = out;
        damaged[i] = damaged[i] == 'z' ? 'y' : static_cast<char>(damaged[i] + 1);
        char result[64];
        EXPECT_FALSE(UnscrambleText(damaged.c_str(), result, sizeof result, 0)) << "position " << i;
    }
}

TEST(Codec, RequestWrapperAndAnswerUnwrapper)
{
    char request[256];
    ASSERT_TRUE(BuildScrambledRequest("action=get&board=daily", request, sizeof request, 0));
    const std::string prefix = "action=decrypt&type=tolenc1&key=0&data=";
    ASSERT_EQ(std::string(request).substr(0, prefix.size()), prefix);

    char out[256];
    EXPECT_TRUE(UnwrapScrambledText(request, out, sizeof out, 0));
    EXPECT_STREQ(out, "action=get&board=daily");

    std::string upper = request;
    // Fifteen characters cover "action=decrypt&" and leave the encoded letters alone, whose case
    // matters; the prefix is matched in either case.
    for (std::size_t i = 0; i < 15; ++i)
        upper[i] = static_cast<char>(std::toupper(upper[i]));
    EXPECT_TRUE(UnwrapScrambledText(upper.c_str(), out, sizeof out, 0));

    // False here means that the text was not wrapped. It is still copied out as it came, cut to
    // the buffer with its terminator.
    EXPECT_FALSE(UnwrapScrambledText("retval=ok", out, sizeof out, 0));
    EXPECT_STREQ(out, "retval=ok");
    char tiny[4];
    EXPECT_FALSE(UnwrapScrambledText("retval=ok", tiny, sizeof tiny, 0));
    EXPECT_STREQ(tiny, "ret");

    // The prefix takes 39 characters and leaves 6 bytes, but "abc" needs 8 letters and a
    // terminator.
    char cramped[45];
    EXPECT_FALSE(BuildScrambledRequest("abc", cramped, sizeof cramped, 0)) << "no room for the letters";
}

}  // namespace
