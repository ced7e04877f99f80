// Tile map files (plain and zlib-compressed bodies): loaded with sprites placed into a sprite
// manager, then every layer scrolled, wrapped or clamped and read, and every mask scanned.
#include <cstddef>
#include <cstdint>

#include "sprites/TileMap.h"
#include "support/sprite_world.h"

namespace {

// Registered under the logic name that the sprite in the seed map carries.
int Placed(CSprite*) { return 1; }

// Kept for the life of the process, so each input must remove its sprites before it returns.
testing_support::SpriteWorld& World()
{
    static testing_support::SpriteWorld* world = [] {
        auto* w = new testing_support::SpriteWorld;
        w->logics.Register(Placed, "Placed", 0);
        w->MakeSet("MAP_GRASS", {3, 4});
        w->MakeSet("MAP_TREE", {1, 2});
        return w;
    }();
    return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testing_support::SpriteWorld& world = World();
    CTileMap map;
    map.SetSprites(&world.sprites);
    // The view includes its edges, so it is 400 by 300.
    if (map.InitAndLoad(RECT{0, 0, 399, 299}, data, size)) {
        // 3e9 lies beyond a 32-bit integer, and the vertical scroll takes the opposite sign.
        for (const auto& layer : map.m_Layers)
            for (float scroll : {0.0f, -1e9f, 123.5f, 3e9f}) {
                layer->SetScroll(scroll, -scroll);
                layer->Update();
                layer->WorldToScreen(POINT{layer->m_nScrollX, layer->m_nScrollY});
                // Tries columns just inside and outside the edges. Division rounds toward zero, so
                // -1 asks for row 0.
                for (std::int32_t at : {-1, 0, 1, layer->m_nColumns - 1, layer->m_nColumns, layer->m_nRows})
                    layer->TileAt(at, at / 2);
            }
        map.WorldToScreen(POINT{10, 10});
        for (const auto& mask : map.m_Masks) {
            std::int32_t at = 0, value = 0;
            mask->GetValue(3, 1);
            mask->ScanRightForChange(0, 0, at, value);
            mask->ScanDownForChange(0, 0, at, value);
            mask->ScanLeftForValue(mask->m_nWidth - 1, 0, 1, at);
            mask->ScanUpForValue(mask->m_nWidth - 1, mask->m_nHeight - 1, 1, at);
        }
        // Updates the placed sprites while the map is still loaded.
        world.Step(16);
    }
    // Both clean-ups also run after a refused map, so the next input finds no sprites left.
    map.Release();
    world.sprites.RemoveAll();
    return 0;
}
