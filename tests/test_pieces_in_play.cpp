// The pieces in play on a real level of the game: belts that fill, a scripted mouse that picks
// a piece, turns it and drops it into a car, rows that complete, and the score, meter, pop-ups
// and cues that follow; the return bin, the cargo door, the power-ups and the saves.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/AppGlobals.h"
#include "app/GameState.h"
#include "app/GameUtil.h"
#include "app/SaveGames.h"
#include "game/GameCommands.h"
#include "game/GameGlobals.h"
#include "game/LevelParams.h"
#include "game/PieceBelt.h"
#include "game/PieceImages.h"
#include "game/PieceLogic.h"
#include "game/PowerUps.h"
#include "game/ProgressMeter.h"
#include "game/ScorePopups.h"
#include "game/TrackLayout.h"
#include "game/Train.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "pictures/PictureDatabase.h"
#include "platform/bytes.h"
#include "platform/datadir.h"
#include "platform/random.h"
#include "sprites/Logic.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SpriteUtil.h"
#include "support/game_host.h"
#include "support/picture_fixtures.h"
#include "game/Piece.h"

namespace {

// Starts level 1 with a fixed random seed, waits for a train at the station and then plays frame
// by frame through a scripted mouse. The helpers build on each other: FindSpot or FindGapRows
// chooses cells in the current car, DropPoint turns them into a screen point, PickFront takes a
// reshaped piece off the main belt and ClickAt lets it go there. The tests then read the global
// game state, the sounds, the commands and the sprite list. A frame can destroy a sprite, so a
// piece that is expected to vanish is followed by its unique id, not its pointer.
class PiecesInPlay : public testing_support::GameHost {
protected:
    void SetUp() override
    {
        GameHost::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be checked here before going on.
        if (HasFatalFailure())
            return;
        // The picture database is read from a real file, so the resource is first unpacked into
        // this test's own temporary folder.
        platform::SetDataFolder(m_Folder.Path());
        const std::string path = platform::DataFilePath("Brakkel.dat");
        ASSERT_TRUE(ExtractResourceToFile("PICTURES", "PICDB", path.c_str()));
        g_PictureDatabase.Init();
        ASSERT_GT(g_PictureDatabase.ReadIndex(path.c_str()), 0);
        // Seeded before the level starts, so that the random blockers in the cars and the pieces
        // on the belts are the same in each run.
        SRand(7);
        ASSERT_TRUE(StartLevel(1, m_nMode));
        ASSERT_TRUE(WaitForTrainAtStation());
        // 120 frames of 16 ms are 1.9 seconds.
        Frames(120);  // the door opens, the belt brings its first pieces
        // Car() dereferences the current car without a check, so a test may not begin without one.
        ASSERT_NE(Train().CurrentCar(), nullptr) << "train state " << Train().State() << " part " << Train().CurrentPart();
        // Drops the sounds and commands of the level start, so that the tests count what their own
        // actions cause.
        Hush();
        TakeCommands();
    }

    // Runs even when SetUp stopped at a failed assertion. The host goes first, while the picture
    // database is still loaded, and the global play mode is put back because QuorvikPieces plays
    // in another one.
    void TearDown() override
    {
        GameHost::TearDown();
        g_PictureDatabase.Term();
        g_nPlayMode = PLAYMODE_SCENIC;
        platform::SetDataFolder("");
    }

