// assetgen: makes the game's assets from assets/manifest.txt into a folder tree shaped as the
// archive (folders as archive folders, files NAME.EXT as entries of type EXT).
//
//   assetgen generate <manifest> <tree>     (re)make the whole tree
//   assetgen verify <manifest> <tree>       decode every entry and compare it with the manifest
//   assetgen sheet <tree|archive> <out.png> [<pictures>]  draw every image set (and the car
//                                           pictures) into one contact sheet
//   assetgen mockup <tree> <out.png> <TERRAIN|DIALOGS|TITLE|LOGO|SCORES|TIPS>  a play screen,
//                                           dialogs or a front-end screen put together from the pictures
//   assetgen pictures <dir>                 draw the built-in car pictures as NNNN_label.jp2
//   assetgen icons <dir>                    draw the desktop icon as <dir>/hicolor/NxN/apps/brakkel.png
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/text.h"
#include "tools/assetgen/common.h"
#include "tools/assetgen/gfx.h"
#include "tools/assetgen/recipes.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace assetgen {
// main returns the results of these functions unchanged, so each one's int is the process's exit
// code: 0 for success. The signatures are repeated here by hand, and changing a definition's
// parameters, as of WriteIcons in icon.cpp, without changing its line here breaks the link.
int ContactSheet(const std::string& tree, const std::string& out, const std::string& pictures);
int PlayMockup(const std::string& tree, const std::string& out, const std::string& terrain);
int DialogMockup(const std::string& tree, const std::string& out);
int TitleMockup(const std::string& tree, const std::string& out);
int LogoMockup(const std::string& tree, const std::string& out);
int ScoresMockup(const std::string& tree, const std::string& out);
int TipsMockup(const std::string& tree, const std::string& out);
int WritePictures(const std::string& outDir);
int WriteIcons(const std::string& outDir);

// The map is a function-local static, built on the first call. Recipes that register themselves
// from static objects in other source files can thus fill it before main runs, whatever order
// those files are initialised in.
std::map<std::string, ImageRecipeInfo>& ImageRecipes()
{
    static std::map<std::string, ImageRecipeInfo> recipes;
    return recipes;
}
// Built on first use for the same reason as ImageRecipes.
std::map<std::string, SoundRecipe>& SoundRecipes()
{
    static std::map<std::string, SoundRecipe> recipes;
    return recipes;
}
// 32-bit FNV-1a: each byte is XORed in, then the hash is multiplied modulo 2^32. Rng seeds, Ogg
// serial numbers and the music's noise all come from it, so a change here alters generated assets.
// Reading the bytes as unsigned keeps the result the same where plain char is signed; empty text
// gives the starting value.
uint32_t Fnv1a(const std::string& text)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}
// The same seed text gives the same sequence on every run, which keeps the assets reproducible and
// lets Song repeat a melody by rebuilding its seed. The 32-bit hash is shifted up by 17 so that it
// varies the middle bits of the 64-bit state.
Rng::Rng(const std::string& seed) : m_state(0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(Fnv1a(seed)) << 17)) {}
uint64_t Rng::Next()
{  // splitmix64
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result runs
// from 0 up to, but not including, 1.
double Rng::Uniform() { return (Next() >> 11) * (1.0 / 9007199254740992.0); }
}  // namespace assetgen

namespace {

// An open that fails leaves the stream in a failed state and the write then does nothing, so the
// one test at the end covers both steps.
bool WriteFile(const fs::path& file, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Low byte first, whatever the machine's byte order. Only the low 16 bits are kept: -2 is written
// as FE FF, and 65537 would come out as 1.
void Put16(std::vector<unsigned char>& b, int v)
{
    b.push_back(static_cast<unsigned char>(v & 255));
    b.push_back(static_cast<unsigned char>((v >> 8) & 255));
}
void Put32(std::vector<unsigned char>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 255));
}

