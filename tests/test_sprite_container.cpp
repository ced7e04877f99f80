// Sprite containers and the number sprite: children, their Logics and drawing, and the glyph
// layout of numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/DDrawMgr/Dirsurf.h"
#include "libs/DDrawMgr/ddrawmgr.h"
#include "sprites/SpriteContainer.h"
#include "support/sprite_world.h"

using testing_support::SpriteWorld;

namespace {

// Builds containers and number sprites in a fresh SpriteWorld and checks who owns their children,
// when their Logics are called, and which glyph frames a number shows and where. The fixture
// registers the Logics and a digit set before a test body runs, because creation looks both up by
// name. The callbacks are plain functions, so they report through this file-wide counter, which
// the fixture zeroes for each test. Number tests read the children directly and count a glyph as
// shown when its hidden flag is clear. A derived fixture adds a display and a small memory page
// for the case that checks pixels.
int g_childCalls = 0;

// Deletes the sprite from inside its own callback and does not touch it afterwards, since the
// pointer is dead by then. With kSpriteRunAtCreation this happens before the create call has
// returned.
int SelfDeletingLogic(CSprite* sprite)
{
    sprite->Manager()->DeleteSprite(sprite);
    return 1;
}

// Serves containers and children alike, so a count can mix both; the tests reset it where they
// need to tell them apart.
int CountingLogic(CSprite*)
{
    ++g_childCalls;
    return 1;
}

class ContainerTest : public ::testing::Test {
protected:
    ContainerTest()
    {
        // The counter outlives the fixture object, so a value from an earlier test would carry
        // over without this.
        g_childCalls = 0;
        world.logics.Register(CountingLogic, "Counting", 0);
        world.logics.Register(SelfDeletingLogic, "SelfDeleting", 0);
        // Digits 0..9, 'S' (10) and ',' (11), each 10 wide except the 4-wide ','.
        CImageSet* set = world.MakeSet("GAME_DIGITS", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
        // The narrow comma makes a wrong layout step visible: digit to digit is 10 pixels, but
        // digit to comma is 5 + 2 = 7.
        set->GetImage(11)->SetSize(4, 10);
    }

    // Takes flags before width and spacing, while Create wants them last. The expected glyph
    // positions in the layout test are counted from x = 400.
    CSpriteNum* MakeNumber(std::int32_t value, std::uint32_t flags, std::int32_t width = 0, std::int32_t spacing = 0)
    {
        return CSpriteNum::Create(world.sprites, 77, value, "GAME_DIGITS", 400, 300, 5, width, spacing, flags);
    }

    // The frames of the shown glyphs and their x positions.
    static std::vector<std::pair<std::int32_t, std::int32_t>> Shown(const CSpriteNum& number)
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> glyphs;
        // Children are read in their stored order, which for a number is the order of its
        // characters from left to right.
        for (const auto& child : number.Children())
            if (!(child->m_nRenderFlags & kRenderHidden))
                glyphs.push_back({child->m_nFrame, child->m_nX});
        return glyphs;
    }
    // Drops the positions for tests that care about the characters and not the layout.
    static std::vector<std::int32_t> ShownFrames(const CSpriteNum& number)
    {
        std::vector<std::int32_t> frames;
        for (const auto& [frame, x] : Shown(number))
            frames.push_back(frame);
        return frames;
    }

    SpriteWorld world;
};

TEST_F(ContainerTest, ChildrenAreOwnedNotListedAndRunOnRequest)
{
    CSpriteContainer* container = CreateContainer(world.sprites, 2001, 10, 20, 10, "Counting", 0);
    // The container was made without kSpriteRunAtCreation, so the counter is still zero here; the
    // single call counted below comes from the second child.
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetType(), kTypeSpriteContainer);
    ASSERT_NE(container->CreateChildByName(1, 0, 0, 0, "Counting", 0), nullptr);
    ASSERT_NE(container->CreateChildByName(2, 0, 0, 0, "Counting", kSpriteRunAtCreation), nullptr);
    EXPECT_EQ(g_childCalls, 1);
    // An unknown Logic name gives no child at all, which the result of 2 from RunChildLogics
    // confirms further down.
    EXPECT_EQ(container->CreateChildByName(3, 0, 0, 0, "Unknown", 0), nullptr);
    EXPECT_EQ(world.sprites.ListedCount(), 1u);
    EXPECT_EQ(world.sprites.FindById(2001), nullptr);  // lookups by id pass over containers

