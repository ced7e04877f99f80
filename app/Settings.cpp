#include "app/Settings.h"

#include "app/GameUtil.h"
#include "game/LevelParams.h"
#include "platform/ini.h"
#include "platform/trace.h"
#include "platform/win32types.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int ReadInt(const char* section, const char* key, int defaultValue, const char* file)
{
    // The cast makes the result signed, so the callers' lower limits can catch negative values.
    return static_cast<int>(GetPrivateProfileIntA(section, key, defaultValue, file));
}

// Any non-zero number counts as true, not just 1.
bool ReadBool(const char* section, const char* key, bool defaultValue, const char* file)
{
    return GetPrivateProfileIntA(section, key, defaultValue ? 1 : 0, file) != 0;
}

std::string ReadString(const char* section, const char* key, std::size_t maxLength, const char* file)
{
    std::string value(maxLength + 1, '\0');
    GetPrivateProfileStringA(section, key, "", value.data(), static_cast<DWORD>(value.size()), file);
    // A 0 byte in the file ends the text: the rest would be kept here but never written back.
    value.resize(std::strlen(value.c_str()));
    return value;
}

// A missing key means full volume. Out-of-range values go to the nearer end: 250 becomes 100 and
// -5 becomes 0.
int ReadPercent(const char* section, const char* key, const char* file)
{
    return std::clamp(ReadInt(section, key, 100, file), 0, 100);
}

bool WriteBool(const char* section, const char* key, bool value, const char* file)
{
    return WriteIniInt(section, key, value ? 1 : 0, file);
}

int ReadLevel(const char* key, const char* file)
{
    // The clamp guards against a hand-edited file naming a level the game does not have.
    return std::clamp(ReadInt("Levels", key, 1, file), CLevelParams::kMinLevel, CLevelParams::kMaxLevel);
}

// A time before 1970 or a text that is no number is no download at all.
std::int64_t ReadDownloadTime(const char* file)
{
    // 31 characters are ample: a 64-bit number needs at most 20, sign included.
    const std::string text = ReadString("Misc", "LastDownloadTime", 31, file);
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise reject
    // a good value.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return errno == ERANGE || value < 0 ? 0 : value;
}

}  // namespace

std::string CreateAppGuid()
{
    // The longest GUID text fills this exactly: 2 braces, 8 + 4 + 4 digits, eight bytes of 2
    // digits, 10 hyphens and the terminator make 45. On failure the result is an empty string.
    char text[45];
    return MakeGuidString(text) ? std::string(text) : std::string();
}

void CGameSettings::Load(const char* iniPath, const CSettingsLinks& links)
{
    // One reading of the file serves every key, the home tables' included.
    const platform::IniReadScope ini(iniPath);
    // Kept in the record because Save needs it much later, long after this reading has ended.
    m_bFileUnreadable = ini.Unreadable();
    if (m_bFileUnreadable) {
        std::fprintf(stderr, "%s: the settings file %s exists but cannot be read (%s); running with the defaults and "
                     "leaving the file as it is\n", kGameName, iniPath, ini.Reason().c_str());
        Trace("WARNING - Settings file %s cannot be read (%s), defaults used, it will not be saved\n", iniPath,
              ini.Reason().c_str());
    }
    m_nLastLevel = ReadLevel("LastLevel0", iniPath);
    m_nMaxLevel = ReadLevel("MaxLevel0", iniPath);

    m_bAlwaysDownload = ReadBool("Pictures", "AlwaysDownload", false, iniPath);
    m_bNeverDownload = ReadBool("Pictures", "NeverDownload", false, iniPath);
    m_bShowCustom = ReadBool("Pictures", "ShowCustom", true, iniPath);

    m_bMuteSound = ReadBool("Audio", "MuteSound", false, iniPath);
    m_nMusicVolume = ReadPercent("Audio", "MusicVolume", iniPath);
    m_nMusicTrack = ReadInt("Audio", "MusicTrack", 1, iniPath);
    if (links.pickFirstMusicTrack)
        links.pickFirstMusicTrack(m_nMusicTrack);
    m_nEffectsVolume = ReadPercent("Audio", "EffectsVolume", iniPath);

    m_bFullScreen = ReadBool("Display", "FullScreen", true, iniPath);
    m_bDisableSysMemToVid = ReadBool("Display", "DisableSysMemToVid", false, iniPath);
    m_bPreLoadAllImages = ReadBool("Internal", "PreLoadAllImages", false, iniPath);
    m_bAlwaysConnected = ReadBool("Net", "AlwaysConnected", false, iniPath);
    m_sScoresHost = ReadString("Net", "ScoresHost", kMaxServiceHostLength, iniPath);
    // A key that is present but blank counts as missing here, so clearing a host in the file
    // brings back the default.
    if (m_sScoresHost.empty())
        m_sScoresHost = kDefaultServicesHost;
    m_sPicturesHost = ReadString("Net", "PicturesHost", kMaxServiceHostLength, iniPath);
    if (m_sPicturesHost.empty())
        m_sPicturesHost = kDefaultServicesHost;

    // Counts this run as well: a missing key gives 1, 41 gives 42 and -3 gives 1. INT_MAX stays as
    // it is, since adding 1 would overflow.
    const int storedRuns = std::max(ReadInt("Misc", "NumRuns", 0, iniPath), 0);
    m_nNumRuns = storedRuns < INT_MAX ? storedRuns + 1 : storedRuns;

    if (links.loadHomeScores)
        links.loadHomeScores(iniPath);

    m_sHighScoreDefaultName = ReadString("Misc", "HighScoreDefaultName", kMaxHighScoreNameLength, iniPath);
    m_bDisableWorldRecords = ReadBool("Misc", "DisableWorldRecords", false, iniPath);
    m_sAppGuid = ReadString("Misc", "AppGuid", kMaxAppGuidLength, iniPath);
    // The new identity exists only in memory until Save writes it. With an unreadable file Save
    // refuses, so that identity lasts for this run only.
    if (m_sAppGuid.empty())
        m_sAppGuid = CreateAppGuid();
    m_bNeverDoGameHints = ReadBool("Misc", "NeverDoGameHints", false, iniPath);
    m_nLastDownloadTime = ReadDownloadTime(iniPath);

    // Set even when the file was unreadable, which is why Save tests the two flags separately.
    m_bLoaded = true;
}

