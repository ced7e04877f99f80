/*
 * Plays the program with seeded random input and looks for broken rules in its state after the
 * frames it runs. RunSoak starts one program after another until enough frames have run; for each
 * frame RandomPlayer gives one input, the harness runs the loop and SoakInvariants compares
 * sprites, screens, belts, clock and score with what must hold. The player and the data folder
 * last for the whole run, while the harness and the invariants start afresh with each program. The
 * first fault ends the run, and its text carries the seed, the mode and the latest actions.
 */
#include "support/soak_player.h"

#include <stdlib.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/GameApp.h"
#include "app/Program.h"
#include "game/GameCommands.h"
#include "game/GameGlobals.h"
#include "game/PieceBelt.h"
#include "game/PlayScreen.h"
#include "game/TrackLayout.h"
#include "game/Train.h"
#include "game/TrainCar.h"
#include "gui/GuiMgr.h"
#include "pictures/CreateScreen.h"
#include "platform/window.h"
#include "screens/DialogScreen.h"
#include "screens/MenuDialogs.h"
#include "screens/MessageBox.h"
#include "screens/ModeDialogs.h"
#include "screens/TitleScreen.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"
#include "support/program_harness.h"

namespace {

// Bounds for random points: x runs from 0 to 799 and y from 0 to 599.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct Point {
    int x, y;
};

// A place to click and how likely it is to be chosen; weights count only in relation to the other
// targets of the same screen.
struct Target {
    Point at;
    double weight;
};

// How keen the player is on a button: the mode it was told to play chosen mostly, Exit rarely,
// so that games are started and played.
double ButtonWeight(int command, int playMode)
{
    if (command == CMD_EXIT || command == CMD_QUITCONFIRM || command == CMD_MENUEXIT)
        return 0.05;
    if (command == CMD_MENUENDGAME)
        return 0.1;
    // Yes is held back only while the quit question is the box being asked; in other boxes it goes
    // on to the rules below.
    if (command == CMD_YES && g_MessageBoxRequest.nBoxId == BOX_QUITCONFIRM)
        return 0.2;
    // A command that starts no play mode answers zero here and falls through to the remaining
    // weights.
    if (const int mode = PlayModeOfCommand(command))
        return mode == playMode ? 8 : 1;
    // The menu and help open dialogs over a running level; now and then is enough.
    if (command == CMD_MENU || command == CMD_HELP)
        return 0.3;
    // On a screen with New Game (4), one plain button (1) and Exit (0.05), New Game gets 4 / 5.05,
    // about 79% of the picks.
    return command == CMD_NEWGAME ? 4 : 1;
}

// The enabled controls of a control list, by their centres.
void AddControls(CGuiMgr& controls, int playMode, std::vector<Target>& targets)
{
    // GetNext takes no position, so the walk is kept by the list itself; do not start another walk
    // of the same list inside this loop.
    for (CGuiControl* control = controls.GetFirst(); control; control = controls.GetNext()) {
        if (control->HasFlag(GUI_DISABLED))
            continue;
        const auto* button = dynamic_cast<const CGuiButton*>(control);
        // Edges 100 and 201 give the centre 150, as the division drops the half. Controls that are
        // not buttons have no command and weigh 1.
        targets.push_back({{(control->m_nLeft + control->m_nRight) / 2, (control->m_nTop + control->m_nBottom) / 2},
                           button ? ButtonWeight(button->m_nCommand, playMode) : 1});
    }
}

// What a person would click on the current screen.
std::vector<Target> ClickTargets(CProgramObjects& program, int playMode)
{
    std::vector<Target> targets;
    // With a dialog open the current screen is the dialog, so the controls of the screen below it
    // are not offered. A screen of none of these kinds gives an empty list, and Act then clicks at
    // random.
    CStateBase* current = program.states.Current();
    if (auto* dialog = dynamic_cast<CDialogScreen*>(current))
        AddControls(dialog->m_Controls, playMode, targets);
    else if (auto* title = dynamic_cast<CTitleScreen*>(current))
        AddControls(title->m_Buttons, playMode, targets);
    else if (dynamic_cast<CCreateScreen*>(current))
        AddControls(g_CreateControls, playMode, targets);
    else if (dynamic_cast<CPlayScreen*>(current))
        AddControls(g_PlayButtons, playMode, targets);
    return targets;
}

