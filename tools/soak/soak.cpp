// The soak as a command: seeded random players drive the whole program in both modes and
// every frame's invariants are checked. Prints one line per run and the totals; exits 1 when
// any run broke an invariant (its report names the seed, frame and last actions).
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/soak_player.h"

// Caches that system libraries keep for the life of the process are not our leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

void PrintCounts(const char* label, const SoakReport& r)
{
    std::printf("%s%d frames, %d programs, %d games, %d levels (highest %d), %d pieces, %d bonus rounds, %d game overs, "
                "%d saves, %d resumes, %d dialogs",
                label, r.frames, r.programs, r.games, r.levels, r.highestLevel, r.piecesPlaced, r.bonusRounds, r.gameOvers,
                r.saves, r.resumes, r.dialogs);
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("BRAKKEL_HEADLESS", "1", 1);
    // --digest: each run's digest checkpoints (every 100 frames), final digest and score, for
    // comparing two runs of one seed.
    const bool digests = argc > 1 && std::strcmp(argv[1], "--digest") == 0;
    if (digests) {
        --argc;
        ++argv;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: soak [--digest] FIRST_SEED SEEDS FRAMES [MODE]\n"
                             "  runs seeds FIRST_SEED.. for FRAMES frames each, in mode 1 (Scenic), 2 (Quorvik)"
                             " or both when MODE is left out; BRAKKEL_SHOTS names a folder for the faulty frames,\n"
                             "  BRAKKEL_SOAK_TRACE=1 prints every frame; --digest prints each run's frame digests\n");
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
            options.checkpointEvery = digests ? 100 : 0;
            const SoakReport report = RunSoak(options);
            ++runs;
            total.Add(report);
            std::printf("seed %u mode %d: ", seed, mode);
            PrintCounts("", report);
            std::printf(", score %d: %s\n", report.finalScore, report.fault.empty() ? "clean" : "FAULT");
            if (digests) {
                for (std::size_t i = 0; i < report.checkpoints.size(); ++i)
                    std::printf("  digest at %zu: %016" PRIx64 "\n", (i + 1) * 100, report.checkpoints[i]);
                std::printf("  digest: %016" PRIx64 " score %d\n", report.digest, report.finalScore);
            }
            if (!report.fault.empty()) {
                ++faulty;
                std::printf("%s\n", report.fault.c_str());
            }
            std::fflush(stdout);
        }
    std::printf("total: %d runs, ", runs);
    PrintCounts("", total);
    std::printf(", %d faulty\n", faulty);
    return faulty ? 1 : 0;
}
