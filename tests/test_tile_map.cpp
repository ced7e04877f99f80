// The tile map: a map file made here, loaded from memory, from a file and compressed; its layers
// scrolled and wrapped; its masks and placed sprites; damaged files refused cleanly.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/bytes.h"
#include "platform/inflate.h"
#include "rez/RezWriter.h"
#include "sprites/TileMap.h"
#include "support/sprite_world.h"

using testing_support::SpriteWorld;

namespace {

// Builds map files word by word, loads them through CTileMap and compares the result with the
// values put in. BuildMap turns a MapDesc into a plain file, and StoreCompressed wraps the body of
// such a file. One sample map serves the loading tests and the damage tests: the former expect the
// values listed in ExpectSampleLoaded, the latter change or cut the data and expect a refusal with
// nothing left behind. The fixture registers the logic and makes the image sets before a load,
// because the map refers to them by name. Scrolling and inflating are also tested directly.
void PutU32At(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // Grows first, since PutU32At only overwrites bytes that already exist.
    out.resize(out.size() + 4);
    PutU32At(out, out.size() - 4, v);
}

// Adds no terminator or length; sprite texts have their lengths in the record, set names only a
// count.
void AppendText(std::vector<std::uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// A frame of -1 leaves the choice to the image set, whose lowest frame is taken. The all-zero box
// is loaded as no rectangle.
struct SpriteDesc {
    std::int32_t id = 1;
    std::string name, logic = "Placed", set, ani;
    std::int32_t x = 0, y = 0, z = 0, frame = -1;
    std::uint32_t flags = 0;
    std::int32_t data0 = 0, hitPoints = 0;
    RECT box{};
};

// The defaults give 10 * 100 by 5 * 100 pixels, a world of 1000 by 500. A parallax of 100 follows
// the main scroll fully, 50 at half speed.
struct LayerDesc {
    std::uint32_t flags = 0;
    std::string name;
    std::int32_t tileWidth = 100, tileHeight = 100, columns = 10, rows = 5;
    std::int32_t startX = 0, startY = 0, parallaxX = 100, parallaxY = 100;
    std::string setNames;  // separated by characters below '0'
    // Set by hand and not derived from setNames, so the two must be kept in step.
    std::int32_t nameCount = 0;
    std::vector<SpriteDesc> sprites;
};

struct MapDesc {
    std::string name = "Test map";
    float startX = 0, startY = 0;
    std::vector<LayerDesc> layers;
    std::vector<std::vector<std::uint8_t>> masks;  // whole mask records
};

// Gives each cell its own value while there are fewer than 100 columns and 10 rows, so swapped
// rows and columns show up. Layer 1, column 7, row 3 gives 1000 + 300 + 7 = 1307.
std::int32_t TileValue(std::size_t layer, std::int32_t column, std::int32_t row)
{
    return static_cast<std::int32_t>(layer) * 1000 + row * 100 + column;
}

// Header, layer records, mask block, then per layer its tiles, set names and sprite records.
std::vector<std::uint8_t> BuildMap(const MapDesc& desc)
{
    constexpr std::size_t kHeader = 752;
    // Header and layer records are laid down as zeros and filled in later. All access goes by
    // index, since growing the vector can move its storage.
    std::vector<std::uint8_t> out(kHeader + desc.layers.size() * CMapLayer::kRecordSize, 0);
    PutU32At(out, 0, kHeader);
    // Copies no terminator; the zeros already there end the name as long as it is shorter than its
    // field.
    std::memcpy(&out[16], desc.name.c_str(), desc.name.size());
    std::uint32_t bits;
    // The file holds the float's bits in a word, so they are copied, not converted to an integer.
    std::memcpy(&bits, &desc.startX, 4);
    PutU32At(out, 720, bits);
    std::memcpy(&bits, &desc.startY, 4);
    PutU32At(out, 724, bits);
    PutU32At(out, 732, static_cast<std::uint32_t>(desc.layers.size()));
    PutU32At(out, 736, kHeader);
    // An arbitrary value that the load must hand back as m_nWord748.
    PutU32At(out, 748, 4242);
    // Without masks the offset at 740 stays 0 and no mask block is written.
    if (!desc.masks.empty()) {
        PutU32At(out, 740, static_cast<std::uint32_t>(out.size()));
        const std::size_t head = out.size();
        out.resize(head + CTileMap::kMaskHeadSize, 0);
        PutU32At(out, head + 8, static_cast<std::uint32_t>(desc.masks.size()));
        for (const auto& mask : desc.masks)
            out.insert(out.end(), mask.begin(), mask.end());
    }
    for (std::size_t i = 0; i < desc.layers.size(); ++i) {
        const LayerDesc& layer = desc.layers[i];
        // The record was reserved up front; the loop fills it while appending the layer's data at
        // the end of the file.
        const std::size_t r = kHeader + i * CMapLayer::kRecordSize;
        PutU32At(out, r + 0, CMapLayer::kRecordSize);
        PutU32At(out, r + 8, layer.flags);
        std::memcpy(&out[r + 16], layer.name.c_str(), layer.name.size());
        const std::int32_t words[] = {layer.tileWidth, layer.tileHeight, layer.columns, layer.rows,
                                      layer.startX,    layer.startY,     layer.parallaxX, layer.parallaxY};
        // The eight words fill offsets 88 to 119, so the column count, third in the list, lands at
        // 96. The damage table relies on these places.
        for (std::size_t w = 0; w < 8; ++w)
            PutU32At(out, r + 88 + 4 * w, static_cast<std::uint32_t>(words[w]));
        PutU32At(out, r + 124, static_cast<std::uint32_t>(layer.nameCount));
        PutU32At(out, r + 128, static_cast<std::uint32_t>(layer.sprites.size()));
        // The size before appending is the offset where the tiles will start; names and sprites
        // get their offsets the same way.
        PutU32At(out, r + 132, static_cast<std::uint32_t>(out.size()));
        for (std::int32_t row = 0; row < layer.rows; ++row)
            for (std::int32_t column = 0; column < layer.columns; ++column)
                AppendU32(out, static_cast<std::uint32_t>(TileValue(i, column, row)));
        PutU32At(out, r + 136, static_cast<std::uint32_t>(out.size()));
        AppendText(out, layer.setNames);
        // A layer without sprites keeps 0 as its sprite offset.
        if (layer.sprites.empty())
            continue;
        PutU32At(out, r + 140, static_cast<std::uint32_t>(out.size()));
        for (const SpriteDesc& sprite : layer.sprites) {
            const std::size_t s = out.size();
            // Zeroes the whole fixed part, so fields not written below read as 0.
            out.resize(s + CMapLayer::kSpriteRecordSize, 0);
            PutU32At(out, s + 0, static_cast<std::uint32_t>(sprite.id));
            // The four lengths stand in the order in which the texts follow the record: name,
            // logic, set, ani. They are the only thing that separates the texts. The oak has 3, 6,
            // 8 and 0, so 17 bytes follow it and the next record starts right after them.
            PutU32At(out, s + 4, static_cast<std::uint32_t>(sprite.name.size()));
            PutU32At(out, s + 8, static_cast<std::uint32_t>(sprite.logic.size()));
            PutU32At(out, s + 12, static_cast<std::uint32_t>(sprite.set.size()));
            PutU32At(out, s + 16, static_cast<std::uint32_t>(sprite.ani.size()));
            PutU32At(out, s + 20, static_cast<std::uint32_t>(sprite.x));
            PutU32At(out, s + 24, static_cast<std::uint32_t>(sprite.y));
            PutU32At(out, s + 28, static_cast<std::uint32_t>(sprite.z));
            PutU32At(out, s + 32, static_cast<std::uint32_t>(sprite.frame));
            PutU32At(out, s + 40, sprite.flags);
            PutU32At(out, s + 48, static_cast<std::uint32_t>(sprite.data0));
            PutU32At(out, s + 72, static_cast<std::uint32_t>(sprite.hitPoints));
            PutU32At(out, s + 76, static_cast<std::uint32_t>(sprite.box.left));
            PutU32At(out, s + 80, static_cast<std::uint32_t>(sprite.box.top));
            PutU32At(out, s + 84, static_cast<std::uint32_t>(sprite.box.right));
            PutU32At(out, s + 88, static_cast<std::uint32_t>(sprite.box.bottom));
            AppendText(out, sprite.name + sprite.logic + sprite.set + sprite.ani);
        }
    }
    return out;
}

// The map with its body as a zlib stream of stored blocks: larger than the body itself.
std::vector<std::uint8_t> StoreCompressed(const std::vector<std::uint8_t>& map)
{
    const std::size_t header = 752;
    // The header stays uncompressed, because the flag and the body size must be readable before
    // inflating.
    std::vector<std::uint8_t> out(map.begin(), map.begin() + header);
    // Adds the flag to whatever flags the header already has.
    PutU32At(out, 8, bytes::ReadU32(&out[8]) | CTileMap::kCompressed);
    // The size of the body once inflated, not of the stream that follows.
    PutU32At(out, 744, static_cast<std::uint32_t>(map.size() - header));
    // The two-byte zlib header; read as one big-endian number, it must be divisible by 31, and
    // 0x7801 is 31 * 991.
    out.push_back(0x78);
    out.push_back(0x01);
    // Start values of the Adler-32 sum, which is taken over the plain bytes, not over the stream.
    std::uint32_t a = 1, b = 0;
    for (std::size_t at = header; at < map.size();) {
        const std::size_t n = std::min<std::size_t>(1000, map.size() - at);  // several blocks
        const bool last = at + n == map.size();
        // Bit 0 marks the last block; the two type bits above it are 0 for stored data.
        out.push_back(last ? 1 : 0);
        // The length goes out low byte first, then its complement, by which the reader checks it.
        // For 1000, or 0x03E8, the bytes are E8 03 17 FC.
        out.push_back(static_cast<std::uint8_t>(n));
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        out.push_back(static_cast<std::uint8_t>(~n));
        out.push_back(static_cast<std::uint8_t>(~n >> 8));
        for (std::size_t i = 0; i < n; ++i) {
            out.push_back(map[at + i]);
            a = (a + map[at + i]) % 65521;
            b = (b + a) % 65521;
        }
        at += n;
    }
    const std::uint32_t adler = (b << 16) | a;
    // The checksum is stored high byte first, unlike the block lengths.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(adler >> shift));
    return out;
}

// Counts runs of the placed sprites' logic. It is global because the logic is a plain function
// without a fixture to write to.
int g_placedCalls = 0;

int PlacedLogic(CSprite*)
{
    ++g_placedCalls;
    return 1;
}

// Ten words, of which the first is the kind. It comes first in the sample's mask block, so the
// unknown-kind damage hits that word.
std::vector<std::uint8_t> RectMaskRecord()
{
    std::vector<std::uint8_t> record;
    for (std::int32_t word : {2, 0, 100, 100, 7, 9, 10, 10, 20, 20})
        AppendU32(record, static_cast<std::uint32_t>(word));
    return record;
}

std::vector<std::uint8_t> BitmapMaskRecord()
{
    std::vector<std::uint8_t> record;
    for (std::int32_t word : {3, 0, 4, 2})
        AppendU32(record, static_cast<std::uint32_t>(word));
    // One byte for each cell, row by row, in a mask 4 wide and 2 high. Cell (3, 1) is number 1 * 4
    // + 3 = 7 and holds 7.
    for (std::uint8_t cell : {0, 1, 2, 3, 4, 5, 6, 7})
        record.push_back(cell);
    return record;
}

class TileMapTest : public ::testing::Test {
protected:
    TileMapTest()
    {
        g_placedCalls = 0;
        // "Placed" is the only logic registered here, so the sample's "NotRegistered" finds none
        // and that sprite is left out.
        world.logics.Register(PlacedLogic, "Placed", 0);
        // MAP_NONE is deliberately not made; its place in the layer's list must stay, as null, or
        // the sets after it would move to other numbers.
        world.MakeSet("MAP_GRASS", {3, 4});
        world.MakeSet("MAP_TREE", {1, 2});
        map.SetSprites(&world.sprites);
    }

    // A wrapping main layer with three tile sets (one missing) and four sprite records (one
    // outside, one with an unknown Logic); a background layer at half speed; two masks.
    static MapDesc SampleMap()
    {
        MapDesc desc;
        desc.startX = 450;
        desc.startY = 250;
        LayerDesc main;
        main.flags = CMapLayer::kMain | CMapLayer::kWrapX;
        main.name = "ground";
        // Uses a space and a newline, so that more than one separator is tried.
        main.setNames = "MAP_GRASS MAP_NONE\nMAP_TREE";
        main.nameCount = 3;
        SpriteDesc tree;
        tree.id = 31;
        tree.name = "oak";
        tree.set = "MAP_TREE";
        tree.x = 300;
        tree.y = 130;
        tree.z = 4;
        tree.hitPoints = 5;
        tree.flags = 0x4;
        SpriteDesc outside = tree;
        outside.id = 32;
        // The world's columns end at 999, so 1000 is the first position outside. The rock at 999,
        // 499 sits on the last pixel inside.
        outside.x = 1000;
        outside.name = "beyond the right edge";
        SpriteDesc unknown = tree;
        unknown.id = 33;
        unknown.logic = "NotRegistered";
        SpriteDesc rock = tree;
        rock.id = 34;
        rock.name = "rock";
        rock.frame = 2;
        rock.x = 999;
        rock.y = 499;
        rock.box = RECT{-3, -3, 3, 3};
        // Replaces the flags copied from the tree and puts the rock into grid 2, while the tree
        // goes to grid 0.
        rock.flags = kSpriteGridClass2;
        main.sprites = {tree, outside, unknown, rock};
        LayerDesc far;
        far.name = "hills";
        far.parallaxX = 50;
        far.parallaxY = 50;
        far.columns = 4;
        far.rows = 3;
        // The main layer comes second, so it has to be found by its flag and not by its position.
        desc.layers = {far, main};
        desc.masks = {RectMaskRecord(), BitmapMaskRecord()};
        return desc;
    }

    // A failed ASSERT here ends only this helper; the calling test goes on with its next line.
    void ExpectSampleLoaded()
    {
        EXPECT_EQ(map.m_sName, "Test map");
        EXPECT_EQ(map.m_nWord748, 4242);
        ASSERT_EQ(map.m_Layers.size(), 2u);
        ASSERT_EQ(map.m_nMainLayer, 1);
        const CMapLayer& main = *map.MainLayer();
        EXPECT_EQ(main.m_sName, "ground");
        EXPECT_EQ(main.m_nWidth, 1000);
        EXPECT_EQ(main.m_nHeight, 500);
        EXPECT_EQ(main.TileAt(7, 3), TileValue(1, 7, 3));
        EXPECT_EQ(map.m_Layers[0]->TileAt(3, 2), TileValue(0, 3, 2));
        ASSERT_EQ(main.m_TileSets.size(), 3u);
        EXPECT_EQ(main.m_TileSets[0], world.imageSets.Find("MAP_GRASS"));
        EXPECT_EQ(main.m_TileSets[1], nullptr);
        EXPECT_EQ(main.m_TileSets[2], world.imageSets.Find("MAP_TREE"));
        ASSERT_EQ(map.m_Masks.size(), 2u);
        EXPECT_EQ(map.m_Masks[0]->GetKind(), CValueMask::kRectangle);
        EXPECT_EQ(map.m_Masks[1]->GetValue(3, 1), 7);

        // Start scroll from the header; the other layer follows at its parallax.
        EXPECT_EQ(main.m_nScrollX, 450);
        EXPECT_EQ(main.m_nScrollY, 250);
        // Half of the main layer's scroll: 450 * 50 / 100 = 225, and 250 gives 125 below.
        EXPECT_EQ(map.m_Layers[0]->m_nScrollX, 225);
        EXPECT_EQ(map.m_Layers[0]->m_nScrollY, 125);

        // Two placed sprites, owned by the manager, registered, not listed.
        ASSERT_NE(main.m_pGrids, nullptr);
        EXPECT_EQ(main.m_pGrids->Grid(0).Count(), 1);
        ASSERT_EQ(main.m_pGrids->Grid(2).Count(), 1);
        EXPECT_EQ(world.sprites.ListedCount(), 0u);
        // The grid holds only the sprite's uid; the sprite itself is looked up in the manager by
        // it.
        const std::int32_t treeUid = main.m_pGrids->Grid(0).Bucket(5).front().nUid;
        const CSprite* tree = world.sprites.FindRegistered(treeUid);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->m_nId, 31);
        EXPECT_EQ(tree->m_sName, "oak");
        EXPECT_EQ(tree->m_nZ, 4);
        EXPECT_EQ(tree->m_nHitPoints, 5);
        EXPECT_TRUE(tree->HasFlag(kSpriteMapSpace | 0x4));
        EXPECT_EQ(tree->m_nFrame, 1);  // frame -1: the set's lowest
        EXPECT_TRUE(IsNoRect(tree->m_rcBox));
    }

    // Declared before the map, so it is destroyed after it; the map has a pointer to the world's
    // sprites.
    SpriteWorld world;
    CTileMap map;
    // Edges are inclusive: 400 by 300 pixels.
    const RECT view{0, 0, 399, 299};
};

TEST_F(TileMapTest, LoadsFromMemory)
{
    const auto data = BuildMap(SampleMap());
    ASSERT_TRUE(map.InitAndLoad(view, data.data(), data.size()));
    ExpectSampleLoaded();
    EXPECT_EQ(g_placedCalls, 0);  // grid sprites are not run
}

TEST_F(TileMapTest, LoadsFromAFile)
{
    const auto data = BuildMap(SampleMap());
    // A writable array, because mkstemp replaces the six X with the name it picks.
    char path[] = "/tmp/brakkel_map_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    close(fd);
    const bool loaded = map.InitAndLoadFromFile(view, path);
    // Removed before the result is asserted, so a failed load leaves no file behind.
    std::remove(path);
    ASSERT_TRUE(loaded);
    ExpectSampleLoaded();

    CTileMap missing;
    EXPECT_FALSE(missing.InitAndLoadFromFile(view, "/nonexistent/brakkel.map"));
    // A failed load must not leave the map with a view set.
    EXPECT_TRUE(IsNoRect(missing.m_rcView));
}

TEST_F(TileMapTest, LoadsFromAnArchiveEntry)
{
    CRezWriter writer;
    ASSERT_TRUE(writer.AddEntry("MAPS", "LEVEL1", MakeRezType("MAP"), BuildMap(SampleMap())));
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(writer.Write(image));
    CRezArchive archive;
    ASSERT_TRUE(archive.Open(image.data(), image.size()));
    // Folder and name are given apart when writing but joined by a backslash when looking up.
    CRezEntry* entry = archive.FindEntry("MAPS\\LEVEL1", MakeRezType("MAP"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(map.InitAndLoadFromRez(view, entry));
    ExpectSampleLoaded();
    EXPECT_FALSE(map.InitAndLoadFromRez(view, nullptr));
}

TEST_F(TileMapTest, CompressedBodyLargerThanItsContentLoads)
{
    const auto plain = BuildMap(SampleMap());
    const auto compressed = StoreCompressed(plain);
    // Makes sure the case is really tested: stored blocks save nothing and add 2 bytes of header,
    // 5 for each block and 4 of checksum. A reader that took the plain size as a limit for the
    // stream would stop early.
    ASSERT_GT(compressed.size(), plain.size());
    ASSERT_TRUE(map.InitAndLoad(view, compressed.data(), compressed.size()));
    ExpectSampleLoaded();
}

TEST_F(TileMapTest, PlacedSpriteFields)
{
    const auto data = BuildMap(SampleMap());
    ASSERT_TRUE(map.InitAndLoad(view, data.data(), data.size()));
    const CSpriteGrid& small = map.MainLayer()->m_pGrids->Grid(2);
    const std::int64_t bucket = small.BucketOf(999, 499);
    // A negative bucket means the position is outside the grid; cast to size_t it would become a
    // huge index.
    ASSERT_GE(bucket, 0);
    const CSprite* rock = world.sprites.FindRegistered(small.Bucket(static_cast<std::size_t>(bucket)).front().nUid);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->m_nId, 34);
    EXPECT_EQ(rock->m_nFrame, 2);
    EXPECT_EQ(rock->m_pImageSet, world.imageSets.Find("MAP_TREE"));
    EXPECT_EQ(rock->m_rcBox.left, -3);
    EXPECT_EQ(rock->m_rcBox.bottom, 3);
    EXPECT_EQ(rock->m_pWorldView, nullptr);  // the world has no map view wired in
}

TEST_F(TileMapTest, RemovingAllSpritesEmptiesTheMainLayersGrids)
{
    const auto data = BuildMap(SampleMap());
    ASSERT_TRUE(map.InitAndLoad(view, data.data(), data.size()));
    // The services are read, changed in one place and set back whole, so the others keep their
    // values.
    CSpriteMgr::Services services = world.sprites.GetServices();
    // Captures the fixture, so it must be unset again before the map is destroyed.
    services.emptyMapGrids = [this] { map.MainLayer()->DiscardSprites(); };
    world.sprites.SetServices(services);
    world.sprites.RemoveAll();
    for (int gridClass = 0; gridClass < CSpriteGridSet::kClasses; ++gridClass)
        EXPECT_EQ(map.MainLayer()->m_pGrids->Grid(gridClass).Count(), 0) << gridClass;
    services.emptyMapGrids = nullptr;  // the map goes before the world's last RemoveAll
    world.sprites.SetServices(services);
}

TEST_F(TileMapTest, ScrollingWrapsAndClamps)
{
    CMapLayer wrapping;
    ASSERT_TRUE(wrapping.Create(10, 5, 100, 100, 1, 1, RECT{0, 0, 399, 299}, "wrap"));
    wrapping.m_nLayerFlags = CMapLayer::kWrapX | CMapLayer::kWrapY;
    // Going left past 0 comes back from the right: -100 + 1000 = 900. For the huge negative y,
    // adding the height once would not do; it takes a full modulo by 500.
    wrapping.SetScroll(-100, -1e9f);
    wrapping.Update();
    EXPECT_EQ(wrapping.m_nScrollX, 900);
    EXPECT_GE(wrapping.m_nScrollY, 0);
    EXPECT_LT(wrapping.m_nScrollY, 500);
    // Two whole worlds are taken off: 2350 - 2 * 1000 = 350.
    wrapping.SetScroll(2350, 100);
    wrapping.Update();
    EXPECT_EQ(wrapping.m_nScrollX, 350);

    // The window 150..549 in a wrapped world: x 100 lies left of it and shows past its right.
    EXPECT_EQ(wrapping.m_rcVisible.left, 150);
    // The scroll is the middle of the 400 pixel view: 350 - 200 = 150 is its left edge, and 200 -
    // 150 = 50.
    EXPECT_EQ(wrapping.WorldToScreen(POINT{200, 100}).x, 50);
    wrapping.SetScroll(900, 100);
    wrapping.Update();
    // 900 - 200 = 700, and the right edge at 700 + 399 = 1099 runs past the world's last column
    // 999. The window is not folded back, so its edges stay in order.
    EXPECT_EQ(wrapping.m_rcVisible.left, 700);
    EXPECT_EQ(wrapping.m_rcVisible.right, 1099);
    EXPECT_EQ(wrapping.WorldToScreen(POINT{50, 100}).x, 350);  // 1050 in the unrolled world
    EXPECT_EQ(wrapping.WorldToScreen(POINT{800, 100}).x, 100);

    CMapLayer clamped;
    ASSERT_TRUE(clamped.Create(10, 5, 100, 100, 1, 1, RECT{0, 0, 399, 299}, "clamp"));
    // Centred on 950 the window would cover 750 to 1149. Without wrapping it is pushed back to end
    // at 999, which puts its left edge at 600.
    clamped.SetScroll(950, -20);
    clamped.Update();
    EXPECT_EQ(clamped.m_rcVisible.left, 600);
    EXPECT_EQ(clamped.m_rcVisible.right, 999);
    EXPECT_EQ(clamped.m_rcVisible.top, 0);
    EXPECT_EQ(clamped.m_nScrollY, 0);
    EXPECT_EQ(clamped.WorldToScreen(POINT{650, 10}).x, 50);

    // Converting NaN or infinity to an integer is undefined in C++, so such values must be
    // replaced before the conversion; NaN becomes 0.
    clamped.SetScroll(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity());
    clamped.Update();
    EXPECT_EQ(clamped.m_nScrollX, 0);

    // Refused for having no columns, then for too many cells: 2359355 * 911 = 2149372405, above
    // 2147483647, the largest signed 32-bit value.
    CMapLayer empty;
    EXPECT_FALSE(empty.Create(0, 5, 100, 100, 1, 1, RECT{0, 0, 399, 299}, "none"));
    // Sides within the pixel limit whose cells would overflow the row offsets.
    EXPECT_FALSE(empty.Create(2359355, 911, 1, 1, 1, 1, RECT{0, 0, 399, 299}, "vast"));
}

TEST_F(TileMapTest, EmptyMapHasAViewAndNoLayers)
{
    ASSERT_TRUE(map.InitEmpty(800, 600));
    EXPECT_EQ(map.ViewRect().right, 799);
    EXPECT_TRUE(map.m_Layers.empty());
    // With no main layer to scroll, the point comes back unchanged.
    EXPECT_EQ(map.WorldToScreen(POINT{5, 6}).x, 5);
}

// Each damage must fail the load, leave no layer, mask or placed sprite, and read nothing
// outside the data (the sanitizer build checks that).
struct Damage {
    // Also becomes the end of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*apply)(std::vector<std::uint8_t>& data);
};

// GoogleTest finds this by the argument's type and prints the name in its messages in place of the
// struct's raw bytes.
void PrintTo(const Damage& damage, std::ostream* out)
{
    *out << damage.name;
}

// The second layer record, which is the main layer in the sample. Offsets added to it are the ones
// BuildMap writes.
constexpr std::size_t kMainRecord = 752 + CMapLayer::kRecordSize;

// Each entry spoils one word of the good sample. Some values aim at sums that wrap: the main
// layer's tiles take 10 * 5 * 4 = 200 bytes, and 0xFFFFFFF0 + 200 in 32 bits is 184, which would
// look like a place inside the file. Counts such as 5 sprites or 3 masks are just one more than
// the file has.
const Damage kDamages[] = {
    {"HeaderTooLarge", [](std::vector<std::uint8_t>& d) { PutU32At(d, 0, 1525); }},
    {"HeaderTooSmall", [](std::vector<std::uint8_t>& d) { PutU32At(d, 0, 700); }},
    {"LayerRecordsPastTheEnd", [](std::vector<std::uint8_t>& d) { PutU32At(d, 736, static_cast<std::uint32_t>(d.size() - 100)); }},
    {"TooManyLayers", [](std::vector<std::uint8_t>& d) { PutU32At(d, 732, 0x7FFFFFFF); }},
    {"LayerRecordSize", [](std::vector<std::uint8_t>& d) { PutU32At(d, kMainRecord, 159); }},
    {"ZeroWidthLayer", [](std::vector<std::uint8_t>& d) { PutU32At(d, kMainRecord + 96, 0); }},
    {"ZeroTileWidth", [](std::vector<std::uint8_t>& d) { PutU32At(d, kMainRecord + 88, 0); }},
    {"HugeLayer", [](std::vector<std::uint8_t>& d) { PutU32At(d, kMainRecord + 88, 0x40000000); }},
    {"TilesPastTheEnd", [](std::vector<std::uint8_t>& d) { PutU32At(d, kMainRecord + 132, static_cast<std::uint32_t>(d.size() - 8)); }},
    {"TilesOffsetFarOut", [](std::vector<std::uint8_t>& d) { PutU32At(d, kMainRecord + 132, 0xFFFFFFF0u); }},
    {"NamesPastTheEnd", [](std::vector<std::uint8_t>& d) { PutU32At(d, kMainRecord + 136, 0xFFFFFF00u); }},
    {"MoreNamesThanGiven", [](std::vector<std::uint8_t>& d) { PutU32At(d, kMainRecord + 124, 0x7FFFFFFF); }},
    {"SpritesPastTheEnd", [](std::vector<std::uint8_t>& d) { PutU32At(d, kMainRecord + 140, static_cast<std::uint32_t>(d.size() - 10)); }},
    {"MoreSpritesThanGiven", [](std::vector<std::uint8_t>& d) { PutU32At(d, kMainRecord + 128, 5); }},
    {"SpriteNameLength", [](std::vector<std::uint8_t>& d) {
         // Follows the offset in the layer record to the first sprite record, whose name length is
         // at + 4.
         const std::size_t first = bytes::ReadU32(&d[kMainRecord + 140]);
         PutU32At(d, first + 4, 0x7FFFFFF0u);
     }},
    {"NegativeNameLength", [](std::vector<std::uint8_t>& d) {
         // The same field, now with the bits of -1 if it is read as signed.
         const std::size_t first = bytes::ReadU32(&d[kMainRecord + 140]);
         PutU32At(d, first + 4, 0xFFFFFFFFu);
     }},
    {"MaskBlockPastTheEnd", [](std::vector<std::uint8_t>& d) { PutU32At(d, 740, static_cast<std::uint32_t>(d.size() - 4)); }},
    {"MoreMasksThanGiven", [](std::vector<std::uint8_t>& d) { PutU32At(d, bytes::ReadU32(&d[740]) + 8, 3); }},
    {"UnknownMaskKind", [](std::vector<std::uint8_t>& d) { PutU32At(d, bytes::ReadU32(&d[740]) + 32, 9); }},
};

class DamagedMapTest : public TileMapTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedMapTest, IsRefused)
{
    // Built anew for each case, so damages never add up.
    auto data = BuildMap(SampleMap());
    GetParam().apply(data);
    EXPECT_FALSE(map.InitAndLoad(view, data.data(), data.size()));
    EXPECT_TRUE(map.m_Layers.empty());
    EXPECT_TRUE(map.m_Masks.empty());
    EXPECT_EQ(map.m_nMainLayer, -1);
    // Some damages show only after sprites have been made: with a count of 5, four good records
    // come before the one that is not there. A failed load must take those sprites back.
    EXPECT_EQ(world.sprites.PurgeUnlisted(), 0);  // no placed sprite was left behind
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedMapTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST_F(TileMapTest, EveryTruncationIsRefused)
{
    const auto data = BuildMap(SampleMap());
    // Starts at 0 bytes and stops one short of the whole. The file ends with the last sprite's set
    // name, so even a single missing byte is one the load needs.
    for (std::size_t size = 0; size < data.size(); ++size) {
        // A copy of exactly this size, so a read past the cut leaves the allocation and the
        // sanitizer can see it; a shorter length on the full data would hide it.
        const std::vector<std::uint8_t> cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size));
        // The same map object takes each attempt, so a failed load must also leave it fit for the
        // next one.
        ASSERT_FALSE(map.Load(cut.data(), cut.size())) << size;
        ASSERT_TRUE(map.m_Layers.empty()) << size;
    }
    EXPECT_EQ(world.sprites.PurgeUnlisted(), 0);
}

