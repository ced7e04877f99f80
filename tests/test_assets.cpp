// The generated asset tree against its manifest: every entry exists with its type, frames and
// size; pictures decode with a hard colour key; sounds carry an exact ORIGSIZE; every name the
// program asks for is there; and generating again gives the same bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/imaging.h"
#include "rez/Decoders.h"
#include "rez/RezArchive.h"
#include "tools/assetgen/manifest.h"

namespace fs = std::filesystem;
using assetgen::Entry;

namespace {

// Two parents up from this source: tests/test_assets.cpp gives tests, then the repository root.
// The result is only as absolute as the path the compiler was given in __FILE__.
const fs::path kRepo = fs::path(__FILE__).parent_path().parent_path();
// The build must define this macro as the folder of the built tools. The generated tree and
// archive are looked up beside that folder, so kTools has to be initialised before the constants
// below that derive from it.
const fs::path kTools = BRAKKEL_TEST_TOOLS_DIR;
const fs::path kTree = kTools.parent_path() / "assets" / "tree";
const fs::path kManifest = kRepo / "assets" / "manifest.txt";
const fs::path kGenerator = kTools / "assetgen" / "assetgen";
const fs::path kArchive = kTools.parent_path() / "assets" / "BRAKKEL.rez";
const fs::path kRezTool = kTools / "rez" / "rez";

// A file that cannot be opened gives an empty vector and no error, so callers notice it through
// their own size, header or equality checks.
std::vector<unsigned char> ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // The braces still choose the range constructor, because stream iterators do not convert to
    // unsigned char.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AssetTree : public ::testing::Test {
protected:
    // Googletest calls this once before the first test of the suite, so the manifest is parsed a
    // single time and the tests share the list as read-only data.
    static void SetUpTestSuite()
    {
        std::string error;
        // Starts from an empty list, so that a repeated run of the suite in one process cannot
        // leave earlier entries in front of the new ones.
        s_entries.clear();
        ASSERT_TRUE(assetgen::LoadManifest(kManifest.string(), s_entries, error)) << error;
    }
    static std::vector<Entry> s_entries;
};
std::vector<Entry> AssetTree::s_entries;

// The files an entry stands for, with the frame size each must have (0 x 0 for non-images).
struct Expected {
    // Relative to the root of the tree, so the same value can be joined to kTree, compared with a
    // directory listing or turned into an archive path.
    fs::path file;
    int frame, width, height;
};
// The one place that maps a manifest entry to file names; the tests go through it to find their
// files. A set gives one file per frame, and any other kind gives exactly one, which is why
// callers may index [0] for sounds, music and animations.
std::vector<Expected> FilesOf(const Entry& e)
{
    std::vector<Expected> out;
    if (e.kind == "set") {
        for (int f : e.frames) {
            int w, h;
            // The size is asked for frame by frame, because the frames of one set need not be
            // equally large. FrameSize has to write both values, as they start uninitialised.
            e.FrameSize(f, w, h);
            out.push_back({fs::path(e.path) / (e.FrameName(f) + ".PNG"), f, w, h});
        }
    } else if (e.kind == "screen") {
        out.push_back({fs::path(e.Folder()) / (e.Name() + ".PNG"), 0, e.width, e.height});
    } else {
        // Whatever is neither a set, a screen nor an animation ends up here as an Ogg file, so
        // sound and music share this branch. A new kind with another extension needs a branch of
        // its own above.
        out.push_back({fs::path(e.Folder()) / (e.Name() + (e.kind == "ani" ? ".ANI" : ".OGG")), 0, 0, 0});
    }
    return out;
}

