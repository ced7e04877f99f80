// Screen transitions and the level-change swap: what each transition presents (every pixel,
// nothing outside the page), how long it takes on the tick clock, and the row copies, the
// cross-fade and the wiper on the work surfaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "app/AppGlobals.h"
#include "game/GameCommands.h"
#include "game/ScreenSwap.h"
#include "game/Transitions.h"
#include "gui/DialogPainter.h"
#include "libs/DDrawMgr/DisplayPages.h"
#include "libs/DDrawMgr/Dirsurf.h"
#include "platform/random.h"
#include "platform/timer.h"
#include "sprites/SpriteMgr.h"
#include "support/game_host.h"
#include "support/surface_fixture.h"

namespace {

// Records every presented rectangle and how often each pixel was presented.
class RecordedPresents {
public:
    // The callback holds this object's address, so the recorder has to stay where it was built
    // while it is installed.
    RecordedPresents()
    {
        SetTransitionPresenter([this](const RECT& r) { rects.push_back(r); });
    }
    // Clears the shared presenter, whichever one is set at that moment, so recorders must not
    // overlap: the first to end would silence the other.
    ~RecordedPresents() { SetTransitionPresenter({}); }

    bool AllInsidePage() const
    {
        // Right and bottom are exclusive, so 800 and 600 are legal edges. An empty or inverted
        // rectangle fails too, even when it lies on the page.
        for (const RECT& r : rects)
            if (r.left < 0 || r.top < 0 || r.right > 800 || r.bottom > 600 || r.left >= r.right || r.top >= r.bottom)
                return false;
        return true;
    }
    // Pixels of the page never presented.
    int Uncovered() const
    {
        std::vector<std::uint8_t> covered(800 * 600, 0);
        // Each rectangle is clipped to the page before marking, so a stray one cannot write
        // outside the vector; AllInsidePage is what reports it.
        for (const RECT& r : rects)
            for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, 600); ++y)
                for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, 800); ++x)
                    covered[static_cast<std::size_t>(y * 800 + x)] = 1;
        int missing = 0;
        for (std::uint8_t c : covered)
            missing += c == 0;
        return missing;
    }

    // In order of presentation, with repeats kept, so the size is also the number of presents.
    std::vector<RECT> rects;
};

class Transitions : public ::testing::Test {
protected:
    // The start value lies 256 ms before the wrap, so a 500 ms run passes through zero.
    void SetUp() override { platform::UseFakeClock(0xFFFFFF00u); }  // the counter wraps during the first run
    // The clock is process-wide, so it goes back to real time for the tests that follow.
    void TearDown() override { platform::UseRealClock(); }
};

// One row of the table; run takes the duration in milliseconds.
struct TransitionCase {
    const char* name;
    std::function<void(int)> run;
    int slowdown;  // the box shrink waits another duration after the last edge
};

// The dissolve also needs a block size, so a lambda fixes it at 40 x 30 to fit the common
// signature.
const TransitionCase kTransitions[] = {
    {"box grow", RevealBoxGrow, 1},
    {"box shrink", RevealBoxShrink, 2},
    {"split vertical", RevealSplitVertical, 1},
    {"lines vertical", RevealLinesVertical, 1},
    {"lines horizontal", RevealLinesHorizontal, 1},
    {"split horizontal", RevealSplitHorizontal, 1},
    {"dissolve", [](int ms) { RevealDissolve(40, 30, ms); }, 1},
};

TEST_F(Transitions, EachCoversThePageInsideItAndTakesItsDuration)
{
    for (const TransitionCase& transition : kTransitions) {
        // A fresh recorder for each transition, so pixels covered by the previous one cannot hide
        // a gap.
        RecordedPresents presents;
        const std::uint32_t start = GetTickCount();
        transition.run(500);
        // Unsigned subtraction stays right across the wrap: from 0xFFFFFF00 to 0x000000F4 gives
        // 0x1F4, which is 500.
        const std::uint32_t took = GetTickCount() - start;
        EXPECT_TRUE(presents.AllInsidePage()) << transition.name;
        EXPECT_EQ(presents.Uncovered(), 0) << transition.name;
        EXPECT_GE(took, 500u * transition.slowdown) << transition.name;
        // Allows up to 120 ms of overrun past the nominal time; the box shrink, with slowdown 2,
        // must land within 1000 to 1120 ms.
        EXPECT_LE(took, 500u * transition.slowdown + 120) << transition.name;
    }
}

