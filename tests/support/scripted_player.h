#pragma once
// A player scripted against a program the harness runs: it reads its way through play as a
// person does (the tips closed, the city plate and the signs clicked away), packs belt pieces
// and singles into the standing cars, clicks the buttons of the screens and types words, all
// through the program's input queue.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CGuiMgr;
class CPiece;
class CPlayScreen;
class CStateBase;
class CTrain;
class CTrainCar;
class ProgramHarness;

class ScriptedPlayer {
public:
    // How pieces are packed: as tightly as the player can (one car at a time, or spread over
    // the standing cars), or leaving single holes on purpose (a player on the way out: the
    // level fails once no move is left).
    enum class Packing { Tight, Spread, Holes };

    explicit ScriptedPlayer(ProgramHarness& harness) : m_harness(harness) {}

    CStateBase* Screen();
    int ScreenId();
    CPlayScreen* Play();  // null while another screen is current
    int Phase();          // -1 off the play screen

    // A new game of the mode from the seed, as the mode choice starts one; false when no play
    // screen follows.
    bool NewGame(int mode, std::uint32_t seed, int startLevel = 1);

    // Frames of the program, each counted; with DigestEvery set, every Nth presented frame
    // adds its digest.
    void Frames(int count);
    void DigestEvery(int frames) { m_digestEvery = frames; }
    const std::vector<std::uint64_t>& Digests() const { return m_digests; }
    int FramesRun() const { return m_framesRun; }

    // Frames without input until the condition holds; false after `limit` frames.
    bool RunUntil(const std::function<bool()>& done, int limit = 3000);
    // Frames until the condition holds, reading the way through; false (and a test failure
    // naming where it stuck) after `limit` frames.
    bool PlayUntil(const std::function<bool()>& done, int limit = 4000);
    bool WaitForTrainAtStation();

    // The control list of the current screen (title, dialog, play, create), or null.
    CGuiMgr* Controls();
    // The enabled button or check box of the current screen that posts `command`, clicked in
    // its middle; false (and a test failure) when the screen shows none.
    bool ClickButton(int command);
    // The slider of the current screen whose press posts `pressCommand`, dragged by its
    // knob to `value`.
    bool DragSlider(int pressCommand, int value);

    // The train standing at the station with its current car, or null.
    CTrain* StandingTrain();
    // The screen point of an empty cell of a standing car, if any.
    bool EmptyCellPoint(int& x, int& y);
    // Up to `most` waiting singles right-clicked into empty cells; the number placed.
    int PlaceSingles(int most);
    // The front piece of the main belt picked up, turned until it fits a standing car and
    // dropped there, or into the return bin when it fits nowhere. False when no piece could
    // be picked up.
    bool PlaceFrontPiece();
    // `count` pieces from the main belt placed as they come; the number placed.
    int PlaceBeltPieces(int count);

    // The current level played by the packing until it ends (the level-end sign or the
    // game-over sign is up); false (and a test failure) after `limit` frames.
    bool PlayLevel(Packing packing, int limit = 20000);
    // The belt piece in reach that packs best picked up, turned and placed where the packing
    // wants it; with a belt nearly full of pieces that fit nowhere, the front one into the
    // return bin. False when nothing was done.
    bool PackBeltPiece(Packing packing);
    // One waiting single right-clicked where the packing wants it: tight, into a hole (or
    // anywhere once no belt piece fits or the player has waited long enough); with holes,
    // where it makes one. False when none was placed.
    bool PackSingle(Packing packing, bool anywhere);

    void Type(const char* word);
    // Text typed as a person types it: Shift held for the capitals.
    void TypeText(const std::string& text);
    // With BRAKKEL_SHOTS set: the last presented frame as <BRAKKEL_SHOTS>/<name>.png.
    void Shoot(const std::string& name);

    int TipsClosed() const { return m_tipsClosed; }

private:
    struct Placement {
        CTrain* train = nullptr;
        int x = 0, y = 0;
        int rotation = 0;
        int score = 0;
        int newHoles = 0;
        bool fillable = true;  // the waiting singles can fill the holes left
    };
    static constexpr int kPatience = 12;  // waits for a piece that makes no hole
    // The best place of the piece, over the standing cars and the four turns.
    bool BestPlacement(const CPiece& piece, Packing packing, Placement& best);
    void ClickAt(int button, int x, int y);
    void ReadTheWayThrough(int frame);

    ProgramHarness& m_harness;
    int m_tipsClosed = 0;
    int m_nWaits = 0;
    bool m_bNothingFits = false;  // no piece in reach fitted at the last look
    bool m_bCrowded = false;      // and the belt was running full
    int m_nLastReturn = -1000;    // the frame the last piece went back  // times in a row the player waited for a piece that makes no hole
    int m_framesRun = 0;
    int m_digestEvery = 0;
    std::vector<std::uint64_t> m_digests;
};
