// The whole game's costs: the CPU time of one PLAY frame at a busy moment of a late level
// (through the program harness, headless), the CPU the real program uses on its title at its
// frame cap (headless and on SDL's dummy video driver), and its start-up.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/AppGlobals.h"
#include "app/Commands.h"
#include "app/GameState.h"
#include "app/SaveGames.h"
#include "game/GameGlobals.h"
#include "game/LevelParams.h"
#include "game/PieceBelt.h"
#include "game/PlayScreen.h"
#include "game/ScorePopups.h"
#include "game/TrackLayout.h"
#include "game/Train.h"
#include "game/TrainCar.h"
#include "game/Transitions.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "sprites/SpriteUtil.h"
#include "support/program_harness.h"

extern char** environ;

namespace {

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// ---------------------------------------------------------------------------------------------
// One PLAY frame

// A Scenic game at level 28 (three trains), left alone (the tips and the city plate closed)
// until every train stands at the station and the main belt is full, then saved: each round
// of frames resumes from there, through the reveal.
class BusyLevel {
public:
    bool Prepare()
    {
        if (!harness.Start())
            return false;
        harness.RunFrames(3);
        g_nPlayMode = PLAYMODE_SCENIC;
        g_nStartLevel = kLevel;
        SRand(2812);
        PostMessage(g_hMainWnd, WM_COMMAND, CMD_STARTGAME, 0);
        for (int i = 0; i < 20000 && !Busy(); ++i) {
            CStateBase* current = harness.Program().states.Current();
            if (current && current->m_nId == GS_GAMEPLAY)
                harness.Press(VK_RETURN);  // the level's tips
            else if (Play() && Play()->Phase() == PHASE_CITYPLATE && i % 30 == 29)
                harness.Click(VK_LBUTTON, 400, 300);
            harness.RunFrames(1);
        }
        if (!Busy())
            return false;
        block.resize(kSaveFileSize);
        const std::uint8_t* end = Play()->SaveState(block.data(), block.size());
        block.resize(end ? static_cast<std::size_t>(end - block.data()) : 0);
        return end != nullptr;
    }

    // From the title, as the load does (leaving PLAY ends a resume).
    void Resume()
    {
        harness.Program().states.Change(GS_TITLE);
        std::copy(block.begin(), block.end(), g_SaveStateBuffer.begin());
        g_nSaveStateLength = block.size();
        g_bResumeSavedGame = true;
        harness.Program().states.Change(GS_PLAY);
    }

    // A waiting single right-clicked into an empty cell of a standing car: a score pop-up.
    void PlaceSingle()
    {
        for (int slot = 0; slot < g_TrackLayout.TrainCount(); ++slot) {
            CTrain* train = g_TrackLayout.FindTrain(slot);
            CTrainCar* car = train && train->State() == TRAINSTATE_ATSTATION ? train->CurrentCar() : nullptr;
            if (!car)
                continue;
            const int w = car->Grid().AreaWidth(), h = car->Grid().AreaHeight();
            for (int y = car->GetY() - h / 2 + 12; y < car->GetY() + h / 2; y += 24)
                for (int x = car->GetX() - w / 2 + 12; x < car->GetX() + w / 2; x += 24)
                    if (car->CellAtScreen(x, y) == 0 && g_TrackLayout.FindTrainAt(x, y) == train) {
                        harness.MouseMove(x, y);
                        harness.Click(VK_RBUTTON, x, y);
                        return;
                    }
        }
    }

    CPlayScreen* Play() { return dynamic_cast<CPlayScreen*>(harness.Program().states.Current()); }
    int Popups() { return CountSpritesWithId(harness.Program().framework.m_pSpriteMgr.get(), kPopupSpriteId); }

    int Standing()
    {
        int standing = 0;
        for (int slot = 0; slot < g_TrackLayout.TrainCount(); ++slot)
            standing += g_TrackLayout.FindTrain(slot) && g_TrackLayout.FindTrain(slot)->State() == TRAINSTATE_ATSTATION;
        return standing;
    }