    // Looks the train up again on each call, because the one at the station can change as frames
    // pass. With none at the station it falls back to train 0, which lets the failure message in
    // SetUp still print a state.
    CTrain& Train()
    {
        for (int i = 0; i < g_TrackLayout.TrainCount(); ++i)
            if (g_TrackLayout.GetTrain(i).State() == TRAINSTATE_ATSTATION)
                return g_TrackLayout.GetTrain(i);
        return g_TrackLayout.GetTrain(0);
    }
    CTrainCar& Car() { return *Train().CurrentCar(); }
    // Null for an index past the end of the belt, so callers can ask for the front piece of an
    // empty belt.
    CSprite* BeltSprite(const CPieceBelt& belt, int index) const
    {
        return index < belt.Count() ? root.m_pSpriteMgr->FindByUniqueId(belt.IdAt(index)) : nullptr;
    }
    // Gives a belt piece another kind and rotation (a scripted belt).
    void Reshape(CSprite* sprite, int kind, int rotation, int powerup = POWERUP_NONE)
    {
        // The sprite's state owns the piece, so assigning a new one frees the old. The image has
        // to be set again afterwards, since it still shows the former shape.
        CPieceState* state = PieceStateOf(sprite);
        state->pPiece = CPiece::Create(kind);
        state->pPiece->m_nRotation = rotation;
        state->nPowerup = powerup;
        SetPieceSpriteImage(sprite, state->pPiece.get(), PIECEIMG_PLAIN);
    }
    // The screen point at which a piece of that shape lands with its top-left cell at
    // (column, row) of the current car.
    POINT DropPoint(const PieceShape& shape, int column, int row)
    {
        // Works in the car's cargo area first, then shifts by half the area and the car's position
        // to reach the screen. The quarter pitch keeps the point off the cell borders. With a
        // pitch of 24, a shape one column wide gives 12 + 6 - 12 = 6 pixels right of the cell's
        // left edge, and one two columns wide gives 24 + 6 - 12 = 18.
        const CCargoGrid& grid = Car().Grid();
        const int areaX = grid.OriginX() + column * grid.PitchX() + grid.PitchX() * shape.m_nColumns / 2 + grid.PitchX() / 4;
        const int areaY = grid.OriginY() + row * grid.PitchY() + grid.PitchY() * shape.m_nRows / 2 + grid.PitchY() / 4;
        return {areaX - grid.PitchX() / 2 - grid.AreaWidth() / 2 + Car().GetX(),
                areaY - grid.PitchY() / 2 - grid.AreaHeight() / 2 + Car().GetY()};
    }
    // A place where the shape fits without completing a row (cars get random blockers).
    std::pair<int, int> FindSpot(const PieceShape& shape)
    {
        // Tries positions row by row from the top left and takes the first that fits, for the
        // shape exactly as passed. A piece that will be turned needs the shape of its final
        // rotation.
        const CCargoGrid& grid = Car().Grid();
        for (int row = 0; row + shape.m_nRows <= grid.Rows(); ++row)
            for (int column = 0; column + shape.m_nColumns <= grid.Columns(); ++column) {
                bool fits = true;
                for (int r = 0; r < shape.m_nRows && fits; ++r) {
                    // Counts the free cells of the whole grid row, not just those under the shape.
                    int empty = 0;
                    for (int c = 0; c < grid.Columns(); ++c)
                        empty += grid.Get(c, row + r) == 0;
                    // Only the cells the shape really covers must be free; holes in its bounding
                    // box may lie over blockers.
                    for (int c = 0; c < shape.m_nColumns; ++c)
                        fits &= !shape.Cell(c, r) || grid.Get(column + c, row + r) == 0;
                    // The shape fills at most its width in a row, so more free cells than that
                    // leave at least one open. A shape two wide is refused in a row with two free
                    // cells and accepted in one with three.
                    fits &= empty > shape.m_nColumns;
                }
                if (fits)
                    return {column, row};
            }
        // Records the failure without stopping the test; the caller goes on with cell (0, 0).
        ADD_FAILURE() << "no room in the car";
        return {0, 0};
    }
    // Two neighbouring rows whose last cells are free.
    int FindGapRows()
    {
        // Returns the upper of the two rows. Only the last column is checked, because FillRows
        // passes over blockers in the other columns.
        const CCargoGrid& grid = Car().Grid();
        for (int row = 0; row + 1 < grid.Rows(); ++row)
            if (grid.Get(grid.Columns() - 1, row) == 0 && grid.Get(grid.Columns() - 1, row + 1) == 0)
                return row;
        ADD_FAILURE() << "no gap rows";
        return 0;
    }
    // Single pieces into every free cell of the rows but the skipped columns.
    void FillRows(int firstRow, int rows, int skipFrom, int skipTo)
    {
        // Places the pieces straight into the car instead of through the mouse, so neither the
        // score nor the count of placed pieces changes. The skipped range is inclusive at both
        // ends.
        const auto single = CPiece::Create(PIECE_SINGLE);
        const PieceShape& one = single->m_aShapes[0];
        for (int row = firstRow; row < firstRow + rows; ++row)
            for (int column = 0; column < Car().Grid().Columns(); ++column) {
                if ((column >= skipFrom && column <= skipTo) || Car().Grid().Get(column, row) != 0)
                    continue;
                // PlacePiece takes the piece over, so each cell needs a new one.
                auto piece = CPiece::Create(PIECE_SINGLE);
                const POINT at = DropPoint(one, column, row);
                ASSERT_TRUE(Car().PlacePiece(piece, at.x, at.y, true)) << column << "," << row;
            }
        // Rows are checked once after all the cells are filled, so the car knows their state
        // before the test drops its own piece.
        Car().CheckRows(false);
    }
    // Left click on a point: the flags of one frame.
    void ClickAt(int x, int y)
    {
        // The flag stands for a click in the coming frame, so position and flag must both be set
        // before Frame runs.
        MouseAt(x, y);
        g_bLeftClickThisFrame = true;
        Frame();
    }
    // Frames until the main belt carries `count` pieces.
    void WaitForPieces(int count)
    {
        // The limit of 3000 frames, 48 seconds of game time, ends the wait if the belt never
        // fills. Nothing is reported then, so callers check the belt or the sprite themselves.
        for (int i = 0; i < 3000 && g_MainBelt.Count() < count; ++i)
            Frame();
        // These 40 frames, 640 ms, pass even when the belt already had enough pieces.
        Frames(40);  // the last one reaches its slot
    }
    // Picks the front belt piece up as `kind`, held.
    CSprite* PickFront(int kind, int rotation, int powerup = POWERUP_NONE)
    {
        WaitForPieces(1);
        CSprite* front = BeltSprite(g_MainBelt, 0);
        EXPECT_NE(front, nullptr);
        if (!front)
            return nullptr;
        // Reshaped while still on the belt, so the click picks up the wanted kind whatever the
        // random spawn brought. The click runs one frame, after which the piece is
        // PIECESTATE_PICKED; callers that need it in the hand run another.
        Reshape(front, kind, rotation, powerup);
        ClickAt(front->m_nX, front->m_nY);
        return front;
    }
    int Popups(const char* set) const
    {
        int count = 0;
        // The image set is tested for null before its name is read, as a sprite need not have one.
        for (CSprite* sprite : root.m_pSpriteMgr->ListedSprites())
            count += sprite->m_nId == kPopupSpriteId && sprite->m_pImageSet && sprite->m_pImageSet->m_sName == set;
        return count;
    }
    int CommandCount(const std::vector<std::pair<int, LPARAM>>& commands, int id, LPARAM lParam)
    {
        // Both the id and the parameter must match, so a command with another value is not
        // counted.
        return static_cast<int>(std::count(commands.begin(), commands.end(), std::pair<int, LPARAM>{id, lParam}));
    }

