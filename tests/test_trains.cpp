// Cars, trains, the track layout and the train Logics on the game host: the real archive, the
// built-in pictures, the fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "game/BlockerLayouts.h"
#include "game/GameServices.h"
#include "game/Train.h"
#include "game/TrainCar.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "platform/bytes.h"
#include "platform/trace.h"
#include "sprites/EffectsList.h"
#include "sprites/SpriteContainer.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SpriteUtil.h"
#include "support/game_host.h"
#include "support/train_world.h"

namespace {

using testing_support::TrainWorld;

// Byte offsets in a saved layout of one train whose part 1 is a car holding n pieces.
constexpr std::size_t kTrain = 16;
// The direction and the other train fields are counted from kTrain. The 16 bytes before it are the
// four 32-bit header values that LayoutRecordOf writes: train count, layout type, terrain and
// orientation.
constexpr std::size_t kTrainDirection = kTrain + 8;
constexpr std::size_t kTrainPartCount = kTrain + 24;
constexpr std::size_t kTrainCurrentPart = kTrain + 28;
constexpr std::size_t kTrainState = kTrain + 32;
// The car is part 1, so its bytes come after the train's own fields and part 0. The sum is 16 +
// 232 = 248, and it holds only while part 0 saves at a fixed size.
constexpr std::size_t kCar = kTrain + 212 + 20;
constexpr std::size_t kCarKind = kCar + 20;
constexpr std::size_t kCarPieceCount = kCar + 24;
constexpr std::size_t kCarRows = kCar + 44;
// The 128 bytes from kCarRows up to here hold the completed-row flags. The grid starts with a
// 64-byte header, which leaves 4332 - 172 - 64 = 4096 bytes of cells before the complete flag.
constexpr std::size_t kCarGrid = kCar + 172;
constexpr std::size_t kCarComplete = kCar + 4332;
// The names follow the piece records, so their offset moves with the number of pieces saved. Pass
// the count the record was written with: with 0 pieces the names start right after the complete
// flag, at kCar + 4336.
constexpr std::size_t CarNames(int pieces) { return kCar + 4336 + static_cast<std::size_t>(pieces) * CPiece::kSaveSize; }

void PutI32(std::vector<std::uint8_t>& record, std::size_t at, std::int32_t value)
{
    // A failed ASSERT leaves only this helper, not the calling test, so a bad offset is reported
    // and the record stays as it was.
    ASSERT_LE(at + 4, record.size());
    bytes::PutI32(record.data() + at, record.data() + record.size(), value);
}

class Trains : public TrainWorld {
protected:
    // A train of engine, one car and caboose, standing with its car at the station.
    CTrainCar* StationCar(int direction = TRAIN_NORTH)
    {
        // The given point is the engine's stopping place and the parts trail it 360 apart. The car
        // therefore stands at y = -150 + 360 = 210 on a north-bound train, at x = 772 - 360 = 412
        // going east and at x = 45 + 360 = 405 going west.
        g_TrackLayout.Clear();
        CTrain& train = g_TrackLayout.GetTrain(0);
        const int x = direction == TRAIN_NORTH ? 400 : direction == TRAIN_EAST ? 772 : 45;
        const int y = direction == TRAIN_NORTH ? -150 : 265;
        EXPECT_TRUE(train.Build(4, 1, direction, x, y, 3));
        return Car();
    }
    // The type is checked before the static_cast, so a missing part or one that is no car gives
    // null. After a successful load, fetch the car through here again instead of keeping a pointer
    // from before it.
    static CTrainCar* Car() { return g_TrackLayout.GetTrain(0).GetPart(1) && g_TrackLayout.GetTrain(0).GetPart(1)->GetType() == PART_CAR
                                          ? static_cast<CTrainCar*>(g_TrackLayout.GetTrain(0).GetPart(1))
                                          : nullptr; }

    // The car of StationCar emptied of its blockers, through a save record without them.
    CTrainCar* EmptyStationCar(int direction = TRAIN_NORTH)
    {
        // A fresh car comes with blockers, and these would get in the way of tests that need known
        // free cells. The record is spliced from the saved one so that piece count, row flags,
        // cells and complete flag all agree, because the loader refuses a record in which they
        // contradict each other.
        CTrainCar* car = StationCar(direction);
        const std::vector<std::uint8_t> saved = LayoutRecordOf(0);
        const int pieces = car->PieceCount();
        std::vector<std::uint8_t> empty(saved.begin(), saved.begin() + kCarRows);
        // The count must drop to zero together with the piece records, which are left out further
        // down. Otherwise the loader would read the names as pieces.
        PutI32(empty, kCarPieceCount, 0);
        empty.resize(kCarGrid, 0);  // no completed rows
        empty.insert(empty.end(), saved.begin() + kCarGrid, saved.begin() + kCarGrid + 64);  // grid header
        empty.resize(kCarComplete + 4, 0);  // empty cells, not complete
        // The tail is taken from behind the old pieces, so this needs the original piece count. It
        // lands at kCarComplete + 4, which is exactly CarNames(0), where a car without pieces has
        // its names.
        empty.insert(empty.end(), saved.begin() + CarNames(pieces), saved.end());
        EXPECT_TRUE(LoadLayout(empty));
        return Car();
    }

    // The layout saved as if it had one train in slot 0 (layout type 1).
    std::vector<std::uint8_t> LayoutRecordOf(int) const
    {
        // The buffer is deliberately far larger than one train needs, and it is cut to the bytes
        // really written once Save has returned the end position.
        std::vector<std::uint8_t> record(1 << 20);
        std::uint8_t* end = record.data() + record.size();
        std::uint8_t* pos = record.data();
        const CTrain& train = g_TrackLayout.GetTrain(0);
        // The layout type has to suit the train's direction, so a vertical train is saved under
        // type 1 and a horizontal one under type 4. The real layout's type is not used, since
        // StationCar builds its train without a Setup.
        for (std::int32_t value : {1, train.Orientation() == TRAIN_VERTICAL ? 1 : 4, static_cast<int>(TERRAIN_GRASS),
                                   train.Orientation()})
            pos = bytes::PutI32(pos, end, value);
        pos = train.Save(pos, end);
        record.resize(static_cast<std::size_t>(pos - record.data()));
        return record;
    }

