#pragma once
// The soak: a seeded random player drives the whole program headless for a number of frames,
// and the program's own invariants are checked after every frame. A program that ends (the
// player pressed Exit) is started again on the same data folder, so settings and saves carry
// over as they do for a person who quits and comes back.
#include <cstdint>
#include <string>
#include <vector>

struct CProgramObjects;

struct SoakOptions {
    std::uint32_t seed = 1;
    int frames = 1000;
    int playMode = 1;  // the mode the player picks when the game asks (1 Scenic, 2 Quorvik)
    // Where a fault leaves the frame it was found on; empty for none.
    std::string shotFolder;
    bool trace = false;  // every frame's action, screen, clock and score on stderr
    // Every this many frames the running digest goes into the report's checkpoints; 0 none.
    int checkpointEvery = 0;
};

struct SoakReport {
    int frames = 0;
    int programs = 0;      // programs started (the first and every restart after an exit)
    int games = 0;         // times the play screen was entered
    int levels = 0;        // levels played (each level of each game that reached play)
    int highestLevel = 0;
    int piecesPlaced = 0;  // belt pieces and singles put into cars
    int bonusRounds = 0;
    int gameOvers = 0;
    int saves = 0;         // save files written
    int resumes = 0;       // saved games taken up again
    int dialogs = 0;       // dialogs opened, the picture chooser and the start-up options among them
    std::int32_t finalScore = 0;  // the score of the last game played
    // Of every frame's state in order (screens, clock, score, sprites): one seed gives one run.
    std::uint64_t digest = 0;
    std::vector<std::uint64_t> checkpoints;
    // The first broken invariant, with the seed, the frame, the screen and the last actions;
    // empty when the run was clean.
    std::string fault;

    void Add(const SoakReport& run);
};

SoakReport RunSoak(const SoakOptions& options);

// The invariants of a running program that hold between two frames, checked against what the
// previous frames left; each broken one is one line of `faults`.
class SoakInvariants {
public:
    // A screen is known by its address and by when it was made, so that one made where a
    // deleted one lived is another screen. Screens the program makes after this call are
    // numbered; those made before are known by their address alone.
    struct ScreenKey {
        const void* screen = nullptr;
        std::uint64_t made = 0;
        bool operator==(const ScreenKey&) const = default;
    };
    static void NumberScreens(CProgramObjects& program);
    static ScreenKey KeyOf(const void* screen);

    void Check(CProgramObjects& program, std::vector<std::string>& faults);

private:
    void CheckSprites(CProgramObjects& program, std::vector<std::string>& faults) const;
    void CheckScreens(CProgramObjects& program, std::vector<std::string>& faults);
    void CheckGame(CProgramObjects& program, std::vector<std::string>& faults);

    ScreenKey m_PlayScreen;  // the play screen whose game is followed
    std::int32_t m_nScore = 0;
    std::int32_t m_nLevel = 0;
    ScreenKey m_Dialog;  // the open dialog whose clock is followed
    ScreenKey m_Screen;  // the screen whose clock is followed
    std::uint32_t m_nScreenClock = 0;  // the game clock as screens without a dialog see it
    std::uint32_t m_nDialogClock = 0;  // and as the open dialog sees it
};
