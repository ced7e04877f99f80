// ANI animations: the parser's checks against the entry's size, and the player's steps.
#include <gtest/gtest.h>

#include "support/ani_builder.h"
#include "support/sprite_world.h"

using testing_support::AniRecord;
using testing_support::BuildAni;
using testing_support::SpriteWorld;

namespace {

// The middle record carries both flags the parser treats specially: 0x1 makes its duration a count
// of steps, and 0x2 goes with a sound list. The records around it have neither.
TEST(AniParse, ReadsHeaderRecordsAndSoundLists)
{
    SpriteWorld world;
    CSoundItem* clack = world.sounds.Add("GAME_CLACK");
    CSoundItem* whoosh = world.sounds.Add("GAME_WHOOSH");
    const auto data = BuildAni({{.action = 1, .duration = 100, .event = -3},
                                {.flags = 0x3, .duration = 3, .x = -5, .y = 7, .sounds = "GAME_CLACK GAME_NONE!GAME_WHOOSH\t"},
                                {.rule = 9}},
                               "CARS", 0x40);
    auto animation = CAnimation::Parse(data.data(), data.size(), &world.sounds);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->m_nFlags, 0x40u);
    EXPECT_EQ(animation->m_sImageSetName, "CARS");
    ASSERT_EQ(animation->m_Frames.size(), 3u);
    EXPECT_EQ(animation->m_Frames[0].nEvent, -3);
    EXPECT_EQ(animation->m_Frames[1].nX, -5);
    // Space, '!' and tab all end a name, and the trailing tab adds no empty fourth entry.
    // GAME_NONE was not added to the sounds, so it stays in the list as a null and the names after
    // it keep their positions.
    EXPECT_EQ(animation->m_Frames[1].sounds, (std::vector<CSoundItem*>{clack, nullptr, whoosh}));
    EXPECT_EQ(animation->m_Frames[2].nNextRule, 9);
    // The first record gives 100, the step-counted one 3 steps at 22 each, and the last, which was
    // given no duration, still counts 22: 100 + 66 + 22 = 188.
    EXPECT_EQ(animation->m_nTotalDuration, 100 + 3 * 22 + 22);
}

TEST(AniParse, NoRecordsForACountOfZeroOrLess)
{
    const auto data = BuildAni({}, "", 0, 0);
    auto none = CAnimation::Parse(data.data(), data.size(), nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->m_Frames.empty());
    // The record's bytes stay in place and only the count at offset 12 changes, so the parser has
    // to take -4 as no records and accept the bytes left over.
    auto bytesNegative = BuildAni({{.duration = 5}});
    bytes::PutI32(bytesNegative.data() + 12, bytesNegative.data() + bytesNegative.size(), -4);
    auto negative = CAnimation::Parse(bytesNegative.data(), bytesNegative.size(), nullptr);
    ASSERT_NE(negative, nullptr);
    EXPECT_TRUE(negative->m_Frames.empty());
}

// The length is stored as 0, and a record of length 0 gives way at the next step. Kept as -5 it
// would become 4294967291 in the player's unsigned time left.
TEST(AniParse, NegativeDurationLastsNoTime)
{
    const auto data = BuildAni({{.duration = -5}});
    auto animation = CAnimation::Parse(data.data(), data.size(), nullptr);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->m_Frames[0].nDuration, 0);
}

