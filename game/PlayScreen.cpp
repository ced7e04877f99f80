/*
 * Runs the play screen: the phases of a level, the per-frame update, mouse, keys and commands, and
 * the save and load of a running game. Enter either rebuilds a saved game or sets the first phase;
 * after that Frame drives the belts, train layout, meter, hints and end-of-game tests. A delayed
 * phase change waits in a single scheduled slot; when it falls due, Frame posts a command that
 * comes back through OnCommand into SetPhase, or waits for Resume if a dialog is on top. Score,
 * level, clock and input flags are globals shared with the sprite Logics, so many steps here
 * depend on their order. SaveState and LoadState must walk the same blocks in the same sequence.
 */
#include "game/PlayScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/Framework.h"
#include "app/GameApp.h"
#include "app/StateMgr.h"
#include "game/BonusRound.h"
#include "game/CheatWords.h"
#include "game/Cities.h"
#include "game/CityDialog.h"
#include "game/CityLogics.h"
#include "game/GameCommands.h"
#include "game/GameGlobals.h"
#include "game/GameLogics.h"
#include "game/GameServices.h"
#include "game/LevelParams.h"
#include "game/LevelStart.h"
#include "game/Music.h"
#include "game/PieceBelt.h"
#include "game/PieceLogic.h"
#include "game/ProgressMeter.h"
#include "game/ScorePopups.h"
#include "game/ScreenSwap.h"
#include "game/SoundCues.h"
#include "game/TrackLayout.h"
#include "game/Train.h"
#include "game/TrainCar.h"
#include "game/Transitions.h"
#include "gui/GuiImageControls.h"
#include "libs/DDrawMgr/DisplayPages.h"
#include "libs/DDrawMgr/ImageSet.h"
#include "libs/DSndMgr/SoundSet.h"
#include "pictures/PictureDatabase.h"
#include "platform/bytes.h"
#include "platform/messages.h"
#include "platform/trace.h"
#include "platform/window.h"
#include "screens/DialogScreen.h"
#include "screens/MenuDialogs.h"
#include "screens/MessageBox.h"
#include "screens/TipsDialogs.h"
#include "screens/TitleScreen.h"
#include "sprites/EffectsList.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/Logic.h"
#include "sprites/NumberDisplay.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SpriteUtil.h"

// Filled by BuildButtons on entry and emptied by Exit. It is drawn and fed input from here, so it
// has to be cleared before the screen goes away.
CGuiMgr g_PlayButtons;

