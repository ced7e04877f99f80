/*
 * Drives belt pieces, the piece in the hand, their shadows and the cargo door as state machines on
 * m_nEvent. A piece enters its belt, rides to its slot, is picked up by a click and is held until
 * a car or the return bin takes it; some burst on the way. Sprites and belts know each other by
 * unique id, so taking a piece away also means removing its id. All pieces share g_bPieceHeld,
 * which keeps a second one from being picked up, while the door's g_bCargoDoorOpen decides whether
 * the bin accepts. The last two functions save and rebuild the held piece.
 */
#include "game/PieceLogic.h"

#include <algorithm>

#include "app/AppGlobals.h"
#include "game/GameCommands.h"
#include "game/GameGlobals.h"
#include "game/GameServices.h"
#include "game/LevelParams.h"
#include "game/LogicFades.h"
#include "game/PieceBelt.h"
#include "game/PieceGenerator.h"
#include "game/PieceImages.h"
#include "game/PowerUps.h"
#include "game/ProgressMeter.h"
#include "game/ScorePopups.h"
#include "game/SoundCues.h"
#include "game/TrackLayout.h"
#include "game/Train.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "platform/bytes.h"
#include "platform/messages.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SpriteUtil.h"

namespace {

constexpr int kMainBeltY = 501;
constexpr int kSinglesBeltY = 514;
// Main pieces come in from the right and move towards smaller x; singles start left of the screen
// and move towards larger x.
constexpr int kMainEntryX = 900;
constexpr int kMainNearEntryX = 850;
constexpr int kSinglesEntryX = -50;
constexpr int kCrowdedBelt = 8;
constexpr int kBeltFullWarningX = 720;
constexpr int kBeltFullSlotX = 800;
constexpr int kHeldZRaise = 10;
constexpr std::uint32_t kPieceFlags = kSpriteNoCollision | kSpriteEventBeforeDelete;
constexpr std::int32_t kShadowRunning = 5;
// The resting state leaves the shadow where it is. The piece runs its shadow with the follow state
// whenever the shadow has to catch up with it.
constexpr std::int32_t kShadowFollow = 15;
constexpr std::uint8_t kShadowAlpha = 100;

// Cargo door: states, time words and positions.
enum : std::int32_t { kDoorWaiting = 90002, kDoorStartClosing = 21001, kDoorClosing = 21002, kDoorStartOpening = 21003, kDoorOpening = 21004 };
// Indexes into the door's m_anTimes. Both hold GameNow times, and 0 means that nothing is
// scheduled.
enum : int { kDoorOpenTime = 0, kDoorCloseTime = 1 };
constexpr int kDoorX = 108;
constexpr int kDoorShutY = 502;
constexpr int kDoorOpenY = 434;
constexpr int kDoorOpenedY = 435;
constexpr int kDoorStep = 2;

bool IsBonusRound() { return g_LevelParams.m_nBonusRound != 0; }
bool IsSingle(const CPiece* piece) { return piece && piece->m_nKind == PIECE_SINGLE; }

// Keeps the shown variant in nHighlight, so callers can compare first and change the image just
// when it differs, and a rotation can redraw the piece in the same variant.
void ShowVariant(CSprite* sprite, CPieceState& state, int variant)
{
    state.nHighlight = variant;
    SetPieceSpriteImage(sprite, state.pPiece.get(), variant);
}

// nBeltKind has to be set before this first run: it decides between a fixed single and a draw from
// the generator, and later names the belt the id is removed from. The piece gets its entry
// position here but starts to ride at its next call.
void StartPiece(CSprite* sprite, CPieceState& state)
{
    state.nShadowUid = 0;
    state.pPiece = state.nBeltKind == BELT_SINGLES ? CPiece::Create(PIECE_SINGLE) : NewRandomPiece(true);
    if (!state.pPiece) {
        // Without a piece the sprite has nothing to carry: it leaves its belt at once.
        RemovePieceFromBelt(sprite);
        HideAndDelete(sprite);
        return;
    }
    sprite->m_pLogic->m_nEvent = PIECESTATE_ENTERING;
    const bool single = state.nBeltKind == BELT_SINGLES;
    sprite->m_nX = single ? kSinglesEntryX : kMainEntryX;
    sprite->m_nY = single ? kSinglesBeltY : kMainBeltY;
    ShowVariant(sprite, state, PIECEIMG_PLAIN);
    sprite->SetFlag(kPieceFlags);
    // Singles are left out, so power-ups come with main-belt pieces alone.
    if (!IsSingle(state.pPiece.get()) && PowerupChance(state.pPiece.get())) {
        state.nPowerup = PickPowerup();
        if (state.nPowerup != POWERUP_NONE)
            CreatePowerupIcon(sprite);
    }
}

void EnterBelt(CSprite* sprite, CPieceState& state)
{
    const bool single = IsSingle(state.pPiece.get());
    // With more than 8 pieces on the main belt a new one starts at 900, otherwise at 850, which
    // shortens its way in.
    sprite->m_nX = single ? kSinglesEntryX : g_MainBelt.Count() > kCrowdedBelt ? kMainEntryX : kMainNearEntryX;
    sprite->m_nY = single ? kSinglesBeltY : kMainBeltY;
    CreatePieceShadow(sprite);
    state.bMoving = false;
    state.nLastStopX = 0;
    sprite->m_pLogic->m_nEvent = PIECESTATE_ONBELT;
}

// Moves along the belt to its slot; a click on it picks it up.
void RideBelt(CSprite* sprite, CPieceState& state)
{
    CLogic& logic = *sprite->m_pLogic;
    const bool single = IsSingle(state.pPiece.get());
    // With no ids left on the singles belt, a single that still rides has lost its place and
    // bursts at its next call.
    if (single && g_SinglesBelt.Count() == 0) {
        logic.m_nEvent = PIECESTATE_EXPLODING;
        return;
    }
    const CPieceBelt& belt = single ? g_SinglesBelt : g_MainBelt;
    const int slot = single ? SinglesBeltSlotX(sprite) : MainBeltSlotX(sprite);
    // A stopped main belt makes the piece's own position the target, so it stays put whatever its
    // slot is.
    const int target = (!single && g_MainBelt.IsStopped()) ? sprite->m_nX : slot;
    const int step = belt.Move();
    // A frame in which the belt advances 0 px counts as movement. Otherwise each such frame would
    // look like an arrival and could set off the stop cue, the full-belt warning or a bonus-round
    // burst.
    const bool idle = step == 0;
    bool moved = idle;
    if (single && sprite->m_nX < target) {
        sprite->m_nX = std::min(sprite->m_nX + step, target);
        moved = true;
    } else if (!single && sprite->m_nX > target) {
        // The clamp keeps a piece from overshooting: at 302 with a step of 5 and a target of 300
        // it ends at 300, not 297. Singles do the same in the other direction.
        sprite->m_nX = std::max(sprite->m_nX - step, target);
        moved = true;
    }
    const bool mainRunsFast = !g_MainBelt.IsStopped() && g_MainBelt.IsFast();
    const bool sitsAtSlot = !moved;  // the belt moved, the piece did not
    if (moved) {
        state.bMoving = true;
    } else {
        // Sounds once per halt: the piece must have been moving before and must rest at another x
        // than at its last stop. Pieces still at or beyond 850 stay silent.
        if (sprite->m_nX != state.nLastStopX && state.bMoving && !single && mainRunsFast && sprite->m_nX < kMainNearEntryX &&
            !IsBonusRound()) {
            PlayPieceBeltStopCue();
            state.nLastStopX = sprite->m_nX;
        }
        state.bMoving = false;
    }
    const bool quorvik = g_LevelParams.m_nMode == PLAYMODE_QUORVIK;
    if (quorvik && sitsAtSlot && mainRunsFast && !IsBonusRound() && !single) {
        // The hot spot's x stands for half the width, so the test looks at the right edge: a piece
        // resting at 700 with a hot spot of 25 reaches 725 and raises the warning.
        const int halfWidth = sprite->m_pFrameImage ? sprite->m_pFrameImage->m_nHotX : 0;
        if (sprite->m_nX + halfWidth > kBeltFullWarningX) {
            g_bBeltFullWarning = true;
            PlayBeltFullWarningCue();
        }
    }
    // Runs after the move, so the shadow copies this frame's final position instead of trailing
    // one step behind.
    RunSpriteLogicWithStateByUniqueId(GameSprites(), state.nShadowUid, kShadowFollow);
    // In a bonus round the front piece of the main belt bursts once it rests while a train is at
    // the station; the pieces behind it then move up and follow one by one.
    if (IsBonusRound() && !single && sitsAtSlot && g_TrackLayout.AnyTrainInState(TRAINSTATE_ATSTATION) && IsFrontOfMainBelt(sprite)) {
        logic.m_nEvent = PIECESTATE_EXPLODING;
        return;
    }
    // Posted, not sent, so the command is handled after this logic has returned and not in the
    // middle of the piece's own update.
    if (quorvik && sitsAtSlot && slot >= kBeltFullSlotX && mainRunsFast && !g_TrackLayout.AllTrainsLeaving())
        PostMessage(g_hMainWnd, WM_COMMAND, CMD_BELTFULL, 0);
    if (g_bLeftClickThisFrame) {
        const int marginX = IsBonusRound() ? 7 : 1;
        if (!g_bPieceHeld && PointInSpriteFrame(sprite, g_nMouseX, g_nMouseY, marginX, 7)) {
            logic.m_nEvent = PIECESTATE_PICKED;
            RemovePieceFromBelt(sprite);
            // Set at once, so another piece under the same click, run later in this frame, finds
            // the hand taken. The id leaves the belt here too, which frees the slot for the pieces
            // behind.
            g_bPieceHeld = true;
        }
        // In a frame with a click the hover image is left as it is, whether or not this piece was
        // hit.
        return;
    }
    const bool hover = !g_bPieceHeld && PointInSpriteFrame(sprite, g_nMouseX, g_nMouseY, 0, 0);
    if (hover != (state.nHighlight == PIECEIMG_SEL))
        ShowVariant(sprite, state, hover ? PIECEIMG_SEL : PIECEIMG_PLAIN);
}

void PickUp(CSprite* sprite, CPieceState& state)
{
    if (g_nPlayPhase != PHASE_NONE) {
        if (IsSingle(state.pPiece.get()))
            PlayPiecePickupSingleCue();
        else
            PlayPiecePickupCue();
    }
    ShowVariant(sprite, state, PIECEIMG_PLAIN);
    // Lifts the held piece above its former neighbours. Its shadow removes itself, because the
    // held state does not count as being on the belt.
    SetSpriteZ(sprite, sprite->m_nZ + kHeldZRaise);
    sprite->m_pLogic->m_nEvent = PIECESTATE_HELD;
}

// The car cell under a screen point: the point taken relative to the car's grid area, which
// is centred on the car.
bool CellUnder(const CTrainCar& car, int x, int y, int& column, int& row)
{
    const CCargoGrid& grid = car.Grid();
    // Half the area width moves the origin from the car's centre to the grid's left edge: with an
    // area 200 wide, a car at 400 and the point at 350, the offset is 100 + 350 - 400 = 50. Column
    // and row are written even when the result is false.
    column = grid.ColumnUnder(grid.AreaWidth() / 2 + x - car.GetX());
    row = grid.RowUnder(grid.AreaHeight() / 2 + y - car.GetY());
    return column != CCargoGrid::kCellOutside && row != CCargoGrid::kCellOutside;
}

// Works on the train's current car; with the cursor outside that car's grid nothing is filled.
void FillUnderCursor(CTrain& train, int fill)
{
    CTrainCar* car = train.CurrentCar();
    int column = 0, row = 0;
    if (!car || !CellUnder(*car, g_nMouseX, g_nMouseY, column, row))
        return;
    if (fill == FILL_ROW)
        car->FillRow(row);
    else if (fill == FILL_COLUMN)
        car->FillColumn(column);
    else if (fill == FILL_CROSS)
        car->FillCross(column, row);
}

// Points are multiplied by the completed rows and then by the power-up: a 5-point piece that
// completes 2 rows with a multiplier of 3 scores 5 * 2 * 3 = 30. Without a completed row the
// piece's own points stand.
void ScorePlacement(CTrain& train, const CPiece& piece, int multiplier, bool filled)
{
    const int mouseX = g_nMouseX, mouseY = g_nMouseY;
    const std::int64_t now = GameNow();
    int points = piece.m_nPoints;
    int rows = train.CheckRows(true);
    if (rows >= 1)
        points *= rows;
    if (multiplier > 1) {
        points *= multiplier;
        PlayMultiplierCue();
    }
    if (rows < 2) {
        ShowNumberPopup(mouseX, mouseY - 8, 110, "GAME_NUMBERS_PIECEPOINTS", points, mouseY - 200, now, now + 1500);
        // A fill that completed no row still gets the one-row sound. The points are already
        // computed by now, so the score is not affected.
        if (rows == 0 && filled)
            rows = 1;
    } else {
        const int x0 = train.Orientation() == TRAIN_HORIZONTAL ? mouseX : train.X();
        ShowFadingImage(x0, mouseY, 110, "GAME_SIGNS_MULTI", rows, mouseY - 300, now, now + 2500);
        ShowNumberPopup(x0, mouseY + 62, 110, "GAME_NUMBERS_COMBOPOINTS", points, mouseY - 238, now, now + 2500);
    }
    // SendMessage returns after the command has been handled, so the score is up to date before
    // the sound plays.
    SendMessage(g_hMainWnd, WM_COMMAND, CMD_ADDSCORE, points);
    PlayRowPackCue(rows);
    g_nBestMovePoints = std::max(g_nBestMovePoints, points);
}

// A click with the piece in the hand: into the car under the cursor, or into the bin.
void Drop(CSprite* sprite, CPieceState& state, CTrain* train)
{
    const int mouseX = g_nMouseX, mouseY = g_nMouseY;
    // Pointer and single flag are taken before PlacePiece, because after a successful placement
    // state.pPiece no longer holds the piece.
    const CPiece* piece = state.pPiece.get();
    const bool single = IsSingle(piece);
    if (train && train->PlacePiece(state.pPiece, mouseX, mouseY, true)) {
        // The car owns the piece now and keeps it alive for the rest of this call.
        if (single)
            ++g_nSinglesPlaced;
        else
            ++g_nPiecesPlaced;
        // These defaults leave the score unchanged and fill nothing; ApplyPowerup may overwrite
        // them.
        int multiplier = 1, fill = FILL_NONE;
        if (state.nPowerup != POWERUP_NONE) {
            ApplyPowerup(sprite, piece, state.nPowerup, &multiplier, &fill);
            if (CSprite* icon = GameSprites()->FindByUniqueId(state.nPowerupUid))
                icon->m_pLogic->m_nEvent = kPowerupIconFlyOff;
            // The fill has to come before ScorePlacement, so that the cells it adds count towards
            // the completed rows.
            if (fill != FILL_NONE)
                FillUnderCursor(*train, fill);
        }
        g_bPieceHeld = false;
        HideAndDelete(sprite);
        RemovePieceFromBelt(sprite);
        PlayPiecePlaceInGridCue();
        ReopenCargoDoor();
        ShowPlacementSplash(piece, mouseX, mouseY);
        ScorePlacement(*train, *piece, multiplier, fill != FILL_NONE);
        return;
    }
    // The bin is tried when no car took the piece, and just while the door is fully open. If both
    // refuse, the piece stays in the hand and the bad-click sound plays.
    if (g_bCargoDoorOpen && InReturnBin(mouseX, mouseY)) {
        g_bPieceHeld = false;
        HideAndDelete(sprite);
        RemovePieceFromBelt(sprite);
        PlayPieceDropInReturnCue();
        ApplyReturnPenalty(single);
        return;
    }
    PlayBadClickCue();
}

void Hold(CSprite* sprite, CPieceState& state)
{
    g_bPieceHeld = true;
    sprite->m_nX = g_nMouseX;
    sprite->m_nY = g_nMouseY;
    // Away from the trains a piece can still go into the bin, turn, and vanish with the phase.
    CTrain* train = g_TrackLayout.FindTrainAt(g_nMouseX, g_nMouseY);
    if (g_bLeftClickThisFrame) {
        Drop(sprite, state, train);
    } else {
        // Asks the same questions as a drop without changing anything, so the highlight tells
        // whether a click here would be accepted.
        const bool preview = (train && train->CanPlacePiece(state.pPiece.get(), g_nMouseX, g_nMouseY)) ||
                             (g_bCargoDoorOpen && InReturnBinPreview(g_nMouseX, g_nMouseY));
        if (preview != (state.nHighlight == PIECEIMG_SEL))
            ShowVariant(sprite, state, preview ? PIECEIMG_SEL : PIECEIMG_PLAIN);
    }
    // A drop earlier in this call may have given the piece away, hence the null test. The rotation
    // wraps from 3 to 0, and the picture keeps its current highlight.
    if (state.pPiece && (g_bRightClickThisFrame || g_bSpaceThisFrame)) {
        state.pPiece->m_nRotation = (state.pPiece->m_nRotation + 1) % 4;
        SetPieceSpriteImage(sprite, state.pPiece.get(), state.nHighlight);
        PlayPieceRotateCue();
        ++g_nRotations;
    }
    // When play moves on to another phase the held piece is discarded. The flag must be cleared
    // with it, or no later piece could be picked up.
    if (g_nPlayPhase != PHASE_NONE && g_nPlayPhase != PHASE_PLAYING) {
        HideAndDelete(sprite);
        g_bPieceHeld = false;
    }
}

void Restored(CSprite* sprite, CPieceState& state)
{
    if (state.nPowerup != POWERUP_NONE)
        CreatePowerupIcon(sprite);
    sprite->SetFlag(kPieceFlags);
}

CSprite* CargoDoor() { return GameSprites() ? GameSprites()->FindById(kCargoDoorId) : nullptr; }

}  // namespace

