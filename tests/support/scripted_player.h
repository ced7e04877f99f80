#pragma once
// A player scripted against a program the harness runs: it reads its way through play as a
// person does (the tips closed, the city plate and the signs clicked away), packs belt pieces
// and singles into the standing cars and types words, all through the program's input queue.
#include <cstdint>
#include <functional>
#include <string>

class CPlayScreen;
class CStateBase;
class CTrain;
class ProgramHarness;

class ScriptedPlayer {
public:
    explicit ScriptedPlayer(ProgramHarness& harness) : m_harness(harness) {}

    CStateBase* Screen();
    int ScreenId();
    CPlayScreen* Play();  // null while another screen is current
    int Phase();          // -1 off the play screen

    // A new game of the mode from the seed, as the mode choice starts one; false when no play
    // screen follows.
    bool NewGame(int mode, std::uint32_t seed, int startLevel = 1);

    // Frames without input until the condition holds; false after `limit` frames.
    bool RunUntil(const std::function<bool()>& done, int limit = 3000);
    // Frames until the condition holds, reading the way through; false (and a test failure
    // naming where it stuck) after `limit` frames.
    bool PlayUntil(const std::function<bool()>& done, int limit = 4000);
    bool WaitForTrainAtStation();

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

    void Type(const char* word);
    // With BRAKKEL_SHOTS set: the last presented frame as <BRAKKEL_SHOTS>/<name>.png.
    void Shoot(const std::string& name);

    int TipsClosed() const { return m_tipsClosed; }

private:
    ProgramHarness& m_harness;
    int m_tipsClosed = 0;
};