// Each case damages a copy of one entry in one place, which ties each refusal to one check. Counts
// and lengths read from the entry have to be compared with the bytes present before they are used.
TEST(AniParse, RefusesWhatDoesNotFitTheEntry)
{
    const auto good = BuildAni({{.duration = 10}, {.flags = 0x2, .sounds = "A B"}}, "SET");
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
    };
    std::vector<Case> cases;
    // The header takes 32 bytes, so 31 is the longest entry still too short for it.
    cases.push_back({"short header", std::vector<std::uint8_t>(good.begin(), good.begin() + 31)});
    auto countTooLarge = good;
    // This count is large enough that a size computed from it in signed 32 bits would overflow, so
    // multiplying first and comparing afterwards would not catch it.
    bytes::PutI32(countTooLarge.data() + 12, countTooLarge.data() + countTooLarge.size(), 0x7fffffff);
    cases.push_back({"record count", countTooLarge});
    auto oneMore = good;
    // The second record's sound list ends exactly where the entry does, so a third record would
    // start at the first byte past the end.
    bytes::PutI32(oneMore.data() + 12, oneMore.data() + oneMore.size(), 3);
    cases.push_back({"one record more than present", oneMore});
    auto nameTooLong = good;
    // Added to the 32-byte header in 32 bits, this length wraps to 16 and would seem to fit. It
    // has to be compared with the bytes that remain instead.
    bytes::PutU32(nameTooLong.data() + 16, nameTooLong.data() + nameTooLong.size(), 0xfffffff0u);
    cases.push_back({"name length", nameTooLong});
    // Only the terminator of "A B" is gone, so the search for it must stop at the end of the
    // entry.
    cases.push_back({"unterminated sound list", std::vector<std::uint8_t>(good.begin(), good.end() - 1)});
    cases.push_back({"cut record", std::vector<std::uint8_t>(good.begin(), good.begin() + 32 + 3 + 25)});
    for (const Case& c : cases)
        EXPECT_EQ(CAnimation::Parse(c.data.data(), c.data.size(), nullptr), nullptr) << c.what;
}

// The player tests start from a sprite at (100, 50) showing image 1 of a set with images 1 to 3,
// and the expected frames and positions are counted from there. The sprite is created through
// world and only pointed to here, so the fixture does not delete it.
class AniPlayerTest : public ::testing::Test {
protected:
    AniPlayerTest()
    {
        world.logics.Register(DoNothing, "DoNothing", 0);
        world.MakeSet("GAME_CARS", {1, 2, 3});
        sprite = world.sprites.CreateSprite(1, 100, 50, 0, "DoNothing", 0);
        sprite->SetImageSet("GAME_CARS");
    }
    // ASSERT_NE returns from the function it stands in, so Load has to be void, and a failed load
    // ends Load but not the test that called it.
    void Load(const std::string& name, const std::vector<AniRecord>& records)
    {
        const auto data = BuildAni(records);
        ASSERT_NE(world.animations.CreateFromMemory(name, data.data(), data.size()), nullptr);
    }

    SpriteWorld world;
    CSprite* sprite = nullptr;
};

TEST_F(AniPlayerTest, StepsAsATable)
{
    // Forward to the last image, back to the first, then start over (rule 8).
    Load("GAME_FORTHBACK", {{.action = 1, .rule = 3, .duration = 100, .event = 1},
                            {.action = 2, .rule = 2, .duration = 100, .event = 2},
                            {.rule = 8, .event = 3}});
    ASSERT_TRUE(sprite->SetAni("GAME_FORTHBACK", false));
    // elapsed goes into Step and the other four are read back after it. index names the record
    // that is applied when the time runs out, not the one showing: in the third row record 0 has
    // just set frame 3 and answered its event 1, while index is already 1.
    struct Row {
        std::uint32_t elapsed;
        std::int32_t result;
        std::int32_t frame;
        std::int32_t index;
        std::uint32_t timeLeft;
    };
    // In the sixth row the result is 1 although record 2 carries event 3: a record that leaves no
    // time answers with the event of the record that comes next, here record 0.
    const Row rows[] = {
        {16, 1, 2, 0, 100},   // record 0 applied at once: frame 2, frame is not the last
        {60, 1, 2, 0, 40},    // waiting
        {40, 1, 3, 1, 100},   // time up: record 0 again, last frame reached, on to record 1
        {100, 2, 2, 1, 100},  // record 1: back one
        {100, 2, 1, 2, 100},  // back to the first frame: on to record 2
        {100, 1, 1, 0, 0},    // record 2 lasts no time and restarts at record 0
        {5, 1, 2, 0, 100},    // so the next step applies record 0 at once
    };
    int line = 0;
    // The player keeps its state from row to row, so rows cannot be reordered or run alone.
    for (const Row& row : rows) {
        EXPECT_EQ(sprite->m_AniPlayer.Step(row.elapsed), row.result) << "row " << line;
        EXPECT_EQ(sprite->m_nFrame, row.frame) << "row " << line;
        EXPECT_EQ(sprite->m_AniPlayer.Index(), row.index) << "row " << line;
        EXPECT_EQ(sprite->m_AniPlayer.TimeLeft(), row.timeLeft) << "row " << line;
        ++line;
    }
}