// Creates the state on first use and replaces an extension of any other type, which destroys that
// extension. Call it for piece sprites; PieceOf is the lookup that changes nothing.
CPieceState* PieceStateOf(CSprite* sprite)
{
    if (!sprite || !sprite->m_pLogic)
        return nullptr;
    CLogic& logic = *sprite->m_pLogic;
    if (auto* state = dynamic_cast<CPieceState*>(logic.m_pExtension.get()))
        return state;
    logic.m_pExtension = std::make_unique<CPieceState>();
    return static_cast<CPieceState*>(logic.m_pExtension.get());
}

CPiece* PieceOf(CSprite* sprite)
{
    CPieceState* state = sprite && sprite->m_pLogic ? dynamic_cast<CPieceState*>(sprite->m_pLogic->m_pExtension.get()) : nullptr;
    return state ? state->pPiece.get() : nullptr;
}

// Creation, deletion and the two rebuilding states end the call in the switch. The others run down
// the chain below and can pass through several states in one call: an entering piece also rides,
// and a picked one is also held.
int PieceLogic(CSprite* sprite)
{
    CPieceState* state = PieceStateOf(sprite);
    if (!state)
        return 0;
    CLogic& logic = *sprite->m_pLogic;
    switch (logic.m_nEvent) {
    case PIECESTATE_NEW:
        StartPiece(sprite, *state);
        return 0;
    // The id has to leave the belt before the sprite is gone, or the belt would keep a slot for a
    // sprite that can no longer be found.
    case kLogicEventDeleting:
        RemovePieceFromBelt(sprite);
        state->pPiece.reset();
        return 0;
    // Expects pPiece to be in place already and makes no shadow, which suits a piece in the hand.
    // The restore state below makes the piece from its saved kind and adds a shadow.
    case PIECESTATE_REFRESH:
        ShowVariant(sprite, *state, PIECEIMG_PLAIN);
        Restored(sprite, *state);
        return 0;
    case PIECESTATE_RESTORE:
        state->pPiece = CPiece::Create(state->nRestoreKind);
        if (!state->pPiece)
            return 0;
        if (state->nRestoreRotation >= 0 && state->nRestoreRotation <= 3)
            state->pPiece->m_nRotation = state->nRestoreRotation;
        ShowVariant(sprite, *state, PIECEIMG_PLAIN);
        CreatePieceShadow(sprite);
        Restored(sprite, *state);
        return 0;
    default:
        break;
    }
    if (!state->pPiece)
        return 0;
    const std::int32_t entry = logic.m_nEvent;
    if (logic.m_nEvent == PIECESTATE_ENTERING)
        EnterBelt(sprite, *state);
    // A pick-up made in RideBelt waits for the next call, because PickUp sits in the else branch.
    // The call that sees the picking click therefore does not also treat it as a drop.
    if (logic.m_nEvent == PIECESTATE_ONBELT)
        RideBelt(sprite, *state);
    else if (logic.m_nEvent == PIECESTATE_PICKED)
        PickUp(sprite, *state);
    if (logic.m_nEvent == PIECESTATE_HELD && !sprite->HasFlag(kSpriteDelete))
        Hold(sprite, *state);
    // A piece that has to burst while riding the belt bursts at its next call.
    if (logic.m_nEvent == PIECESTATE_EXPLODING && entry != PIECESTATE_ONBELT) {
        ExplodePieceCells(sprite, state->pPiece.get());
        PlayPieceExplodeCue();
        logic.m_nEvent = PIECESTATE_REMOVING;
    }
    if (logic.m_nEvent == PIECESTATE_REMOVING)
        HideAndDelete(sprite);
    return 0;
}