TEST_F(TileMapTest, BadCompressedBodiesAreRefused)
{
    const auto good = StoreCompressed(BuildMap(SampleMap()));
    auto corrupt = good;
    // The stream begins at 752 with two header bytes and the block's type byte, so + 3 is the low
    // byte of the length.
    corrupt[752 + 3] ^= 0xFF;  // the first block's length no longer matches its complement
    EXPECT_FALSE(map.InitAndLoad(view, corrupt.data(), corrupt.size()));
    auto checksum = good;
    // The last byte belongs to the checksum; the data before it are intact and the load must still
    // fail.
    checksum.back() ^= 0x01;
    EXPECT_FALSE(map.InitAndLoad(view, checksum.data(), checksum.size()));
    auto wrongSize = good;
    // One more than the stream yields, and one less further down: the declared size must match
    // exactly.
    PutU32At(wrongSize, 744, bytes::ReadU32(&wrongSize[744]) + 1);
    EXPECT_FALSE(map.InitAndLoad(view, wrongSize.data(), wrongSize.size()));
    auto shortSize = good;
    PutU32At(shortSize, 744, bytes::ReadU32(&shortSize[744]) - 1);
    EXPECT_FALSE(map.InitAndLoad(view, shortSize.data(), shortSize.size()));
    auto huge = good;
    // A claimed size of almost 4 GiB has to end in a refusal like the others.
    PutU32At(huge, 744, 0xFFFFFFF0u);
    EXPECT_FALSE(map.InitAndLoad(view, huge.data(), huge.size()));
    // Takes off the four checksum bytes and the last three bytes of data.
    const std::vector<std::uint8_t> cut(good.begin(), good.end() - 7);
    EXPECT_FALSE(map.InitAndLoad(view, cut.data(), cut.size()));
    EXPECT_EQ(world.sprites.PurgeUnlisted(), 0);
}

