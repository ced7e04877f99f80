#include "support/scripted_player.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/GameState.h"
#include "game/CargoGrid.h"
#include "game/GameGlobals.h"
#include "game/PieceBelt.h"
#include "game/PieceLogic.h"
#include "game/PlayScreen.h"
#include "game/TrackLayout.h"
#include "game/Train.h"
#include "game/TrainCar.h"
#include "gui/GuiControl.h"
#include "gui/GuiMgr.h"
#include "pictures/CreateScreen.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "screens/DialogScreen.h"
#include "screens/TitleScreen.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"
#include "support/program_harness.h"

namespace {

constexpr int kCellPitch = 24;
constexpr int kReturnBinX = 108, kReturnBinY = 503;
// A belt with a piece sitting this far back runs full soon (one sitting at 800 ends a Quorvik
// game).
constexpr int kCrowdedSlotX = 700;
constexpr int kSettleFrames = 90;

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
    Frames(2);
    return Play() != nullptr;
}

bool ScriptedPlayer::RunUntil(const std::function<bool()>& done, int limit)
{
    for (int i = 0; i < limit && !done(); ++i)
        Frames(1);
    return done();
}

void ScriptedPlayer::ReadTheWayThrough(int frame)
{
    const int phase = Phase();
    if (ScreenId() == GS_GAMEPLAY) {
        ++m_tipsClosed;
        m_harness.Press(VK_RETURN);
    } else if ((phase == PHASE_CITYPLATE || phase == PHASE_ENDLEVEL || phase == PHASE_GAMEOVERSIGN) && frame % 30 == 29) {
        m_harness.Click(VK_LBUTTON, 400, 300);
    }
}