// The shadow starts out of sight at -99 and gets its place when the piece first runs it with the
// follow state. The link lets it watch the piece's state, and the stored id lets the piece find
// it.
void CreatePieceShadow(CSprite* sprite)
{
    CPieceState* state = PieceStateOf(sprite);
    CSpriteMgr* sprites = GameSprites();
    if (!state || !sprites)
        return;
    CSprite* shadow = sprites->CreateSprite(kPieceShadowId, -99, -99, 0, "PieceShadowLogic", 0);
    if (!shadow)
        return;
    shadow->SetLinked(sprite);
    state->nShadowUid = shadow->m_nUid;
}

int PieceShadowLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    CSprite* piece = sprite->GetLinked();
    const std::int32_t pieceState = piece ? piece->m_pLogic->m_nEvent : 0;
    const bool onBelt = pieceState == PIECESTATE_ONBELT || pieceState == PIECESTATE_EXPLODING || pieceState == PIECESTATE_REMOVING;
    const CPiece* owned = piece ? PieceOf(piece) : nullptr;
    // The shadow ends itself as soon as its piece is gone, in the hand or without a CPiece, so
    // nobody has to delete it at pick-up. A bursting piece keeps its shadow until it is removed.
    if (!onBelt || !owned) {
        HideAndDelete(sprite);
        return 0;
    }
    // The piece may run its shadow with the follow state before the shadow's own first call.
    if (!logic.m_anData[0]) {
        logic.m_anData[0] = 1;
        sprite->SetFlag(kSpriteNoCollision);
        SetSpriteZ(sprite, piece->m_nZ - 1);
        SetPieceSpriteImage(sprite, owned, PIECEIMG_ALPHA);
        sprite->m_nAlpha = kShadowAlpha;
        sprite->m_nRenderFlags |= kRenderTranslucent;
        logic.m_nEvent = kShadowRunning;
    }
    if (logic.m_nEvent == kShadowFollow) {
        sprite->m_nX = piece->m_nX + 2;
        sprite->m_nY = piece->m_nY + 2;
    }
    return 0;
}