TEST(Inflate, DeflatedStreamComesOutExactly)
{
    // zlib's deflate of the bytes 0..9 repeated 30 times.
    const std::uint8_t stream[] = {0x78, 0x9C, 0x63, 0x60, 0x64, 0x62, 0x66, 0x61, 0x65, 0x63, 0xE7, 0xE0,
                                   0x64, 0x18, 0x65, 0x11, 0x60, 0x01, 0x00, 0x11, 0x55, 0x05, 0x47};
    // Ten values repeated 30 times fill exactly 300 bytes.
    std::vector<std::uint8_t> out(300);
    ASSERT_TRUE(platform::InflateExact(stream, sizeof stream, out.data(), out.size()));
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], i % 10);
    // One byte too few and one too many: the output must be filled exactly, so a stream that ends
    // early is refused as well as one that does not fit.
    std::vector<std::uint8_t> small(299), large(301);
    EXPECT_FALSE(platform::InflateExact(stream, sizeof stream, small.data(), small.size()));
    EXPECT_FALSE(platform::InflateExact(stream, sizeof stream, large.data(), large.size()));
    // Five bytes cover the four of the checksum and one of the deflated data.
    EXPECT_FALSE(platform::InflateExact(stream, sizeof stream - 5, out.data(), out.size()));
}

}  // namespace
