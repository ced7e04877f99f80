// The maintainer's contact sheet: every image set of a tree or an archive in one PNG, frames side by side,
// the colour key shown as a checkerboard so that the edges can be judged.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "platform/imaging.h"
#include "rez/RezArchive.h"
#include "tools/assetgen/gfx.h"

namespace fs = std::filesystem;

namespace assetgen {
namespace {

// A read cursor over a block of memory it doesn't own. It keeps pos at or below size, which the
// subtraction in ReadBytes relies on.
struct Bytes {
    const std::uint8_t* data;
    size_t size, pos;
};
// The callback cairo calls, with its closure pointer, each time the PNG decoder wants more bytes.
// It either delivers the full length asked for or fails; cairo has no way to be told of a short
// read.
cairo_status_t ReadBytes(void* closure, unsigned char* out, unsigned int length)
{
    Bytes* b = static_cast<Bytes*>(closure);
    // Compares with what is left rather than adding to pos, so a large length can't wrap around.
    // With size 100 and pos 96, a request for 8 finds 4 left and is refused, with nothing copied.
    if (b->size - b->pos < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, b->data + b->pos, length);
    b->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// A decoded picture with the colour key turned transparent; from a file or from bytes.
cairo_surface_t* Keyed(cairo_surface_t* s)
{
    // Cairo reports a failed load through the status of the surface it returns, not with a null
    // pointer. Such a surface must still be destroyed. Keyed takes over s on both paths, so
    // callers must not touch it afterwards.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    // The copy gives every picture the same 32-bit layout with alpha, whatever format the PNG was
    // decoded to. A picture without alpha arrives fully opaque, so the pixel loop below has just
    // one format to handle.
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                                      cairo_image_surface_get_height(s));
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    // Pending drawing has to reach memory before the pixels are touched directly; the matching
    // mark_dirty after the loop tells cairo that they changed.
    cairo_surface_flush(out);
    int w = cairo_image_surface_get_width(out), h = cairo_image_surface_get_height(out);
    int stride = cairo_image_surface_get_stride(out);
    unsigned char* data = cairo_image_surface_get_data(out);
    for (int y = 0; y < h; ++y) {
        // Rows are found by the stride, which cairo chooses and which may be wider than w * 4.
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        // The mask ignores alpha. Since ARGB32 colours are premultiplied, a red and blue of 255
        // occur only in a fully opaque pixel, so half-transparent magenta doesn't match. The
        // replacement has to be 0 in all four channels, as premultiplied colour may not exceed its
        // alpha.
        for (int x = 0; x < w; ++x)
            if ((row[x] & 0xFFFFFF) == 0xFF00FF) row[x] = 0;  // transparent: the checkerboard shows
    }
    cairo_surface_mark_dirty(out);
    return out;
}
// Both overloads return a surface the caller must destroy, or null when the PNG can't be read.
cairo_surface_t* LoadKeyed(const fs::path& file) { return Keyed(cairo_image_surface_create_from_png(file.string().c_str())); }
cairo_surface_t* LoadKeyed(const std::uint8_t* data, size_t size)
{
    // The cursor can live on the stack because cairo decodes the whole stream before the create
    // call returns; the surface keeps no tie to data.
    Bytes bytes{data, size, 0};
    return Keyed(cairo_image_surface_create_from_png_stream(ReadBytes, &bytes));
}

// A JPEG 2000 car picture, decoded through the game's imaging layer.
cairo_surface_t* LoadPicture(const fs::path& file)
{
    platform::RasterImage image;
    // A picture that fails to decode or to widen gives null and is left out of the sheet. Widening
    // first lets the loop below count on three bytes a pixel.
    if (!image.DecodeFile(file.string().c_str(), platform::kImageJpeg2000) || !image.WidenTo24()) return nullptr;
    const int w = image.Width(), h = image.Height();
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char* data = cairo_image_surface_get_data(out);
    const int stride = cairo_image_surface_get_stride(out);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        // The decoded rows are stored bottom up while cairo's run top down, so sheet row 0 takes
        // image row h - 1. Each pixel's bytes come blue first, hence src[x * 3 + 2] goes into the
        // red position.
        const std::uint8_t* src = image.Row(h - 1 - y);
        for (int x = 0; x < w; ++x) row[x] = (uint32_t(src[x * 3 + 2]) << 16) | (uint32_t(src[x * 3 + 1]) << 8) | src[x * 3];
    }
    cairo_surface_mark_dirty(out);
    return out;
}

// One labelled block of the sheet. It holds bare surface pointers: ContactSheet destroys each
// frame once it is drawn, so a set can be drawn only once.
struct Set {
    std::string name;
    std::vector<cairo_surface_t*> frames;
    bool fullSize = false;  // car pictures are judged at the size the car shows them
};

// The PNG entries of every folder of an archive, frames in name order, folders by path.
void SetsOfArchive(CRezFolder* folder, const std::string& path, std::map<std::string, Set>& sets)
{
    // Subfolders come first, and before the early return below, so a folder without PNGs still has
    // its children visited. Paths grow by name: A under the root gives "A", and B inside it gives
    // "A/B"; the root's own images are filed under an empty path.
    for (CRezFolder* sub = folder->GetFirstFolder(); sub; sub = folder->GetNextFolder(sub))
        SetsOfArchive(sub, path.empty() ? sub->GetName() : path + "/" + sub->GetName(), sets);
    CRezTypeGroup* png = folder->GetTypeGroup(REZ_PNG);
    if (!png) return;
    std::vector<CRezEntry*> entries;
    for (CRezEntry* e = folder->GetFirstEntry(png); e; e = folder->GetNextEntry(e)) entries.push_back(e);
    // Plain byte order gives frame order only while the numbers are padded to equal length:
    // FRAME02 sorts before FRAME10, but FRAME9 would sort after it.
    std::sort(entries.begin(), entries.end(),
              [](CRezEntry* a, CRezEntry* b) { return std::strcmp(a->GetName(), b->GetName()) < 0; });
    // This creates the set even if none of its entries decode; ContactSheet drops sets without
    // frames later.
    Set& set = sets[path];
    set.name = path;
    for (CRezEntry* e : entries) {
        // Entry data is held only while its picture is decoded. LoadKeyed makes a surface with its
        // own pixels, so the data can be released straight after, whether or not decoding worked.
        if (const std::uint8_t* data = e->GetData()) {
            if (cairo_surface_t* img = LoadKeyed(data, e->GetSize())) set.frames.push_back(img);
            e->FreeData();
        }
    }
}

}  // namespace

