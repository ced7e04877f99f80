// The play field: pieces, power-ups, effects, tracks and terrain, and the trains.
#include <cmath>
#include <algorithm>
#include <cstring>

#include "tools/assetgen/common.h"

namespace assetgen {
namespace {

// Paints the play field's pictures with Cairo: puzzle pieces, power-ups, effects, tracks, terrain
// and trains. Each recipe is a plain function that draws one frame from back to front, and the
// static RegisterImage object after it enters it in the shared recipe table during static
// initialisation. The manifest entry supplies the kind, icon, terrain or train part; the frame
// number picks a rotation, an animation step or a variant. Random detail comes from an Rng seeded
// with text, so a rerun repeats it. Pieces and car grids share kCell, which keeps them in step.
constexpr int kCell = 24;

// One piece, unturned. cells holds w * h characters with '#' for a filled cell, so cell (x, y) is
// cells[y * w + x]; CORNER, 2 x 2 with "#.##", has the rows "#." and "##". The string must have
// exactly that length, because Filled doesn't check its index.
struct Shape {
    const char* name;
    int w, h;
    const char* cells;  // row by row
};
// Indexed by the manifest's kind, so the order must agree with the colours in KindColour and with
// the kinds 1 and 2 that Cell tests for. Entry 0 is a placeholder without cells; real kinds start
// at 1.
const Shape kShapes[23] = {
    {"", 0, 0, ""},
    {"BLOCKER", 1, 1, "#"},      {"SINGLE", 1, 1, "#"},        {"SQUARE", 2, 2, "####"},
    {"TRIPLE", 3, 1, "###"},     {"LONG", 4, 1, "####"},       {"DOUBLE", 2, 1, "##"},
    {"CORNER", 2, 2, "#.##"},    {"MIDDLE", 3, 2, ".#.###"},   {"LSHAPE", 2, 3, "#.#.##"},
    {"LSHAPER", 2, 3, ".#.###"}, {"ZIGZAG", 3, 2, "##..##"},   {"ZAGZIG", 3, 2, ".####."},
    {"PLUS", 3, 3, ".#.###.#."}, {"SSHAPE", 3, 3, "#..###..#"}, {"CSHAPE", 2, 3, "###.##"},
    {"ZSHAPE", 3, 3, "..####..."}, {"BOXTABL", 2, 3, "#.####"}, {"BOXTABR", 2, 3, ".#####"},
    {"CROSS", 3, 4, ".#.###.#..#."}, {"LARGECORNER", 3, 3, "###.##..#"}, {"LARGEL", 3, 3, "#..#..###"},
    {"TSHAPE", 3, 3, "###.#..#."},
};

// The kinds' colours: neighbours in size differ in hue; the blocker is steel, the single gold.
Rgb KindColour(int kind)
{
    // Same index as kShapes: a new shape needs its colour in the same place. The index isn't
    // checked, so kind has to be 0 to 22.
    static const uint32_t colours[23] = {
        0x888888, 0x7E8790, 0xF5C030, 0xE8503A, 0x3A8FE0, 0x8A4FC8, 0x4DB84A, 0xF08A24, 0x2BB5B0,
        0xD9488A, 0x6A7BE0, 0xA8C838, 0xE06A50, 0x3FA0C8, 0xC9A040, 0x9A5AA8, 0x50B880, 0xE0A0C8,
        0x7EC0E8, 0xD07030, 0x5E9A3A, 0xC83A60, 0x4AC0D8};
    return Hex(colours[kind]);
}

// Tells whether a cell of the turned piece is filled and also writes the turned piece's size to
// cols and rows. The caller must keep col and row inside that size.
bool Filled(const Shape& s, int rotation, int col, int row, int& cols, int& rows)
{
    // the rotation's cell (col, row) maps back to a cell of rotation 0 (quarter turns clockwise)
    int w = s.w, h = s.h, x = 0, y = 0;
    // An odd number of quarter turns swaps width and height: LONG, 4 x 1, becomes 1 column by 4
    // rows.
    cols = (rotation & 1) ? h : w;
    rows = (rotation & 1) ? w : h;
    switch (rotation) {
    case 0: x = col, y = row; break;
    // CORNER after one quarter turn: cell (1, 1) maps to x = 1, y = 2 - 1 - 1 = 0, which is the
    // gap in "#.", so the gap has moved from the top right to the bottom right.
    case 1: x = row, y = h - 1 - col; break;
    case 2: x = w - 1 - col, y = h - 1 - row; break;
    default: x = w - 1 - row, y = col; break;
    }
    return s.cells[y * w + x] == '#';
}

// Paints one square of a piece in layers: dark rim, shaded face, then marks by variant and kind.
// The early returns set the priority: alpha beats everything, the blocker's plate beats the crate
// slats, and only what is left gets the gloss.
void Cell(cairo_t* cr, double x, double y, Rgb c, const std::string& variant, int kind)
{
    // A flat silhouette over the full 24 x 24 square, with no rim or gap, so neighbouring cells
    // merge into one dark shape.
    if (variant == "alpha") {
        cairo_rectangle(cr, x, y, kCell, kCell);
        SetColor(cr, Hex(0x1A120C));
        cairo_fill(cr);
        return;
    }
    bool pack = variant == "pack";
    Rgb rim = Darker(c, 0.45);
    // The rim stops half a unit short on each side, which leaves a seam one unit wide between two
    // neighbouring cells.
    RoundRect(cr, x + 0.5, y + 0.5, kCell - 1, kCell - 1, 4);
    SetColor(cr, rim);
    cairo_fill(cr);
    RoundRect(cr, x + 2, y + 2, kCell - 4, kCell - 4, 3);
    VerticalGradient(cr, y + 2, y + kCell - 2, Lighter(c, pack ? 0.1 : 0.35), Darker(c, pack ? 0.12 : 0.05));
    cairo_fill(cr);
    if (kind == 1) {  // the blocker: a riveted steel plate with a cross brace
        SetColor(cr, Darker(c, 0.35));
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, x + 5, y + 5), cairo_line_to(cr, x + kCell - 5, y + kCell - 5);
        cairo_move_to(cr, x + kCell - 5, y + 5), cairo_line_to(cr, x + 5, y + kCell - 5);
        cairo_stroke(cr);
        for (double dx : {5.0, kCell - 5.0})
            for (double dy : {5.0, kCell - 5.0}) {
                // Each rivet is filled before the next one starts, since Cairo would join arcs in
                // the same path with lines.
                cairo_arc(cr, x + dx, y + dy, 1.4, 0, 2 * M_PI);
                SetColor(cr, Lighter(c, 0.5));
                cairo_fill(cr);
            }
        return;
    }
    if (pack) {  // packed cargo: crate slats
        SetColor(cr, Darker(c, 0.3), 0.6);
        cairo_set_line_width(cr, 1);
        for (double dy : {8.5, 15.5}) {
            cairo_move_to(cr, x + 3, y + dy);
            cairo_line_to(cr, x + kCell - 3, y + dy);
        }
        cairo_stroke(cr);
        return;
    }
    // gloss
    RoundRect(cr, x + 4, y + 3.5, kCell - 8, 6, 3);
    SetColor(cr, pal::white, 0.45);
    cairo_fill(cr);
    // Reached only by cells that are neither alpha nor packed, so a packed single shows slats and
    // no star.
    if (kind == 2) {
        Star(cr, x + kCell / 2.0, y + kCell / 2.0 + 1, 6.5, 3, 5);
        SetColor(cr, Hex(0xFFF6C8));
        cairo_fill(cr);
    }
}

// Draws a piece turned by frame quarter turns, cell by cell from the top left corner. w and h are
// ignored: the picture takes cols * 24 by rows * 24, so the manifest's size has to agree with the
// turned shape.
void Piece(cairo_t* cr, const Entry& e, int frame, int, int)
{
    int kind = static_cast<int>(e.Num("kind"));
    const Shape& s = kShapes[kind];
    std::string variant = e.Arg("variant");
    Rgb c = KindColour(kind);
    if (variant == "sel") c = Lighter(c, 0.12);
    int cols = 0, rows = 0;
    // The answer for cell (0, 0) is thrown away; the call is here to set cols and rows before the
    // loops use them.
    Filled(s, frame, 0, 0, cols, rows);
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < cols; ++col)
            if (Filled(s, frame, col, r, cols, rows)) Cell(cr, col * kCell, r * kCell, c, variant, kind);
    if (variant == "sel") {  // a bright outline round the whole shape
        for (int r = 0; r < rows; ++r)
            for (int col = 0; col < cols; ++col) {
                if (!Filled(s, frame, col, r, cols, rows)) continue;
                // The bounds are tested first because Filled would read a wrong character for a
                // cell outside: column -1 in row 1 of an unturned piece 3 wide gives index 2, the
                // end of row 0.
                auto empty = [&](int cc, int rr) {
                    return cc < 0 || rr < 0 || cc >= cols || rr >= rows || !Filled(s, frame, cc, rr, cols, rows);
                };
                double x = col * kCell, y = r * kCell;
                SetColor(cr, Hex(0xFFE27A));
                // The strips lie inside the cell and only on sides without a filled neighbour, so
                // inner seams stay free and the outline keeps within the picture. A cell with four
                // filled neighbours, such as the middle of PLUS, leaves an empty path and the fill
                // does nothing.
                if (empty(col, r - 1)) cairo_rectangle(cr, x, y, kCell, 2);
                if (empty(col, r + 1)) cairo_rectangle(cr, x, y + kCell - 2, kCell, 2);
                if (empty(col - 1, r)) cairo_rectangle(cr, x, y, 2, kCell);
                if (empty(col + 1, r)) cairo_rectangle(cr, x + kCell - 2, y, 2, kCell);
                cairo_fill(cr);
            }
    }
}
// keyed keeps its default of true, so the empty cells become the colour key. The other recipes
// here do the same, except terrain_tile.
RegisterImage piece("piece", Piece);

