#include "support/scripted_player.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/GameState.h"
#include "game/GameGlobals.h"
#include "game/PieceBelt.h"
#include "game/PieceLogic.h"
#include "game/PlayScreen.h"
#include "game/TrackLayout.h"
#include "game/Train.h"
#include "game/TrainCar.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"
#include "support/program_harness.h"

namespace {

constexpr int kCellPitch = 24;
constexpr int kReturnBinX = 108, kReturnBinY = 503;

// Every cell centre of the car's grid on screen, until `visit` answers true.
template <class Visit>
bool ForEachCellPoint(const CTrainCar& car, Visit visit)
{
    const int w = car.Grid().AreaWidth(), h = car.Grid().AreaHeight();
    for (int py = car.GetY() - h / 2 + kCellPitch / 2; py < car.GetY() + h / 2; py += kCellPitch)
        for (int px = car.GetX() - w / 2 + kCellPitch / 2; px < car.GetX() + w / 2; px += kCellPitch)
            if (visit(px, py))
                return true;
    return false;
}

}  // namespace

CStateBase* ScriptedPlayer::Screen() { return m_harness.Program().states.Current(); }

int ScriptedPlayer::ScreenId() { return Screen() ? Screen()->m_nId : GS_NONE; }

CPlayScreen* ScriptedPlayer::Play() { return dynamic_cast<CPlayScreen*>(Screen()); }

int ScriptedPlayer::Phase() { return Play() ? Play()->Phase() : -1; }

bool ScriptedPlayer::NewGame(int mode, std::uint32_t seed, int startLevel)
{
    g_nPlayMode = mode;
    g_nStartLevel = startLevel;
    SRand(seed);
    PostMessage(g_hMainWnd, WM_COMMAND, CMD_STARTGAME, 0);
    m_harness.RunFrames(2);
    return Play() != nullptr;
}

bool ScriptedPlayer::RunUntil(const std::function<bool()>& done, int limit)
{
    for (int i = 0; i < limit && !done(); ++i)
        m_harness.RunFrames(1);
    return done();
}

bool ScriptedPlayer::PlayUntil(const std::function<bool()>& done, int limit)
{
    for (int i = 0; i < limit && !done(); ++i) {
        const int phase = Phase();
        if (ScreenId() == GS_GAMEPLAY) {
            ++m_tipsClosed;
            m_harness.Press(VK_RETURN);
        } else if ((phase == PHASE_CITYPLATE || phase == PHASE_ENDLEVEL || phase == PHASE_GAMEOVERSIGN) && i % 30 == 29) {
            m_harness.Click(VK_LBUTTON, 400, 300);
        }
        m_harness.RunFrames(1);
    }
    if (!done())
        ADD_FAILURE() << "stuck in phase " << Phase() << " on screen " << ScreenId();
    return done();
}

bool ScriptedPlayer::WaitForTrainAtStation()
{
    return PlayUntil([&] { return Phase() == PHASE_PLAYING && g_TrackLayout.AnyTrainInState(TRAINSTATE_ATSTATION); });
}

CTrain* ScriptedPlayer::StandingTrain()
{
    for (int slot = 0; slot < g_TrackLayout.TrainCount(); ++slot)
        if (CTrain* train = g_TrackLayout.FindTrain(slot); train && train->State() == TRAINSTATE_ATSTATION && train->CurrentCar())
            return train;
    return nullptr;
}

bool ScriptedPlayer::EmptyCellPoint(int& x, int& y)
{
    for (int slot = 0; slot < g_TrackLayout.TrainCount(); ++slot) {
        CTrain* train = g_TrackLayout.FindTrain(slot);
        CTrainCar* car = train && train->State() == TRAINSTATE_ATSTATION ? train->CurrentCar() : nullptr;
        if (car && ForEachCellPoint(*car, [&](int px, int py) {
                if (car->CellAtScreen(px, py) != 0 || g_TrackLayout.FindTrainAt(px, py) != train)
                    return false;
                x = px;
                y = py;
                return true;
            }))
            return true;
    }
    return false;
}

int ScriptedPlayer::PlaceSingles(int most)
{
    int placed = 0;
    for (int i = 0; i < most && g_SinglesBelt.Count() > 0; ++i) {
        int x = 0, y = 0;
        if (!EmptyCellPoint(x, y))
            break;
        m_harness.MouseMove(x, y);
        m_harness.RunFrames(2);
        m_harness.Click(VK_RBUTTON, x, y);
        m_harness.RunFrames(8);
        ++placed;
    }
    return placed;
}

bool ScriptedPlayer::PlaceFrontPiece()
{
    CSpriteMgr* sprites = m_harness.Program().framework.m_pSpriteMgr.get();
    CSprite* front = g_MainBelt.Count() > 0 ? sprites->FindByUniqueId(g_MainBelt.IdAt(0)) : nullptr;
    CTrain* train = StandingTrain();
    if (!front || !train || front->m_pLogic->m_nEvent != PIECESTATE_ONBELT || front->m_nX > 700)
        return false;
    m_harness.MouseMove(front->m_nX, front->m_nY);
    m_harness.RunFrames(1);
    m_harness.Click(VK_LBUTTON, front->m_nX, front->m_nY);
    m_harness.RunFrames(2);
    const CPiece* piece = g_bPieceHeld ? PieceOf(front) : nullptr;
    if (!piece)
        return false;
    const CTrainCar& car = *train->CurrentCar();
    for (int turn = 0; turn < 4; ++turn) {
        if (ForEachCellPoint(car, [&](int px, int py) {
                if (!train->CanPlacePiece(piece, px, py))
                    return false;
                m_harness.MouseMove(px, py);
                m_harness.RunFrames(1);
                m_harness.Click(VK_LBUTTON, px, py);
                m_harness.RunFrames(3);
                return true;
            }))
            return true;
        m_harness.Press(VK_SPACE);
        m_harness.RunFrames(1);
    }
    RunUntil([] { return g_bCargoDoorOpen; }, 300);
    m_harness.MouseMove(kReturnBinX, kReturnBinY);
    m_harness.RunFrames(1);
    m_harness.Click(VK_LBUTTON, kReturnBinX, kReturnBinY);
    m_harness.RunFrames(3);
    return true;
}

int ScriptedPlayer::PlaceBeltPieces(int count)
{
    int placed = 0;
    for (int frames = 0; placed < count && frames < 3000; ++frames)
        if (PlaceFrontPiece())
            ++placed;
        else
            m_harness.RunFrames(1);
    return placed;
}

void ScriptedPlayer::Type(const char* word)
{
    for (const char* p = word; *p; ++p)
        m_harness.Press(*p);
    m_harness.RunFrames(2);
}

void ScriptedPlayer::Shoot(const std::string& name)
{
    if (const char* folder = std::getenv("BRAKKEL_SHOTS"); folder && *folder)
        m_harness.SaveFramePng(std::string(folder) + "/" + name + ".png");
}