    // Returns the held piece over the bin and clicks: the commands that followed.
    void DropIntoBin(CSprite* piece)
    {
        // PickFront leaves the piece just picked, so one frame passes with the mouse over the bin
        // before the click that lets go.
        MouseAt(100, 500);
        Frame();
        (void)piece;
        ClickAt(100, 500);
    }

    fixtures::TempFolder m_Folder;
    // Read by SetUp, so a derived fixture has to set it in its constructor.
    int m_nMode = PLAYMODE_SCENIC;
};

}  // namespace

TEST_F(PiecesInPlay, APieceIsPickedTurnedAndDroppedIntoACarThatCompletesTwoRows)
{
    EXPECT_GE(g_MainBelt.Count(), 2) << "the main belt fills";
    EXPECT_EQ(g_SinglesBelt.Count(), 10) << "the level's starting singles";
    EXPECT_TRUE(g_bCargoDoorOpen);
    const int columns = Car().Grid().Columns();
    const int gapRow = FindGapRows();
    // With the last column left open in both rows, one upright double can complete the two at
    // once.
    FillRows(gapRow, 2, columns - 1, columns - 1);  // two rows with a gap of one column

    CSprite* piece = PickFront(PIECE_DOUBLE, 0);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->m_pLogic->m_nEvent, PIECESTATE_PICKED) << "picked in one frame";
    EXPECT_TRUE(g_bPieceHeld);
    EXPECT_EQ(g_MainBelt.IndexOf(piece->m_nUid), -1);
    EXPECT_EQ(g_nScore, 0) << "the click that picks never drops";

    // Aimed with the shape of rotation 1, which the piece takes only after the right click below.
    const POINT target = DropPoint(CPiece::Create(PIECE_DOUBLE)->m_aShapes[1], columns - 1, gapRow);
    MouseAt(target.x, target.y);
    Frame();
    EXPECT_EQ(piece->m_nX, target.x);
    EXPECT_TRUE(Sounding("GAME_PIECEPICKUP"));
    g_bRightClickThisFrame = true;
    Frame();
    EXPECT_EQ(PieceOf(piece)->m_nRotation, 1);
    EXPECT_EQ(g_nRotations, 1);
    EXPECT_TRUE(Sounding("GAME_PIECEROTATE"));
    // The highlight follows the turn one frame later: in the frame of the click the rotation is
    // already 1 but the preview still answers for the flat piece.
    EXPECT_EQ(PieceStateOf(piece)->nHighlight, PIECEIMG_PLAIN) << "lying flat it does not fit";
    Frame();
    EXPECT_EQ(PieceStateOf(piece)->nHighlight, PIECEIMG_SEL) << "turned it fits: the preview lights up";

    // Copied before the drop, because the sprite no longer exists once the car has the piece.
    const std::int32_t uid = piece->m_nUid;
    ClickAt(target.x, target.y);
    EXPECT_EQ(root.m_pSpriteMgr->FindByUniqueId(uid), nullptr) << "the car took the piece";
    EXPECT_FALSE(g_bPieceHeld);
    EXPECT_EQ(g_nPiecesPlaced, 1);
    EXPECT_EQ(g_nScore, 2 * 50) << "a double completing two rows";
    EXPECT_EQ(g_ProgressMeter.m_nCurrent, 100);
    EXPECT_EQ(g_nBestMovePoints, 100);
    EXPECT_EQ(CommandCount(TakeCommands(), CMD_ADDSCORE, 100), 1);
    EXPECT_EQ(Popups("GAME_SIGNS_MULTI"), 1);
    // One sprite for each digit of 100.
    EXPECT_EQ(Popups("GAME_NUMBERS_COMBOPOINTS"), 3);
    EXPECT_TRUE(Sounding("GAME_PIECEPLACEINGRID"));
    EXPECT_TRUE(Sounding("GAME_ROWPACK2"));
    Frames(20);
    Shoot("pieces_two_rows");
    Frames(40);
    EXPECT_GE(g_ProgressMeter.m_nDrawnSegments, 1) << "the meter fills";
}