    static constexpr int kLevel = 28;
    ProgramHarness harness;
    std::vector<std::uint8_t> block;

private:
    bool Busy()
    {
        return Play() && Play()->Phase() == PHASE_PLAYING && g_TrackLayout.TrainCount() == 3 && Standing() == 3 &&
               g_MainBelt.Count() >= CPieceBelt::kMaxMainPieces;
    }
};

// Rounds of 60 frames from the saved moment, a single placed every 6th frame; each frame's
// CPU time (input, Logics, drawing, presenting) counted on its own.
void PlayFrame(benchmark::State& state)
{
    BusyLevel level;
    if (!level.Prepare()) {
        state.SkipWithError("the busy moment was not reached");
        return;
    }
    constexpr int kRound = 60;
    std::vector<double> ms;
    double popups = 0, belt = 0, standing = 0;
    for (auto _ : state) {
        const int frame = static_cast<int>(ms.size()) % kRound;
        if (frame == 0) {
            state.PauseTiming();
            level.Resume();
            state.ResumeTiming();
        }
        if (frame % 6 == 3)
            level.PlaceSingle();
        const double start = ThreadCpuMs();
        level.harness.RunFrames(1);
        ms.push_back(ThreadCpuMs() - start);
        popups += level.Popups();
        belt += g_MainBelt.Count();
        standing += level.Standing();
    }
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    // What the frames had on screen, on average.
    const double frames = static_cast<double>(ms.size());
    state.counters["popups"] = popups / frames;
    state.counters["belt"] = belt / frames;
    state.counters["standing"] = standing / frames;
}
BENCHMARK(PlayFrame)->Iterations(3000)->Unit(benchmark::kMillisecond);

// The screen transitions block: they run on the window thread between frames, not inside one.
// The CPU time of each of the seven (500 ms on the clock) over the busy level's picture.
void Transition(benchmark::State& state)
{
    static constexpr void (*kReveals[])(int) = {RevealBoxGrow,       RevealBoxShrink,       RevealSplitVertical,
                                                RevealLinesVertical, RevealLinesHorizontal, RevealSplitHorizontal,
                                                [](int ms) { RevealDissolve(40, 30, ms); }};
    BusyLevel level;
    if (!level.Prepare()) {
        state.SkipWithError("the busy moment was not reached");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state)
        for (auto reveal : kReveals) {
            const double start = ThreadCpuMs();
            reveal(500);
            ms.push_back(ThreadCpuMs() - start);
        }
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["max_ms"] = Percentile(ms, 1.0);
}
BENCHMARK(Transition)->Iterations(20)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// The real program

struct Run {
    double wallMs = 0, cpuMs = 0;
    int status = -1;
    std::vector<double> sampledCpuMs;  // the program's CPU so far at each sample time asked for
};

// A running process's CPU time so far, user and system, from /proc.
double ProcessCpuMs(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command name, which ends at the last ')': utime and stime are the
    // 12th and 13th of them.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 0; i < 11; ++i)
        fields >> field;
    double utime = 0, stime = 0;
    fields >> utime >> stime;
    return (utime + stime) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The built program with `--frames N`, its files in a folder of its own, no sound card; the
// video is headless or SDL's dummy driver. `sampleAtMs` are wall times from the start at which
// the program's CPU so far is read, while it runs.
Run RunProgram(int frames, bool sdlDummy, const std::vector<double>& sampleAtMs = {})
{
    const std::filesystem::path data = std::filesystem::temp_directory_path() / ("brakkel-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy", "BRAKKEL_DATA_DIR=" + data.string(),
                                    sdlDummy ? "BRAKKEL_HEADLESS=0" : "BRAKKEL_HEADLESS=1"};
    if (sdlDummy)
        env.push_back("SDL_VIDEODRIVER=dummy");
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("SDL_", 0) != 0 && std::string(*e).rfind("BRAKKEL_", 0) != 0)
            env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = BRAKKEL_PROGRAM_PATH, flag = "--frames", count = std::to_string(frames);
    char* argv[] = {program.data(), flag.data(), count.data(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv, envp.data()) == 0) {
        for (double at : sampleAtMs) {
            std::this_thread::sleep_until(start + std::chrono::duration<double, std::milli>(at));
            run.sampledCpuMs.push_back(ProcessCpuMs(pid));
        }
        rusage usage{};
        int status = 0;
        if (wait4(pid, &status, 0, &usage) == pid) {
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            run.cpuMs = usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
                        usage.ru_stime.tv_usec / 1e3;
        }
    }
    run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&quiet);
    std::filesystem::remove_all(data);
    return run;
}

