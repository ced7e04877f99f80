// The number display: which glyphs it queues where, for the layouts the screens use, and its
// save record.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/bytes.h"
#include "sprites/EffectsList.h"
#include "sprites/NumberDisplay.h"
#include "support/sprite_world.h"

using testing_support::SpriteWorld;

namespace {

// One expected or queued glyph. The y position is left out, so these tests do not notice a change
// in it.
struct Glyph {
    std::int32_t frame;
    std::int32_t x;
    bool operator==(const Glyph&) const = default;
};

// Lets a failed comparison print the glyphs as text instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Glyph& glyph)
{
    return out << "{" << glyph.frame << " at " << glyph.x << "}";
}

class NumberDisplayTest : public ::testing::Test {
protected:
    // The display member already exists when this body runs, but it looks its sets up by name in
    // Init, so they can still be added here.
    NumberDisplayTest()
    {
        // Digits 0..9 and the pad glyph, all 10 wide; a wider "1" shows glyph widths are used.
        world.MakeSet("GAME_NUMBERS", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        // With every digit equally wide, a layout that steps by a fixed width would pass as well.
        world.imageSets.Find("GAME_NUMBERS")->GetImage(1)->SetSize(6, 10);
        world.MakeSet("GAME_ERASE", {0});
        effects.SetImageSets(&world.imageSets);
    }

    // The queued glyphs in order, as (frame, x); the background is reported as frame -1.
    std::vector<Glyph> Queued() const
    {
        // Frames are told apart by image pointer, so GAME_NUMBERS must still be loaded while
        // anything is queued, and each queued item has to be an image effect for the cast to hold.
        std::vector<Glyph> glyphs;
        const CImageSet* digits = world.imageSets.Find("GAME_NUMBERS");
        for (const auto& item : effects.Items()) {
            const auto& image = static_cast<const CImageEffect&>(*item);
            std::int32_t frame = -1;
            for (std::int32_t i = 0; i <= 10; ++i)
                if (digits->GetImage(i) == image.m_pFrame)
                    frame = i;
            glyphs.push_back({frame, image.m_nX});
        }
        return glyphs;
    }

    // The order matters: display takes the addresses of the two members above it and is destroyed
    // before them.
    SpriteWorld world;
    CEffectsList effects;
    CNumberDisplay display{&world.imageSets, &effects};
};

TEST_F(NumberDisplayTest, InitNeedsASetWithFrameZero)
{
    EXPECT_FALSE(display.Init("GAME_MISSING", 0, 0, 3, 0));
    // The set exists but starts at frame 1. Frame 0 is needed, as it gives the glyph width.
    world.MakeSet("GAME_FROM_ONE", {1, 2});
    EXPECT_FALSE(display.Init("GAME_FROM_ONE", 0, 0, 3, 0));
    ASSERT_TRUE(display.Init("GAME_NUMBERS", 100, 50, 3, 0));
    EXPECT_EQ(display.m_nGlyphWidth, 10);
    // Init leaves a marker instead of a number, so the first SetValue counts as a change whatever
    // its value.
    EXPECT_EQ(display.m_nValue, CNumberDisplay::kNeverShown);
}

// digits is the field's width in glyphs, and expected lists the glyphs in drawing order for a
// display at x 100.
struct LayoutCase {
    const char* name;
    std::int32_t flags;
    std::int32_t digits;
    std::int32_t value;
    bool background;
    std::vector<Glyph> expected;
};

// Gives the test framework a readable name for a case in its messages.
void PrintTo(const LayoutCase& c, std::ostream* out)
{
    *out << c.name;
}

class NumberLayoutTest : public NumberDisplayTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(NumberLayoutTest, QueuesTheGlyphs)
{
    const LayoutCase& c = GetParam();
    ASSERT_TRUE(display.Init("GAME_NUMBERS", 100, 50, c.digits, c.flags));
    if (c.background) {
        ASSERT_TRUE(display.SetBackground(90, 50, "GAME_ERASE", 0));
    }
    // No force is needed, because a freshly set up display has not shown any value yet.
    display.SetValue(c.value, false);
    EXPECT_EQ(Queued(), c.expected);
}

// Centring counts 10 for each digit, but drawing steps by real widths: 123 starts at 100 - 30 / 2
// = 85, and after the 6-wide "1" come 91 and 101. Right-aligned, 42 in four places starts at 120,
// whether the two places before it show pads, zeros or just the background. Nine digits do not fit
// in eight places, so no digit is drawn and the field is blanked with eight pads or the
// background.
INSTANTIATE_TEST_SUITE_P(
    Layouts, NumberLayoutTest,
    ::testing::Values(
        LayoutCase{"LeftPadsAfterTheDigits", 0, 4, 42, false, {{4, 100}, {2, 110}, {10, 120}, {10, 130}}},
        LayoutCase{"LeftNoPads", CNumberDisplay::kNoPads, 4, 42, false, {{4, 100}, {2, 110}}},
        LayoutCase{"LeftBackgroundReplacesPads", 0, 4, 42, true, {{-1, 90}, {4, 100}, {2, 110}}},
        LayoutCase{"RightPadsBeforeTheDigits", CNumberDisplay::kRightAligned, 4, 42, false, {{10, 100}, {10, 110}, {4, 120}, {2, 130}}},
        LayoutCase{"RightZeroPadded", CNumberDisplay::kRightAligned | CNumberDisplay::kPadWithZero, 4, 42, false,
                   {{0, 100}, {0, 110}, {4, 120}, {2, 130}}},
        LayoutCase{"RightPadsLeaveRoomWithABackground", CNumberDisplay::kRightAligned, 4, 42, true, {{-1, 90}, {4, 120}, {2, 130}}},
        LayoutCase{"CentredOnX", CNumberDisplay::kCentred, 8, 123, true, {{-1, 90}, {1, 85}, {2, 91}, {3, 101}}},
        LayoutCase{"ZeroShowsOneGlyph", CNumberDisplay::kNoPads, 3, 0, false, {{0, 100}}},
        LayoutCase{"MinusTakesNoRoom", CNumberDisplay::kNoPads, 4, -42, false, {{4, 100}, {2, 110}}},
        LayoutCase{"TooLongShowsPadsOnly", 0, 8, 123456789, false,
                   {{10, 100}, {10, 110}, {10, 120}, {10, 130}, {10, 140}, {10, 150}, {10, 160}, {10, 170}}},
        LayoutCase{"TooLongWithNoPadsShowsNothing", CNumberDisplay::kNoPads, 8, 123456789, false, {}},
        LayoutCase{"TooLongWithABackgroundShowsIt", CNumberDisplay::kCentred, 8, 123456789, true, {{-1, 90}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// The queue is not emptied between the calls, so its size counts the draws: one glyph for the
// first, none for the repeat, one more when forced.
TEST_F(NumberDisplayTest, DrawsOnlyOnChangeUnlessForced)
{
    ASSERT_TRUE(display.Init("GAME_NUMBERS", 0, 0, 2, CNumberDisplay::kNoPads));
    display.SetValue(0, false);  // the first value always draws, even 0
    EXPECT_EQ(effects.Items().size(), 1u);
    display.SetValue(0, false);
    EXPECT_EQ(effects.Items().size(), 1u);
    display.SetValue(0, true);
    EXPECT_EQ(effects.Items().size(), 2u);
}

// Without a set Draw fails, but after Reset it succeeds and queues nothing, so a caller can tell a
// hidden display from one that was never set up.
TEST_F(NumberDisplayTest, HiddenAndUnsetDrawNothing)
{
    EXPECT_FALSE(display.Draw());  // no set yet
    ASSERT_TRUE(display.Init("GAME_NUMBERS", 0, 0, 2, 0));
    display.Reset();
    EXPECT_TRUE(display.Draw());
    EXPECT_TRUE(effects.Items().empty());
}

TEST_F(NumberDisplayTest, UnloadedSetsAreNotDrawnFrom)
{
    ASSERT_TRUE(display.Init("GAME_NUMBERS", 100, 50, 4, 0));
    ASSERT_TRUE(display.SetBackground(90, 50, "GAME_ERASE", 0));
    // The display was given this background while it was loaded. Drawing has to notice that it is
    // gone and not use the old image.
    ASSERT_TRUE(world.imageSets.RemoveSet("GAME_ERASE"));
    display.SetValue(42, false);
    EXPECT_EQ(Queued(), (std::vector<Glyph>{{4, 100}, {2, 110}, {10, 120}, {10, 130}}));  // pads again

    // Emptied first, because the queued glyphs point to images of the set removed next, and so
    // that the final check sees just what this Draw adds.
    effects.Clear();
    ASSERT_TRUE(world.imageSets.RemoveSet("GAME_NUMBERS"));
    EXPECT_FALSE(display.Draw());
    EXPECT_TRUE(effects.Items().empty());
}

// The two failures differ: an unknown set leaves the old background and its position in place,
// while a known set without the wanted frame removes the background.
TEST_F(NumberDisplayTest, SetBackgroundRefusals)
{
    ASSERT_TRUE(display.Init("GAME_NUMBERS", 0, 0, 2, 0));
    ASSERT_TRUE(display.SetBackground(5, 6, "GAME_ERASE", 0));
    EXPECT_FALSE(display.SetBackground(7, 8, "GAME_MISSING", 0));
    EXPECT_NE(display.Background(), nullptr);  // unchanged
    EXPECT_EQ(display.m_nBackgroundX, 5);
    // GAME_ERASE has frame 0 alone, so frame 3 cannot be found.
    EXPECT_FALSE(display.SetBackground(7, 8, "GAME_ERASE", 3));
    EXPECT_EQ(display.Background(), nullptr);  // cleared
}

TEST_F(NumberDisplayTest, SaveRecordRoundTrips)
{
    ASSERT_TRUE(display.Init("GAME_NUMBERS", 415, 581, 8, CNumberDisplay::kCentred));
    display.m_nSpacing = 2;
    display.SetValue(1234, false);
    std::vector<std::uint8_t> record(CNumberDisplay::kRecordSize);
    ASSERT_EQ(display.Save(record.data(), record.data() + record.size()), record.data() + record.size());
    EXPECT_EQ(display.Save(record.data(), record.data() + record.size() - 1), nullptr);

    CNumberDisplay loaded(&world.imageSets, &effects);
    ASSERT_EQ(loaded.Load(record.data(), record.data() + record.size()), record.data() + record.size());
    EXPECT_EQ(loaded.m_nFlags, CNumberDisplay::kCentred);
    EXPECT_EQ(loaded.m_nValue, 1234);
    EXPECT_EQ(loaded.m_nX, 415);
    EXPECT_EQ(loaded.m_nY, 581);
    EXPECT_EQ(loaded.m_nDigits, 8);
    EXPECT_EQ(loaded.m_nSpacing, 2);
    EXPECT_EQ(loaded.m_nGlyphWidth, 10);
    EXPECT_EQ(loaded.ImageSet(), world.imageSets.Find("GAME_NUMBERS"));
    EXPECT_EQ(loaded.Load(record.data(), record.data() + 100), nullptr);

    // Records no display has are refused and change nothing: drawing would step a position
    // out of the int range, or queue a glyph per digit for ever.
    const struct {
        std::size_t at;  // the field's offset
        std::int32_t value;
    } damaged[] = {{20, -1}, {20, 17}, {20, 1 << 30}, {8, -1}, {8, 1 << 30}, {24, 1 << 30}, {24, -(1 << 30)},
                   {12, 1610612748}, {16, -(1 << 30)}, {28, 1 << 20}};
    for (const auto& d : damaged) {
        SCOPED_TRACE(testing::Message() << "offset " << d.at << " value " << d.value);
        std::vector<std::uint8_t> bad = record;
        bytes::PutI32(bad.data() + d.at, bad.data() + bad.size(), d.value);
        EXPECT_EQ(loaded.Load(bad.data(), bad.data() + bad.size()), nullptr);
        EXPECT_EQ(loaded.m_nDigits, 8);
        EXPECT_EQ(loaded.m_nX, 415);
        EXPECT_EQ(loaded.m_nGlyphWidth, 10);
        EXPECT_EQ(loaded.m_nSpacing, 2);
    }
}

}  // namespace