    // The screen point of a cell's centre of the current car.
    static POINT CellCentre(const CTrainCar& car, int column, int row)
    {
        // The grid is centred on the car and its cells are 24 pixels wide and high, so the first
        // centre lies 12 pixels in from the edge. Column 3, for example, is centred 3 * 24 + 12 =
        // 84 pixels from the left edge.
        const CCargoGrid& grid = car.Grid();
        return POINT{car.GetX() - grid.AreaWidth() / 2 + column * 24 + 12, car.GetY() - grid.AreaHeight() / 2 + row * 24 + 12};
    }
};

// ---------------------------------------------------------------------------------------------
// Cars

TEST_F(Trains, ADroppedPieceSnapsToTheNearestCells)
{
    CTrainCar* car = EmptyStationCar();
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->PieceCount(), 0);
    // A two-cell bar: its centre lies on the boundary between its cells, so the drop point
    // rounds to the nearest boundary.
    struct Case {
        // The offset is measured from the boundary between columns 2 and 3, and the expected
        // column is the bar's left cell. The switch comes halfway to the next boundary, 12 pixels
        // away: 11 still gives column 2 and 13 gives column 3. The exact tie at 12 is not covered.
        int dx;
        int column;
    } cases[] = {{0, 2}, {5, 2}, {11, 2}, {13, 3}, {-11, 2}, {-13, 1}};
    for (const Case& c : cases) {
        std::unique_ptr<CPiece> piece = CPiece::Create(PIECE_DOUBLE);
        const POINT boundary = CellCentre(*car, 3, 4);  // between columns 2 and 3 lies x - 12
        const int x = boundary.x - 12 + c.dx;
        ASSERT_TRUE(car->CanPlacePiece(piece.get(), x, boundary.y)) << c.dx;
        // A successful PlacePiece takes the piece over and leaves the unique_ptr null, so the raw
        // pointer must be taken before the call to look at the piece afterwards. A refused drop
        // leaves the piece with the caller.
        const CPiece* placed = piece.get();
        ASSERT_TRUE(car->PlacePiece(piece, x, boundary.y, true)) << c.dx;
        EXPECT_EQ(piece, nullptr);
        EXPECT_EQ(placed->m_nColumn, c.column) << c.dx;
        EXPECT_EQ(placed->m_nRow, 4) << c.dx;
        EXPECT_EQ(car->Grid().Get(c.column, 4), PIECE_DOUBLE);
        EXPECT_EQ(car->Grid().Get(c.column + 1, 4), PIECE_DOUBLE);
        // The cells are taken now: a second drop there is refused and the piece stays out.
        std::unique_ptr<CPiece> again = CPiece::Create(PIECE_DOUBLE);
        EXPECT_FALSE(car->PlacePiece(again, x, boundary.y, true));
        EXPECT_NE(again, nullptr);
        // Each case needs free cells again. The train is rebuilt by this, so the car pointer has
        // to be replaced and the boundary is worked out anew in the next round.
        car = EmptyStationCar();
    }
    // A point far to the left of the grid gives the outside marker and is not clamped to the
    // nearest cell.
    EXPECT_EQ(car->CellAtScreen(-5000, 0), CCargoGrid::kCellOutside);
}

TEST_F(Trains, OnlyNewlyCompletedRowsCountAndThePictureUseRisesOnceAtTheSecondRow)
{
    CTrainCar* car = EmptyStationCar();
    // The count is compared with its value before the fills, so the test does not depend on
    // earlier uses of the same picture.
    const int before = g_PictureDatabase.GetEntry(car->PictureId())->m_nUseCount;
    ASSERT_TRUE(car->FillRow(0));
    EXPECT_TRUE(car->RowDone(0));
    EXPECT_EQ(car->CheckRows(true), 0) << "the row fill flagged its row itself";
    EXPECT_EQ(g_PictureDatabase.GetEntry(car->PictureId())->m_nUseCount, before);
    // Two rows at once by hand: one check reports both, and the picture counts once.
    for (int row : {1, 2})
        for (int c = 0; c < 6; ++c) {
            std::unique_ptr<CPiece> single = CPiece::Create(PIECE_SINGLE);
            const POINT at = CellCentre(*car, c, row);
            ASSERT_TRUE(car->PlacePiece(single, at.x, at.y, true));
        }
    // Placing pieces by hand does not flag a finished row; that waits for CheckRows. It returns
    // only rows that were not flagged before, so the first call gives 2 for rows 1 and 2 and the
    // second gives 0, although three rows are done by then.
    EXPECT_EQ(car->CheckRows(true), 2);
    EXPECT_EQ(car->CheckRows(true), 0);
    EXPECT_EQ(car->CountCompletedRows(), 3);
    EXPECT_TRUE(car->UseCounted());
    EXPECT_EQ(g_PictureDatabase.GetEntry(car->PictureId())->m_nUseCount, before + 1);
    // This is the fourth finished row of the same car. The use was already counted at the second
    // row, so the picture's count must stay at before + 1.
    ASSERT_TRUE(car->FillRow(5));
    EXPECT_EQ(g_PictureDatabase.GetEntry(car->PictureId())->m_nUseCount, before + 1);
    // The flashes belong to rows 0, 1, 2 and 5. No frame has run since the first fill, so none of
    // them has had time to fade.
    EXPECT_EQ(CountSpritesWithId(GameSprites(), kRowFlashSpriteId), 4) << "one flash per completed row";
    EXPECT_TRUE(car->TimerRunning()) << "placing a piece starts the car's timer";
}

