// The sprite grids of a map layer: cell sizes, buckets, and the sprites they hold for the
// manager.
#include <gtest/gtest.h>

#include "sprites/SpriteGrid.h"
#include "support/sprite_world.h"

using testing_support::SpriteWorld;

namespace {

// Checks how map sprites are sorted into grid cells and how a set of three grids shares sprites
// with the manager. Sprites are made unlisted, so the manager owns them but does not keep them in
// its list. Adding one to the grid set chooses a grid by class flag, stores the unique id in a
// bucket and registers that id for lookup. Clearing the set deletes its sprites through the
// manager.
class SpriteGridTest : public ::testing::Test {
protected:
    SpriteGridTest() { world.logics.Register(DoNothing, "Idle", 0); }

    // A sprite the manager owns but does not list, as the map loader makes them.
    CSprite* MakeUnlisted(std::int32_t x, std::int32_t y, std::uint32_t flags = 0)
    {
        auto sprite = std::make_unique<CSprite>(&world.sprites, 9, static_cast<std::int32_t>(flags | kSpriteUnlisted));
        if (!sprite->Init(x, y, 0, *world.logics.Find("Idle")))
            return nullptr;
        // Taken before the move, since the unique_ptr is empty afterwards; it stays usable because
        // the manager keeps the object.
        CSprite* made = sprite.get();
        return world.sprites.AddSprite(std::move(sprite)) ? made : nullptr;
    }

    SpriteWorld world;
    // Indexed by grid: 0 for sprites without a class flag, 1 and 2 for the two flags.
    const std::array<SIZE, 3> cells{SIZE{500, 250}, SIZE{1000, 1000}, SIZE{250, 125}};
    const std::array<SIZE, 3> activity{SIZE{1600, 1200}, SIZE{2560, 1920}, SIZE{768, 576}};
};

TEST_F(SpriteGridTest, CellsRoundDownToPowersOfTwo)
{
    CSpriteGrid grid;
    ASSERT_TRUE(grid.Init(0, 0, 999, 499, 500, 250));
    EXPECT_EQ(grid.CellWidth(), 256);
    EXPECT_EQ(grid.CellHeight(), 128);
    EXPECT_EQ(grid.Columns(), 4);
    EXPECT_EQ(grid.Rows(), 4);
    // Column 300 / 256 = 1 and row 130 / 128 = 1 give bucket 1 * 4 + 1 = 5.
    EXPECT_EQ(grid.BucketOf(300, 130), 5);
    EXPECT_EQ(grid.BucketOf(999, 499), 15);
    // The grid spans whole cells, 4 * 256 = 1024, so x = 1024 is the first column outside.
    EXPECT_EQ(grid.BucketOf(1024, 0), -1);
    EXPECT_EQ(grid.BucketOf(-1, 0), -1);

    EXPECT_FALSE(grid.Init(0, 0, 100, 100, 0, 10));
    EXPECT_FALSE(grid.Init(0, 0, 0x7FFFFFFF, 0x7FFFFFFF, 1, 1));  // far too many cells
    // A failed Init also discards the valid layout from the first call.
    EXPECT_FALSE(grid.IsValid());
}

TEST_F(SpriteGridTest, SpritesGoToTheGridOfTheirClassAndTheRegistry)
{
    CSpriteGridSet set;
    ASSERT_TRUE(set.Init(&world.sprites, RECT{0, 0, 999, 499}, cells, activity));
    CSprite* plain = MakeUnlisted(300, 130);
    CSprite* large = MakeUnlisted(10, 10, kSpriteGridClass1);
    CSprite* small = MakeUnlisted(10, 10, kSpriteGridClass2);
    CSprite* outside = MakeUnlisted(2000, 10);
    ASSERT_TRUE(plain && large && small && outside);
    EXPECT_TRUE(set.Add(*plain));
    EXPECT_TRUE(set.Add(*large));
    EXPECT_TRUE(set.Add(*small));
    EXPECT_FALSE(set.Add(*outside));

    ASSERT_EQ(set.Grid(0).Count(), 1);
    EXPECT_EQ(set.Grid(0).Bucket(5).front().nUid, plain->m_nUid);
    EXPECT_EQ(set.Grid(1).Count(), 1);
    EXPECT_EQ(set.Grid(2).Count(), 1);
    EXPECT_EQ(world.sprites.FindRegistered(plain->m_nUid), plain);
    // A sprite that fits no cell is not registered either, so a refused Add leaves no trace.
    EXPECT_EQ(world.sprites.FindRegistered(outside->m_nUid), nullptr);
    EXPECT_EQ(world.sprites.ListedCount(), 0u);
}

TEST_F(SpriteGridTest, ClearAllDeletesTheGridSpritesOnly)
{
    CSpriteGridSet set;
    ASSERT_TRUE(set.Init(&world.sprites, RECT{0, 0, 999, 499}, cells, activity));
    // Stands inside the grid's area but was never added, so clearing must spare it.
    CSprite* listed = world.sprites.CreateSprite(1, 0, 0, 0, "Idle", 0);
    EXPECT_EQ(set.ClearAll(), 0);
    EXPECT_EQ(world.sprites.ListedCount(), 1u);

    CSprite* placed = MakeUnlisted(400, 400);
    ASSERT_TRUE(placed && set.Add(*placed));
    // Saved first, because the sprite is gone after ClearAll and its pointer must not be read.
    const std::int32_t uid = placed->m_nUid;
    EXPECT_EQ(set.ClearAll(), 1);
    EXPECT_EQ(world.sprites.FindRegistered(uid), nullptr);
    EXPECT_EQ(world.sprites.FindRegistered(listed->m_nUid), listed);
    EXPECT_EQ(set.Grid(0).Count(), 0);
}

}  // namespace