// A flash that bursts outward and thins over its frames.
void Splash(cairo_t* cr, const Entry& e, int frame, int w, int h)
{
    Rgb c = Lighter(KindColour(static_cast<int>(e.Num("kind"))), 0.35);
    // Runs from 0 at frame 1 to 1 at frame 6. Meanwhile the ring grows from radius 6 to w / 2 - 2
    // and its line thins from 7.5 to 1.5, so at the end it still lies 1.25 inside the edge.
    double t = (frame - 1) / 5.0, cx = w / 2.0, cy = h / 2.0;
    double r = 6 + t * (w / 2.0 - 8);
    cairo_set_line_width(cr, 6 * (1 - t) + 1.5);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    SetColor(cr, c);
    cairo_stroke(cr);
    for (int i = 0; i < 8; ++i) {
        double a = i * M_PI / 4 + 0.3;
        // The sparks follow the ring outward at 0.6 of its radius plus 4: 7.6 from the centre at
        // frame 1.
        double d = r * 0.6 + 4;
        Star(cr, cx + d * std::cos(a), cy + d * std::sin(a), 4 * (1 - t) + 1.5, 1.5 * (1 - t) + 0.7, 4, a);
        SetColor(cr, i & 1 ? pal::white : c);
        cairo_fill(cr);
    }
    // A white core of radius 6, then 4. The test also keeps the radius above zero, which frame 4
    // would reach.
    if (frame <= 2) {
        cairo_arc(cr, cx, cy, 8 - frame * 2, 0, 2 * M_PI);
        SetColor(cr, pal::white);
        cairo_fill(cr);
    }
}
RegisterImage splash("splash", Splash);

// Draws a badge: white rim, shaded disc in the icon's colour, the icon, then a sparkle on the rim.
// row, col and cross share the green that ends the colour chain and don't show value; an unknown
// icon gives a green disc without a symbol.
void PowerUp(cairo_t* cr, const Entry& e, int frame, int w, int h)
{
    std::string icon = e.Arg("icon");
    std::string value = e.Arg("value");
    Rgb c = icon == "time" ? Hex(0x3FA0E0) : icon == "single" ? Hex(0xF0B020) : icon == "multi" ? Hex(0x7A5AD8)
            : icon == "bomb"                                   ? Hex(0x404048)
                                                               : Hex(0x40B060);
    // The sine gives 0, 1, 0, -1 over frames 1 to 4, so pulse goes 1, 1.06, 1, 0.94 and a fifth
    // frame would equal the first: four frames loop without a jump.
    double cx = w / 2.0, cy = h / 2.0, pulse = 1 + 0.06 * std::sin((frame - 1) * M_PI / 2);
    cairo_arc(cr, cx, cy, 14 * pulse - 0.5, 0, 2 * M_PI);
    SetColor(cr, pal::white);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, 12 * pulse - 0.5, 0, 2 * M_PI);
    // The bright centre sits up and left of the middle, as if lit from there. The outer circle
    // doesn't pulse, and radius 13 is enough: the disc at its largest has 12 * 1.06 - 0.5 = 12.22.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - 4, cy - 5, 1, cx, cy, 13);
    cairo_pattern_add_color_stop_rgb(p, 0, Lighter(c, 0.5).r, Lighter(c, 0.5).g, Lighter(c, 0.5).b);
    cairo_pattern_add_color_stop_rgb(p, 1, Darker(c, 0.15).r, Darker(c, 0.15).g, Darker(c, 0.15).b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the pattern, so this one must be given up or it
    // leaks.
    cairo_pattern_destroy(p);
    // Colour, line width and cap are set once for all the icon branches; the star of single also
    // relies on this white.
    SetColor(cr, pal::white);
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (icon == "row" || icon == "cross") {
        cairo_rectangle(cr, cx - 8, cy - 2, 16, 4);
        cairo_fill(cr);
    }
    // cross passes this test and the one above, so it gets both bars.
    if (icon == "col" || icon == "cross") {
        cairo_rectangle(cr, cx - 2, cy - 8, 4, 16);
        cairo_fill(cr);
    }
    if (icon == "bomb") {
        cairo_arc(cr, cx - 1, cy + 2, 6, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_move_to(cr, cx + 3, cy - 3);
        cairo_line_to(cr, cx + 6, cy - 7);
        cairo_stroke(cr);
        Star(cr, cx + 7, cy - 8, 3.5, 1.5, 5, frame * 0.6);
        SetColor(cr, Hex(0xFFC040));
        cairo_fill(cr);
        // The number stands on the white bomb, so it takes the disc's dark colour.
        Text(cr, value, cx - 1, cy + 2, 9, Font::Text, Hex(0x404048));
    } else if (icon == "time") {
        Text(cr, "+" + value, cx, cy, 11, Font::Text, pal::white, Darker(c, 0.4), 0.8);
    } else if (icon == "multi") {
        Text(cr, "x" + value, cx, cy, 14, Font::Title, pal::white, Darker(c, 0.4), 0.8);
    } else if (icon == "single") {
        Star(cr, cx, cy, 8, 3.5, 5);
        cairo_fill(cr);
        Text(cr, value, cx, cy + 1, 8, Font::Text, Hex(0xB07010));
    }
    // a sparkle travelling round the rim
    double a = (frame - 1) * M_PI / 2 - M_PI / 4;
    // Starts at the upper right, as Cairo's y axis points down, and moves a quarter turn clockwise
    // per frame, so it loops in four frames like the pulse.
    Star(cr, cx + 12 * std::cos(a), cy + 12 * std::sin(a), 3.5, 1.2, 4);
    SetColor(cr, pal::white);
    cairo_fill(cr);
}
RegisterImage powerup("powerup", PowerUp);

void BlueStar(cairo_t* cr, const Entry&, int, int w, int h)
{
    Star(cr, w / 2.0, h / 2.0 + 1, w / 2.0 - 1, w / 4.5, 5);
    cairo_pattern_t* p = cairo_pattern_create_radial(w / 2.0, h / 2.0, 1, w / 2.0, h / 2.0, w / 2.0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.85, 0.95, 1);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.2, 0.45, 0.95);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}
RegisterImage bluestar("bluestar", BlueStar);