void RemovePieceFromBelt(CSprite* sprite)
{
    if (const CPieceState* state = PieceStateOf(sprite))
        BeltOfKind(state->nBeltKind).Remove(sprite->m_nUid);
}

bool IsFrontOfMainBelt(CSprite* sprite)
{
    const CPiece* piece = PieceOf(sprite);
    return piece && !IsSingle(piece) && g_MainBelt.IndexOf(sprite->m_nUid) == 0;
}

// Replaces a time already scheduled; without a door it does nothing. The door looks at the time
// while it waits, so one set during a movement takes effect afterwards.
void OpenCargoDoorAt(std::int64_t time)
{
    if (CSprite* door = CargoDoor())
        door->m_pLogic->m_anTimes[kDoorOpenTime] = static_cast<std::int32_t>(time);
}

void CloseCargoDoorAt(std::int64_t time)
{
    if (CSprite* door = CargoDoor())
        door->m_pLogic->m_anTimes[kDoorCloseTime] = static_cast<std::int32_t>(time);
}

// Matters while the door is shut, where it replaces the pending opening time. An open door ignores
// it and clears it when it starts to close.
void ReopenCargoDoor() { OpenCargoDoorAt(GameNow() + 500); }

// The door opens 1500 ms after its creation, stays open until a binned piece schedules the
// closing, and opens again 1200 ms after it has shut. The open flag rises at the end of the
// opening and falls at the start of the closing, so a moving door accepts nothing.
int CargoDoorLogic(CSprite* sprite)
{
    CLogic& logic = *sprite->m_pLogic;
    std::int32_t* times = logic.m_anTimes;
    const std::int64_t now = GameNow();
    switch (logic.m_nEvent) {
    case kLogicEventNew:
        times[kDoorOpenTime] = times[kDoorCloseTime] = 0;
        sprite->m_nX = kDoorX;
        sprite->m_nY = kDoorShutY;
        sprite->SetImageSet("GAME_CARGODOOR");
        sprite->m_rcClip = RECT{0, 469, 799, 599};
        sprite->SetFlag(kSpriteNoCollision);
        g_bCargoDoorOpen = false;
        times[kDoorOpenTime] = static_cast<std::int32_t>(now + 1500);
        logic.m_nEvent = kDoorWaiting;
        break;
    case kDoorWaiting:
        if (g_bCargoDoorOpen && times[kDoorCloseTime] != 0 && now >= times[kDoorCloseTime])
            logic.m_nEvent = kDoorStartClosing;
        else if (!g_bCargoDoorOpen && times[kDoorOpenTime] != 0 && now >= times[kDoorOpenTime])
            logic.m_nEvent = kDoorStartOpening;
        break;
    case kDoorStartClosing:
        // Both times are cleared at the start of each movement, so a leftover time cannot reverse
        // the door as soon as it waits again.
        times[kDoorOpenTime] = times[kDoorCloseTime] = 0;
        g_bCargoDoorOpen = false;
        sprite->m_nY = kDoorOpenY;
        PlayCargoDoorCloseCue();
        logic.m_nEvent = kDoorClosing;
        break;
    case kDoorClosing:
        sprite->m_nY = std::min(sprite->m_nY + kDoorStep, kDoorShutY);
        if (sprite->m_nY >= kDoorShutY) {
            PlayCargoDoorShutCue();
            times[kDoorOpenTime] = static_cast<std::int32_t>(now + 1200);
            logic.m_nEvent = kDoorWaiting;
        }
        break;
    case kDoorStartOpening:
        times[kDoorOpenTime] = times[kDoorCloseTime] = 0;
        sprite->m_nY = kDoorShutY;
        PlayCargoDoorOpenCue();
        logic.m_nEvent = kDoorOpening;
        break;
    case kDoorOpening:
        sprite->m_nY -= kDoorStep;
        // Steps of 2 from 502 reach 436, which is still too far down, and then 434 on the 34th
        // step. That is kDoorOpenY, where the closing starts.
        if (sprite->m_nY <= kDoorOpenedY) {
            g_bCargoDoorOpen = true;
            logic.m_nEvent = kDoorWaiting;
        }
        break;
    default:
        break;
    }
    return 0;
}