// False while a dialog lies over the level, because the dialog is then the current screen; Act
// goes on to the general choices.
bool Playing(CProgramObjects& program)
{
    return dynamic_cast<CPlayScreen*>(program.states.Current()) && g_nPlayPhase == PHASE_PLAYING;
}

// The pieces waiting on both belts, where they are shown.
std::vector<Point> BeltPieces(CProgramObjects& program)
{
    std::vector<Point> pieces;
    // Without a sprite manager there are no positions to read and the list stays empty. Pieces
    // that are not found or have no coordinates are left out too.
    CSpriteMgr* sprites = program.framework.GetSpriteMgr();
    for (const CPieceBelt* belt : {&g_MainBelt, &g_SinglesBelt})
        for (int i = 0; sprites && i < belt->Count(); ++i)
            if (const CSprite* piece = sprites->FindByUniqueId(belt->IdAt(i)); piece && piece->m_nX != kCoordNone)
                pieces.push_back({piece->m_nX, piece->m_nY});
    return pieces;
}

// The empty cells of the cars standing at the station, by their centres.
std::vector<Point> EmptyCells()
{
    std::vector<Point> cells;
    for (int slot = 0; slot < g_TrackLayout.TrainCount(); ++slot) {
        CTrain* train = g_TrackLayout.FindTrain(slot);
        // A train that is elsewhere, or has no current car, yields no cells.
        const CTrainCar* car = train && train->State() == TRAINSTATE_ATSTATION ? train->CurrentCar() : nullptr;
        if (!car)
            continue;
        // Steps through the grid at the middle of each 24-pixel cell. A car at x 400 with an area
        // 96 wide is probed at 364, 388, 412 and 436.
        const int w = car->Grid().AreaWidth(), h = car->Grid().AreaHeight();
        for (int y = car->GetY() - h / 2 + 12; y < car->GetY() + h / 2; y += 24)
            for (int x = car->GetX() - w / 2 + 12; x < car->GetX() + w / 2; x += 24)
                if (car->CellAtScreen(x, y) == 0 && g_TrackLayout.FindTrainAt(x, y) == train)
                    cells.push_back({x, y});
    }
    return cells;
}

// A seeded player: mostly waits and clicks what is there to click, sometimes drags, right
// clicks, types, switches the display or leaves the window.
class RandomPlayer {
public:
    RandomPlayer(std::uint32_t seed, int playMode) : m_Rand(seed), m_nPlayMode(playMode) {}