void RainDrop(cairo_t* cr, const Entry&, int frame, int w, int h)
{
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    // The ring widens with the frame: 0.65 of the full size at frame 1, 0.95 at frame 2.
    double s = 0.35 + 0.3 * frame;
    // A unit circle under this scale becomes an ellipse that follows w and h. Both factors must
    // stay above zero, as a zero scale puts the context in an error state.
    cairo_scale(cr, s * w / 2.0 - 1, s * h / 2.0 - 1);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, Hex(0xBFE0F8));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}
RegisterImage raindrop("raindrop", RainDrop);

void SnowFlake(cairo_t* cr, const Entry&, int frame, int w, int h)
{
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_rotate(cr, frame * 0.25);
    SetColor(cr, pal::white);
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The arms lose 0.6 a frame, so the flake shrinks as it turns. The round caps reach 0.8 beyond
    // r, which the margin of 2 covers.
    double r = w / 2.0 - 2 - (frame - 1) * 0.6;
    for (int i = 0; i < 6; ++i) {
        double a = i * M_PI / 3;
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}
RegisterImage snowflake("snowflake", SnowFlake);

// A rising firework shell: a glowing head over a tail of sparks that flicker from frame to
// frame. The four sets differ only in colour (the letters name the colours).
void Firework(cairo_t* cr, const Entry& e, int frame, int w, int h)
{
    std::string letter = e.Arg("letter");
    double hue = letter == "F" ? 20 : letter == "L" ? 120 : letter == "I" ? 200 : 280;  // never near the magenta key
    Rgb c = Hsv(hue, 0.8, 1.0), deep = Hsv(hue, 0.9, 0.75);
    double cx = w / 2.0, cy = h * 0.36;
    // the tail: a tapering streak and sparks falling away from it
    cairo_move_to(cr, cx - 4.5, cy);
    // Down the left side to a point at the bottom and back up the right with mirrored control
    // points, so the streak narrows from 9 wide at the head to nothing.
    cairo_curve_to(cr, cx - 3.5, cy + 8, cx - 1.5, cy + 13, cx, h - 1);
    cairo_curve_to(cr, cx + 1.5, cy + 13, cx + 3.5, cy + 8, cx + 4.5, cy);
    cairo_close_path(cr);
    VerticalGradient(cr, cy, h - 2, Lighter(c, 0.4), deep);
    cairo_fill(cr);
    // The seed joins letter and frame, so the sparks take new places in each frame and also differ
    // between the letters.
    Rng rng("firework " + letter + std::to_string(frame));
    for (int i = 0; i < 5; ++i) {
        // t is the way down the tail. It widens the sideways spread, up to 7 either way at t = 1,
        // and shrinks the spark from 3.1 to 2.2; the lowest possible spark is centred at h - 4.
        double t = rng.Range(0.25, 1.0), sx = cx + rng.Range(-7, 7) * t, sy = cy + 4 + t * (h - cy - 8);
        Star(cr, sx, sy, 3.4 - t * 1.2, 1.1, 4, rng.Range(0, 1));
        SetColor(cr, i % 2 ? pal::white : Lighter(c, 0.5));
        cairo_fill(cr);
    }
    // the head: a coloured burst ring, a bright core and a white heart with rays that turn
    double turn = frame * M_PI / 8;
    // turn is half a step of this eight-pointed ring, which therefore looks the same every second
    // frame. The four white rays turn the other way and repeat every fourth, so the head loops in
    // four frames.
    Star(cr, cx, cy, 10.5, 5.5, 8, turn);
    SetColor(cr, c);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, 5.5, 0, 2 * M_PI);
    SetColor(cr, Lighter(c, 0.55));
    cairo_fill(cr);
    Star(cr, cx, cy, 7, 1.6, 4, -turn);
    SetColor(cr, pal::white);
    cairo_fill(cr);
}
RegisterImage firework("firework", Firework);

// A fragment of the burst: a coloured ember with a white heart, turning as it flies.
void Spark(cairo_t* cr, const Entry& e, int frame, int w, int h)
{
    // The hue drifts by 3 a frame, and below the heart is tinted instead of white on each fourth
    // frame; together they make the ember flicker.
    Rgb c = Hsv(e.Num("hue") + frame * 3, 0.7, 1.0);
    Star(cr, w / 2.0, h / 2.0, w / 2.0, w / 4.0, 4, frame * 0.4);
    SetColor(cr, c);
    cairo_fill(cr);
    cairo_arc(cr, w / 2.0, h / 2.0, w / 5.0, 0, 2 * M_PI);
    SetColor(cr, frame % 4 == 0 ? Lighter(c, 0.5) : pal::white);
    cairo_fill(cr);
}
RegisterImage spark("spark", Spark);

void CargoDoor(cairo_t* cr, const Entry&, int, int w, int h)
{
    Panel(cr, 0, 0, w, h, 6, Hex(0x9AA3AC), Hex(0x6A737C), Hex(0x3A4048), 2);
    SetColor(cr, Hex(0x4A5058));
    cairo_set_line_width(cr, 1.5);
    // The ridges go into one path and are stroked together; the handle and the lettering come
    // later so that they lie on top.
    for (double y = 12; y < h - 6; y += 9) {
        cairo_move_to(cr, 6, y);
        cairo_line_to(cr, w - 6, y);
    }
    cairo_stroke(cr);
    RoundRect(cr, w / 2.0 - 14, h - 16, 28, 8, 4);
    SetColor(cr, Hex(0xF0B040));
    cairo_fill(cr);
    Text(cr, "RETURN", w / 2.0, 14, 11, Font::Text, pal::white, Hex(0x3A4048), 1);
}
RegisterImage cargodoor("cargodoor", CargoDoor);

// Two strips in one recipe: style "flash" gives a glow, brightest along the middle, with rounded
// corners; any other style gives the cover, which fills its rectangle to the corners.
void RowStrip(cairo_t* cr, const Entry& e, int, int w, int h)
{
    if (e.Arg("style") == "flash") {
        RoundRect(cr, 0, 0, w, h, 4);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.98, 0.8);
        cairo_pattern_add_color_stop_rgb(p, 0.5, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(p, 1, 1, 0.85, 0.45);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        return;
    }
    // the cover that hides the picture until the car is full: a frosted tarpaulin
    cairo_rectangle(cr, 0, 0, w, h);
    SetColor(cr, Hex(0xE8DCC4));
    cairo_fill(cr);
    SetColor(cr, Hex(0xC8B898));
    cairo_set_line_width(cr, 1);
    for (double x = 6; x < w; x += 12) {
        cairo_move_to(cr, x, 3);
        cairo_line_to(cr, x + 6, h - 3);
    }
    cairo_stroke(cr);
}
RegisterImage rowstrip("rowstrip", RowStrip);

// --- tracks and scenery ---------------------------------------------------------------------

void Sleepers(cairo_t* cr, bool vertical, double len, double across)
{
    // One tie 8 wide in each 16 units with 4 free before and after: a piece 16 long has its tie
    // from 4 to 12. A length that is a multiple of 16 therefore repeats evenly when tiles are laid
    // end to end. The rails are painted afterwards because they lie on the ties.
    for (double t = 4; t < len; t += 16) {
        if (vertical)
            cairo_rectangle(cr, 2, t, across - 4, 8);
        else
            cairo_rectangle(cr, t, 2, 8, across - 4);
    }
    SetColor(cr, Hex(0x6E4E34));
    cairo_fill(cr);
    for (double rail : {across * 0.27, across * 0.73}) {
        if (vertical)
            cairo_rectangle(cr, rail - 3, 0, 6, len);
        else
            cairo_rectangle(cr, 0, rail - 3, len, 6);
        SetColor(cr, Hex(0x9AA0A8));
        cairo_fill(cr);
        if (vertical)
            cairo_rectangle(cr, rail - 1, 0, 2, len);
        else
            cairo_rectangle(cr, 0, rail - 1, len, 2);
        SetColor(cr, Hex(0xDDE2E8));
        cairo_fill(cr);
    }
}