TEST_F(Transitions, NoDurationPresentsNothing)
{
    for (const TransitionCase& transition : kTransitions) {
        RecordedPresents presents;
        const std::uint32_t start = GetTickCount();
        transition.run(0);
        EXPECT_TRUE(presents.rects.empty()) << transition.name;
        // The fake clock must not have moved either, so a zero duration returns without waiting.
        EXPECT_EQ(GetTickCount(), start) << transition.name;
    }
    RecordedPresents presents;
    // The duration is valid here, so only the block width can stop the presents: zero, or 900 on a
    // page 800 wide.
    RevealDissolve(0, 30, 500);
    RevealDissolve(900, 30, 500);
    EXPECT_TRUE(presents.rects.empty()) << "no blocks";
}

TEST_F(Transitions, TheDissolvePresentsEveryBlockOnce)
{
    SRand(3);
    RecordedPresents presents;
    RevealDissolve(40, 30, 500);
    // 800 / 40 gives 20 columns and 600 / 30 gives 20 rows, hence 400 blocks.
    ASSERT_EQ(presents.rects.size(), 400u);
    std::vector<int> seen(400, 0);
    for (const RECT& r : presents.rects) {
        EXPECT_EQ(r.right - r.left, 40);
        EXPECT_EQ(r.bottom - r.top, 30);
        // Row times 20 plus column: a block at left 80, top 60 counts in slot 2 * 20 + 2 = 42.
        ++seen[static_cast<std::size_t>(r.top / 30 * 20 + r.left / 40)];
    }
    for (int count : seen)
        EXPECT_EQ(count, 1);
}

TEST_F(Transitions, RandomRunsOneOfThemWholly)
{
    // The seed makes the choice repeatable. The test does not check which transition ran, only
    // that it covered the page.
    for (std::uint32_t seed = 1; seed <= 7; ++seed) {
        SRand(seed);
        RecordedPresents presents;
        RevealRandom(100);
        EXPECT_EQ(presents.Uncovered(), 0) << "seed " << seed;
    }
}

// The swap on the real pages and work surfaces.
class ScreenSwap : public testing_support::GameHost {
protected:
    // 5-6-5 pixels: the old colour has nothing in the top five bits and the new one has all 31
    // there, so a shift by 11 reads how far a fade has come.
    static constexpr DWORD kOld = 0x001F, kNew = 0xF800;

    // Order matters: the old screen is saved with CopyPreparedScreen before the new one is drawn
    // over it, then SwapNewScreen exchanges them. Each test therefore starts with the old screen
    // on the pages and the new one held back.
    void SetUp() override
    {
        GameHost::SetUp();
        CreateDialogWorkSurfaces(&root);
        ASSERT_NE(g_pDialogWorkSurface[0], nullptr);
        Back()->Fill(kOld);
        ASSERT_TRUE(CopyPreparedScreen());
        Back()->Fill(kNew);
        ASSERT_TRUE(SwapNewScreen());
    }
    void TearDown() override
    {
        // Freed while root is still set up, before the base class takes the host down.
        FreeDialogWorkSurfaces(&root);
        GameHost::TearDown();
    }
    CDirSurf* Back() const { return root.m_pDisplayPages->BackPage()->Surface(); }
    CDirSurf* Third() const { return root.m_pDisplayPages->ThirdPage()->Surface(); }
    // Rows of a page showing the new screen.
    int NewRows(CDirSurf* page) const
    {
        // Samples only column 400, which is enough because the rows are copied at full width.
        int rows = 0;
        for (int y = 0; y < 600; ++y)
            rows += testing_support::PixelAt(page, 400, y) == kNew;
        return rows;
    }
};

