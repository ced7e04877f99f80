#include "support/soak_player.h"

#include <stdlib.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/GameApp.h"
#include "app/Program.h"
#include "app/SaveGames.h"
#include "app/StateMgr.h"
#include "game/GameCommands.h"
#include "game/GameGlobals.h"
#include "game/LevelParams.h"
#include "game/PieceBelt.h"
#include "game/PlayScreen.h"
#include "game/TrackLayout.h"
#include "game/Train.h"
#include "game/TrainCar.h"
#include "gui/GuiMgr.h"
#include "pictures/CreateScreen.h"
#include "pictures/PictureFileDialog.h"
#include "platform/messages.h"
#include "platform/modal_dialog.h"
#include "platform/startup_dialog.h"
#include "platform/window.h"
#include "screens/DialogScreen.h"
#include "screens/MenuDialogs.h"
#include "screens/MessageBox.h"
#include "screens/ModeDialogs.h"
#include "screens/TitleScreen.h"
#include "sprites/EffectsList.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"
#include "support/picture_fixtures.h"
#include "support/program_harness.h"
#include "support/scripted_player.h"

namespace {

// Bounds for random points: x runs from 0 to 799 and y from 0 to 599.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct Point {
    int x, y;
};

struct Target {
    Point at;
    double weight;
    const CGuiSlider* slider = nullptr;  // dragged along its track rather than clicked
};

// How keen the player is on a button: the mode it was told to play chosen mostly, Exit rarely,
// so that games are started and played.
double ButtonWeight(int command, int playMode)
{
    if (command == CMD_EXIT || command == CMD_QUITCONFIRM || command == CMD_MENUEXIT)
        return 0.05;
    if (command == CMD_MENUENDGAME)
        return 0.1;
    if (command == CMD_YES && g_MessageBoxRequest.nBoxId == BOX_QUITCONFIRM)
        return 0.2;
    if (const int mode = PlayModeOfCommand(command))
        return mode == playMode ? 8 : 1;
    // The menu and help open dialogs over a running level; now and then is enough.
    if (command == CMD_MENU || command == CMD_HELP)
        return 0.3;
    // Saving and taking a game up again are what the long runs are for too.
    if (command == CMD_MENUSAVE || command == CMD_SAVEANDQUIT || command == CMD_RESUMESAVEDGAME)
        return 3;
    // The custom pictures and the chooser of their files, which runs a loop of its own.
    if (command == CMD_CUSTOMPICTURES)
        return 2;
    if (command == CMD_CREATE_ADD)
        return 5;
    return command == CMD_NEWGAME ? 4 : 1;
}