    g_childCalls = 0;
    EXPECT_EQ(container->RunChildLogics(), 2);
    EXPECT_EQ(g_childCalls, 2);
    // The count goes from 2 to 3: one call for the container and none for its two children, which
    // run when RunChildLogics is called.
    world.Step(16);  // the manager runs the container's own Logic only
    EXPECT_EQ(g_childCalls, 3);

    // A second Init starts the container afresh and drops the children it had.
    ASSERT_TRUE(container->Init(0, 0, 0, *world.logics.Find("Counting")));
    EXPECT_TRUE(container->Children().empty());
}

// The Logic runs inside CreateContainer, so the caller would receive a dangling pointer if
// creation did not notice the deletion and return null.
TEST_F(ContainerTest, ContainerThatDeletesItselfInItsFirstCallIsNotHandedOut)
{
    EXPECT_EQ(CreateContainer(world.sprites, 2001, 0, 0, 0, "SelfDeleting", kSpriteRunAtCreation), nullptr);
    EXPECT_EQ(world.sprites.ListedCount(), 0u);
}

// Members of this class are destroyed before those of the base, so the display would go before the
// world. TearDown therefore empties sprites and image sets while the display still exists.
class ContainerDrawTest : public ContainerTest {
protected:
    void SetUp() override
    {
        // This work sits in SetUp because the fatal ASSERT macros return from the enclosing
        // function and cannot be used in a constructor.
        ASSERT_EQ(mgr.Init(nullptr, 0, 0, 0, 0, DDSCL_NORMAL), 1);
        page = mgr.CreateSystemMemorySurface(16, 16, 0, 0, kNoColorKey);
        auto dot = std::make_unique<CSpriteFrame>();
        ASSERT_EQ(dot->CreateBlank(mgr, 2, 2, false, true), 1);
        dot->Surface()->Fill(0xF800);
        // The set takes over the frame, stored under number 1, the number the test later asks for.
        ASSERT_NE(world.imageSets.GetOrCreate("GAME_DOT")->StoreFrame(std::move(dot), 1), nullptr);
    }
    void TearDown() override
    {
        world.sprites.RemoveAll();
        world.imageSets.Clear();  // the frames' surfaces go back to the display first
        mgr.Release(1);
    }
    // Joins two bytes, low byte first, so 0xF800 lies in memory as 00 F8. Rows are stepped by the
    // pitch, which may be larger than 32 bytes. Coordinates are not checked and must stay within 0
    // to 15.
    std::uint16_t At(int x, int y) const
    {
        const BYTE* p = page->MainSurface()->Pixels() + y * page->MainSurface()->Pitch() + x * 2;
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }

    DirectDrawMgr mgr;
    CDirSurf* page = nullptr;
};

TEST_F(ContainerDrawTest, DrawsItsChildrenNotItself)
{
    CSpriteContainer* container = CreateContainer(world.sprites, 1, 12, 12, 0, "Counting", 0);
    ASSERT_NE(container, nullptr);
    // The container gets a picture of its own, so the empty pixel at (12, 12) proves that it is
    // not drawn.
    container->SetImageSetFrame("GAME_DOT", 1);
    // The children cover pixels 2 to 3 and 6 to 7 on both axes, which leaves (4, 4) empty between
    // them.
    for (std::int32_t at : {3, 7}) {
        CSprite* child = container->CreateChildByName(2, at, at, 0, "Counting", 0);
        ASSERT_NE(child, nullptr);
        child->SetImageSetFrame("GAME_DOT", 1);
    }
    world.sprites.DrawAll(page);
    EXPECT_EQ(At(2, 2), 0xF800);  // hot spot (1, 1)
    EXPECT_EQ(At(3, 3), 0xF800);
    EXPECT_EQ(At(6, 6), 0xF800);
    EXPECT_EQ(At(4, 4), 0);
    EXPECT_EQ(At(12, 12), 0);
}

