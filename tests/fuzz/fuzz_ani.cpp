// ANI animation entries: parsed with sound lookup, then played on a sprite for a while in
// milliseconds and in steps.
#include <cstddef>
#include <cstdint>

#include "support/sprite_world.h"

namespace {

// Feeds the input to the animation parser and, if it is accepted, plays the result on one sprite
// in both advance modes over short, long and uneven time steps. The sprite world is built once and
// reused for later inputs, so each run ends by emptying what it added.
int DoNothing(CSprite*) { return 1; }

testing_support::SpriteWorld& World()
{
    static testing_support::SpriteWorld* world = [] {
        auto* w = new testing_support::SpriteWorld;
        w->logics.Register(DoNothing, "DoNothing", 0);
        w->MakeSet("GAME_CARS", {0, 1, 2, 3});
        w->sounds.Add("GAME_DROP");
        return w;
    }();
    return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::SpriteWorld& world = World();
    if (!world.animations.CreateFromMemory("FUZZ", data, size))
        return 0;
    CSprite* sprite = world.sprites.CreateSprite(1, 100, 50, 0, "DoNothing", 0);
    sprite->SetImageSet("GAME_CARS");
    for (bool advance : {false, true}) {
        sprite->SetAni("FUZZ", advance);
        for (std::uint32_t elapsed : {0u, 16u, 16u, 100u, 1000u, 5u, 70000u, 16u})
            world.Step(elapsed);
    }
    // Sprites and the list of played sounds would otherwise pile up from input to input.
    world.sprites.RemoveAll();
    world.sounds.played.clear();
    return 0;
}