// The enabled controls of a control list, by their centres.
void AddControls(CGuiMgr& controls, int playMode, std::vector<Target>& targets)
{
    for (CGuiControl* control = controls.GetFirst(); control; control = controls.GetNext()) {
        if (control->HasFlag(GUI_DISABLED))
            continue;
        const auto* button = dynamic_cast<const CGuiButton*>(control);
        targets.push_back({{(control->m_nLeft + control->m_nRight) / 2, (control->m_nTop + control->m_nBottom) / 2},
                           button ? ButtonWeight(button->m_nCommand, playMode) : 1, dynamic_cast<const CGuiSlider*>(control)});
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
// clicks, types, switches the display or leaves the window; on a running level it packs the
// cars as a person does, and misplaces pieces now and then.
class RandomPlayer {
public:
    RandomPlayer(std::uint32_t seed, int playMode) : m_Rand(seed), m_nPlayMode(playMode) {}

    // Gives the program its input for the next frame (a packing move runs the frames it
    // takes); what it did, for the fault report.
    std::string Act(ProgramHarness& harness)
    {
        if (!m_Steps.empty()) {
            auto step = std::move(m_Steps.front());
            m_Steps.pop_front();
            return step(harness);
        }
        if (Playing(harness.Program()) && Chance(0.97))
            return PlayMove(harness);
        enum { Wait, Control, Click, RightClick, Drag, Move, Key, Letter, Word, Toggle, Focus, Count };
        static const double weights[Count] = {50, 22, 5, 3, 5, 5, 6, 2, 0.2, 1, 1};
        std::discrete_distribution<int> pick(std::begin(weights), std::end(weights));
        switch (pick(m_Rand)) {
        case Wait:
            return {};
        case Control: {
            const std::vector<Target> targets = ClickTargets(harness.Program(), m_nPlayMode);
            if (targets.empty())
                return ClickAt(harness, VK_LBUTTON, RandomPoint());
            std::vector<double> weights;
            for (const Target& t : targets)
                weights.push_back(t.weight);
            const Target& target = targets[std::discrete_distribution<std::size_t>(weights.begin(), weights.end())(m_Rand)];
            if (target.slider)
                return SlideTo(harness, target);
            return ClickAt(harness, VK_LBUTTON, target.at);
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
        case Letter:
            return PressLetter(harness);
        case Word: {
            // The game's typed words (the cheats among them) take the player to level ends,
            // later levels and the end of the game sooner than packing alone.
            static const char* const words[] = {"ALLABOARD", "FULLCAR", "PARTCAR", "SINGLETS", "POWERFUL", "ENDOFLINE"};
            return Type(harness, words[Below(std::size(words))]);
        }
        case Toggle:
            return AltEnter(harness);
        case Focus:  // the soak brings the window back once frames stop
            platform::InjectFocus(false);
            return "focus lost";
        }
        return {};
    }

    // One turn of the picture chooser's own loop: mostly looks, else walks the list, opens
    // folders, chooses or cancels; one left open too long is closed with Esc.
    std::string ActInChooser(ProgramHarness& harness, int turn)
    {
        if (turn >= kChooserPatience) {
            harness.Press(VK_ESCAPE);
            return "chooser: esc (patience)";
        }
        if (!Chance(0.3))
            return {};
        enum { Key, Letter, Row, Click, Move, Toggle, Count };
        static const double weights[Count] = {10, 2, 6, 3, 2, 0.3};
        switch (std::discrete_distribution<int>(std::begin(weights), std::end(weights))(m_Rand)) {
        case Key: {
            static const int keys[] = {VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_HOME, VK_END, VK_RETURN, VK_BACK, VK_ESCAPE};
            static const double keyWeights[] = {4, 6, 1, 1, 1, 1, 3, 1.5, 0.5};
            const int key = keys[std::discrete_distribution<std::size_t>(std::begin(keyWeights), std::end(keyWeights))(m_Rand)];
            harness.Press(key);
            return "chooser: key " + std::to_string(key);
        }
        case Letter:
            return "chooser: " + PressLetter(harness);
        case Row: {
            const Point p{CPictureChooser::kListLeft + static_cast<int>(Below(300)),
                          CPictureChooser::kListTop + static_cast<int>(Below(CPictureChooser::kRows)) * CPictureChooser::kRowHeight + 5};
            return "chooser: " + ClickAt(harness, VK_LBUTTON, p);
        }
        case Click:
            return "chooser: " + ClickAt(harness, VK_LBUTTON, RandomPoint());
        case Move: {
            const Point p = RandomPoint();
            harness.MouseMove(p.x, p.y);
            return "chooser: " + Describe("move", p);
        }
        case Toggle:
            return "chooser: " + AltEnter(harness);
        }
        return {};
    }

    // The way the next program starts: now and then through the start-up options, with
    // some of its boxes changed and, rarely, cancelled (the program then does not start).
    bool StartsWithOptions(bool& cancels)
    {
        cancels = false;
        if (!Chance(0.2))
            return false;
        std::vector<int> clicks;
        static const int boxes[] = {platform::IDC_FULLSCREEN, platform::IDC_WINDOWED, platform::IDC_DISABLE_SYSMEM_COPY,
                                    platform::IDC_PRELOAD_ALL_IMAGES, platform::IDC_ENABLE_LOGGING};
        for (int n = static_cast<int>(Below(4)); n > 0; --n)
            clicks.push_back(boxes[Below(std::size(boxes))]);
        cancels = Chance(0.1);
        clicks.push_back(cancels ? platform::IDC_CANCEL : platform::IDC_PLAY_GAME);
        platform::SetDialogScript("STARTUP_OPTIONS", clicks);
        return true;
    }

private:
    static constexpr int kChooserPatience = 400;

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

    std::string PressLetter(ProgramHarness& harness)
    {
        const int letter = 'A' + static_cast<int>(Below(26));
        harness.Press(letter);
        return std::string("letter ") + static_cast<char>(letter);
    }

    static std::string AltEnter(ProgramHarness& harness)
    {
        harness.KeyDown(VK_MENU);
        harness.Press(VK_RETURN);
        harness.KeyUp(VK_MENU);
        return "alt+enter";
    }

    static std::string Type(ProgramHarness& harness, const char* word)
    {
        for (const char* c = word; *c; ++c)
            harness.Press(*c);
        return std::string("typed ") + word;
    }

    static std::string CtrlKey(ProgramHarness& harness, int key, const char* name)
    {
        harness.KeyDown(VK_CONTROL);
        harness.Press(key);
        harness.KeyUp(VK_CONTROL);
        return name;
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

    // A volume slider taken by its thumb and let go somewhere along its track or past its
    // ends (all the way down is the sound off).
    std::string SlideTo(ProgramHarness& harness, const Target& target)
    {
        const CGuiSlider& slider = *target.slider;
        const Point thumb{slider.m_nThumbX, slider.m_nThumbY};
        const int lowX = std::min(slider.m_nX0, slider.m_nX1) - 20, highX = std::max(slider.m_nX0, slider.m_nX1) + 20;
        const int lowY = std::min(slider.m_nY0, slider.m_nY1), highY = std::max(slider.m_nY0, slider.m_nY1);
        const Point to{lowX + static_cast<int>(Below(static_cast<std::size_t>(highX - lowX + 1))),
                       lowY + static_cast<int>(Below(static_cast<std::size_t>(highY - lowY + 1)))};
        return "slider: " + StartDrag(harness, thumb, to);
    }

    // What a player does on a running level: mostly packs (the front piece turned until it
    // fits a standing car, singles into empty cells), sometimes carries a piece somewhere by
    // hand (turning it now and then), right-clicks a cell, or saves.
    std::string PlayMove(ProgramHarness& harness)
    {
        if (Chance(0.001))
            return CtrlKey(harness, 'S', "ctrl+s");
        // A level takes minutes of packing; the game's own words end one (or the game) now and
        // then, so that a run sees level ends, later levels, bonus rounds and game overs.
        const std::vector<Point> cells = EmptyCells();
        if (!cells.empty() && Chance(0.01))
            return Type(harness, "ALLABOARD");
        if (Chance(0.0003))
            return Type(harness, "ENDOFLINE");
        if (!cells.empty() && Chance(0.6)) {
            ScriptedPlayer packer(harness);
            if (g_SinglesBelt.Count() > 0 && Chance(0.3))
                return packer.PlaceSingles(1) ? "pack: a single" : "pack: no single placed";
            if (packer.PlaceFrontPiece())
                return "pack: the front piece";
        }
        const std::vector<Point> pieces = BeltPieces(harness.Program());
        if (cells.empty() || (pieces.empty() && Chance(0.5)))
            return Chance(0.1) ? ClickAt(harness, VK_LBUTTON, RandomPoint()) : std::string();
        const Point cell = cells[Below(cells.size())];
        if (pieces.empty() || Chance(0.15))
            return ClickAt(harness, VK_RBUTTON, cell);
        const Point piece = pieces[Below(pieces.size())];
        const std::string took = ClickAt(harness, VK_LBUTTON, piece);
        const int moves = 1 + static_cast<int>(Below(4));
        for (int i = 1; i <= moves; ++i) {
            const Point p{piece.x + (cell.x - piece.x) * i / moves, piece.y + (cell.y - piece.y) * i / moves};
            m_Steps.push_back([p](ProgramHarness& h) {
                h.MouseMove(p.x, p.y);
                return Describe("carry to", p);
            });
        }
        for (int turns = Chance(0.4) ? static_cast<int>(Below(4)) : 0; turns > 0; --turns)
            m_Steps.push_back([this, cell](ProgramHarness& h) { return ClickAt(h, VK_RBUTTON, cell) + " (turn)"; });
        // Sometimes the piece goes back to where it came from instead.
        const Point drop = Chance(0.1) ? piece : cell;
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
        std::vector<double> weights;
        for (const Choice& c : keys)
            weights.push_back(c.weight);
        const Choice& c = keys[std::discrete_distribution<std::size_t>(weights.begin(), weights.end())(m_Rand)];
        if (c.control)
            return CtrlKey(harness, c.key, c.name);
        harness.Press(c.key);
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

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The player's pictures folder, where the chooser starts: a picture that imports, one that
// does not, a folder with another picture in it, and a file the filter hides. The folder list
// that names it goes into the config home the run points XDG_CONFIG_HOME at.
void MakePicturesFolder(const std::string& soakFolder)
{
    namespace fs = std::filesystem;
    const fs::path pictures = fs::path(soakFolder) / "home" / "Pictures";
    std::error_code ignored;
    fs::create_directories(pictures / "Trips", ignored);
    fs::create_directories(fs::path(soakFolder) / "config", ignored);
    WriteFile(pictures / "beach.png", fixtures::PngPicture(96, 72));
    WriteFile(pictures / "broken.JPG", {0xFF, 0xD8, 0xFF, 0x00, 0x01});
    WriteFile(pictures / "Trips" / "alps.PNG", fixtures::PngPicture(40, 120));
    WriteFile(pictures / "notes.txt", {'h', 'i'});
    std::ofstream list(fs::path(soakFolder) / "config" / "user-dirs.dirs");
    list << "XDG_PICTURES_DIR=\"" << pictures.string() << "\"\n";
}

// Sets an environment variable for the run and puts the old value back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// FNV-1a over the words of a frame's state.
class Digest {
public:
    void Add(std::int64_t value)
    {
        for (int i = 0; i < 8; ++i) {
            m_nValue ^= static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
            m_nValue *= 0x100000001b3ull;
        }
    }
    std::uint64_t Value() const { return m_nValue; }

private:
    std::uint64_t m_nValue = 0xcbf29ce484222325ull;
};

const char* ScreenName(const CStateBase* screen) { return screen ? GameStateName(screen->m_nId) : "none"; }

// What a run counts, taken from each frame as it ends.
class SoakCounters {
public:
    explicit SoakCounters(const std::string& folder) : m_folder(folder) {}

    void NewProgram()
    {
        m_Top = {};
        m_bDialogOpen = false;
        m_nPhase = 0;
    }

    void Frame(CProgramObjects& program, SoakReport& report)
    {
        CStateMgr& states = program.states;
        const CStateBase* top = states.Suspended() ? states.Suspended() : states.Current();
        const bool playing = top && top->m_nId == GS_PLAY;
        if (playing && SoakInvariants::KeyOf(top) != m_Top) {
            ++report.games;
            report.resumes += g_bResumeSavedGame;
            m_nLevel = 0;
            m_nPieces = g_nPiecesPlaced;
            m_nSingles = g_nSinglesPlaced;
        }
        m_Top = SoakInvariants::KeyOf(top);
        const bool dialogOpen = states.Suspended() != nullptr;
        report.dialogs += dialogOpen && !m_bDialogOpen;
        m_bDialogOpen = dialogOpen;
        if (playing) {
            // A level counts once it is played; the counts of a level start again from 0.
            if (g_nPlayPhase == PHASE_PLAYING && g_nLevel != m_nLevel) {
                m_nLevel = g_nLevel;
                ++report.levels;
                report.highestLevel = std::max(report.highestLevel, g_nLevel);
                report.bonusRounds += g_LevelParams.m_nBonusRound != 0;
            }
            report.piecesPlaced += std::max(0, g_nPiecesPlaced - m_nPieces) + std::max(0, g_nSinglesPlaced - m_nSingles);
            m_nPieces = g_nPiecesPlaced;
            m_nSingles = g_nSinglesPlaced;
            // Every game over, by the game or by the player, shows its sign.
            report.gameOvers += g_nPlayPhase == PHASE_GAMEOVERSIGN && m_nPhase != PHASE_GAMEOVERSIGN;
            m_nPhase = g_nPlayPhase;
            report.finalScore = g_nScore;
        }
        for (int mode : {PLAYMODE_SCENIC, PLAYMODE_QUORVIK}) {
            std::error_code missing;
            const auto written = std::filesystem::last_write_time(m_folder + SaveFileNameOf(mode), missing);
            auto& last = m_SaveTimes[mode - 1];
            if (!missing && written != last) {
                ++report.saves;
                last = written;
            }
        }
    }

private:
    const std::string m_folder;
    SoakInvariants::ScreenKey m_Top;
    bool m_bDialogOpen = false;
    std::int32_t m_nLevel = 0;
    std::int32_t m_nPieces = 0;
    std::int32_t m_nSingles = 0;
    std::int32_t m_nPhase = 0;
    std::filesystem::file_time_type m_SaveTimes[2]{};
};

void AddFrameDigest(CProgramObjects& program, int frame, Digest& digest)
{
    const CStateMgr& states = program.states;
    digest.Add(frame);
    digest.Add(states.Current() ? states.Current()->m_nId : -1);
    digest.Add(states.Suspended() ? states.Suspended()->m_nId : -1);
    digest.Add(g_nGameClock);
    digest.Add(g_nScore);
    digest.Add(g_nLevel);
    digest.Add(g_nPlayPhase);
    if (CSpriteMgr* sprites = program.framework.GetSpriteMgr())
        for (const CSprite* sprite : sprites->ListedSprites()) {
            digest.Add(sprite->m_nId);
            digest.Add(sprite->m_nX);
            digest.Add(sprite->m_nY);
            digest.Add(sprite->m_nZ);
            digest.Add(sprite->m_nFrame);
        }
}

}  // namespace

void SoakReport::Add(const SoakReport& run)
{
    frames += run.frames;
    programs += run.programs;
    games += run.games;
    levels += run.levels;
    highestLevel = std::max(highestLevel, run.highestLevel);
    piecesPlaced += run.piecesPlaced;
    bonusRounds += run.bonusRounds;
    gameOvers += run.gameOvers;
    saves += run.saves;
    resumes += run.resumes;
    dialogs += run.dialogs;
}

namespace {

std::unordered_map<const void*, std::uint64_t> g_ScreensMade;
std::uint64_t g_nScreensMade = 0;

}  // namespace

void SoakInvariants::NumberScreens(CProgramObjects& program)
{
    program.states.SetCreateCallback([](int id, int, int, int) -> CStateBase* {
        CGameStateMgr programScreens;
        CStateBase* screen = programScreens.CreateState(id);
        if (screen)
            g_ScreensMade[screen] = ++g_nScreensMade;
        return screen;
    });
}

SoakInvariants::ScreenKey SoakInvariants::KeyOf(const void* screen)
{
    const auto made = g_ScreensMade.find(screen);
    return {screen, made == g_ScreensMade.end() ? 0 : made->second};
}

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
    CImageSetMgr* sets = program.framework.GetImageSetMgr();
    // Every frame a live set holds: what a sprite or a queued effect may still point to.
    std::unordered_set<const CSpriteFrame*> liveFrames;
    if (sets)
        sets->ForEachSet([&](const CImageSet& set) {
            for (const auto& frame : set.m_Frames)
                if (frame)
                    liveFrames.insert(frame.get());
        });
    if (CEffectsList* effects = program.framework.GetEffectsList(); effects && sets) {
        int index = 0;
        for (const auto& item : effects->Items()) {
            if (const auto* image = dynamic_cast<const CImageEffect*>(item.get()); image && !liveFrames.count(image->m_pFrame))
                faults.push_back("queued effect " + std::to_string(index) + " draws a frame no image set holds");
            ++index;
        }
    }
    if (!sprites)
        return;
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
            if (sprite->m_nZ < lastZ)
                faults.push_back(who.str() + " at z " + std::to_string(sprite->m_nZ) + " is drawn after " + lastSprite);
            lastZ = sprite->m_nZ;
            lastSprite = who.str() + " at z " + std::to_string(lastZ);
        }
        if (sprite->m_pImageSet && sets && sets->Find(sprite->m_pImageSet->m_sName) != sprite->m_pImageSet)
            faults.push_back(who.str() + " draws from an image set the manager no longer has");
        if (sprite->m_pFrameImage && sets && !liveFrames.count(sprite->m_pFrameImage))
            faults.push_back(who.str() + " shows a frame no image set holds");
        if (!sprite->m_pLogic)
            faults.push_back(who.str() + " has lost its Logic");
    }
}

void SoakInvariants::CheckScreens(CProgramObjects& program, std::vector<std::string>& faults)
{
    CStateMgr& states = program.states;
    if (!states.Current())
        faults.push_back("no screen is current");
    if (states.DepartedCount() != 0)
        faults.push_back("screens that left wait for deletion after the frame");
    const CStateBase* dialog = states.Suspended() ? states.Current() : nullptr;
    if (dialog && dynamic_cast<CDialogScreen*>(states.Suspended()))
        faults.push_back("a dialog is open over another dialog");
    // Each dialog holds the game clock from its opening and gives the screen below its old
    // reading back when it closes.
    if (dialog) {
        if (KeyOf(dialog) != m_Dialog)
            m_nDialogClock = g_nGameClock;
        if (g_nGameClock < m_nDialogClock)
            faults.push_back("the game clock ran backwards in a dialog, from " + std::to_string(m_nDialogClock) + " to " +
                             std::to_string(g_nGameClock));
        m_nDialogClock = g_nGameClock;
    } else {
        // A screen change may start the clock again (a new game does).
        if (KeyOf(states.Current()) != m_Screen)
            m_nScreenClock = g_nGameClock;
        m_Screen = KeyOf(states.Current());
        if (g_nGameClock < m_nScreenClock)
            faults.push_back("the game clock ran backwards, from " + std::to_string(m_nScreenClock) + " to " +
                             std::to_string(g_nGameClock));
        m_nScreenClock = g_nGameClock;
    }
    m_Dialog = KeyOf(dialog);
}

void SoakInvariants::CheckGame(CProgramObjects& program, std::vector<std::string>& faults)
{
    CSpriteMgr* sprites = program.framework.GetSpriteMgr();
    for (const CPieceBelt* belt : {&g_MainBelt, &g_SinglesBelt}) {
        const char* name = belt == &g_MainBelt ? "main belt" : "singles belt";
        const int capacity = belt == &g_MainBelt ? CPieceBelt::kMaxMainPieces : CPieceBelt::kMaxIds;
        if (belt->Count() < 0 || belt->Count() > capacity) {
            faults.push_back(std::string(name) + " holds " + std::to_string(belt->Count()) + " pieces");
            continue;
        }
        std::unordered_set<std::int32_t> seen;
        for (int i = 0; i < belt->Count(); ++i) {
            const std::int32_t uid = belt->IdAt(i);
            if (sprites && !sprites->FindRegistered(uid))
                faults.push_back(std::string(name) + " keeps uid " + std::to_string(uid) + " of no sprite");
            if (!seen.insert(uid).second)
                faults.push_back(std::string(name) + " holds uid " + std::to_string(uid) + " twice");
        }
    }
    if (g_nPlayPhase < PHASE_NONE || g_nPlayPhase > PHASE_WAITSCORES)
        faults.push_back("play phase " + std::to_string(g_nPlayPhase));
    CStateBase* screen = program.states.Suspended() ? program.states.Suspended() : program.states.Current();
    auto* play = dynamic_cast<CPlayScreen*>(screen);
    if (!play || screen->m_nId != GS_PLAY) {
        m_PlayScreen = {};
        return;
    }
    for (const auto& [what, phase] : {std::pair{"the play screen's phase", play->Phase()}, {"the scheduled phase", play->ScheduledPhase()}})
        if (phase < PHASE_NONE || phase > PHASE_WAITSCORES)
            faults.push_back(std::string(what) + " is " + std::to_string(phase));
    if (KeyOf(screen) != m_PlayScreen) {  // a new game, or a saved one resumed
        m_PlayScreen = KeyOf(screen);
        m_nScore = g_nScore;
        m_nLevel = g_nLevel;
    }
    if (g_nScore < m_nScore)
        faults.push_back("the score fell from " + std::to_string(m_nScore) + " to " + std::to_string(g_nScore));
    if (g_nLevel < m_nLevel)
        faults.push_back("the level fell from " + std::to_string(m_nLevel) + " to " + std::to_string(g_nLevel));
    if (g_nLevel < CLevelParams::kMinLevel || g_nLevel > CLevelParams::kMaxLevel)
        faults.push_back("level " + std::to_string(g_nLevel));
    m_nScore = g_nScore;
    m_nLevel = g_nLevel;
}

SoakReport RunSoak(const SoakOptions& options)
{
    SoakReport report;
    // The two modes of one seed play different runs.
    const std::uint32_t seed = options.seed * 2 + static_cast<std::uint32_t>(options.playMode);
    srand(seed);
    RandomPlayer player(seed, options.playMode);
    const std::string folder = MakeSoakFolder();
    MakePicturesFolder(folder);
    const ScopedEnv config("XDG_CONFIG_HOME", folder + "config");
    std::deque<std::string> lastActions;
    const auto remember = [&](const std::string& action) {
        lastActions.push_back(std::to_string(report.frames) + ": " + action);
        if (lastActions.size() > 12)
            lastActions.pop_front();
    };
    const std::string where = "seed " + std::to_string(options.seed) + " mode " + std::to_string(options.playMode);
    SoakCounters counters(folder);
    Digest digest;
    while (report.frames < options.frames && report.fault.empty()) {
        bool cancels = false;
        const bool withOptions = player.StartsWithOptions(cancels);
        ProgramHarness harness(50000, folder);
        SoakInvariants invariants;
        counters.NewProgram();
        ++report.programs;
        report.dialogs += withOptions;
        if (!harness.Start(withOptions ? "--options" : "")) {
            platform::ClearDialogScripts();
            if (cancels) {  // the player thought better of it; the next start goes ahead
                remember("start-up options cancelled");
                continue;
            }
            report.fault = where + ": the program did not start";
            break;
        }
        platform::ClearDialogScripts();
        SoakInvariants::NumberScreens(harness.Program());
        // Every frame, whoever runs it (a packing move runs several): the counts, the digest
        // and the invariants.
        harness.SetFrameObserver([&] {
            ++report.frames;
            CProgramObjects& program = harness.Program();
            counters.Frame(program, report);
            AddFrameDigest(program, report.frames, digest);
            if (options.checkpointEvery > 0 && report.frames % options.checkpointEvery == 0)
                report.checkpoints.push_back(digest.Value());
            const CStateMgr& states = program.states;
            if (options.trace)
                std::fprintf(stderr, "%d: %s | %s%s%s clock %u score %d level %d phase %d\n", report.frames,
                             lastActions.empty() ? "" : lastActions.back().c_str(), ScreenName(states.Current()),
                             states.Suspended() ? " over " : "", states.Suspended() ? ScreenName(states.Suspended()) : "",
                             g_nGameClock, g_nScore, g_nLevel, g_nPlayPhase);
            std::vector<std::string> faults;
            invariants.Check(program, faults);
            if (faults.empty() || !report.fault.empty())
                return;
            std::ostringstream text;
            text << where << ", frame " << report.frames << ", screen " << ScreenName(states.Current()) << ":\n";
            for (const std::string& fault : faults)
                text << "  " << fault << "\n";
            text << "  after:";
            for (const std::string& a : lastActions)
                text << "\n    " << a;
            if (!options.shotFolder.empty()) {
                const std::string shot = options.shotFolder + "/soak-" + std::to_string(options.seed) + "-" +
                                         std::to_string(options.playMode) + ".png";
                if (harness.SaveFramePng(shot))
                    text << "\n  frame: " << shot;
            }
            report.fault = text.str();
        });
        // The picture chooser runs a loop of its own: the player acts in it turn by turn.
        int chooserTurn = -1;
        CPictureChooser::SetShownHook([&] {
            if (chooserTurn < 0) {
                ++report.dialogs;
                chooserTurn = 0;
            }
            const std::string action = player.ActInChooser(harness, chooserTurn++);
            if (!action.empty())
                remember(action);
        });
        while (report.frames < options.frames && report.fault.empty() && !harness.Ended()) {
            const std::string action = player.Act(harness);
            if (!action.empty())
                remember(action);
            if (report.fault.empty() && !harness.Ended() && harness.RunFrames(1) == 0 && !harness.Ended()) {
                // Minimised or left: the player comes back to the window, and frames run again.
                platform::InjectFocus(true);
                remember("window brought back");
                if (harness.RunFrames(1) == 0 && !harness.Ended()) {
                    report.fault = where + ", frame " + std::to_string(report.frames) +
                                   ": no frames run with the window active (active " +
                                   std::to_string(harness.Program().main.m_bActive) + ", running " +
                                   std::to_string(harness.Program().main.m_bRunning) + ")";
                    break;
                }
            }
            chooserTurn = -1;
        }
        CPictureChooser::SetShownHook(nullptr);
        harness.SetFrameObserver(nullptr);
    }
    report.digest = digest.Value();
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::remove_all(folder, ignored);
    return report;
}