// The archive's name rules: upper-case letters, digits and '-', at most 23 characters.
bool ValidName(const std::string& name)
{
    // The length is that of a single path component; the length of the whole path is checked
    // separately by the caller.
    if (name.empty() || name.size() > 23) return false;
    // Plain range comparisons keep the result independent of the locale. Lower-case letters, '_'
    // and '.' are refused, so a stem must be passed without its extension.
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

// Frame number as the image loaders take it: the number at the first digit of the name.
int FrameNumberOf(const std::string& name)
{
    // The first run of digits counts, not the last: "TILE12" gives 12, but "BOMB3-07" gives 3. A
    // name without digits counts as frame 0.
    size_t i = name.find_first_of("0123456789");
    return i == std::string::npos ? 0 : std::atoi(name.c_str() + i);
}

// Checks the names as well as the files, since a name outside the archive's rules would exist on
// disk and still not be usable there.
TEST_F(AssetTree, EveryEntryExistsWithValidNames)
{
    // With an empty list the loops below would run zero times and the test would pass without
    // checking anything.
    ASSERT_FALSE(s_entries.empty());
    for (const Entry& e : s_entries)
        for (const Expected& x : FilesOf(e)) {
            EXPECT_TRUE(fs::is_regular_file(kTree / x.file)) << x.file << " (manifest line " << e.line << ")";
            std::string full;
            // Rebuilds the folder as the archive spells it, each component followed by a
            // backslash. For GAME/IMAGES/ERASE/01.PNG this gives "GAME\IMAGES\ERASE\", which is 18
            // characters.
            for (auto& part : x.file.parent_path()) {
                EXPECT_TRUE(ValidName(part.string())) << part << " in " << x.file;
                full += part.string() + "\\";
            }
            std::string stem = x.file.stem().string();
            EXPECT_TRUE(ValidName(stem)) << x.file;
            // The limit covers folder, separators and stem but not the extension, which the
            // archive keeps as the entry's type. In the example above it is 18 + 2 = 20
            // characters.
            EXPECT_LE((full + stem).size(), 59u) << x.file;
            // Only the frames of a set are numbered. A screen called FRAME01 would read as 1 here,
            // while its expected frame is 0.
            if (e.kind == "set") {
                EXPECT_EQ(FrameNumberOf(stem), x.frame) << x.file;
            }
        }
}

// The reverse of the previous test: it walks the disk and looks each file up in the manifest,
// which finds leftovers that a walk over the manifest cannot see.
TEST_F(AssetTree, TreeHoldsNothingBeyondTheManifest)
{
    std::set<fs::path> expected;
    // insert reports false in second when the path is already in the set, so two entries that
    // would write the same file are caught here.
    for (const Entry& e : s_entries)
        for (const Expected& x : FilesOf(e)) EXPECT_TRUE(expected.insert(x.file).second) << "listed twice: " << x.file;
    for (auto& it : fs::recursive_directory_iterator(kTree))
        if (it.is_regular_file()) {
            // The path is made relative to kTree to bring it into the form FilesOf returns; an
            // absolute path would never match. Directories are passed over, so an empty folder
            // does not fail the test.
            EXPECT_TRUE(expected.count(fs::relative(it.path(), kTree))) << it.path();
        }
}

// Pictures: 24-bit PNG of the manifest's size; transparent images use exact magenta with hard
// edges (no pixel blended between the key and a colour).
TEST_F(AssetTree, PicturesDecodeAtTheirSizeWithAHardKey)
{
    for (const Entry& e : s_entries) {
        // The other kinds hold no pixels and have an expected size of 0 x 0.
        if (e.kind != "set" && e.kind != "screen") continue;
        for (const Expected& x : FilesOf(e)) {
            std::vector<unsigned char> bytes = ReadAll(kTree / x.file);
            // A PNG begins with an 8-byte signature and a 25-byte IHDR chunk, 33 bytes together.
            // The check is fatal because the fixed indexes below read inside that range.
            ASSERT_GT(bytes.size(), 33u) << x.file;
            // In the IHDR chunk the width is at offset 16 and the height at 20, so the bit depth
            // is byte 24 and the colour type byte 25. They are read from the file itself because
            // they describe how the picture is stored, not how the decoder presents it.
            EXPECT_EQ(bytes[24], 8) << "bit depth " << x.file;
            EXPECT_EQ(bytes[25], 2) << "colour type (RGB) " << x.file;
            platform::RasterImage img;
            ASSERT_TRUE(img.Decode(bytes.data(), bytes.size(), platform::kImagePng)) << x.file;
            EXPECT_EQ(img.Width(), x.width) << x.file;
            EXPECT_EQ(img.Height(), x.height) << x.file;
            // The pixels are counted first and judged once per picture, so a bad image gives one
            // message with a number and not thousands.
            int blended = 0;
            for (int y = 0; y < img.Height(); ++y)
                for (int px = 0; px < img.Width(); ++px) {
                    platform::Rgb c = img.GetPixel(px, y);
                    bool key = c.r == 255 && c.g == 0 && c.b == 255;
                    // Counts colours close to the key but not equal to it: (250, 10, 250) counts,
                    // (255, 0, 255) is the key itself, and (200, 0, 255) is outside the range. A
                    // colour drawn on purpose inside this range would count too, so the artwork
                    // has to keep away from it.
                    if (!key && c.r > 200 && c.b > 200 && c.g < 40) ++blended;
                }
            EXPECT_EQ(blended, 0) << "pixels blended into the key in " << x.file;
        }
    }
}

// Ogg Vorbis: reads the identification and comment headers from the first pages.
struct OggInfo {
    int channels = 0;
    long rate = 0;
    // Length of the decoded sound in bytes of 16-bit PCM, over all channels. It stays -1 when the
    // tag is missing, which callers must check because ReadOggHeaders still returns true then.
    long origSize = -1;
};
// Strips the page framing, joins the page bodies and reads the fields from the joined bytes. It
// does not split the bytes into packets: the identification header comes first in a Vorbis stream,
// and the comment is found by a text search.
bool ReadOggHeaders(const std::vector<unsigned char>& d, OggInfo& info)
{
    std::vector<unsigned char> packets;  // the bodies of the first pages, enough for both headers
    size_t pos = 0;
    // An Ogg page starts with a fixed header of 27 bytes, whose last byte is the number of
    // segments. The loop ends after three pages or when too little is left for another header.
    for (int page = 0; page < 3 && pos + 27 <= d.size(); ++page) {
        if (std::memcmp(&d[pos], "OggS", 4) != 0) return false;
        size_t segments = d[pos + 26], body = 0;
        if (pos + 27 + segments > d.size()) return false;
        // The segment table follows the header, one length byte per segment, and the body is as
        // long as their sum. A first page with one segment of 30 bytes therefore takes 27 + 1 + 30
        // = 58 bytes, and the next page starts at offset 58.
        for (size_t s = 0; s < segments; ++s) body += d[pos + 27 + s];
        size_t start = pos + 27 + segments;
        // A body that would run past the end means a truncated file. This has to be known before
        // the copy below forms its iterators.
        if (start + body > d.size()) return false;
        packets.insert(packets.end(), d.begin() + static_cast<long>(start), d.begin() + static_cast<long>(start + body));
        pos = start + body;
    }
    // The identification header is 30 bytes: packet type 1, the word "vorbis", a four-byte
    // version, then the channel count at offset 11 and the rate at 12. The size test comes first
    // because it protects the fixed indexes.
    if (packets.size() < 30 || packets[0] != 1 || std::memcmp(&packets[1], "vorbis", 6) != 0) return false;
    info.channels = packets[11];
    // The rate is little-endian: 44100 is stored as 44 AC 00 00 in hexadecimal and read as 0x44 +
    // 0xAC00.
    info.rate = packets[12] | (packets[13] << 8) | (packets[14] << 16) | (static_cast<long>(packets[15]) << 24);
    // Built from a range, so zero bytes in the data do not end the string. Because the page
    // headers are gone, a tag split across two pages is still found in one piece.
    std::string all(packets.begin(), packets.end());
    size_t at = all.find("ORIGSIZE=");
    // Skips the 9 characters of "ORIGSIZE="; atol then stops at the first byte that is not a
    // digit.
    if (at != std::string::npos) info.origSize = std::atol(all.c_str() + at + 9);
    return true;
}

TEST_F(AssetTree, SoundsAnnounceTheirSizeAndMusicRunsHalfAMinuteToAMinute)
{
    for (const Entry& e : s_entries) {
        if (e.kind != "sound" && e.kind != "music") continue;
        fs::path file = kTree / FilesOf(e)[0].file;
        OggInfo info;
        ASSERT_TRUE(ReadOggHeaders(ReadAll(file), info)) << file;
        // Also catches a missing tag, which leaves -1.
        ASSERT_GT(info.origSize, 0) << file;
        // The length must be a whole number of sample frames, two bytes per channel: a multiple of
        // 2 for mono and of 4 for stereo.
        EXPECT_EQ(info.origSize % (2 * info.channels), 0) << file;
        // Bytes divided by bytes per second. Stereo at 44100 Hz uses 2 * 2 * 44100 = 176400 bytes
        // a second, so 5292000 bytes are exactly the 30 seconds that music must reach.
        double seconds = static_cast<double>(info.origSize) / (2.0 * info.channels * info.rate);
        if (e.kind == "music") {
            EXPECT_GE(seconds, 30.0) << file;
            EXPECT_LE(seconds, 60.0) << file;
        } else {
            EXPECT_LE(seconds, 6.0) << "a sound effect stays short: " << file;
        }
    }
}

// The generator's verify decodes every Ogg track to the end and compares it with ORIGSIZE.
TEST_F(AssetTree, OggTracksDecodeToExactlyTheirOrigSize)
{
    std::string command = kGenerator.string() + " verify " + kManifest.string() + " " + kTree.string();
    // Any status but 0 fails, including the shell's own when it cannot start the tool, so a
    // missing generator does not pass as a successful check.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// Without its fonts the generator would draw every letter in some other face: it refuses.
TEST(AssetGenerator, RefusesToDrawWithoutItsFonts)
{
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("brakkel-nofonts-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before the generator reads it. The configuration names no font folder, which leaves
    // Fontconfig without fonts.
    std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    // The variable is set for this one command and does not reach later tests. The error output
    // goes to a file so that its text can be examined below.
    const std::string command = "FONTCONFIG_FILE=" + (dir / "fonts.conf").string() + " " + kGenerator.string() + " generate " +
                                kManifest.string() + " " + (dir / "tree").string() + " 2>" + (dir / "err").string();
    EXPECT_NE(std::system(command.c_str()), 0) << command;
    std::ifstream err(dir / "err");
    // The extra parentheses around the first iterator are needed; without them this line would
    // declare a function.
    const std::string said((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    // A failing status alone could come from any error, so the message must show that the fonts
    // were the reason.
    EXPECT_NE(said.find("is not installed"), std::string::npos) << said;
    // The refusal has to come before the first output: not even an empty tree may be left.
    EXPECT_FALSE(fs::exists(dir / "tree"));
    fs::remove_all(dir);
}

TEST_F(AssetTree, AnimationsHaveTheirHeaderAndRecords)
{
    for (const Entry& e : s_entries) {
        if (e.kind != "ani") continue;
        std::vector<unsigned char> d = ReadAll(kTree / FilesOf(e)[0].file);
        // 52 is the 32-byte header plus one 20-byte record, the smallest file accepted here. The
        // check is fatal because the reads at offsets 0 and 12 depend on it.
        ASSERT_GE(d.size(), 52u) << e.path;
        // Reads four bytes as a little-endian number. The bytes are promoted to int, so the result
        // is signed and a count with the top bit set fails the check for at least one record.
        auto u32 = [&](size_t at) { return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (d[at + 3] << 24); };
        EXPECT_EQ(u32(0), 32) << e.path;
        int records = u32(12);
        EXPECT_GE(records, 1) << e.path;
        // With nothing after the records, the count fixes the file size exactly: 10 records give
        // 32 + 200 = 232 bytes.
        EXPECT_EQ(d.size(), 32u + 20u * records) << e.path;  // no sound lists in these
    }
}

// Asset names as the program builds them: the screen's prefix and the folder path below its
// IMAGES, SOUNDS or ANIS folder joined with "_".
std::set<std::string> ProgramNames(const std::vector<Entry>& entries)
{
    // A set loses the kind of each asset: an image and a sound whose paths differ only in IMAGES
    // or SOUNDS become one name. Finding a name therefore shows that an asset exists, not which
    // type it has.
    std::set<std::string> names;
    for (const Entry& e : entries) {
        std::vector<std::string> parts;
        // A set is asked for by its folder, which is the whole entry path. A single file is asked
        // for by its folder plus its name without extension.
        std::string path = e.kind == "set" ? e.path : e.Folder() + "/" + e.Name();
        std::stringstream ss(path);
        for (std::string p; std::getline(ss, p, '/');) parts.push_back(p);
        std::string name = parts[0];
        // The second component is dropped only if it is one of the three type folders and
        // something follows it. GAME/IMAGES/BUTTONS/OK becomes GAME_BUTTONS_OK, while
        // TITLE/SCREENS/TITLE keeps its middle part and becomes TITLE_SCREENS_TITLE.
        size_t from = (parts.size() > 2 && (parts[1] == "IMAGES" || parts[1] == "SOUNDS" || parts[1] == "ANIS")) ? 2 : 1;
        for (size_t i = from; i < parts.size(); ++i) name += "_" + parts[i];
        names.insert(name);
    }
    return names;
}

TEST_F(AssetTree, EveryNameTheProgramAsksForExists)
{
    std::set<std::string> have = ProgramNames(s_entries);
    // Written out by hand and not derived from the manifest, so an entry removed there is missed
    // here. Some numbered series are represented by their two ends, such as CITY01 and CITY30 or
    // LEVEL_BUTTONS_1 and LEVEL_BUTTONS_90.
    const char* wanted[] = {
        // buttons and dialogs
        "GAME_BUTTONS_OK", "GAME_BUTTONS_CANCEL", "GAME_BUTTONS_YES", "GAME_BUTTONS_NO", "GAME_BUTTONS_DLGNOTHANKS",
        "GAME_BUTTONS_DLGSUBMIT", "GAME_BUTTONS_MENU", "GAME_BUTTONS_HELP", "GAME_BUTTONS_PLAYMINIMIZE",
        "GAME_BUTTONS_PLAYCLOSE", "GAME_BUTTONS_RESUMEGAME", "GAME_BUTTONS_SAVEGAME", "GAME_BUTTONS_OPTIONS",
        "GAME_BUTTONS_ENDGAME", "GAME_BUTTONS_EXITTOWINDOWS", "GAME_BUTTONS_SCENICPLAY", "GAME_BUTTONS_QUORVIKPLAY",
        "GAME_BUTTONS_TIPSRESUME", "GAME_BUTTONS_TIPSNEXT", "GAME_BUTTONS_TIPSDISABLE", "GAME_BUTTONS_ADDCUSTOMPICTURE",
        "GAME_BUTTONS_CLEARCUSTOMPICTURES", "GAME_BUTTONS_CLEARHIGHSCORES", "GAME_BUTTONS_CITIES_CITY01",
        "GAME_BUTTONS_CITIES_CITY30", "GAME_CHECKBOXES", "GAME_SLIDERKNOB", "GAME_MESSAGEBOXES",
        "GAME_MESSAGEBOXHEADERS_DEFAULT", "GAME_MESSAGEBOXHEADERS_ENDCONFIRMATION",
        "GAME_MESSAGEBOXHEADERS_QUITCONFIRMATION", "GAME_MESSAGEBOXHEADERS_HIGHSCORES",
        "GAME_MESSAGEBOXHEADERS_PICTURES", "GAME_WORKING", "GAME_WORKING_ANIMATION", "GAME_TIPS", "GAME_TIPS_SCENIC",
        "GAME_TIPS_QUORVIK",
        // play screen
        "GAME_NUMBERS_SINGLES", "GAME_NUMBERS_SCORE", "GAME_NUMBERS_LEVEL", "GAME_NUMBERS_TIMER",
        "GAME_NUMBERS_AVGTIMER", "GAME_NUMBERS_TRAINCARS", "GAME_NUMBERS_PIECEPOINTS", "GAME_NUMBERS_COMBOPOINTS",
        "GAME_NUMBERS_ENDLEVEL", "GAME_NUMBERS_BONUS", "GAME_NUMBERS_COUNTUPBONUS", "GAME_NUMBERS_BONUSTIMERGOLD",
        "GAME_NUMBERS_BONUSTIMERALPHA", "GAME_NUMBERS_BONUSTIMERRED", "GAME_NUMBERS_PICTURESDOWNLOADED", "GAME_ERASE",
        "GAME_METERS_SINGLE", "GAME_POPUPS", "GAME_SPECIALFX_BLUESTAR", "GAME_SPECIALFX_RAINDROPS",
        "GAME_SPECIALFX_SNOWFLAKES", "GAME_FIREWORKS_F", "GAME_FIREWORKS_L", "GAME_FIREWORKS_I", "GAME_FIREWORKS_P",
        "GAME_FIREWORKS_F_BREAKUP01", "GAME_CARGODOOR", "GAME_WIPERS", "GAME_ROWPACK", "GAME_PICTURES_COVERS",
        "GAME_POWERUPS_TIMEBONUS5", "GAME_POWERUPS_TIMEBONUS10", "GAME_POWERUPS_TIMEBONUS15", "GAME_POWERUPS_ROWFILL",
        "GAME_POWERUPS_COLFILL", "GAME_POWERUPS_COWFILL", "GAME_POWERUPS_SINGLE1", "GAME_POWERUPS_SINGLE2",
        "GAME_POWERUPS_SINGLE3", "GAME_POWERUPS_MULTIPLIER2", "GAME_POWERUPS_MULTIPLIER3", "GAME_POWERUPS_MULTIPLIER4",
        "GAME_POWERUPS_BOMB3", "GAME_POWERUPS_BOMB4", "GAME_POWERUPS_BOMB5",
        // signs
        "GAME_SIGNS_GAMEOVER", "GAME_SIGNS_GAMEOVER_DROPSHADOW", "GAME_SIGNS_LEVELUP", "GAME_SIGNS_MULTI",
        "GAME_SIGNS_TRAINADVANCE", "GAME_SIGNS_FILLCAR", "GAME_SIGNS_BONUSROUND_HORZ", "GAME_SIGNS_BONUSROUND_HORZ_ALPHA",
        "GAME_SIGNS_BONUSROUND_VERT", "GAME_SIGNS_BONUSROUND_VERT_ALPHA", "GAME_SIGNS_CITYCLICKTOCONTINUE",
        "GAME_SIGNS_CITYCLICKTOCONTINUE_DROPSHADOW", "GAME_TIMERSIGN", "GAME_SCENIC_ENDLEVEL",
        "GAME_SCENIC_ENDLEVEL_DROPSHADOW", "GAME_QUORVIK_ENDLEVEL", "GAME_QUORVIK_ENDLEVEL_DROPSHADOW",
        "GAME_QUORVIK_ENDLEVEL_CLICKTOCONTINUE", "GAME_QUORVIK_ENDLEVEL_PASSED", "GAME_QUORVIK_ENDLEVEL_FAILED",
        "GAME_QUORVIK_ENDLEVEL_SKILLBONUS", "GAME_QUORVIK_PENALTY", "GAME_BONUS", "GAME_BONUS_DROPSHADOW",
        "GAME_CITYSIGNS", "GAME_CITYPLATES", "GAME_CITYPLATES_DROPSHADOW",
        // layout and trains
        "GAME_LAYOUTS_COMMON_TRACKS", "GAME_LAYOUTS_COMMON_TRACKLIGHTS", "GAME_LAYOUTS_COMMON_TRACKSIGNS",
        "GAME_LAYOUTS_COMMON_TRACKTIMER", "GAME_LAYOUTS_COMMON_COVERS", "GAME_TRAINS_NORTH_ENGINE",
        "GAME_TRAINS_NORTH_CABOOSE", "GAME_TRAINS_NORTH_CARS", "GAME_TRAINS_NORTH_BOX", "GAME_TRAINS_NORTH_BONUS",
        "GAME_TRAINS_EAST_ENGINE", "GAME_TRAINS_EAST_CABOOSE", "GAME_TRAINS_EAST_CARS", "GAME_TRAINS_EAST_BOX",
        "GAME_TRAINS_EAST_BONUS", "GAME_TRAINS_WEST_ENGINE", "GAME_TRAINS_WEST_CABOOSE", "GAME_TRAINS_WEST_CARS",
        "GAME_TRAINS_WEST_BOX", "GAME_TRAINS_WEST_BONUS",
        // screens
        "TITLE_BUTTONS_PLAY", "TITLE_BUTTONS_NEWGAME", "TITLE_BUTTONS_RESUMESAVEDGAME", "TITLE_BUTTONS_HIGHSCORES",
        "TITLE_BUTTONS_OPTIONS", "TITLE_BUTTONS_EXIT", "TITLE_BUTTONS_CUSTOMPICTURES", "TITLE_SCREENS_TITLE",
        "LOADING_SCREENS_LOADING", "LOGO_SCREENS_LOGO", "LOGO2_SCREENS_LOGO2", "LOGO_BALL", "LOGO_STAR", "LOGO_URL",
        "SCORES_BACKGROUNDS", "SCORES_SCOREPANELS", "SCORES_TABHIGHLIGHTS", "SCORES_BUTTONS_MAINMENU",
        "LOAD_BUTTONS_SCENIC", "LOAD_BUTTONS_QUORVIK", "LEVEL_DIALOG", "LEVEL_BUTTONS_1", "LEVEL_BUTTONS_90",
        "CREATE_SCREENS_FRAME01", "CREATE_SCREENS_FRAME02", "CREATE_BUTTONS_PREV", "CREATE_BUTTONS_REMOVE",
        "CREATE_BUTTONS_NEXT", "CREATE_BUTTONS_ADDCUSTOMPICTURE", "CREATE_BUTTONS_CLEARCUSTOMPICTURES",
        "CREATE_BUTTONS_MENU", "CREATE_BUTTONS_HELP", "CREATE_BUTTONS_VERTTRAIN", "CREATE_BUTTONS_JUMBOVERTTRAIN",
        "CREATE_BUTTONS_HORZTRAIN", "CREATE_BUTTONS_JUMBOHORZTRAIN", "CREATE_BUTTONS_ADJUSTLEFT",
        "CREATE_BUTTONS_ADJUSTRIGHT", "CREATE_BUTTONS_ADJUSTUP", "CREATE_BUTTONS_ADJUSTDOWN", "CREATE_BUTTONS_OK",
        "CREATE_BUTTONS_CANCEL", "CREATE_ERASE", "CREATE_CARS", "CREATE_BLANKS", "CREATE_SIGNS",
        "CREATE_NUMBERS_TOTALCUSTOM", "CREATE_NUMBERS_PICTURE",
        // sounds, music and animations
        "LOGO_DRUMS", "LOGO_SYMBAL", "GAME_BUTTONCLICK", "GAME_TICK", "GAME_BADCLICK", "GAME_DIALOGPOPUP",
        "GAME_GAMEPLAYTIP", "GAME_CHEAT", "GAME_LEVELCHANGE", "GAME_TRAINWHISTLE", "GAME_TRAINSTOPPING",
        "GAME_TRAINDEPARTING", "GAME_TRAINLOADINGDONEWHISTLE", "GAME_TRAINSTARTING", "GAME_TRAINSTARTINGHORZ",
        "GAME_TRAINLIGHTSARRIVING", "GAME_TRAINARRIVING1", "GAME_TRAINARRIVING5", "GAME_PIECEPICKUP",
        "GAME_PIECEPICKUPSINGLE", "GAME_PIECEPLACEINGRID", "GAME_PIECEDROPINRETURN", "GAME_PIECEROTATE",
        "GAME_PIECEEXPLODE", "GAME_PIECEBELTSTOP", "GAME_CARGODOOROPEN", "GAME_CARGODOORCLOSE", "GAME_CARGODOORSHUT",
        "GAME_TIMERPENALTY", "GAME_MULTIPLIER", "GAME_SINGLEPIECEAWARDED", "GAME_LEVELPASS", "GAME_LEVELFAIL",
        "GAME_CLICKOUT", "GAME_SIGNDROPIN", "GAME_SIGNDROPOUT", "GAME_SIGNDROPSTOP", "GAME_NUMBERCOUNTERTICK",
        "GAME_NUMBERCOUNTERSPLASH", "GAME_BONUSDIDBAD", "GAME_BONUSDIDGOOD", "GAME_BONUSDIDPERFECT",
        "GAME_CITYPLATEINTRO", "GAME_CITYPLATEOUTRO", "GAME_CITYCLICKTOCONTINUE", "GAME_CITYSELECTINTRO",
        "GAME_CITYSELECTOUTRO", "GAME_SCENICMODESELECTED", "GAME_QUORVIKMODESELECTED", "GAME_BONUSSIGNFLYIN",
        "GAME_BONUSSIGNFLYSTOP", "GAME_BONUSTIMERAPPEAR", "GAME_BONUSTIMERCOUNTUP", "GAME_BONUSTIMERCOUNTUPSTOP",
        "GAME_BONUSLEVELSTART", "GAME_BONUSTIMEREXPIRED", "GAME_GAMEOVER", "GAME_TIMEBONUS", "GAME_BELTBOMB",
        "GAME_ROWPACK1", "GAME_ROWPACK4", "GAME_TICTOC", "GAME_BELTFULLWARNING", "MUSIC_TITLE", "MUSIC_PLAY1",
        "MUSIC_PLAY5", "GAME_CYCLE100", "GAME_CYCLE50", "GAME_FORWARD50", "GAME_LETTERSPIN", "GAME_LIGHTSOFF",
        "GAME_LIGHTSFLASH", "GAME_LIGHTSREDON", "GAME_LIGHTSGREENON", "GAME_BONUSFLOAT",
    };
    // The check does not stop at the first gap, so one run lists all the missing names.
    for (const char* name : wanted) EXPECT_TRUE(have.count(name)) << name;
    const char* pieces[] = {"BLOCKER", "SINGLE", "SQUARE", "TRIPLE", "LONG", "DOUBLE", "CORNER", "MIDDLE",
                            "LSHAPE", "LSHAPER", "ZIGZAG", "ZAGZIG", "PLUS", "SSHAPE", "CSHAPE", "ZSHAPE",
                            "BOXTABL", "BOXTABR", "CROSS", "LARGECORNER", "LARGEL", "TSHAPE"};
    // Each shape needs each of its variants, which makes 22 * 5 = 110 names, for example
    // GAME_PIECES_PLUS_SEL.
    for (const char* kind : pieces)
        for (const char* variant : {"", "_SEL", "_ALPHA", "_SPLASH", "_PACK"})
            EXPECT_TRUE(have.count(std::string("GAME_PIECES_") + kind + variant)) << kind << variant;
    // Six terrains with four parts each give 24 names, for example GAME_LAYOUTS_SNOW_TILES.
    for (const char* terrain : {"GRASS", "DIRT", "SNOW", "WHEAT", "SAND", "BLACKTOP"})
        for (const char* part : {"TILES", "BORDERS", "TRACKSVERT", "TRACKSHORZ"})
            EXPECT_TRUE(have.count(std::string("GAME_LAYOUTS_") + terrain + "_" + part)) << terrain << part;
}

// The packed archive that is linked into the program, read with the program's own reader and
// decoders: every entry of the manifest is there under its path and type, pictures decode at
// their size and sounds to their announced length.
TEST_F(AssetTree, PackedArchiveHoldsEveryEntryAndItDecodes)
{
    // Declared before the archive so that it is destroyed after it, because the reader is given a
    // bare pointer into this buffer.
    std::vector<unsigned char> image = ReadAll(kArchive);
    CRezArchive archive;
    ASSERT_TRUE(archive.Open(image.data(), image.size())) << kArchive;
    for (const Entry& e : s_entries) {
        for (const Expected& x : FilesOf(e)) {
            // The archive looks entries up by a backslash path without extension and passes the
            // type separately: GAME/IMAGES/ERASE/01.PNG becomes "GAME\IMAGES\ERASE\01" with the
            // type PNG.
            std::string path = x.file.parent_path().string() + "\\" + x.file.stem().string();
            std::replace(path.begin(), path.end(), '/', '\\');
            std::string ext = x.file.extension().string().substr(1);
            CRezEntry* entry = archive.FindEntry(path.c_str(), MakeRezType(ext));
            // Fatal, because the entry is dereferenced right below.
            ASSERT_NE(entry, nullptr) << path << " " << ext;
            const std::uint8_t* data = entry->GetData();
            ASSERT_NE(data, nullptr) << path;
            // Pictures and sounds are decoded as well; an animation is only required to be found
            // and to have data.
            if (ext == "PNG") {
                platform::RasterImage picture;
                EXPECT_TRUE(picture.Decode(data, entry->GetSize(), platform::kImagePng)) << path;
                EXPECT_EQ(picture.Width(), x.width) << path;
                EXPECT_EQ(picture.Height(), x.height) << path;
                EXPECT_EQ(picture.BitsPerPixel(), 24) << path;
            } else if (ext == "OGG") {
                OggInfo info;
                // The header fields are read here independently of the program's decoder, so the
                // comparisons below set two readings of the same bytes against each other.
                ASSERT_TRUE(ReadOggHeaders(std::vector<unsigned char>(data, data + entry->GetSize()), info)) << path;
                WAVEFORMATEX format{};
                std::vector<std::uint8_t> pcm;
                ASSERT_EQ(DecodeOggVorbis(data, entry->GetSize(), format, pcm), kOggDecoded) << path;
                EXPECT_EQ(static_cast<long>(pcm.size()), info.origSize) << path;
                EXPECT_EQ(format.nChannels, info.channels) << path;
                EXPECT_EQ(static_cast<long>(format.nSamplesPerSec), info.rate) << path;
            }
            // Pairs with GetData above, so the data of one entry is given back before the next is
            // loaded; data is not used after this.
            entry->FreeData();
        }
    }
}

// A second generation gives the same files, byte for byte, and packing it gives the archive
// that the build linked in.
TEST_F(AssetTree, GeneratingAndPackingAgainGiveTheSameBytes)
{
    fs::path dir = fs::temp_directory_path() / ("brakkel-assets-" + std::to_string(::getpid()));
    fs::path tree = dir / "tree", archive = dir / "BRAKKEL.rez";
    std::string generate = kGenerator.string() + " generate " + kManifest.string() + " " + tree.string();
    // Fatal, because the directory walk below would throw on a tree that does not exist.
    ASSERT_EQ(std::system(generate.c_str()), 0) << generate;
    size_t files = 0, again = 0;
    for (auto& it : fs::recursive_directory_iterator(kTree)) {
        if (!it.is_regular_file()) continue;
        ++files;
        fs::path other = tree / fs::relative(it.path(), kTree);
        // Compared inside EXPECT_TRUE so that a difference prints the file name and not the
        // contents of both files. A file missing from the new tree reads as empty and so differs
        // from any file with content.
        EXPECT_TRUE(ReadAll(it.path()) == ReadAll(other)) << "differs: " << other;
    }
    for (auto& it : fs::recursive_directory_iterator(tree)) again += it.is_regular_file();
    // The loop above visits only files of the build's tree; the two counts reveal extra files in
    // the new one.
    EXPECT_EQ(files, again);
    std::string pack = kRezTool.string() + " pack " + tree.string() + " " + archive.string();
    ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
    // Matches only if packing depends on nothing but the tree, such as the time or the order in
    // which a directory is listed.
    EXPECT_TRUE(ReadAll(archive) == ReadAll(kArchive));
    fs::remove_all(dir);
}

}  // namespace
