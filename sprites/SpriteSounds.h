#pragma once
// The narrow view of the sound-set manager that sprites and animations use: find a sound by
// name, name a sound for a save record, and play an animation frame's sound.
#include <cstdint>
#include <string>

class CSoundItem;

class CSpriteSounds {
public:
    virtual ~CSpriteSounds() = default;
    virtual CSoundItem* FindSound(const std::string& name) const = 0;
    virtual std::string NameOfSound(const CSoundItem* item) const = 0;
    // Panned by the sprite's x, or at the effects volume.
    virtual void PlayFrameSound(CSoundItem* item, bool panned, std::int32_t x) = 0;
};
