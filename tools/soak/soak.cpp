// The soak as a command: seeded random players drive the whole program in both modes and
// every frame's invariants are checked. Prints one line per run and the totals; exits 1 when
// any run broke an invariant (its report names the seed, frame and last actions).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/soak_player.h"

// Caches that system libraries keep for the life of the process are not our leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("BRAKKEL_HEADLESS", "1", 1);
    if (argc < 4) {
        std::fprintf(stderr, "usage: soak FIRST_SEED SEEDS FRAMES [MODE]\n"
                             "  runs seeds FIRST_SEED.. for FRAMES frames each, in mode 1 (Scenic), 2 (Quorvik)"
                             " or both when MODE is left out; BRAKKEL_SHOTS names a folder for the faulty frames,\n"
                             "  BRAKKEL_SOAK_TRACE=1 prints every frame\n");
        return 2;
    }
    const auto first = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const int seeds = std::atoi(argv[2]);
    const int frames = std::atoi(argv[3]);
    const int onlyMode = argc > 4 ? std::atoi(argv[4]) : 0;
    const char* shots = std::getenv("BRAKKEL_SHOTS");
    SoakReport total;
    int runs = 0, faulty = 0;
    for (std::uint32_t seed = first; seed < first + static_cast<std::uint32_t>(seeds); ++seed)
        for (int mode = 1; mode <= 2; ++mode) {
            if (onlyMode && mode != onlyMode)
                continue;
            SoakOptions options;
            options.seed = seed;
            options.frames = frames;
            options.playMode = mode;
            options.shotFolder = shots ? shots : "";
            options.trace = std::getenv("BRAKKEL_SOAK_TRACE") != nullptr;
            const SoakReport report = RunSoak(options);
            ++runs;
            total.frames += report.frames;
            total.programs += report.programs;
            total.games += report.games;
            total.dialogs += report.dialogs;
            std::printf("seed %u mode %d: %d frames, %d programs, %d games, %d dialogs: %s\n", seed, mode, report.frames,
                        report.programs, report.games, report.dialogs, report.fault.empty() ? "clean" : "FAULT");
            if (!report.fault.empty()) {
                ++faulty;
                std::printf("%s\n", report.fault.c_str());
            }
            std::fflush(stdout);
        }
    std::printf("total: %d runs, %d frames, %d programs, %d games, %d dialogs, %d faulty\n", runs, total.frames,
                total.programs, total.games, total.dialogs, faulty);
    return faulty ? 1 : 0;
}