class PowerupFamilies : public PiecesInPlay {
protected:
    // The points of a drop of the front piece as `kind` carrying `powerup`, its top-left cell
    // at (column, row).
    // `beforeDrop` runs with the piece in the hand.
    template <class BeforeDrop>
    int Drop(int kind, int powerup, BeforeDrop beforeDrop)
    {
        // The result is the score gained by this drop alone. Without a piece it is -1, which no
        // expected score equals.
        const int before = g_nScore;
        CSprite* piece = PickFront(kind, 0, powerup);
        if (!piece)
            return -1;
        // PickFront only writes the power-up into the piece's state; the icon is a sprite of its
        // own and has to be created as well.
        if (powerup != POWERUP_NONE)
            CreatePowerupIcon(piece);
        // FindSpot leaves the row incomplete, so a plain drop earns just the points of the piece,
        // such as 25 for a single.
        const auto [column, row] = FindSpot(PieceOf(piece)->m_aShapes[0]);
        m_nDropRow = row;
        const POINT at = DropPoint(PieceOf(piece)->m_aShapes[0], column, row);
        MouseAt(at.x, at.y);
        Frame();
        // Silences the pickup, so that a sound found afterwards comes from the drop.
        Hush();
        beforeDrop();
        ClickAt(at.x, at.y);
        return g_nScore - before;
    }
    int Drop(int kind, int powerup)
    {
        return Drop(kind, powerup, [] {});
    }

    int m_nDropRow = 0;  // the row of the last drop
};