bool InReturnBin(int x, int y) { return x >= 65 && x <= 151 && y >= 478 && y <= 528; }
// One pixel less at top and bottom than the real bin, so a highlighted piece lies inside the area
// a click accepts.
bool InReturnBinPreview(int x, int y) { return x >= 65 && x <= 151 && y >= 479 && y <= 527; }

// The door closes after 250 ms in each mode, even in a bonus round, which has no further penalty.
// Outside PLAYMODE_QUORVIK a binned main piece costs the front single and empties the meter, while
// a binned single costs nothing; in that mode time is added to the cars instead.
void ApplyReturnPenalty(bool isSingle)
{
    const std::int64_t now = GameNow();
    CloseCargoDoorAt(now + 250);
    if (IsBonusRound())
        return;
    if (g_LevelParams.m_nMode != PLAYMODE_QUORVIK) {
        if (!isSingle && g_SinglesBelt.Count() > 0) {
            const std::int32_t front = g_SinglesBelt.IdAt(0);
            // Taken off the belt first, so the singles behind can move up while this one bursts at
            // its next call.
            g_SinglesBelt.Remove(front);
            if (CSprite* single = GameSprites()->FindByUniqueId(front))
                single->m_pLogic->m_nEvent = PIECESTATE_EXPLODING;
            g_ProgressMeter.Empty();
        }
        return;
    }
    // If no time could be added, neither the sign nor the increase follows.
    if (!g_TrackLayout.AddCarTime(static_cast<std::uint32_t>(g_nReturnPenaltySec) * 1000))
        return;
    PlayTimerPenaltyCue();
    ShowFadingImage(g_nMouseX, g_nMouseY - 15, 200, "GAME_QUORVIK_PENALTY", g_nReturnPenaltySec, g_nMouseY - 200, now, now + 2000);
    // The next penalty is 5 seconds longer: 25 still becomes 30, and 30 stays.
    if (g_nReturnPenaltySec <= 25)
        g_nReturnPenaltySec += 5;
}

