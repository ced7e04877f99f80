#pragma once
// Runs the program's own entry and message loop in-process, headless, on the fake clock, with
// scripted input. Each harness is a fresh program: its own process-wide objects, an empty
// queue and a data folder of its own (removed afterwards). What the program shows is read
// back from the presenter's frame buffer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"

class ProgramHarness {
public:
    explicit ProgramHarness(std::uint32_t clockStart = 50000);
    // A program on a data folder that outlives it (ends in '/'): a later program finds the
    // settings and saves this one left.
    ProgramHarness(std::uint32_t clockStart, const std::string& keptDataFolder);
    ~ProgramHarness();
    ProgramHarness(const ProgramHarness&) = delete;
    ProgramHarness& operator=(const ProgramHarness&) = delete;

    // The entry's steps up to the message loop; false when the program ended before it.
    bool Start(const char* commandLine = "");
    // Turns of the message loop until `frames` more frames have run or the program ended
    // (at most `frames` + 1000 turns, so a program that stopped running frames cannot hang a
    // test). Answers the frames run.
    int RunFrames(int frames);
    // Turns of the loop until WM_QUIT, at most `maxTurns`; true when the program ended.
    bool RunUntilEnd(int maxTurns = 1000);
    // Runs after every frame that RunFrames runs, whoever asked for the frames (a soak checks
    // its invariants there).
    void SetFrameObserver(std::function<void()> observer) { m_frameObserver = std::move(observer); }
    bool Ended() const { return m_ended; }
    int ExitValue() const { return m_exitValue; }

    CProgramObjects& Program() { return *m_program; }
    // PLAY becomes the plain screen base, for tests of the shell around it that hand it a
    // stand-in game state (every other screen stays the program's own).
    void UsePlainPlayScreen();
    const std::string& DataFolder() const { return m_dataFolder; }

    // Scripted input, delivered through the queue like window-system input.
    void KeyDown(int virtualKey);
    void KeyUp(int virtualKey);
    void Press(int virtualKey);  // down and up
    void MouseMove(int x, int y);
    void Click(int virtualButton, int x, int y);
    void ButtonDown(int virtualButton, int x, int y);
    void ButtonUp(int virtualButton, int x, int y);
    void CloseWindow();  // the window's close box

    // The last presented frame, 24-bit RGB rows from the top; false while this program has
    // presented nothing (an earlier program's frame never counts).
    bool ReadFrame(std::vector<std::uint8_t>& rgb, int& width, int& height) const;
    // The last presented frame as a PNG file, for a failed check to leave the picture behind.
    bool SaveFramePng(const std::string& path) const;

private:
    CAppMainBase::LoopStep Turn();

    std::unique_ptr<CProgramObjects> m_program;
    std::string m_dataFolder;
    bool m_ownsDataFolder = true;
    int m_presentsBefore = 0;
    bool m_started = false;
    bool m_ended = false;
    int m_exitValue = 0;
    std::function<void()> m_frameObserver;
};