// Paints gravel and lets Sleepers lay the track on it. Frame 1 runs up and down, any other frame
// from left to right; the last call hands over length and width to match.
void Track(cairo_t* cr, const Entry&, int frame, int w, int h)
{
    bool vertical = frame == 1;
    cairo_rectangle(cr, 0, 0, w, h);
    SetColor(cr, Hex(0x9C9286));
    cairo_fill(cr);
    Rng rng("ballast" + std::to_string(frame));
    // The number of stones follows the area: a 60 x 60 picture gets 3600 / 30 = 120.
    for (int i = 0; i < w * h / 30; ++i) {
        cairo_rectangle(cr, rng.Range(0, w), rng.Range(0, h), 2, 2);
        SetColor(cr, Mix(Hex(0x7A7066), Hex(0xC0B6A8), rng.Uniform()));
        cairo_fill(cr);
    }
    Sleepers(cr, vertical, vertical ? h : w, vertical ? w : h);
}
RegisterImage track("track", Track);

// A signal with two lamps whose state is the frame: 1 both dark, 2 the top one red, 3 the bottom
// one green, 4 both amber. An unlit lamp is still drawn, in a much darker shade of its colour, and
// a lit one gets a white glint.
void Lights(cairo_t* cr, const Entry&, int frame, int w, int h)
{
    Panel(cr, 0, 0, w, h, 6, Hex(0x4A4A52), Hex(0x26262C), Hex(0x101014), 1.5);
    struct Lamp { double y; Rgb on; bool lit; };
    Lamp lamps[2] = {{h * 0.3, Hex(0xFF4030), frame == 2 || frame == 4},
                     {h * 0.7, frame == 4 ? Hex(0xFFB020) : Hex(0x40E060), frame == 3 || frame == 4}};
    if (frame == 4) lamps[0].on = Hex(0xFFB020);
    for (auto& l : lamps) {
        cairo_arc(cr, w / 2.0, l.y, 6.5, 0, 2 * M_PI);
        SetColor(cr, l.lit ? l.on : Darker(l.on, 0.7));
        cairo_fill(cr);
        if (l.lit) {
            cairo_arc(cr, w / 2.0 - 2, l.y - 2, 2, 0, 2 * M_PI);
            SetColor(cr, pal::white, 0.8);
            cairo_fill(cr);
        }
    }
}
RegisterImage lights("lights", Lights);

// The frame number is also the number printed on the sign.
void TrackSign(cairo_t* cr, const Entry&, int frame, int w, int h)
{
    Panel(cr, 0, 0, w, h, 3, pal::white, Hex(0xE0E0E0), Hex(0x2B4E7A), 1.5);
    Text(cr, std::to_string(frame), w / 2.0, h / 2.0, 11, Font::Text, Hex(0x2B4E7A));
}
RegisterImage tracksign("tracksign", TrackSign);

void TrackTimer(cairo_t* cr, const Entry&, int, int w, int h)
{
    Panel(cr, 0, 0, w, h, 4, Hex(0x303038), Hex(0x18181C), Hex(0xE0B050), 1.5);
    SetColor(cr, Hex(0xFF4A3A));
    cairo_arc(cr, w / 2.0 + 0.5, h / 2.0 - 2.5, 1.2, 0, 2 * M_PI);
    // Both dots of the colon share one path. Cairo links the arcs with a line, but as both begin
    // and end at angle 0 it runs down and back along itself and adds no area to the fill.
    cairo_arc(cr, w / 2.0 + 0.5, h / 2.0 + 2.5, 1.2, 0, 2 * M_PI);
    cairo_fill(cr);
}
RegisterImage tracktimer("tracktimer", TrackTimer);

// Frame 1: the bottom panel of the play screen (y 454..600): belt, bin, counters and wells.
void Covers(cairo_t* cr, const Entry&, int frame, int w, int h)
{
    if (frame == 2) {  // Quorvik: the end mark of the belt
        for (int i = 0; i < 6; ++i) {
            cairo_rectangle(cr, 4, i * 12, w - 8, 12);
            SetColor(cr, i & 1 ? pal::white : Hex(0xE04030));
            cairo_fill(cr);
        }
        return;
    }
    if (frame == 3) {
        Panel(cr, 0, 0, w, h, h / 2.0, Hex(0xE2664A), Hex(0x9A2A18), Hex(0x4A1208), 1.5);
        Text(cr, "QUORVIK MODE", w / 2.0, h / 2.0, 13, Font::Text, pal::white);
        return;
    }
    // Most heights below are screen heights, moved into the picture by taking off top: the belt's
    // centre line at 501 lands at 47. The deck and its gold edge count from the picture's own
    // upper edge.
    const double top = 454;  // the panel's screen y
    // a deck of planks with a gold edge and a shadow under it
    cairo_rectangle(cr, 0, 0, w, h);
    VerticalGradient(cr, 0, h, Hex(0x8E5E36), Hex(0x5E3A22));
    cairo_fill(cr);
    // One sequence serves all the planks, and the number of joints depends on w, so a new width or
    // an extra draw changes the grain of the planks further down.
    Rng grain("deck grain");
    for (double y = 6; y < h; y += 16) {
        cairo_rectangle(cr, 0, y + 15, w, 1);
        SetColor(cr, Hex(0x3E2414), 0.55);
        cairo_fill(cr);
        cairo_rectangle(cr, 0, y, w, 1);
        SetColor(cr, Hex(0xB07E50), 0.35);
        cairo_fill(cr);
        for (double x = grain.Range(0, 200); x < w; x += grain.Range(160, 260)) {  // plank joints
            cairo_rectangle(cr, x, y, 1, 15);
            SetColor(cr, Hex(0x3E2414), 0.45);
            cairo_fill(cr);
        }
        for (int i = 0; i < 6; ++i) {  // streaks of grain
            double gx = grain.Range(0, w), gy = y + grain.Range(3, 12);
            cairo_rectangle(cr, gx, gy, grain.Range(20, 70), 0.8);
            SetColor(cr, Hex(0x4E2E18), 0.25);
            cairo_fill(cr);
        }
    }
    // The edge and its shadow come after the planks because they cover the first plank's light
    // line at y = 6.
    cairo_rectangle(cr, 0, 0, w, 4);
    VerticalGradient(cr, 0, 4, Hex(0xF6D27A), Hex(0xC8922E));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 4, w, 4);
    VerticalGradient(cr, 4, 8, Hex(0x2A180C), Hex(0x5E3A22));
    cairo_fill(cr);
    // the belt: rollers under a dark rubber band from x 160 to the right edge, centred at y 501
    double by = 501 - top;
    RoundRect(cr, 158, by - 40, w - 156, 80, 10);
    SetColor(cr, Hex(0x2A2220));
    cairo_fill(cr);
    cairo_rectangle(cr, 164, by - 34, w - 164, 68);
    VerticalGradient(cr, by - 34, by + 34, Hex(0x4A4440), Hex(0x302A28));
    cairo_fill(cr);
    SetColor(cr, Hex(0x5A524C));
    for (double x = 172; x < w; x += 24) {
        cairo_rectangle(cr, x, by - 34, 2, 68);
    }
    cairo_fill(cr);
    cairo_rectangle(cr, 164, by - 34, w - 164, 3);
    SetColor(cr, Hex(0x6A625C));
    cairo_fill(cr);
    // the return bin under the cargo door at (108, 502), the single belt slot at (22, 514)
    RoundRect(cr, 54, 464 - top, 108, 78, 9);
    // The bin is painted after the belt, as its frame reaches x = 162 and the belt's dark backing
    // starts at 158.
    SetColor(cr, Hex(0xC8922E));
    cairo_fill(cr);
    RoundRect(cr, 56, 466 - top, 104, 74, 8);
    SetColor(cr, Hex(0x1A1412));
    cairo_fill(cr);
    Text(cr, "RETURN", 108, 500 - top, 12, Font::Text, Hex(0xE0B050));
    RoundRect(cr, 2, 490 - top, 42, 48, 6);
    SetColor(cr, Hex(0x2A2220));
    cairo_fill(cr);
    // the counters on a sunken dashboard plate, each label above its well; the game clears
    // the wells with their own colour
    RoundRect(cr, 318, 545 - top, 286, 54, 10);
    SetColor(cr, Hex(0x2A180C), 0.6);
    cairo_fill(cr);
    RoundRect(cr, 320, 547 - top, 282, 52, 9);
    VerticalGradient(cr, 547 - top, 600 - top, Hex(0x4A2E1A), Hex(0x6A4428));
    cairo_fill(cr);
    // Draws a counter's well round a centre given in screen coordinates; ww x wh is the dark
    // inside and the gold frame adds 2 on each side. well(405, 581, 136, 24) covers x 337 to 473
    // and, in the picture, y 115 to 139.
    auto well = [&](double cx, double cy, double ww, double wh) {
        cairo_rectangle(cr, cx - ww / 2 - 2, cy - top - wh / 2 - 2, ww + 4, wh + 4);
        VerticalGradient(cr, cy - top - wh / 2 - 2, cy - top + wh / 2 + 2, Hex(0xF6D27A), Hex(0xB8822A));
        cairo_fill(cr);
        cairo_rectangle(cr, cx - ww / 2, cy - top - wh / 2, ww, wh);
        SetColor(cr, Hex(0x2B2320));
        cairo_fill(cr);
    };
    well(21, 466, 40, 20);
    well(405, 581, 136, 24);
    well(550, 581, 70, 24);
    // The labels share the x centres of their wells, 405 and 550, so a well and its label must be
    // moved together.
    Text(cr, "SCORE", 405, 559 - top, 10, Font::Text, Hex(0xF6D27A));
    Text(cr, "LEVEL", 550, 559 - top, 10, Font::Text, Hex(0xF6D27A));
}
RegisterImage covers("covers", Covers);