// Draws every image set of a tree (a folder) or of a packed archive (a file), then each car
// picture of the pictures folder when one is given.
int ContactSheet(const std::string& source, const std::string& out, const std::string& pictures)
{
    if (!pictures.empty() && !fs::is_directory(pictures)) {
        std::fprintf(stderr, "assetgen: %s is not a folder of pictures\n", pictures.c_str());
        return 1;
    }
    std::map<std::string, Set> byName;
    // Declared before the archive so that it is destroyed after it: Open is handed a bare pointer
    // into this buffer.
    std::vector<std::uint8_t> image;
    CRezArchive archive;
    // A regular file is read as an archive, anything else is walked as a folder. Both ways fill
    // byName, so the layout doesn't depend on where the images came from.
    if (fs::is_regular_file(source)) {
        std::ifstream in(source, std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!archive.Open(image.data(), image.size())) {
            std::fprintf(stderr, "assetgen: %s is not an archive\n", source.c_str());
            return 1;
        }
        SetsOfArchive(archive.GetRootFolder(), "", byName);
    } else {
        // Groups files by their folder relative to source, where images directly in source get the
        // name ".". The extension test is case-sensitive and takes only ".PNG".
        std::map<std::string, std::vector<fs::path>> byFolder;
        for (auto& it : fs::recursive_directory_iterator(source))
            if (it.is_regular_file() && it.path().extension() == ".PNG")
                byFolder[fs::relative(it.path().parent_path(), source).string()].push_back(it.path());
        for (auto& [folder, files] : byFolder) {
            // The directory iterator gives no fixed order, so the sort is what puts the frames in
            // sequence.
            std::sort(files.begin(), files.end());
            Set& s = byName[folder];
            s.name = folder;
            for (auto& f : files)
                if (cairo_surface_t* img = LoadKeyed(f)) s.frames.push_back(img);
        }
    }
    // The map hands the sets over in path order, and empty ones stop here, so every set that is
    // laid out has at least one frame.
    std::vector<Set> sets;
    for (auto& [name, set] : byName)
        if (!set.frames.empty()) sets.push_back(std::move(set));
    if (!pictures.empty()) {
        std::vector<fs::path> files;
        for (auto& it : fs::directory_iterator(pictures))
            if (it.path().extension() == ".jp2") files.push_back(it.path());
        std::sort(files.begin(), files.end());
        // Each picture becomes a set of its own, named after the file without its extension, and
        // follows the image sets.
        for (auto& f : files)
            if (cairo_surface_t* img = LoadPicture(f)) sets.push_back({f.stem().string(), {img}, true});
    }
    // lay out: blocks flow left to right; big pictures are scaled to fit a 200-px cell height
    const double sheetW = 2400, maxH = 150, pad = 8, label = 14;
    // Top left corner and scale of one frame. It starts relative to its block and is moved to
    // sheet coordinates when the block's position is settled.
    struct Place { double x, y, scale; };
    std::vector<std::vector<Place>> places(sets.size());
    double x = pad, y = pad, rowH = 0;
    for (size_t i = 0; i < sets.size(); ++i) {
        double bw = 0, bh = 0;
        std::vector<Place> p;
        for (cairo_surface_t* f : sets[i].frames) {
            double w = cairo_image_surface_get_width(f), h = cairo_image_surface_get_height(f);
            // Frames shrink to fit 150 high and 400 wide but are never enlarged. An 800x600 frame
            // gets min(150 / 600, 400 / 800) = 0.25 and shows as 200x150; a 30x30 one stays at 1.
            double sc = sets[i].fullSize ? 1.0 : std::min(1.0, std::min(maxH / h, 400 / w));
            p.push_back({bw, 0, sc});
            bw += w * sc + 4;
            bh = std::max(bh, h * sc);
        }
        // A minimum width leaves room for the label over a set of small frames.
        bw = std::max(bw, 120.0);
        // Caps the block at 2384, so at the left margin 8 + 2384 is exactly 2392 and the wrap test
        // below doesn't fire. Without the cap, an over-wide block at the start of a row would
        // still wrap and leave an empty row behind.
        if (bw > sheetW - 2 * pad) bw = sheetW - 2 * pad;
        if (x + bw > sheetW - pad) {
            x = pad;
            y += rowH + pad;
            rowH = 0;
        }
        // Frames start 14 pixels below the top of the block; the strip above them holds the name,
        // which is why rowH counts the label too.
        for (auto& q : p) q.x += x, q.y = y + label;
        places[i] = p;
        x += bw + pad * 2;
        rowH = std::max(rowH, bh + label);
    }
    double sheetH = y + rowH + pad;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(sheetW), static_cast<int>(sheetH));
    cairo_t* cr = cairo_create(sheet);
    SetColor(cr, Hex(0x505860));
    cairo_paint(cr);
    for (size_t i = 0; i < sets.size(); ++i) {
        if (places[i].empty()) continue;
        // The name is centred vertically in its 14-pixel strip, 7 above the frames, and starts at
        // the left edge of the first one.
        Text(cr, sets[i].name, places[i][0].x, places[i][0].y - 7, 10, Font::TextRegular, pal::white, {0, 0, 0}, 0, 0, -1);
        for (size_t k = 0; k < sets[i].frames.size(); ++k) {
            cairo_surface_t* f = sets[i].frames[k];
            const Place& p = places[i][k];
            double w = cairo_image_surface_get_width(f) * p.scale, h = cairo_image_surface_get_height(f) * p.scale;
            // Lays the checkerboard at the frame's scaled size, so its squares stay 6 pixels
            // whatever the scale. Edge squares are cut to fit: a frame 20 wide ends with one 2
            // wide.
            for (double cy = 0; cy < h; cy += 6)
                for (double cx = 0; cx < w; cx += 6) {
                    cairo_rectangle(cr, p.x + cx, p.y + cy, std::min(6.0, w - cx), std::min(6.0, h - cy));
                    SetColor(cr, (static_cast<int>(cx / 6) + static_cast<int>(cy / 6)) % 2 ? Hex(0xC8C8C8) : Hex(0xE8E8E8));
                    cairo_fill(cr);
                }
            cairo_save(cr);
            // Translate has to come before scale, or the position would be scaled as well. The
            // restore below undoes both for the next frame.
            cairo_translate(cr, p.x, p.y);
            cairo_scale(cr, p.scale, p.scale);
            cairo_set_source_surface(cr, f, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(f);
        }
    }
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(sheet, out.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    std::printf("%zu image sets drawn into %s\n", sets.size(), out.c_str());
    return ok ? 0 : 1;
}

}  // namespace assetgen