// ANI animation: a 32-byte header, then 20-byte frame records with optional sound lists.
// Records in the manifest: "a=1,r=0,d=100;a=0,r=9" with f flags, a image action, r next-record
// rule, m movement, n frame or step, d duration, e event, x, y, s sounds separated by '|'.
bool WriteAni(const Entry& e, const fs::path& file, std::string& error)
{
    // Text is split first by ';' into records, then by ',' into key and value. An empty record
    // between two semicolons still counts and is written with all fields zero, while a trailing
    // ';' adds none. The whole list is parsed before any output because the header holds the
    // record count.
    std::vector<std::vector<std::pair<std::string, std::string>>> records;
    std::stringstream all(e.Arg("records"));
    std::string rec;
    while (std::getline(all, rec, ';')) {
        std::vector<std::pair<std::string, std::string>> fields;
        std::stringstream fs_(rec);
        std::string field;
        while (std::getline(fs_, field, ',')) {
            size_t eq = field.find('=');
            if (eq == std::string::npos) {
                error = "bad animation field " + field;
                return false;
            }
            fields.emplace_back(field.substr(0, eq), field.substr(eq + 1));
        }
        records.push_back(fields);
    }
    std::vector<unsigned char> b;
    // Five 32-bit words and twelve zero bytes make up the 32-byte header. The example with two
    // records and no sounds gives 32 + 2 * 20 = 72 bytes.
    Put32(b, 32);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, static_cast<uint32_t>(records.size()));
    Put32(b, 0);
    for (int i = 0; i < 12; ++i) b.push_back(0);
    for (auto& fields : records) {
        // Fields left out of a record read as 0, because operator[] creates them so. If a key is
        // given twice the last value wins. std::stoi throws on text that is not a number, and
        // Generate turns that into a message for the manifest line.
        std::map<std::string, int> v;
        std::string sounds;
        for (auto& [k, val] : fields) {
            if (k == "s")
                sounds = val;
            else
                v[k] = std::stoi(val);
        }
        // Bit 0x2 is set whenever a sound list follows the record, so the manifest need not give
        // it in f. The list's length is stored nowhere else: it ends at its zero byte.
        int flags = v["f"] | (sounds.empty() ? 0 : 0x2);
        Put16(b, flags);
        Put16(b, v["a"]);
        Put16(b, v["r"]);
        Put16(b, v["m"]);
        Put16(b, v["n"]);
        Put16(b, v["d"]);
        Put16(b, v["e"]);
        Put16(b, v["x"]);
        Put16(b, v["y"]);
        Put16(b, 0);
        if (!sounds.empty()) {
            std::replace(sounds.begin(), sounds.end(), '|', ' ');
            for (char c : sounds) b.push_back(static_cast<unsigned char>(c));
            b.push_back(0);
        }
    }
    return WriteFile(file, b);
}