    // Gives the program its input for the next frame; what it did, for the fault report.
    std::string Act(ProgramHarness& harness)
    {
        // Queued steps come before any new choice, one to a call, so a drag or carry is spread
        // over frames and nothing else is mixed into it.
        if (!m_Steps.empty()) {
            auto step = std::move(m_Steps.front());
            m_Steps.pop_front();
            return step(harness);
        }
        // Chance is drawn only on a running level. The other 15% fall through to the general
        // choices, so keys, menus and focus changes happen during play as well.
        if (Playing(harness.Program()) && Chance(0.85))
            return PlayMove(harness);
        // The weights below follow the order of these names. A name added without a weight would
        // get zero and never be picked.
        enum { Wait, Control, Click, RightClick, Drag, Move, Key, Letter, Word, Toggle, Focus, Count };
        // They add up to 100.2, so each is close to a percentage: about half of these calls wait.
        static const double weights[Count] = {50, 22, 5, 3, 5, 5, 6, 2, 0.2, 1, 1};
        std::discrete_distribution<int> pick(std::begin(weights), std::end(weights));
        switch (pick(m_Rand)) {
        // An empty answer means that nothing was done, and RunSoak leaves it out of the list of
        // actions.
        case Wait:
            return {};
        case Control: {
            const std::vector<Target> targets = ClickTargets(harness.Program(), m_nPlayMode);
            // A distribution over no weights still answers index 0, which an empty target list
            // does not have, so this case must leave first.
            if (targets.empty())
                return ClickAt(harness, VK_LBUTTON, RandomPoint());
            std::vector<double> weights;
            for (const Target& t : targets)
                weights.push_back(t.weight);
            return ClickAt(harness, VK_LBUTTON, targets[std::discrete_distribution<std::size_t>(weights.begin(), weights.end())(m_Rand)].at);
        }
        case Click:
            return ClickAt(harness, VK_LBUTTON, RandomPoint());
        case RightClick:
            return ClickAt(harness, VK_RBUTTON, RandomPoint());
        case Drag:
            return StartDrag(harness, RandomPoint(), RandomPoint());
        case Move: {
            const Point p = RandomPoint();
            harness.MouseMove(p.x, p.y);
            return Describe("move", p);
        }
        case Key:
            return PressKey(harness);
        case Letter: {
            const int letter = 'A' + static_cast<int>(Below(26));
            harness.Press(letter);
            return std::string("letter ") + static_cast<char>(letter);
        }
        case Word: {
            // The game's typed words (the cheats among them) take the player to level ends,
            // later levels and the end of the game sooner than packing alone.
            static const char* const words[] = {"ALLABOARD", "FULLCAR", "PARTCAR", "SINGLETS", "POWERFUL", "ENDOFLINE"};
            const char* word = words[Below(std::size(words))];
            // The virtual key codes of letters equal their capital ASCII codes, so the words must
            // stay in capitals.
            for (const char* c = word; *c; ++c)
                harness.Press(*c);
            return std::string("typed ") + word;
        }
        case Toggle:
            // Alt is held around Enter and let go at once, so that it does not colour later keys.
            harness.KeyDown(VK_MENU);
            harness.Press(VK_RETURN);
            harness.KeyUp(VK_MENU);
            return "alt+enter";
        case Focus:  // the soak brings the window back once frames stop
            platform::InjectFocus(false);
            return "focus lost";
        }
        return {};
    }

private:
    bool Chance(double p) { return std::bernoulli_distribution(p)(m_Rand); }
    // Answers 0 to n - 1. n must not be zero, since n - 1 would wrap to the largest value; callers
    // check their lists for emptiness first.
    std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_Rand); }
    Point RandomPoint() { return {static_cast<int>(Below(kWidth)), static_cast<int>(Below(kHeight))}; }

    static std::string Describe(const char* what, Point p)
    {
        std::ostringstream text;
        text << what << " " << p.x << "," << p.y;
        return text.str();
    }

    std::string ClickAt(ProgramHarness& harness, int button, Point p)
    {
        // The pointer is moved first, so that the press comes where the program has already been
        // told the mouse is.
        harness.MouseMove(p.x, p.y);
        harness.Click(button, p.x, p.y);
        return Describe(button == VK_LBUTTON ? "click" : "right click", p);
    }

    // Down now, a few moves over the next frames, up at the end.
    std::string StartDrag(ProgramHarness& harness, Point from, Point to)
    {
        harness.MouseMove(from.x, from.y);
        harness.ButtonDown(VK_LBUTTON, from.x, from.y);
        // One to six moves, each for a later frame, while the button stays down.
        const int moves = 1 + static_cast<int>(Below(6));
        for (int i = 1; i <= moves; ++i) {
            // Multiplying before dividing makes the last move land exactly on the goal: from 100
            // to 200 in three moves gives 133, 166 and 200.
            const Point p{from.x + (to.x - from.x) * i / moves, from.y + (to.y - from.y) * i / moves};
            // The point is captured by value, because the step runs after this function has
            // returned.
            m_Steps.push_back([p](ProgramHarness& h) {
                h.MouseMove(p.x, p.y);
                return Describe("drag to", p);
            });
        }
        m_Steps.push_back([to](ProgramHarness& h) {
            h.ButtonUp(VK_LBUTTON, to.x, to.y);
            return Describe("drop", to);
        });
        return Describe("drag from", from);
    }

    // What a player does on a running level: mostly takes a piece off a belt, carries it to an
    // empty cell of a standing car (turning it now and then) and drops it there; sometimes
    // right-clicks a cell, which places the next single.
    std::string PlayMove(ProgramHarness& harness)
    {
        // Both lists are read once, when the move is planned; the queued steps keep these
        // positions even if the pieces or cars change meanwhile.
        const std::vector<Point> pieces = BeltPieces(harness.Program());
        const std::vector<Point> cells = EmptyCells();
        // With no free cell, or in half the cases with no piece, the player idles, and one time in
        // ten clicks somewhere at random.
        if (cells.empty() || (pieces.empty() && Chance(0.5)))
            return Chance(0.1) ? ClickAt(harness, VK_LBUTTON, RandomPoint()) : std::string();
        const Point cell = cells[Below(cells.size())];
        // When there are no pieces this branch must be taken, as the choice of a piece below needs
        // at least one.
        if (pieces.empty() || Chance(0.15))
            return ClickAt(harness, VK_RBUTTON, cell);
        const Point piece = pieces[Below(pieces.size())];
        // The piece is taken in this frame; carrying, turning and dropping are queued for the next
        // ones.
        const std::string took = ClickAt(harness, VK_LBUTTON, piece);
        const int moves = 1 + static_cast<int>(Below(4));
        for (int i = 1; i <= moves; ++i) {
            const Point p{piece.x + (cell.x - piece.x) * i / moves, piece.y + (cell.y - piece.y) * i / moves};
            m_Steps.push_back([p](ProgramHarness& h) {
                h.MouseMove(p.x, p.y);
                return Describe("carry to", p);
            });
        }
        // Turns are planned in 40% of carries, but Below(4) can answer 0, so about 30% really turn
        // the piece, one to three times. The longest carry takes nine frames: the taking, four
        // moves, three turns and the drop.
        for (int turns = Chance(0.4) ? static_cast<int>(Below(4)) : 0; turns > 0; --turns)
            m_Steps.push_back([this, cell](ProgramHarness& h) { return ClickAt(h, VK_RBUTTON, cell) + " (turn)"; });
        // Sometimes the piece goes back to where it came from instead, or is let go by a drag.
        const Point drop = Chance(0.1) ? piece : cell;
        // The carry ends with a second click and not with a button release, because the piece was
        // taken by a full click.
        m_Steps.push_back([this, drop](ProgramHarness& h) { return ClickAt(h, VK_LBUTTON, drop) + " (drop)"; });
        return "take piece: " + took;
    }

    std::string PressKey(ProgramHarness& harness)
    {
        struct Choice {
            int key;
            bool control;
            const char* name;
            double weight;
        };
        // Ctrl+X asks to quit: rare, so that games go on long enough to be played.
        static const Choice keys[] = {
            {VK_ESCAPE, false, "esc", 6},  {VK_RETURN, false, "enter", 6},   {VK_SPACE, false, "space", 5},
            {VK_F1, false, "f1", 1},       {VK_F5, false, "f5", 1},          {VK_PAUSE, false, "pause", 1},
            {'A', true, "ctrl+a", 1},      {'O', true, "ctrl+o", 1},         {'S', true, "ctrl+s", 1},
            {'N', true, "ctrl+n", 1},      {'E', true, "ctrl+e", 0.1},       {'X', true, "ctrl+x", 0.3},
            {VK_BACK, false, "backspace", 1},
        };
        // The weights add up to 25.4, so ctrl+x comes up in about 1.2% of key presses and ctrl+e
        // in 0.4%.
        std::vector<double> weights;
        for (const Choice& c : keys)
            weights.push_back(c.weight);
        const Choice& c = keys[std::discrete_distribution<std::size_t>(weights.begin(), weights.end())(m_Rand)];
        // Control goes down before the key and up after it, so it affects this key alone.
        if (c.control)
            harness.KeyDown(VK_CONTROL);
        harness.Press(c.key);
        if (c.control)
            harness.KeyUp(VK_CONTROL);
        return c.name;
    }

    // The player's own generator, separate from rand(), so calls to rand() in the program do not
    // shift the player's choices.
    std::mt19937 m_Rand;
    const int m_nPlayMode;
    // Steps receive the harness as an argument instead of capturing it, since the player outlives
    // each harness and a queue begun in one program can go on in the next.
    std::deque<std::function<std::string(ProgramHarness&)>> m_Steps;
};