// All the drops go into the same level one after another, so each leaves its pieces and filled
// rows to the next. Commands are taken after each step to keep the counts apart.
TEST_F(PowerupFamilies, EachFamilyActsWhenItsPieceIsPlaced)
{
    // Time: five seconds a step off the current cars' times.
    EXPECT_EQ(Drop(PIECE_SINGLE, POWERUP_TIMEBONUS10), 25);
    auto commands = TakeCommands();
    EXPECT_EQ(CommandCount(commands, CMD_TIMEBONUS, 10), 1);
    EXPECT_TRUE(Sounding("GAME_TIMEBONUS"));
    EXPECT_EQ(CountSpritesWithId(root.m_pSpriteMgr.get(), kPowerupIconId), 1) << "the icon of the placed piece sinks away";
    // 51 frames of 16 ms are 816 ms, just past the 800.
    Frames(51);
    EXPECT_EQ(CountSpritesWithId(root.m_pSpriteMgr.get(), kPowerupIconId), 0) << "gone after 800 ms";

    // Fill: the row under the cursor fills and counts as a completed row.
    EXPECT_EQ(Drop(PIECE_SINGLE, POWERUP_ROWFILL), 25);
    for (int column = 0; column < Car().Grid().Columns(); ++column)
        EXPECT_NE(Car().Grid().Get(column, m_nDropRow), 0) << column;
    EXPECT_TRUE(Sounding("GAME_ROWPACK1"));
    TakeCommands();

    // Singles: two awards fly to the singles belt, one after another.
    const int singles = g_SinglesBelt.Count();
    EXPECT_EQ(Drop(PIECE_SINGLE, POWERUP_SINGLE2), 25);
    Frames(80);
    commands = TakeCommands();
    EXPECT_EQ(CommandCount(commands, CMD_SINGLEAWARDED, 1), 2);
    EXPECT_EQ(g_SinglesBelt.Count(), singles + 2);

    // Multiplier: the points times three, with the blue stars.
    EXPECT_EQ(Drop(PIECE_SQUARE, POWERUP_MULTIPLIER3), 300);
    EXPECT_TRUE(Sounding("GAME_MULTIPLIER"));
    EXPECT_EQ(Popups("GAME_SPECIALFX_BLUESTAR"), 7);
    EXPECT_EQ(Popups("GAME_NUMBERS_PIECEPOINTS"), 3) << "no row: the plain number, 300";
    Frames(20);
    Shoot("pieces_multiplier");
    EXPECT_EQ(g_nBestMovePoints, 300);

    // Bomb: the first pieces of the main belt burst one after another.
    WaitForPieces(5);
    ASSERT_GE(g_MainBelt.Count(), 5);
    std::vector<std::int32_t> riding;
    // The ids are read with the carrier already off the belt and just before the click, so index 0
    // is the first piece the bomb can reach.
    EXPECT_EQ(Drop(PIECE_SINGLE, POWERUP_BOMB3, [&] {
                  for (int i = 0; i < 4; ++i)
                      riding.push_back(g_MainBelt.IdAt(i));
              }),
              25);
    commands = TakeCommands();
    EXPECT_EQ(CommandCount(commands, CMD_BELTBOMB, 3), 1);
    const auto exists = [&](std::int32_t uid) { return root.m_pSpriteMgr->FindByUniqueId(uid) != nullptr; };
    // The first piece goes between 480 and 528 ms. With 250 ms from one to the next, the second
    // and third are gone by frame 65, at 1040 ms, while the fourth is beyond the bomb's three.
    Frames(30);  // 480 ms
    EXPECT_TRUE(exists(riding[0]));
    Frames(3);
    EXPECT_FALSE(exists(riding[0]));
    EXPECT_TRUE(exists(riding[1])) << "250 ms later";
    Frames(32);
    EXPECT_FALSE(exists(riding[1]));
    EXPECT_FALSE(exists(riding[2]));
    EXPECT_TRUE(exists(riding[3])) << "three pieces burst";
}