// The palette of one terrain: base covers the ground, while light and dark are the shades Speckle
// scatters over it. Borders and platforms take base alone.
struct Terrain {
    Rgb base, light, dark;
};
// Looks up the palette by exact name. GRASS has no line of its own and gets the green at the end,
// and so does a misspelt name, without any error.
Terrain TerrainOf(const std::string& name)
{
    if (name == "DIRT") return {Hex(0xB98A5A), Hex(0xD2A676), Hex(0x946A42)};
    if (name == "SNOW") return {Hex(0xE8F0F6), Hex(0xFFFFFF), Hex(0xC4D4E2)};
    if (name == "WHEAT") return {Hex(0xD8B456), Hex(0xEED27A), Hex(0xB8923A)};
    if (name == "SAND") return {Hex(0xE8CC92), Hex(0xF6E0B0), Hex(0xCDAE72)};
    if (name == "BLACKTOP") return {Hex(0x5C5E64), Hex(0x72747A), Hex(0x46484E)};
    return {Hex(0x6AAE4E), Hex(0x84C462), Hex(0x52923C)};
}

// Seamless noise: every mark is also drawn shifted by the tile size.
void Speckle(cairo_t* cr, int w, int h, const Terrain& t, const std::string& terrain, Rng& rng, int count)
{
    for (int i = 0; i < count; ++i) {
        // Position, size and shade are drawn before the copies are made, so the nine copies match.
        // A dot of radius 2 at x = w - 1 sticks out by 1 on the right, and its copy at x = -1
        // fills that unit on the left. One tile of shift is enough while the tile is larger than a
        // mark, at most 7.2 high.
        double x = rng.Range(0, w), y = rng.Range(0, h), s = rng.Range(1.5, 4.5);
        Rgb c = rng.Uniform() < 0.5 ? t.light : t.dark;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                double px = x + dx * w, py = y + dy * h;
                if (terrain == "GRASS" || terrain == "WHEAT") {
                    cairo_move_to(cr, px, py);
                    cairo_line_to(cr, px + s * 0.4, py - s * 1.6);
                    cairo_set_line_width(cr, 1.2);
                    SetColor(cr, c, 0.8);
                    cairo_stroke(cr);
                } else if (terrain == "BLACKTOP") {
                    cairo_rectangle(cr, px, py, 1.5, 1.5);
                    SetColor(cr, c, 0.7);
                    cairo_fill(cr);
                } else {
                    cairo_arc(cr, px, py, s * 0.5, 0, 2 * M_PI);
                    SetColor(cr, c, 0.6);
                    cairo_fill(cr);
                }
            }
    }
}

// Lays the base colour and strews 70 marks over it. The seed holds only the terrain name, so the
// frame makes no difference.
void TerrainTile(cairo_t* cr, const Entry& e, int, int w, int h)
{
    std::string terrain = e.Arg("terrain");
    Terrain t = TerrainOf(terrain);
    cairo_rectangle(cr, 0, 0, w, h);
    SetColor(cr, t.base);
    cairo_fill(cr);
    Rng rng("tile" + terrain);
    Speckle(cr, w, h, t, terrain, rng, 70);
}
// Not keyed: the base colour covers the whole rectangle, so nothing is transparent.
RegisterImage terrainTile("terrain_tile", TerrainTile, false);