// Answers an empty string when the folder cannot be made; RunSoak then has nothing to remove at
// the end.
std::string MakeSoakFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brakkel-soak-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern + "/" : std::string();
}

}  // namespace

// Adds to faults and never clears it. Call it after each frame on the same object, because the
// clock and score checks compare with the readings of the call before.
void SoakInvariants::Check(CProgramObjects& program, std::vector<std::string>& faults)
{
    CheckSprites(program, faults);
    CheckScreens(program, faults);
    CheckGame(program, faults);
}

void SoakInvariants::CheckSprites(CProgramObjects& program, std::vector<std::string>& faults) const
{
    CSpriteMgr* sprites = program.framework.GetSpriteMgr();
    if (!sprites)
        return;
    CImageSetMgr* sets = program.framework.GetImageSetMgr();
    // The lowest possible value lets the first sprite pass whatever its z.
    std::int32_t lastZ = INT32_MIN;
    std::string lastSprite;
    for (CSprite* sprite : sprites->ListedSprites()) {
        std::ostringstream who;
        who << "sprite uid " << sprite->m_nUid << " (id " << sprite->m_nId << ")";
        // Containers and number sprites are found in the map only; plain sprites by both ways.
        if (sprites->FindRegistered(sprite->m_nUid) != sprite ||
            (sprite->GetType() == kTypeSprite && sprites->FindByUniqueId(sprite->m_nUid) != sprite))
            faults.push_back(who.str() + " is listed but not found by its unique id");
        // A sprite whose z changed waits, flagged, for the next update to move it.
        if (!sprite->HasFlag(kSpriteResort)) {
            // The list is drawn from low z to high, and equal values may stand in any order.
            if (sprite->m_nZ < lastZ)
                faults.push_back(who.str() + " at z " + std::to_string(sprite->m_nZ) + " is drawn after " + lastSprite);
            // Moves on even after a fault, so one misplaced sprite is not blamed on its followers:
            // 10, 30, 20, 25 reports only the 20.
            lastZ = sprite->m_nZ;
            lastSprite = who.str() + " at z " + std::to_string(lastZ);
        }
        // Compares pointers and not just names, so a sprite still holding an old set is caught
        // even when another set now has that name.
        if (sprite->m_pImageSet && sets && sets->Find(sprite->m_pImageSet->m_sName) != sprite->m_pImageSet)
            faults.push_back(who.str() + " draws from an image set the manager no longer has");
    }
}

