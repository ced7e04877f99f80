#include "app/Settings.h"

#include "app/GameUtil.h"
#include "platform/ini.h"
#include "platform/win32types.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

int ReadInt(const char* section, const char* key, int defaultValue, const char* file)
{
    return static_cast<int>(GetPrivateProfileIntA(section, key, defaultValue, file));
}

bool ReadBool(const char* section, const char* key, bool defaultValue, const char* file)
{
    return GetPrivateProfileIntA(section, key, defaultValue ? 1 : 0, file) != 0;
}

std::string ReadString(const char* section, const char* key, std::size_t maxLength, const char* file)
{
    std::string value(maxLength + 1, '\0');
    const DWORD length = GetPrivateProfileStringA(section, key, "", value.data(), static_cast<DWORD>(value.size()), file);
    value.resize(length);
    return value;
}

int ReadPercent(const char* section, const char* key, const char* file)
{
    return std::clamp(ReadInt(section, key, 100, file), 0, 100);
}

void WriteBool(const char* section, const char* key, bool value, const char* file)
{
    WriteIniInt(section, key, value ? 1 : 0, file);
}

}  // namespace

std::string CreateAppGuid()
{
    char text[45];
    return MakeGuidString(text) ? std::string(text) : std::string();
}

void CGameSettings::Load(const char* iniPath, const CSettingsLinks& links)
{
    m_nLastLevel = ReadInt("Levels", "LastLevel0", 1, iniPath);
    m_nMaxLevel = ReadInt("Levels", "MaxLevel0", 1, iniPath);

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
    if (m_sScoresHost.empty())
        m_sScoresHost = kDefaultServicesHost;
    m_sPicturesHost = ReadString("Net", "PicturesHost", kMaxServiceHostLength, iniPath);
    if (m_sPicturesHost.empty())
        m_sPicturesHost = kDefaultServicesHost;

    const int storedRuns = ReadInt("Misc", "NumRuns", 0, iniPath);
    m_nNumRuns = storedRuns < INT_MAX ? storedRuns + 1 : storedRuns;

    if (links.loadHomeScores)
        links.loadHomeScores(iniPath);

    m_sHighScoreDefaultName = ReadString("Misc", "HighScoreDefaultName", kMaxHighScoreNameLength, iniPath);
    m_bDisableWorldRecords = ReadBool("Misc", "DisableWorldRecords", false, iniPath);
    m_sAppGuid = ReadString("Misc", "AppGuid", kMaxAppGuidLength, iniPath);
    if (m_sAppGuid.empty())
        m_sAppGuid = CreateAppGuid();
    m_bNeverDoGameHints = ReadBool("Misc", "NeverDoGameHints", false, iniPath);
    const std::string lastDownload = ReadString("Misc", "LastDownloadTime", 31, iniPath);
    m_nLastDownloadTime = std::strtoll(lastDownload.c_str(), nullptr, 10);

    m_bLoaded = true;
}

bool CGameSettings::Save(const char* iniPath, const CSettingsShutdownState& state, const CSettingsLinks& links) const
{
    if (!m_bLoaded)
        return false;
    WriteIniInt("Levels", "LastLevel0", m_nLastLevel, iniPath);
    WriteIniInt("Levels", "MaxLevel0", m_nMaxLevel, iniPath);

    WritePrivateProfileStringA("Info", "Game", kGameName, iniPath);
    WritePrivateProfileStringA("Info", "Version", kGameVersion, iniPath);

    WriteBool("Pictures", "AlwaysDownload", m_bAlwaysDownload, iniPath);
    WriteBool("Pictures", "NeverDownload", m_bNeverDownload, iniPath);
    WriteBool("Pictures", "ShowCustom", m_bShowCustom, iniPath);

    if (state.bRootValid) {
        WriteBool("Audio", "MuteSound", !state.bSoundEnabled, iniPath);
        WriteIniInt("Audio", "EffectsVolume", state.nEffectsVolume, iniPath);
    }
    WriteIniInt("Audio", "MusicVolume", m_nMusicVolume, iniPath);
    WriteIniInt("Audio", "MusicTrack", state.nMusicTrack, iniPath);

    if (state.bRootValid)
        WriteBool("Display", "FullScreen", !state.bWindowed, iniPath);

    WriteBool("Net", "AlwaysConnected", m_bAlwaysConnected, iniPath);
    WritePrivateProfileStringA("Net", "ScoresHost", m_sScoresHost.c_str(), iniPath);
    WritePrivateProfileStringA("Net", "PicturesHost", m_sPicturesHost.c_str(), iniPath);
    WriteIniInt("Misc", "NumRuns", m_nNumRuns, iniPath);

    if (links.saveHomeScores)
        links.saveHomeScores(iniPath);

    WritePrivateProfileStringA("Misc", "HighScoreDefaultName", m_sHighScoreDefaultName.substr(0, kMaxHighScoreNameLength).c_str(), iniPath);
    WriteBool("Misc", "DisableWorldRecords", m_bDisableWorldRecords, iniPath);
    WritePrivateProfileStringA("Misc", "AppGuid", m_sAppGuid.c_str(), iniPath);
    WriteBool("Misc", "NeverDoGameHints", m_bNeverDoGameHints, iniPath);
    char lastDownload[32];
    std::snprintf(lastDownload, sizeof lastDownload, "%" PRId64, m_nLastDownloadTime);
    WritePrivateProfileStringA("Misc", "LastDownloadTime", lastDownload, iniPath);
    return true;
}