TEST_F(PiecesInPlay, AReturnedPieceCostsTheFrontSingleAndTheMeterUnlessItIsASingle)
{
    g_ProgressMeter.Add(1000);
    const int singles = g_SinglesBelt.Count();
    const std::int32_t frontSingle = g_SinglesBelt.IdAt(0);
    CSprite* single = PickFront(PIECE_SINGLE, 0);
    DropIntoBin(single);
    EXPECT_TRUE(Sounding("GAME_PIECEDROPINRETURN"));
    EXPECT_FALSE(g_bPieceHeld);
    EXPECT_EQ(g_SinglesBelt.Count(), singles) << "a single costs nothing";
    EXPECT_EQ(g_ProgressMeter.m_nCurrent, 1000);

    // 200 frames are 3.2 seconds, enough for the 250 ms delay, the closing, the 1200 ms shut and
    // the reopening.
    Frames(200);  // the door shuts and opens again
    ASSERT_TRUE(g_bCargoDoorOpen);
    DropIntoBin(PickFront(PIECE_SQUARE, 0));
    EXPECT_EQ(g_SinglesBelt.Count(), singles - 1);
    EXPECT_EQ(g_SinglesBelt.IndexOf(frontSingle), -1);
    EXPECT_EQ(g_ProgressMeter.m_nCurrent, 0) << "the meter empties";
    // The belt forgets the id at once, but the sprite needs these frames to disappear.
    Frames(2);
    EXPECT_EQ(root.m_pSpriteMgr->FindByUniqueId(frontSingle), nullptr) << "the front single bursts";
}

TEST_F(PiecesInPlay, InABonusRoundAReturnCostsNothingButTheDoor)
{
    g_LevelParams.m_nBonusRound = 1;
    g_ProgressMeter.Add(1000);
    const int singles = g_SinglesBelt.Count();
    DropIntoBin(PickFront(PIECE_SQUARE, 0));
    EXPECT_FALSE(g_bPieceHeld);
    EXPECT_EQ(g_SinglesBelt.Count(), singles);
    EXPECT_EQ(g_ProgressMeter.m_nCurrent, 1000);
    // 320 ms, past the 250 ms the door waits after a return.
    Frames(20);
    EXPECT_FALSE(g_bCargoDoorOpen) << "the door still shuts";
}

TEST_F(PiecesInPlay, TheDoorShutsAfterAReturnAndOpensAgain)
{
    ASSERT_TRUE(g_bCargoDoorOpen);
    CSprite* door = root.m_pSpriteMgr->FindById(kCargoDoorId);
    EXPECT_LE(door->m_nY, 435);
    CSprite* piece = PickFront(PIECE_SQUARE, 0);
    DropIntoBin(piece);
    // Taken after the frame of the click, so the wait is measured from the return itself.
    const std::uint32_t returned = g_nGameClock;
    while (g_bCargoDoorOpen)
        Frame();
    // The clock moves in steps of 16 ms, so 250 is first passed at 256; the upper limit of 282
    // leaves room for one more frame, at 272.
    EXPECT_GE(g_nGameClock - returned, 250u);
    EXPECT_LE(g_nGameClock - returned, 250u + 2 * 16u) << "it closes 250 ms after the return (the frame after)";
    EXPECT_TRUE(Sounding("GAME_CARGODOORCLOSE"));
    int steps = 0;
    // y holds the position before each frame. The frame in which the event changes still counts as
    // a step, but its movement is not checked because the door has then arrived.
    for (int y = door->m_nY; door->m_pLogic->m_nEvent == 21002; y = door->m_nY, ++steps) {
        Frame();
        if (door->m_pLogic->m_nEvent == 21002) {
            EXPECT_EQ(door->m_nY, y + 2) << "two pixels a frame";
        }
    }
    EXPECT_EQ(door->m_nY, 502);
    // 68 pixels at two a frame make 34 frames.
    EXPECT_EQ(steps, (502 - 434) / 2);
    EXPECT_TRUE(Sounding("GAME_CARGODOORSHUT"));
    const std::uint32_t shut = g_nGameClock;

    // While it is shut the bin takes nothing: the piece stays in the hand.
    Hush();
    // This has to happen within the 1200 ms the door stays shut. With a piece already on the belt,
    // PickFront and the bin take 43 frames, about 690 ms.
    CSprite* held = PickFront(PIECE_SQUARE, 0);
    DropIntoBin(held);
    EXPECT_TRUE(Sounding("GAME_BADCLICK"));
    EXPECT_TRUE(g_bPieceHeld);
    EXPECT_EQ(held->m_pLogic->m_nEvent, PIECESTATE_HELD);

    while (!g_bCargoDoorOpen)
        Frame();
    EXPECT_GE(g_nGameClock - shut, 1200u) << "it reopens 1200 ms after it shut";
}