void SoakInvariants::CheckScreens(CProgramObjects& program, std::vector<std::string>& faults)
{
    CStateMgr& states = program.states;
    if (!states.Current())
        faults.push_back("no screen is current");
    // Screens that were left should have been deleted by the end of the frame, which is when this
    // check runs.
    if (states.DepartedCount() != 0)
        faults.push_back("screens that left wait for deletion after the frame");
    // A suspended screen means that the current one was opened over it as a dialog.
    const CStateBase* dialog = states.Suspended() ? states.Current() : nullptr;
    if (dialog && dynamic_cast<CDialogScreen*>(states.Suspended()))
        faults.push_back("a dialog is open over another dialog");
    // Each dialog holds the game clock from its opening and gives the screen below its old
    // reading back when it closes.
    if (dialog) {
        // A dialog seen for the first time sets its own starting point, so its clock is not
        // compared with an earlier dialog's.
        if (dialog != m_pDialog)
            m_nDialogClock = g_nGameClock;
        if (g_nGameClock < m_nDialogClock)
            faults.push_back("the game clock ran backwards in a dialog, from " + std::to_string(m_nDialogClock) + " to " +
                             std::to_string(g_nGameClock));
        m_nDialogClock = g_nGameClock;
    } else {
        // A screen change may start the clock again (a new game does).
        if (states.Current() != m_pScreen)
            m_nScreenClock = g_nGameClock;
        m_pScreen = states.Current();
        // The screen's reading is left alone while a dialog is open. If it was 5000 before the
        // dialog opened, 5000 or more is right after closing, and 4990 is a fault.
        if (g_nGameClock < m_nScreenClock)
            faults.push_back("the game clock ran backwards, from " + std::to_string(m_nScreenClock) + " to " +
                             std::to_string(g_nGameClock));
        m_nScreenClock = g_nGameClock;
    }
    // Becomes null once no dialog is open, so a later one that happens to get the same address
    // still counts as new.
    m_pDialog = dialog;
}