TEST_F(Trains, FillOperations)
{
    struct Case {
        const char* name;
        bool (*fill)(CTrainCar&);
        // The return value does not tell whether the car was changed. FillCross(6, 0) returns
        // false for its bad column, yet row 0 is filled and flashes.
        bool result;
        int completedRows;  // of the 12 rows of a vertical car
        // A filled row raises a flash, but FillAll finishes all twelve rows without one.
        int flashes;
    } cases[] = {
        {"all", [](CTrainCar& car) { return car.FillAll(); }, true, 12, 0},
        {"row 3", [](CTrainCar& car) { return car.FillRow(3); }, true, 1, 1},
        {"column 2", [](CTrainCar& car) { return car.FillColumn(2); }, true, 0, 0},
        {"cross 2, 3", [](CTrainCar& car) { return car.FillCross(2, 3); }, true, 1, 1},
        {"row 12", [](CTrainCar& car) { return car.FillRow(12); }, false, 0, 0},
        {"column -1", [](CTrainCar& car) { return car.FillColumn(-1); }, false, 0, 0},
        {"cross with a bad column", [](CTrainCar& car) { return car.FillCross(6, 0); }, false, 1, 1},
    };
    for (const Case& c : cases) {
        CTrainCar* car = EmptyStationCar();
        // Flashes are sprites of their own and could be left over from the case before. They are
        // removed here so that the count below covers this fill alone.
        KillSpritesWithId(GameSprites(), kRowFlashSpriteId, true);
        EXPECT_EQ(c.fill(*car), c.result) << c.name;
        EXPECT_EQ(car->CountCompletedRows(), c.completedRows) << c.name;
        EXPECT_EQ(CountSpritesWithId(GameSprites(), kRowFlashSpriteId), c.flashes) << c.name;
        EXPECT_EQ(car->IsComplete(), c.completedRows == 12) << c.name;
    }
    CTrainCar* car = EmptyStationCar();
    ASSERT_TRUE(car->FillColumn(0));
    // A vertical car has 6 columns and 12 rows, 72 cells in all, and one column takes 12 of them.
    // Each row then still has five open cells, so none is finished.
    EXPECT_EQ(car->CountEmptyCells(), 72 - 12);
    EXPECT_EQ(car->CheckRows(false), 0) << "a column fills no row";
}

TEST_F(Trains, FillPercentIsZeroOnlyWhenEmptyAndHundredOnlyWhenFull)
{
    CTrainCar* car = EmptyStationCar();
    EXPECT_EQ(car->GetFillPercent(), 0);
    std::unique_ptr<CPiece> single = CPiece::Create(PIECE_SINGLE);
    POINT at = CellCentre(*car, 0, 0);
    ASSERT_TRUE(car->PlacePiece(single, at.x, at.y, true));
    // One cell of 72 is about 1.39 percent, which is shown as 1. Zero stays reserved for a car
    // with nothing in it.
    EXPECT_EQ(car->GetFillPercent(), 1);
    car->FillAll();
    EXPECT_EQ(car->GetFillPercent(), 100);

    car = EmptyStationCar();
    // Every cell but the last one, column 5 of row 11, is filled singly. This is the fullest a car
    // can be without being complete: 71 / 72 is 98.6 percent, so rounding to nearest would give 99
    // where 98 is expected.
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 6; ++c)
            if (r != 11 || c != 5) {
                single = CPiece::Create(PIECE_SINGLE);
                at = CellCentre(*car, c, r);
                ASSERT_TRUE(car->PlacePiece(single, at.x, at.y, true));
            }
    EXPECT_EQ(car->GetFillPercent(), 98);  // 71 of 72, never rounded up to full
    EXPECT_FALSE(car->IsComplete());
    EXPECT_EQ(car->CountHoles(), 1);
}

TEST_F(Trains, TheHundredAndTwentyNinthPieceIsRefusedEvenWithRoomLeft)
{
    CTrainCar* car = EmptyStationCar();
    // Developer blockers may pile up on one cell; the car's list still holds at most 128.
    int placed = 0;
    // The loop ends only because PlaceBlocker returns false once the list is full. Every blocker
    // goes on cell 0, 0, so the grid keeps plenty of free cells and the refusal further down can
    // only come from the piece limit.
    while (car->PlaceBlocker(0, 0, false, false))
        ++placed;
    EXPECT_EQ(placed, kMaxCarPieces);
    EXPECT_EQ(car->PieceCount(), kMaxCarPieces);
    std::unique_ptr<CPiece> single = CPiece::Create(PIECE_SINGLE);
    const POINT at = CellCentre(*car, 3, 3);
    EXPECT_FALSE(car->PlacePiece(single, at.x, at.y, true));
    EXPECT_NE(single, nullptr);
    // A fill cannot add pieces either, and rows it could not fill stay uncounted.
    car->FillAll();
    EXPECT_EQ(car->PieceCount(), kMaxCarPieces);
    EXPECT_EQ(car->CountCompletedRows(), 0);
    EXPECT_FALSE(car->IsComplete());
}

TEST_F(Trains, ACompleteCarSavedAndLoadedShowsItsPictureWithoutPieces)
{
    CTrainCar* car = StationCar();
    car->FillAll();
    // The picture id has to be read now, because Clear removes the car this pointer refers to.
    // Clearing before the load also makes sure that what is checked afterwards comes from the
    // record.
    const int picture = car->PictureId();
    const std::vector<std::uint8_t> record = LayoutRecordOf(0);
    g_TrackLayout.Clear();
    ASSERT_TRUE(LoadLayout(record));
    car = Car();
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(car->IsComplete());
    // A complete car is restored from its flags and its picture, so its piece list is empty while
    // all twelve rows still count as done. Code that judges fullness by PieceCount would be wrong
    // for such a car.
    EXPECT_EQ(car->PieceCount(), 0);
    EXPECT_EQ(car->CountCompletedRows(), 12);
    EXPECT_EQ(car->PictureId(), picture);
    EXPECT_EQ(CountSpritesWithId(GameSprites(), kTrainPartSpriteId), 3 + 1) << "three parts and the car number";
    // The loaded car saves the same record again.
    EXPECT_EQ(LayoutRecordOf(0).size(), record.size());
}

TEST_F(Trains, AnUnfinishedCarLoadsItsPiecesAndKeepsItsSetsApart)
{
    CTrainCar* car = StationCar();
    const int pieces = car->PieceCount();
    // The name is copied into a string, since the car it comes from is replaced by the load.
    const std::string setName = car->CarSetName();
    std::vector<std::uint8_t> record = LayoutRecordOf(0);
    ASSERT_TRUE(LoadLayout(record));
    car = Car();
    EXPECT_EQ(car->PieceCount(), pieces);
    EXPECT_NE(car->CarSetName(), setName) << "a loaded car takes fresh image-set names";
    EXPECT_NE(car->GetImageFrame(), nullptr);
}