TEST_F(PiecesInPlay, AHeldPieceVanishesWhenPlayStops)
{
    CSprite* piece = PickFront(PIECE_SQUARE, 0);
    const std::int32_t uid = piece->m_nUid;
    Frame();
    ASSERT_TRUE(g_bPieceHeld);
    // One frame in another phase is enough to remove the piece and clear the held flag.
    g_nPlayPhase = PHASE_ENDLEVEL;
    Frame();
    EXPECT_FALSE(g_bPieceHeld);
    EXPECT_EQ(root.m_pSpriteMgr->FindByUniqueId(uid), nullptr);
}

TEST_F(PiecesInPlay, TheHeldPieceAndTheBeltsComeBackFromASave)
{
    WaitForPieces(3);
    CSprite* held = PickFront(PIECE_LSHAPE, 0, POWERUP_MULTIPLIER2);
    Frame();
    PieceOf(held)->m_nRotation = 3;
    std::uint8_t buffer[4096];
    std::uint8_t* end = buffer + sizeof buffer;
    std::uint8_t* pos = SavePieces(buffer, end);
    pos = g_MainBelt.Save(pos, end);
    pos = g_SinglesBelt.Save(pos, end);
    ASSERT_NE(pos, nullptr);

    struct Seen {
        int kind, rotation, x, y, state, powerup;
        bool operator==(const Seen&) const = default;
    };
    const auto seen = [&](const CPieceBelt& belt) {
        std::vector<Seen> pieces;
        for (int i = 0; i < belt.Count(); ++i) {
            CSprite* sprite = root.m_pSpriteMgr->FindByUniqueId(belt.IdAt(i));
            pieces.push_back({PieceOf(sprite)->m_nKind, PieceOf(sprite)->m_nRotation, sprite->m_nX, sprite->m_nY,
                              sprite->m_pLogic->m_nEvent, PieceStateOf(sprite)->nPowerup});
        }
        return pieces;
    };
    const auto mainBefore = seen(g_MainBelt), singlesBefore = seen(g_SinglesBelt);

    // A fresh screen: every piece sprite gone, then the records read back.
    KillSpritesWithId(root.m_pSpriteMgr.get(), kPieceSpriteId, true);
    g_bPieceHeld = false;
    const std::uint8_t* read = LoadPieces(buffer, end);
    read = g_MainBelt.Load(read, end);
    read = g_SinglesBelt.Load(read, end);
    ASSERT_EQ(read, pos);
    EXPECT_EQ(seen(g_MainBelt), mainBefore);
    EXPECT_EQ(seen(g_SinglesBelt), singlesBefore);

    EXPECT_TRUE(g_bPieceHeld);
    Frame();
    CSprite* again = FindSpriteWithIdAndState(root.m_pSpriteMgr.get(), kPieceSpriteId, PIECESTATE_HELD);
    ASSERT_NE(again, nullptr) << "the piece is in the hand again";
    EXPECT_EQ(PieceOf(again)->m_nKind, PIECE_LSHAPE);
    EXPECT_EQ(PieceOf(again)->m_nRotation, 3);
    EXPECT_EQ(PieceStateOf(again)->nPowerup, POWERUP_MULTIPLIER2);
    EXPECT_EQ(again->m_nX, g_nMouseX);

    // Damaged records change nothing and build nothing.
    const int count = g_MainBelt.Count();
    std::uint8_t damaged[4096];
    std::copy(buffer, buffer + sizeof buffer, damaged);
    damaged[kHeldPieceSaveSize + CPieceBelt::kHeaderValues * 4] = 99;  // first piece's kind
    EXPECT_EQ(g_MainBelt.Load(damaged + kHeldPieceSaveSize, end), nullptr);
    EXPECT_EQ(g_MainBelt.Count(), count);
    std::copy(buffer, buffer + sizeof buffer, damaged);
    for (const std::uint32_t fraction : {0x7FC00000u, 0x7F800000u, 0x4E6E6B28u}) {  // NaN, infinity, 1e9
        SCOPED_TRACE(fraction);
        bytes::PutU32(damaged + kHeldPieceSaveSize + (CPieceBelt::kHeaderValues - 1) * 4, damaged + sizeof damaged, fraction);
        EXPECT_EQ(g_MainBelt.Load(damaged + kHeldPieceSaveSize, end), nullptr);
        EXPECT_EQ(g_MainBelt.Count(), count);
    }
    // A state no saved piece is in (a restore or a refresh would run again every frame), or a
    // position whose sprite arithmetic would leave the int range.
    const struct {
        int field;  // of the first piece: 2 x, 3 y, 5 state
        std::int32_t value;
    } fields[] = {{5, PIECESTATE_RESTORE}, {5, PIECESTATE_REFRESH}, {5, kLogicEventDeleting}, {5, 12345},
                  {2, 0x7FFFFFF0}, {2, INT32_MIN}, {3, 1 << 30}};
    for (const auto& f : fields) {
        SCOPED_TRACE(testing::Message() << "field " << f.field << " value " << f.value);
        std::copy(buffer, buffer + sizeof buffer, damaged);
        bytes::PutI32(damaged + kHeldPieceSaveSize + (CPieceBelt::kHeaderValues + f.field) * 4, damaged + sizeof damaged,
                      f.value);
        EXPECT_EQ(g_MainBelt.Load(damaged + kHeldPieceSaveSize, end), nullptr);
        EXPECT_EQ(g_MainBelt.Count(), count);
    }
    const std::uint8_t badHeld[kHeldPieceSaveSize] = {77};
    EXPECT_EQ(LoadPieces(badHeld, badHeld + sizeof badHeld), nullptr);
}