namespace assetgen {
namespace {

// Draws a frame centred on its hot spot (half its size), as the game's effects list does.
void Put(cairo_t* cr, const fs::path& tree, const std::string& folder, int frame, double x, double y,
         const char* suffix = "")
{
    // Frame numbers are padded to two digits and the suffix comes before the extension: frame 4
    // with "-IL" gives FRAME04-IL.PNG.
    char name[32];
    std::snprintf(name, sizeof name, "FRAME%02d%s.PNG", frame, suffix);
    cairo_surface_t* s = LoadKeyed(tree / folder / name);
    // A frame that can't be loaded is simply left out, so a mock-up still draws with pictures
    // missing.
    if (!s) return;
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // Whole numbers keep the picture on the pixel grid, where cairo copies it without blurring.
    // The half size rounds down: a frame 375 wide centred at 400 starts at 400 - 187 = 213.
    cairo_set_source_surface(cr, s, static_cast<int>(x) - w / 2, static_cast<int>(y) - h / 2);
    cairo_paint(cr);
    cairo_surface_destroy(s);
}

}  // namespace

// The options dialog and a Yes/No message box over the title, controls where the game puts them.
int DialogMockup(const std::string& treeDir, const std::string& out)
{
    fs::path tree(treeDir);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1600, 600);
    cairo_t* cr = cairo_create(sheet);
    // The title is drawn twice, side by side: the left half carries the options dialog, the right
    // half the message box, whose x positions therefore centre on 1200.
    for (int i = 0; i < 2; ++i) {
        cairo_surface_t* bg = cairo_image_surface_create_from_png((tree / "TITLE/SCREENS/TITLE.PNG").string().c_str());
        cairo_set_source_surface(cr, bg, i * 800, 0);
        cairo_paint(cr);
        cairo_surface_destroy(bg);
    }
    // Darkens both copies by 60 percent before any dialog is drawn, so only the background dims.
    cairo_rectangle(cr, 0, 0, 1600, 600);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_fill(cr);
    // options: 374 x 540 centred at (400, 300)
    double l = 400 - 187, t = 300 - 270;
    Put(cr, tree, "GAME/IMAGES/MESSAGEBOXES", 4, 400, 300, "-IL");
    const double ys[] = {108, 126, 162, 180, 216, 234, 270};
    // Boxes 0, 3 and 6 show frame 2, the others frame 1, so both states appear.
    for (int i = 0; i < 7; ++i) Put(cr, tree, "GAME/IMAGES/CHECKBOXES", i % 3 ? 1 : 2, l + 77, t + ys[i]);
    Put(cr, tree, "GAME/IMAGES/BUTTONS/CLEARHIGHSCORES", 1, l + 188, t + 309);
    // Two slider rows, each with both knob frames, 53 pixels apart.
    for (double y : {376.0, 444.0}) {
        Put(cr, tree, "GAME/IMAGES/SLIDERKNOB", 2, l + 187, t + y);
        Put(cr, tree, "GAME/IMAGES/SLIDERKNOB", 1, l + 240, t + y);
    }
    // The buttons sit 69 either side of the dialog's middle and 36 above its bottom edge, at y =
    // 30 + 540 - 36 = 534.
    Put(cr, tree, "GAME/IMAGES/BUTTONS/OK", 1, l + 187 - 69, t + 540 - 36);
    Put(cr, tree, "GAME/IMAGES/BUTTONS/CANCEL", 4, l + 187 + 69, t + 540 - 36);
    // a Yes/No message box with its header
    l = 1200 - 225, t = 300 - 130;
    Put(cr, tree, "GAME/IMAGES/MESSAGEBOXES", 1, 1200, 300, "-IL");
    Put(cr, tree, "GAME/IMAGES/MESSAGEBOXHEADERS/QUITCONFIRMATION", 1, 1200, t + 40);
    // The black copy, one pixel right and down, must go first to lie under the white text as its
    // shadow.
    Text(cr, "EXIT TO DESKTOP, ARE YOU SURE?", 1201, 301, 16, Font::Text, {0, 0, 0});
    Text(cr, "EXIT TO DESKTOP, ARE YOU SURE?", 1200, 300, 16, Font::Text, pal::white);
    Put(cr, tree, "GAME/IMAGES/BUTTONS/YES", 1, 1200 - 69, t + 260 - 36);
    Put(cr, tree, "GAME/IMAGES/BUTTONS/NO", 1, 1200 + 69, t + 260 - 36);
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(sheet, out.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    return ok ? 0 : 1;
}

// A mock-up of the play screen from the tree's pictures, placed the way the game places them,
// to judge the look of the whole: two northbound trains on grass, pieces on the belt.
int PlayMockup(const std::string& treeDir, const std::string& out, const std::string& terrain)
{
    fs::path tree(treeDir);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 600);
    cairo_t* cr = cairo_create(sheet);
    std::string t = "GAME/IMAGES/LAYOUTS/" + terrain;
    // Put centres each tile on its grid point, so the first row and column hang half off the
    // sheet. Everything after this is painted back to front.
    for (int y = 0; y < 600; y += 96)
        for (int x = 0; x < 800; x += 96) Put(cr, tree, t + "/TILES", 1, x, y, "-IL");
    Put(cr, tree, t + "/BORDERS", 3, 55, 227, "-IL");
    Put(cr, tree, t + "/BORDERS", 2, 800 - 55, 227, "-IL");
    for (int i = 0; i < 2; ++i) {
        // Track centres at 230 and 570, the same x the cars and engines use below.
        double x = 230 + i * 340;
        Put(cr, tree, "GAME/IMAGES/LAYOUTS/COMMON/TRACKS", 1, x, 231);
        Put(cr, tree, t + "/TRACKSVERT", 1, x - 96, 231, "-IL");
        Put(cr, tree, t + "/TRACKSVERT", 2, x + 92, 231, "-IL");
        Put(cr, tree, "GAME/IMAGES/LAYOUTS/COMMON/TRACKLIGHTS", i ? 2 : 3, x - 135, 30);
        Put(cr, tree, "GAME/IMAGES/LAYOUTS/COMMON/TRACKSIGNS", i + 1, x - 135, 53);
    }
    Put(cr, tree, "GAME/IMAGES/TRAINS/NORTH/CARS", 2, 230, 200);
    // The engine is centred 360 above its car, which puts the centre off the top of the sheet at y
    // = -160; cairo clips whatever falls outside.
    Put(cr, tree, "GAME/IMAGES/TRAINS/NORTH/ENGINE", 1, 230, 200 - 360);
    Put(cr, tree, "GAME/IMAGES/TRAINS/NORTH/CARS", 4, 570, 260);
    Put(cr, tree, "GAME/IMAGES/TRAINS/NORTH/ENGINE", 2, 570, 260 - 360);
    // a few pieces packed into the left car (grid at (12,44) inside the 168x376 car at (230,200))
    double gx = 230 - 84 + 12, gy = 200 - 188 + 44;
    Put(cr, tree, "GAME/IMAGES/PIECES/SQUARE/PACK", 0, gx + 24, gy + 264);
    Put(cr, tree, "GAME/IMAGES/PIECES/LONG/PACK", 0, gx + 96, gy + 276);
    Put(cr, tree, "GAME/IMAGES/PIECES/CORNER/PACK", 1, gx + 120, gy + 240);
    Put(cr, tree, "GAME/IMAGES/PIECES/BLOCKER/PACK", 0, gx + 60, gy + 156);
    Put(cr, tree, "GAME/IMAGES/PIECES/BLOCKER/PACK", 0, gx + 84, gy + 156);
    Put(cr, tree, "GAME/IMAGES/NUMBERS/TRAINCARS", 3, 230, 50);
    Put(cr, tree, "GAME/IMAGES/LAYOUTS/COMMON/COVERS", 1, 400, 527);
    Put(cr, tree, "GAME/IMAGES/CITYSIGNS", 0, 400, 448, "-IL");
    Put(cr, tree, "GAME/IMAGES/METERS/SINGLE", 0, 21, 479);
    // The bar is built from 20 copies of frame 1, each one pixel further right, with centres from
    // 6 to 25, over frame 0 as its base.
    for (int i = 1; i <= 20; ++i) Put(cr, tree, "GAME/IMAGES/METERS/SINGLE", 1, 21 - 16 + i, 479);
    Put(cr, tree, "GAME/IMAGES/NUMBERS/SINGLES", 7, 26, 466);
    Put(cr, tree, "GAME/IMAGES/PIECES/SINGLE", 0, 22, 514);
    Put(cr, tree, "GAME/IMAGES/CARGODOOR", 1, 108, 502);
    const char* belt[] = {"MIDDLE", "PLUS", "ZIGZAG", "LARGEL", "TRIPLE", "CSHAPE"};
    // Between pieces x is the left edge of the next one. Half the width moves it to the centre for
    // drawing, the other half plus 20 to the next edge: a piece 72 wide is drawn at 228, and the
    // next starts at 284.
    double x = 192;
    for (const char* kind : belt) {
        char folder[64];
        std::snprintf(folder, sizeof folder, "GAME/IMAGES/PIECES/%s", kind);
        // Loaded only to learn its width; Put loads it again to draw. A piece that is missing
        // takes no room on the belt.
        cairo_surface_t* s = LoadKeyed(tree / folder / "FRAME00.PNG");
        if (!s) continue;
        int w = cairo_image_surface_get_width(s);
        cairo_surface_destroy(s);
        x += w / 2;
        // The ALPHA frame goes under the piece, 2 pixels right and down of it, so it has to be
        // drawn first.
        Put(cr, tree, std::string(folder) + "/ALPHA", 0, x + 2, 503);
        Put(cr, tree, folder, 0, x, 501);
        if (std::string(kind) == "PLUS") Put(cr, tree, "GAME/IMAGES/POWERUPS/MULTIPLIER3", 1, x, 501);
        x += w / 2 + 20;
    }
    const char* score = "12450";
    // Each digit picks the frame of its own value. Five digits 14 apart make 70 pixels centred on
    // 415, so the centres run from 387 to 443.
    for (int i = 0; i < 5; ++i) Put(cr, tree, "GAME/IMAGES/NUMBERS/SCORE", score[i] - '0', 415 - 35 + i * 14 + 7, 581);
    Put(cr, tree, "GAME/IMAGES/NUMBERS/LEVEL", 4, 560, 581);
    Put(cr, tree, "GAME/IMAGES/BUTTONS/MENU", 1, 657, 571);
    Put(cr, tree, "GAME/IMAGES/BUTTONS/HELP", 4, 747, 571);
    Put(cr, tree, "GAME/IMAGES/POPUPS", 1, 430, 330);
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(sheet, out.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    return ok ? 0 : 1;
}

namespace {

// A full-screen picture of the tree at (x, 0) of the sheet.
void Screen(cairo_t* cr, const fs::path& file, double x)
{
    // Loaded without the colour key, as a screen covers its whole page. The corner is placed at
    // (x, 0), not the centre as in Put.
    cairo_surface_t* bg = cairo_image_surface_create_from_png(file.string().c_str());
    cairo_set_source_surface(cr, bg, x, 0);
    cairo_paint(cr);
    cairo_surface_destroy(bg);
}

// Draws frames next to each other, each a page of the sheet, and writes the sheet.
template <typename Page>
int Pages(const std::string& out, int pages, Page page)
{
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800 * pages, 600);
    cairo_t* cr = cairo_create(sheet);
    for (int i = 0; i < pages; ++i) {
        // A cairo clip can only shrink, so each page needs its own save and restore; otherwise the
        // second page would be cut against the first and show nothing. The clip keeps overhanging
        // frames out of the neighbouring page.
        cairo_save(cr);
        cairo_rectangle(cr, 800 * i, 0, 800, 600);
        cairo_clip(cr);
        // The origin isn't moved: the callback gets the page's left edge and must add it to every
        // x it draws at.
        page(cr, i, 800.0 * i);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(sheet, out.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    return ok ? 0 : 1;
}

}  // namespace

// The title with a saved game (five buttons) and without one (four), where the game puts them.
int TitleMockup(const std::string& treeDir, const std::string& out)
{
    fs::path tree(treeDir);
    return Pages(out, 2, [&](cairo_t* cr, int page, double x) {
        Screen(cr, tree / "TITLE/SCREENS/TITLE.PNG", x);
        bool saved = page == 0;
        // The shared buttons carry on the spacing of those above. With a saved game the column
        // runs 410, 452, 494, 536, 578; without one 425, 470, 515, 560.
        double y = saved ? 494 : 470, step = saved ? 42 : 45;
        if (saved) {
            Put(cr, tree, "TITLE/IMAGES/BUTTONS/NEWGAME", 1, x + 560, 410);
            Put(cr, tree, "TITLE/IMAGES/BUTTONS/RESUMESAVEDGAME", 2, x + 560, 452);
        } else {
            Put(cr, tree, "TITLE/IMAGES/BUTTONS/PLAY", 4, x + 560, 425);
        }
        Put(cr, tree, "TITLE/IMAGES/BUTTONS/HIGHSCORES", 1, x + 560, y);
        Put(cr, tree, "TITLE/IMAGES/BUTTONS/OPTIONS", 1, x + 560, y + step);
        Put(cr, tree, "TITLE/IMAGES/BUTTONS/EXIT", 1, x + 560, y + 2 * step);
        Put(cr, tree, "TITLE/IMAGES/BUTTONS/CUSTOMPICTURES", 1, x + 84, 561);
    });
}

// The logo screen's three moments: the drum ball, the twinkling star, the line written out.
int LogoMockup(const std::string& treeDir, const std::string& out)
{
    fs::path tree(treeDir);
    return Pages(out, 3, [&](cairo_t* cr, int page, double x) {
        Screen(cr, tree / "LOGO/SCREENS/LOGO.PNG", x);
        // Page 0 shows just the ball, page 1 the star with line frame 4, page 2 frame 8 of the
        // line without the star.
        if (page == 0) Put(cr, tree, "LOGO/IMAGES/BALL", 2, x + 489, 312);
        if (page == 1) Put(cr, tree, "LOGO/IMAGES/STAR", 2, x + 284, 214);
        if (page >= 1) Put(cr, tree, "LOGO/IMAGES/URL", page == 1 ? 4 : 8, x + 400, 432);
    });
}

// The score table on a Quorvik and a Scenic tab, rows filled as the game fills them.
int ScoresMockup(const std::string& treeDir, const std::string& out)
{
    fs::path tree(treeDir);
    return Pages(out, 2, [&](cairo_t* cr, int page, double x) {
        Screen(cr, tree / "SCORES/IMAGES/BACKGROUNDS/FRAME01.PNG", x);
        // The tab picks the panel frame and, further down, the format of the fourth column.
        int tab = page == 0 ? 1 : 6;
        char name[32];
        std::snprintf(name, sizeof name, "FRAME%02d.PNG", tab);
        cairo_surface_t* panel = LoadKeyed(tree / "SCORES/IMAGES/SCOREPANELS" / name);
        if (panel) {
            // The panel is placed by its top left corner, so it is drawn here rather than through
            // Put.
            cairo_set_source_surface(cr, panel, x + 20, 100);
            cairo_paint(cr);
            cairo_surface_destroy(panel);
        }
        // Tabs are 129 apart and the highlight is centred 57 into its tab: the second gives 20 +
        // 129 + 57 = 206, the fourth 464, both relative to the page.
        Put(cr, tree, "SCORES/IMAGES/TABHIGHLIGHTS", page == 0 ? 2 : 4, x + 20 + 129 * (page == 0 ? 1 : 3) + 57, 74 + 15);
        const char* names[] = {"Maud", "Piet", "Anneke", "Joost", "Lieve", "Bram", "Saar", "Tijs"};
        // Left and right edge of each column, in page coordinates.
        const double cols[5][2] = {{141, 178}, {181, 414}, {417, 461}, {464, 563}, {566, 658}};
        for (int r = 0; r <= 8; ++r) {
            double top = r == 0 ? 131 : 144 + 19 * r;
            for (int c = 0; c < 5; ++c) {
                cairo_rectangle(cr, x + cols[c][0], top, cols[c][1] - cols[c][0], 17);
                SetColor(cr, Hex(0xC1C1C1));
                cairo_fill(cr);
                char text[32];
                // The top line repeats row 3, so it shows the same values and shares its ink
                // below. Rows count from 1, hence names[row - 1].
                int row = r == 0 ? 3 : r;
                if (c == 0) std::snprintf(text, sizeof text, "%d", row);
                if (c == 1) std::snprintf(text, sizeof text, "%s", names[row - 1]);
                if (c == 2) std::snprintf(text, sizeof text, "%d", 30 - row * 2);
                // Tabs up to 3 show a time, others a plain number. Row 3 gives 29, so "0:29"; the
                // largest, row 8, gives 44 and stays a valid count of seconds.
                if (c == 3) std::snprintf(text, sizeof text, tab <= 3 ? "0:%02d" : "%d", 20 + row * 3);
                if (c == 4) std::snprintf(text, sizeof text, "%d", 250000 - row * 21000);
                Rgb ink = r == 0 || r == 3 ? Hex(0x2367F5) : Hex(0x323232);
                // Names start 3 pixels inside the left edge of their cell; numbers end 3 pixels
                // inside the right edge. The last argument, -1 or 1, must match the side chosen
                // for x.
                Text(cr, text, x + (c == 1 ? cols[c][0] + 3 : cols[c][1] - 3), top + 8.5, 13, Font::TextRegular, ink,
                     {0, 0, 0}, 0, 0, c == 1 ? -1 : 1);
            }
        }
        Put(cr, tree, "SCORES/IMAGES/BUTTONS/MAINMENU", 1, x + 400, 578);
    });
}

// A tip page over the play field with its three buttons, as the tips dialog lays them out.
int TipsMockup(const std::string& treeDir, const std::string& out)
{
    fs::path tree(treeDir);
    return Pages(out, 2, [&](cairo_t* cr, int page, double x) {
        // Shifted by half a tile, so the first one starts at the page corner. The last column
        // would run to 864 and is cut at 800 by the clip set in Pages.
        for (int ty = 0; ty < 600; ty += 96)
            for (int tx = 0; tx < 800; tx += 96) Put(cr, tree, "GAME/IMAGES/LAYOUTS/GRASS/TILES", 1, x + tx + 48, ty + 48, "-IL");
        cairo_rectangle(cr, x, 0, 800, 600);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
        cairo_fill(cr);
        // A 560x360 page centred at (400, 250) has its top left corner at (120, 70).
        const double w = 560, h = 360, left = 400 - w / 2, top = 300 - 50 - h / 2;
        Put(cr, tree, page == 0 ? "GAME/IMAGES/TIPS" : "GAME/IMAGES/TIPS/SCENIC", page == 0 ? 3 : 1, x + 400, 250, "-IL");
        // The button row is 32 above the bottom edge, at 70 + 360 - 32 = 398. Its centres are 131
        // apart around the middle: 269, 400 and 531.
        double c = left + w / 2, by = top + h - 32;
        Put(cr, tree, "GAME/IMAGES/BUTTONS/TIPSRESUME", 1, x + c - 65 - 66, by);
        Put(cr, tree, "GAME/IMAGES/BUTTONS/TIPSNEXT", 1, x + c - 65 - 66 + 131, by);
        Put(cr, tree, "GAME/IMAGES/BUTTONS/TIPSDISABLE", 4, x + c - 65 - 66 + 262, by);
    });
}

}  // namespace assetgen