// The first step applies the record, and its own 16 ms are not taken off. Six more steps use 96 ms
// and leave 4; the seventh reaches 112 and brings the next image.
TEST_F(AniPlayerTest, A100msRecordAt16msPerStepIsReplacedInTheSeventhStep)
{
    Load("GAME_CYCLE100", {{.action = 1, .duration = 100}});
    sprite->SetAni("GAME_CYCLE100", false);
    sprite->m_AniPlayer.Step(16);
    EXPECT_EQ(sprite->m_nFrame, 2);
    for (int i = 0; i < 6; ++i)
        sprite->m_AniPlayer.Step(16);
    EXPECT_EQ(sprite->m_nFrame, 2);
    sprite->m_AniPlayer.Step(16);
    EXPECT_EQ(sprite->m_nFrame, 3);
    sprite->m_AniPlayer.Step(100);
    EXPECT_EQ(sprite->m_nFrame, 1);  // past the last image: the lowest
}

// Flag 0x1 makes the player count steps and ignore the elapsed time: with 1000 ms per step, a
// timed record would be replaced on each call. Step 1 sets frame 2, steps 2 to 4 still show it,
// and step 5 moves on.
TEST_F(AniPlayerTest, StepCountedRecordShowsForThreeMoreSteps)
{
    Load("GAME_STEPS", {{.flags = 0x1, .action = 1, .duration = 3}});
    sprite->SetAni("GAME_STEPS", false);
    std::vector<std::int32_t> frames;
    for (int i = 0; i < 5; ++i) {
        sprite->m_AniPlayer.Step(1000);
        frames.push_back(sprite->m_nFrame);
    }
    EXPECT_EQ(frames, (std::vector<std::int32_t>{2, 2, 2, 2, 3}));
}

// Action 3 selects the frame given in n, so the first step shows frame 3. The second step applies
// the other record, whose action 4 takes the sprite to frame 1; it lasts 50 ms, so this time 8 is
// the applied record's own event.
TEST_F(AniPlayerTest, ZeroDurationRecordGivesWayAtTheNextStep)
{
    Load("GAME_ZERO", {{.action = 3, .n = 3, .event = 7}, {.action = 4, .rule = 6, .duration = 50, .event = 8}});
    sprite->SetAni("GAME_ZERO", false);
    EXPECT_EQ(sprite->m_AniPlayer.Step(10), 8);  // time left 0: the next record's value
    EXPECT_EQ(sprite->m_nFrame, 3);
    EXPECT_EQ(sprite->m_AniPlayer.Step(10), 8);
    EXPECT_EQ(sprite->m_nFrame, 1);
}

