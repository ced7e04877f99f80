#pragma once
// A small host for the game's pieces of play, set up the way the PLAY screen sets them up:
// the framework root on a headless window with a headless sound device, the program's own
// archive with its global images, sounds and animations, the game's Logics, the main window
// as the target of commands, and the fake clock. Frame() runs what a PLAY frame runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/Framework.h"
#include "platform/win32types.h"
#include "rez/Decoders.h"
#include "rez/RezArchive.h"

class CSoundItem;

namespace testing_support {

class GameHost : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame of `ms` milliseconds: clocks, then the sprite update, then the frame's input
    // flags cleared (the PLAY screen's order).
    void Frame(std::uint32_t ms = 16);
    void Frames(int count, std::uint32_t ms = 16)
    {
        for (int i = 0; i < count; ++i)
            Frame(ms);
    }
    void MouseAt(int x, int y);
    // The play phase with a live play screen, as the PLAY screen's StartPlaying leaves it (the
    // screen itself is a stand-in address that nothing dereferences).
    void StartPlaying();

    // A level as the PLAY screen starts it: globals, level record, belts with the level's
    // starting singles, meter, cargo door and track layout; then the play phase, the trains
    // rolling in. False when the layout could not be built.
    bool StartLevel(int level, int mode);
    // Frames until a train stands at the station (at most `maxFrames`).
    bool WaitForTrainAtStation(int maxFrames = 2000);

    // Every command posted to the main window since the last call: command and lParam.
    std::vector<std::pair<int, LPARAM>> Posted();
    // The game's commands that reached the main window (sent, or posted and delivered by
    // Frame as the PLAY screen handles them), since the last call.
    std::vector<std::pair<int, LPARAM>> TakeCommands();
    // Whether the sound of that name has a voice playing.
    bool Sounding(const char* name) const;
    // With BRAKKEL_SHOTS set: the screen as the PLAY screen draws it (background, queued
    // effects, sprites) into <BRAKKEL_SHOTS>/<name>.png.
    void Shoot(const char* name);
    // With BRAKKEL_SHOTS set: what is on screen now (a dialog presents itself).
    void ShootPresented(const char* name);
    // Stops every sound, so that the next checks see only new ones.
    void Hush();

    COggDecoder m_Ogg;
    CFramework root;
    CRezArchive archive;
};

}  // namespace testing_support