bool ScriptedPlayer::PlayUntil(const std::function<bool()>& done, int limit)
{
    for (int i = 0; i < limit && !done(); ++i) {
        ReadTheWayThrough(i);
        Frames(1);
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
        Frames(2);
        m_harness.Click(VK_RBUTTON, x, y);
        Frames(8);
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
    Frames(1);
    m_harness.Click(VK_LBUTTON, front->m_nX, front->m_nY);
    Frames(2);
    const CPiece* piece = g_bPieceHeld ? PieceOf(front) : nullptr;
    if (!piece)
        return false;
    const CTrainCar& car = *train->CurrentCar();
    for (int turn = 0; turn < 4; ++turn) {
        if (ForEachCellPoint(car, [&](int px, int py) {
                if (!train->CanPlacePiece(piece, px, py))
                    return false;
                m_harness.MouseMove(px, py);
                Frames(1);
                m_harness.Click(VK_LBUTTON, px, py);
                Frames(3);
                return true;
            }))
            return true;
        m_harness.Press(VK_SPACE);
        Frames(1);
    }
    RunUntil([] { return g_bCargoDoorOpen; }, 300);
    m_harness.MouseMove(kReturnBinX, kReturnBinY);
    Frames(1);
    m_harness.Click(VK_LBUTTON, kReturnBinX, kReturnBinY);
    Frames(3);
    return true;
}

int ScriptedPlayer::PlaceBeltPieces(int count)
{
    int placed = 0;
    for (int frames = 0; placed < count && frames < 3000; ++frames)
        if (PlaceFrontPiece())
            ++placed;
        else
            Frames(1);
    return placed;
}

void ScriptedPlayer::Type(const char* word)
{
    for (const char* p = word; *p; ++p)
        m_harness.Press(*p);
    Frames(2);
}

void ScriptedPlayer::TypeText(const std::string& text)
{
    for (char c : text) {
        const bool capital = c >= 'A' && c <= 'Z';
        if (capital)
            m_harness.KeyDown(VK_SHIFT);
        m_harness.Press(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        if (capital)
            m_harness.KeyUp(VK_SHIFT);
        Frames(1);
    }
    Frames(2);
}

void ScriptedPlayer::Shoot(const std::string& name)
{
    if (const char* folder = std::getenv("BRAKKEL_SHOTS"); folder && *folder)
        m_harness.SaveFramePng(std::string(folder) + "/" + name + ".png");
}

void ScriptedPlayer::Frames(int count)
{
    for (int i = 0; i < count; ++i) {
        if (m_harness.RunFrames(1) == 0)
            return;
        ++m_framesRun;
        if (m_digestEvery <= 0 || m_framesRun % m_digestEvery != 0)
            continue;
        std::vector<std::uint8_t> rgb;
        int width = 0, height = 0;
        std::uint64_t digest = 14695981039346656037ull;  // FNV-1a
        if (m_harness.ReadFrame(rgb, width, height))
            for (std::uint8_t byte : rgb)
                digest = (digest ^ byte) * 1099511628211ull;
        m_digests.push_back(digest);
    }
}

CGuiMgr* ScriptedPlayer::Controls()
{
    CStateBase* screen = Screen();
    if (auto* title = dynamic_cast<CTitleScreen*>(screen))
        return &title->m_Buttons;
    if (auto* dialog = dynamic_cast<CDialogScreen*>(screen))
        return &dialog->m_Controls;
    if (dynamic_cast<CCreateScreen*>(screen))
        return &g_CreateControls;
    if (Play())
        return &g_PlayButtons;
    return nullptr;
}

void ScriptedPlayer::ClickAt(int button, int x, int y)
{
    m_harness.MouseMove(x, y);
    Frames(2);
    m_harness.ButtonDown(button, x, y);
    Frames(1);
    m_harness.ButtonUp(button, x, y);
    Frames(2);
}

bool ScriptedPlayer::ClickButton(int command)
{
    CGuiMgr* controls = Controls();
    for (int i = 0; controls && i < controls->GetCount(); ++i) {
        CGuiControl* control = i == 0 ? controls->GetFirst() : controls->GetNext();
        const auto* button = dynamic_cast<const CGuiButton*>(control);
        const auto* box = dynamic_cast<const CGuiCheckBox*>(control);
        const bool posts = (button && button->m_nCommand == command) ||
                           (box && (box->m_nCheckCommand == command || box->m_nUncheckCommand == command));
        if (posts && !control->HasFlag(GUI_DISABLED)) {
            ClickAt(VK_LBUTTON, control->m_nCentreX, control->m_nCentreY);
            return true;
        }
    }
    ADD_FAILURE() << "no button for command " << command << " on screen " << ScreenId();
    return false;
}

bool ScriptedPlayer::DragSlider(int pressCommand, int value)
{
    CGuiMgr* controls = Controls();
    for (int i = 0; controls && i < controls->GetCount(); ++i) {
        auto* slider = dynamic_cast<CGuiSlider*>(i == 0 ? controls->GetFirst() : controls->GetNext());
        if (!slider || slider->m_nPressCommand != pressCommand)
            continue;
        const int x = slider->m_nThumbX, y = slider->m_nThumbY;
        const int span = slider->m_nMax - slider->m_nMin;  // the first pixel whose value is reached, rounding up
        const int toX = slider->m_nX0 + ((slider->m_nX1 - slider->m_nX0) * (value - slider->m_nMin) + span - 1) / span;
        m_harness.MouseMove(x, y);
        Frames(2);
        m_harness.ButtonDown(VK_LBUTTON, x, y);
        Frames(1);
        for (int step = 1; step <= 4; ++step) {
            m_harness.MouseMove(x + (toX - x) * step / 4, y);
            Frames(1);
        }
        m_harness.ButtonUp(VK_LBUTTON, toX, y);
        Frames(2);
        return true;
    }
    ADD_FAILURE() << "no slider for command " << pressCommand << " on screen " << ScreenId();
    return false;
}

namespace {

// A car's grid with one piece placed, scored for the player's packing.
struct PackingScore {
    int holes = 0;        // single empty cells closed in on four sides
    int newHoles = 0;     // of them made by this piece
    int pockets = 0;      // closed-in empty spaces of two or three cells
    int deadEnds = 0;     // empty cells closed in on three sides
    int empty = 0;        // empty cells left
    int contact = 0;      // sides of the piece against filled cells or the car's walls
    int rowsClosed = 0;   // rows the piece fills up
};

// The size of the empty space a cell belongs to (0 for a filled cell); `seen` marks it.
int EmptySpace(const CCargoGrid& grid, int column, int row, std::vector<char>& seen)
{
    const auto at = [&](int c, int r) -> char& { return seen[static_cast<std::size_t>(r * grid.Columns() + c)]; };
    if (grid.Get(column, row) != 0 || at(column, row))
        return 0;
    int size = 0;
    std::vector<std::pair<int, int>> open{{column, row}};
    at(column, row) = 1;
    while (!open.empty()) {
        const auto [c, r] = open.back();
        open.pop_back();
        ++size;
        for (const auto& [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            if (grid.Get(c + dc, r + dr) == 0 && !at(c + dc, r + dr)) {
                at(c + dc, r + dr) = 1;
                open.push_back({c + dc, r + dr});
            }
    }
    return size;
}

int EmptySpaceAt(const CCargoGrid& grid, int column, int row)
{
    std::vector<char> seen(static_cast<std::size_t>(grid.Columns() * grid.Rows()), 0);
    return EmptySpace(grid, column, row, seen);
}

PackingScore ScoreAfter(const CTrainCar& car, const CPiece& piece, int x, int y)
{
    const CCargoGrid& before = car.Grid();
    CCargoGrid after = before;
    CPiece placed = piece;
    // The car's own conversion of a screen point to the grid's coordinates.
    after.Place(&placed, before.AreaWidth() / 2 + x - car.GetX() + before.PitchX() / 2,
                before.AreaHeight() / 2 + y - car.GetY() + before.PitchY() / 2);
    PackingScore score;
    for (int r = 0; r < after.Rows(); ++r) {
        bool wasOpen = false, isOpen = false;
        for (int c = 0; c < after.Columns(); ++c) {
            wasOpen |= before.Get(c, r) == 0;
            isOpen |= after.Get(c, r) == 0;
            score.holes += after.IsHole(c, r);
            if (after.Get(c, r) == 0)
                score.deadEnds += (after.Get(c + 1, r) != 0) + (after.Get(c - 1, r) != 0) + (after.Get(c, r + 1) != 0) +
                                      (after.Get(c, r - 1) != 0) == 3;
            score.newHoles += after.IsHole(c, r) && !before.IsHole(c, r);
            if (before.Get(c, r) != 0 || after.Get(c, r) == 0)
                continue;
            for (const auto& [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                score.contact += before.Get(c + dc, r + dr) != 0;
        }
        score.rowsClosed += wasOpen && !isOpen;
    }
    score.empty = after.CountEqual(0);
    std::vector<char> seen(static_cast<std::size_t>(after.Columns() * after.Rows()), 0);
    for (int c = 0; c < after.Columns(); ++c)
        for (int r = 0; r < after.Rows(); ++r) {
            const int size = EmptySpace(after, c, r, seen);
            score.pockets += size == 2 || size == 3;
        }
    return score;
}

template <class Visit>
void ForEachStandingCar(Visit visit)
{
    for (int slot = 0; slot < g_TrackLayout.TrainCount(); ++slot)
        if (CTrain* train = g_TrackLayout.FindTrain(slot); train && train->State() == TRAINSTATE_ATSTATION && train->CurrentCar())
            visit(*train, *train->CurrentCar());
}

}  // namespace

bool ScriptedPlayer::BestPlacement(const CPiece& piece, Packing packing, Placement& best)
{
    bool found = false;
    const int holesNow = g_TrackLayout.CountHoles();
    ForEachStandingCar([&](CTrain& train, CTrainCar& car) {
        const int holesElsewhere = holesNow - car.CountHoles();
        CPiece turned = piece;
        for (int turn = 0; turn < 4; ++turn) {
            turned.m_nRotation = (piece.m_nRotation + turn) % 4;
            ForEachCellPoint(car, [&](int px, int py) {
                if (!car.CanPlacePiece(&turned, px, py) || g_TrackLayout.FindTrainAt(px, py) != &train)
                    return false;
                const PackingScore s = ScoreAfter(car, turned, px, py);
                // Packed tight, no more holes than the singles waiting can fill, unless the
                // belt leaves no choice.
                const bool fillable = holesElsewhere + s.holes <= g_SinglesBelt.Count();
                // Tight: against the walls and the pieces, rows closed, no holes unless the
                // car is done with them. Holes: as many holes as the car takes.
                // Tight: the car whose clock runs first, so that one car's clock runs at a time;
                // spread: the emptiest car first.
                const int tight = 4 * s.contact + 6 * s.rowsClosed - 40 * s.holes - 30 * s.pockets - 8 * s.deadEnds +
                                  (s.empty == 0 ? 100 : 0) - (fillable ? 0 : 1000);
                const int score = packing == Packing::Tight    ? tight + (car.TimerRunning() ? 200 : 0)
                                  : packing == Packing::Spread ? tight + 10 * car.CountEmptyCells()
                                                               : 20 * s.holes + s.contact;
                if (!found || score > best.score) {
                    best = {&train, px, py, turn, score, s.newHoles, packing == Packing::Holes || fillable};
                    found = true;
                }
                return false;
            });
        }
    });
    return found;
}

bool ScriptedPlayer::PackBeltPiece(Packing packing)
{
    CSpriteMgr* sprites = m_harness.Program().framework.m_pSpriteMgr.get();
    if (!StandingTrain())
        return false;
    // The piece of those in reach that packs best.
    std::int32_t chosen = 0;
    Placement place;
    bool found = false;
    for (int i = 0; i < g_MainBelt.Count(); ++i) {
        CSprite* sprite = sprites->FindByUniqueId(g_MainBelt.IdAt(i));
        const CPiece* piece = sprite ? PieceOf(sprite) : nullptr;
        Placement here;
        if (!piece || sprite->m_pLogic->m_nEvent != PIECESTATE_ONBELT || sprite->m_nX > 700 || !BestPlacement(*piece, packing, here))
            continue;
        if (!found || here.score > place.score) {
            place = here;
            chosen = g_MainBelt.IdAt(i);
            found = true;
        }
    }
    // One that would close in a hole waits a little for the belt to bring a better one; a
    // belt of pieces that fit nowhere gives its front piece back.
    // Once a piece has gone back, the belt closes up before the next may go.
    bool crowded = false;
    for (int i = 0; i < g_MainBelt.Count() && m_framesRun - m_nLastReturn > kSettleFrames; ++i)
        if (const CSprite* sprite = sprites->FindByUniqueId(g_MainBelt.IdAt(i)))
            crowded |= sprite->m_nX == MainBeltSlotX(sprite) && sprite->m_nX > kCrowdedSlotX;
    m_bNothingFits = !found;
    m_bCrowded = crowded;
    // Quorvik's car clocks run on: a short wait only.
    const bool patient = packing == Packing::Tight && m_nWaits < (g_nPlayMode == PLAYMODE_QUORVIK ? 0 : kPatience);
    if (found && place.newHoles > 0 && patient && !crowded) {
        ++m_nWaits;
        Frames(20);
        return true;
    }
    if ((!found || !place.fillable) && !crowded)
        return false;


    const std::int32_t take = found ? chosen : g_MainBelt.IdAt(0);
    CSprite* sprite = sprites->FindByUniqueId(take);
    if (!sprite || sprite->m_pLogic->m_nEvent != PIECESTATE_ONBELT)
        return false;
    m_harness.MouseMove(sprite->m_nX, sprite->m_nY);
    Frames(1);
    m_harness.Click(VK_LBUTTON, sprite->m_nX, sprite->m_nY);
    Frames(2);
    sprite = sprites->FindByUniqueId(take);
    const CPiece* piece = g_bPieceHeld && sprite ? PieceOf(sprite) : nullptr;
    if (!piece)
        return false;
    // The cars may have moved on while the piece was taken.
    // A hole no single can fill would end the game: such a piece goes back instead.
    if (found && BestPlacement(*piece, packing, place) && place.fillable) {
        for (int turn = 0; turn < place.rotation; ++turn) {
            m_harness.Press(VK_SPACE);
            Frames(1);
        }
        m_harness.MouseMove(place.x, place.y);
        Frames(1);
        m_harness.Click(VK_LBUTTON, place.x, place.y);
        Frames(3);
        m_nWaits = 0;
        if (!g_bPieceHeld)
            return true;
    }
    RunUntil([] { return g_bCargoDoorOpen; }, 300);
    m_harness.MouseMove(kReturnBinX, kReturnBinY);
    Frames(1);
    m_harness.Click(VK_LBUTTON, kReturnBinX, kReturnBinY);
    Frames(3);
    m_nLastReturn = m_framesRun;
    return true;
}

bool ScriptedPlayer::PackSingle(Packing packing, bool anywhere)
{
    if (g_SinglesBelt.Count() == 0 || g_bPieceHeld)
        return false;
    std::unique_ptr<CPiece> single = CPiece::Create(PIECE_SINGLE);
    Placement place;
    bool found = false;
    ForEachStandingCar([&](CTrain& train, CTrainCar& car) {
        ForEachCellPoint(car, [&](int px, int py) {
            if (car.CellAtScreen(px, py) != 0 || g_TrackLayout.FindTrainAt(px, py) != &train)
                return false;
            const CCargoGrid& grid = car.Grid();
            const int column = grid.ColumnUnder(grid.AreaWidth() / 2 + px - car.GetX());
            const int row = grid.RowUnder(grid.AreaHeight() / 2 + py - car.GetY());
            const bool hole = grid.IsHole(column, row);
            const PackingScore s = ScoreAfter(car, *single, px, py);
            int score = 0;
            if (packing != Packing::Holes) {
                // Beyond the holes, singles go where the pieces cannot: the smallest space
                // first, and all of them once they finish the car.
                if (!hole && !anywhere && car.CountEmptyCells() > g_SinglesBelt.Count())
                    return false;
                score = (hole ? 1000 : 0) - 10 * EmptySpaceAt(grid, column, row) + s.contact - 40 * s.newHoles;
            } else {
                score = (hole ? -100 : 0) + 20 * s.holes + s.contact;
            }
            if (!found || score > place.score) {
                place = {&train, px, py, 0, score};
                found = true;
            }
            return false;
        });
    });
    if (!found)
        return false;
    const int waiting = g_SinglesBelt.Count();
    m_harness.MouseMove(place.x, place.y);
    Frames(2);
    m_harness.Click(VK_RBUTTON, place.x, place.y);
    Frames(8);
    return g_SinglesBelt.Count() < waiting;
}

bool ScriptedPlayer::PlayLevel(Packing packing, int limit)
{
    const int start = m_framesRun;
    const auto over = [&] { return Phase() == PHASE_ENDLEVEL || Phase() == PHASE_GAMEOVERSIGN || Phase() == PHASE_GAMEOVER; };
    for (int i = 0; m_framesRun - start < limit && !over(); ++i) {
        if (Phase() != PHASE_PLAYING || !StandingTrain() || ScreenId() != GS_PLAY) {
            ReadTheWayThrough(i);
            Frames(1);
        } else if (!PackSingle(packing, m_nWaits >= kPatience || (m_bNothingFits && m_bCrowded)) &&
                   !PackBeltPiece(packing)) {
            Frames(1);
        }
    }
    if (!over())
        ADD_FAILURE() << "the level did not end: phase " << Phase() << " on screen " << ScreenId() << ", level " << g_nLevel;
    return over();
}
