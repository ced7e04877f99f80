/*
 * Plays one music track at a time and swaps tracks by cross-fading. Starting a track first fades
 * out the current one and puts its name on the stream list, then finds or loads the new sound and
 * fades it in. CMusicStreamList::Update later removes listed sounds from the sound set, once they
 * are silent and free of effects. The track number, the list and the sound set are shared state,
 * tied together by names built from the track number.
 */
#include "game/Music.h"

#include <cstdio>
#include <cstring>

#include "game/GameServices.h"
#include "game/LevelParams.h"
#include "libs/DSndMgr/SoundSet.h"
#include "platform/random.h"
#include "rez/RezArchive.h"

int g_nMusicTrack = 1;
int g_nMusicVolume = 100;
CMusicStreamList g_MusicStreams;


namespace {

constexpr std::uint32_t kMusicCategory = 2;
constexpr int kMusicStartPercent = 1;

int g_nCurrentTrack = 0;

std::array<char, 32> TrackName(int track)
{
    std::array<char, 32> name{};
    std::snprintf(name.data(), name.size(), "MUSIC_PLAY%i", track);
    return name;
}

// An item without a sound counts as stopped, so Update can still remove it. The voices are asked
// as well, because one of them may play on when the main buffer does not.
bool IsStopped(CSoundItem* item)
{
    CSoundBuffer* sound = item->m_pSound;
    if (!sound)
        return true;
    if (sound->IsPlaying())
        return false;
    for (CSoundBufferBase* voice : sound->Voices())
        if (voice->IsPlaying())
            return false;
    return true;
}

// Checks for any effect the sound manager still runs on the sound, not just a volume fade. Update
// leaves such an item loaded until the effect is gone.
bool HeldByFade(CSoundItem* item)
{
    CSoundBuffer* sound = item->m_pSound;
    return sound && sound->m_pMgr && sound->m_pMgr->HasEffect(sound, kSoundEffectAll);
}

}  // namespace

CSoundItem* CMusicStreamList::GetOrLoad(const char* path, const char* name)
{
    CSoundSetMgr* sounds = GameSoundSet();
    if (!path || !name || !sounds)
        return nullptr;
    // A sound already in the set is reused, even one that is waiting to be unloaded, which is why
    // PlayMusicTrack calls Forget afterwards.
    if (CSoundItem* item = sounds->Find(name))
        return item;
    CRezArchive* archive = GameArchive();
    if (!archive)
        return nullptr;
    CRezEntry* entry = archive->FindEntry(path, REZ_WAV);
    if (!entry)
        entry = archive->FindEntry(path, REZ_OGG);
    if (!entry)
        return nullptr;
    CSoundItem* item = sounds->AddEntry(name, entry);
    if (item)
        item->m_nCategory = kMusicCategory;
    return item;
}

bool CMusicStreamList::Holds(const char* name) const
{
    if (!name || !*name)
        return false;
    for (const auto& slot : m_aszNames)
        if (slot[0] && std::strncmp(slot.data(), name, kMaxName) == 0)
            return true;
    return false;
}

bool CMusicStreamList::Add(const char* name)
{
    CSoundSetMgr* sounds = GameSoundSet();
    // Only a name the sound set knows may wait, since Update has to find the item again by that
    // name.
    if (!name || !*name || !sounds || !sounds->Find(name))
        return false;
    // Asked before the slot count, so a name already waiting answers true even when all ten slots
    // are taken.
    if (Holds(name))
        return true;
    if (m_nCount >= kSlots)
        return false;
    for (auto& slot : m_aszNames) {
        if (!slot[0]) {
            std::snprintf(slot.data(), slot.size(), "%s", name);
            ++m_nCount;
            return true;
        }
    }
    return false;
}

bool CMusicStreamList::Forget(const char* name)
{
    if (!name || !*name)
        return false;
    for (auto& slot : m_aszNames) {
        if (slot[0] && std::strncmp(slot.data(), name, kMaxName) == 0) {
            // An empty first character marks a free slot. Slots are not moved up, so free ones can
            // lie between used ones and the loops here must walk the whole array.
            slot[0] = 0;
            --m_nCount;
            return true;
        }
    }
    return false;
}

void CMusicStreamList::Update()
{
    CSoundSetMgr* sounds = GameSoundSet();
    if (m_nCount <= 0 || !sounds)
        return;
    for (auto& slot : m_aszNames) {
        if (!slot[0])
            continue;
        CSoundItem* item = sounds->Find(slot.data());
        if (!item || !IsStopped(item) || HeldByFade(item))
            continue;
        // The sound leaves the set first, while the slot still holds its name; then the slot and
        // the count are released together.
        sounds->Remove(slot.data());
        slot[0] = 0;
        --m_nCount;
    }
}

void CMusicStreamList::Clear()
{
    m_nCount = 0;
    for (auto& slot : m_aszNames)
        slot[0] = 0;
}

void PickFirstMusicTrack() { g_nMusicTrack = Rand() % kPlayMusicTracks + 1; }

int CurrentMusicTrack() { return g_nCurrentTrack; }

void ResetMusic()
{
    g_nCurrentTrack = 0;
    g_MusicStreams.Clear();
}

void FadeOutMusicTrack(int fadeMs)
{
    if (g_nCurrentTrack == 0)
        return;
    const auto name = TrackName(g_nCurrentTrack);
    CSoundSetMgr* sounds = GameSoundSet();
    CSoundItem* item = sounds ? sounds->Find(name.data()) : nullptr;
    if (!item)
        return;
    if (item->m_pSound)
        item->m_pSound->Fade(0, static_cast<DWORD>(fadeMs > 0 ? fadeMs : 0), 1);
    // Listed while it is still audible: Update passes over it until the fade has ended and the
    // sound has stopped.
    g_MusicStreams.Add(name.data());
}

bool PlayMusicTrack(int track, int fadeMs)
{
    // Uses the old g_nCurrentTrack, so it must run before that is changed below.
    FadeOutMusicTrack(fadeMs);
    const auto name = TrackName(track);
    CSoundItem* item = g_MusicStreams.GetOrLoad(name.data(), name.data());
    if (!item)
        return false;
    // A track restarted while it still fades out is wanted again: off the unload list, and
    // the new fade below replaces the fade-out.
    g_MusicStreams.Forget(name.data());
    if (item->m_pSound) {
        if (g_bSoundEnabled)
            item->m_pSound->Play(kMusicStartPercent, 0, 0, 1);
        // The fade is set up even with sound disabled; only Play depends on g_bSoundEnabled.
        item->m_pSound->Fade(g_nMusicVolume, static_cast<DWORD>(fadeMs > 0 ? fadeMs : 0), 0);
    }
    g_nCurrentTrack = track;
    return true;
}

bool PlayNextMusicTrack(int fadeMs)
{
    // The test is >= and not ==, so both 4 and the bonus track 5 are followed by 1. The bonus
    // check below then overrides the result.
    g_nMusicTrack = g_nMusicTrack >= kPlayMusicTracks ? 1 : g_nMusicTrack + 1;
    if (g_LevelParams.IsNextLevelBonus())
        g_nMusicTrack = kBonusMusicTrack;
    return PlayMusicTrack(g_nMusicTrack, fadeMs);
}

bool PlayBonusMusicTrack(int fadeMs)
{
    g_nMusicTrack = kBonusMusicTrack;
    return PlayMusicTrack(kBonusMusicTrack, fadeMs);
}
