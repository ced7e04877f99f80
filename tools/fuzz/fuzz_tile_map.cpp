// Feeds arbitrary bytes to the tile-map loader (layers, tile-set names, placed sprites, value
// masks and compressed bodies). Any crash, overrun or leak the sanitizers see is a fault.
#include <cstddef>
#include <cstdint>

#include "sprites/ImageSetMgr.h"
#include "sprites/Logic.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteMgr.h"
#include "sprites/TileMap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CLogicRegistry logics;
    logics.Register(DoNothing, "A", 0);
    CImageSetMgr imageSets;
    imageSets.GetOrCreate("A");
    CSpriteMgr sprites;
    CSpriteMgr::Services services;
    services.logics = &logics;
    services.imageSets = &imageSets;
    sprites.SetServices(services);
    {
        CTileMap map;
        map.SetSprites(&sprites);
        if (map.InitAndLoad(RECT{0, 0, 799, 599}, data, size) && map.MainLayer()) {
            CMapLayer& main = *map.MainLayer();
            main.SetScroll(-12345.5f, 1e30f);
            main.Update();
            map.WorldToScreen(POINT{-5, 70000});
            for (const auto& mask : map.m_Masks) {
                std::int32_t at = 0, value = 0;
                mask->ScanRightForChange(0, 0, at, value);
                mask->ScanUpForValue(mask->m_nWidth - 1, mask->m_nHeight - 1, 1, at);
            }
        }
    }
    sprites.RemoveAll();
    return 0;
}
