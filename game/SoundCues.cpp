/*
 * Finds sounds by name and plays them at a volume and pan derived from the effects volume and a
 * track side. Ordinary cues end in PlayCueAt, which plays on a free voice, while the rising train
 * sounds drive the sound's own buffer, so that they can be faded and later stopped by track. A
 * failed lookup ends a cue silently, so callers need no checks. The state kept between calls is
 * the layout source and the time of the last full-belt warning.
 */
#include "game/SoundCues.h"

#include <algorithm>
#include <cstdio>

#include "game/GameServices.h"
#include "libs/DSndMgr/SoundSet.h"
#include "platform/timer.h"

namespace {

constexpr int kPanLeft = -80;
constexpr int kPanRight = 80;
constexpr std::uint32_t kBeltFullWarningGapMs = 3500;
constexpr int kTrainSoundStartPercent = 10;
constexpr DWORD kTrainSoundFadeMs = 5500;

bool (*g_pfnHorizontalLayout)() = nullptr;
std::uint32_t g_nBeltFullWarningTime = 0;
bool g_bBeltFullWarningPlayed = false;

CSoundItem* FindCueSound(const char* name)
{
    CSoundSetMgr* sounds = GameSoundSet();
    if (!sounds || sounds->IsNoSound() || !name)
        return nullptr;
    return sounds->Find(name);
}

// Track numbers are passed here as sides too, so tracks 2, 4 and 5 play in the centre.
int PanOfSide(int side) { return side == 1 ? kPanLeft : side == 3 ? kPanRight : 0; }

// The repeat rule and the play on a free voice (CSoundItem::Play) at a volume and pan.
void PlayCueAt(const char* name, int volumePercent, int panPercent)
{
    if (CSoundItem* item = FindCueSound(name))
        item->Play(volumePercent, panPercent, 0, 0);
}

CSoundItem* TrainArrivingSound(int track)
{
    char name[64];
    std::snprintf(name, sizeof name, "GAME_TRAINARRIVING%i", track);
    return FindCueSound(name);
}

// The sound's own buffer from 10 % up to the effects volume.
void StartRisingTrainSound(CSoundItem* item, int track, int loop)
{
    if (!item || !item->m_pSound)
        return;
    // This path does not go through CSoundItem::Play, so it tests the sound switch itself.
    if (g_bSoundEnabled)
        item->m_pSound->Play(kTrainSoundStartPercent, PanOfSide(track), 0, loop);
    item->m_pSound->Fade(g_nEffectsVolume, kTrainSoundFadeMs, 0);
}

}  // namespace

void SetHorizontalLayoutSource(bool (*source)()) { g_pfnHorizontalLayout = source; }

void PlayCue(const char* name) { PlayCueAt(name, g_nEffectsVolume, 0); }

void PlayCueNumbered(const char* name, int n)
{
    char numbered[128];
    // A null name becomes an empty string, because %s must not be given null.
    std::snprintf(numbered, sizeof numbered, "%s%i", name ? name : "", n);
    PlayCue(numbered);
}

int ScaleEffectsVolume(int percent)
{
    if (percent <= 1)
        return 1;
    if (percent >= 100)
        return g_nEffectsVolume;
    // Maps 2..99 between the two fixed ends: at an effects volume of 80, 50 % gives 49 * 79 / 99 +
    // 1 = 40.
    return (percent - 1) * (g_nEffectsVolume - 1) / 99 + 1;
}

void PlayCuePanned(const char* name, int side) { PlayCueAt(name, g_nEffectsVolume, PanOfSide(side)); }

void PlayRowPackCue(int rows)
{
    if (rows > 0)
        PlayCueNumbered("GAME_ROWPACK", std::min(rows, 4));
}

// A percent of 0 still plays, at volume 1, because ScaleEffectsVolume never goes lower for it.
void PlayTicTocCue(int percent) { PlayCueAt("GAME_TICTOC", ScaleEffectsVolume(std::clamp(percent, 0, 100)), 0); }

void PlayBeltFullWarningCue()
{
    const std::uint32_t now = GetTickCount();
    // The flag lets the first warning through whatever the clock reads. The unsigned difference
    // stays right when the tick count wraps; a gap of exactly 3500 ms is still silent.
    if (g_bBeltFullWarningPlayed && now - g_nBeltFullWarningTime <= kBeltFullWarningGapMs)
        return;
    g_bBeltFullWarningPlayed = true;
    g_nBeltFullWarningTime = now;
    PlayCue("GAME_BELTFULLWARNING");
}

void PlayTrainStartingCue(int side)
{
    if (g_pfnHorizontalLayout && g_pfnHorizontalLayout())
        PlayCue("GAME_TRAINSTARTINGHORZ");
    else
        PlayCuePanned("GAME_TRAINSTARTING", side);
}

void StartTrainArrivingSound(int track) { StartRisingTrainSound(TrainArrivingSound(track), track, 1); }

void StopTrainArrivingSound(int track)
{
    CSoundItem* item = TrainArrivingSound(track);
    if (!item || !item->m_pSound)
        return;
    item->m_pSound->Stop();
    // Stop ends the sound's own buffer; voices started from the same sound need their own call.
    item->m_pSound->StopVoices();
}

void StopTrainArrivingSounds()
{
    for (int track = 1; track <= 5; ++track)
        StopTrainArrivingSound(track);
}

// One sound serves all tracks and plays once; the track only sets its pan.
void StartTrainLightsSound(int track) { StartRisingTrainSound(FindCueSound("GAME_TRAINLIGHTSARRIVING"), track, 0); }