// Rule 7 goes back to record 1, not record 0, so frame 3 appears once as an intro and frames 1 and
// 2 then alternate.
TEST_F(AniPlayerTest, Rule7LoopsPastTheFirstRecordAndRule9Stops)
{
    Load("GAME_LOOP", {{.action = 3, .n = 3, .duration = 10, .event = 10},
                       {.action = 3, .n = 1, .duration = 10, .event = 11},
                       {.action = 3, .rule = 7, .n = 2, .duration = 10, .event = 12}});
    sprite->SetAni("GAME_LOOP", false);
    std::vector<std::int32_t> frames;
    for (int i = 0; i < 5; ++i) {
        sprite->m_AniPlayer.Step(10);
        frames.push_back(sprite->m_nFrame);
    }
    EXPECT_EQ(frames, (std::vector<std::int32_t>{3, 1, 2, 1, 2}));

    Load("GAME_ONCE", {{.action = 1, .rule = 3, .duration = 10, .event = 4}, {.rule = 9, .event = 9}});
    // The loop above ended on frame 2, from where the first step would already reach the last
    // image.
    sprite->SelectFrame(1);
    sprite->SetAni("GAME_ONCE", false);
    // The first two steps show frames 2 and 3, and the third applies the rule 9 record and stops.
    // The other three must change nothing.
    for (int i = 0; i < 6; ++i)
        sprite->m_AniPlayer.Step(10);
    EXPECT_TRUE(sprite->m_AniPlayer.Stopped());
    EXPECT_EQ(sprite->m_nFrame, 3);
    EXPECT_EQ(sprite->m_AniPlayer.Step(10), 9);
}

// Move 1 sets the drawing offset, move 2 shifts the position and move 3 puts the sprite at x, y.
// Mirroring reverses only the shift: the offset stays +4, and the absolute x of 7 is used as
// given.
TEST_F(AniPlayerTest, MovementsAndMirroring)
{
    Load("GAME_MOVE", {{.move = 1, .duration = 10, .x = 4, .y = -2},
                       {.move = 2, .duration = 10, .x = 3, .y = 1},
                       {.rule = 9, .move = 3, .x = 7, .y = 8}});
    sprite->m_nRenderFlags |= kRenderMirrorX;
    sprite->SetAni("GAME_MOVE", false);
    sprite->m_AniPlayer.Step(10);
    EXPECT_EQ(sprite->m_nOffsetX, 4);
    EXPECT_EQ(sprite->m_nOffsetY, -2);
    sprite->m_AniPlayer.Step(10);
    EXPECT_EQ(sprite->m_nOffsetX, 0);  // offsets cleared on every record
    EXPECT_EQ(sprite->m_nX, 97);       // mirrored: positive x moves left
    EXPECT_EQ(sprite->m_nY, 51);
    sprite->m_AniPlayer.Step(10);
    EXPECT_EQ(sprite->m_nX, 7);
    EXPECT_EQ(sprite->m_nY, 8);
}

TEST_F(AniPlayerTest, FrameSoundsFollowTheDrawnRule)
{
    world.sounds.Add("GAME_TICK");
    // Flag 0x2 plays the record's sounds, 0x4 adds the panning, and 0x8 asks for a drawn sprite.
    Load("GAME_SOUND", {{.flags = 0x2 | 0x4, .duration = 10, .sounds = "GAME_TICK"},
                        {.flags = 0x2 | 0x8, .duration = 10, .sounds = "GAME_TICK"},
                        {.flags = 0x2, .rule = 6, .duration = 10, .sounds = "GAME_NONE"}});
    sprite->SetAni("GAME_SOUND", false);
    // An nState of -1 counts as not drawn and 0 as drawn. The test sets it by hand because it
    // draws nothing.
    sprite->m_Drawn.nState = -1;
    sprite->m_AniPlayer.Step(10);  // panned by x
    sprite->m_AniPlayer.Step(10);  // only when drawn: not drawn, silent
    sprite->m_AniPlayer.Step(10);  // a name that was not found: silent
    ASSERT_EQ(world.sounds.played.size(), 1u);
    EXPECT_EQ(world.sounds.played[0], (std::pair<std::string, std::int32_t>{"GAME_TICK", 100}));

    // Setting the animation again restarts it at record 0. That record lacks flag 0x8, so its
    // silence now comes from the sprite's flag alone; once the sprite counts as drawn, record 1 is
    // the one that sounds.
    sprite->SetAni("GAME_SOUND", false);
    sprite->SetFlag(kSpriteSoundsWhenDrawn);
    sprite->m_AniPlayer.Step(10);  // the sprite's flag asks for a drawn sprite too
    sprite->m_Drawn.nState = 0;
    sprite->m_AniPlayer.Step(10);
    ASSERT_EQ(world.sounds.played.size(), 2u);
    EXPECT_EQ(world.sounds.played[1].second, -1);  // at the effects volume
}