TEST_F(Trains, ABonusRoundCarCountsDownFromTheFirstPieceAndStopsAtZero)
{
    SetLevel(3, PLAYMODE_QUORVIK);
    ASSERT_TRUE(g_LevelParams.m_nBonusRound);
    CTrainCar* car = EmptyStationCar();
    ASSERT_TRUE(IsBonusCarKind(car->Kind())) << "every car of a bonus round is a picture car";
    const auto bonusTime = static_cast<std::uint32_t>(g_LevelParams.GetBonusTimeMs());
    EXPECT_EQ(car->CarTime(), bonusTime);
    TrainFrames(5);
    EXPECT_EQ(car->CarTime(), bonusTime) << "the clock waits for the first piece";
    std::unique_ptr<CPiece> single = CPiece::Create(PIECE_SINGLE);
    const POINT at = CellCentre(*car, 0, 0);
    ASSERT_TRUE(car->PlacePiece(single, at.x, at.y, true));
    TrainFrames(5);
    // Each of the five frames advances the clock by 16 ms, so 80 ms are gone. The five frames
    // before the first piece cost nothing.
    EXPECT_EQ(car->CarTime(), bonusTime - 5 * 16);
    // The remaining time is unsigned, so subtracting past zero would wrap to a huge value. From 20
    // ms the first frame leaves 4, the second has to stop at 0 instead of taking 16 from 4, and
    // the third must keep it there.
    car->SetCarTime(20);
    TrainFrames(3);
    EXPECT_EQ(car->CarTime(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Trains

TEST_F(Trains, CompositionByDirectionAndCarCount)
{
    struct Case {
        int direction;
        // This is the count asked for: engine, cars and caboose. Horizontal trains add a box
        // between each two cars on top of it, so 5 gives 3 cars and 2 boxes, 7 parts in all. Car
        // numbers fall towards the caboose, with car 1 the last.
        int partCount;
        const char* parts;  // E engine, C car, B box, K caboose
        std::vector<int> numbers;
    } cases[] = {
        {TRAIN_NORTH, 3, "ECK", {1}},
        {TRAIN_NORTH, 5, "ECCCK", {3, 2, 1}},
        {TRAIN_EAST, 5, "ECBCBCK", {3, 2, 1}},
        {TRAIN_WEST, 4, "ECBCK", {2, 1}},
    };
    for (const Case& c : cases) {
        CTrain& train = g_TrackLayout.GetTrain(0);
        train.Clear();
        ASSERT_TRUE(train.Build(4, 2, c.direction, 0, 0, c.partCount)) << c.parts;
        std::string parts;
        std::vector<int> numbers;
        for (int i = 0; i < train.PartCount(); ++i) {
            const CTrainPart* part = train.GetPart(i);
            // Part types count from 1 in the order engine, caboose, car, box, so the type less one
            // picks the letter. A changed order of the type values would need a changed string.
            parts += "EKCB"[part->GetType() - 1];
            if (part->GetType() == PART_CAR)
                numbers.push_back(static_cast<const CTrainCar*>(part)->CarNumber());
            // This is the distance behind the engine, which stands at 0, 0. A north-bound train
            // trails towards larger y, a west-bound one towards larger x and an east-bound one
            // towards smaller x, hence the minus sign. Part 2 of an east-bound train is at x =
            // -720, which gives 720.
            const int along = c.direction == TRAIN_NORTH ? part->GetY() : c.direction == TRAIN_EAST ? -part->GetX() : part->GetX();
            EXPECT_EQ(along, 360 * i) << c.parts;
        }
        EXPECT_EQ(parts, c.parts);
        EXPECT_EQ(numbers, c.numbers) << c.parts;
        EXPECT_EQ(train.State(), TRAINSTATE_IDLE);
    }
}

TEST_F(Trains, BadPartCountsBuildNothingAndTooManyPartsStopAtTwentyFour)
{
    CTrain& train = g_TrackLayout.GetTrain(0);
    // A count of 2 leaves no room for a car between engine and caboose, and 25 is over the limit
    // of 24. Such counts are refused before any part is made.
    for (int count : {2, 25, -1}) {
        EXPECT_FALSE(train.Build(4, 1, TRAIN_NORTH, 400, 1200, count)) << count;
        EXPECT_EQ(train.PartCount(), 0) << count;
        // An index of -1 must give null, because asking for the last part of an empty train by
        // PartCount() - 1 leads to exactly this call.
        EXPECT_EQ(train.GetPart(-1), nullptr);
    }
    // Horizontal trains put boxes between the cars, so 24 parts asked for would need 45.
    EXPECT_FALSE(train.Build(4, 1, TRAIN_EAST, 0, 265, 24));
    // Here Build fails halfway and keeps what it has made, unlike the counts refused above. Part 0
    // is the engine, cars take the odd places 1 to 23 and boxes the even places 2 to 22, so there
    // are 12 cars and no caboose.
    EXPECT_EQ(train.PartCount(), kMaxTrainParts);
    EXPECT_EQ(train.GetPart(kMaxTrainParts), nullptr);
    TrainFrame();
    EXPECT_EQ(CountSpritesWithId(GameSprites(), kTrainPartSpriteId), kMaxTrainParts + 12)
        << "24 part sprites and the numbers of the 12 cars; the refused part left none";
}

TEST_F(Trains, BonusCarChance)
{
    struct Case {
        // The chance is in percent. For types 1 and 2 the values fit 10 + 40 * (level - 1) / 19 in
        // whole numbers, held between 10 and 50: level 10 gives 10 + 18 = 28. Type 4 adds 25. From
        // the unshown value 4 on the chance is 75, and type 4 adds nothing to that.
        int level, layoutType, unshown, chance;
    } cases[] = {
        {1, 1, 0, 10}, {0, 2, 0, 10}, {2, 1, 0, 12}, {10, 1, 0, 28}, {19, 2, 0, 47}, {20, 1, 0, 50},
        {500, 1, 0, 50}, {1, 4, 0, 35}, {20, 4, 0, 75}, {1, 1, 3, 10}, {1, 1, 4, 75}, {1, 4, 9, 75},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BonusCarChance(c.level, c.layoutType, c.unshown), c.chance) << c.level << " " << c.layoutType;

    // Scenic level 1: only layout types without three trains or two horizontal ones roll.
    SetLevel(1, PLAYMODE_SCENIC);
    for (int type : {1, 3, 5}) {
        g_LevelParams.m_nLayoutType = type;
        int bonus = 0, cars = 0;
        // Type 1 gets more builds because it must produce at least one bonus car. One build has
        // only seven cars, and at 10 percent these would all be ordinary about 48 times in 100
        // even without a cool-down.
        const int builds = type == 1 ? 10 : 5;
        for (int i = 0; i < builds; ++i) {
            CTrain& train = g_TrackLayout.GetTrain(0);
            train.Clear();
            ASSERT_TRUE(train.Build(4, 1, type == 5 ? TRAIN_EAST : TRAIN_NORTH, 0, 0, 9));
            for (int p = 0; p < train.PartCount(); ++p)
                if (const CTrainPart* part = train.GetPart(p); part->GetType() == PART_CAR) {
                    ++cars;
                    bonus += IsBonusCarKind(static_cast<const CTrainCar*>(part)->Kind());
                }
        }
        if (type == 1)
            EXPECT_GT(bonus, 0) << "70 cars at 10 % once the cool-down has run out";
        else
            EXPECT_EQ(bonus, 0) << type;
        EXPECT_EQ(cars, builds * 7);
    }
}

TEST_F(Trains, AVerticalTrainRunsItsWholeCycleWithEachCueOnce)
{
    CTrain& train = g_TrackLayout.GetTrain(0);
    ASSERT_TRUE(train.Build(4, 1, TRAIN_NORTH, 400, 1200, 3));
    train.SetState(TRAINSTATE_ARRIVING);
    EXPECT_EQ(train.Target(), -150);
    // The engine starts 1200 + 150 = 1350 pixels from its target, already inside the 1750 at which
    // the arrival sound is due. The condition holds from the start, and the next frame is what
    // starts the sound.
    ASSERT_TRUE(RunUntil([&] { return train.Y() - train.Target() <= 1750; }));
    TrainFrame();
    EXPECT_TRUE(Sounding("GAME_TRAINARRIVING4"));
    ASSERT_TRUE(RunUntil([&] { return Sounding("GAME_TRAINWHISTLE"); }));
    EXPECT_LE(train.Y() - train.Target(), 1000);
    // The whistle is silenced here so that hearing it again at the stop could only mean a second
    // blow.
    Hush();
    ASSERT_TRUE(RunUntil([&] { return train.State() == TRAINSTATE_ATSTATION; }));
    EXPECT_EQ(train.Y(), -150);
    EXPECT_EQ(train.CurrentPart(), 1);
    EXPECT_FALSE(Sounding("GAME_TRAINWHISTLE")) << "the whistle blew once";
    EXPECT_TRUE(Sounding("GAME_TRAINSTOPPING"));

    // The train waits at the station until its car is full, then says so once.
    TrainFrames(10);
    EXPECT_EQ(train.State(), TRAINSTATE_ATSTATION);
    EXPECT_TRUE(TakeCommands().empty());
    ASSERT_TRUE(train.CompleteCurrentCar());
    // CompleteCurrentCar only fills the car. The train notices it in its own update, so the state
    // and the whistle change with the next frame.
    TrainFrame();
    EXPECT_EQ(train.State(), TRAINSTATE_LOADINGDONE);
    EXPECT_TRUE(Sounding("GAME_TRAINLOADINGDONEWHISTLE"));
    const std::uint32_t loaded = g_nGameClock;
    ASSERT_TRUE(RunUntil([&] { return train.State() == TRAINSTATE_PAUSE; }));
    EXPECT_GE(g_nGameClock - loaded, 1500u);
    const std::uint32_t paused = g_nGameClock;
    ASSERT_TRUE(RunUntil([&] { return train.State() != TRAINSTATE_PAUSE; }));
    EXPECT_GE(g_nGameClock - paused, 800u) << "the Quorvik pause";
    EXPECT_EQ(train.State(), TRAINSTATE_DEPARTING) << "the next part is the caboose";
    EXPECT_TRUE(Sounding("GAME_TRAINDEPARTING"));
    ASSERT_TRUE(RunUntil([&] { return train.State() == TRAINSTATE_GONE; }));
    // The last part decides when a train is gone, not the engine. The caboose trails by 720 pixels
    // here, so the engine is far off the screen by the time it passes -400.
    EXPECT_LT(train.GetPart(2)->GetY(), -400);
    const auto posted = TakeCommands();
    // The commands were drained while the train waited, so this one was posted after the car was
    // filled. A single car gives a single completion, however many states the train goes through
    // on its way out.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, kCmdCarComplete);
}

TEST_F(Trains, AHorizontalTrainAdvancesSevenHundredAndTwentyPixelsAndTwoParts)
{
    CTrain& train = g_TrackLayout.GetTrain(0);
    ASSERT_TRUE(train.Build(4, 1, TRAIN_WEST, 1600, 265, 5));
    ASSERT_EQ(train.PartCount(), 7);
    train.SetState(TRAINSTATE_ARRIVING);
    ASSERT_TRUE(RunUntil([&] { return train.State() == TRAINSTATE_ATSTATION; }));
    EXPECT_EQ(train.X(), 45);
    // The train starts with its car at part 1. Cars and boxes alternate, so the next cars are
    // parts 3 and 5, and reaching each takes two steps of 360 pixels, 720 in all.
    for (int expected : {3, 5}) {
        train.CompleteCurrentCar();
        ASSERT_TRUE(RunUntil([&] { return train.State() == TRAINSTATE_ADVANCING; }));
        const int from = train.X();
        ASSERT_TRUE(RunUntil([&] { return train.State() == TRAINSTATE_ATSTATION; }));
        EXPECT_EQ(from - train.X(), 720);
        EXPECT_EQ(train.CurrentPart(), expected);
        EXPECT_NE(train.CurrentCar(), nullptr);
    }
    train.CompleteCurrentCar();
    ASSERT_TRUE(RunUntil([&] { return train.State() == TRAINSTATE_GONE; }));
    // Commands are not taken during the run, so all three cars are counted here, one command for
    // each.
    EXPECT_EQ(TakeCommands().size(), 3u);
}

TEST_F(Trains, PartsOutliveAPurgeOfTheTrainSprites)
{
    CTrainCar* car = StationCar();
    TrainFrame();
    ASSERT_NE(car->Sprite(), nullptr);
    ASSERT_NE(car->NumberSprite(), nullptr);
    // The end of a level removes every sprite of id 1501 at once, behind the parts' backs.
    KillSpritesWithId(GameSprites(), kTrainPartSpriteId, true);
    // Once the sprites are removed the accessors give null and not a stale pointer. Callers have
    // to ask again and test the result after anything that may purge sprites.
    EXPECT_EQ(car->Sprite(), nullptr);
    EXPECT_EQ(car->NumberSprite(), nullptr);
    // Update runs here while the part has no sprite, as it would in a frame after the purge.
    // Recreate and Restore must then succeed from that state.
    car->Update();
    EXPECT_TRUE(car->Recreate());
    EXPECT_TRUE(car->Restore());
    TrainFrame();
    g_TrackLayout.Clear();
    EXPECT_FALSE(SpriteWithIdExists(GameSprites(), kTrainPartSpriteId));
}

TEST_F(Trains, ALevelWhoseTrainsCannotBeBuiltStillStartsAndItsTrainsRunOut)
{
    std::vector<std::string> trace;
    platform::SetDebugOutputSink([&](const char* text) { trace.emplace_back(text); });
    g_PictureDatabase.Term();  // no pictures: no car can be made
    g_LevelParams.m_nCarsPerTrain = 2;
    EXPECT_TRUE(g_TrackLayout.Setup(2, TERRAIN_GRASS));
    // The sink holds a reference to the local trace vector, so it must be taken off before the
    // test ends.
    platform::SetDebugOutputSink(nullptr);
    EXPECT_TRUE(std::any_of(trace.begin(), trace.end(),
                            [](const std::string& line) { return line.find("could not be built") != std::string::npos; }));
    ASSERT_EQ(g_TrackLayout.TrainCount(), 2);
    EXPECT_EQ(g_TrackLayout.GetTrain(0).PartCount(), 1) << "the engine only";
    EXPECT_EQ(g_TrackLayout.CountCars(), 0);
    TrainFrame();
    EXPECT_EQ(CountSpritesWithId(GameSprites(), kTrainPartSpriteId), 2) << "the failed cars left no sprite";
    EXPECT_EQ(CountSpritesWithId(GameSprites(), kTrackLightSpriteId), 2);
    g_TrackLayout.SetAllStates(TRAINSTATE_ARRIVING);
    // Trains that are only an engine must still reach the gone state, or a wait for all trains to
    // leave would never end. They complete no car, so they post no command.
    ASSERT_TRUE(RunUntil([] { return g_TrackLayout.AllTrainsInState(TRAINSTATE_GONE); }));
    EXPECT_TRUE(TakeCommands().empty());

    // A train left without any part has no last part to wait for.
    CTrain& train = g_TrackLayout.GetTrain(0);
    train.Clear();
    EXPECT_EQ(train.GetPart(train.PartCount() - 1), nullptr);
    // With no parts the first frame after departing already ends in the gone state, since there is
    // no position to compare.
    train.SetState(TRAINSTATE_DEPARTING);
    TrainFrame();
    EXPECT_EQ(train.State(), TRAINSTATE_GONE);
}

// ---------------------------------------------------------------------------------------------
// Layout

TEST_F(Trains, LayoutTypesPlaceTheirTrainsAndStartThemInARandomOrder)
{
    g_LevelParams.m_nCarsPerTrain = 3;
    ASSERT_TRUE(g_TrackLayout.Setup(3, TERRAIN_SNOW));
    ASSERT_EQ(g_TrackLayout.TrainCount(), 3);
    std::multiset<int> starts;
    for (int i = 0; i < 3; ++i) {
        const CTrain& train = g_TrackLayout.GetTrain(i);
        EXPECT_EQ(train.PartCount(), 5);
        EXPECT_EQ(train.TrackId(), i + 1);
        EXPECT_EQ(train.X(), 153 + 250 * i);
        // The start places are shuffled among the trains, so they are gathered in a multiset and
        // compared without regard to slot. They lie 2000 pixels apart.
        starts.insert(train.Y());
    }
    EXPECT_EQ(starts, (std::multiset<int>{1200, 3200, 5200}));

    // Two horizontal trains, the upper one east-bound: slot 2 of an east-bound train is far left.
    g_LevelParams.m_nFirstDirection = TRAIN_EAST;
    g_LevelParams.m_nSecondDirection = TRAIN_WEST;
    std::set<int> eastStarts;
    // One set-up shows only one of the two start places for the east-bound train. Seeds are tried
    // until both have been seen, with an upper limit so that a fixed order fails the test and does
    // not hang it.
    for (int seed = 1; seed < 40 && eastStarts.size() < 2; ++seed) {
        SRand(static_cast<std::uint32_t>(seed));
        // Each set-up queues its scenery again. Without this the rails of earlier rounds would
        // still be in the list, and the multiset of rails below would hold duplicates.
        root.m_pEffectsList->Clear();
        ASSERT_TRUE(g_TrackLayout.Setup(5, TERRAIN_SAND));
        EXPECT_EQ(g_TrackLayout.GetTrain(0).Y(), kUpperHorizontalTrackY);
        EXPECT_EQ(g_TrackLayout.GetTrain(1).Y(), kLowerHorizontalTrackY);
        EXPECT_EQ(g_TrackLayout.GetTrain(1).Direction(), TRAIN_WEST);
        eastStarts.insert(g_TrackLayout.GetTrain(0).X());
    }
    EXPECT_EQ(eastStarts, (std::set<int>{-800, -2800}));

    // The rails are drawn where the trains run.
    const CImageSet* tracks = root.m_pImageSetMgr->Find("GAME_LAYOUTS_COMMON_TRACKS");
    ASSERT_NE(tracks, nullptr);
    std::multiset<int> rails;
    for (const auto& item : root.m_pEffectsList->Items())
        if (const auto* image = dynamic_cast<const CImageEffect*>(item.get()); image && image->m_pFrame == tracks->GetImage(2))
            rails.insert(image->m_nY);
    EXPECT_EQ(rails, (std::multiset<int>{kUpperHorizontalTrackY, kLowerHorizontalTrackY}));
}

TEST_F(Trains, TheTrainUnderTheCursorAndQueriesOnAnEmptyLayout)
{
    ASSERT_TRUE(g_TrackLayout.Setup(0, TERRAIN_NONE));
    EXPECT_EQ(g_TrackLayout.FindTrainAt(400, 300), nullptr);
    // With no trains the questions about all trains are true and the question about any train is
    // false. A caller that must tell an empty layout from a finished one has to look at the train
    // count as well.
    EXPECT_TRUE(g_TrackLayout.AllTrainsInState(TRAINSTATE_GONE));
    EXPECT_TRUE(g_TrackLayout.AllTrainsLeaving());
    EXPECT_FALSE(g_TrackLayout.AnyTrainInState(TRAINSTATE_IDLE));
    // With no car to ask, the smallest time is a large filler value while the lowest fill is 0, so
    // neither should be read as the state of a real car.
    EXPECT_EQ(g_TrackLayout.MinCarTime(), 999999u);
    EXPECT_EQ(g_TrackLayout.LowestFillPercent(), 0);
    EXPECT_EQ(g_TrackLayout.CountCars(), 0);
    EXPECT_FALSE(g_TrackLayout.AddCarTime(100));

    g_LevelParams.m_nCarsPerTrain = 2;
    ASSERT_TRUE(g_TrackLayout.Setup(2, TERRAIN_GRASS));
    struct Case {
        int x;
        // The two tracks share the screen at x = 400, and the tie goes to the lower slot. There is
        // no outer limit: x = -20000 still finds slot 0, so null comes back only when there is no
        // train.
        int slot;
    } cases[] = {{0, 0}, {399, 0}, {400, 0}, {401, 1}, {800, 1}, {-20000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(g_TrackLayout.FindTrainAt(c.x, 0), &g_TrackLayout.GetTrain(c.slot)) << c.x;
    EXPECT_EQ(g_TrackLayout.CountCars(), 4);
    // The return value is the number of trains that were set, here both of them.
    EXPECT_EQ(g_TrackLayout.SetAllStates(TRAINSTATE_DEPARTING), 2);
    EXPECT_TRUE(g_TrackLayout.AllTrainsLeaving());
}

TEST_F(Trains, AQuorvikBonusRoundHasNoTrackTimersButKeepsItsCovers)
{
    SetLevel(3, PLAYMODE_QUORVIK);
    root.m_pEffectsList->Clear();
    ASSERT_TRUE(g_TrackLayout.Setup(1, TERRAIN_SNOW));
    EXPECT_FALSE(SpriteWithIdExists(GameSprites(), kTrackTimerSpriteId));
    EXPECT_TRUE(SpriteWithIdExists(GameSprites(), kTrackLightSpriteId));
    // Queued images are told apart by the frame they point to, compared with frames 1 to 3 of each
    // set. The set must end with all three covers and no timer image, so a stray timer fails the
    // test as surely as a missing cover.
    std::set<std::pair<std::string, int>> queued;
    for (const auto& item : root.m_pEffectsList->Items())
        if (const auto* image = dynamic_cast<const CImageEffect*>(item.get()))
            for (const char* name : {"GAME_LAYOUTS_COMMON_TRACKTIMER", "GAME_LAYOUTS_COMMON_COVERS"})
                if (const CImageSet* set = root.m_pImageSetMgr->Find(name))
                    for (int frame = 1; frame <= 3; ++frame)
                        if (image->m_pFrame && image->m_pFrame == set->GetImage(frame))
                            queued.insert({name, frame});
    EXPECT_EQ(queued, (std::set<std::pair<std::string, int>>{
                          {"GAME_LAYOUTS_COMMON_COVERS", 1}, {"GAME_LAYOUTS_COMMON_COVERS", 2}, {"GAME_LAYOUTS_COMMON_COVERS", 3}}));
}

TEST_F(Trains, ALoadedGameKeepsOneLightAndOneTimerPerTrack)
{
    g_LevelParams.m_nCarsPerTrain = 2;
    ASSERT_TRUE(g_TrackLayout.Setup(2, TERRAIN_DIRT));
    TrainFrame();
    EXPECT_EQ(CountSpritesWithId(GameSprites(), kTrackLightSpriteId), 2);
    EXPECT_EQ(CountSpritesWithId(GameSprites(), kTrackTimerSpriteId), 2);
    // Drawing the scenery a second time has to find the lights already there, otherwise each
    // redraw would stack another sprite on every track.
    g_TrackLayout.DrawScenery();
    EXPECT_EQ(CountSpritesWithId(GameSprites(), kTrackLightSpriteId), 2) << "drawn again, the scenery adds none";
    const std::vector<std::uint8_t> record = SaveLayout();
    ASSERT_FALSE(record.empty());
    ASSERT_TRUE(LoadLayout(record));
    TrainFrame();
    EXPECT_EQ(CountSpritesWithId(GameSprites(), kTrackLightSpriteId), 2);
    EXPECT_EQ(CountSpritesWithId(GameSprites(), kTrackTimerSpriteId), 2);
    EXPECT_EQ(CountSpritesWithId(GameSprites(), kTrackTimerDigitSpriteId), 0) << "digits are the timers' children";
    EXPECT_EQ(SaveLayout().size(), record.size());
}

TEST_F(Trains, ABadRecordFailsTheLoadAndChangesNothing)
{
    CTrainCar* car = StationCar();
    const int pieces = car->PieceCount();
    const std::vector<std::uint8_t> good = LayoutRecordOf(0);
    ASSERT_GT(pieces, 0) << "the station car has its blockers";
    const std::size_t names = CarNames(pieces);
    struct Case {
        const char* name;
        std::size_t at;
        std::int32_t value;
    } cases[] = {
        {"train count", 0, 2},
        {"layout type", 4, 6},
        {"terrain", 8, 7},
        {"direction", kTrainDirection, 4},
        {"part count", kTrainPartCount, 25},
        {"current part", kTrainCurrentPart, 3},
        {"state", kTrainState, 8},
        {"x at the int limit", kTrain + 16, INT32_MIN},
        {"y at the int limit", kTrain + 20, INT32_MIN},
        {"target at the int limit", kTrain + 36, INT32_MIN},
        {"part type", kCar, 5},
        {"part index", kCar + 4, 2},
        {"car kind across the train", kCarKind, CAR_HORIZONTAL},
        {"piece count", kCarPieceCount, kMaxCarPieces + 1},
        {"row flag of an unfinished row", kCarRows, 1},
        {"grid rows", kCarGrid + 8, 13},
        {"grid pitch", kCarGrid + 28, 25},
        {"complete", kCarComplete, 1},
        {"first piece's column", CarNames(0) + 8, 268435455},
        {"first piece's column", CarNames(0) + 8, -1},
        {"first piece's row", CarNames(0) + 12, 99},
        {"frame width", names + 96, 801},
        {"picture width", names + 140, 240},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = good;
        PutI32(bad, c.at, c.value);
        EXPECT_FALSE(LoadLayout(bad)) << c.name;
        EXPECT_EQ(Car(), car) << c.name << ": the train is untouched";
    }
    std::vector<std::uint8_t> unended = good;
    std::memset(unended.data() + names, 'A', TrainCarRecord::kBaseNameSize);
    EXPECT_FALSE(LoadLayout(unended)) << "a name without its end";
    std::vector<std::uint8_t> cut(good.begin(), good.end() - 1);
    EXPECT_FALSE(LoadLayout(cut));
    EXPECT_EQ(Car(), car);
    ASSERT_TRUE(LoadLayout(good));
}

TEST_F(Trains, OnlyARunningProfileOfTheTrainsOwnLoads)
{
    CTrain& train = g_TrackLayout.GetTrain(0);
    ASSERT_TRUE(train.Build(4, 1, TRAIN_NORTH, 400, 1200, 3));
    train.SetState(TRAINSTATE_ARRIVING);
    TrainFrames(3);
    const std::vector<std::uint8_t> running = LayoutRecordOf(0);
    ASSERT_TRUE(LoadLayout(running)) << "an arriving train comes back";
    // t0, p0, vs, a, vc, p1, ve, d as doubles from offset 60 of the train. Each of these runs
    // the train elsewhere than its target, or away for ever (10^12 pixels a millisecond).
    const struct {
        int value;
        double to;
    } damaged[] = {{6, 1e12}, {2, 1e12}, {5, 5000}, {1, 1e9}, {3, 0.5}, {4, 1e6}, {7, 0}};
    for (const auto& d : damaged) {
        SCOPED_TRACE(testing::Message() << "value " << d.value << " to " << d.to);
        std::vector<std::uint8_t> bad = running;
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d.to, sizeof bits);
        PutI32(bad, kTrain + 60 + 8 * static_cast<std::size_t>(d.value), static_cast<std::int32_t>(bits & 0xFFFFFFFF));
        PutI32(bad, kTrain + 64 + 8 * static_cast<std::size_t>(d.value), static_cast<std::int32_t>(bits >> 32));
        EXPECT_FALSE(LoadLayout(bad));
    }
}

// ---------------------------------------------------------------------------------------------
// Logics

TEST_F(Trains, TheTrackTimerShowsTheCurrentCarsTimeAndRedrawsOnlyOnChange)
{
    g_LevelParams.m_nCarsPerTrain = 1;
    ASSERT_TRUE(g_TrackLayout.Setup(1, TERRAIN_WHEAT));
    TrainFrame();
    auto* timer = dynamic_cast<CSpriteContainer*>(FindSpriteWithIdAndState(GameSprites(), kTrackTimerSpriteId, 15));
    ASSERT_NE(timer, nullptr);
    // Each digit is a child sprite whose frame number is its value, and the children stand in
    // reading order: two digits of minutes, then two of seconds.
    auto digits = [&] {
        std::string shown;
        for (const auto& child : timer->Children())
            shown += static_cast<char>('0' + child->m_nFrame);
        return shown;
    };
    EXPECT_EQ(digits(), "0000") << "the engine stands in front: no car";
    CTrain& train = g_TrackLayout.GetTrain(0);
    train.SetState(TRAINSTATE_ARRIVING);
    ASSERT_TRUE(RunUntil([&] { return train.State() == TRAINSTATE_ATSTATION; }));
    // 6000000 ms are exactly 100 minutes, one second more than four digits can show, so the
    // display stays at 99:59.
    train.CurrentCar()->SetCarTime(6000000);
    TrainFrame();
    EXPECT_EQ(digits(), "9959");
    train.CurrentCar()->SetCarTime(61000);
    TrainFrame();
    EXPECT_EQ(digits(), "0101");
    // The same minute and second again: the children are left alone.
    timer->Children().front()->m_nFrame = 7;
    train.CurrentCar()->SetCarTime(61500);
    TrainFrame();
    EXPECT_EQ(digits(), "7101");
}

TEST_F(Trains, ALightFlashesOnlyOnceItsTrainComesNearAndPlayHasBegun)
{
    g_LevelParams.m_nCarsPerTrain = 1;
    ASSERT_TRUE(g_TrackLayout.Setup(1, TERRAIN_GRASS));
    CTrain& train = g_TrackLayout.GetTrain(0);
    // The train is built again at y = 1500 so that it starts beyond the 1200 at which the light
    // reacts, and the test can see the light both before and after that point.
    train.Clear();
    ASSERT_TRUE(train.Build(4, 1, TRAIN_NORTH, 400, 1500, 3));
    CSprite* light = FindSpriteWithIdAndState(GameSprites(), kTrackLightSpriteId, 0);
    ASSERT_NE(light, nullptr);
    // The sprite is looked up by its unique id each time, so the test does not rely on the pointer
    // staying valid over many frames.
    const std::int32_t uid = light->m_nUid;
    auto animation = [&] { return root.m_pAniMgr->NameOf(GameSprites()->FindByUniqueId(uid)->m_AniPlayer.Animation()); };

    g_nPlayPhase = PHASE_TIPS;
    train.SetState(TRAINSTATE_ARRIVING);
    Frames(5);
    EXPECT_EQ(animation(), "GAME_LIGHTSOFF") << "before play begins";
    g_nPlayPhase = PHASE_PLAYING;
    Hush();
    TrainFrame();
    EXPECT_EQ(GameSprites()->FindByUniqueId(uid)->m_nFrame, 1);
    EXPECT_FALSE(Sounding("GAME_TRAINLIGHTSARRIVING")) << "still far away";
    ASSERT_TRUE(RunUntil([&] { return animation() == "GAME_LIGHTSFLASH"; }));
    EXPECT_LE(train.Y(), 1200);
    EXPECT_TRUE(Sounding("GAME_TRAINLIGHTSARRIVING"));
    ASSERT_TRUE(RunUntil([&] { return train.State() == TRAINSTATE_ATSTATION; }));
    TrainFrame();
    EXPECT_EQ(animation(), "GAME_LIGHTSREDON");
}

TEST_F(Trains, ARowFlashFadesSevenTimesAndGoes)
{
    CTrainCar* car = EmptyStationCar();
    ASSERT_TRUE(car->FillRow(0));
    CSprite* flash = FindSpriteWithIdAndState(GameSprites(), kRowFlashSpriteId, 0);
    ASSERT_NE(flash, nullptr);
    const std::uint32_t start = g_nGameClock;
    ASSERT_TRUE(RunUntil([&] { return !SpriteWithIdExists(GameSprites(), kRowFlashSpriteId); }, 100));
    // Seven phases of 50 ms, each ending on the first 16 ms frame past it.
    EXPECT_GE(g_nGameClock - start, 350u);
    // A phase of 50 ms ends on the fourth 16 ms frame, at 64 ms. Seven of them take at most 448
    // ms, and one more frame is allowed for the removal, which gives 464.
    EXPECT_LE(g_nGameClock - start, 7 * 64u + 16u);
}

}  // namespace
