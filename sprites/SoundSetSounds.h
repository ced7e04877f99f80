#pragma once
// Sprites' and animations' view of the sound-set manager.
#include "libs/DSndMgr/SoundSet.h"
#include "sprites/SpriteSounds.h"

class CSoundSetSounds : public CSpriteSounds {
public:
    explicit CSoundSetSounds(CSoundSetMgr& sounds) : m_Sounds(sounds) {}

    CSoundItem* FindSound(const std::string& name) const override { return m_Sounds.Find(name.c_str()); }
    std::string NameOfSound(const CSoundItem* item) const override { return m_Sounds.GetName(item); }
    // Panned sounds take the default centre and ranges; the others play at the effects
    // volume under the item's repeat interval.
    void PlayFrameSound(CSoundItem* item, bool panned, std::int32_t x) override
    {
        if (panned)
            item->PlayAt(x, 0, 0, 0);
        else
            item->Play(g_nEffectsVolume, 0, 0, 0);
    }

private:
    CSoundSetMgr& m_Sounds;
};