void SoakInvariants::CheckGame(CProgramObjects& program, std::vector<std::string>& faults)
{
    CSpriteMgr* sprites = program.framework.GetSpriteMgr();
    for (const CPieceBelt* belt : {&g_MainBelt, &g_SinglesBelt}) {
        const char* name = belt == &g_MainBelt ? "main belt" : "singles belt";
        // The two belts have different limits, so each is measured against its own.
        const int capacity = belt == &g_MainBelt ? CPieceBelt::kMaxMainPieces : CPieceBelt::kMaxIds;
        // A count out of range is reported once and the ids are skipped, because indexes up to
        // such a count could reach outside the belt.
        if (belt->Count() < 0 || belt->Count() > capacity) {
            faults.push_back(std::string(name) + " holds " + std::to_string(belt->Count()) + " pieces");
            continue;
        }
        for (int i = 0; sprites && i < belt->Count(); ++i)
            if (!sprites->FindRegistered(belt->IdAt(i)))
                faults.push_back(std::string(name) + " keeps uid " + std::to_string(belt->IdAt(i)) + " of no sprite");
    }
    // Relies on PHASE_NONE being the lowest phase and PHASE_WAITSCORES the highest; a phase added
    // outside them would be reported.
    if (g_nPlayPhase < PHASE_NONE || g_nPlayPhase > PHASE_WAITSCORES)
        faults.push_back("play phase " + std::to_string(g_nPlayPhase));
    // Under an open dialog the level is the suspended screen, so that one is looked at first and
    // the score is followed through dialogs.
    CStateBase* screen = program.states.Suspended() ? program.states.Suspended() : program.states.Current();
    if (!screen || screen->m_nId != GS_PLAY) {
        // Forgetting the screen makes the next level start with its own score, even if it is
        // created at the same address.
        m_pPlayScreen = nullptr;
        return;
    }
    if (screen != m_pPlayScreen) {  // a new game, or a saved one resumed
        m_pPlayScreen = screen;
        m_nScore = g_nScore;
    }
    // The score may stand still or rise within one play screen, but not fall.
    if (g_nScore < m_nScore)
        faults.push_back("the score fell from " + std::to_string(m_nScore) + " to " + std::to_string(g_nScore));
    m_nScore = g_nScore;
}

