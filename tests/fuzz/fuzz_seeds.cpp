// Writes the seed corpora of the fuzz targets: small valid inputs made by the program's own
// writers and the tests' fixtures, one folder per target (fuzz_seeds OUTDIR).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppGlobals.h"
#include "app/Codec.h"
#include "app/Commands.h"
#include "app/GameApp.h"
#include "app/GameState.h"
#include "app/SaveGames.h"
#include "app/Settings.h"
#include "app/StartupOptions.h"
#include "game/CargoGrid.h"
#include "game/GameCommands.h"
#include "game/GameGlobals.h"
#include "game/LevelParams.h"
#include "game/Piece.h"
#include "game/PlayScreen.h"
#include "game/TrackLayout.h"
#include "game/Train.h"
#include "pictures/PictureDatabase.h"
#include "libs/DDrawMgr/ImageReaders.h"
#include "net/HighScoreMgr.h"
#include "platform/bytes.h"
#include "platform/imaging.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "rez/RezWriter.h"
#include "sprites/SpriteStream.h"
#include "sprites/TileMap.h"
#include "support/ani_builder.h"
#include "support/image_fixtures.h"
#include "support/ogg_fixtures.h"
#include "support/picture_fixtures.h"
#include "support/program_harness.h"
#include "support/sound_fixture.h"
#include "support/sprite_world.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Set by main before the first seed function runs, since every output path is built from it.
std::filesystem::path g_out;

// Replaces a file of the same name. A file that can't be opened or is written short ends the whole
// program with status 1, so callers need not check anything.
void Seed(const std::string& target, const std::string& name, const Bytes& bytes)
{
    const std::filesystem::path dir = g_out / target;
    std::filesystem::create_directories(dir);
    std::FILE* f = std::fopen((dir / name).c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name.c_str());
        std::exit(1);
    }
    std::fclose(f);
}

// Copies by iterators and not as a C string, so a leading zero byte, as the download list has,
// reaches the file.
void SeedText(const std::string& target, const std::string& name, const std::string& text)
{
    Seed(target, name, Bytes(text.begin(), text.end()));
}