// Decoration for the edges of the field: trees, cacti, snowy firs, sheaves, dunes, buildings.
void Decoration(cairo_t* cr, const std::string& terrain, double x, double y, double s, Rng& rng)
{
    // From here the decoration is drawn round (0, 0) in its own units, and the last restore puts
    // position, scale, line width and cap back. The branches take different amounts of numbers
    // from the shared rng, so changing one decoration alters those after it in the same border.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    if (terrain == "BLACKTOP") {
        double bw = 26, bh = rng.Range(24, 40);
        Rgb c = Mix(Hex(0x8A7A6A), Hex(0xB05A3A), rng.Uniform());
        cairo_rectangle(cr, -bw / 2, -bh / 2, bw, bh);
        SetColor(cr, c);
        cairo_fill(cr);
        cairo_rectangle(cr, -bw / 2 + 3, -bh / 2 + 3, bw - 6, bh - 6);
        SetColor(cr, Darker(c, 0.25));
        cairo_fill(cr);
        SetColor(cr, Hex(0xF6D36B));
        cairo_rectangle(cr, -4, -4, 8, 8);
        cairo_fill(cr);
    } else if (terrain == "SAND") {
        cairo_arc(cr, 0, 0, 10, 0, 2 * M_PI);
        SetColor(cr, Hex(0x4A9A48));
        cairo_fill(cr);
        // Six pads about 60 degrees apart. A circle of radius 10 centred at 12 and squeezed to
        // 0.35 gives a pad that reaches from 2 to 22 outward and is 7 wide.
        for (int i = 0; i < 6; ++i) {
            double a = i * M_PI / 3 + rng.Uniform() * 0.3;
            cairo_save(cr);
            cairo_rotate(cr, a);
            cairo_scale(cr, 1, 0.35);
            cairo_arc(cr, 12, 0, 10, 0, 2 * M_PI);
            cairo_restore(cr);
            SetColor(cr, Hex(0x3E8A3A));
            cairo_fill(cr);
        }
    } else if (terrain == "DIRT") {
        // One draw picks the kind: 40 percent boulders, 30 percent cacti, 30 percent grass.
        double pick = rng.Uniform();
        if (pick < 0.4) {  // a boulder with its shadow and a sunlit top
            double rx = rng.Range(9, 14), ry = rx * rng.Range(0.65, 0.85);
            cairo_save(cr);
            cairo_translate(cr, 3, 4);
            // A unit circle scaled by rx and ry makes the ellipse. The shadow goes first, moved 3
            // right and 4 down, so that the boulder covers most of it.
            cairo_scale(cr, rx, ry);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            SetColor(cr, Hex(0x000000), 0.22);
            cairo_fill(cr);
            cairo_save(cr);
            cairo_scale(cr, rx, ry);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            SetColor(cr, Mix(Hex(0x8A7A6A), Hex(0xA0684A), rng.Uniform()));
            cairo_fill(cr);
            cairo_save(cr);
            cairo_translate(cr, -rx * 0.3, -ry * 0.3);
            cairo_scale(cr, rx * 0.5, ry * 0.45);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            SetColor(cr, Hex(0xD8C4A8), 0.7);
            cairo_fill(cr);
        } else if (pick < 0.7) {  // a barrel cactus from above: ribs and spines
            cairo_arc(cr, 2, 3, 10, 0, 2 * M_PI);
            SetColor(cr, Hex(0x000000), 0.2);
            cairo_fill(cr);
            Star(cr, 0, 0, 10, 8, 10);
            SetColor(cr, Hex(0x4E8A48));
            cairo_fill(cr);
            Star(cr, 0, 0, 6, 3, 10);
            SetColor(cr, Hex(0x6EAA5A));
            cairo_fill(cr);
            cairo_arc(cr, 0, 0, 2.5, 0, 2 * M_PI);
            SetColor(cr, Hex(0xE8506A));
            cairo_fill(cr);
        } else {  // a tuft of dry grass
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_width(cr, 1.6);
            for (int i = 0; i < 11; ++i) {
                // The blades fan out from one root, 0.22 radians apart and up to 1.1 either side
                // of straight up; the small random turn breaks the evenness.
                double a = -M_PI / 2 + (i - 5) * 0.22 + rng.Range(-0.1, 0.1), l = rng.Range(7, 13);
                cairo_move_to(cr, 0, 4);
                cairo_line_to(cr, std::cos(a) * l, 4 + std::sin(a) * l);
                SetColor(cr, i % 2 ? Hex(0x9A9A52) : Hex(0x7A7A3E));
                cairo_stroke(cr);
            }
        }
    } else if (terrain == "WHEAT") {
        if (rng.Uniform() < 0.6) {  // a round bale from above, rolled with its spiral
            cairo_arc(cr, 4, 5, 12, 0, 2 * M_PI);
            SetColor(cr, Hex(0x000000), 0.2);
            cairo_fill(cr);
            cairo_arc(cr, 0, 0, 12, 0, 2 * M_PI);
            SetColor(cr, Hex(0xE8C060));
            cairo_fill(cr);
            cairo_set_line_width(cr, 1.2);
            SetColor(cr, Hex(0xB88A30));
            // The spiral is drawn as three rings, of radius 3, 6 and 9, half a unit off the bale's
            // centre.
            for (double r = 3; r < 12; r += 3) {
                cairo_arc(cr, 0.5, 0.5, r, 0, 2 * M_PI);
                cairo_stroke(cr);
            }
            cairo_arc(cr, -4, -4, 4, 0, 2 * M_PI);
            SetColor(cr, Hex(0xF8E09A), 0.7);
            cairo_fill(cr);
        } else {  // a stook: sheaves leaning together, seen from above
            for (int i = 0; i < 6; ++i) {
                double a = i * M_PI / 3 + rng.Range(-0.2, 0.2);
                cairo_save(cr);
                cairo_rotate(cr, a);
                cairo_move_to(cr, 0, -1.5);
                cairo_line_to(cr, 12, -4);
                cairo_line_to(cr, 12, 4);
                cairo_line_to(cr, 0, 1.5);
                cairo_close_path(cr);
                cairo_restore(cr);
                SetColor(cr, i % 2 ? Hex(0xD8A840) : Hex(0xECC868));
                cairo_fill(cr);
            }
            // The tie goes on last to hide where the narrow ends of the sheaves meet.
            cairo_arc(cr, 0, 0, 3, 0, 2 * M_PI);
            SetColor(cr, Hex(0x9A6A28));
            cairo_fill(cr);
        }
    } else {  // a round tree from above, snow-capped on snow
        // Terrains not named above end here: GRASS, SNOW and any unknown name.
        bool snow = terrain == "SNOW";
        cairo_arc(cr, 3, 4, 14, 0, 2 * M_PI);
        SetColor(cr, Hex(0x000000), 0.18);
        cairo_fill(cr);
        cairo_arc(cr, 0, 0, 14, 0, 2 * M_PI);
        SetColor(cr, snow ? Hex(0x3E6A5A) : Hex(0x3E8A3A));
        cairo_fill(cr);
        cairo_arc(cr, -4, -4, 7, 0, 2 * M_PI);
        SetColor(cr, snow ? Hex(0xF4F8FC) : Hex(0x6AB050));
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// The ground of a border band under its decorations: furrowed rows of wheat along the band,
// pebbles and cracks in the dirt; the other terrains keep the plain band.
void BorderGround(cairo_t* cr, const std::string& terrain, bool across, int w, int h, Rng& rng)
{
    if (terrain == "WHEAT") {
        // len runs along the band and depth across it, so one loop can plant the rows for a top
        // border and for a side border.
        double len = across ? w : h, depth = across ? h : w;
        for (double p = 3; p < depth; p += 11) {
            if (across)
                cairo_rectangle(cr, 0, p, len, 3);
            else
                cairo_rectangle(cr, p, 0, 3, len);
            SetColor(cr, Hex(0xA07A2E), 0.7);
            cairo_fill(cr);
            cairo_set_line_width(cr, 1.1);
            for (double q = rng.Range(0, 3); q < len; q += rng.Range(2.5, 4.5)) {  // ears along the row
                // An ear starts 4 to 8 past the row's start, clear of the furrow's 3 units, and is
                // 2.5 to 4.5 long. The longest end at 12.5 and meet the next furrow, 11 away,
                // which is painted later.
                double a = p + 4 + rng.Range(0, 4), b = a + rng.Range(2.5, 4.5);
                if (across) {
                    cairo_move_to(cr, q, a);
                    cairo_line_to(cr, q + 1.2, b);
                } else {
                    cairo_move_to(cr, a, q);
                    cairo_line_to(cr, b, q + 1.2);
                }
                SetColor(cr, rng.Uniform() < 0.5 ? Hex(0xF2D27A) : Hex(0xC8982E), 0.9);
                cairo_stroke(cr);
            }
        }
    } else if (terrain == "DIRT") {
        // Pebbles and cracks follow the area: a 600 x 100 band gets 60000 / 90 = 666 pebbles and
        // 60000 / 3000 = 20 cracks. The division drops fractions, so a band under 3000 square
        // units has no cracks.
        for (int i = 0; i < w * h / 90; ++i) {
            cairo_arc(cr, rng.Range(0, w), rng.Range(0, h), rng.Range(0.8, 2.2), 0, 2 * M_PI);
            SetColor(cr, rng.Uniform() < 0.5 ? Hex(0xD8B088) : Hex(0x7A5434), 0.6);
            cairo_fill(cr);
        }
        cairo_set_line_width(cr, 1);
        for (int i = 0; i < w * h / 3000; ++i) {  // sun-baked cracks
            double x = rng.Range(0, w), y = rng.Range(0, h);
            cairo_move_to(cr, x, y);
            // A crack wanders in four steps of up to 9 in x and y. It may leave the band, where
            // the clip set by TerrainBorder cuts it off.
            for (int k = 0; k < 4; ++k) {
                x += rng.Range(-9, 9);
                y += rng.Range(-9, 9);
                cairo_line_to(cr, x, y);
            }
            SetColor(cr, Hex(0x6A4428), 0.45);
            cairo_stroke(cr);
        }
    }
}

// Builds one border: frame 1 is the band along the top, frame 2 the right side, any other frame
// the left. The outline is filled, reused as a clip for BorderGround, and then decorated without
// the clip, so a tree may stand over the ragged edge. One rng, seeded by terrain and frame, serves
// these steps in turn, so their order affects the picture.
void TerrainBorder(cairo_t* cr, const Entry& e, int frame, int w, int h)
{
    std::string terrain = e.Arg("terrain");
    Terrain t = TerrainOf(terrain);
    Rng rng("border" + terrain + std::to_string(frame));
    // a soft-edged band of ground with decorations; the inner edge is ragged
    cairo_new_path(cr);
    if (frame == 1) {
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, w, 0);
        // The inner edge runs back from right to left between h - 20 and h - 8. With w a multiple
        // of 20 it ends at x = 0; otherwise the path closes with a slanting line to the corner.
        for (double x = w; x >= 0; x -= 20) cairo_line_to(cr, x, h - 14 + rng.Range(-6, 6));
    } else {
        bool right = frame == 2;
        double edge = right ? 0 : w;
        cairo_move_to(cr, right ? w : 0, 0);
        // The inner edge of the right band lies at x 8 to 20, and that of the left band mirrors it
        // at w - 20 to w - 8.
        for (double y = 0; y <= h; y += 20) cairo_line_to(cr, edge + (right ? 14 : -14) + rng.Range(-6, 6), y);
        cairo_line_to(cr, right ? w : 0, h);
    }
    cairo_close_path(cr);
    SetColor(cr, Darker(t.base, 0.08));
    // The fill keeps the path so that the clip below can take the same outline.
    cairo_fill_preserve(cr);
    // A clip can only be narrowed, so the restore after BorderGround is what lifts it for the
    // decorations.
    cairo_save(cr);
    cairo_clip(cr);
    BorderGround(cr, terrain, frame == 1, w, h, rng);
    cairo_restore(cr);
    cairo_new_path(cr);
    int n = terrain == "WHEAT" ? (frame == 1 ? 11 : 7) : frame == 1 ? 22 : 12;  // the rows fill a wheat band
    for (int i = 0; i < n; ++i) {
        // Even steps along the band with a small random shift. Dividing by n - 1.0 puts the first
        // at 20 and the last at w - 20 before the shift and keeps the fraction: with w = 800 and n
        // = 22 the step is 760 / 21, about 36.2.
        double x = frame == 1 ? 20 + i * (w - 40) / (n - 1.0) + rng.Range(-8, 8) : rng.Range(26, w - 26);
        double y = frame == 1 ? rng.Range(26, h - 40) : 20 + i * (h - 40) / (n - 1.0) + rng.Range(-6, 6);
        Decoration(cr, terrain, x, y, rng.Range(0.8, 1.2), rng);
    }
}
RegisterImage terrainBorder("terrain_border", TerrainBorder);

