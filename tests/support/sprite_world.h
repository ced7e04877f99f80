#pragma once
// A sprite manager with its registries, for tests: Logics, image sets, animations and a
// recording stand-in for the sound-set manager, all wired as the framework root does.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "libs/DDrawMgr/ImageSet.h"
#include "libs/DDrawMgr/SpriteFrame.h"
#include "platform/timer.h"
#include "sprites/Ani.h"
#include "sprites/ImageSetMgr.h"
#include "sprites/Logic.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"
#include "sprites/SpriteSounds.h"

namespace testing_support {

// Sounds are fake items: distinct addresses that are never dereferenced.
class FakeSounds : public CSpriteSounds {
public:
    CSoundItem* Add(const std::string& name)
    {
        m_Items.push_back(std::make_unique<char>());
        auto* item = reinterpret_cast<CSoundItem*>(m_Items.back().get());
        m_Names[name] = item;
        return item;
    }
    CSoundItem* FindSound(const std::string& name) const override
    {
        const auto it = m_Names.find(name);
        return it == m_Names.end() ? nullptr : it->second;
    }
    std::string NameOfSound(const CSoundItem* item) const override
    {
        for (const auto& [name, known] : m_Names)
            if (known == item)
                return name;
        return {};
    }
    void PlayFrameSound(CSoundItem* item, bool panned, std::int32_t x) override { played.push_back({NameOfSound(item), panned ? x : -1}); }

    std::vector<std::pair<std::string, std::int32_t>> played;  // name, x when panned else -1

private:
    std::vector<std::unique_ptr<char>> m_Items;
    std::map<std::string, CSoundItem*> m_Names;
};

struct SpriteWorld {
    SpriteWorld()
    {
        platform::UseFakeClock(1000);
        g_nSpriteTimeStamp = timeGetTime();
        g_nSpriteElapsed = 0;
        animations.SetSounds(&sounds);
        CSpriteMgr::Services services;
        services.logics = &logics;
        services.imageSets = &imageSets;
        services.animations = &animations;
        services.sounds = &sounds;
        sprites.SetServices(services);
        imageSets.SetRemovalHook([this](const CImageSet& set) { sprites.ForgetImageSet(set); });
    }
    ~SpriteWorld()
    {
        imageSets.SetRemovalHook(nullptr);
        sprites.RemoveAll();
        platform::UseRealClock();
    }

    // A set with empty frames at the given indices.
    CImageSet* MakeSet(const std::string& name, std::initializer_list<std::int32_t> indices)
    {
        CImageSet* set = imageSets.GetOrCreate(name);
        for (std::int32_t index : indices) {
            auto frame = std::make_unique<CSpriteFrame>(nullptr, index);
            frame->SetSize(10, 10);
            set->StoreFrame(std::move(frame), index);
        }
        return set;
    }

    // One sprite update after `ms` milliseconds of the sprite clock.
    int Step(std::uint32_t ms)
    {
        platform::AdvanceFakeClock(ms);
        return sprites.Update(true);
    }

    CLogicRegistry logics;
    CImageSetMgr imageSets;
    FakeSounds sounds;
    CAniMgr animations;
    CSpriteMgr sprites;
};

}  // namespace testing_support
