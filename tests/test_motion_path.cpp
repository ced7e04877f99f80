/*
 * Checks where an object is at a given time on three kinds of path: an arc between two points, a
 * list of timed keys, and a straight run that speeds up, cruises and brakes. A path is set up
 * first and then asked for a time. The arc rounds to whole numbers, while the other two work in
 * doubles. The keyframe path also remembers its loop offset and whether it has ended, so its times
 * are passed in rising order.
 */
#include <gtest/gtest.h>

#include "sprites/MotionPath.h"

#include <climits>
#include <cmath>

namespace {

// The arc starts at 1000 and lasts 2000, so time 2000 is the middle: x is halfway from 0 to 200,
// and y is the start height 100 plus the rise of 50.
TEST(ArcPath, LevelArcPeaksAtHalfTimeAndEndsOnTarget)
{
    CArcPath arc;
    arc.Init(1000, 0, 100, 200, 100, 2000, 50, 0, false, false);
    int x = 0, y = 0;
    ASSERT_TRUE(arc.Evaluate(2000, x, y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 150);  // y grows upward: the top is the rise above the start
    ASSERT_TRUE(arc.Evaluate(3000, x, y));
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 100);
}

// Time 500 is half a duration before the start. Unclamped, x runs back to -50 and the curve drops
// below its starting height; clamped, the object waits at the start and later rests on the target.
TEST(ArcPath, ClampsOrExtrapolatesOutsideItsTime)
{
    CArcPath free, clamped;
    free.Init(1000, 0, 0, 100, 0, 1000, 40, 0, false, false);
    clamped.Init(1000, 0, 0, 100, 0, 1000, 40, 0, true, true);
    int x = 0, y = 0;
    ASSERT_TRUE(free.Evaluate(500, x, y));
    EXPECT_EQ(x, -50);
    EXPECT_LT(y, 0);
    ASSERT_TRUE(clamped.Evaluate(500, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    ASSERT_TRUE(clamped.Evaluate(9000, x, y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 0);
}

// The reference x of 50 lies halfway along, so the arc behaves as if it had begun half a duration,
// 500, earlier.
TEST(ArcPath, ReferencePointShiftsTheTimeOrigin)
{
    CArcPath arc;
    arc.Init(0, 0, 0, 100, 0, 1000, 10, 50, false, false);
    int x = 0, y = 0;
    ASSERT_TRUE(arc.Evaluate(0, x, y));
    EXPECT_EQ(x, 50) << "at the start time the object is already at the reference point";
}

// Covers a path with no horizontal distance and one with no duration, where a plain division by
// either would fail. The vertical arc still reaches its rise of 30 at half time; the instant one
// is on its target at once.
TEST(ArcPath, DegenerateArcsGiveDefinedPositions)
{
    int x = 0, y = 0;
    CArcPath vertical;
    vertical.Init(0, 10, 0, 10, 0, 1000, 30, 10, false, false);
    ASSERT_TRUE(vertical.Evaluate(500, x, y));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 30);

    CArcPath instant;
    instant.Init(0, 0, 0, 100, 20, 0, 30, 0, false, false);
    ASSERT_TRUE(instant.Evaluate(0, x, y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 20);

    // Converting a NaN or an out-of-range double to int is undefined in C++, so PathToInt maps NaN
    // to 0 and stops at the int limits. Other values lose their fraction toward zero.
    EXPECT_EQ(PathToInt(std::nan("")), 0);
    EXPECT_EQ(PathToInt(1e300), INT_MAX);
    EXPECT_EQ(PathToInt(-1e300), INT_MIN);
    EXPECT_EQ(PathToInt(-2.7), -2);

    CArcPath unset;
    EXPECT_FALSE(unset.Evaluate(0, x, y));
}

// Keys may be added out of order, here 1000 before 0, but a time can be used once. Time 250 is a
// quarter of the way to (100, 40), giving (25, 10). At 1250 the loop offset grows to 1000, which
// leads back to the same point.
TEST(KeyframePath, InterpolatesLoopsAndEnds)
{
    CKeyframePath path;
    ASSERT_TRUE(path.Init(0, 0, true, 4));
    ASSERT_TRUE(path.AddKey(1000, 100, 40));
    ASSERT_TRUE(path.AddKey(0, 0, 0));
    EXPECT_FALSE(path.AddKey(1000, 5, 5)) << "a key time that exists";
    double x = 0, y = 0;
    ASSERT_TRUE(path.Evaluate(250.0, x, y));
    EXPECT_DOUBLE_EQ(x, 25);
    EXPECT_DOUBLE_EQ(y, 10);
    ASSERT_TRUE(path.Evaluate(1250.0, x, y));
    EXPECT_DOUBLE_EQ(x, 25);
    EXPECT_DOUBLE_EQ(path.GetLoopOffset(), 1000);

    // Key times count from the path's start at 100, so the keys fall at 100 and 110. Before them
    // the first key holds; after them the last one does, and the path has ended.
    CKeyframePath once;
    ASSERT_TRUE(once.Init(100, 0, false, 2));
    ASSERT_TRUE(once.AddKey(0, 1, 2));
    ASSERT_TRUE(once.AddKey(10, 3, 4));
    EXPECT_FALSE(once.AddKey(20, 0, 0)) << "full";
    ASSERT_TRUE(once.Evaluate(50.0, x, y));
    EXPECT_DOUBLE_EQ(x, 1) << "before the first key";
    ASSERT_TRUE(once.Evaluate(500.0, x, y));
    EXPECT_DOUBLE_EQ(x, 3);
    EXPECT_TRUE(once.HasEnded());
}

// A single key gives a loop of no length, which could never catch up with a late time by adding
// it. Evaluate must still return, with that key's position. Room for zero keys is refused.
TEST(KeyframePath, LoopWithOneKeyEnds)
{
    CKeyframePath path;
    ASSERT_TRUE(path.Init(0, 0, true, 1));
    ASSERT_TRUE(path.AddKey(10, 7, 8));
    double x = 0, y = 0;
    ASSERT_TRUE(path.Evaluate(1e6, x, y));
    EXPECT_DOUBLE_EQ(x, 7);
    EXPECT_FALSE(CKeyframePath().Init(0, 0, false, 0));
}

TEST(CruisePath, AcceleratesCruisesAndBrakes)
{
    CCruisePath path;
    // From 0 at rest, accelerate at 2 to speed 10, brake at -5 to rest at 100.
    path.Setup(0, 0, 0, 2, 10, 100, 0, -5);
    EXPECT_DOUBLE_EQ(path.Value(5), 25);   // end of acceleration
    EXPECT_DOUBLE_EQ(path.Value(7), 45);   // cruising
    EXPECT_DOUBLE_EQ(path.EndTime(), 13.5);  // 5 s up, 6.5 s cruising, 2 s braking
    EXPECT_DOUBLE_EQ(path.Value(12.5), 97.5);
    EXPECT_DOUBLE_EQ(path.Value(13.5), 100);
    EXPECT_DOUBLE_EQ(path.Value(20), 100);

    CCruisePath instant;
    // Starts at time 1 already at speed 4, so one second later the value is 4. Reset then brings
    // the value back to 0.
    instant.Setup(1, 0, 0, 0, 4, 40, 4, 0);
    EXPECT_DOUBLE_EQ(instant.Value(2), 4) << "no acceleration: cruising at once";
    EXPECT_TRUE(instant.Reset());
    EXPECT_DOUBLE_EQ(instant.Value(2), 0);
}

}  // namespace