TEST_F(PiecesInPlay, ASaveRightAfterASpawnFindsThePiece)
{
    // No frame runs between the spawn and the save, so the belt must find a sprite that has not
    // yet been through an update.
    ASSERT_TRUE(g_MainBelt.SpawnPiece());
    std::uint8_t buffer[2048];
    EXPECT_NE(g_MainBelt.Save(buffer, buffer + sizeof buffer), nullptr);
}

class QuorvikPieces : public PiecesInPlay {
protected:
    // The constructor runs before SetUp, which starts the level in this mode.
    QuorvikPieces() { m_nMode = PLAYMODE_QUORVIK; }
};

TEST_F(QuorvikPieces, ReturnedPiecesCostMoreTimeEachTime)
{
    // The same car must stay current through all the returns, so FindSpot's promise of an
    // incomplete row matters here.
    CTrainCar& car = Car();
    auto first = CPiece::Create(PIECE_SINGLE);
    const auto [column, row] = FindSpot(first->m_aShapes[0]);
    const POINT at = DropPoint(first->m_aShapes[0], column, row);
    ASSERT_TRUE(car.PlacePiece(first, at.x, at.y, true));
    ASSERT_TRUE(car.TimerRunning()) << "the first piece starts the car's time";
    // The penalty grows by five seconds with each return and stops at 30, which the seventh return
    // shows by repeating it.
    for (int seconds : {5, 10, 15, 20, 25, 30, 30}) {
        PickFront(PIECE_SQUARE, 0);
        while (!g_bCargoDoorOpen)
            Frame();
        MouseAt(100, 500);
        Frame();
        // Read right before the click, so just one frame of normal time is added to the penalty:
        // the third return gives between 15000 and 15020 ms.
        const std::uint32_t before = car.CarTime();
        ClickAt(100, 500);
        const std::uint32_t added = car.CarTime() - before;
        EXPECT_GE(added, seconds * 1000u) << seconds;
        EXPECT_LE(added, seconds * 1000u + 20u) << seconds << ": the penalty and one frame";
        EXPECT_TRUE(Sounding("GAME_TIMERPENALTY"));
        bool shown = false;
        // The pop-up shows the penalty through its frame number, which equals the seconds.
        for (CSprite* sprite : root.m_pSpriteMgr->ListedSprites())
            shown |= sprite->m_nId == kPopupSpriteId && sprite->m_nFrame == seconds;
        EXPECT_TRUE(shown) << seconds;
        Hush();
        // The door stays open for 250 ms after a return. Without this wait the next pass would
        // take it for reopened and click as it closes.
        while (g_bCargoDoorOpen)
            Frame();
    }
}
