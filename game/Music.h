#pragma once
// The game music: five looping play tracks taken in turn (1..4, track 5 for bonus rounds),
// faded in and out, loaded from the archive when they start and unloaded by the stream list
// once they have faded out and stopped.
#include <array>
#include <cstddef>

class CSoundItem;

extern int g_nMusicTrack;   // the MusicTrack setting, 1..5
extern int g_nMusicVolume;  // the MusicVolume setting, percent

constexpr int kPlayMusicTracks = 4;
constexpr int kBonusMusicTrack = 5;

// Sound names waiting to be unloaded once their sound has stopped.
class CMusicStreamList {
public:
    static constexpr int kSlots = 10;
    static constexpr std::size_t kMaxName = 100;

    // The item of that name, or a new one decoded from the archive entry at path (WAV, else
    // OGG) in the music category; null when neither exists.
    CSoundItem* GetOrLoad(const char* path, const char* name);
    // False for an empty or unknown name or when every slot is taken; a name already waiting
    // answers true and takes no second slot.
    bool Add(const char* name);
    // Takes a name off the list (its sound is wanted again); false when it is not there.
    bool Forget(const char* name);
    // Once a frame: unloads every listed sound that has stopped and that no fade holds.
    void Update();
    void Clear();

    int Count() const { return m_nCount; }
    bool Holds(const char* name) const;

private:
    int m_nCount = 0;
    std::array<std::array<char, kMaxName + 1>, kSlots> m_aszNames{};
};

extern CMusicStreamList g_MusicStreams;

// g_nMusicTrack = rand() % 4 + 1 (once the settings are read).
void PickFirstMusicTrack();
// Fades the current track out over fadeMs and starts "MUSIC_PLAY<track>" looped, rising
// from 1 % to the music volume; false when that track cannot be loaded.
bool PlayMusicTrack(int track, int fadeMs);
// The next of tracks 1..4, or 5 when the level about to start is a bonus round.
bool PlayNextMusicTrack(int fadeMs);
bool PlayBonusMusicTrack(int fadeMs);
void FadeOutMusicTrack(int fadeMs);
// The track that plays (0: none yet).
int CurrentMusicTrack();
// Back to a program that has played no music (tests, start-up).
void ResetMusic();