void ShowPlacementSplash(const CPiece* piece, int x, int y)
{
    CSpriteMgr* sprites = GameSprites();
    CImageSet* splash = GetPieceImageSetOf(piece, PIECEIMG_SPLASH);
    CSprite* flash = sprites ? sprites->CreateSprite(kPlacementSplashId, x, y, 189, "AniAlphaForwardLogic", 0) : nullptr;
    // Without a splash set the flash sprite is still made and animated, just without a picture
    // from here.
    if (!flash)
        return;
    if (splash)
        SetSpriteImage(flash, splash, splash->m_nLowest);
    flash->SetAni("GAME_FORWARD50", false);
}

void ExplodePieceCells(CSprite* sprite, const CPiece* piece)
{
    const PieceShape* shape = piece ? piece->CurrentShape() : nullptr;
    CSpriteMgr* sprites = GameSprites();
    if (!shape || !sprites)
        return;
    CImageSet* splash = GetPieceImageSetOf(piece, PIECEIMG_SPLASH);
    // Half the shape's width is taken off and half a cell added, which gives the centre of the
    // first cell. Three columns at x = 200 give 200 - 37 + 12 = 175, so the flashes appear at 175,
    // 200 and 225.
    const int left = sprite->m_nX - shape->m_nColumns * 25 / 2 + 12;
    const int top = sprite->m_nY - shape->m_nRows * 25 / 2 + 12;
    for (int row = 0; row < shape->m_nRows; ++row)
        for (int column = 0; column < shape->m_nColumns; ++column) {
            if (!shape->Cell(column, row))
                continue;
            CSprite* flash = sprites->CreateSprite(kPieceSpriteId, left + 25 * column, top + 25 * row, 199, "AniAlphaForwardLogic", 0);
            if (!flash)
                continue;
            if (splash)
                SetSpriteImage(flash, splash, splash->m_nLowest);
            flash->SetAni("GAME_FORWARD50", false);
        }
}