// Ogg Vorbis with the exact decoded size in the ORIGSIZE comment and a serial number taken
// from the entry's path, so that the bytes are the same every run.
bool WriteOgg(const Pcm& pcm, const std::string& path, const fs::path& file, double quality)
{
    const int ch = pcm.channels;
    // The samples are interleaved, so a frame is one sample for each channel. ORIGSIZE counts
    // bytes of 16-bit output: one second of stereo at 22050 Hz gives 22050 * 2 * 2 = 88200, the
    // count Verify expects from decoding.
    const long frames = static_cast<long>(pcm.samples.size() / ch);
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, ch, pcm.rate, static_cast<float>(quality)) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ORIGSIZE", std::to_string(frames * ch * 2).c_str());
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // The mask clears the top bit, so the serial number fits a non-negative int.
    ogg_stream_init(&os, static_cast<int>(Fnv1a(path) & 0x7fffffff));
    ogg_packet header, comments, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &code);
    std::vector<unsigned char> out;
    ogg_page og;
    // A page only points into memory owned by the stream, which later calls reuse, so its bytes
    // are copied out at once. The flush loop below empties the three header packets into pages of
    // their own, as Vorbis requires audio to begin on a fresh page.
    auto take = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    while (ogg_stream_flush(&os, &og)) take(og);
    long done = 0;
    bool eos = false;
    while (!eos) {
        // Feeds the encoder at most 1024 frames at a time: 2500 frames go in as 1024, 1024 and
        // 452. After that n is 0, and the call that reports zero frames tells the encoder the
        // input has ended. The loop leaves only when the page marked as the last one has been
        // taken.
        long n = std::min(1024L, frames - done);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            // The encoder wants one array per channel, so the interleaved input is split: in
            // stereo, frame 5 of channel 1 comes from sample 5 * 2 + 1 = 11.
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < ch; ++c) buf[c][i] = pcm.samples[static_cast<size_t>((done + i) * ch + c)];
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else {
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    take(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    // The order matters: the block and the analysis state refer to vi, so vi is cleared last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return eos && WriteFile(file, out);
}

// Makes the files of one manifest line. It runs for several entries at once, so it must only read
// the recipe maps and must keep its results in its own arguments and files. Returns false with the
// reason in error; frames written before a failure stay on disk.
bool MakeEntry(const Entry& e, const fs::path& tree, std::string& error)
{
    if (e.kind == "set" || e.kind == "screen") {
        auto it = ImageRecipes().find(e.recipe);
        if (it == ImageRecipes().end()) {
            error = "unknown image recipe " + e.recipe;
            return false;
        }
        // A set's path is itself the folder that holds its frames, while a screen's path ends in
        // the file's name. A screen is handled as a single frame 0, which does not enter its name
        // or size.
        fs::path folder = tree / (e.kind == "set" ? e.path : e.Folder());
        fs::create_directories(folder);
        std::vector<int> frames = e.kind == "set" ? e.frames : std::vector<int>{0};
        for (int frame : frames) {
            int w = e.width, h = e.height;
            // With rot=1, a 48x32 set draws frame 1 at 32x48, unless sizes= gives that frame its
            // own size. Verify works out the expected size by the same call.
            if (e.kind == "set") e.FrameSize(frame, w, h);
            cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            cairo_t* cr = cairo_create(s);
            it->second.draw(cr, e, frame, w, h);
            cairo_destroy(cr);
            fs::path file = folder / ((e.kind == "set" ? e.FrameName(frame) : e.Name()) + ".PNG");
            bool ok = WritePng(file.string(), s, it->second.keyed && e.kind == "set");
            cairo_surface_destroy(s);
            if (!ok) {
                error = "cannot write " + file.string();
                return false;
            }
        }
        return true;
    }
    fs::path folder = tree / e.Folder();
    fs::create_directories(folder);
    if (e.kind == "ani") return WriteAni(e, folder / (e.Name() + ".ANI"), error);
    auto it = SoundRecipes().find(e.recipe);
    if (it == SoundRecipes().end()) {
        error = "unknown sound recipe " + e.recipe;
        return false;
    }
    Pcm pcm;
    // An empty result counts as a failure, so WriteOgg is not asked to encode zero frames.
    if (!it->second(e, pcm) || pcm.samples.empty()) {
        error = "sound recipe failed for " + e.path;
        return false;
    }
    // The finite test has to come before the clamp, because std::clamp passes a NaN through
    // unchanged.
    for (float& s : pcm.samples) {
        if (!std::isfinite(s)) {
            error = "sound recipe gave a non-finite sample for " + e.path;
            return false;
        }
        s = std::clamp(s, -1.0f, 1.0f);
    }
    double quality = e.kind == "music" ? 0.2 : 0.3;
    if (!WriteOgg(pcm, e.path, folder / (e.Name() + ".OGG"), quality)) {
        error = "cannot encode " + e.path;
        return false;
    }
    return true;
}

int Generate(const std::string& manifest, const std::string& treeDir)
{
    std::vector<Entry> entries;
    std::string error;
    if (!LoadManifest(manifest, entries, error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    fs::path tree(treeDir);
    // The old tree is deleted only after the manifest has loaded, so a syntax error in the
    // manifest leaves the previous assets in place. Whatever else lies in that folder is deleted
    // too.
    fs::remove_all(tree);
    fs::create_directories(tree);
    // Entries are independent.
    const bool made = MakeInParallel(entries.size(), [&](std::size_t i) {
        std::string why;
        try {  // a number in the manifest that does not read as one ends up here
            if (MakeEntry(entries[i], tree, why))
                return std::string();
        } catch (const std::exception& ex) {
            why = std::string("bad argument: ") + ex.what();
        }
        // An empty string stands for success; a failure returns its reason, prefixed with the
        // manifest line number.
        return "line " + std::to_string(entries[i].line) + ": " + why;
    });
    return made ? 0 : 1;
}

// --- verify ---------------------------------------------------------------------------------

bool ReadPng(const fs::path& file, int& w, int& h, std::vector<unsigned char>& rgb)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, file.string().c_str())) return false;
    // The format is set after the header is read, which fills in the file's own, and before
    // PNG_IMAGE_SIZE, which depends on it. With three bytes a pixel, a 32x32 picture needs 3072
    // bytes.
    img.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(img));
    w = static_cast<int>(img.width);
    h = static_cast<int>(img.height);
    bool ok = png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr) != 0;
    png_image_free(&img);
    return ok;
}

// Returns 0 when the comment is missing or not a number, which Verify reports as a problem.
long OriginalSize(OggVorbis_File& vf)
{
    vorbis_comment* vc = ov_comment(&vf, -1);
    char* value = vc ? vorbis_comment_query(vc, "ORIGSIZE", 0) : nullptr;
    return value ? std::atol(value) : 0;
}