namespace {

// Message boxes.
constexpr int BOX_ENDCONFIRM = 42058;
constexpr int BOX_QUIT = 42046;
constexpr int BOX_SAVEQUESTION = 43043;
constexpr int BOX_NOTICE = 42064;

constexpr int kHintsLastLevel = 4;
// Milliseconds. RunHints tests for more than this, so a piece held for exactly 15000 ms does not
// yet raise the hint.
constexpr int kHeldTooLongMs = 15000;
constexpr int kMaxPlayLevel = CLevelParams::kMaxLevel;

CFramework* Root() { return g_ScreenServices.framework; }
CStateMgr* States() { return DialogStateMgr(); }

bool GameHintsOn() { return g_pGameApp && !g_pGameApp->m_Settings.m_bNeverDoGameHints; }
// Reads the level parameters, so the answer changes when StartLevel calls g_LevelParams.Set, not
// when g_nLevel changes.
bool IsBonusLevel() { return g_LevelParams.m_nBonusRound != 0; }

// The command is queued, not run: OnCommand sees it after the current call has returned. Where the
// result is needed at once the code uses SendMessage instead.
void Post(int command, LPARAM lParam) { PostMessage(g_hMainWnd, WM_COMMAND, static_cast<WPARAM>(command), lParam); }

// The train under a point whose current part is a car, or null.
CTrain* TrainWithCarAt(int x, int y)
{
    CTrain* train = g_TrackLayout.FindTrainAt(x, y);
    return train && train->CurrentCar() ? train : nullptr;
}

// The first train of the layout with its current car, for the bonus-round tests.
CTrain* FirstTrainWithCar()
{
    CTrain* train = g_TrackLayout.TrainCount() > 0 ? g_TrackLayout.FindTrain(0) : nullptr;
    return train && train->CurrentCar() ? train : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The level's city, and the sign that ends it

int CurrentCityNumber() { return g_CityChooser.Current().nId; }
int CurrentCityTerrain() { return g_CityChooser.Current().nGroup; }
const char* LevelEndSignLogic()
{
    // Only this mode tells a bonus round from an ordinary level; in other modes the same sign ends
    // both.
    if (g_nPlayMode == PLAYMODE_QUORVIK)
        return IsBonusLevel() ? "LevelEndBonusLogic" : "LevelEndHardcoreLogic";
    return "LevelEndCasualLogic";
}
// The sign posts the next phase when it is closed; should it not be made, the next level follows.
constexpr int kNoSignNextLevelMs = 2500;

// ---------------------------------------------------------------------------------------------
// The 50 ints of the save block

struct SavedInts {
    std::array<std::int32_t, kSavedInts> v{};
};

// Positions in the saved block, so inserting or reordering entries would make existing saves read
// wrongly. The GUID takes 16 ints from 26 to 41, which is why SI_PHASE is pinned at 42; the
// reserved ints run from 45 to the end.
enum SavedIndex {
    SI_CLOCK = 0, SI_LEVEL, SI_SCORE, SI_STARTLEVEL, SI_BESTMOVE, SI_RETURNPENALTY, SI_BONUSPERCENT, SI_CHEATUSED,
    SI_CHEATMODE, SI_FLAGA, SI_FLAGB, SI_LEFTCLICK, SI_RIGHTCLICK, SI_KEY, SI_SINGLESAWARDED, SI_CARTIMETOTAL,
    SI_CARSCOMPLETED, SI_PIECESPLACED, SI_SINGLESPLACED, SI_ROTATIONS, SI_HINT1, SI_HINT2, SI_TIPINDEX, SI_TIPHIGHEST,
    SI_STARTTIMELOW, SI_STARTTIMEHIGH, SI_GUID = 26, SI_PHASE = 42, SI_SCHEDULED, SI_SCHEDULEDTIME, SI_RESERVED = 45,
};
// 16 ints are 64 bytes, so the text can have 63 characters and its terminator.
constexpr int kGuidInts = 16;

const std::uint8_t* ReadInts(const std::uint8_t* pos, const std::uint8_t* end, SavedInts& ints)
{
    for (std::int32_t& value : ints.v)
        pos = bytes::GetI32(pos, end, value);
    return pos;
}

// What no game of this program can have saved.
bool PlausibleInts(const SavedInts& ints)
{
    const auto& v = ints.v;
    // The range tests rely on PHASE_NONE being the lowest and PHASE_WAITSCORES the highest phase
    // value; a new phase must be numbered between them or saves made in it are refused.
    const bool phaseOk = v[SI_PHASE] >= PHASE_NONE && v[SI_PHASE] <= PHASE_WAITSCORES;
    const bool scheduledOk = v[SI_SCHEDULED] >= PHASE_NONE && v[SI_SCHEDULED] <= PHASE_WAITSCORES;
    const bool levelOk = v[SI_LEVEL] >= CLevelParams::kMinLevel && v[SI_LEVEL] <= kMaxPlayLevel &&
                         v[SI_STARTLEVEL] >= CLevelParams::kMinLevel && v[SI_STARTLEVEL] <= kMaxPlayLevel;
    const bool tipsOk = v[SI_TIPINDEX] >= 0 && v[SI_TIPHIGHEST] >= 0;
    const char* guid = reinterpret_cast<const char*>(&v[SI_GUID]);
    // A terminator must lie within the 64 bytes, because the text is later copied to the game app
    // as a C string.
    const bool guidOk = std::memchr(guid, '\0', kGuidInts * 4) != nullptr;
    // The clock is kept as a signed int, so a negative value is refused along with the rest.
    return phaseOk && scheduledOk && levelOk && tipsOk && guidOk && v[SI_CLOCK] >= 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

CPlayScreen::CPlayScreen() = default;

CPlayScreen::~CPlayScreen()
{
    // The globals are cleared only if they still point here; another play screen may have
    // registered itself in the meantime.
    if (g_pPlayStateWriter == this)
        g_pPlayStateWriter = nullptr;
    if (g_pPlayScreen == this)
        g_pPlayScreen = nullptr;
}

CGameState* CreatePlayScreen()
{
    // The caller receives the new screen as a plain pointer. Reset gives the phase fields their
    // starting values before Enter is called.
    auto* screen = new CPlayScreen;
    screen->Reset();
    return screen;
}

void CPlayScreen::Reset()
{
    CGameState::Reset();
    m_nPhase = m_nScheduledPhase = m_nScheduledPhaseTime = 0;
    m_anReserved.fill(0);
    m_nReservedByte = 0;
    m_bResumed = m_bSuspended = m_bTipsFromTipsPhase = false;
    m_nPendingPhase = 0;
}

void CPlayScreen::SetUpDisplays()
{
    // The framework is used without a test, so Enter checks it before calling this.
    CFramework* root = Root();
    m_pSinglesDisplay = std::make_unique<CNumberDisplay>(root->m_pImageSetMgr.get(), root->m_pEffectsList.get());
    m_pScoreDisplay = std::make_unique<CNumberDisplay>(root->m_pImageSetMgr.get(), root->m_pEffectsList.get());
    m_pLevelDisplay = std::make_unique<CNumberDisplay>(root->m_pImageSetMgr.get(), root->m_pEffectsList.get());
    m_pSinglesDisplay->Init("GAME_NUMBERS_SINGLES", 26, 466, 2, CNumberDisplay::kCentred);
    m_pSinglesDisplay->SetBackground(21, 466, "GAME_ERASE", 1);
    m_pScoreDisplay->Init("GAME_NUMBERS_SCORE", 415, 581, 8, CNumberDisplay::kCentred);
    m_pScoreDisplay->SetBackground(405, 581, "GAME_ERASE", 2);
    m_pLevelDisplay->Init("GAME_NUMBERS_LEVEL", 560, 581, 3, CNumberDisplay::kCentred);
    m_pLevelDisplay->SetBackground(550, 581, "GAME_ERASE", 3);
    // A starting figure for the display. During play Frame replaces it with the real count of the
    // singles belt.
    m_pSinglesDisplay->SetValue(g_nPlayMode == PLAYMODE_QUORVIK ? 7 : 10, false);
    m_pScoreDisplay->SetValue(0, false);
    m_pLevelDisplay->SetValue(0, false);
}

bool CPlayScreen::Enter(int id, int p1, int p2, int flags)
{
    if (!CGameState::Enter(id, p1, p2, flags))
        return false;
    CFramework* root = Root();
    if (!root || !root->IsValid())
        return false;
    g_pPlayScreen = this;
    // Registers this screen as the one that writes the play state; Exit and the destructor take it
    // back.
    g_pPlayStateWriter = this;
    ResetGameGlobals();
    // A piece held when the game was saved or left must not keep the hand busy.
    g_bPieceHeld = false;
    g_nHeldPieceMs = 0;
    // Must come before LoadState, which gives up when the displays do not exist and otherwise
    // loads their saved values into them.
    SetUpDisplays();
    g_MainBelt.Init(BELT_MAIN);
    g_SinglesBelt.Init(BELT_SINGLES);
    g_CityChooser.Init();
    g_ProgressMeter.Init(21, 479, 750, CProgressMeter::kKindSingle);
    CSpriteMgr* sprites = root->m_pSpriteMgr.get();
    sprites->CreateSprite(kCargoDoorId, 0, 0, 10, "CargoDoorLogic", 0);
    sprites->CreateSprite(kCitySignId, 0, 0, 199, g_nPlayMode == PLAYMODE_QUORVIK ? "CityTimerSignLogic" : "CitySignLogic", 0);
    g_CheatWords.Init(g_hMainWnd);
    BuildButtons();
    if (g_bResumeSavedGame) {
        // The recorded length is cut to the size of the buffer, so the reader's end can't lie
        // beyond the memory it reads.
        if (!LoadState(g_SaveStateBuffer.data(), std::min(g_nSaveStateLength, g_SaveStateBuffer.size()))) {
            Trace("ERROR - The saved game could not be loaded\n");
            m_nPhase = PHASE_NONE;
            g_bResumeSavedGame = false;
            // Enter still succeeds here: the screen stays up without a phase until the posted
            // change to the title arrives. The second command is queued behind it, so the failure
            // is reported after the change of state. This path does not count as a game started.
            Post(CMD_CHANGESTATE, GS_TITLE);
            Post(CMD_LOADFAILED, 0);
            return true;
        }
        // Remembered so that the end of this game deletes the save it came from.
        m_bResumed = true;
        m_pSinglesDisplay->Draw();
        m_pScoreDisplay->Draw();
        m_pLevelDisplay->Draw();
        g_PlayButtons.Draw(false);
        // The sprites are brought up to date before the scene goes onto the back page, so the
        // reveal shows the loaded game complete.
        sprites->Update(true);
        DrawSceneOntoBackPage();
        RevealRandom(500);
    } else {
        SetPhase(PHASE_STARTLEVEL);
    }
    ++g_nGamesStarted;
    return true;
}

// Used by Exit and by a LoadState that failed half way, so it has to work on a game that is only
// partly built. Without a valid framework the sprites are left alone but the layout and belts are
// still emptied.
void CPlayScreen::TearDownGame()
{
    CFramework* root = Root();
    if (root && root->IsValid())
        root->m_pSpriteMgr->RemoveAll();
    g_TrackLayout.Clear();
    g_MainBelt.Clear();
    g_SinglesBelt.Clear();
    g_bPieceHeld = false;
}

void CPlayScreen::Exit()
{
    CFramework* root = Root();
    if (root && root->IsValid()) {
        StopTrainArrivingSounds();
        if (root->m_pSoundSetMgr)
            root->m_pSoundSetMgr->StopExcept(2);
        // Needs the current city to find the terrain, so it runs while the game's globals are
        // still set.
        CTrackLayout::UnloadTerrain(CurrentCityTerrain());
    }
    CGameState::Exit();
    // Has to be read before the Reset below wipes the record of typed words.
    if (g_CheatWords.IsUsed())
        g_bCheatUsed = true;
    g_CheatWords.Reset();
    g_PlayButtons.Clear();
    TearDownGame();
    g_ProgressMeter.Clear();
    g_bResumeSavedGame = false;
    // The missing score display marks the screen as closed: Frame, Redraw, SaveState and LoadState
    // all test for it and back out.
    m_pScoreDisplay.reset();
    m_pLevelDisplay.reset();
    m_pSinglesDisplay.reset();
    Reset();
    if (g_pPlayStateWriter == this)
        g_pPlayStateWriter = nullptr;
    ResetGlobalsAfterPlay();
}

// ---------------------------------------------------------------------------------------------
// Frame

bool CPlayScreen::Frame()
{
    // Nothing runs while the scores are awaited or when the displays are gone. The frame's input
    // flags are then left as they are too.
    if (m_nPhase == PHASE_WAITSCORES || !m_pScoreDisplay)
        return true;
    // CanSave reads this copy, not m_nPhase. A phase set later in this frame therefore shows up
    // there only after the next call of Frame.
    g_nPlayPhase = m_nPhase;
    m_pScoreDisplay->SetValue(g_nScore, false);
    m_pLevelDisplay->SetValue(g_nLevel, false);
    // Taken before the belts update, and used afterwards as the number of waiting singles by
    // RunHints, IsOutOfMoves and the right-click code. Outside play the last figure stays.
    if (m_nPhase == PHASE_PLAYING)
        m_pSinglesDisplay->SetValue(g_SinglesBelt.Count(), false);
    g_MainBelt.Update();
    g_SinglesBelt.Update();
    if (m_nPhase == PHASE_PLAYING)
        g_TrackLayout.Update();
    g_ProgressMeter.Update();
    RunHints();
    // IsOutOfMoves is false once a phase is scheduled, so the 1500 ms run from the first frame
    // that finds no move and are not pushed back by later ones.
    if (IsOutOfMoves()) {
        g_nGameOverKind = GAMEOVER_NOMOVES;
        SchedulePhase(PHASE_GAMEOVERSIGN, 1500);
    }
    if (IsBonusLevel())
        RunBonusRoundTests();
    if (m_nPhase == PHASE_PLAYING) {
        // A scheduled phase takes precedence: a game over or a bonus round's own ending already
        // waiting must not be overtaken by a direct change here.
        if (g_TrackLayout.AllTrainsInState(TRAINSTATE_GONE) && m_nScheduledPhase == PHASE_NONE)
            SetPhase(PHASE_ENDLEVEL);
        // SetPhase just above may have moved on from play, so the phase is tested again. Once all
        // trains are leaving, no new pieces are wanted on the belt.
        if (m_nPhase == PHASE_PLAYING && g_TrackLayout.AllTrainsLeaving())
            g_MainBelt.SetStopped(true);
    }
    if (g_bCheatMode && GetAsyncKeyState(VK_SHIFT) < 0)
        DrawDebugOverlay(g_bMorePowerups ? ", More Powerups = ON " : "");
    g_PlayButtons.Update();
    g_PlayButtons.Draw(false);
    Render();
    // Posted, so the change happens outside this frame's updates. The slot is emptied at once, or
    // the next frame would post the same phase again.
    if (m_nScheduledPhase != PHASE_NONE && static_cast<std::int32_t>(g_nGameClock) >= m_nScheduledPhaseTime) {
        Post(CMD_GOTOPHASE, m_nScheduledPhase);
        m_nScheduledPhase = PHASE_NONE;
        m_nScheduledPhaseTime = 0;
    }
    // Must come last: clicks and keys set by the input handlers between frames are to be seen by
    // one frame of sprite Logics and then forgotten.
    ClearFrameInput();
    return true;
}

void CPlayScreen::RunHints()
{
    const bool hintsApply = GameHintsOn() && m_nPhase == PHASE_PLAYING && g_nLevel <= kHintsLastLevel && !IsBonusLevel() &&
                            !SpriteWithIdExists(GameSprites(), kHintPopupId);
    // Counted even when hints do not apply, and back to zero in the first frame without a held
    // piece, so each pick-up starts its own count.
    g_nHeldPieceMs = g_bPieceHeld ? g_nHeldPieceMs + static_cast<std::int32_t>(g_nFrameTime) : 0;
    if (!hintsApply) {
        // Dropped, not kept: otherwise an old belt warning would raise its hint much later, when
        // hints apply again.
        g_bBeltFullWarning = false;
        return;
    }
    const int holes = g_TrackLayout.CountHoles();
    const int singlesWaiting = m_pSinglesDisplay->m_nValue;
    // The popup is looked for again on each call, because an earlier hint in the same pass may
    // just have put one up. The order of the calls below is thus their priority: when hints 4 and
    // 2 both apply, 4 is shown and 2 waits.
    auto raise = [&](int hint, bool condition) {
        if (condition && !g_abHintShown[hint - 1] && !SpriteWithIdExists(GameSprites(), kHintPopupId))
            ShowHint(hint);
    };
    raise(1, g_nRotations == 0 && g_nPiecesPlaced >= 5);
    raise(3, g_nPlayMode == PLAYMODE_QUORVIK && g_bBeltFullWarning);
    g_bBeltFullWarning = false;
    // All that is left to fill are holes, and there are singles to fill them that the player has
    // never used.
    raise(4, g_nSinglesPlaced == 0 && singlesWaiting > 0 && holes > 0 && holes == g_TrackLayout.CountEmptyCells());
    raise(2, g_nSinglesPlaced == 0 && g_nPiecesPlaced >= 6 && singlesWaiting > 0 && g_TrackLayout.LowestFillPercent() > 50 &&
                 holes >= 2);
    raise(5, g_nHeldPieceMs > kHeldTooLongMs);
}

void CPlayScreen::ShowHint(int hint)
{
    CSpriteMgr* sprites = GameSprites();
    // Also guards the array index below, since hint numbers start at 1 and the flags at 0.
    if (!GameHintsOn() || !sprites || hint < 1 || hint > kHintCount)
        return;
    CSprite* popup = nullptr;
    // Hints 3 and 4 have fixed places on the screen. The others start far outside it and run a
    // different Logic.
    if (hint == 3)
        popup = sprites->CreateSprite(kHintPopupId, 698, 424, 212, "PopupStaticHintLogic", 0);
    else if (hint == 4)
        popup = sprites->CreateSprite(kHintPopupId, 108, 424, 212, "PopupStaticHintLogic", 0);
    else
        popup = sprites->CreateSprite(kHintPopupId, -999, -999, 212, "PopupHintLogic", 0);
    if (popup)
        popup->SetImageSetFrame("GAME_POPUPS", hint);
    // Marked even when the sprite could not be made, so a failure is not tried again every frame.
    g_abHintShown[hint - 1] = true;
}

// Single pieces on their way to the singles belt: awards in flight and a full meter that is
// about to ask for one.
int CPlayScreen::PendingSingles() const
{
    // A meter counting down to empty stands for one single that has not been awarded yet.
    int pending = g_ProgressMeter.m_nEmptyCountdown > 0 ? 1 : 0;
    CSpriteMgr* sprites = GameSprites();
    if (!sprites)
        return pending;
    // Awards are recognised by the Logic they run. A sprite flagged for deletion can still be
    // listed, so it is left out of the count.
    for (CSprite* sprite : sprites->ListedSprites())
        if (sprite->m_pLogic && sprite->m_pLogic->m_pfnCallback == &ScoreSingleAddLogic && !sprite->HasFlag(kSpriteDelete))
            ++pending;
    return pending;
}

bool CPlayScreen::IsOutOfMoves() const
{
    // The game is not called lost while anything could still bring a single or change the cars: a
    // piece in the hand, a meter whose drawn segments lag behind its target, a train pausing or
    // advancing, or an award on its way. A phase already scheduled also ends the question.
    if (m_nPhase != PHASE_PLAYING || !m_pSinglesDisplay || m_pSinglesDisplay->m_nValue >= 1 || g_bPieceHeld ||
        g_ProgressMeter.m_nTargetSegments != g_ProgressMeter.m_nDrawnSegments || IsBonusLevel() ||
        m_nScheduledPhase != PHASE_NONE || g_TrackLayout.AnyTrainInState(TRAINSTATE_PAUSE) ||
        g_TrackLayout.AnyTrainInState(TRAINSTATE_ADVANCING) || PendingSingles() > 0)
        return false;
    const int holes = g_TrackLayout.CountHoles();
    const int empty = g_TrackLayout.CountEmptyCells();
    // Lost when every empty cell counts as a hole. With 3 empty cells and 3 holes no move is left;
    // with 5 empty cells and 3 holes play goes on. A layout with no empty cells is not a loss.
    return holes > 0 && empty > 0 && holes >= empty;
}

void CPlayScreen::RunBonusRoundTests()
{
    // With a phase already scheduled the round's end is decided, and testing on would restart its
    // delay each frame.
    if (m_nPhase != PHASE_PLAYING || m_nScheduledPhase != PHASE_NONE)
        return;
    CTrain* train = FirstTrainWithCar();
    if (!train)
        return;
    CTrainCar* car = train->CurrentCar();
    g_nBonusCarPercent = car->GetFillPercent();
    // Time is up with the car unfinished. The test for the station state makes this fire once,
    // since the train is departing afterwards.
    if (car->CarTime() == 0 && g_nBonusCarPercent != 100 && train->State() == TRAINSTATE_ATSTATION) {
        PlayBonusTimerExpiredCue();
        train->SetState(TRAINSTATE_DEPARTING);
    }
    const int holes = g_TrackLayout.CountHoles();
    // Sends the car off early when only holes remain and there is no single to fill them. With
    // 5000 or less on the car's clock it is left to run out by itself, which the test above
    // handles.
    if (m_pSinglesDisplay->m_nValue == 0 && !g_bPieceHeld && car->CarTime() > 5000 && holes > 0 &&
        holes == g_TrackLayout.CountEmptyCells() && train->State() == TRAINSTATE_ATSTATION) {
        PlayBonusTimerExpiredCue();
        train->SetState(TRAINSTATE_DEPARTING);
        car->SetCarTime(0);
    }
    // This runs before Frame looks for trains that are gone, so the end goes through the schedule
    // with its short delay and Frame's direct change is skipped.
    if (train->State() == TRAINSTATE_GONE)
        SchedulePhase(PHASE_ENDLEVEL, 333);
}

// ---------------------------------------------------------------------------------------------
// Phases

void CPlayScreen::SchedulePhase(int phase, int delayMs)
{
    // There is one slot, so a second call replaces the first; callers that must not do so test for
    // PHASE_NONE beforehand. The time is an absolute reading of the game clock: at clock 10000 a
    // delay of 500 is due at 10500.
    m_nScheduledPhase = phase;
    m_nScheduledPhaseTime = static_cast<std::int32_t>(g_nGameClock) + delayMs;
}

bool CPlayScreen::SetPhase(int phase)
{
    // Set before the handler runs, because a handler may call SetPhase again to pass on, as
    // CheckTips does to the city plate and that to play. The inner call's phase then stands, since
    // nothing is written back on success.
    m_nPhase = phase;
    bool ok = false;
    switch (phase) {
    case PHASE_STARTLEVEL: ok = StartLevel(); break;
    case PHASE_CITYPLATE: ok = ShowCityPlate(); break;
    case PHASE_TIPS: ok = CheckTips(); break;
    case PHASE_PLAYING: ok = StartPlaying(); break;
    case PHASE_IDLE5:
    case PHASE_IDLE6:
    case PHASE_WAITSCORES: ok = true; break;
    case PHASE_GAMEOVER: ok = GameOver(); break;
    case PHASE_ENDLEVEL: ok = EndLevel(); break;
    case PHASE_NEXTLEVEL: ok = NextLevel(); break;
    case PHASE_GAMEOVERSIGN: ok = ShowGameOverSign(); break;
    default: break;
    }
    // An unknown phase or a handler that failed leaves the screen in no phase. A failure in a
    // nested call is handed outward the same way.
    if (!ok)
        m_nPhase = PHASE_NONE;
    return ok;
}

bool CPlayScreen::StartLevel()
{
    CFramework* root = Root();
    if (!root || !root->IsValid())
        return false;
    CSpriteMgr* sprites = root->m_pSpriteMgr.get();
    StopTrainArrivingSounds();
    // Clears what belongs to one level; score and level number are needed below and must survive
    // it.
    ResetLevelGlobals();
    g_MainBelt.SetStopped(false);
    g_MainBelt.SetSpawnCountdown(0);
    // The piece sprites have to go before the belts are initialised further down, which forget
    // their pieces without removing them.
    KillSpritesWithId(sprites, kPieceSpriteId, true);
    sprites->DrawAll(root->m_pDisplayPages->BackPage()->Surface());
    CopyPreparedScreen();
    // Must precede the calls below that ask IsBonusLevel or read the layout type, as they would
    // otherwise get the previous level's answer.
    g_LevelParams.Set(g_nLevel, g_nPlayMode);
    if (g_nChosenCity > 0) {
        // The terrain is noted before the city changes, so the old one can be unloaded, and only
        // if the new city does not share it.
        const int terrain = CurrentCityTerrain();
        g_CityChooser.Take(g_nChosenCity);
        if (CurrentCityTerrain() != terrain)
            CTrackLayout::UnloadTerrain(terrain);
    }
    if (g_nPlayMode == PLAYMODE_SCENIC) {
        // City numbers start at 1 and image frames at 0. The sign's Logic is run once by hand so
        // that the sign is up to date in the scene drawn below.
        root->m_pImageSetMgr->LoadIndex("GAME_CITYSIGNS", CurrentCityNumber() - 1, GameArchive(), "GAME_IMAGES_CITYSIGNS");
        RunSpriteLogic(sprites->FindById(kCitySignId));
    }
    g_CarPictureSource = {g_nPlayMode == PLAYMODE_SCENIC ? CurrentCityNumber() : 0, CurrentCityTerrain()};
    g_TrackLayout.Setup(g_LevelParams.m_nLayoutType, CurrentCityTerrain());
    // Counts to 0 without touching the pieces: the sprites went above.
    g_MainBelt.Init(BELT_MAIN);
    g_SinglesBelt.Init(BELT_SINGLES);
    // Bonus rounds, mode and level decide the number; zero or less simply spawns none.
    for (int i = StartingSingles(g_nLevel, g_nPlayMode, IsBonusLevel()); i > 0; --i)
        g_SinglesBelt.SpawnPiece();
    g_ProgressMeter.SetMaximum(MeterMaximum(g_nLevel, g_nPlayMode, IsBonusLevel()));
    // Target and drawn segments are set together. If they differed, IsOutOfMoves would take the
    // meter for one still moving.
    g_ProgressMeter.m_nCurrent = g_ProgressMeter.m_nTargetSegments = g_ProgressMeter.m_nDrawnSegments = 0;
    g_ProgressMeter.m_nEmptyCountdown = 0;
    g_ProgressMeter.m_bDirty = true;
    m_pLevelDisplay->SetValue(g_nLevel, false);
    g_nHighestLevel = std::max(g_nHighestLevel, g_nLevel);
    m_pSinglesDisplay->Draw();
    m_pScoreDisplay->Draw();
    m_pLevelDisplay->Draw();
    g_PlayButtons.Draw(false);
    sprites->Update(true);
    DrawSceneOntoBackPage();
    // The first level has no level before it, so it starts without the cue.
    if (g_nLevel >= 2)
        PlayLevelChangeCue();
    SwapNewScreen();
    CrossFade(1000);
    Redraw(false);
    // The chain from here is tips, city plate, play; a step that does not apply passes straight on
    // to the next.
    SchedulePhase(PHASE_TIPS, 650);
    return true;
}

bool CPlayScreen::ShowTipIfAvailable()
{
    if (!GameHintsOn() || g_nTipIndex < 0 || g_nTipIndex > GetTipCount())
        return false;
    CImageSetMgr* sets = GameImageSets();
    if (!sets)
        return false;
    // Which page is shown depends on the play mode as well as on the index.
    const TipPage page = TipPageOf(TipShown(g_nTipIndex, g_nPlayMode), g_nPlayMode);
    // "GAME_TIPS" lives in "GAME_IMAGES_TIPS".
    std::string folder = page.pszSet;
    // The insertion point is just behind the first underscore. In a name without one, npos + 1
    // wraps to 0 and the text goes to the front.
    folder.insert(folder.find('_') + 1, "IMAGES_");
    sets->LoadIndex(page.pszSet, page.nFrame, GameArchive(), folder.c_str());
    const CImageSet* set = sets->Find(page.pszSet);
    // The dialog is pushed only when its page was really loaded. False tells CheckTips to carry on
    // without it.
    return set && set->GetImage(page.nFrame) && PushTipsDialog(true);
}

bool CPlayScreen::CheckTips()
{
    if (GameHintsOn() && g_nStartLevel <= 1 && !IsBonusLevel()) {
        // Continues from the furthest tip reached, so earlier ones are not shown again.
        g_nTipIndex = std::max(g_nTipIndex, g_nTipHighest);
        if (ShowTipIfAvailable()) {
            // Keeps the phase at tips until the dialog closes; OnTipsClosed reads this flag to
            // know that the level has yet to begin.
            m_bTipsFromTipsPhase = true;
            return true;
        }
    }
    return SetPhase(PHASE_CITYPLATE);
}

bool CPlayScreen::ShowCityPlate()
{
    CImageSetMgr* sets = GameImageSets();
    CSpriteMgr* sprites = GameSprites();
    // Scenic cities change on odd levels, so levels 3 and 4 share one and its plate is shown at 3.
    // The last test also makes the unchecked use of the set below possible.
    if (g_nPlayMode != PLAYMODE_SCENIC || g_nLevel % 2 == 0 || !sets || !sprites || !sets->Find("GAME_CITYPLATES"))
        return SetPhase(PHASE_PLAYING);
    int frame = CurrentCityNumber() - 1;
    sets->LoadIndex("GAME_CITYPLATES", frame, GameArchive(), "GAME_IMAGES_CITYPLATES");
    const CImageSet* set = sets->Find("GAME_CITYPLATES");
    // A city without a plate image falls back to frame 30. If that is missing too, the level
    // starts without a plate.
    if (!set->GetImage(frame))
        frame = 30;
    if (!set->GetImage(frame))
        return SetPhase(PHASE_PLAYING);
    CSprite* plate = sprites->CreateSprite(kCityPlateId, 400, 200, 195, "CityIntroPlateLogic", 0);
    if (!plate)
        return SetPhase(PHASE_PLAYING);
    PlayCityPlateIntroCue();
    plate->SetImageSetFrame("GAME_CITYPLATES", frame);
    // The plate's Logic carries the command and phase that lead on to play, so the phase stays at
    // the city plate while it is up.
    plate->m_pLogic->m_anData[kPlateCommand] = CMD_GOTOPHASE;
    plate->m_pLogic->m_anData[kPlateParam] = PHASE_PLAYING;
    return true;
}

bool CPlayScreen::StartPlaying()
{
    g_TrackLayout.SetAllStates(TRAINSTATE_ARRIVING);
    if (IsBonusLevel())
        SpawnBonusConductor();
    return true;
}

bool CPlayScreen::GameOver()
{
    // A finished game must not be resumable, so the save it was loaded from is removed.
    if (m_bResumed && g_pGameApp)
        g_pGameApp->DeleteSaveGame(g_nPlayMode);
    // One more frame brings the final score onto the screen before the name is asked for.
    Frame();
    Post(CMD_SCORENAME, 0);
    return true;
}

bool CPlayScreen::EndLevel()
{
    CSpriteMgr* sprites = GameSprites();
    if (!sprites)
        return false;
    StopTrainArrivingSounds();
    g_MainBelt.SetStopped(true);
    RemoveBonusConductor();
    KillSpritesWithId(sprites, kTrackLightSpriteId, true);
    KillSpritesWithId(sprites, 1501, true);
    // Pieces on the belt are spared here because the Bomb below breaks them up a second later. Any
    // other piece, a held one included, goes at once.
    KillSpritesWithIdExceptState(sprites, kPieceSpriteId, PIECESTATE_ONBELT, true);
    KillSpritesWithId(sprites, kHintPopupId, true);
    // The held sprite was just removed; leaving this set would keep the hand busy in the next
    // level.
    g_bPieceHeld = false;
    g_MainBelt.Bomb(static_cast<std::int64_t>(g_nGameClock) + 1000, 250, CPieceBelt::kMaxIds);
    // Timed to open at the moment the belt pieces start to break up.
    OpenCargoDoorAt(static_cast<std::int64_t>(g_nGameClock) + 1000);
    if (!sprites->CreateSprite(kLevelEndSignId, 0, 0, 0, LevelEndSignLogic(), 0))
        SchedulePhase(PHASE_NEXTLEVEL, kNoSignNextLevelMs);
    return true;
}

bool CPlayScreen::NextLevel()
{
    RemoveBonusConductor();
    // Still describes the level just finished, since the parameters are not set again until
    // StartLevel.
    const bool endedBonus = IsBonusLevel();
    // At the highest level the number stays, so that level is played again.
    g_nLevel = std::min(g_nLevel + 1, kMaxPlayLevel);
    // Nothing is scheduled on this path: the level starts when the dialog's CMD_CITYCHOSEN
    // arrives. Ending level 2 gives level 3, which asks for a city; ending level 3 does not.
    if (g_nPlayMode == PLAYMODE_SCENIC && g_nLevel % 2 == 1) {
        PushCityDialog(false);
        return true;
    }
    // In this mode a new city is picked after each bonus round and kept until the next one.
    if (g_nPlayMode == PLAYMODE_QUORVIK && endedBonus)
        g_CityChooser.Take(g_CityChooser.Choose());
    PlayNextMusicTrack(3000);
    SchedulePhase(PHASE_STARTLEVEL, 500);
    return true;
}

bool CPlayScreen::ShowGameOverSign()
{
    if (m_bResumed && g_pGameApp)
        g_pGameApp->DeleteSaveGame(g_nPlayMode);
    CSpriteMgr* sprites = GameSprites();
    // Returning false when the sign can't be made lets SetPhase drop back to no phase.
    return sprites && sprites->CreateSprite(kGameOverSignId, 400, 250, 999, "GameOverSignLogic", 0);
}

// ---------------------------------------------------------------------------------------------
// Screen slots

bool CPlayScreen::Suspend(int pushedId)
{
    m_bSuspended = true;
    StopTrainArrivingSounds();
    // The score is about to be entered, so typed cheat words have to be noted now and not first in
    // Exit.
    if (pushedId == GS_SCORENAME && g_CheatWords.IsUsed())
        g_bCheatUsed = true;
    return true;
}

bool CPlayScreen::Resume(int poppedId)
{
    m_bSuspended = false;
    // After the name entry the game is over: this phase stops Frame and most input while the
    // posted command brings up the scores. A phase held back by the dialog is not run.
    if (poppedId == GS_SCORENAME) {
        m_nPhase = PHASE_WAITSCORES;
        Post(CMD_SCORES, 0);
        return true;
    }
    Redraw(true);
    // Emptied before the phase is set, since that phase may push another dialog which holds back a
    // phase of its own.
    if (const int phase = std::exchange(m_nPendingPhase, 0))
        SetPhase(phase);
    return true;
}

bool CPlayScreen::RecreateImages()
{
    CGameState::RecreateImages();
    g_TrackLayout.RecreateAll();
    // The display may have changed between window and full screen, on which the state of these two
    // buttons depends.
    UpdateWindowButtons();
    return true;
}

bool CPlayScreen::RestoreImages()
{
    CGameState::RestoreImages();
    g_TrackLayout.RestoreAll();
    return true;
}

bool CPlayScreen::Redraw(bool noPresent)
{
    CFramework* root = Root();
    if (!FrameworkReadyToDraw(root) || !m_pScoreDisplay)
        return false;
    g_TrackLayout.DrawScenery();
    m_pSinglesDisplay->Draw();
    m_pScoreDisplay->Draw();
    m_pLevelDisplay->Draw();
    g_ProgressMeter.Draw(false);
    g_PlayButtons.Draw(true);
    DrawSceneOntoBackPage();
    // With noPresent the picture is only prepared on the back page, for a caller that is about to
    // show something else or another frame.
    if (!noPresent) {
        root->m_pDisplayPages->Present();
        RestoreBackPage(*root);
    }
    return true;
}

void CPlayScreen::DrawSceneOntoBackPage()
{
    CFramework* root = Root();
    if (!FrameworkReadyToDraw(root))
        return;
    CDisplayPages& pages = *root->m_pDisplayPages;
    CDirSurf* back = pages.BackPage()->Surface();
    // The effects go first so that the sprites lie on top of them.
    root->m_pEffectsList->DrawAll(back, pages.ThirdPage() ? pages.ThirdPage()->Surface() : nullptr, 0);
    root->m_pSpriteMgr->DrawAll(back);
}

void CPlayScreen::BuildButtons()
{
    CFramework* root = Root();
    g_PlayButtons.Clear();
    g_PlayButtons.Init(g_hMainWnd, nullptr);
    // A button that can't be created or added is deleted here; after a successful Add the manager
    // keeps it and it must not be deleted.
    auto addImage = [&](int x, int command, const char* set) {
        auto* button = new CGuiImageButton;
        if (!button->CreateFromName(0, x, 571, command, root, set, 0, GUI_HOVER_ENABLED) || !g_PlayButtons.Add(button, true))
            delete button;
    };
    auto addSprite = [&](int id, int x, int command, const char* set) {
        auto* button = new CGuiSpriteButton;
        if (!button->CreateFromName(id, x, 6, 999, command, root, set, GUI_HOVER_ENABLED) || !g_PlayButtons.Add(button, true))
            delete button;
    };
    addImage(657, CMD_MENU, "GAME_BUTTONS_MENU");
    addImage(747, CMD_HELP, "GAME_BUTTONS_HELP");
    addSprite(kMinimizeButtonId, 783, CMD_MINIMIZE, "GAME_BUTTONS_PLAYMINIMIZE");
    addSprite(kCloseButtonId, 794, CMD_QUITCONFIRM, "GAME_BUTTONS_PLAYCLOSE");
    // Finds the buttons by their ids, so it has to follow the two that were added with one.
    UpdateWindowButtons();
}

void CPlayScreen::UpdateWindowButtons()
{
    CFramework* root = Root();
    if (!root || !root->IsValid())
        return;
    for (int id : {kMinimizeButtonId, kCloseButtonId})
        if (CGuiControl* control = g_PlayButtons.FindById(id)) {
            // Marked for drawing in either case, so the new look appears at the next draw.
            control->m_nFlags |= GUI_DIRTY;
            if (root->IsWindowed())
                control->m_nFlags |= GUI_DISABLED;
            else
                control->m_nFlags &= ~GUI_DISABLED;
        }
}

// ---------------------------------------------------------------------------------------------
// Input

bool CPlayScreen::OnMouseMove(WPARAM keyFlags, int x, int y)
{
    return m_nPhase != PHASE_WAITSCORES && g_PlayButtons.OnMouseMove(static_cast<std::uint32_t>(keyFlags), x, y);
}

bool CPlayScreen::OnLButtonUp(WPARAM keyFlags, int x, int y)
{
    return m_nPhase != PHASE_WAITSCORES && g_PlayButtons.OnLButtonUp(static_cast<std::uint32_t>(keyFlags), x, y);
}

bool CPlayScreen::OnLButtonDown(WPARAM keyFlags, int x, int y)
{
    // Set even when a button takes the click; the sprite Logics look at the flag in the next
    // frame.
    g_bLeftClickThisFrame = true;
    g_PlayButtons.OnLButtonDown(static_cast<std::uint32_t>(keyFlags), x, y);
    return true;
}

bool CPlayScreen::OnRButtonDown(WPARAM keyFlags, int x, int y)
{
    g_bRightClickThisFrame = true;
    // With a piece in the hand the flag set above is all that is needed, and no single is placed.
    if (m_nPhase == PHASE_WAITSCORES || g_PlayButtons.OnRButtonDown(static_cast<std::uint32_t>(keyFlags), x, y) || g_bPieceHeld)
        return true;
    if (m_pSinglesDisplay->m_nValue > 0)
        PlaceSingleAt(x, y);
    else
        PlayBadClickCue();
    return true;
}

// The front single picked up and dropped on the cell under (x, y), all at that one point.
void CPlayScreen::PlaceSingleAt(int x, int y)
{
    CTrain* train = TrainWithCarAt(x, y);
    // Nonzero means the cell can't take a piece. Testing it first leaves the belt untouched by a
    // click in the wrong place.
    if (!train || train->CurrentCar()->CellAtScreen(x, y) != 0)
        return;
    CSprite* single = nullptr;
    CSpriteMgr* sprites = GameSprites();
    for (CSprite* sprite : sprites->ListedSprites()) {
        // Pieces that are held, entering or breaking up are passed over, so that only one resting
        // in the belt's hands is taken.
        const CPiece* piece = sprite->m_nId == kPieceSpriteId && sprite->m_pLogic && sprite->m_pLogic->m_nEvent == PIECESTATE_ONBELT
                                  ? PieceOf(sprite)
                                  : nullptr;
        if (piece && piece->m_nKind == PIECE_SINGLE) {
            single = sprite;
            break;
        }
    }
    if (!single)
        return;
    // The Logic run below takes the cursor from these globals, so they are set to the clicked
    // point.
    g_nMouseX = x;
    g_nMouseY = y;
    RemovePieceFromBelt(single);
    // The flag and the picked state belong together: the piece's Logic clears the flag when the
    // drop succeeds, and it stays set when the piece remains in the hand.
    g_bPieceHeld = true;
    single->m_pLogic->m_nEvent = PIECESTATE_PICKED;
    // The right click is presented as a left one for this single run, so that the piece is dropped
    // and not turned. Afterwards the flags go back to what the player really pressed.
    g_bLeftClickThisFrame = true;
    g_bRightClickThisFrame = false;
    // The Logic keeps the state it ends in: held when the drop did not take the piece.
    RunSpriteLogic(single);
    g_bLeftClickThisFrame = false;
    g_bRightClickThisFrame = true;
    if (!g_bPieceHeld && m_pSinglesDisplay->m_nValue == 0)
        PlayBadClickCue();
}

bool CPlayScreen::OnKeyDown(WPARAM key, LPARAM)
{
    if (m_nPhase == PHASE_WAITSCORES)
        return false;
    const int vk = static_cast<int>(key);
    g_bKeyThisFrame = true;
    // Sees each key before any is handled below, so Escape and Space also reach the word matching.
    g_CheatWords.OnKey(vk);
    if (vk == VK_ESCAPE || vk == VK_PAUSE) {
        // These keys open the menu and must not count as a key press for the game behind it. In
        // cheat mode Pause is left unhandled.
        g_bKeyThisFrame = false;
        if (vk == VK_PAUSE && g_bCheatMode)
            return false;
        Post(CMD_MENU, 0);
        return true;
    }
    if (vk == VK_SPACE) {
        g_bSpaceThisFrame = true;
        return true;
    }
    if (g_bCheatMode)
        return OnCheatKey(vk);
    return true;
}

bool CPlayScreen::OnCheatKey(int vk)
{
    if (vk == VK_UP) {
        // With Shift the level rises by 9 here and by 1 more in NextLevel: from level 3 to 12 and
        // then 13, as far as the highest level allows.
        if (GetAsyncKeyState(VK_SHIFT) < 0)
            g_nLevel = std::min(g_nLevel + 9, kMaxPlayLevel);
        SetPhase(PHASE_ENDLEVEL);
        return true;
    }
    if (vk == VK_RIGHT) {
        Post(CMD_CHEATFILLCAR, 0);
        return true;
    }
    if (vk == VK_F7) {
        g_nDebugLayoutIndex = 0;
        return true;
    }
    if (vk != VK_F8 && vk != VK_F9 && vk != VK_F11)
        return true;
    CTrain* train = TrainWithCarAt(g_nMouseX, g_nMouseY);
    if (!train)
        return false;
    CTrainCar* car = train->CurrentCar();
    if (vk == VK_F8) {
        // The index moves on only after a layout was applied, so repeated presses step through
        // them and stop at the end; F7 starts over.
        if (car->ApplyBlockerLayout(g_nDebugLayoutIndex))
            ++g_nDebugLayoutIndex;
    } else if (vk == VK_F9) {
        car->RandomBlockers();
    } else {
        car->DumpLayout();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Commands

void CPlayScreen::FrameTwice()
{
    // The first frame may end the play phase, but g_nPlayPhase is copied at the start of a frame.
    // The second call brings it up to date, so CanSave judges the real state.
    Frame();
    Frame();
}

bool CPlayScreen::CanSave() const { return g_nPlayPhase == PHASE_PLAYING && IsBonusRoundSavable(); }

void CPlayScreen::OnSaveRequest()
{
    FrameTwice();
    if (!CanSave()) {
        PlayBadClickCue();
        ShowOkMessageBox(43093, true, BOX_NOTICE);
        return;
    }
    const bool exists = g_pGameApp && g_pGameApp->SaveGameExists(g_nPlayMode);
    // The question differs by play mode and by whether a save for that mode is already there.
    const UINT question = g_nPlayMode == PLAYMODE_QUORVIK ? (exists ? 43016 : 43015) : (exists ? 43014 : 43013);
    ShowYesNoMessageBox(question, false, BOX_SAVEQUESTION);
}

void CPlayScreen::OnSaveAndQuit()
{
    FrameTwice();
    // The frames may have ended the play phase: such a game would not load again.
    if (!CanSave()) {
        PlayBadClickCue();
        ShowOkMessageBox(43093, true, BOX_NOTICE);
        return;
    }
    if (g_pGameApp && g_pGameApp->SaveGame(g_nPlayMode)) {
        // The save is written before the change of state, which ends this game.
        if (CStateMgr* states = States())
            states->Change(GS_TITLE);
        return;
    }
    ShowOkMessageBox(4, false, BOX_NOTICE);
}

void CPlayScreen::OnTipsClosed(int button)
{
    // Cleared first and put back only if another tip opens, so the flag can't outlast the dialog
    // it belongs to.
    const bool fromTipsPhase = std::exchange(m_bTipsFromTipsPhase, false);
    if (button == CMD_TIPSNEXT) {
        Redraw(true);
        // If no further tip can be opened, Next counts as closing and goes on below.
        if (PushTipsDialog(true)) {
            m_bTipsFromTipsPhase = fromTipsPhase;
            return;
        }
    } else if (button != CMD_OK && button != CMD_CANCEL && button != CMD_TIPSDISABLE) {
        return;
    }
    // Only the tips of a level's start lead on to its play; help at any other time just closes.
    if (fromTipsPhase && m_nPhase != PHASE_PLAYING)
        SchedulePhase(PHASE_CITYPLATE, 500);
}

bool CPlayScreen::OnCommand(int, int id, LPARAM lParam)
{
    const int value = static_cast<int>(lParam);
    switch (id) {
    case CMD_ADDSCORE:
        // Score and meter take the same value, so every gain also brings the next single closer.
        g_nScore += value;
        g_ProgressMeter.Add(value);
        return true;
    case CMD_MENU:
        FrameTwice();
        PushMenuDialog(true);
        return true;
    case CMD_ENDGAME:
        ShowMessageBoxFromResource(BOX_ENDCONFIRM, "GAME_MESSAGEBOXHEADERS_ENDCONFIRMATION", 41042, CMD_YES, CMD_NO, 0, 0, true,
                                   16, true);
        return true;
    case CMD_GOTOPHASE:
        // A dialog on top holds the phase until it closes (Resume).
        if (m_bSuspended)
            m_nPendingPhase = value;
        else
            SetPhase(value);
        return true;
    case CMD_CHEATMODE:
        g_bCheatMode = !g_bCheatMode;
        PlayCheatCue();
        return true;
    case CMD_MOREPOWERUPS:
        g_bMorePowerups = !g_bMorePowerups;
        PlayCheatCue();
        return true;
    case CMD_CARCOMPLETE:
        return true;
    case CMD_MESSAGEBOXCLOSED:
        // The answer is in g_nLastDialogCommand; the value tells which box was closed. Boxes not
        // listed here, the quit question among them, return false and are left to others.
        if (value == BOX_ENDCONFIRM) {
            if (g_nLastDialogCommand == CMD_YES) {
                g_nGameOverKind = GAMEOVER_BYPLAYER;
                SchedulePhase(PHASE_GAMEOVERSIGN, 500);
            }
            return true;
        }
        if (value == BOX_SAVEQUESTION) {
            if (g_nLastDialogCommand == CMD_YES)
                SendMessage(g_hMainWnd, WM_COMMAND, CMD_SAVEANDQUIT, 0);
            return true;
        }
        return false;
    case CMD_MENUCLOSED:
        if (value == CMD_MENUENDGAME)
            ShowMessageBoxFromResource(BOX_ENDCONFIRM, "GAME_MESSAGEBOXHEADERS_ENDCONFIRMATION", 41042, CMD_YES, CMD_NO, 0, 0,
                                       true, 16, false);
        else if (value == CMD_MENUEXIT)
            ShowMessageBoxFromResource(BOX_QUIT, "GAME_MESSAGEBOXHEADERS_QUITCONFIRMATION", 41041, CMD_YES, CMD_NO, 0, 0, true, 16,
                                       false);
        else if (value == CMD_MENUOPTIONS)
            PushOptionsDialog(false);
        else if (value == CMD_MENUSAVE)
            SendMessage(g_hMainWnd, WM_COMMAND, CMD_SAVEREQUEST, 0);
        return true;
    case CMD_HELP:
        if (m_nPhase == PHASE_WAITSCORES)
            return true;
        FrameTwice();
        g_nTipIndex = 1;
        // Without this, closing the help could be taken for the end of the level's opening tips.
        m_bTipsFromTipsPhase = false;
        PushTipsDialog(true);
        return true;
    case CMD_TIPSCLOSED:
        OnTipsClosed(value);
        return true;
    case CMD_CHEATFINISH:
        if (m_nPhase == PHASE_PLAYING) {
            PlayCheatCue();
            g_TrackLayout.SetAllStates(TRAINSTATE_DEPARTING);
        }
        return true;
    case CMD_CHEATTHEEND:
        PlayCheatCue();
        g_nGameOverKind = GAMEOVER_BYPLAYER;
        SetPhase(PHASE_GAMEOVERSIGN);
        return true;
    case CMD_SAVEREQUEST:
        OnSaveRequest();
        return true;
    case CMD_SAVEANDQUIT:
        OnSaveAndQuit();
        return true;
    case CMD_NEXTMUSIC:
        PlayNextMusicTrack(3000);
        return true;
    case CMD_METERFULL:
        // The single is not added yet. It arrives with CMD_SINGLEAWARDED, and until then
        // PendingSingles keeps the game from being called lost.
        ShowSingleAward(1, static_cast<std::int64_t>(g_nGameClock) + 500, 600, 500);
        return true;
    case CMD_CHEATFILLCAR:
        if (CTrain* train = g_TrackLayout.FindTrainAt(g_nMouseX, g_nMouseY))
            train->CompleteCurrentCar();
        return true;
    case CMD_CHEATSINGLES:
        PlayCheatCue();
        for (int i = 0; i < 5; ++i)
            g_SinglesBelt.SpawnPiece();
        return true;
    case CMD_BELTFULL:
        // A full belt ends the game in this mode only. The first scheduled phase wins, so repeated
        // commands do not restart the delay.
        if (g_nPlayMode == PLAYMODE_QUORVIK && m_nScheduledPhase == PHASE_NONE) {
            g_nGameOverKind = GAMEOVER_BELTFULL;
            SchedulePhase(PHASE_GAMEOVERSIGN, 500);
            g_MainBelt.SetStopped(true);
        }
        return true;
    case CMD_PHASEAFTERSIGN:
        if (m_nScheduledPhase == PHASE_NONE)
            SchedulePhase(value, 500);
        return true;
    case CMD_CITYCHOSEN:
        PlayNextMusicTrack(3000);
        SchedulePhase(PHASE_STARTLEVEL, 500);
        return true;
    case CMD_CHEATTOSSCAR:
        if (CTrain* train = g_TrackLayout.FindTrainAt(g_nMouseX, g_nMouseY))
            train->FillCurrentCar();
        return true;
    case CMD_TIMEBONUS:
        // The value is in seconds and car time in milliseconds: 5 takes off 5000. A negative value
        // counts as 0, as it would turn huge when made unsigned.
        g_TrackLayout.SubtractCarTime(static_cast<std::uint32_t>(std::max(value, 0)) * 1000);
        PlayTimeBonusCue();
        return true;
    case CMD_BELTBOMB:
        g_MainBelt.Bomb(static_cast<std::int64_t>(g_nGameClock) + 500, 250, value);
        PlayBeltBombCue();
        return true;
    case CMD_MINIMIZE:
        PostMessage(g_hMainWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return true;
    case CMD_QUITCONFIRM:
        ShowMessageBoxFromResource(BOX_QUIT, "GAME_MESSAGEBOXHEADERS_QUITCONFIRMATION", 41041, CMD_YES, CMD_NO, 0, 0, true, 16,
                                   false);
        return true;
    case CMD_SINGLEAWARDED:
        ++g_nSinglesAwarded;
        PlaySinglePieceAwardedCue();
        g_SinglesBelt.SpawnPiece();
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// The save block

std::uint8_t* CPlayScreen::SaveState(std::uint8_t* start, std::size_t capacity)
{
    if (!start || !m_pScoreDisplay)
        return nullptr;
    const std::uint8_t* end = start + capacity;
    std::uint8_t* pos = start;
    // The order of these blocks is the save format, and both passes of LoadState repeat it. A step
    // that fails yields null, which skips all the rest and makes the whole save fail.
    pos = g_MainBelt.Save(pos, end);
    pos = pos ? g_SinglesBelt.Save(pos, end) : nullptr;
    pos = pos ? g_PictureDatabase.SkipGameBlock(pos) : nullptr;
    pos = pos ? g_LevelParams.Save(pos, end) : nullptr;
    pos = pos ? g_CityChooser.Save(pos, end) : nullptr;
    pos = pos ? g_TrackLayout.Save(pos, end) : nullptr;
    pos = pos ? g_CheatWords.Save(pos, end) : nullptr;
    pos = pos ? m_pScoreDisplay->Save(pos, end) : nullptr;
    pos = pos ? m_pLevelDisplay->Save(pos, end) : nullptr;
    pos = pos ? m_pSinglesDisplay->Save(pos, end) : nullptr;
    pos = pos ? g_ProgressMeter.Save(pos, end) : nullptr;
    pos = pos ? SaveBonusRound(pos, end) : nullptr;
    pos = pos ? SavePieces(pos, end) : nullptr;
    if (!pos)
        return nullptr;
    // Starts as zeros, so without a game app the GUID is an empty string, which still passes the
    // check on loading.
    SavedInts ints;
    auto& v = ints.v;
    v[SI_CLOCK] = static_cast<std::int32_t>(g_nGameClock);
    v[SI_LEVEL] = g_nLevel;
    v[SI_SCORE] = g_nScore;
    v[SI_STARTLEVEL] = g_nStartLevel;
    v[SI_BESTMOVE] = g_nBestMovePoints;
    v[SI_RETURNPENALTY] = g_nReturnPenaltySec;
    v[SI_BONUSPERCENT] = g_nBonusCarPercent;
    v[SI_CHEATUSED] = g_bCheatUsed;
    v[SI_CHEATMODE] = g_bCheatMode;
    v[SI_FLAGA] = g_bSavedFlagA;
    v[SI_FLAGB] = g_bSavedFlagB;
    v[SI_LEFTCLICK] = g_bLeftClickThisFrame;
    v[SI_RIGHTCLICK] = g_bRightClickThisFrame;
    v[SI_KEY] = g_bKeyThisFrame;
    v[SI_SINGLESAWARDED] = g_nSinglesAwarded;
    v[SI_CARTIMETOTAL] = g_nCarTimeTotal;
    v[SI_CARSCOMPLETED] = g_nCarsCompleted;
    v[SI_PIECESPLACED] = g_nPiecesPlaced;
    v[SI_SINGLESPLACED] = g_nSinglesPlaced;
    v[SI_ROTATIONS] = g_nRotations;
    v[SI_HINT1] = g_abHintShown[0];
    v[SI_HINT2] = g_abHintShown[1];
    v[SI_TIPINDEX] = g_nTipIndex;
    v[SI_TIPHIGHEST] = g_nTipHighest;
    if (g_pGameApp) {
        v[SI_STARTTIMELOW] = static_cast<std::int32_t>(g_pGameApp->m_GameStartTime.dwLowDateTime);
        v[SI_STARTTIMEHIGH] = static_cast<std::int32_t>(g_pGameApp->m_GameStartTime.dwHighDateTime);
        char guid[kGuidInts * 4] = {};
        // Cuts longer text to 63 characters and always terminates it, as PlausibleInts requires.
        std::snprintf(guid, sizeof guid, "%s", g_pGameApp->m_szGameGuid);
        std::memcpy(&v[SI_GUID], guid, sizeof guid);
    }
    v[SI_PHASE] = m_nPhase;
    v[SI_SCHEDULED] = m_nScheduledPhase;
    v[SI_SCHEDULEDTIME] = m_nScheduledPhaseTime;
    // Passed through unchanged from load to save.
    for (std::size_t i = 0; i < m_anReserved.size(); ++i)
        v[SI_RESERVED + i] = m_anReserved[i];
    for (std::int32_t value : v)
        pos = bytes::PutI32(pos, end, value);
    return pos;
}

bool CPlayScreen::LoadState(const std::uint8_t* start, std::size_t length)
{
    if (!start || !m_pScoreDisplay)
        return false;
    const std::uint8_t* end = start + length;
    // First the whole block read and checked into plain records; nothing is built yet.
    CLevelParams params;
    TrackLayoutRecord layout;
    CCheatWords cheats;
    // These exist only to step over and check their records, so they need no image or effects
    // manager.
    CNumberDisplay displays[3] = {{nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}};
    CProgressMeter meter;
    SavedInts ints;
    // Called twice, for the main belt and then the singles belt.
    const std::uint8_t* pos = CPieceBelt::Check(start, end);
    pos = pos ? CPieceBelt::Check(pos, end) : nullptr;
    pos = pos ? g_PictureDatabase.SkipGameBlock(pos) : nullptr;
    pos = pos ? params.Load(pos, end) : nullptr;
    pos = pos ? CCityChooser().Load(pos, end) : nullptr;
    pos = pos ? layout.Read(pos, end) : nullptr;
    pos = pos ? cheats.Load(pos, end) : nullptr;
    for (CNumberDisplay& display : displays)
        pos = pos ? display.Load(pos, end) : nullptr;
    pos = pos ? meter.Load(pos, end) : nullptr;
    std::int32_t bonusRound = 0;
    pos = pos ? bytes::GetI32(pos, end, bonusRound) : nullptr;
    // The saved flag may be 1 only if the level parameters in the same save describe a bonus
    // round.
    const bool bonusOk = bonusRound == 0 || (bonusRound == 1 && params.m_nBonusRound != 0);
    std::int32_t held[3] = {};
    for (std::int32_t& value : held)
        pos = pos ? bytes::GetI32(pos, end, value) : nullptr;
    // Kind 0 means an empty hand, and the other two values are then not looked at. Otherwise the
    // kind must be known and the power-up lie in 0 to 15.
    const bool heldOk = held[0] == 0 || (FindPieceKind(held[0]) && held[2] >= 0 && held[2] <= 15);
    pos = pos && bonusOk && heldOk ? ReadInts(pos, end, ints) : nullptr;
    if (!pos || !PlausibleInts(ints)) {
        Trace("ERROR - The saved game is damaged\n");
        return false;
    }
    // Then the game built, on the clock it was saved at.
    g_nGameClock = static_cast<std::uint32_t>(ints.v[SI_CLOCK]);
    // Reads from the start again, this time into the live objects.
    pos = g_MainBelt.Load(start, end);
    pos = pos ? g_SinglesBelt.Load(pos, end) : nullptr;
    pos = pos ? g_PictureDatabase.SkipGameBlock(pos) : nullptr;
    pos = pos ? g_LevelParams.Load(pos, end) : nullptr;
    pos = pos ? g_CityChooser.Load(pos, end) : nullptr;
    pos = pos ? g_TrackLayout.Load(pos, end) : nullptr;
    pos = pos ? g_CheatWords.Load(pos, end) : nullptr;
    pos = pos ? m_pScoreDisplay->Load(pos, end) : nullptr;
    pos = pos ? m_pLevelDisplay->Load(pos, end) : nullptr;
    pos = pos ? m_pSinglesDisplay->Load(pos, end) : nullptr;
    pos = pos ? g_ProgressMeter.Load(pos, end) : nullptr;
    pos = pos ? LoadBonusRound(pos, end) : nullptr;
    pos = pos ? LoadPieces(pos, end) : nullptr;
    if (!pos) {
        Trace("ERROR - The saved game could not be rebuilt\n");
        // Some objects may already hold loaded data, so everything is emptied before the failure
        // is reported to Enter.
        TearDownGame();
        return false;
    }
    const auto& v = ints.v;
    g_nLevel = v[SI_LEVEL];
    g_nScore = v[SI_SCORE];
    g_nStartLevel = v[SI_STARTLEVEL];
    g_nBestMovePoints = v[SI_BESTMOVE];
    g_nReturnPenaltySec = v[SI_RETURNPENALTY];
    g_nBonusCarPercent = v[SI_BONUSPERCENT];
    g_bCheatUsed = v[SI_CHEATUSED] != 0;
    g_bCheatMode = v[SI_CHEATMODE] != 0;
    g_bSavedFlagA = v[SI_FLAGA] != 0;
    g_bSavedFlagB = v[SI_FLAGB] != 0;
    g_bLeftClickThisFrame = v[SI_LEFTCLICK] != 0;
    g_bRightClickThisFrame = v[SI_RIGHTCLICK] != 0;
    g_bKeyThisFrame = v[SI_KEY] != 0;
    g_nSinglesAwarded = v[SI_SINGLESAWARDED];
    g_nCarTimeTotal = v[SI_CARTIMETOTAL];
    g_nCarsCompleted = v[SI_CARSCOMPLETED];
    g_nPiecesPlaced = v[SI_PIECESPLACED];
    g_nSinglesPlaced = v[SI_SINGLESPLACED];
    g_nRotations = v[SI_ROTATIONS];
    // A hint already marked as shown stays so, whatever the save says. Only the first two hints
    // have a place in it.
    g_abHintShown[0] = g_abHintShown[0] || v[SI_HINT1] != 0;
    g_abHintShown[1] = g_abHintShown[1] || v[SI_HINT2] != 0;
    g_nTipIndex = v[SI_TIPINDEX];
    g_nTipHighest = v[SI_TIPHIGHEST];
    if (g_pGameApp) {
        g_pGameApp->m_GameStartTime.dwLowDateTime = static_cast<DWORD>(v[SI_STARTTIMELOW]);
        g_pGameApp->m_GameStartTime.dwHighDateTime = static_cast<DWORD>(v[SI_STARTTIMEHIGH]);
        std::memcpy(g_pGameApp->m_szGameGuid, &v[SI_GUID], sizeof g_pGameApp->m_szGameGuid);
    }
    // Assigned directly: SetPhase would run the phase's opening steps, and for play that would
    // send the loaded trains through their arrival again.
    m_nPhase = v[SI_PHASE];
    m_nScheduledPhase = v[SI_SCHEDULED];
    m_nScheduledPhaseTime = v[SI_SCHEDULEDTIME];
    for (std::size_t i = 0; i < m_anReserved.size(); ++i)
        m_anReserved[i] = v[SI_RESERVED + i];
    // Not part of the save, as it follows from the level; it must come after g_nLevel is restored.
    g_nBeltGap = BeltGapForLevel(g_nLevel);
    Redraw(false);
    return true;
}
