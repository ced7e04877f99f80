// Sprite save records: a sprite loads its records from the stream, relinks and saves them
// again, then runs a few updates with what it loaded.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sprites/SpriteStream.h"
#include "support/ani_builder.h"
#include "support/sprite_world.h"

namespace {

int DoNothing(CSprite*) { return 1; }

testing_support::SpriteWorld& World()
{
    static testing_support::SpriteWorld* world = [] {
        auto* w = new testing_support::SpriteWorld;
        w->logics.Register(DoNothing, "Saved", 0);
        w->logics.Register(DoNothing, "HitHook", 0);
        w->MakeSet("GAME_PIECES", {0, 1, 2, 3});
        w->sounds.Add("GAME_DROP");
        const auto ani = testing_support::BuildAni({{.action = 1, .duration = 100, .event = 5},
                                                    {.action = 1, .duration = 100, .event = 6}});
        w->animations.CreateFromMemory("GAME_CYCLE100", ani.data(), ani.size());
        return w;
    }();
    return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::SpriteWorld& world = World();
    world.sprites.CreateSprite(2, 0, 0, 0, "Saved", 0);
    CSprite* sprite = world.sprites.CreateSprite(1, 0, 0, 0, "Saved", 0);
    CMemoryStream stream(std::vector<std::uint8_t>(data, data + size));
    if (sprite->Serialize(&stream, kPhaseLoad, 0, 0) && sprite->Serialize(&stream, kPhaseRelink, 0, 0)) {
        sprite->GetLinked();
        CMemoryStream again;
        sprite->Serialize(&again, kPhasePrepare, 0, 0);
        sprite->Serialize(&again, kPhaseSave, 0, 0);
        // The updates may delete the sprite (its loaded flags can ask for that).
        for (std::uint32_t elapsed : {16u, 16u, 1000u})
            world.Step(elapsed);
    }
    world.sprites.RemoveAll();
    return 0;
}