// Writes kind, rotation and power-up, in the order LoadPieces reads them. All three are 0 when no
// held piece is found, and kind 0 tells the loader that the hand is empty.
std::uint8_t* SavePieces(std::uint8_t* pos, const std::uint8_t* end)
{
    std::int32_t kind = 0, rotation = 0, powerup = 0;
    if (g_bPieceHeld)
        if (CSprite* held = FindSpriteWithIdAndState(GameSprites(), kPieceSpriteId, PIECESTATE_HELD))
            if (const CPiece* piece = PieceOf(held)) {
                kind = piece->m_nKind;
                rotation = piece->m_nRotation;
                powerup = PieceStateOf(held)->nPowerup;
            }
    pos = bytes::PutI32(pos, end, kind);
    pos = bytes::PutI32(pos, end, rotation);
    return bytes::PutI32(pos, end, powerup);
}

const std::uint8_t* LoadPieces(const std::uint8_t* pos, const std::uint8_t* end)
{
    std::int32_t kind = 0, rotation = 0, powerup = 0;
    pos = bytes::GetI32(pos, end, kind);
    pos = bytes::GetI32(pos, end, rotation);
    pos = bytes::GetI32(pos, end, powerup);
    if (!pos || kind == 0)
        return pos;
    std::unique_ptr<CPiece> piece = CPiece::Create(kind);
    CSpriteMgr* sprites = GameSprites();
    // Checked before a sprite is made, so a rejected record leaves none behind. A rotation out of
    // range is tolerated and keeps the one the piece was created with.
    if (!piece || powerup < 0 || powerup > kPowerupKinds || !sprites)
        return nullptr;
    if (rotation >= 0 && rotation <= 3)
        piece->m_nRotation = rotation;
    CSprite* sprite = sprites->CreateSprite(kPieceSpriteId, 0, 0, 199, "PieceLogic", 0);
    CPieceState* state = PieceStateOf(sprite);
    if (!state)
        return nullptr;
    state->nBeltKind = BELT_MAIN;
    state->pPiece = std::move(piece);
    state->nPowerup = powerup;
    // Replaces the normal start, which would draw a random piece: the first run sets image, icon
    // and flags on the loaded piece, the second raises it from 199 to 209 and puts it under the
    // cursor.
    RunSpriteLogicWithState(sprite, PIECESTATE_REFRESH);
    RunSpriteLogicWithState(sprite, PIECESTATE_PICKED);
    // Running a state hands the old one back: the piece is in the hand from now on.
    sprite->m_pLogic->m_nEvent = PIECESTATE_HELD;
    g_bPieceHeld = true;
    return pos;
}