// DisableSysMemToVid and PreLoadAllImages are read by Load but not written here;
// SaveStartupOptions writes those keys.
bool CGameSettings::Save(const char* iniPath, const CSettingsShutdownState& state, const CSettingsLinks& links) const
{
    if (!m_bLoaded)
        return false;
    if (m_bFileUnreadable) {
        Trace("WARNING - Settings not saved: %s could not be read at start\n", iniPath);
        return false;
    }
    // Every write is tried; one that fails makes the save fail.
    bool ok = true;
    // The &= operator evaluates its right side even when ok is already false; a chain of && would
    // stop at the first failure.
    ok &= WriteIniInt("Levels", "LastLevel0", m_nLastLevel, iniPath);
    ok &= WriteIniInt("Levels", "MaxLevel0", m_nMaxLevel, iniPath);

    ok &= WritePrivateProfileStringA("Info", "Game", kGameName, iniPath) != FALSE;
    ok &= WritePrivateProfileStringA("Info", "Version", kGameVersion, iniPath) != FALSE;

    ok &= WriteBool("Pictures", "AlwaysDownload", m_bAlwaysDownload, iniPath);
    ok &= WriteBool("Pictures", "NeverDownload", m_bNeverDownload, iniPath);
    ok &= WriteBool("Pictures", "ShowCustom", m_bShowCustom, iniPath);

    // Without a valid root these state fields say nothing about the game, so the keys are skipped
    // and the file keeps its earlier values.
    if (state.bRootValid) {
        // The key stores the opposite of the flag: sound enabled writes MuteSound=0.
        ok &= WriteBool("Audio", "MuteSound", !state.bSoundEnabled, iniPath);
        ok &= WriteIniInt("Audio", "EffectsVolume", state.nEffectsVolume, iniPath);
    }
    ok &= WriteIniInt("Audio", "MusicVolume", m_nMusicVolume, iniPath);
    // The track playing at the end is stored, and the next Load hands it to pickFirstMusicTrack.
    ok &= WriteIniInt("Audio", "MusicTrack", state.nMusicTrack, iniPath);

    if (state.bRootValid)
        ok &= WriteBool("Display", "FullScreen", !state.bWindowed, iniPath);

    ok &= WriteBool("Net", "AlwaysConnected", m_bAlwaysConnected, iniPath);
    ok &= WritePrivateProfileStringA("Net", "ScoresHost", m_sScoresHost.c_str(), iniPath) != FALSE;
    ok &= WritePrivateProfileStringA("Net", "PicturesHost", m_sPicturesHost.c_str(), iniPath) != FALSE;
    ok &= WriteIniInt("Misc", "NumRuns", m_nNumRuns, iniPath);

    if (links.saveHomeScores)
        ok &= links.saveHomeScores(iniPath);

    // Cut to the length Load reads back, in case the name was set longer during the run.
    ok &= WritePrivateProfileStringA("Misc", "HighScoreDefaultName", m_sHighScoreDefaultName.substr(0, kMaxHighScoreNameLength).c_str(), iniPath) != FALSE;
    ok &= WriteBool("Misc", "DisableWorldRecords", m_bDisableWorldRecords, iniPath);
    ok &= WritePrivateProfileStringA("Misc", "AppGuid", m_sAppGuid.c_str(), iniPath) != FALSE;
    ok &= WriteBool("Misc", "NeverDoGameHints", m_bNeverDoGameHints, iniPath);
    char lastDownload[32];
    // Written as decimal text to keep all 64 bits; ReadDownloadTime parses it again.
    std::snprintf(lastDownload, sizeof lastDownload, "%" PRId64, m_nLastDownloadTime);
    ok &= WritePrivateProfileStringA("Misc", "LastDownloadTime", lastDownload, iniPath) != FALSE;
    if (!ok)
        Trace("WARNING - Settings could not be saved to %s\n", iniPath);
    return ok;
}
