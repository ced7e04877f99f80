#pragma once
// The settings file "Brakkel.ini" in the data folder: read once at start-up into a
// CGameSettings record, written once at shut-down, key by key with the Win32 profile
// functions. A record that was never loaded refuses to save, so a start-up that fails before
// the settings were read cannot overwrite the player's file, home score tables and install
// identity with defaults.
#include <cstdint>
#include <functional>
#include <string>

constexpr const char* kSettingsFileName = "Brakkel.ini";
constexpr const char* kGameName = "Brakkel";
constexpr const char* kGameVersion = "v1.0.kvo";

constexpr int kMaxHighScoreNameLength = 32;
constexpr int kMaxServiceHostLength = 200;
// Our own service on this machine: "*.localhost" names reach loopback.
constexpr const char* kDefaultServicesHost = "brakkel.localhost:47810";
constexpr int kMaxAppGuidLength = 62;

// The steps of loading and saving that other parts of the program own.
struct CSettingsLinks {
    // Right after MusicTrack is read, with the stored track: the music picks the first track.
    std::function<void(int storedTrack)> pickFirstMusicTrack;
    // The [Scores] step of the load: both home tables' Init and LoadFromIni.
    std::function<void(const char* iniPath)> loadHomeScores;
    // The [Scores] step of the save: both home tables' SaveToIni, then Term; false when one
    // was not written.
    std::function<bool(const char* iniPath)> saveHomeScores;
};

// What the program knows at shut-down that the record does not hold.
struct CSettingsShutdownState {
    bool bRootValid = false;     // the framework root is valid
    bool bWindowed = false;      // the root's windowed flag
    bool bSoundEnabled = true;   // g_bSoundEnabled
    int nEffectsVolume = 100;    // g_nEffectsVolume
    int nMusicTrack = 1;         // the music's current track
};

struct CGameSettings {
    int m_nLastLevel = 1;
    int m_nMaxLevel = 1;
    bool m_bAlwaysDownload = false;
    bool m_bNeverDownload = false;
    bool m_bShowCustom = true;
    bool m_bMuteSound = false;
    int m_nMusicVolume = 100;    // percent, 0..100
    int m_nMusicTrack = 1;       // as stored; the music replaces it at once
    int m_nEffectsVolume = 100;  // percent, 0..100
    bool m_bFullScreen = true;
    bool m_bDisableSysMemToVid = false;
    bool m_bPreLoadAllImages = false;
    bool m_bAlwaysConnected = false;
    // The base hosts ("name[:port]") of the leader-board and the picture service.
    std::string m_sScoresHost = kDefaultServicesHost;
    std::string m_sPicturesHost = kDefaultServicesHost;
    int m_nNumRuns = 1;          // the stored count plus this run
    std::string m_sHighScoreDefaultName;  // at most kMaxHighScoreNameLength characters
    bool m_bDisableWorldRecords = false;
    std::string m_sAppGuid;      // at most kMaxAppGuidLength characters; created when missing
    bool m_bNeverDoGameHints = false;
    std::int64_t m_nLastDownloadTime = 0;
    bool m_bLoaded = false;
    bool m_bFileUnreadable = false;  // the file exists but could not be read: never saved over

    // Reads every key with its default (a missing file gives every default and a new install
    // identity) and marks the record loaded. Levels are kept within the game's levels, the
    // run count and the download time are never negative. A file that exists but cannot be
    // read gives every default too, said on standard error.
    void Load(const char* iniPath, const CSettingsLinks& links = {});
    // Writes the record back; false, writing nothing, when it was never loaded or its file
    // could not be read; false too when a write failed (the trace says which).
    bool Save(const char* iniPath, const CSettingsShutdownState& state, const CSettingsLinks& links = {}) const;
};

// A new install identity: a GUID as "{%X-%X-%X-%X-%X-%X-%X-%X-%X-%X-%X}" (the 32-bit part,
// the two 16-bit parts and the eight bytes, without leading zeros).
std::string CreateAppGuid();
