// The game's save block as a resume reads it, behind the codec: the first byte picks the play
// mode, the rest is the plain block. It is wrapped into the mode's save file, checked and
// decoded as the load does, and handed to the PLAY screen of one running program, which then
// runs a frame of whatever it accepted. A refused block's way back to the title (its message
// box fades in and out) is left out: it is not the reader, and it would take most of the time.
// So is the title's own entry (its music and pictures decoded, many times the cost of a load):
// between blocks the program waits on a bare screen of the title's id, which loads nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/GameState.h"
#include "app/SaveGames.h"
#include "app/StateMgr.h"
#include "fuzz_input.h"
#include "platform/messages.h"
#include "support/program_harness.h"

namespace {

ProgramHarness& Program()
{
    static ProgramHarness* harness = [] {
        auto* h = new ProgramHarness;
        if (!h->Start())
            __builtin_trap();
        h->RunFrames(3);
        h->Program().states.SetCreateCallback([](int id, int, int, int) -> CStateBase* {
            if (id != GS_PLAY)
                return new CGameState;
            CGameStateMgr programScreens;
            return programScreens.CreateState(id);
        });
        return h;
    }();
    return *harness;
}

}  // namespace

// Caches that system libraries keep for the life of the process are not our leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The program runs headless and without a sound card, whatever the shell that starts it.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("BRAKKEL_HEADLESS", "1", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ProgramHarness& harness = Program();
    const int mode = fuzz::TakeByte(data, size) & 1 ? PLAYMODE_QUORVIK : PLAYMODE_SCENIC;
    std::vector<std::uint8_t> file;
    if (!BuildSaveFile(data, size, mode, file))
        return 0;
    std::size_t decoded = 0;
    // What the save wrote must come back byte for byte.
    if (!ParseSaveFile(file, mode, g_SaveStateBuffer.data(), g_SaveStateBuffer.size(), &decoded) || decoded != size ||
        std::memcmp(g_SaveStateBuffer.data(), data, size) != 0)
        __builtin_trap();
    g_nPlayMode = mode;
    g_nSaveStateLength = decoded;
    g_bResumeSavedGame = true;
    CGameStateMgr& states = harness.Program().states;
    states.Change(GS_PLAY);
    if (g_bResumeSavedGame)
        harness.RunFrames(1);
    // Back to the title, where the next block enters PLAY as the load does.
    MSG dropped;
    while (PeekMessage(&dropped, nullptr, 0, 0, PM_REMOVE)) {
    }
    states.Change(GS_TITLE, 0, 0, STATEF_NOLOAD);
    return 0;
}