// The title's idle CPU, read from the running program between 17 s and 35 s, when the logos
// (about 12 s at any frame rate) are long over. The title's frame rate: two runs that differ
// only in frames spent on the title, timed; two short runs find the rate they are sized by.
// Percent of one core.
void TitleIdleCpu(benchmark::State& state)
{
    const bool sdlDummy = state.range(0) != 0;
    constexpr int kProbe = 100;
    constexpr double kFromMs = 17000, kToMs = 35000;
    for (auto _ : state) {
        const Run probe = RunProgram(kProbe, sdlDummy), probe3 = RunProgram(3 * kProbe, sdlDummy);
        const double framesPerMs = 2 * kProbe / (probe3.wallMs - probe.wallMs);
        const int before = static_cast<int>(kFromMs * framesPerMs), onTitle = static_cast<int>(20000 * framesPerMs);
        const Run shorter = RunProgram(before, sdlDummy), longer = RunProgram(before + onTitle, sdlDummy, {kFromMs, kToMs});
        if (probe.status != 0 || probe3.status != 0 || shorter.status != 0 || longer.status != 0 ||
            longer.sampledCpuMs.size() != 2) {
            state.SkipWithError("the program did not end normally");
            return;
        }
        state.counters["cpu_percent"] = 100 * (longer.sampledCpuMs[1] - longer.sampledCpuMs[0]) / (kToMs - kFromMs);
        state.counters["fps"] = onTitle * 1e3 / (longer.wallMs - shorter.wallMs);
        state.counters["logo_fps"] = framesPerMs * 1e3;
    }
}
BENCHMARK(TitleIdleCpu)->ArgName("sdl_dummy")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Start-up of the real program to its first frame, headless (`--frames 1`, its close
// included); the logo screens then run for their set length before the title.
void StartupToFirstFrame(benchmark::State& state)
{
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        const Run run = RunProgram(1, false);
        if (run.status != 0) {
            state.SkipWithError("the program did not end normally");
            return;
        }
        wall.push_back(run.wallMs);
        cpu.push_back(run.cpuMs);
    }
    state.counters["wall_median_ms"] = Percentile(wall, 0.5);
    state.counters["cpu_median_ms"] = Percentile(cpu, 0.5);
}
BENCHMARK(StartupToFirstFrame)->Iterations(10)->Unit(benchmark::kMillisecond);

// Start-up to the first title frame inside one program, the logos skipped with Escape as a
// player does: the CPU time from the entry's first step.
void StartupToTitle(benchmark::State& state)
{
    for (auto _ : state) {
        const double start = ThreadCpuMs();
        ProgramHarness harness;
        bool onTitle = harness.Start();
        for (int i = 0; onTitle && i < 2000; ++i) {
            CStateBase* current = harness.Program().states.Current();
            if (current && current->m_nId == GS_TITLE)
                break;
            if (current && (current->m_nId == GS_LOGO || current->m_nId == GS_LOGO2))
                harness.Press(VK_ESCAPE);
            harness.RunFrames(1);
        }
        CStateBase* current = harness.Program().states.Current();
        if (!current || current->m_nId != GS_TITLE) {
            state.SkipWithError("the title was not reached");
            return;
        }
        harness.RunFrames(1);
        state.SetIterationTime((ThreadCpuMs() - start) / 1e3);
    }
}
BENCHMARK(StartupToTitle)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The program in this process runs headless, whatever the shell that starts it.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("BRAKKEL_HEADLESS", "1", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