// Puts the target's choice byte in front of the payload. The braces make a vector holding that one
// value; parentheses would make one of that many zeros.
Bytes Prefixed(std::uint8_t first, const Bytes& rest)
{
    Bytes out{first};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// Overwrites four bytes in place and never grows the vector, so callers resize first and then
// patch.
void PutU32At(Bytes& out, std::size_t at, std::uint32_t v)
{
    bytes::PutU32(out.data() + at, out.data() + out.size(), v);
}

// Only the flags and the size are set and the rest of the header stays zero. Pixels and palette
// are appended by the caller.
Bytes Header(std::uint32_t flags, int width, int height)
{
    Bytes b(kPidHeaderSize, 0);
    PutU32At(b, 0, flags);
    PutU32At(b, 8, static_cast<std::uint32_t>(width));
    PutU32At(b, 12, static_cast<std::uint32_t>(height));
    return b;
}

// Covers the odd shapes of a tree as well: an entry without data, an entry in the root and a
// folder without entries.
void ArchiveSeeds()
{
    CRezWriter writer;
    const Bytes small{1, 2, 3, 4, 5, 6, 7, 8, 9};
    writer.AddEntry("GAME/IMAGES", "FRAME01", REZ_PNG, small);
    writer.AddEntry("GAME/IMAGES", "FRAME02", REZ_PNG, Bytes{});
    writer.AddEntry("GAME/SOUNDS", "CLICK", REZ_WAV, small);
    writer.AddEntry("", "TITLE", REZ_GRM, small);
    writer.AddFolder("EMPTY");
    Bytes image;
    writer.Write(image);
    Seed("fuzz_rez_archive", "tree", image);
}

void PictureSeeds()
{
    const platform::RasterImage picture = fixtures::MakeTestPicture(6, 4);
    Bytes png, jpg, jp2;
    picture.EncodePng(png);
    picture.EncodeJpeg(jpg, 75);
    picture.EncodeJpeg2000(jp2);
    // A negative height marks a BMP stored from the top row down. The width of 5 makes row padding
    // matter: 5 bytes become 8 here, and 15 become 16 in the 24-bit seed.
    Seed("fuzz_imaging", "bmp8", Prefixed(platform::kImageBmp, fixtures::MakeBmp(5, -3, 8)));
    Seed("fuzz_imaging", "bmp24", Prefixed(platform::kImageAny, fixtures::MakeBmp(5, 3, 24)));
    Seed("fuzz_imaging", "gif", Prefixed(platform::kImageGif, fixtures::MakeGif(5, 3)));
    Seed("fuzz_imaging", "jpeg", Prefixed(platform::kImageJpeg, jpg));
    Seed("fuzz_imaging", "png", Prefixed(platform::kImagePng, png));
    Seed("fuzz_imaging", "tga", Prefixed(platform::kImageTga, fixtures::MakeTga(picture, true, true)));
    Seed("fuzz_imaging", "pcx", Prefixed(platform::kImagePcx, fixtures::MakePcx(picture, 3)));
    Seed("fuzz_imaging", "jp2", Prefixed(7, jp2));  // the 8th format code of the target's table

    Bytes pid = Header(PID_HAS_PALETTE, 4, 2);
    for (std::uint8_t v : {1, 2, 0xC2, 9, 3, 4, 5})
        pid.push_back(v);
    // The palette follows the pixel data. The fill value goes only into the bytes that resize
    // adds, so the pixels before them stay as they are.
    pid.resize(pid.size() + kPidPaletteSize, 0x40);
    Seed("fuzz_image_readers", "pid", Prefixed(0x21, pid));
    Seed("fuzz_image_readers", "pcx", Prefixed(0x12, fixtures::MakePcx(picture, 1)));
    Seed("fuzz_image_readers", "bmp", Prefixed(0x33, fixtures::MakeBmp(3, 2, 24)));

    Bytes rle = Header(PID_RUN_LENGTH | PID_HAS_PALETTE, 4, 2);
    for (std::uint8_t v : {0x82, 0x02, 7, 9, 0x01, 5, 0x83})
        rle.push_back(v);
    rle.resize(rle.size() + kPidPaletteSize, 0x80);
    // In fuzz_rle_frame bit 0 asks for the 16-bit conversion and the bits above it pick the
    // effect: 0 and 1 give effect 1, 4 gives 3, 13 gives 7 with conversion and 18 gives 10.
    for (std::uint8_t options : {0, 1, 4, 13, 18})
        Seed("fuzz_rle_frame", "frame" + std::to_string(options), Prefixed(options, rle));
}

void ScriptSeeds()
{
    // This script ends its lines with a bare line feed, the next one with carriage return and line
    // feed, so both endings are in the corpus.
    SeedText("fuzz_grm", "size", "GRM 1.0\nstartsize 6 5\nfill 255 0 255 0 0 3 3\nsetifcolor 255 0 1 2 3\n"
                                 "flipinregion 0 0 5 4\nmirrorinregion 1 1 4 3\nrotateleft\nrotate180\n");
    // The pictures are named by path and not held in the seed. The drawtrans line places its
    // picture at -2 -1, partly off the left and top.
    SeedText("fuzz_grm", "image", "GRM 1.0\r\nstartimage grm/a.png\r\ndraw grm/b.jpg 2 1\r\n"
                                  "drawtrans grm/c.tga -2 -1 0 0 0\r\nsetifcolorandonedge 0 0 0 9 9 9\r\n"
                                  "setifcolorandnearcolor 1 1 1 2 2 2 3 3 3\r\ndraw grm/d.pcx 0 0\r\n"
                                  "draw grm/e.png 0 0\r\nmirror\r\nflip\r\nrotateright\r\n");
}

void SoundSeeds()
{
    Seed("fuzz_ogg", "mono", fixtures::MakeOgg(1, 8000, 300, {"ORIGSIZE=600"}));
    Seed("fuzz_ogg", "stereo", fixtures::MakeOgg(2, 11025, 200, {"ORIGSIZE=900", "TITLE=x"}));

    const WAVEFORMATEX pcm = soundtest::PcmFormat(2, 16, 22050);
    Seed("fuzz_wave", "pcm", soundtest::PcmWave(pcm, Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    WAVEFORMATEX ms = soundtest::PcmFormat(1, 4, 22050);
    ms.wFormatTag = WAVE_FORMAT_ADPCM;
    // Seven bytes of mono block header and two bytes of data make 9. The header carries two
    // samples and the data four nibbles, which gives the 6 samples per block at the start of the
    // format's extra bytes.
    ms.nBlockAlign = 9;
    const Bytes msBlock{0, 16, 0, 100, 0, 50, 0, 0x74, 0x00};
    Seed("fuzz_wave", "msadpcm", soundtest::RiffImage({{"fmt ", soundtest::FormatChunk(ms, {6, 0, 1, 0, 0, 1, 0, 0})},
                                                      {"data", msBlock}}));
    WAVEFORMATEX ima = soundtest::PcmFormat(2, 4, 11025);
    ima.wFormatTag = WAVE_FORMAT_IMA_ADPCM;
    // A stereo block has a 4-byte header for each channel, then 4 data bytes for each, so the 16
    // bytes below are exactly one block.
    ima.nBlockAlign = 16;
    const Bytes imaBlocks{0, 0, 0, 0, 0, 0, 0, 0, 0x07, 0, 0, 0, 0x70, 0, 0, 0};
    // The LIST chunk stands between format and data, so a reader must step over it. Its length of
    // 3 is odd, which RIFF evens out with a pad byte.
    Seed("fuzz_wave", "imaadpcm", soundtest::RiffImage({{"fmt ", soundtest::FormatChunk(ima, {2, 0})},
                                                       {"LIST", {9, 9, 9}},
                                                       {"data", imaBlocks}}));
}

int Saved(CSprite*) { return 1; }

void SpriteSeeds()
{
    using testing_support::BuildAni;
    Seed("fuzz_ani", "plain", BuildAni({{.action = 1, .duration = 100, .event = 5}, {.action = 2, .rule = 1, .duration = 50}}));
    // The first step names two sounds in one comma-separated string. Fields left out of the braces
    // take their defaults, and those given must keep the order of their declaration.
    Seed("fuzz_ani", "sounds", BuildAni({{.flags = 0xF, .action = 3, .move = 1, .n = 2, .duration = 3, .x = 4, .sounds = "GAME_DROP,NONE"},
                                         {.action = 1, .rule = 2, .n = 0, .duration = 20, .event = 9}},
                                        "GAME_CARS", 1));

    // This world repeats the one in fuzz_sprite_load: the same logic names, image set, sound and
    // animation. Change both together, or the saved record will name things its loader does not
    // have.
    testing_support::SpriteWorld world;
    world.logics.Register(Saved, "Saved", 0);
    world.logics.Register(Saved, "HitHook", 0);
    world.MakeSet("GAME_PIECES", {0, 1, 2, 3});
    world.sounds.Add("GAME_DROP");
    const Bytes ani = BuildAni({{.action = 1, .duration = 100, .event = 5}, {.action = 1, .duration = 100, .event = 6}});
    world.animations.CreateFromMemory("GAME_CYCLE100", ani.data(), ani.size());
    // The partner gets id 2 and the saved sprite id 1, the same ids the load target creates before
    // it reads the stream. Only sprite 1 is written, so the link needs a sprite 2 on the other
    // side.
    CSprite* partner = world.sprites.CreateSprite(2, 0, 0, 0, "Saved", 0);
    CSprite* sprite = world.sprites.CreateSprite(1, 0, 0, 0, "Saved", 0);
    sprite->SetImageSetFrame("GAME_PIECES", 2);
    sprite->SetSound("GAME_DROP");
    sprite->SetAni("GAME_CYCLE100", false);
    sprite->m_sName = "crate";
    sprite->m_pHitHook = std::make_unique<CLogic>();
    sprite->m_pHitHook->Init(Saved, 0);
    sprite->SetLinked(partner);
    sprite->m_pLogic->m_Buffer = {4, 5, 6};
    CMemoryStream stream;
    // Prepare has to run before save, on the same stream; the target does the same when it saves a
    // loaded sprite again.
    sprite->Serialize(&stream, kPhasePrepare, 0, 0);
    sprite->Serialize(&stream, kPhaseSave, 0, 0);
    Seed("fuzz_sprite_load", "sprite", stream.Data());
}

void GameSeeds()
{
    // Cells are 20 wide with a gap of 2, so each takes 22: five columns make 110 and four rows 88.
    const CargoGridLayout layout{20, 20, 4, 5, 2, 2, RECT{0, 0, 5 * 22, 4 * 22}};
    CCargoGrid grid;
    grid.Init(&layout, 0);
    grid.Set(1, 1, PIECE_SQUARE);
    const auto piece = CPiece::Create(PIECE_LSHAPE);
    piece->m_nRotation = 1;
    Bytes record(CCargoGrid::kSaveSize + CPiece::kSaveSize);
    // The inner call runs first and returns the position behind the grid, where the piece is then
    // written. The piece seed below relies on this when it cuts the record at the grid's save
    // size.
    piece->Save(grid.Save(record.data(), record.data() + record.size()), record.data() + record.size());
    Seed("fuzz_game_records", "grid", Prefixed(0, record));
    Seed("fuzz_game_records", "piece", Prefixed(1, Bytes(record.begin() + CCargoGrid::kSaveSize, record.end())));
    for (int mode : {PLAYMODE_SCENIC, PLAYMODE_QUORVIK}) {
        CLevelParams params;
        params.Set(mode == PLAYMODE_SCENIC ? 4 : 14, mode);
        Bytes level(CLevelParams::kSaveSize);
        params.Save(level.data(), level.data() + level.size());
        Seed("fuzz_game_records", "level" + std::to_string(mode), Prefixed(2, level));
    }
}

// A north-bound train of engine, one car holding one piece, and caboose, standing at the station.
void TrainSeeds()
{
    // A roomy scratch buffer that is cut to length at the end. It must not be resized before that,
    // because p and end point into it.
    Bytes record(1 << 16);
    std::uint8_t* const end = record.data() + record.size();
    std::uint8_t* p = record.data();
    // Writes the values one after another and moves p on, so the order of the calls below is the
    // layout of the record.
    auto ints = [&](std::initializer_list<std::int32_t> values) {
        for (std::int32_t value : values)
            p = bytes::PutI32(p, end, value);
    };
    // Writes a text field of fixed size, filled up with zeros. The text must fit into the size, as
    // the copy does not check it.
    auto name = [&](const char* text, std::size_t size) {
        Bytes field(size, 0);
        std::memcpy(field.data(), text, std::strlen(text));
        p = bytes::PutBytes(p, end, field.data(), field.size());
    };
    ints({1, 1, TERRAIN_GRASS, TRAIN_VERTICAL});
    ints({4, 1, TRAIN_NORTH, TRAIN_VERTICAL, 400, -150, 3, 1, TRAINSTATE_ATSTATION, -150, 0, 0, 0, 0, 0});
    // Zeros for two sets of motion values, as the train stands still. The count follows the
    // constant, so the parts behind it stay in place if that changes.
    for (int i = 0; i < 2 * TrainRecord::kMotionValues; ++i)
        ints({0});
    ints({PART_ENGINE, 0, 1, TRAIN_NORTH, TRAIN_VERTICAL});
    ints({PART_CAR, 1, 2, TRAIN_NORTH, TRAIN_VERTICAL, CAR_VERTICAL, 1, 0, 1, 500, 1});
    for (int row = 0; row < kMaxCarRows; ++row)
        ints({0});
    const CargoGridLayout layout{kCarCell, kCarCell, 12, 6, 0, 0, RECT{0, 0, 6 * kCarCell, 12 * kCarCell}};
    CCargoGrid grid;
    grid.Init(&layout, 0);
    const auto piece = CPiece::Create(PIECE_SQUARE);
    // Placed before the grid is saved, so that the saved cells already hold the piece. The piece's
    // own record is written after the grid and one more integer.
    grid.Place(piece.get(), 48, 48);
    p = grid.Save(p, end);
    ints({0});
    p = piece->Save(p, end);
    name("GAME_TRAINS_NORTH_CARS", TrainCarRecord::kBaseNameSize);
    name("TRAIN_GRIDCAR1", TrainCarRecord::kSetNameSize);
    ints({168, 376});
    name("PICTURE_GRIDCAR1", TrainCarRecord::kSetNameSize);
    ints({2002, 144, 288});
    ints({PART_CABOOSE, 2, 1, TRAIN_NORTH, TRAIN_VERTICAL});
    // Drops the unused tail, so the seed ends right behind the caboose.
    record.resize(static_cast<std::size_t>(p - record.data()));
    Seed("fuzz_train_records", "station", record);
}

void TextSeeds()
{
    // Mixes what a reader must cope with: a comment, a quoted value, spaces around a value, both
    // line endings, a line without an equals sign, an empty section and a line without a key.
    SeedText("fuzz_ini", "settings", std::string(1, '\x0f') +
                                         "; kept\n[Options]\nSound = \"on\"\nLevel=12\n\n[scores]\r\nname=  Ann  \r\n"
                                         "garbage line\n[Empty]\n=no key\n");
    char letters[64];
    // The result is used as a C string below, so the buffer has to hold the scrambled letters and
    // their closing zero.
    ScrambleText("Brakkel 2026", letters, sizeof letters, 0);
    SeedText("fuzz_codec", "text", std::string(1, '\x20') + letters);
    // Wraps the letters in the same action and data fields as the scrambled answer in
    // HttpAnswerSeeds.
    SeedText("fuzz_codec", "answer", std::string(1, '\x10') + "action=decrypt&data=" + letters);
    SeedText("fuzz_codec", "tiny", std::string(1, '\x01') + letters);
}

// A put, a get and a picture list of the service, plain and scrambled.
void ServerSeeds()
{
    // An ampersand separates the fields, so the one inside the name is written as \046, the octal
    // code of that character. The doubled backslash keeps the compiler from turning it into the
    // character itself.
    const std::string put =
        "name[1]=Ann \\046 Bo&score[1]=500&level[1]=3&avgtime[1]=42&gameguid[1]={9-8-7-6-5-4-3-2-1-0-1}"
        "&installguid[1]={1A2B-5E6F-7A8B-9C-D-E-F-1-2-3-4}&progstart[1]=133000000000000000"
        "&gamestart[1]=133000000100000000&gameend[1]=133000000200000000&demo[1]=false"
        "&action=addscores&game=bk&board=qrv_daily&version=v1.0.kvo (Tue Jun 15 12:55:05 2004)";
    // Ranks 1 to 20 satisfy the target's check that the first is at least 1 and the last not below
    // it.
    const std::string get = "action=getscores&board=scn&game=bk&version=v1.0.kvo&start=1&end=20";
    const std::string list = "action=get&limit=0&nextimage=2132&lasttime=13400000000&thistime=13400000100"
                             "&installguid={1-2-3-4-5-6-7-8-9-A-B}";
    // The mode is the target's first byte: bit 1 marks a picture-list request, and bit 0 is added
    // below for the scrambled copy, so the list becomes 3.
    const struct {
        const char* name;
        std::uint8_t mode;
        std::string text;
    } seeds[] = {{"put", 0, put}, {"get", 0, get}, {"list", 2, list}};
    for (const auto& seed : seeds) {
        SeedText("fuzz_server_request", seed.name, std::string(1, static_cast<char>(seed.mode)) + seed.text);
        // Leaves twice the text and 64 bytes more: a text of 100 characters gets 264. The zeros
        // that stay unused are dropped below, where c_str ends the copy at the first one.
        std::string scrambled(2 * seed.text.size() + 64, '\0');
        BuildScrambledRequest(seed.text.c_str(), scrambled.data(), scrambled.size(), 0);
        SeedText("fuzz_server_request", std::string(seed.name) + "_scrambled",
                 std::string(1, static_cast<char>(seed.mode | 1)) + scrambled.c_str());
    }
}

// One main layer of 4 x 3 tiles with two tile sets and a placed sprite, and one rectangle mask.
void MapSeeds()
{
    // The file is built front to back. Fixed records are added as zeros and patched, and each
    // offset is noted as the map's size just before its data is appended, so a block can't be
    // moved without its offset line.
    constexpr std::size_t kHeader = CTileMap::kMinHeaderSize;
    Bytes map(kHeader + CMapLayer::kRecordSize, 0);
    PutU32At(map, 0, kHeader);
    std::memcpy(&map[16], "Seed map", 8);
    PutU32At(map, 732, 1);
    PutU32At(map, 736, kHeader);
    // Taken before the mask head is added, so it points at that head and equals maskHead.
    PutU32At(map, 740, static_cast<std::uint32_t>(map.size()));
    const std::size_t maskHead = map.size();
    map.resize(maskHead + CTileMap::kMaskHeadSize, 0);
    PutU32At(map, maskHead + 8, 1);
    for (std::int32_t word : {2, 0, 100, 100, 7, 9, 10, 10, 20, 20}) {
        map.resize(map.size() + 4);
        PutU32At(map, map.size() - 4, static_cast<std::uint32_t>(word));
    }
    // From here on, offsets with r count from the start of the layer record, which lies right
    // behind the header.
    const std::size_t r = kHeader;
    PutU32At(map, r, CMapLayer::kRecordSize);
    PutU32At(map, r + 8, CMapLayer::kMain | CMapLayer::kWrapX);
    std::memcpy(&map[r + 16], "ground", 6);
    const std::int32_t words[] = {100, 100, 4, 3, 10, 20, 100, 100};
    // Fills r + 88 to r + 116 in steps of four bytes. The third and fourth words are the 4 columns
    // and 3 rows, which must agree with the 12 tiles written below.
    for (std::size_t w = 0; w < 8; ++w)
        PutU32At(map, r + 88 + 4 * w, static_cast<std::uint32_t>(words[w]));
    PutU32At(map, r + 124, 2);
    PutU32At(map, r + 128, 1);
    PutU32At(map, r + 132, static_cast<std::uint32_t>(map.size()));
    // One word for each of the 4 x 3 tiles, with the values 0, 1, 2 in turn.
    for (std::uint32_t tile = 0; tile < 12; ++tile) {
        map.resize(map.size() + 4);
        PutU32At(map, map.size() - 4, tile % 3);
    }
    PutU32At(map, r + 136, static_cast<std::uint32_t>(map.size()));
    const std::string names = "MAP_GRASS MAP_TREE";
    map.insert(map.end(), names.begin(), names.end());
    PutU32At(map, r + 140, static_cast<std::uint32_t>(map.size()));
    const std::size_t s = map.size();
    map.resize(s + CMapLayer::kSpriteRecordSize, 0);
    // The strings are packed without separators, and only the lengths in the record divide them: 3
    // for oak, 6 for Placed, 8 for MAP_TREE and 0 for the animation, 17 in all.
    const std::string strings = "oakPlacedMAP_TREE";
    // id, the lengths of name, Logic, set and animation, x, y, z, frame; hit points at 72.
    const std::uint32_t fields[][2] = {{0, 31}, {4, 3}, {8, 6}, {12, 8}, {16, 0}, {20, 120}, {24, 130}, {28, 4}, {32, 1}, {72, 5}};
    for (const auto& field : fields)
        PutU32At(map, s + field[0], field[1]);
    map.insert(map.end(), strings.begin(), strings.end());
    Seed("fuzz_tile_map", "map", map);
}

// A picture database of two pictures, one custom and one built-in.
void PictureDatabaseSeeds()
{
    // The temporary file lies directly in the output folder, which Seed would otherwise create
    // only later.
    std::filesystem::create_directories(g_out);
    const std::string path = (g_out / "picture_database.tmp").string();
    auto database = std::make_unique<CPictureDatabase>();
    const Bytes png = fixtures::PngPicture(144, 288);
    // Each step works on the file the step before left behind and the first failure stops the
    // chain. The index is written last, when both pictures are in, and the file is read back after
    // that.
    if (fixtures::MakeEmptyPictureFile(path) &&
        database->AddPicture(path.c_str(), "a.png", 0, static_cast<std::uint32_t>(png.size()), png.data(), 1) &&
        database->AddPicture(path.c_str(), "b_denver.png", 0, static_cast<std::uint32_t>(png.size()), png.data(), 2002) &&
        database->WriteIndex(path.c_str()))
        Seed("fuzz_picture_database", "two", fixtures::ReadBytes(path));
    // Removed whether or not the seed was made, so only corpus folders are left in the output.
    std::filesystem::remove(path);
}

// A board's answer of two ranks, as the service gives it and the settings file stores it.
void LeaderBoardSeeds()
{
    const std::string answer =
        "retval=ok&name[1]=Ann \\046 Bo&score[1]=500&level[1]=3&avgtime[1]=42&gameguid[1]={9-8-7-6-5-4-3-2-1-0-1}"
        "&installguid[1]={1A2B-5E6F-7A8B-9C-D-E-F-1-2-3-4}&progstart[1]=133000000000000000"
        "&gamestart[1]=133000000100000000&gameend[1]=133000000200000000&demo[1]=false"
        "&successfulpostsdaily[1]=1&successfulpostsalltime[1]=2&name[2]=Cy&score[2]=320&level[2]=2"
        "&singles[2]=4&demo[2]=true&rank[1]=7&";
    // One text serves both seeds, since its first entry has an avgtime field and its second a
    // singles field. The two first bytes differ only in bit 0.
    SeedText("fuzz_leaderboard_fields", "avgtime", std::string(1, '\x06') + answer);
    SeedText("fuzz_leaderboard_fields", "singles", std::string(1, '\x07') + answer);
}

// Whole answers of a service: plain, chunked, scrambled, an error status, a redirect.
void HttpAnswerSeeds()
{
    char letters[256];
    ScrambleText("rank[1]=3&name[1]=Ann&", letters, sizeof letters, 0);
    // The chunks of 4 and 5 bytes join to the same 9-byte retval=ok that the plain answer sends
    // with a length. The scrambled answer gives no length, so its body ends where the connection
    // closes.
    const struct {
        const char* name;
        std::string answer;
    } seeds[] = {
        {"plain", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n\r\nretval=ok"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nretv\r\n5\r\nal=ok\r\n0\r\n\r\n"},
        {"scrambled", "HTTP/1.0 200 OK\r\nConnection: close\r\n\r\naction=decrypt&data=" + std::string(letters)},
        {"error", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 5\r\n\r\nnope\n"},
        {"redirect", "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n"},
    };
    for (const auto& seed : seeds)
        SeedText("fuzz_http_answer", seed.name, std::string(1, '\x02') + seed.answer);
}

// A picture list as the service sends it, and the three picture formats' headers.
void DownloadSeeds()
{
    // The zero mode byte is made by the string constructor, because a literal starting with a zero
    // would end there when converted.
    SeedText("fuzz_download_answer", "list",
             std::string(1, '\0') + "retval=ok&get=try1.srv1.brakkel.localhost:47810/pictures/2132_seattle.png&get=h/2133.jpg&");
    platform::RasterImage image;
    image.Create(144, 288, 24);
    Bytes png, jpeg, jp2;
    image.EncodePng(png);
    image.EncodeJpeg(jpeg, 80);
    image.EncodeJpeg2000(jp2, 20);
    // The entries refer to the three vectors and do not copy them, so the vectors must be filled
    // and stay alive until the loop is done.
    const struct {
        const char* name;
        std::uint8_t mode;
        const Bytes& bytes;
    } pictures[] = {{"png", 3, png}, {"jpeg", 1, jpeg}, {"jp2", 2, jp2}};
    for (const auto& picture : pictures) {
        Bytes seed{picture.mode};
        seed.insert(seed.end(), picture.bytes.begin(), picture.bytes.end());
        Seed("fuzz_download_answer", picture.name, seed);
    }
}

// A real saved game: a seeded game of the mode played until a train stands at the station
// (the tips closed with Return, the city plate clicked away) and saved the player's way. The
// plain block the file holds; empty when no game got that far.
Bytes SavedGame(int mode, int startLevel)
{
    // Each call starts a program of its own, which lasts until the function returns; the globals
    // used below depend on it running.
    ProgramHarness harness;
    if (!harness.Start())
        return {};
    harness.RunFrames(3);
    // Mode, level and random seed are set after the start-up frames and before the start command,
    // which is only posted and takes effect in a later frame.
    g_nPlayMode = mode;
    g_nStartLevel = startLevel;
    SRand(4321);
    PostMessage(g_hMainWnd, WM_COMMAND, CMD_STARTGAME, 0);
    bool standing = false;
    // Gives up after 4000 frames, so a game that never gets a train to the station ends in an
    // empty result instead of a hang.
    for (int i = 0; i < 4000 && !standing; ++i) {
        CStateBase* current = harness.Program().states.Current();
        auto* play = dynamic_cast<CPlayScreen*>(current);
        // Return is pressed in each frame this state is current. The city plate is clicked only
        // every 30th frame, at 29, 59 and so on, which leaves the game frames to react in between.
        if (current && current->m_nId == GS_GAMEPLAY)
            harness.Press(VK_RETURN);
        else if (play && play->Phase() == PHASE_CITYPLATE && i % 30 == 29)
            harness.Click(VK_LBUTTON, 400, 300);
        harness.RunFrames(1);
        // Fetched again because the frame just run may have changed the screen, and the earlier
        // pointer may no longer be valid.
        play = dynamic_cast<CPlayScreen*>(harness.Program().states.Current());
        standing = play && play->Phase() == PHASE_PLAYING && g_TrackLayout.AnyTrainInState(TRAINSTATE_ATSTATION);
    }
    if (!standing)
        return {};
    harness.RunFrames(20);
    PostMessage(g_hMainWnd, WM_COMMAND, CMD_SAVEANDQUIT, 0);
    // The save command is posted as well, so frames must run before the file can be read.
    harness.RunFrames(3);
    std::vector<std::uint8_t> file;
    Bytes plain(kSaveFileSize);
    std::size_t n = 0;
    if (!ReadWholeFile(g_pGameApp->SaveFilePath(mode), file, kSaveFileSize) ||
        !ParseSaveFile(file, mode, plain.data(), plain.size(), &n))
        return {};
    // The buffer was sized for the largest file; n is the length that was really decoded.
    plain.resize(n);
    return plain;
}

// Saved games of each mode, at the first level and at a late one with three trains; the seed
// is the mode byte and the block.
void SaveBlockSeeds()
{
    struct Game {
        int mode, startLevel;
        const char* name;
    };
    for (const Game& game : {Game{PLAYMODE_SCENIC, 1, "scenic_level1"}, Game{PLAYMODE_QUORVIK, 1, "quorvik_level1"},
                             Game{PLAYMODE_SCENIC, 28, "scenic_level28"}, Game{PLAYMODE_QUORVIK, 28, "quorvik_level28"}}) {
        const Bytes plain = SavedGame(game.mode, game.startLevel);
        // An empty block means the game never reached the station or its file could not be read.
        // The program stops with status 1 here, so a corpus is not left short unnoticed.
        if (plain.empty()) {
            std::fprintf(stderr, "no saved game of %s\n", game.name);
            std::exit(1);
        }
        // Bit 0 of this byte is what fuzz_save_block reads to choose the mode, so the two must
        // agree.
        Seed("fuzz_save_block", game.name, Prefixed(game.mode == PLAYMODE_QUORVIK ? 1 : 0, plain));
    }
}

// Image files a player might import, a little larger than the smallest the import takes; the
// first byte is the name ending's index (and the preview's car size above it).
void ImportSeeds()
{
    const platform::RasterImage wide = fixtures::MakeTestPicture(90, 40);
    const platform::RasterImage tall = fixtures::MakeTestPicture(36, 70);
    Bytes png, jpg, jp2;
    wide.EncodePng(png);
    tall.EncodeJpeg(jpg, 75);
    wide.EncodeJpeg2000(jp2);
    Seed("fuzz_picture_import", "bmp", Prefixed(0, fixtures::MakeBmp(40, 33, 24)));
    Seed("fuzz_picture_import", "gif", Prefixed(1 | 1 << 3, fixtures::MakeGif(40, 33)));
    Seed("fuzz_picture_import", "jpg", Prefixed(2, jpg));
    Seed("fuzz_picture_import", "png", Prefixed(3 | 1 << 3, png));
    Seed("fuzz_picture_import", "tga", Prefixed(4 | 2 << 3, fixtures::MakeTga(tall, true, false)));
    Seed("fuzz_picture_import", "pcx", Prefixed(5 | 3 << 3, fixtures::MakePcx(wide, 3)));
    Seed("fuzz_picture_import", "jp2", Prefixed(6, jp2));
}

// The desktop's folder list as its own tool writes it (the program only reads it).
void UserDirsSeeds()
{
    SeedText("fuzz_user_dirs", "list",
             "# This file is written by xdg-user-dirs-update\n"
             "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    SeedText("fuzz_user_dirs", "absolute", "XDG_PICTURES_DIR=\"/dev/shm\"\n");
}

// A settings file as the program leaves it: every key written, the start-up options and a home
// table of each mode with a score in it.
void SettingsSeeds()
{
    const std::filesystem::path path = g_out / "settings.ini";
    CGameSettings settings;
    CSettingsLinks links;
    links.loadHomeScores = &LoadHomeScoreTables;
    links.saveHomeScores = &SaveHomeScoreTables;
    settings.Load(path.c_str(), links);
    settings.m_nMaxLevel = 12;
    settings.m_sHighScoreDefaultName = "Ann";
    settings.m_nLastDownloadTime = 1700000000;
    for (int board = kHomeBoards; board < kHomeBoards + 2; ++board)
        g_aHighScoreBoards[board].AddEntry("Ann", 500 + board, 3, 42, "{9-8-7-6-5-4-3-2-1-0-1}",
                                           settings.m_sAppGuid.c_str(), 133000000000000000, 133000000100000000,
                                           133000000200000000, false, 1, 2);
    CSettingsShutdownState state;
    state.bRootValid = true;
    if (!settings.Save(path.c_str(), state, links)) {
        std::fprintf(stderr, "cannot write the settings seed\n");
        std::exit(1);
    }
    SaveStartupOptions(CStartupOptions{}, path.c_str());
    Bytes file;
    if (!ReadWholeFile(path, file, 1 << 20)) {
        std::fprintf(stderr, "cannot read the settings seed\n");
        std::exit(1);
    }
    std::filesystem::remove(path);
    Seed("fuzz_settings", "settings", file);
}

}  // namespace

// Caches that system libraries keep for the life of the process are not our leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds OUTDIR\n");
        return 2;
    }
    g_out = argv[1];
    // The saved games come from a program that runs headless, without a sound card.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("BRAKKEL_HEADLESS", "1", 1);
    ArchiveSeeds();
    PictureSeeds();
    ScriptSeeds();
    SoundSeeds();
    SpriteSeeds();
    GameSeeds();
    TrainSeeds();
    TextSeeds();
    MapSeeds();
    ServerSeeds();
    PictureDatabaseSeeds();
    LeaderBoardSeeds();
    HttpAnswerSeeds();
    DownloadSeeds();
    SaveBlockSeeds();
    SettingsSeeds();
    ImportSeeds();
    UserDirsSeeds();
    return 0;
}