SoakReport RunSoak(const SoakOptions& options)
{
    SoakReport report;
    // The two modes of one seed play different runs.
    const std::uint32_t seed = options.seed * 2 + static_cast<std::uint32_t>(options.playMode);
    // Fixes the sequence of rand() along with the player's choices. Seed 7 in play mode 1 gives 7
    // * 2 + 1 = 15.
    srand(seed);
    RandomPlayer player(seed, options.playMode);
    const std::string folder = MakeSoakFolder();
    std::deque<std::string> lastActions;
    // A program that quits is followed by a new one until the frames are used up. Breaks in the
    // inner loop leave only that loop; a fault that has been set stops this one.
    while (report.frames < options.frames && report.fault.empty()) {
        // Each program of the run is handed the same folder, which is removed only after the last
        // one has gone.
        ProgramHarness harness(50000, folder);
        SoakInvariants invariants;
        ++report.programs;
        if (!harness.Start()) {
            report.fault = "the program did not start";
            break;
        }
        const CStateBase* lastTop = nullptr;
        bool dialogWasOpen = false;
        while (report.frames < options.frames && !harness.Ended()) {
            const std::string action = player.Act(harness);
            if (!action.empty()) {
                // The number is the count of frames finished before the action, so the action
                // shows its effect in the following frame.
                lastActions.push_back(std::to_string(report.frames) + ": " + action);
                // Only the latest twelve entries are kept. The list lives through program changes,
                // so it can begin in the program before.
                if (lastActions.size() > 12)
                    lastActions.pop_front();
            }
            int run = harness.RunFrames(1);
            // No frame within the harness's limit of turns, and no quit either, is taken to mean
            // that the window lost the focus.
            if (run == 0 && !harness.Ended()) {
                // Minimised or left: the player comes back to the window, and frames run again.
                platform::InjectFocus(true);
                lastActions.push_back(std::to_string(report.frames) + ": window brought back");
                run = harness.RunFrames(1);
                // A second failure cannot be blamed on the focus any more, so the run ends with
                // the program's active and running flags in the report.
                if (run == 0 && !harness.Ended()) {
                    report.fault = "seed " + std::to_string(options.seed) + " mode " + std::to_string(options.playMode) +
                                   ", frame " + std::to_string(report.frames) + ": no frames run with the window active" +
                                   " (active " + std::to_string(harness.Program().main.m_bActive) + ", running " +
                                   std::to_string(harness.Program().main.m_bRunning) + ")";
                    break;
                }
            }
            report.frames += run;
            if (options.trace) {
                const CStateMgr& states = harness.Program().states;
                std::fprintf(stderr, "%d: %s | %s%s%s clock %u score %d phase %d\n", report.frames, action.c_str(),
                             states.Current() ? GameStateName(states.Current()->m_nId) : "none",
                             states.Suspended() ? " over " : "",
                             states.Suspended() ? GameStateName(states.Suspended()->m_nId) : "", g_nGameClock, g_nScore,
                             g_nPlayPhase);
            }
            // A program that has quit has already gone through Exit, so its state is not checked.
            if (harness.Ended())
                break;
            CStateMgr& states = harness.Program().states;
            // Looks beneath a dialog, so opening and closing one over a level does not count as
            // another game.
            const CStateBase* top = states.Suspended() ? states.Suspended() : states.Current();
            if (top && top != lastTop && top->m_nId == GS_PLAY)
                ++report.games;
            lastTop = top;
            const bool dialogOpen = states.Suspended() != nullptr;
            // Adds 1 only when a dialog is open now and none was after the previous frame; one
            // that stays open for 50 frames counts once.
            report.dialogs += dialogOpen && !dialogWasOpen;
            dialogWasOpen = dialogOpen;

            std::vector<std::string> faults;
            invariants.Check(harness.Program(), faults);
            if (faults.empty())
                continue;
            std::ostringstream text;
            text << "seed " << options.seed << " mode " << options.playMode << ", frame " << report.frames << ", screen "
                 << (states.Current() ? GameStateName(states.Current()->m_nId) : "none") << ":\n";
            for (const std::string& fault : faults)
                text << "  " << fault << "\n";
            text << "  after:";
            for (const std::string& a : lastActions)
                text << "\n    " << a;
            // The picture must be taken here, while the harness with the faulty frame still
            // exists. Its path is added only when saving worked.
            if (!options.shotFolder.empty()) {
                const std::string shot = options.shotFolder + "/soak-" + std::to_string(options.seed) + "-" +
                                         std::to_string(options.playMode) + ".png";
                if (harness.SaveFramePng(shot))
                    text << "\n  frame: " << shot;
            }
            // A text that is not empty is what ends the outer loop.
            report.fault = text.str();
            break;
        }
    }
    // By now the last harness has been destroyed, so no program is using the folder; a failure to
    // remove it does not change the report.
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::remove_all(folder, ignored);
    return report;
}