TEST_F(ScreenSwap, SwapPutsTheOldScreenBackAndRowsUncoverTheNewOne)
{
    EXPECT_EQ(NewRows(Back()), 0);
    EXPECT_EQ(NewRows(Third()), 0);
    // Reversed, negative, ending past row 599, and wholly below the page: each is refused
    // outright, not clipped.
    const int refused[][2] = {{10, 5}, {-1, 5}, {0, 600}, {600, 600}};
    for (const auto& rows : refused) {
        CopyNewScreenRows(rows[0], rows[1]);
        EXPECT_EQ(NewRows(Back()), 0) << rows[0] << ".." << rows[1];
    }
    // Both ends are inclusive, so 599..599 is one row and 0..9 is ten, 11 in total.
    CopyNewScreenRows(599, 599);
    CopyNewScreenRows(0, 9);
    EXPECT_EQ(NewRows(Back()), 11);
    EXPECT_EQ(NewRows(Third()), 11);
}

TEST_F(ScreenSwap, CrossFadeRunsItsDurationFromOldToNew)
{
    {
        // The inner scope ends this recorder before the next presenter is set; its destructor
        // would otherwise remove that one.
        RecordedPresents presents;
        CrossFade(0);
        EXPECT_TRUE(presents.rects.empty());
    }
    std::vector<std::uint16_t> firstColumn;
    // Reads the back page during each present, since the blended frame is gone once CrossFade
    // returns.
    SetTransitionPresenter([&](const RECT&) { firstColumn.push_back(static_cast<std::uint16_t>(testing_support::PixelAt(Back(), 0, 0))); });
    const std::uint32_t start = GetTickCount();
    CrossFade(250);
    SetTransitionPresenter({});
    EXPECT_GE(GetTickCount() - start, 250u);
    // Has to be fatal, because front and back below need a non-empty vector.
    ASSERT_GT(firstColumn.size(), 50u) << "as many frames as fit";
    EXPECT_EQ(firstColumn.front() >> 11, 0) << "the first frame shows nothing of the new screen";
    EXPECT_GT(firstColumn.back() >> 11, 24) << "the last frames nearly all of it";
    EXPECT_EQ(testing_support::PixelAt(Back(), 0, 0), kOld) << "the caller redraws the new screen";
}

TEST_F(ScreenSwap, AWiperPastItsEndUncoversEverythingAtOnce)
{
    CSprite* wiper = root.m_pSpriteMgr->CreateSprite(1, 0, 0, 100, "WiperLogic", kSpriteRunAtCreation);
    ASSERT_NE(wiper, nullptr);
    // The clock jumps far ahead so that a single frame finds the wiper past its end.
    g_nGameClock += 5000;
    Frame();
    EXPECT_EQ(NewRows(Back()), 600);
    EXPECT_EQ(NewRows(Third()), 600);
    // Finishing posts exactly one command, and the sprite is gone after the same frame.
    EXPECT_EQ(TakeCommands(), (std::vector<std::pair<int, LPARAM>>{{CMD_PHASEAFTERSIGN, 3}}));
    EXPECT_EQ(root.m_pSpriteMgr->FindById(1), nullptr);
}

TEST_F(ScreenSwap, AWiperUncoversRowByRow)
{
    root.m_pSpriteMgr->CreateSprite(1, 0, 0, 100, "WiperLogic", 0);
    Frames(30);  // still in its pause
    EXPECT_EQ(NewRows(Back()), 0);
    Frames(60);
    // The exact row depends on the wiper's timing, so only a broad range is checked, along with
    // both pages agreeing.
    const int halfway = NewRows(Back());
    EXPECT_GT(halfway, 100);
    EXPECT_LT(halfway, 599);
    EXPECT_EQ(NewRows(Third()), halfway);
    // The command belongs to the end of the wipe, so none may be waiting halfway.
    EXPECT_TRUE(TakeCommands().empty());
}

}  // namespace
