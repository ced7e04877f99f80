// The settings file: the input becomes Brakkel.ini, read as the program starts (the start-up
// options, then every setting with both home score tables), written back as it ends and read
// again, twice. The first write may tidy what a hand-edited file holds (a line break inside a
// value becomes a space); from then on what was written must come back as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "app/Settings.h"
#include "app/StartupOptions.h"
#include "fuzz_input.h"
#include "net/HighScoreMgr.h"

namespace {

// In memory: every key written is a whole file replaced and synced.
const std::string& IniPath()
{
    static const std::string path = "/dev/shm/brakkel_fuzz_settings_" + std::to_string(getpid()) + ".ini";
    return path;
}

CSettingsLinks HomeTables()
{
    CSettingsLinks links;
    links.loadHomeScores = &LoadHomeScoreTables;
    links.saveHomeScores = &SaveHomeScoreTables;
    return links;
}

bool SameSettings(const CGameSettings& a, const CGameSettings& b)
{
    return a.m_nLastLevel == b.m_nLastLevel && a.m_nMaxLevel == b.m_nMaxLevel &&
           a.m_bAlwaysDownload == b.m_bAlwaysDownload && a.m_bNeverDownload == b.m_bNeverDownload &&
           a.m_bShowCustom == b.m_bShowCustom && a.m_nMusicVolume == b.m_nMusicVolume &&
           a.m_bAlwaysConnected == b.m_bAlwaysConnected && a.m_sScoresHost == b.m_sScoresHost &&
           a.m_sPicturesHost == b.m_sPicturesHost && a.m_sHighScoreDefaultName == b.m_sHighScoreDefaultName &&
           a.m_bDisableWorldRecords == b.m_bDisableWorldRecords && a.m_sAppGuid == b.m_sAppGuid &&
           a.m_bNeverDoGameHints == b.m_bNeverDoGameHints && a.m_nLastDownloadTime == b.m_nLastDownloadTime;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* file = IniPath().c_str();
    if (!fuzz::WriteInputFile(file, data, size))
        return 0;

    SaveStartupOptions(LoadStartupOptions(file), file);
    CGameSettings first;
    first.Load(file, HomeTables());
    CSettingsShutdownState state;
    state.nMusicTrack = first.m_nMusicTrack;
    if (first.Save(file, state, HomeTables())) {
        CGameSettings second, third;
        second.Load(file, HomeTables());
        if (!second.Save(file, state, HomeTables()))
            __builtin_trap();
        third.Load(file, HomeTables());
        if (!SameSettings(second, third))
            __builtin_trap();
        SaveHomeScoreTables(file);
    }
    std::remove(file);
    return 0;
}