TEST_F(AniPlayerTest, NoAnimationStepsToMinusOneAndUnloadingKeepsPlayersSafe)
{
    EXPECT_EQ(sprite->m_AniPlayer.Step(10), -1);
    EXPECT_FALSE(sprite->SetAni("GAME_MISSING", false));
    Load("TITLE_SPIN", {{.action = 1, .duration = 10, .event = 5}});
    Load("TITLE2_SPIN", {{.action = 1, .duration = 10}});
    ASSERT_TRUE(sprite->SetAni("TITLE_SPIN", true));
    // The separator is part of the match: "TITLE" with "_" covers TITLE_SPIN but not TITLE2_SPIN,
    // which only begins with the same letters.
    EXPECT_EQ(world.animations.UnloadPrefix("TITLE", "_"), 1);
    EXPECT_NE(world.animations.Find("TITLE2_SPIN"), nullptr);
    EXPECT_EQ(sprite->m_AniPlayer.Step(10), 5);  // still the player's own copy
}

}  // namespace

#include "rez/RezWriter.h"

namespace {

TEST(AniMgr, LoadsAFolderTreeUnderPrefixedNamesAndSkipsBadEntries)
{
    const auto good = BuildAni({{.action = 1, .duration = 100}});
    // Three bytes cannot hold the 32-byte header, so this entry is refused while the rest of the
    // folder still loads.
    const std::vector<std::uint8_t> bad{1, 2, 3};
    CRezWriter writer;
    ASSERT_TRUE(writer.AddEntry("GAME/ANIS", "CYCLE100", REZ_ANI, good));
    ASSERT_TRUE(writer.AddEntry("GAME/ANIS", "BROKEN", REZ_ANI, bad));
    // The bytes are a valid animation, but the entry's type is not REZ_ANI, and the type decides.
    ASSERT_TRUE(writer.AddEntry("GAME/ANIS", "CYCLE200", REZ_PNG, good));
    ASSERT_TRUE(writer.AddEntry("GAME/ANIS/FX", "SPARK", REZ_ANI, good));
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(writer.Write(image));
    CRezArchive archive;
    ASSERT_TRUE(archive.Open(image.data(), image.size()));

    CAniMgr animations;
    // A name is the prefix, the separator and the path below the folder, so FX/SPARK becomes
    // GAME_FX_SPARK and ANIS itself does not appear. CYCLE100 and SPARK make the 2.
    EXPECT_EQ(animations.LoadFolder(archive.FindFolder("GAME_ANIS"), "GAME", "_"), 2);
    EXPECT_NE(animations.Find("GAME_CYCLE100"), nullptr);
    EXPECT_NE(animations.Find("GAME_FX_SPARK"), nullptr);
    EXPECT_EQ(animations.Find("GAME_BROKEN"), nullptr);
    EXPECT_EQ(animations.Find("GAME_CYCLE200"), nullptr);

    CAniMgr bare;
    // An empty prefix drops the separator as well; otherwise the name would be _CYCLE100.
    EXPECT_EQ(bare.LoadFolder(archive.FindFolder("GAME_ANIS"), "", "_"), 2);
    EXPECT_NE(bare.Find("CYCLE100"), nullptr);
    EXPECT_NE(bare.Find("FX_SPARK"), nullptr);

    EXPECT_EQ(animations.UnloadPrefix("GAME", "_"), 2);
    EXPECT_EQ(animations.Count(), 0u);
}

}  // namespace