// Reports each problem and carries on, so one run lists them all. Pictures must decode and have
// the right size, and sounds must decode to their stated length; pixels and samples are not
// compared with anything. An animation only has to exist. Files the manifest does not name go
// unnoticed.
int Verify(const std::string& manifest, const std::string& treeDir)
{
    std::vector<Entry> entries;
    std::string error;
    if (!LoadManifest(manifest, entries, error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    int problems = 0;
    auto problem = [&](const Entry& e, const std::string& what) {
        std::fprintf(stderr, "line %d (%s): %s\n", e.line, e.path.c_str(), what.c_str());
        ++problems;
    };
    fs::path tree(treeDir);
    for (const Entry& e : entries) {
        if (e.kind == "set" || e.kind == "screen") {
            std::vector<int> frames = e.kind == "set" ? e.frames : std::vector<int>{0};
            for (int frame : frames) {
                fs::path file = e.kind == "set" ? tree / e.path / (e.FrameName(frame) + ".PNG")
                                                : tree / e.Folder() / (e.Name() + ".PNG");
                int w = 0, h = 0, ew = e.width, eh = e.height;
                if (e.kind == "set") e.FrameSize(frame, ew, eh);
                std::vector<unsigned char> rgb;
                if (!ReadPng(file, w, h, rgb)) {
                    problem(e, "cannot decode " + file.string());
                    continue;
                }
                if (w != ew || h != eh) problem(e, "wrong size " + file.string());
            }
        } else if (e.kind == "sound" || e.kind == "music") {
            fs::path file = tree / e.Folder() / (e.Name() + ".OGG");
            OggVorbis_File vf;
            if (ov_fopen(file.string().c_str(), &vf) != 0) {
                problem(e, "cannot decode " + file.string());
                continue;
            }
            long want = OriginalSize(vf), got = 0;
            char buf[8192];
            int section = 0;
            // Decodes to signed 16-bit little-endian samples, matching the two bytes per sample in
            // ORIGSIZE. The loop also stops on a negative error code, and the count then falls
            // short of the stated size.
            for (long n; (n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0;) got += n;
            ov_clear(&vf);
            if (want <= 0 || got != want)
                problem(e, "decodes to " + std::to_string(got) + " bytes, ORIGSIZE " + std::to_string(want));
        } else if (!fs::exists(tree / e.Folder() / (e.Name() + ".ANI"))) {
            problem(e, "missing animation");
        }
    }
    if (problems) std::fprintf(stderr, "%d problems\n", problems);
    return problems ? 1 : 0;
}

}  // namespace

// Cairo draws with whatever fontconfig offers instead of a missing family, which would change
// every letter of the assets without a word: refuse to draw without the fonts.
bool FontsInstalled()
{
    // Goes on after a missing font so that one run names every font to install.
    bool all = true;
    for (const char* family : {"Comic Neue", "Liberation Sans"}) {
        if (platform::FontFamilyInstalled(family))
            continue;
        std::fprintf(stderr, "assetgen: the font \"%s\" is not installed (Debian: fonts-comic-neue, fonts-liberation2)\n",
                     family);
        all = false;
    }
    return all;
}

int main(int argc, char** argv)
{
    // verify only decodes files, so it can run on a machine without the fonts.
    const bool draws = argc >= 2 && std::strcmp(argv[1], "verify") != 0;
    if (draws && !FontsInstalled())
        return 1;
    if (argc == 4 && std::strcmp(argv[1], "generate") == 0) return Generate(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "verify") == 0) return Verify(argv[2], argv[3]);
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "sheet") == 0)
        return ContactSheet(argv[2], argv[3], argc == 5 ? argv[4] : "");
    if (argc == 3 && std::strcmp(argv[1], "pictures") == 0) return WritePictures(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "icons") == 0) return WriteIcons(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "mockup") == 0) {
        const std::string kind = argv[4];
        if (kind == "DIALOGS") return DialogMockup(argv[2], argv[3]);
        if (kind == "TITLE") return TitleMockup(argv[2], argv[3]);
        if (kind == "LOGO") return LogoMockup(argv[2], argv[3]);
        if (kind == "SCORES") return ScoresMockup(argv[2], argv[3]);
        if (kind == "TIPS") return TipsMockup(argv[2], argv[3]);
        // Any other word is taken as a terrain name and passed on as it is.
        return PlayMockup(argv[2], argv[3], kind);
    }
    std::fprintf(stderr,
                 "usage: assetgen generate <manifest> <tree>\n"
                 "       assetgen verify <manifest> <tree>\n"
                 "       assetgen sheet <tree|archive.rez> <out.png> [<pictures>]\n"
                 "       assetgen mockup <tree> <out.png> <GRASS|DIRT|SNOW|WHEAT|SAND|BLACKTOP|DIALOGS|TITLE|LOGO|SCORES|TIPS>\n"
                 "       assetgen pictures <dir>\n"
                 "       assetgen icons <dir>\n");
    // Exit code 2 marks a wrong command line, apart from the 1 that a failed Generate or Verify
    // returns.
    return 2;
}