TEST_F(ContainerTest, UnregisteredContainerLogicMakesNothing)
{
    EXPECT_EQ(CreateContainer(world.sprites, 1, 0, 0, 0, "Unknown", 0), nullptr);
    EXPECT_EQ(world.sprites.ListedCount(), 0u);
}

TEST_F(ContainerTest, NumberSpriteIsListedWithSixteenHiddenGlyphs)
{
    CSpriteNum* number = MakeNumber(42, 0);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->m_nId, 77);
    // All sixteen glyph children exist whatever the value is; for 42, fourteen of them stay
    // hidden.
    EXPECT_EQ(number->Children().size(), 16u);
    EXPECT_EQ(world.sprites.ListedCount(), 1u);
    EXPECT_EQ(world.sprites.FindById(77), nullptr);
    EXPECT_EQ(ShownFrames(*number), (std::vector<std::int32_t>{4, 2}));
    EXPECT_NE(world.logics.Find(CSpriteNum::kParentLogic), nullptr);
    EXPECT_NE(world.logics.Find(CSpriteNum::kDigitLogic), nullptr);
}

TEST_F(ContainerTest, FailedNumberCreationLeavesNothingInTheManager)
{
    EXPECT_EQ(CSpriteNum::Create(world.sprites, 77, 1, "GAME_MISSING", 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(CSpriteNum::Create(world.sprites, 77, 1, "", 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(world.sprites.ListedCount(), 0u);
    // A half-built sprite left behind would be run by this update.
    world.Step(16);
}

// One row of the table below. The expected frames run from left to right; 10 is 'S', 11 is ',' and
// -1 is a shown child whose character has no glyph.
struct NumberCase {
    const char* name;
    std::int32_t value;
    std::uint32_t flags;
    std::int32_t width;
    std::vector<std::int32_t> frames;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NumberCase. Failures then print the case name and not raw bytes.
void PrintTo(const NumberCase& c, std::ostream* out)
{
    *out << c.name;
}

class NumberGlyphsTest : public ContainerTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberGlyphsTest, ShowsTheGlyphs)
{
    const NumberCase& c = GetParam();
    CSpriteNum* number = MakeNumber(c.value, c.flags, c.width);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(ShownFrames(*number), c.frames);
}

// Padding needs both the flag and a width: 42 at width 5 becomes 00042 with the flag and stays 42
// without it. The last case asks for 17 zeros, but there are only 16 children to show them. Case
// names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberGlyphsTest,
    ::testing::Values(NumberCase{"Plain", 42, 0, 0, {4, 2}}, NumberCase{"ZeroPadded", 42, CSpriteNum::kZeroPadded, 5, {0, 0, 0, 4, 2}},
                      NumberCase{"WidthWithoutPadding", 42, 0, 5, {4, 2}}, NumberCase{"Zero", 0, 0, 0, {0}},
                      NumberCase{"Thousands", 1234567, CSpriteNum::kThousands, 0, {1, 11, 2, 3, 4, 11, 5, 6, 7}},
                      NumberCase{"TrailingS", 3, CSpriteNum::kTrailingS, 0, {3, 10}},
                      NumberCase{"MinusShowsNothing", -5, 0, 0, {-1, 5}}, NumberCase{"Hidden", 42, CSpriteNum::kHidden, 0, {}},
                      NumberCase{"SeventeenCharactersShowSixteen", 0, CSpriteNum::kZeroPadded, 17,
                                 std::vector<std::int32_t>(16, 0)}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

TEST_F(ContainerTest, GlyphsAreCentredAroundTheirPositions)
{
    // Left: the first glyph's centre at x; each step is half of this glyph and half of the next.
    CSpriteNum* left = MakeNumber(1234, CSpriteNum::kThousands);
    ASSERT_NE(left, nullptr);
    using Glyphs = std::vector<std::pair<std::int32_t, std::int32_t>>;
    // For "1,234" the centres are 400, then 400 + 5 + 2 = 407, 407 + 2 + 5 = 414, and from there
    // steps of 10.
    EXPECT_EQ(Shown(*left), (Glyphs{{1, 400}, {11, 407}, {2, 414}, {3, 424}, {4, 434}}));

    // Right-aligned: the last glyph's centre lands at x.
    CSpriteNum* right = MakeNumber(12, CSpriteNum::kRightAligned);
    EXPECT_EQ(Shown(*right), (Glyphs{{1, 390}, {2, 400}}));

    // Centred: total 30, first glyph 10 wide: x + 5 - 15.
    CSpriteNum* centred = MakeNumber(123, CSpriteNum::kCentred);
    EXPECT_EQ(Shown(*centred), (Glyphs{{1, 390}, {2, 400}, {3, 410}}));

    // The widths add up as 10 + 4 + 10.
    EXPECT_EQ(centred->TextWidth("1,2"), 24);
    CSpriteNum* spaced = MakeNumber(1, 0, 0, 3);
    // The spacing of 3 is part of each character's width: 10 + 3.
    EXPECT_EQ(spaced->CharWidth('7'), 13);
    EXPECT_EQ(spaced->CharWidth('-'), 13);  // other characters take the width of glyph 0
}

TEST_F(ContainerTest, GlyphsLetGoOfADeletedSet)
{
    CSpriteNum* number = MakeNumber(42, 0);
    ASSERT_NE(number, nullptr);
    // The glyphs must lose both the set and the frame image, or the next layout or draw would
    // follow pointers to freed memory.
    ASSERT_TRUE(world.imageSets.RemoveSet("GAME_DIGITS"));
    for (const auto& child : number->Children()) {
        EXPECT_EQ(child->m_pImageSet, nullptr);
        EXPECT_EQ(child->m_pFrameImage, nullptr);
    }
    world.Step(16);  // lays out again without a set
    EXPECT_EQ(number->CharWidth('4'), 0);
}

TEST_F(ContainerTest, NewValueShowsAfterTheNextUpdate)
{
    CSpriteNum* number = MakeNumber(5, 0);
    ASSERT_NE(number, nullptr);
    // The id is kept so that the sprite can be looked up again after the update, before the
    // pointer is used.
    const std::int32_t uid = number->m_nUid;
    number->SetValue(67);
    // SetValue leaves the glyphs alone; they are laid out again when the number's Logic runs.
    EXPECT_EQ(ShownFrames(*number), std::vector<std::int32_t>{5});
    world.Step(16);
    ASSERT_EQ(world.sprites.FindRegistered(uid), number);
    EXPECT_EQ(ShownFrames(*number), (std::vector<std::int32_t>{6, 7}));
    EXPECT_EQ(number->m_pLogic->m_nEvent, CSpriteNum::kRunning);
    EXPECT_TRUE(number->m_nFormat & CSpriteNum::kStarted);

    // Alpha reaches all children at once, hidden ones included, without waiting for an update.
    number->SetAlpha(true, 200);
    for (const auto& child : number->Children()) {
        EXPECT_TRUE(child->m_nRenderFlags & kRenderTranslucent);
        EXPECT_EQ(child->m_nAlpha, 200);
    }
    number->SetAlpha(false, 0);
    EXPECT_FALSE(number->Children().front()->m_nRenderFlags & kRenderTranslucent);
}

}  // namespace