// Platforms beside the tracks: a paved edge with a painted safety line.
void TerrainStrip(cairo_t* cr, const Entry& e, int frame, int w, int h)
{
    Terrain t = TerrainOf(e.Arg("terrain"));
    // The picture's proportions, not the frame, give the direction; a square counts as horizontal.
    bool vertical = h > w;
    cairo_rectangle(cr, 0, 0, w, h);
    SetColor(cr, Mix(Hex(0xB8AE9E), t.base, 0.25));
    cairo_fill(cr);
    SetColor(cr, Hex(0x8E8478));
    double len = vertical ? h : w, across = vertical ? w : h;
    for (double p = 0; p < len; p += 28) {
        if (vertical)
            cairo_rectangle(cr, 0, p, across, 1);
        else
            cairo_rectangle(cr, p, 0, 1, across);
    }
    cairo_fill(cr);
    // the yellow line runs along the side that faces the track
    bool nearSideIsHigh = frame == 1;
    // The line is 3 wide, so both places leave 5 free to the nearer edge: on a strip 40 across it
    // covers 32 to 35 in frame 1 and 5 to 8 otherwise.
    double line = nearSideIsHigh ? across - 8 : 5;
    if (vertical)
        cairo_rectangle(cr, line, 0, 3, h);
    else
        cairo_rectangle(cr, 0, line, w, 3);
    SetColor(cr, Hex(0xF0C030));
    cairo_fill(cr);
}
RegisterImage terrainStrip("terrain_strip", TerrainStrip);

// --- trains, drawn from above heading up (north); east and west are the same drawings turned --

