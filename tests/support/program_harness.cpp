#include "support/program_harness.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "app/GameState.h"
#include "app/StateMgr.h"
#include "platform/datadir.h"
#include "platform/imaging.h"
#include "platform/msgbox.h"
#include "platform/present.h"
#include "platform/timer.h"
#include "platform/window.h"

namespace {

std::string MakeDataFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brakkel-test-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern + "/" : std::string();
}

}  // namespace

ProgramHarness::ProgramHarness(std::uint32_t clockStart)
    : ProgramHarness(clockStart, MakeDataFolder())
{
    m_ownsDataFolder = true;
}

ProgramHarness::ProgramHarness(std::uint32_t clockStart, const std::string& keptDataFolder)
    : m_dataFolder(keptDataFolder), m_ownsDataFolder(false)
{
    platform::UseFakeClock(clockStart);
    platform::ResetInputState();
    platform::ScriptMessageBoxAnswers({});
    platform::TakeShownMessageBoxes();
    platform::SetDataFolder(m_dataFolder);
    m_program = std::make_unique<CProgramObjects>();
    m_presentsBefore = platform::PresentCount();
}

ProgramHarness::~ProgramHarness()
{
    if (m_started && !m_ended)
        m_program->main.Exit();
    m_program.reset();
    platform::ResetInputState();
    platform::SetDataFolder("");
    platform::UseRealClock();
    if (m_ownsDataFolder && !m_dataFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_dataFolder, ignored);
    }
}

bool ProgramHarness::Start(const char* commandLine)
{
    m_started = StartProgram(*m_program, GetModuleHandle(nullptr), commandLine);
    return m_started;
}

CAppMainBase::LoopStep ProgramHarness::Turn()
{
    const CAppMainBase::LoopStep step = m_program->main.RunOnce();
    if (step == CAppMainBase::LoopStep::Quit) {
        m_ended = true;
        m_exitValue = 1;  // what Run answers once WM_QUIT arrives
        m_program->main.Exit();
    }
    return step;
}

int ProgramHarness::RunFrames(int frames)
{
    int run = 0;
    for (int turns = 0; m_started && !m_ended && run < frames && turns < frames + 1000; ++turns)
        if (Turn() == CAppMainBase::LoopStep::Frame) {
            ++run;
            if (m_frameObserver)
                m_frameObserver();
        }
    return run;
}

bool ProgramHarness::RunUntilEnd(int maxTurns)
{
    for (int turns = 0; m_started && !m_ended && turns < maxTurns; ++turns)
        Turn();
    return m_ended;
}

void ProgramHarness::KeyDown(int virtualKey) { platform::InjectKey(virtualKey, true); }

void ProgramHarness::KeyUp(int virtualKey) { platform::InjectKey(virtualKey, false); }

void ProgramHarness::Press(int virtualKey)
{
    KeyDown(virtualKey);
    KeyUp(virtualKey);
}

void ProgramHarness::MouseMove(int x, int y) { platform::InjectMouseMove(x, y); }

void ProgramHarness::Click(int virtualButton, int x, int y)
{
    ButtonDown(virtualButton, x, y);
    ButtonUp(virtualButton, x, y);
}

void ProgramHarness::ButtonDown(int virtualButton, int x, int y) { platform::InjectMouseButton(virtualButton, true, x, y); }

void ProgramHarness::ButtonUp(int virtualButton, int x, int y) { platform::InjectMouseButton(virtualButton, false, x, y); }

void ProgramHarness::UsePlainPlayScreen()
{
    m_program->states.SetCreateCallback([](int id, int, int, int) -> CStateBase* {
        if (id == GS_PLAY)
            return new CGameState;
        // A short-lived manager makes every screen but PLAY; the screen it returns is handed on to
        // the caller.
        CGameStateMgr programScreens;
        return programScreens.CreateState(id);
    });
}

void ProgramHarness::CloseWindow() { platform::InjectCloseRequest(); }

bool ProgramHarness::ReadFrame(std::vector<std::uint8_t>& rgb, int& width, int& height) const
{
    return platform::PresentCount() != m_presentsBefore && platform::ReadPresentedFrameRgb888(rgb, width, height);
}

bool ProgramHarness::SaveFramePng(const std::string& path) const
{
    std::vector<std::uint8_t> rgb;
    int width = 0, height = 0;
    platform::RasterImage image;
    if (!ReadFrame(rgb, width, height) || !image.Create(width, height, 24))
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // In a frame 800 pixels wide, pixel (2, 1) starts at byte (800 + 2) * 3 = 2406.
            const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            image.SetPixel(x, height - 1 - y, platform::Rgb{p[0], p[1], p[2]});  // the image counts rows from the bottom
        }
    std::vector<std::uint8_t> png;
    if (!image.EncodePng(png))
        return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}
