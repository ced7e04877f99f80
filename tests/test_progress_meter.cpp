// The single-piece meter: percent and segments, one segment a frame, the full light, the one
// request per fill and the 45 frames before it empties, and its save record.
#include <gtest/gtest.h>

#include "game/GameCommands.h"
#include "game/GameGlobals.h"
#include "game/ProgressMeter.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "sprites/EffectsList.h"
#include "support/game_host.h"

namespace {

// Each test starts from a running play phase and an empty single meter at 21, 479 that is full at
// 2500 points. Tests read the meter's members directly, so renaming or recounting those breaks
// them.
class ProgressMeter : public testing_support::GameHost {
protected:
    void SetUp() override
    {
        GameHost::SetUp();
        StartPlaying();
        ASSERT_TRUE(meter.Init(21, 479, 2500, CProgressMeter::kKindSingle));
    }
    // The meter is cleared while the host still exists, the reverse of the order in SetUp.
    void TearDown() override
    {
        meter.Clear();
        GameHost::TearDown();
    }
    // Runs meter updates until it stops drawing (at most 40).
    void Settle()
    {
        // A full meter has 33 segments and gains one per update, so 40 passes are enough; the
        // bound only stops a meter that would never settle.
        for (int i = 0; i < 40 && (meter.m_bDirty || meter.m_nDrawnSegments != meter.m_nTargetSegments); ++i)
            meter.Update();
    }
    bool LightQueued() const
    {
        // The light is image 2, drawn 18 pixels right of the meter's x. Both the frame and the x
        // of 39 must match, and effects that are not images are skipped by the cast.
        const CSpriteFrame* light = meter.m_pImageSet->GetImage(2);
        for (const auto& item : root.m_pEffectsList->Items())
            if (auto* image = dynamic_cast<const CImageEffect*>(item.get()); image && image->m_pFrame == light && image->m_nX == 21 + 18)
                return true;
        return false;
    }
    int MeterFullPosts()
    {
        // Reading Posted() also empties it, as the tests need: a count of 1 is followed by 0 when
        // nothing new was posted.
        int posts = 0;
        for (const auto& [command, lParam] : Posted())
            posts += command == CMD_METERFULL;
        return posts;
    }

    CProgressMeter meter;
};

}  // namespace

TEST_F(ProgressMeter, PercentAndSegmentsFollowTheFill)
{
    struct Case {
        int points, percent, segments;
    } cases[] = {{825, 33, 10}, {2499, 99, 32}, {2500, 100, 33}};
    // Both results round down. For 825 points, 82500 / 2500 is 33 percent and 825 * 33 / 2500 is
    // 10.89, so 10 segments; 2499 points stay at 99 percent and 32 segments.
    for (const Case& c : cases) {
        meter.Init(21, 479, 2500, CProgressMeter::kKindSingle);
        meter.Add(c.points);
        meter.Update();
        EXPECT_EQ(meter.m_nDrawnSegments, 1) << c.points << ": one segment a frame";
        Settle();
        EXPECT_EQ(meter.Percent(), c.percent) << c.points;
        EXPECT_EQ(meter.m_nDrawnSegments, c.segments) << c.points;
    }
}

TEST_F(ProgressMeter, OnlyAFullMeterShowsItsLight)
{
    meter.Add(2499);
    Settle();
    meter.Draw(false);
    EXPECT_FALSE(LightQueued());
    meter.Add(5);  // one point is taken, the rest dropped
    EXPECT_EQ(meter.m_nCurrent, 2500);
    Settle();
    EXPECT_TRUE(LightQueued());
}

TEST_F(ProgressMeter, AFullMeterAsksOnceThenEmptiesAfterFortyFiveFrames)
{
    meter.Add(3000);
    Settle();  // its last update finds the meter drawn full and asks
    EXPECT_EQ(MeterFullPosts(), 1);
    // With kEmptyFrames at 45 this runs 44 updates and the meter must still be full. The single
    // update after the checks is the 45th and empties it.
    for (int frame = 1; frame < CProgressMeter::kEmptyFrames; ++frame) {
        meter.Add(100);  // ignored while full
        meter.Update();
    }
    EXPECT_EQ(MeterFullPosts(), 0);
    EXPECT_EQ(meter.m_nCurrent, 2500);
    meter.Update();
    EXPECT_EQ(meter.m_nCurrent, 0);
    EXPECT_EQ(meter.m_nDrawnSegments, 0);
    meter.Add(100);
    EXPECT_EQ(meter.m_nCurrent, 100);

    // Outside the play phase a full meter asks for nothing.
    g_nPlayPhase = PHASE_ENDLEVEL;
    meter.Add(5000);
    Settle();
    meter.Update();
    EXPECT_EQ(MeterFullPosts(), 0);
}

TEST_F(ProgressMeter, ALoadedMeterDrawsItsLevelAtOnce)
{
    meter.Add(1250);
    std::uint8_t record[CProgressMeter::kSaveSize];
    ASSERT_EQ(meter.Save(record, record + sizeof record), record + sizeof record);
    CProgressMeter loaded;
    // The goal is given as 0 here, so the 16 segments expected below (1250 * 33 / 2500 = 16.5,
    // rounded down) need the goal of 2500 to come from the record.
    loaded.Init(21, 479, 0, CProgressMeter::kKindSingle);
    ASSERT_NE(loaded.Load(record, record + sizeof record), nullptr);
    EXPECT_EQ(loaded.m_nCurrent, 1250);
    loaded.Draw(false);
    EXPECT_EQ(loaded.m_nDrawnSegments, 16);

    // Damaged records change nothing.
    const std::uint8_t overfull[8] = {10, 0, 0, 0, 11, 0, 0, 0};
    const std::uint8_t negative[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    EXPECT_EQ(loaded.Load(overfull, overfull + 8), nullptr);
    EXPECT_EQ(loaded.Load(negative, negative + 8), nullptr);
    EXPECT_EQ(loaded.Load(record, record + 4), nullptr);
    EXPECT_EQ(loaded.m_nCurrent, 1250);
}

TEST_F(ProgressMeter, TheBackgroundCoversEverySegmentAndTheLight)
{
    const CSpriteFrame* background = meter.m_pImageSet->GetImage(0);
    // Compares rectangles relative to the meter's position: a frame's left edge is its offset
    // minus its hot spot, and the background sits at offset 0.
    const auto inside = [&](int offsetX, const CSpriteFrame* frame) {
        const int left = offsetX - frame->m_nHotX, top = -frame->m_nHotY;
        return left >= -background->m_nHotX && left + frame->m_nWidth <= background->m_nWidth - background->m_nHotX &&
               top >= -background->m_nHotY && top + frame->m_nHeight <= background->m_nHeight - background->m_nHotY;
    };
    for (int segment = 1; segment <= CProgressMeter::kSegments; ++segment)
        EXPECT_TRUE(inside(-16 + segment, meter.m_pImageSet->GetImage(1))) << segment;
    EXPECT_TRUE(inside(18, meter.m_pImageSet->GetImage(2)));
}