void CarBody(cairo_t* cr, double w, double h, Rgb colour, bool bonus)
{
    // couplers at both ends
    SetColor(cr, Hex(0x3A3A40));
    // The couplers are 22 long and the body starts at 18, so the body painted later overlaps them
    // by 4 and no gap shows.
    cairo_rectangle(cr, w / 2 - 5, 0, 10, 22);
    cairo_rectangle(cr, w / 2 - 5, h - 22, 10, 22);
    cairo_fill(cr);
    // bogies peeking out at the sides
    for (double y : {h * 0.2, h * 0.8}) {
        RoundRect(cr, 2, y - 18, w - 4, 36, 4);
        SetColor(cr, Hex(0x2A2A30));
        cairo_fill(cr);
    }
    Panel(cr, 6, 18, w - 12, h - 36, 10, Lighter(colour, 0.2), Darker(colour, 0.15), Darker(colour, 0.55), 2.5);
    if (bonus) {  // gold trim for the picture cars
        RoundRect(cr, 9, 21, w - 18, h - 42, 8);
        SetColor(cr, pal::gold);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
}

// Draws the loading floor of a car: a dark frame 2 wide, the floor and the lines between cells.
// The size is counted in cells of kCell, so a car lying on its side needs cols and rows swapped by
// the caller.
void Grid(cairo_t* cr, double x, double y, int cols, int rows, Rgb colour)
{
    cairo_rectangle(cr, x - 2, y - 2, cols * kCell + 4, rows * kCell + 4);
    SetColor(cr, Darker(colour, 0.55));
    cairo_fill(cr);
    cairo_rectangle(cr, x, y, cols * kCell, rows * kCell);
    SetColor(cr, Hex(0xC8A878));
    cairo_fill(cr);
    SetColor(cr, Hex(0xAE8C5E));
    cairo_set_line_width(cr, 1);
    for (int c = 1; c < cols; ++c) {
        cairo_move_to(cr, x + c * kCell + 0.5, y);
        cairo_line_to(cr, x + c * kCell + 0.5, y + rows * kCell);
    }
    for (int r = 1; r < rows; ++r) {
        cairo_move_to(cr, x, y + r * kCell + 0.5);
        cairo_line_to(cr, x + cols * kCell, y + r * kCell + 0.5);
    }
    cairo_stroke(cr);
}

Rgb CarColour(int frame)
{
    static const uint32_t colours[6] = {0, 0xC8432B, 0x2E7FA8, 0x4E9A4A, 0xD89A2A, 0x7A4E8C};
    // Entry 0 is filler so that the frame can be the index. Frames outside 1 to 5 take the nearest
    // end: 0 gives the first colour, 7 the fifth.
    return Hex(colours[std::clamp(frame, 1, 5)]);
}

// Draws the locomotive nose up, from the running gear to the roof, with its only coupler at the
// bottom, where the cars follow. Many offsets are fixed numbers, so the height can't shrink
// freely: the vents appear only if h is above 210.
void Engine(cairo_t* cr, double w, double h, int style)
{
    Rgb body = style == 1 ? Hex(0x233D4D) : Hex(0xB03A28);
    Rgb stripe = style == 1 ? pal::gold : pal::cream;
    for (double y : {h * 0.25, h * 0.75}) {
        RoundRect(cr, 2, y - 22, w - 4, 44, 4);
        SetColor(cr, Hex(0x2A2A30));
        cairo_fill(cr);
    }
    SetColor(cr, Hex(0x3A3A40));
    cairo_rectangle(cr, w / 2 - 5, h - 18, 10, 18);
    cairo_fill(cr);
    // long hood with a rounded nose at the top
    cairo_new_path(cr);
    cairo_move_to(cr, 8, h - 16);
    cairo_line_to(cr, 8, 60);
    // A curve stays short of its control points: ends at 60 and controls at 14 put the tip at (2 *
    // 60 + 6 * 14) / 8 = 25.5, so the headlight centred at y = 30 sits on the nose.
    cairo_curve_to(cr, 8, 14, w - 8, 14, w - 8, 60);
    cairo_line_to(cr, w - 8, h - 16);
    cairo_close_path(cr);
    SetColor(cr, Darker(body, 0.5));
    cairo_fill(cr);
    cairo_new_path(cr);
    // Nearly the same outline set in by about 3, which leaves the darker shape below as a border.
    cairo_move_to(cr, 11, h - 19);
    cairo_line_to(cr, 11, 61);
    cairo_curve_to(cr, 11, 18, w - 11, 18, w - 11, 61);
    cairo_line_to(cr, w - 11, h - 19);
    cairo_close_path(cr);
    // The shading runs from side to side, dark, light, dark, so the flat view from above reads as
    // a rounded hood.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
    Rgb l = Lighter(body, 0.25), d = Darker(body, 0.2);
    cairo_pattern_add_color_stop_rgb(p, 0, d.r, d.g, d.b);
    cairo_pattern_add_color_stop_rgb(p, 0.45, l.r, l.g, l.b);
    cairo_pattern_add_color_stop_rgb(p, 1, d.r, d.g, d.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // stripes, cab roof, vents, headlight
    SetColor(cr, stripe);
    cairo_rectangle(cr, 14, 70, 6, h - 100);
    cairo_rectangle(cr, w - 20, 70, 6, h - 100);
    cairo_fill(cr);
    RoundRect(cr, 22, 64, w - 44, 70, 8);
    SetColor(cr, Lighter(body, 0.4));
    cairo_fill(cr);
    RoundRect(cr, 30, 70, w - 60, 18, 4);
    SetColor(cr, Hex(0x9AD0E8));
    cairo_fill(cr);
    for (double y = 160; y < h - 50; y += 22) {
        RoundRect(cr, 34, y, w - 68, 12, 3);
        SetColor(cr, Darker(body, 0.35));
        cairo_fill(cr);
    }
    // Painted after the vents, since the last vent can reach down to nearly h - 38 and this circle
    // starts at h - 52.
    cairo_arc(cr, w / 2, h - 40, 12, 0, 2 * M_PI);
    SetColor(cr, Hex(0x505058));
    cairo_fill(cr);
    cairo_arc(cr, w / 2, 30, 6, 0, 2 * M_PI);
    SetColor(cr, Hex(0xFFF0A0));
    cairo_fill(cr);
}

// Draws the end of the train, so it has a coupler only at the top, the front. Style 1 is red and
// any other value green.
void Caboose(cairo_t* cr, double w, double h, int style)
{
    Rgb body = style == 1 ? Hex(0xC8432B) : Hex(0x4E7A3A);
    SetColor(cr, Hex(0x3A3A40));
    cairo_rectangle(cr, w / 2 - 5, 0, 10, 22);
    cairo_fill(cr);
    for (double y : {h * 0.22, h * 0.78}) {
        RoundRect(cr, 2, y - 20, w - 4, 40, 4);
        SetColor(cr, Hex(0x2A2A30));
        cairo_fill(cr);
    }
    Panel(cr, 8, 16, w - 16, h - 30, 12, Lighter(body, 0.2), Darker(body, 0.15), Darker(body, 0.55), 2.5);
    // cupola and the rear platform with its rail
    RoundRect(cr, 30, h * 0.38, w - 60, h * 0.24, 6);
    SetColor(cr, Darker(body, 0.3));
    cairo_fill(cr);
    RoundRect(cr, 38, h * 0.42, w - 76, h * 0.16, 4);
    SetColor(cr, Hex(0x9AD0E8));
    cairo_fill(cr);
    SetColor(cr, pal::gold);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, 14, h - 24);
    cairo_line_to(cr, w - 14, h - 24);
    cairo_stroke(cr);
    cairo_arc(cr, 22, h - 20, 4, 0, 2 * M_PI);
    // The lamps share a path; the line Cairo draws between them returns along itself and adds
    // nothing to the fill.
    cairo_arc(cr, w - 22, h - 20, 4, 0, 2 * M_PI);
    SetColor(cr, Hex(0xFF5030));
    cairo_fill(cr);
}

// A closed car, for which Train draws no grid. The body comes from CarBody, the ribs go over it,
// and the name plate comes last to cover the ribs in the middle.
void BoxCar(cairo_t* cr, double w, double h, int style)
{
    Rgb body = style == 1 ? Hex(0x8A5A34) : Hex(0x6A737C);
    CarBody(cr, w, h, body, false);
    SetColor(cr, Darker(body, 0.3));
    cairo_set_line_width(cr, 2);
    for (double y = 40; y < h - 30; y += 20) {
        cairo_move_to(cr, 14, y);
        cairo_line_to(cr, w - 14, y);
    }
    cairo_stroke(cr);
    RoundRect(cr, w / 2 - 24, h / 2 - 10, 48, 20, 4);
    SetColor(cr, pal::cream);
    cairo_fill(cr);
    Text(cr, "BRK", w / 2, h / 2, 12, Font::Text, Darker(body, 0.4));
}

// Draws a northbound part into a w x h area (the caller has turned the context).
void NorthPart(cairo_t* cr, const std::string& part, int frame, double w, double h)
{
    if (part == "engine") {
        Engine(cr, w, h, frame);
    } else if (part == "caboose") {
        Caboose(cr, w, h, frame);
    } else if (part == "box") {
        BoxCar(cr, w, h, frame);
    } else {
        // Any name other than the three above ends here and gives a car body. For bonus the frame
        // plays no part: the colour is fixed and CarBody adds gold trim. For the parts above, the
        // frame is the style number.
        bool bonus = part == "bonus";
        CarBody(cr, w, h, bonus ? Hex(0x233D4D) : CarColour(frame), bonus);
    }
}

// Draws one train part in one direction. The body is a northbound drawing turned by the context;
// cars then get their grid and corner brackets in unturned coordinates. dir has to be N, E or W,
// because the turn and the grid's place are chosen by separate tests on it.
void Train(cairo_t* cr, const Entry& e, int frame, int w, int h)
{
    std::string part = e.Arg("part"), dir = e.Arg("dir");
    bool isCar = part == "car" || part == "bonus";
    // 12 rows run along the car, and 6 columns across it, or 10 for a bonus car: 144 or 240 by 288
    // units.
    int cols = part == "bonus" ? 10 : 6, rows = 12;
    cairo_save(cr);
    double nw = w, nh = h;  // the size of the northbound drawing
    if (dir == "E") {  // east: turn the north drawing a quarter clockwise (the nose points right)
        // After the move and the turn, a point (x, y) of the north drawing lands at (w - y, x), so
        // the nose at y = 0 comes to the right edge.
        cairo_translate(cr, w, 0);
        cairo_rotate(cr, M_PI / 2);
        nw = h, nh = w;
    } else if (dir == "W") {
        // Here (x, y) lands at (y, h - x), which brings the nose to the left edge.
        cairo_translate(cr, 0, h);
        cairo_rotate(cr, -M_PI / 2);
        nw = h, nh = w;
    }
    NorthPart(cr, part, frame, nw, nh);
    cairo_restore(cr);
    if (!isCar) return;
    // the grid at its fixed place in the car image, drawn unturned
    Rgb colour = part == "bonus" ? Hex(0x233D4D) : CarColour(frame);
    // The grid lies 44 from the leading end and 36 from the other in a car 44 + 288 + 36 = 368
    // long. An eastbound car leads on the right, hence x = 36; a westbound one leads on the left,
    // hence 44. Both swap rows and columns.
    if (dir == "N")
        Grid(cr, 12, 44, cols, rows, colour);
    else
        Grid(cr, dir == "E" ? 36 : 44, 12, rows, cols, colour);
    // the car's colour on corner brackets over the grid's edge, so it reads at a glance
    double gx = dir == "N" ? 12 : dir == "E" ? 36 : 44, gy = dir == "N" ? 44 : 12;
    double gw = (dir == "N" ? cols : rows) * kCell, gh = (dir == "N" ? rows : cols) * kCell;
    SetColor(cr, Lighter(colour, 0.1));
    for (int cx = 0; cx < 2; ++cx)
        for (int cy = 0; cy < 2; ++cy) {
            // Each bracket starts at a corner 4 outside the grid and runs 22 inward along both
            // sides; std::min finds the rectangle's left or upper end when that is backwards. For
            // a northbound car the right corner is at 12 - 4 + 152 = 160, so the bracket covers x
            // 138 to 160. It hides the grid's frame there but no cells.
            double x = gx - 4 + cx * (gw + 8), y = gy - 4 + cy * (gh + 8), sx = cx ? -1 : 1, sy = cy ? -1 : 1;
            cairo_rectangle(cr, std::min(x, x + sx * 22), std::min(y, y + sy * 4), 22, 4);
            cairo_rectangle(cr, std::min(x, x + sx * 4), std::min(y, y + sy * 22), 4, 22);
        }
    cairo_fill(cr);
}
RegisterImage train("train", Train);

}  // namespace
}  // namespace assetgen
