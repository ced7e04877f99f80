// One picture for each of the thirty cities, labelled with the city's text of the picture
// names: a landmark, a skyline or the landscape around it.
#include <cmath>

#include "tools/assetgen/pictures.h"

namespace assetgen {
namespace {

// Paints thirty scenes with Cairo, one function each, and adds them with index, size and label to
// the shared recipe list when the static cityPictures is constructed. A scene is built from back
// to front: Sky covers the whole picture, then come distant land, landmark, water and foreground,
// with later shapes hiding the edges of earlier ones. Positions are mostly fractions of w and h,
// but many shapes have fixed pixel sizes, so a scene suits the size in its table row. One Rng with
// a fixed seed runs through each scene, so moving a call that draws from it can change later
// random detail.
const Rgb kStone = Hex(0xEDE6D8), kCopper = Hex(0x6FAE98), kGoldDome = Hex(0xE0B040);

// Laid out for 144 x 288. Mountain, cloud and skyline go down first, the tower over them, then
// water, shore and trees, and the rain last so that it falls in front of everything.
void Seattle(cairo_t* cr, double w, double h)
{
    Rng rng("seattle");
    Sky(cr, h * 0.7, mood::rain);
    // Rainier, broad and snowy in the haze
    cairo_move_to(cr, -w * 0.3, h * 0.72);
    // The slope starts 0.3 w left of the picture and ends just inside the right edge, so the
    // summit at 0.32 w sits off centre. The fill closes the outline along its foot at 0.72 h.
    cairo_curve_to(cr, w * 0.05, h * 0.6, w * 0.2, h * 0.44, w * 0.32, h * 0.42);
    cairo_curve_to(cr, w * 0.44, h * 0.44, w * 0.6, h * 0.6, w * 0.95, h * 0.72);
    SetColor(cr, Hex(0xA9B5C2));
    cairo_fill(cr);
    // The snow cap shares the summit point (0.32 w, 0.42 h) with the mountain. Its lower edge
    // zigzags between 0.47 h and 0.5 h to suggest snow running down the gullies.
    cairo_move_to(cr, w * 0.17, h * 0.48);
    cairo_curve_to(cr, w * 0.24, h * 0.43, w * 0.28, h * 0.42, w * 0.32, h * 0.42);
    cairo_curve_to(cr, w * 0.38, h * 0.42, w * 0.44, h * 0.45, w * 0.49, h * 0.49);
    cairo_line_to(cr, w * 0.42, h * 0.47);
    cairo_line_to(cr, w * 0.36, h * 0.5);
    cairo_line_to(cr, w * 0.3, h * 0.47);
    cairo_line_to(cr, w * 0.24, h * 0.5);
    cairo_close_path(cr);
    SetColor(cr, Hex(0xEEF2F6));
    cairo_fill(cr);
    Clouds(cr, rng, w, h * 0.04, h * 0.22, 4, 0.7, Hex(0xC8D0D8), 0.9);
    Skyline(cr, rng, w, h * 0.72, h * 0.05, h * 0.14, Hex(0x6E7E8E), Hex(0xE8EEF0), false);
    // the Space Needle
    double x = w * 0.62, base = h * 0.74, top = h * 0.2;
    SetColor(cr, Hex(0xEDEFF0));
    // One outline makes both the shaft and the splayed legs: the inner notch climbs to top + 70,
    // so the shape is solid above that and open below. At h = 288 the top is at 57.6 and the feet
    // are at about 213, exactly where the water begins.
    cairo_move_to(cr, x - 12, base);
    cairo_line_to(cr, x - 3, top + 40);
    cairo_line_to(cr, x + 3, top + 40);
    cairo_line_to(cr, x + 12, base);
    cairo_line_to(cr, x + 7, base);
    cairo_line_to(cr, x, top + 70);
    cairo_line_to(cr, x - 7, base);
    cairo_close_path(cr);
    cairo_fill(cr);
    // The saucer is widest at its upper rim, 52 px, and narrows to 28 px over a drop of 12 px. The
    // orange band painted next covers the top 4 px of it.
    cairo_move_to(cr, x - 26, top + 26);
    cairo_line_to(cr, x + 26, top + 26);
    cairo_line_to(cr, x + 14, top + 38);
    cairo_line_to(cr, x - 14, top + 38);
    cairo_close_path(cr);
    SetColor(cr, Hex(0xF2F4F4));
    cairo_fill(cr);
    cairo_rectangle(cr, x - 22, top + 26, 44, 4);
    SetColor(cr, Hex(0xE0A040));
    cairo_fill(cr);
    cairo_move_to(cr, x - 10, top + 26);
    cairo_line_to(cr, x, top + 16);
    cairo_line_to(cr, x + 10, top + 26);
    SetColor(cr, Hex(0xDDE2E4));
    cairo_fill(cr);
    // The mast reaches one pixel below the roof's peak at top + 16, so no gap shows. It is filled
    // with the roof's colour, which is still the current source.
    cairo_rectangle(cr, x - 1, top, 2, 17);
    cairo_fill(cr);
    Water(cr, rng, w, h, h * 0.74, Hex(0x50687A), Hex(0x2E4452), Hex(0xC8D8E0));
    Boat(cr, w * 0.25, h * 0.8, 16, Hex(0xF0F0F0), Hex(0x2E6E8E));
    Hills(cr, w, h, h * 0.9, 6, 30, 1, Hex(0x2F5A3C));
    // The positions are pixels of a 144-wide picture, rescaled by w / 144. The jump from 44 to 104
    // leaves the middle of the shore open.
    for (double px : {8.0, 26.0, 44.0, 104.0, 126.0, 140.0}) Pine(cr, px * w / 144, h * 0.97, h * 0.22, Hex(0x245236));
    RainStreaks(cr, rng, w, h, 120);
}

// Laid out for 288 x 144. The bridge deck lies on the water's upper edge at 0.62 h, and cable,
// hangers and deck are drawn in that order so that the deck covers the hangers' feet.
void SanFrancisco(cairo_t* cr, double w, double h)
{
    Rng rng("sanfran");
    Sky(cr, h * 0.6, mood::afternoon);
    Sun(cr, w * 0.88, h * 0.16, 9, mood::afternoon);
    Hills(cr, w, h, h * 0.56, 10, 40, 0.4, Hex(0x9CAA7A));
    Water(cr, rng, w, h, h * 0.62, Hex(0x4E8FB0), Hex(0x2C5E7E), pal::white);
    // Passing 0.4 w as the width keeps the fog to the left part of the picture.
    Clouds(cr, rng, w * 0.4, h * 0.5, h * 0.56, 3, 0.6, pal::white, 0.75);  // fog over the far hills
    // the red bridge: two towers, the main cable and the deck
    Rgb red = Hex(0xC0392B);
    double deck = h * 0.62;
    for (double tx : {w * 0.3, w * 0.72}) {
        // Each leg is 3 px wide, and the pair spans tx - 4 to tx + 5, the same 9 px as the
        // crossbars. The legs run 12 px below the deck, into the water. Legs and bars share one
        // path, and the default winding rule merges their overlaps into a single shape.
        cairo_rectangle(cr, tx - 4, h * 0.14, 3, deck - h * 0.14 + 12);
        cairo_rectangle(cr, tx + 2, h * 0.14, 3, deck - h * 0.14 + 12);
        for (double y : {h * 0.17, h * 0.3, h * 0.44}) cairo_rectangle(cr, tx - 4, y, 9, 3);
        SetColor(cr, red);
        cairo_fill(cr);
    }
    cairo_set_line_width(cr, 1.6);
    SetColor(cr, red);
    cairo_move_to(cr, -4, deck - 6);
    // Three curves meet at the tower tops, 0.3 w and 0.72 w at 0.15 h, and dip almost to the deck
    // between them. The ends lie 4 px outside the picture so that no line cap shows.
    cairo_curve_to(cr, w * 0.15, deck - 14, w * 0.25, h * 0.18, w * 0.3, h * 0.15);
    cairo_curve_to(cr, w * 0.45, deck - 6, w * 0.57, deck - 6, w * 0.72, h * 0.15);
    cairo_curve_to(cr, w * 0.78, h * 0.18, w * 0.88, deck - 14, w + 4, deck - 6);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 0.7);
    // The hangers are collected in one path, 6 px apart, and stroked together after the loop.
    for (double x = 4; x < w; x += 6) {
        double t = x < w * 0.3 ? x / (w * 0.3) : x < w * 0.72 ? (x - w * 0.3) / (w * 0.42) : (x - w * 0.72) / (w * 0.28);
        double sag = x < w * 0.3 ? (1 - t) * (1 - t) : x < w * 0.72 ? 4 * (t - 0.5) * (t - 0.5) : t * t;
        cairo_move_to(cr, x, deck);
        cairo_line_to(cr, x, deck - 6 - sag * (deck - h * 0.15 - 10));
    }
    cairo_stroke(cr);
    cairo_rectangle(cr, -2, deck - 2, w + 4, 6);
    SetColor(cr, Darker(red, 0.15));
    cairo_fill(cr);
    Boat(cr, w * 0.55, h * 0.8, 14, pal::white, Hex(0xF2C230));
    Hills(cr, w, h, h * 0.92, 10, 50, 2.2, Hex(0x6F8F4E));
    // The nine houses stand from 0.05 w to 0.93 w. The sine moves their feet up or down by at most
    // 7 px, like a street over a hill, and the hue step of 37 ends at 316 degrees, so no hue comes
    // round again.
    for (int i = 0; i < 9; ++i)
        House(cr, w * 0.05 + i * w * 0.11, h * 0.99 - 7 * std::sin(i * 0.9), 13, Hsv(20 + i * 37, 0.25, 0.95),
              Hex(0x8A4A3A));
}

// Laid out for 144 x 288, where the building's unit s is about 115 px. Every part of the capitol
// is measured from its centre x and its foot at base, so those two values move it as a whole.
void Richmond(cairo_t* cr, double w, double h)
{
    Rng rng("richmond");
    Sky(cr, h * 0.6, mood::morning);
    Clouds(cr, rng, w, h * 0.06, h * 0.25, 3, 0.6, pal::white);
    Hills(cr, w, h, h * 0.58, 5, 40, 0.7, Hex(0x8FAF6A));
    // the temple-fronted capitol on its hill
    double x = w * 0.5, base = h * 0.56, s = w * 0.8;
    cairo_rectangle(cr, x - s * 0.4, base - s * 0.3, s * 0.8, s * 0.3);
    SetColor(cr, kStone);
    cairo_fill(cr);
    // The columns are 0.036 s wide on a pitch of 0.1 s, so the stone wall behind shows in the gaps
    // as shadow.
    for (double cx = x - s * 0.3; cx <= x + s * 0.3; cx += s * 0.1) {
        cairo_rectangle(cr, cx - s * 0.018, base - s * 0.27, s * 0.036, s * 0.27);
        SetColor(cr, pal::white);
        cairo_fill(cr);
    }
    // The gable spans 0.72 s and rises from the wall's top at 0.3 s to a peak at 0.46 s, about 18
    // px higher. The cornice drawn after it covers the joint between gable and wall.
    cairo_move_to(cr, x - s * 0.36, base - s * 0.3);
    cairo_line_to(cr, x, base - s * 0.46);
    cairo_line_to(cr, x + s * 0.36, base - s * 0.3);
    cairo_close_path(cr);
    SetColor(cr, pal::white);
    cairo_fill(cr);
    cairo_rectangle(cr, x - s * 0.42, base - s * 0.31, s * 0.84, s * 0.03);
    SetColor(cr, Hex(0xD8CEBC));
    cairo_fill(cr);
    // the James river and autumn trees on the banks
    Water(cr, rng, w, h, h * 0.7, Hex(0x6A9AB0), Hex(0x3C6A80), pal::white);
    Hills(cr, w, h, h * 0.66, 3, 30, 2, Hex(0x7A9A58));
    cairo_rectangle(cr, 0, h * 0.66, w, h * 0.04);
    SetColor(cr, Hex(0x7A9A58));
    cairo_fill(cr);
    const Rgb autumn[] = {Hex(0xD8782E), Hex(0xC8452E), Hex(0xE8B23A), Hex(0x9A5A2E)};
    // Six trees share four colours, so the index wraps: trees 4 and 5 repeat the first two. They
    // stand from 0.05 w to 0.95 w.
    for (int i = 0; i < 6; ++i) RoundTree(cr, w * (0.05 + i * 0.18), h * 0.7, h * 0.075, autumn[i % 4]);
    Hills(cr, w, h, h * 0.92, 5, 35, 0.4, Hex(0x5A7A40));
    // The large front trees start one colour further on, at the second entry, so their colours do
    // not simply repeat the row behind.
    for (int i = 0; i < 3; ++i) RoundTree(cr, w * (0.1 + i * 0.4), h * 1.0, h * 0.18, autumn[(i + 1) % 4]);
}

// Laid out for 288 x 144. The capitol holds the middle, and the trees are kept to the outer thirds
// so that they do not stand in front of its dome.
void Raleigh(cairo_t* cr, double w, double h)
{
    Rng rng("raleigh");
    Sky(cr, h * 0.7, mood::noon);
    Clouds(cr, rng, w, h * 0.05, h * 0.3, 4, 0.6, pal::white);
    Hills(cr, w, h, h * 0.7, 4, 50, 0.2, Hex(0x8DBB68));
    Capitol(cr, w * 0.5, h * 0.74, h * 0.62, Hex(0xC8C0B0), Hex(0x8AA8A0));
    // the city of oaks: broad oaks and pines, dogwood in bloom
    Forest(cr, rng, w * 0.32, h * 0.76, h * 0.3, 4, Hex(0x3E7A3A), true);
    // Forest places its trees from x = 0, so the right-hand group needs a shifted origin: it runs
    // from 0.68 w to the right edge. The save and restore stop the shift from reaching later
    // shapes. The same Rng continues, so the two groups are not copies of each other.
    cairo_save(cr);
    cairo_translate(cr, w * 0.68, 0);
    Forest(cr, rng, w * 0.32, h * 0.76, h * 0.3, 4, Hex(0x3E7A3A), true);
    cairo_restore(cr);
    Hills(cr, w, h, h * 0.86, 3, 60, 1.2, Hex(0x6FA04E));
    for (double x : {w * 0.12, w * 0.88}) {
        RoundTree(cr, x, h * 1.0, h * 0.3, Hex(0x4A8A3A));
        // Fourteen white dots are scattered over the crown, up to 0.14 h sideways and 0.1 h up or
        // down from its centre at 0.72 h. At h = 144 that is about 20 by 14 px. They must follow
        // the tree, which would otherwise paint over them.
        for (int k = 0; k < 14; ++k) {
            cairo_arc(cr, x + rng.Range(-h * 0.14, h * 0.14), h * 0.72 + rng.Range(-h * 0.1, h * 0.1), 1.8, 0, 2 * M_PI);
            SetColor(cr, pal::white);
            cairo_fill(cr);
        }
    }
    Flowers(cr, rng, w, h * 0.9, h, 40, {Hex(0xF4F0E8), Hex(0xF2A8C0)});
}

// Laid out for 144 x 288. The layers meet edge to edge: the capitol stands at 0.56 h, the bluff
// fills from there to 0.62 h, and the river starts where the bluff ends.
void JeffersonCity(cairo_t* cr, double w, double h)
{
    Rng rng("jeffers");
    Sky(cr, h * 0.55, mood::evening);
    Sun(cr, w * 0.2, h * 0.4, 12, mood::evening);
    Clouds(cr, rng, w, h * 0.08, h * 0.3, 3, 0.6, Hex(0xF8D8C8));
    Hills(cr, w, h, h * 0.52, 4, 40, 0.2, Hex(0x7E8E5E));
    Capitol(cr, w * 0.55, h * 0.56, w * 0.9, kStone, Hex(0xD8D0C0));
    // the Missouri at the foot of its bluff, with a bridge
    cairo_rectangle(cr, 0, h * 0.56, w, h * 0.06);
    VerticalGradient(cr, h * 0.56, h * 0.62, Hex(0x6A8A4A), Hex(0x4E6A3A));
    cairo_fill(cr);
    Water(cr, rng, w, h, h * 0.62, Hex(0xC8A07A), Hex(0x5A6E7A), Hex(0xFFE0B0));
    // Both ends lie 10 px outside the picture, so the bridge seems to continue beyond it. It comes
    // after the water it crosses and before the near bank, which may cover its lower parts.
    TrussBridge(cr, -10, w + 10, h * 0.7, h * 0.06, Hex(0x4A5E6E));
    Hills(cr, w, h, h * 0.88, 6, 30, 1.1, Hex(0x4E6E3A));
    Forest(cr, rng, w, h * 0.93, h * 0.12, 6, Hex(0x3E6A34), false);
}

// Laid out for 288 x 144. The ground is painted over the foot of the mountains, and the houses
// come last because they stand nearest.
void Albuquerque(cairo_t* cr, double w, double h)
{
    Rng rng("albuq");
    Sky(cr, h * 0.7, mood::morning);
    Sun(cr, w * 0.1, h * 0.62, 10, mood::morning);
    // the Sandia crest, pink at sunrise
    cairo_move_to(cr, 0, h * 0.7);
    // The crest is a flat parabola with its highest point at 0.6 w, roughened by a 3 px sine. At w
    // = 288 the parabola lowers the left edge by about 3 px and the right edge by only 1.3 px, so
    // most of the shape comes from the sine.
    for (double x = 0; x <= w; x += 6) cairo_line_to(cr, x, h * 0.45 + 0.0001 * (x - w * 0.6) * (x - w * 0.6) + 3 * std::sin(x / 7));
    cairo_line_to(cr, w, h * 0.7);
    VerticalGradient(cr, h * 0.45, h * 0.7, Hex(0xD88A8A), Hex(0x9A6A7A));
    cairo_fill(cr);
    // Starting at 0.68 h, the ground overlaps the mountains, which end at 0.7 h, so that no sky
    // shows between them.
    cairo_rectangle(cr, 0, h * 0.68, w, h * 0.32);
    VerticalGradient(cr, h * 0.68, h, Hex(0xD8B080), Hex(0xB88A5A));
    cairo_fill(cr);
    // balloons drifting up over the valley
    const std::array<std::array<double, 3>, 6> balloons{{{0.2, 0.25, 13}, {0.42, 0.14, 9}, {0.6, 0.3, 16}, {0.78, 0.12, 8},
                                                        {0.9, 0.4, 11}, {0.32, 0.48, 7}}};
    // A row holds x and y as fractions and the radius in pixels: {0.2, 0.25, 13} is centred at
    // (57.6, 36) in a 288 x 144 picture. Small radii read as distant balloons. Hues are 57 degrees
    // apart, and the second colour is 40 degrees further on and paler.
    for (size_t i = 0; i < balloons.size(); ++i)
        Balloon(cr, w * balloons[i][0], h * balloons[i][1], balloons[i][2], Hsv(i * 57.0, 0.75, 0.95),
                Hsv(i * 57.0 + 40, 0.5, 1.0));
    // adobe houses with beams
    for (int i = 0; i < 5; ++i) {
        double x = w * (0.04 + i * 0.2), bw = w * 0.14, bh = h * (0.12 + (i % 2) * 0.04), base = h * 0.95;
        // House heights alternate between 0.12 h and 0.16 h. With a pitch of 0.2 w and a width of
        // 0.14 w, a gap of 0.06 w remains between neighbours, and the last house ends at 0.98 w.
        RoundRect(cr, x, base - bh, bw, bh, 3);
        SetColor(cr, Hex(0xC88A5A));
        cairo_fill(cr);
        cairo_rectangle(cr, x + bw * 0.4, base - bh * 0.55, bw * 0.2, bh * 0.55);
        SetColor(cr, Hex(0x3A6A8A));
        cairo_fill(cr);
        for (double bx = x + 3; bx < x + bw - 2; bx += 7) {
            cairo_rectangle(cr, bx, base - bh + 3, 3, 2);
            SetColor(cr, Hex(0x6A4024));
            cairo_fill(cr);
        }
    }
}

// Laid out for 144 x 288. The sun is painted before the mountain, whose outline hides its lower
// rim, and the sand then covers the mountain's foot.
void Phoenix(cairo_t* cr, double w, double h)
{
    Rng rng("phoenix");
    Sky(cr, h * 0.62, mood::sunset);
    Sun(cr, w * 0.35, h * 0.5, 16, mood::sunset);
    // Camelback's hump
    cairo_move_to(cr, 0, h * 0.62);
    // Two curves join at mid-width, 0.52 h. The second has the higher control points, which puts
    // the larger hump on the right.
    cairo_curve_to(cr, w * 0.2, h * 0.5, w * 0.35, h * 0.56, w * 0.5, h * 0.52);
    cairo_curve_to(cr, w * 0.65, h * 0.44, w * 0.85, h * 0.5, w, h * 0.58);
    cairo_line_to(cr, w, h * 0.7);
    cairo_line_to(cr, 0, h * 0.7);
    SetColor(cr, Hex(0x8A4A5A));
    cairo_fill(cr);
    Hills(cr, w, h, h * 0.68, 4, 30, 0.3, Hex(0xC07850));
    cairo_rectangle(cr, 0, h * 0.7, w, h * 0.3);
    VerticalGradient(cr, h * 0.7, h, Hex(0xD89A64), Hex(0xB4744A));
    cairo_fill(cr);
    // Stones are scattered from 0.72 h down, a little below the top of the sand, so that their
    // centres stay off the hills. The cacti follow and stand in front of them.
    for (int i = 0; i < 30; ++i) {
        cairo_arc(cr, rng.Range(0, w), rng.Range(h * 0.72, h), rng.Range(1.5, 3.5), 0, 2 * M_PI);
        SetColor(cr, Hex(0x9A6A3E), 0.6);
        cairo_fill(cr);
    }
    // Distance is made with size, foot and colour together: the tallest cactus, 0.42 h, stands
    // lowest at 0.92 h, while the smallest, 0.08 h, stands at 0.76 h and is the palest.
    Cactus(cr, w * 0.72, h * 0.92, h * 0.42, Hex(0x3E7A48));
    Cactus(cr, w * 0.2, h * 0.82, h * 0.18, Hex(0x4E8A50));
    Cactus(cr, w * 0.45, h * 0.76, h * 0.08, Hex(0x5E8E58));
}

// Laid out for 288 x 144. Skyline, tower and outlined building share the ground line at 0.78 h,
// and the water and its dark bank are painted after them.
void Dallas(cairo_t* cr, double w, double h)
{
    Rng rng("dallas");
    Sky(cr, h * 0.75, mood::dusk);
    Stars(cr, rng, w, h * 0.4, 30);
    Skyline(cr, rng, w, h * 0.78, h * 0.18, h * 0.5, Hex(0x2E3A5E), Hex(0xFFD27A), true);
    // Reunion Tower: a lit ball on a stem
    double x = w * 0.3, base = h * 0.78;
    // The stem is 0.5 h tall and the ball is centred at 0.56 h with radius 13. At h = 144 the ball
    // reaches about 4 px below the stem's top, so the two join without a gap.
    cairo_rectangle(cr, x - 4, base - h * 0.5, 8, h * 0.5);
    SetColor(cr, Hex(0x3A4668));
    cairo_fill(cr);
    cairo_arc(cr, x, base - h * 0.56, 13, 0, 2 * M_PI);
    SetColor(cr, Hex(0x3A4668));
    cairo_fill(cr);
    cairo_arc(cr, x, base - h * 0.56, 11, 0, 2 * M_PI);  // the lit ball
    SetColor(cr, Hex(0x6A5A8A));
    cairo_fill(cr);
    // The number of lamps grows with the radius to keep them about 3.5 px apart: the rings of 3.5,
    // 7 and 10 px get 6, 12 and 18 lamps. The angle must divide by the same truncated count, or
    // the last gap of a ring would differ from the others.
    for (double r : {3.5, 7.0, 10.0})
        for (int i = 0; i < static_cast<int>(r * 1.8); ++i) {
            double a = i * 2 * M_PI / static_cast<int>(r * 1.8);
            cairo_arc(cr, x + std::cos(a) * r, base - h * 0.56 + std::sin(a) * r, 1.0, 0, 2 * M_PI);
            SetColor(cr, Hex(0xFFE8A0));
            cairo_fill(cr);
        }
    // a green-lit tower outline
    double gx = w * 0.7;
    cairo_rectangle(cr, gx - 10, base - h * 0.62, 20, h * 0.62);
    SetColor(cr, Hex(0x26304E));
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.4);
    SetColor(cr, Hex(0x6AF0A0));
    // The rectangle is built a second time because cairo_fill has emptied the path; this one is
    // stroked for the green edge.
    cairo_rectangle(cr, gx - 10, base - h * 0.62, 20, h * 0.62);
    cairo_stroke(cr);
    Water(cr, rng, w, h, h * 0.8, Hex(0x3A3A66), Hex(0x1E2244), Hex(0xFFD27A));
    // The dark bank fills the strip from 0.78 h to 0.8 h, between the buildings' feet and the
    // water's upper edge.
    cairo_rectangle(cr, 0, h * 0.78, w, h * 0.02);
    SetColor(cr, Hex(0x1E2440));
    cairo_fill(cr);
}

// Laid out for 144 x 288. The lake is first painted down from 0.46 h, then the sandy ground covers
// it from 0.6 h, which leaves a band of water 0.14 h deep behind the trees.
void CarsonCity(cairo_t* cr, double w, double h)
{
    Rng rng("carson");
    Sky(cr, h * 0.5, mood::noon);
    Clouds(cr, rng, w, h * 0.05, h * 0.2, 2, 0.6, pal::white);
    Mountains(cr, rng, w, h, h * 0.46, h * 0.2, 3, Hex(0x6E86A0), true);
    // Lake Tahoe, deep blue, ringed with pines
    Water(cr, rng, w, h, h * 0.46, Hex(0x2A7AB0), Hex(0x1A4E7E), pal::white);
    // The trees stand at 0.6 h, the line where the ground begins, so they are rooted on the near
    // shore with the lake behind them.
    Forest(cr, rng, w, h * 0.6, h * 0.14, 7, Hex(0x2E5E3E), true);
    cairo_rectangle(cr, 0, h * 0.6, w, h * 0.4);
    VerticalGradient(cr, h * 0.6, h, Hex(0xC8B890), Hex(0xA8946A));
    cairo_fill(cr);
    // the silver-domed capitol among sagebrush
    Capitol(cr, w * 0.5, h * 0.84, w * 0.82, Hex(0xD8D0BC), Hex(0xC8CCD4));
    // Bushes have their centres below 0.86 h, just under the building's foot at 0.84 h, so they
    // gather in front of it and leave the walls clear.
    for (int i = 0; i < 16; ++i) {
        cairo_arc(cr, rng.Range(0, w), rng.Range(h * 0.86, h), rng.Range(3, 6), 0, 2 * M_PI);
        SetColor(cr, Hex(0x8A9A6E));
        cairo_fill(cr);
    }
}

// Laid out for 288 x 144. The church is measured from x, base, bw and bh, which are about 144,
// 112, 127 and 60 px. Paving and river start at its foot and cover what lies below.
void SanAntonio(cairo_t* cr, double w, double h)
{
    Rng rng("sananto");
    Sky(cr, h * 0.7, mood::afternoon);
    Clouds(cr, rng, w, h * 0.05, h * 0.25, 3, 0.6, pal::white);
    // the mission front with its curved parapet
    double x = w * 0.5, base = h * 0.78, bw = w * 0.44, bh = h * 0.42;
    cairo_move_to(cr, x - bw / 2, base);
    cairo_line_to(cr, x - bw / 2, base - bh);
    cairo_line_to(cr, x - bw * 0.16, base - bh);
    // The control points are at 1.3 bh, but a curve of this kind rises only three quarters of the
    // way to them, so the parapet peaks at 1.225 bh, about 14 px above the side walls.
    cairo_curve_to(cr, x - bw * 0.14, base - bh * 1.3, x + bw * 0.14, base - bh * 1.3, x + bw * 0.16, base - bh);
    cairo_line_to(cr, x + bw / 2, base - bh);
    cairo_line_to(cr, x + bw / 2, base);
    cairo_close_path(cr);
    SetColor(cr, Hex(0xE8D8B8));
    cairo_fill(cr);
    cairo_move_to(cr, x - bw * 0.09, base);
    cairo_line_to(cr, x - bw * 0.09, base - bh * 0.4);
    // With y pointing down, the angles from M_PI to 2 * M_PI trace the upper half of a circle. The
    // arc starts where the left door post ends, so posts and arch form one outline.
    cairo_arc(cr, x, base - bh * 0.4, bw * 0.09, M_PI, 2 * M_PI);
    cairo_line_to(cr, x + bw * 0.09, base);
    SetColor(cr, Hex(0x5A3A24));
    cairo_fill(cr);
    for (double cx : {x - bw * 0.3, x - bw * 0.18, x + bw * 0.18, x + bw * 0.3}) {
        cairo_rectangle(cr, cx - 2, base - bh * 0.9, 4, bh * 0.9);
        SetColor(cr, Hex(0xD2C2A0));
        cairo_fill(cr);
    }
    for (double cx : {x - bw * 0.24, x + bw * 0.24}) {
        // The half circle and the rectangle below it share the centre line and the 8 px width, and
        // are filled together as one arched window. The fill empties the path, so the second
        // window is not joined to the first by a line.
        cairo_arc(cr, cx, base - bh * 0.6, 4, M_PI, 2 * M_PI);
        cairo_rectangle(cr, cx - 4, base - bh * 0.6, 8, 10);
        SetColor(cr, Hex(0x5A3A24));
        cairo_fill(cr);
    }
    Palm(cr, w * 0.12, base, h * 0.5, 0.1, Hex(0x7A5A3A), Hex(0x4E8A3A));
    Palm(cr, w * 0.88, base, h * 0.45, -0.12, Hex(0x7A5A3A), Hex(0x4E8A3A));
    // the river walk: green water, bright umbrellas
    cairo_rectangle(cr, 0, base, w, h * 0.06);
    SetColor(cr, Hex(0xC8A878));
    cairo_fill(cr);
    Water(cr, rng, w, h, h * 0.84, Hex(0x4E9A7A), Hex(0x2E6A5A), Hex(0xE8F8E0));
    for (int i = 0; i < 6; ++i) {
        double ux = w * (0.08 + i * 0.17);
        // Six half discs stand 0.17 w apart. The remainder by 3 picks red, yellow or blue, so each
        // colour appears twice.
        cairo_arc(cr, ux, base + 2, 9, M_PI, 2 * M_PI);
        SetColor(cr, i % 3 == 0 ? Hex(0xE84A3A) : i % 3 == 1 ? Hex(0xF2C230) : Hex(0x2E9ED0));
        cairo_fill(cr);
    }
}

// Laid out for 144 x 288. Plinth, monument and road share the line base at 0.86 h, so changing it
// moves them and the flag poles' feet together.
void Indianapolis(cairo_t* cr, double w, double h)
{
    Rng rng("indian");
    Sky(cr, h * 0.75, mood::noon);
    Clouds(cr, rng, w, h * 0.05, h * 0.3, 3, 0.55, pal::white);
    Skyline(cr, rng, w, h * 0.78, h * 0.12, h * 0.28, Hex(0x8A9AAE), Hex(0xDDE8F0), false);
    // the monument on the circle, with its figure on top
    double x = w * 0.5, base = h * 0.86;
    cairo_rectangle(cr, x - 26, base - 16, 52, 16);
    SetColor(cr, Hex(0xC8BEAA));
    cairo_fill(cr);
    Obelisk(cr, x, base - 16, 20, h * 0.6, Hex(0xD8CEBA));
    // The figure is a disc of radius 4 centred 4 px above the obelisk's top, so it just touches
    // the tip. The sum must repeat the plinth's 16 px and the obelisk's 0.6 h.
    cairo_arc(cr, x, base - 16 - h * 0.6 - 4, 4, 0, 2 * M_PI);
    SetColor(cr, Hex(0xB08A40));
    cairo_fill(cr);
    Road(cr, w, h, base, Hex(0x4A4E56), false);
    // chequered flags for the race
    for (double fx : {w * 0.14, w * 0.86}) {
        cairo_rectangle(cr, fx - 1, h * 0.56, 2, base - h * 0.56);
        SetColor(cr, Hex(0x2E2E34));
        cairo_fill(cr);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c) {
                // The cloth is 5 x 4 squares of 3 px. The offset 1 puts it to the right of the
                // left pole, and -16 puts it to the left of the right pole, so both flags point
                // inwards. The sine depends on the column only, which bends the cloth into a wave
                // without breaking the squares.
                cairo_rectangle(cr, fx + (fx < w / 2 ? 1 : -16) + c * 3, h * 0.56 + r * 3 + std::sin(c) * 1.5, 3, 3);
                SetColor(cr, (r + c) % 2 ? pal::white : Hex(0x1E1E24));
                cairo_fill(cr);
            }
    }
    const Rgb racers[] = {Hex(0xE8402E), Hex(0x2E7AE0), Hex(0xF2C230)};
    // The middle car is 0.03 h lower than the other two, which staggers the row.
    for (int i = 0; i < 3; ++i) Car(cr, w * (0.2 + i * 0.3), h * (0.95 + (i % 2) * 0.03), 26, racers[i], false);
}

// Laid out for 288 x 144. The field begins at the capitol's foot, 0.64 h, and the flowers come
// after both so that their heads can overlap them.
void Topeka(cairo_t* cr, double w, double h)
{
    Rng rng("topeka");
    Sky(cr, h * 0.62, mood::afternoon);
    Clouds(cr, rng, w, h * 0.05, h * 0.3, 4, 0.6, pal::white);
    Capitol(cr, w * 0.62, h * 0.64, h * 0.7, kStone, kCopper);
    Field(cr, w, h, h * 0.64, Hex(0xE4B84E), Hex(0xC8942E), 24);
    // sunflowers, the state flower, in front
    for (int i = 0; i < 7; ++i) {
        // Flowers stand 0.14 w apart, shifted by up to 6 px at random. Alternate ones sit 0.06 h
        // lower, and the head radius r runs through 7, 8 and 9 px.
        double x = w * (0.05 + i * 0.14) + rng.Range(-6, 6), y = h * (0.82 + (i % 2) * 0.06), r = 7 + (i % 3);
        cairo_rectangle(cr, x - 1, y, 2, h - y);
        SetColor(cr, Hex(0x4E7A2E));
        cairo_fill(cr);
        // Twelve petals stand 30 degrees apart. Neighbouring centres are about 0.52 r apart while
        // a petal is 0.9 r wide, so they merge into a ring. The brown disc of 0.6 r is drawn
        // afterwards to cover their inner ends, which reach in to 0.55 r.
        for (int p = 0; p < 12; ++p) {
            double a = p * M_PI / 6;
            cairo_arc(cr, x + std::cos(a) * r, y + std::sin(a) * r, r * 0.45, 0, 2 * M_PI);
            SetColor(cr, Hex(0xF6C62E));
            cairo_fill(cr);
        }
        cairo_arc(cr, x, y, r * 0.6, 0, 2 * M_PI);
        SetColor(cr, Hex(0x5A3A1E));
        cairo_fill(cr);
    }
}

// Laid out for 144 x 288. Cloud, rain and bolt hang above the horizon at 0.62 h; the plain is
// painted next, then the derricks and the distant capitol.
void OklahomaCity(cairo_t* cr, double w, double h)
{
    Rng rng("oklahoma");
    Sky(cr, h * 0.62, mood::overcast);
    // a big plains storm: a dark anvil of cloud with a billowing foot, and a bolt
    cairo_rectangle(cr, -10, 0, w + 20, h * 0.26);
    for (double x = -6; x <= w + 10; x += 16) {
        // Without a new sub-path, cairo_arc would draw a line from the previous shape to the start
        // of this circle. Circles of radius 13 every 16 px overlap each other and the slab above,
        // and the winding rule fills the whole as one cloud.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, h * 0.27 + 5 * std::sin(x / 9), 13, 0, 2 * M_PI);
    }
    VerticalGradient(cr, 0, h * 0.34, Hex(0x3A4454), Hex(0x66707E));
    cairo_fill(cr);
    // These arcs start at 2, halfway between the circle centres at -6 and 10. Each is stroked at
    // once, so here no new sub-path is needed.
    for (double x = 2; x <= w; x += 16) {  // the foot lit from below
        cairo_arc(cr, x, h * 0.27 + 5 * std::sin(x / 9) + 9, 6, 0.2, M_PI - 0.2);
        cairo_set_line_width(cr, 1.2);
        SetColor(cr, Hex(0xB8C0C8), 0.6);
        cairo_stroke(cr);
    }
    cairo_save(cr);  // rain falling from the storm's far side
    // The clip cuts the rain to the left 0.4 w between cloud and horizon. The streaks are spread
    // over a slightly larger area, so they run up to the clip's edges. Without the restore, the
    // clip would also cut the drawing that follows.
    cairo_rectangle(cr, 0, h * 0.3, w * 0.4, h * 0.32);
    cairo_clip(cr);
    RainStreaks(cr, rng, w * 0.45, h * 0.65, 50);
    cairo_restore(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    const double bolt[][2] = {{0.7, 0.33}, {0.63, 0.43}, {0.68, 0.44}, {0.6, 0.57}};
    // The same zigzag is stroked twice: first 5 px wide at 0.35 opacity as a glow, then 1.8 px
    // wide and opaque as the bright core. The order matters, because the glow would otherwise tint
    // the core.
    for (int pass = 0; pass < 2; ++pass) {
        cairo_move_to(cr, w * bolt[0][0], h * bolt[0][1]);
        for (int i = 1; i < 4; ++i) cairo_line_to(cr, w * bolt[i][0], h * bolt[i][1]);
        cairo_set_line_width(cr, pass ? 1.8 : 5);
        SetColor(cr, pass ? Hex(0xFFFBE0) : Hex(0xFFE88A), pass ? 1.0 : 0.35);
        cairo_stroke(cr);
    }
    Hills(cr, w, h, h * 0.62, 2, 60, 0, Hex(0xC8B070));
    Field(cr, w, h, h * 0.62, Hex(0xD8B45A), Hex(0xB8903A), 18);
    // oil derricks, and the capitol's own well
    for (auto [x, s] : {std::pair{w * 0.14, 0.5}, {w * 0.86, 0.75}, {w * 0.3, 0.3}}) {
        // A larger s puts the foot lower and makes the derrick taller. For s = 0.5 and h = 288 the
        // foot is at 0.73 h and the height is 72 px; for s = 0.3 they are 0.686 h and about 43 px.
        double base = h * (0.62 + s * 0.22), top = base - h * s * 0.5;
        cairo_set_line_width(cr, 1.4);
        SetColor(cr, Hex(0x3A3030));
        cairo_move_to(cr, x - h * s * 0.08, base);
        cairo_line_to(cr, x, top);
        cairo_line_to(cr, x + h * s * 0.08, base);
        // Three crossbars sit at a quarter, half and three quarters of the way down. The legs
        // spread evenly from the tip, so multiplying the half width at the foot by the same f
        // makes each bar end on them.
        for (double f = 0.25; f < 1; f += 0.25) {
            double y = top + (base - top) * f, half = h * s * 0.08 * f;
            cairo_move_to(cr, x - half, y);
            cairo_line_to(cr, x + half, y);
        }
        cairo_stroke(cr);
    }
    Capitol(cr, w * 0.56, h * 0.66, h * 0.26, kStone, Hex(0xC0B8A8));
}

// Laid out for 288 x 144. The low wing, tower, windows and dome are stacked around x = 0.62 w, and
// the field starts at their common foot.
void Lincoln(cairo_t* cr, double w, double h)
{
    Rng rng("lincoln");
    Sky(cr, h * 0.7, mood::evening);
    Sun(cr, w * 0.18, h * 0.58, 12, mood::evening);
    Clouds(cr, rng, w, h * 0.05, h * 0.3, 3, 0.6, Hex(0xFAD8C0));
    // the capitol's tower with its golden dome and the sower on top
    double x = w * 0.62, base = h * 0.74;
    cairo_rectangle(cr, x - 44, base - 22, 88, 22);
    SetColor(cr, Hex(0xE2D6BE));
    cairo_fill(cr);
    cairo_rectangle(cr, x - 11, base - h * 0.5, 22, h * 0.5);
    SetColor(cr, Hex(0xE8DCC4));
    cairo_fill(cr);
    // A darker strip down the right 7 px of the tower gives it a shaded side, away from the sun at
    // 0.18 w.
    cairo_rectangle(cr, x + 4, base - h * 0.5, 7, h * 0.5);
    SetColor(cr, Hex(0xCFC2A8));
    cairo_fill(cr);
    // Window pairs repeat every 8 px and stop when the next would start less than 24 px above the
    // ground, where the 22 px wing begins. At h = 144 this gives six rows.
    for (double y = base - h * 0.46; y < base - 24; y += 8) {
        cairo_rectangle(cr, x - 7, y, 3, 5);
        cairo_rectangle(cr, x - 1, y, 3, 5);
        SetColor(cr, Hex(0x8A7A64));
        cairo_fill(cr);
    }
    // The half circle's radius of 11 equals half the tower's width, so the dome sits flush with
    // its walls. Changing one requires changing the other.
    cairo_arc(cr, x, base - h * 0.5, 11, M_PI, 2 * M_PI);
    SetColor(cr, kGoldDome);
    cairo_fill(cr);
    // The figure ends 10 px above the tower's top while the dome reaches 11 px, so it is sunk one
    // pixel into the dome. It keeps the dome's gold as the current colour.
    cairo_rectangle(cr, x - 1.5, base - h * 0.5 - 19, 3, 9);
    cairo_fill(cr);
    // rows of corn to the horizon
    Field(cr, w, h, base, Hex(0x7EA048), Hex(0x4E7A30), 30);
    // Dividing by 21 for 22 plants puts the first on the left edge and the last exactly on the
    // right.
    for (int i = 0; i < 22; ++i) {
        double cx = i * w / 21, cy = h * 0.98;
        for (int k = 0; k < 4; ++k) {
            cairo_move_to(cr, cx, cy);
            // The term k - 1.5 takes the values -1.5, -0.5, 0.5 and 1.5, so the leaves are
            // mirrored about the stalk, with tips 12 and 4 px to either side. The last point is 2
            // px lower than the control point before it, which makes the tips droop.
            cairo_curve_to(cr, cx + (k - 1.5) * 3, cy - 14, cx + (k - 1.5) * 6, cy - 18, cx + (k - 1.5) * 8, cy - 16);
        }
        cairo_set_line_width(cr, 1.6);
        SetColor(cr, Hex(0x5E8E34));
        cairo_stroke(cr);
    }
}

// Laid out for 144 x 288. The covered bridge stands on the water's upper edge at 0.74 h, and the
// near bank and trees follow it.
void DesMoines(cairo_t* cr, double w, double h)
{
    Rng rng("desmoin");
    Sky(cr, h * 0.55, mood::morning);
    Clouds(cr, rng, w, h * 0.06, h * 0.25, 3, 0.55, pal::white);
    Capitol(cr, w * 0.5, h * 0.52, w * 0.86, kStone, kGoldDome);
    Hills(cr, w, h, h * 0.56, 4, 40, 0.5, Hex(0x8CB060));
    // a red covered bridge over the creek
    Water(cr, rng, w, h, h * 0.74, Hex(0x6EA0B8), Hex(0x3E6E88), pal::white);
    double y = h * 0.74;
    cairo_rectangle(cr, w * 0.16, y - 24, w * 0.68, 24);
    SetColor(cr, Hex(0xB83A2C));
    cairo_fill(cr);
    // The roof extends 0.03 w beyond the walls at both ends, about 4 px, and its eaves lie one
    // pixel below the top of the walls so that no seam shows.
    cairo_move_to(cr, w * 0.13, y - 23);
    cairo_line_to(cr, w * 0.5, y - 36);
    cairo_line_to(cr, w * 0.87, y - 23);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x5A4A40));
    cairo_fill(cr);
    cairo_rectangle(cr, w * 0.2, y - 14, w * 0.6, 5);
    SetColor(cr, Hex(0x7A2A20));
    cairo_fill(cr);
    Hills(cr, w, h, h * 0.9, 5, 30, 1.4, Hex(0x6E9A48));
    Forest(cr, rng, w, h * 0.98, h * 0.14, 4, Hex(0x4E8A3A), false);
}

// Laid out for 288 x 144. The building comes before the snowy ground, the animals stand on that
// ground, the grass is drawn over their legs, and the snowfall covers the whole scene.
void Bismarck(cairo_t* cr, double w, double h)
{
    Rng rng("bismar");
    Sky(cr, h * 0.7, mood::winter);
    // the capitol tower, a plain skyscraper on the prairie
    double x = w * 0.64, base = h * 0.7;
    cairo_rectangle(cr, x - 40, base - 18, 80, 18);
    SetColor(cr, Hex(0xD8D4CA));
    cairo_fill(cr);
    cairo_rectangle(cr, x - 14, base - h * 0.55, 28, h * 0.55);
    SetColor(cr, Hex(0xE6E2D8));
    cairo_fill(cr);
    // The right 8 px of the tower are darker, as its shaded side. The window strips come
    // afterwards because one of them crosses this part.
    cairo_rectangle(cr, x + 6, base - h * 0.55, 8, h * 0.55);
    SetColor(cr, Hex(0xC8C4BA));
    cairo_fill(cr);
    // Six strips, 4 px apart, run from x - 11 to x + 9. Each is a single tall rectangle of 0.48 h
    // instead of separate windows.
    for (double wx = x - 11; wx < x + 12; wx += 4) {
        cairo_rectangle(cr, wx, base - h * 0.52, 1.6, h * 0.48);
        SetColor(cr, Hex(0x8A94A0));
        cairo_fill(cr);
    }
    Hills(cr, w, h, h * 0.72, 3, 60, 0.3, Hex(0xF2F6FA));
    // bison in the snowy grass
    for (auto [bx, s] : {std::pair{w * 0.18, 1.0}, {w * 0.34, 0.8}, {w * 0.85, 0.9}}) {
        // The smaller an animal, the higher it stands: scale 1.0 gives 0.9 h and scale 0.8 gives
        // 0.88 h, so size and position agree on the distance.
        double by = h * (0.8 + s * 0.1);
        cairo_save(cr);
        // The animal is drawn in its own coordinates around (0, 0), then moved and scaled. The
        // translation must come before the scaling, or bx and by would be scaled too. The restore
        // returns to picture coordinates for the next one.
        cairo_translate(cr, bx, by);
        cairo_scale(cr, s, s);
        cairo_move_to(cr, -18, 0);
        cairo_curve_to(cr, -20, -14, -4, -22, 8, -18);
        cairo_curve_to(cr, 16, -16, 20, -10, 18, 0);
        cairo_close_path(cr);
        SetColor(cr, Hex(0x5A3E2A));
        cairo_fill(cr);
        cairo_arc(cr, 14, -8, 7, 0, 2 * M_PI);
        SetColor(cr, Hex(0x3E2A1E));
        cairo_fill(cr);
        // The legs take the head's dark colour, which is still set, and reach 6 units below the
        // origin.
        cairo_rectangle(cr, -14, -2, 4, 8);
        cairo_rectangle(cr, 8, -2, 4, 8);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    for (int i = 0; i < 40; ++i) {
        double gx = rng.Range(0, w), gy = rng.Range(h * 0.76, h);
        cairo_move_to(cr, gx, gy);
        cairo_line_to(cr, gx + rng.Range(-2, 2), gy - 5);
        cairo_set_line_width(cr, 1);
        SetColor(cr, Hex(0xB8A878));
        cairo_stroke(cr);
    }
    Snowfall(cr, rng, w, h, 60);
}

// Laid out for 144 x 288. Two mountain ranges give depth, the nearer one lower and darker, and the
// snowfield from 0.62 h covers the land below them.
void Helena(cairo_t* cr, double w, double h)
{
    Rng rng("helena");
    Sky(cr, h * 0.6, mood::winter);
    Mountains(cr, rng, w, h, h * 0.5, h * 0.28, 3, Hex(0x7A8EA8), true);
    Mountains(cr, rng, w, h, h * 0.62, h * 0.14, 4, Hex(0x5E7890), true);
    cairo_rectangle(cr, 0, h * 0.62, w, h * 0.38);
    VerticalGradient(cr, h * 0.62, h, Hex(0xF4F8FC), Hex(0xD8E2EC));
    cairo_fill(cr);
    // the cathedral's twin spires
    double x = w * 0.5, base = h * 0.8;
    cairo_rectangle(cr, x - 24, base - 40, 48, 40);
    SetColor(cr, Hex(0xD8D0C4));
    cairo_fill(cr);
    // The towers are centred 18 px from the middle and are 14 px wide, so they reach one pixel
    // beyond the 48 px nave. They are drawn after it and cover its corners.
    for (double sx : {x - 18, x + 18}) {
        cairo_rectangle(cr, sx - 7, base - 80, 14, 80);
        SetColor(cr, Hex(0xE4DCD0));
        cairo_fill(cr);
        // The spire uses the tower's full width as its foot and rises 38 px, from 80 to 118 px
        // above the ground.
        cairo_move_to(cr, sx - 7, base - 80);
        cairo_line_to(cr, sx, base - 118);
        cairo_line_to(cr, sx + 7, base - 80);
        cairo_close_path(cr);
        SetColor(cr, Hex(0x5E7A8A));
        cairo_fill(cr);
        cairo_arc(cr, sx, base - 66, 3, M_PI, 2 * M_PI);
        cairo_rectangle(cr, sx - 3, base - 66, 6, 8);
        SetColor(cr, Hex(0x4A4250));
        cairo_fill(cr);
    }
    cairo_arc(cr, x, base - 28, 6, 0, 2 * M_PI);
    SetColor(cr, Hex(0xC8A0D8));
    cairo_fill(cr);
    Forest(cr, rng, w, h * 0.98, h * 0.16, 5, Hex(0x2E5A44), true);
    // Dots are set every 24 px at one height, 0.86 h, which makes six across a width of 144. They
    // come after the trees so that they lie on top.
    for (double px = 6; px < w; px += 24) {  // snow on the trees
        cairo_arc(cr, px + 6, h * 0.86, 3, 0, 2 * M_PI);
        SetColor(cr, pal::white, 0.8);
        cairo_fill(cr);
    }
    Snowfall(cr, rng, w, h, 70);
}

// Laid out for 288 x 144. The bridge is built in front of the skyline by painting dark water
// first, then a stone slab with holes through which that water shows.
void Minneapolis(cairo_t* cr, double w, double h)
{
    Rng rng("minneap");
    Sky(cr, h * 0.6, mood::dusk);
    Stars(cr, rng, w, h * 0.3, 25);
    Skyline(cr, rng, w, h * 0.58, h * 0.12, h * 0.4, Hex(0x3A4468), Hex(0xFFD88A), true);
    // the stone arch bridge over the river, then the frozen lake
    cairo_rectangle(cr, 0, h * 0.58, w, h * 0.1);
    SetColor(cr, Hex(0x1E2846));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, h * 0.55, w, h * 0.13);
    for (double x = 6; x < w; x += 30) {  // the arches, cut out of the stone
        cairo_move_to(cr, x + 24, h * 0.68);
        // A negative arc from 0 to M_PI runs over the top of the circle. The openings are 24 px
        // wide and repeat every 30 px, which leaves piers of 6 px. The preceding move starts each
        // one as a separate outline.
        cairo_arc_negative(cr, x + 12, h * 0.68, 12, 0, M_PI);
        cairo_close_path(cr);
    }
    // Under the even-odd rule, an area inside both the slab and an arch counts twice and stays
    // empty, whichever way the outlines run. The winding rule is put back after the fill, so later
    // overlapping shapes do not get holes.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    VerticalGradient(cr, h * 0.55, h * 0.68, Hex(0x9A8A78), Hex(0x6A5E56));
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_rectangle(cr, 0, h * 0.55, w, 2);
    SetColor(cr, Hex(0xC8B89A));
    cairo_fill(cr);
    // The ice starts at 0.68 h, the line on which the arches stand.
    cairo_rectangle(cr, 0, h * 0.68, w, h * 0.32);
    VerticalGradient(cr, h * 0.68, h, Hex(0xC8D0E8), Hex(0xE8ECF6));
    cairo_fill(cr);
    // skaters and an ice-fishing hut
    RoundRect(cr, w * 0.78, h * 0.78, 22, 16, 2);
    SetColor(cr, Hex(0xC8432B));
    cairo_fill(cr);
    // The lit doorway is 10 px high and starts 6 px down the 16 px hut, so it reaches the ice.
    cairo_rectangle(cr, w * 0.78 + 8, h * 0.78 + 6, 6, 10);
    SetColor(cr, Hex(0xFFD27A));
    cairo_fill(cr);
    for (int i = 0; i < 4; ++i) {
        // Skaters stand 0.14 w apart, alternately at 0.88 h and 0.82 h. The point sy is at the
        // foot, and head, body and legs are measured up from it.
        double sx = w * (0.15 + i * 0.14), sy = h * (0.88 - (i % 2) * 0.06);
        cairo_arc(cr, sx, sy - 14, 2.5, 0, 2 * M_PI);
        cairo_rectangle(cr, sx - 2.5, sy - 12, 5, 8);
        SetColor(cr, Hsv(i * 80 + 10, 0.7, 0.8));
        cairo_fill(cr);
        cairo_set_line_width(cr, 1.4);
        // The legs spread by 4 px to either side, with the right foot one pixel higher, so the
        // figure appears to be gliding.
        cairo_move_to(cr, sx - 1, sy - 4);
        cairo_line_to(cr, sx - 4, sy);
        cairo_move_to(cr, sx + 1, sy - 4);
        cairo_line_to(cr, sx + 4, sy - 1);
        SetColor(cr, Hex(0x2E2E3A));
        cairo_stroke(cr);
    }
}

// Laid out for 240 x 288. Depth comes from five layers, each standing lower than the one before:
// snowy range, bare range, foothills, skyline, and the capitol in front.
void Denver(cairo_t* cr, double w, double h)
{
    Rng rng("denver");
    Sky(cr, h * 0.55, mood::noon);
    Clouds(cr, rng, w, h * 0.05, h * 0.2, 3, 0.7, pal::white);
    Mountains(cr, rng, w, h, h * 0.46, h * 0.3, 4, Hex(0x6A7E9E), true);
    Mountains(cr, rng, w, h, h * 0.58, h * 0.16, 5, Hex(0x587088), false);
    Hills(cr, w, h, h * 0.62, 4, 50, 0.4, Hex(0x8AA070));
    // the mile-high skyline on the plain, the gold capitol dome before it
    Skyline(cr, rng, w, h * 0.78, h * 0.08, h * 0.26, Hex(0x6E7C96), Hex(0xE0ECF4), false);
    Capitol(cr, w * 0.3, h * 0.84, w * 0.4, kStone, kGoldDome);
    // The lawn begins exactly at the capitol's foot, 0.84 h, and covers the land under the
    // skyline, which stands higher at 0.78 h.
    cairo_rectangle(cr, 0, h * 0.84, w, h * 0.16);
    VerticalGradient(cr, h * 0.84, h, Hex(0x7AA05A), Hex(0x5A8040));
    cairo_fill(cr);
    Forest(cr, rng, w, h * 1.0, h * 0.12, 6, Hex(0x3E6E3A), false);
}

// Laid out for 288 x 144. The seed text differs from the function's name; it only selects the
// random sequence, and changing it would move the stars, peaks, trees and ice.
void Anchorage(cairo_t* cr, double w, double h)
{
    Rng rng("juneau");
    Sky(cr, h * 0.6, mood::night);
    Stars(cr, rng, w, h * 0.6, 60);
    // the northern lights in ribbons
    for (int band = 0; band < 3; ++band) {
        cairo_move_to(cr, -10, h * (0.2 + band * 0.08));
        // Each ribbon runs right along its upper edge and back left along its lower edge, which is
        // 0.16 h below. Both use the same sine, so the ribbon keeps its depth. Adding band to the
        // angle shifts the waves by one radian from ribbon to ribbon, so they do not run parallel.
        for (double x = -10; x <= w + 10; x += 8) cairo_line_to(cr, x, h * (0.2 + band * 0.08) + 10 * std::sin(x / 30 + band));
        for (double x = w + 10; x >= -10; x -= 8) cairo_line_to(cr, x, h * (0.36 + band * 0.08) + 10 * std::sin(x / 30 + band));
        cairo_close_path(cr);
        // The gradient is transparent at both ends and strongest, 0.45, at two fifths of the way,
        // which is 0.26 h. Its coordinates belong to the picture, not to the ribbon, so the three
        // ribbons fade at the same heights.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, h * 0.1, 0, h * 0.5);
        cairo_pattern_add_color_stop_rgba(p, 0, 0.6, 0.4, 0.9, 0.0);
        cairo_pattern_add_color_stop_rgba(p, 0.4, 0.4, 1.0, 0.6, 0.45);
        cairo_pattern_add_color_stop_rgba(p, 1, 0.3, 0.9, 0.6, 0.0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        // cairo_set_source holds its own reference to the pattern, so this releases only the one
        // created here. Without it, a pattern would leak for each ribbon.
        cairo_pattern_destroy(p);
    }
    Mountains(cr, rng, w, h, h * 0.66, h * 0.3, 5, Hex(0x3A4870), true);
    // a glacier tongue into the inlet, ice floes
    cairo_move_to(cr, w * 0.3, h * 0.66);
    cairo_line_to(cr, w * 0.42, h * 0.44);
    cairo_line_to(cr, w * 0.5, h * 0.66);
    cairo_close_path(cr);
    SetColor(cr, Hex(0xB8D8F0));
    cairo_fill(cr);
    Water(cr, rng, w, h, h * 0.66, Hex(0x26406A), Hex(0x142848), Hex(0x8AF0C0));
    for (int i = 0; i < 7; ++i) {
        // A floe is 8 to 20 px wide and 0.3 of that thick, so the proportions stay the same at
        // different sizes.
        double fx = rng.Range(0, w), fy = rng.Range(h * 0.7, h * 0.95), fw = rng.Range(8, 20);
        RoundRect(cr, fx, fy, fw, fw * 0.3, 2);
        SetColor(cr, Hex(0xDDEEFA));
        cairo_fill(cr);
    }
    // The forest gets 0.3 w as its width, which keeps the dark trees in the left corner and leaves
    // the ice in view.
    Forest(cr, rng, w * 0.3, h * 1.0, h * 0.28, 4, Hex(0x1A3030), true);
}

// Laid out for 144 x 288. A distant skyline, the tower and a nearer, darker skyline are stacked,
// so the tower rises from between the two and its foot is covered by the front row.
void NewYork(cairo_t* cr, double w, double h)
{
    Rng rng("newyork");
    Sky(cr, h * 0.8, mood::night);
    Stars(cr, rng, w, h * 0.3, 30);
    Moon(cr, w * 0.78, h * 0.1, 9);
    Skyline(cr, rng, w, h * 0.82, h * 0.12, h * 0.3, Hex(0x283458), Hex(0xFFD27A), true);
    // the Empire State with its stepped crown and spire
    double x = w * 0.46, base = h * 0.82;
    const double steps[][2] = {{40, 0.34}, {30, 0.46}, {22, 0.58}, {14, 0.64}, {8, 0.7}};
    // A pair holds the width in pixels and the height as a share of h. The blocks share one foot,
    // and each is narrower and taller than the one before, so together they form the stepped
    // outline.
    for (auto& s : steps) {
        cairo_rectangle(cr, x - s[0] / 2, base - h * s[1], s[0], h * s[1]);
        SetColor(cr, Hex(0x3A4670));
        cairo_fill(cr);
    }
    // The two window areas fit the exposed parts of the lowest steps: this one the 30 px step from
    // 0.34 h to 0.46 h, the next the 40 px step below it. A change to the steps table must be
    // repeated here.
    Building(cr, rng, x - 15, base - h * 0.34, 30, h * 0.12, Hex(0x3A4670), Hex(0xFFE08A), true);
    Building(cr, rng, x - 20, base, 40, h * 0.34, Hex(0x3A4670), Hex(0xFFE08A), true);
    // The lit crown covers the exposed top of the narrowest step, from 0.64 h to 0.7 h, and the
    // spire continues from there to 0.8 h.
    cairo_rectangle(cr, x - 4, base - h * 0.7, 8, h * 0.06);
    SetColor(cr, Hex(0xF4E0A0));
    cairo_fill(cr);
    cairo_rectangle(cr, x - 1, base - h * 0.8, 2, h * 0.1);
    SetColor(cr, Hex(0xC8CCD8));
    cairo_fill(cr);
    Skyline(cr, rng, w, h * 0.88, h * 0.06, h * 0.16, Hex(0x1E2646), Hex(0xFFC86A), true);
    Water(cr, rng, w, h, h * 0.88, Hex(0x1E2A50), Hex(0x0E1630), Hex(0xFFD27A));
}

// Laid out for 288 x 144. Skyline and tower end at the lake's upper edge, 0.72 h, and the elevated
// line crosses in front of the water at 0.8 h.
void Chicago(cairo_t* cr, double w, double h)
{
    Rng rng("chicago");
    Sky(cr, h * 0.7, mood::sunset);
    Clouds(cr, rng, w, h * 0.05, h * 0.25, 4, 0.6, Hex(0xF8B890));
    Skyline(cr, rng, w, h * 0.72, h * 0.14, h * 0.36, Hex(0x4A3A5A), Hex(0xFFD07A), false);
    // the tall black tower with its two antennas
    double x = w * 0.56, base = h * 0.72;
    const double steps[][2] = {{34, 0.46}, {24, 0.58}, {14, 0.66}};
    for (auto& s : steps) {
        cairo_rectangle(cr, x - s[0] / 2, base - h * s[1], s[0], h * s[1]);
        SetColor(cr, Hex(0x2A2634));
        cairo_fill(cr);
    }
    // Both antennas end at 0.66 h, the roof of the highest step, although they start at different
    // heights. They are filled with the tower's colour, which is still set.
    cairo_rectangle(cr, x - 5, base - h * 0.8, 2, h * 0.14);
    cairo_rectangle(cr, x + 3, base - h * 0.78, 2, h * 0.12);
    cairo_fill(cr);
    Water(cr, rng, w, h, base, Hex(0x6A6A96), Hex(0x3A3E66), Hex(0xFFC890));  // the lake front
    // the elevated train on its steel trestle
    double deck = h * 0.8;
    cairo_rectangle(cr, 0, deck, w, 4);
    SetColor(cr, Hex(0x3A3A44));
    cairo_fill(cr);
    for (double px = 6; px < w; px += 24) {
        // The posts run from the deck to the picture's lower edge in the deck's colour. They are
        // 24 px apart, twelve in a width of 288.
        cairo_rectangle(cr, px, deck, 3, h - deck);
        cairo_fill(cr);
    }
    for (int c = 0; c < 4; ++c) {
        // Cars are 40 px long on a pitch of 44, which leaves gaps of 4 px. From 0.12 w the four
        // reach to about 207 px, so the train ends well inside the picture.
        double cx = w * 0.12 + c * 44;
        RoundRect(cr, cx, deck - 20, 40, 18, 3);
        SetColor(cr, Hex(0xB8BEC8));
        cairo_fill(cr);
        cairo_rectangle(cr, cx, deck - 8, 40, 3);
        SetColor(cr, Hex(0x3A6AC8));
        cairo_fill(cr);
        // Four windows start 4, 13, 22 and 31 px from the car's end; the last one ends at 37,
        // inside the 40 px body.
        for (double wx = cx + 4; wx < cx + 36; wx += 9) {
            cairo_rectangle(cr, wx, deck - 17, 6, 6);
            SetColor(cr, Hex(0xFFE6A0));
            cairo_fill(cr);
        }
    }
}

// Laid out for 144 x 288. The towers stand on the quay at 0.7 h, with river and road in bands
// below them.
void Detroit(cairo_t* cr, double w, double h)
{
    Rng rng("detroit");
    Sky(cr, h * 0.7, mood::evening);
    Clouds(cr, rng, w, h * 0.06, h * 0.3, 3, 0.55, Hex(0xF8D0B8));
    Skyline(cr, rng, w, h * 0.7, h * 0.1, h * 0.24, Hex(0x5A5E78), Hex(0xFFD88A), false);
    // the glass cylinders of the river-front towers
    double x = w * 0.5, base = h * 0.7;
    // The order sets what is in front: the outer pair first, the inner pair over it, the tall
    // centre last. They do overlap: the outer ones start 21 px from the middle, while the inner
    // ones reach out to 25.
    for (auto [dx, cw, ch] : {std::array<double, 3>{-30, 18, 0.34}, {30, 18, 0.34}, {-16, 18, 0.4}, {16, 18, 0.4}, {0, 26, 0.56}}) {
        cairo_rectangle(cr, x + dx - cw / 2, base - h * ch, cw, h * ch);
        // RoundShade fills the current path itself, so no cairo_fill follows. It gets the
        // cylinder's left and right edges so that the shading spans exactly its width.
        RoundShade(cr, x + dx - cw / 2, x + dx + cw / 2, Hex(0x6A7A92));
    }
    Water(cr, rng, w, h, h * 0.72, Hex(0x4E6A8A), Hex(0x2A3E5A), Hex(0xFFD8A0));
    // The quay closes the gap of 0.02 h between the towers' feet and the water.
    cairo_rectangle(cr, 0, h * 0.7, w, h * 0.02);
    SetColor(cr, Hex(0x3A3E50));
    cairo_fill(cr);
    // motor town: cars on the river drive
    Road(cr, w, h, h * 0.86, Hex(0x3E4048), true);
    const Rgb colours[] = {Hex(0xD8402E), Hex(0x2E6AD0), Hex(0xF0F0F0)};
    for (int i = 0; i < 3; ++i) Car(cr, w * (0.18 + i * 0.32), h * (0.95 + (i % 2) * 0.03), 30, colours[i], true);
}

// Laid out for 288 x 240. The large sun is centred at 0.54 h, and the hills drawn after it around
// 0.56 h hide its lower part, as if it were setting behind them.
void LosAngeles(cairo_t* cr, double w, double h)
{
    Rng rng("losang");
    Sky(cr, h * 0.6, mood::sunset);
    Sun(cr, w * 0.5, h * 0.54, 22, mood::sunset);
    // hills behind the city
    Hills(cr, w, h, h * 0.56, 14, 45, 1.6, Hex(0x9A6A70));
    // A width of 0.6 w keeps the city to the left and leaves the right side to the hills.
    Skyline(cr, rng, w * 0.6, h * 0.7, h * 0.08, h * 0.3, Hex(0x6A4A66), Hex(0xFFD090), false);
    cairo_rectangle(cr, 0, h * 0.7, w, h * 0.3);
    VerticalGradient(cr, h * 0.7, h, Hex(0x8A5A60), Hex(0x5A3A48));
    cairo_fill(cr);
    // a boulevard of tall palms
    for (int i = 0; i < 5; ++i) {
        // Palm heights run through 0.5, 0.57 and 0.64 of h, and the lean alternates in sign, so
        // the row looks less regular. The road is painted later from 0.9 h and hides the trunks'
        // feet at 0.92 h.
        double x = w * (0.08 + i * 0.21), s = 0.5 + 0.07 * (i % 3);
        Palm(cr, x, h * 0.92, h * s, (i % 2 ? 0.05 : -0.04), Hex(0x3A2230), Hex(0x3A2A3E));
    }
    Road(cr, w, h, h * 0.9, Hex(0x3A2A36), true);
}

// Laid out for 288 x 144. Land and water alternate: hills, towers, river, then the point laid over
// the river, the bridges, and finally the bluff at the right edge.
void Pittsburgh(cairo_t* cr, double w, double h)
{
    Rng rng("pittsb");
    Sky(cr, h * 0.6, mood::afternoon);
    Clouds(cr, rng, w, h * 0.05, h * 0.25, 3, 0.55, pal::white);
    // wooded hills on both sides, the towers on the point between the rivers
    Hills(cr, w, h, h * 0.52, 14, 40, 0.6, Hex(0x5E8A4E));
    Skyline(cr, rng, w * 0.6, h * 0.62, h * 0.16, h * 0.42, Hex(0x7A8294), Hex(0xE0E8F0), false);
    Water(cr, rng, w, h, h * 0.64, Hex(0x6A8AA8), Hex(0x3E5A78), pal::white);
    // The wedge starts 2 px outside the left edge, 0.1 h deep, and tapers to its tip at (0.7 w,
    // 0.66 h). It lies over the water, so the river appears to split around it.
    cairo_move_to(cr, -2, h * 0.6);  // the point, narrowing to where the rivers meet
    cairo_line_to(cr, w * 0.62, h * 0.62);
    cairo_line_to(cr, w * 0.7, h * 0.66);
    cairo_line_to(cr, -2, h * 0.7);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x6E9A56));
    cairo_fill(cr);
    // yellow arch bridges over both rivers
    const Rgb yellow = Hex(0xF2C230);
    for (double bx : {w * 0.08, w * 0.7}) {
        double bw = w * 0.26, deck = h * 0.8;
        cairo_rectangle(cr, bx, deck, bw, 3);
        SetColor(cr, yellow);
        cairo_fill(cr);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, bx, deck + 2);
        // The control points are 22 px above the deck and the ends 2 px below it, so the arch
        // peaks 16 px above the deck.
        cairo_curve_to(cr, bx + bw * 0.25, deck - 22, bx + bw * 0.75, deck - 22, bx + bw, deck + 2);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 0.9);
        for (double f = 0.12; f < 0.9; f += 0.1) {
            cairo_move_to(cr, bx + bw * f, deck);
            // The sine stands in for the curve's height: at f = 0.5 it gives 16.5 - 0.5 = 16 px,
            // which is the arch's peak. If the arch is made higher, this 16.5 must grow with it.
            // The loop makes eight hangers, from 0.12 to 0.82 of the span.
            cairo_line_to(cr, bx + bw * f, deck - 16.5 * std::sin(f * M_PI) + 0.5);
        }
        cairo_stroke(cr);
        // The piers stand 4 px in from both ends: the second offset of 8 also allows for the
        // pier's own width of 4.
        for (double px : {bx + 4, bx + bw - 8}) {
            cairo_rectangle(cr, px, deck + 3, 4, h - deck);
            SetColor(cr, Hex(0x8A8478));
            cairo_fill(cr);
        }
    }
    // the incline climbing the steep bluff on the right
    cairo_move_to(cr, w * 0.74, h * 0.64);
    cairo_line_to(cr, w * 0.84, h * 0.3);
    cairo_line_to(cr, w + 2, h * 0.26);
    cairo_line_to(cr, w + 2, h * 0.64);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x4E7A40));
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, Hex(0x5A4A3A));
    cairo_move_to(cr, w * 0.78, h * 0.64);
    cairo_line_to(cr, w * 0.9, h * 0.3);
    cairo_stroke(cr);
    cairo_save(cr);
    // The new origin is the middle of the track, halfway between (0.78 w, 0.64 h) and (0.9 w, 0.3
    // h), and the car's floor lies on it. If the track is moved, this point must move too.
    cairo_translate(cr, w * 0.84, h * 0.47);
    cairo_rotate(cr, -1.22);
    RoundRect(cr, -6, -8, 12, 8, 1.5);
    SetColor(cr, Hex(0xC8432B));
    cairo_fill(cr);
    cairo_restore(cr);
    House(cr, w * 0.92, h * 0.28, 12, Hex(0xE8DCC8), Hex(0x6A4A3A));
}

void SanDiego(cairo_t* cr, double w, double h)
{
    Rng rng("sandiego");
    Sky(cr, h * 0.55, mood::afternoon);
    Clouds(cr, rng, w, h * 0.05, h * 0.2, 2, 0.55, pal::white);
    Water(cr, rng, w, h, h * 0.55, Hex(0x3A9AC8), Hex(0x2A7AA8), pal::white);
    // a tall ship at anchor in the bay
    double x = w * 0.5, wl = h * 0.62;
    // The hull is 72 px long at the deck and 56 px at the waterline, and its right end is 2 px
    // higher than its left.
    cairo_move_to(cr, x - 34, wl - 10);
    cairo_line_to(cr, x + 38, wl - 12);
    cairo_line_to(cr, x + 28, wl);
    cairo_line_to(cr, x - 28, wl);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x4A2E22));
    cairo_fill(cr);
    for (auto [mx, mh] : {std::pair{x - 18.0, 70.0}, {x + 2.0, 86.0}, {x + 22.0, 62.0}}) {
        cairo_rectangle(cr, mx - 1, wl - 10 - mh, 2, mh);
        // The wood colour is set again for every mast because the sails of the previous one have
        // left their own colour behind.
        SetColor(cr, Hex(0x4A2E22));
        cairo_fill(cr);
        for (int s = 0; s < 3; ++s) {
            // Three sails hang on a mast, 0.3 of its height apart and 0.24 deep, which leaves a
            // gap of 0.06: about 5 px on the 86 px mast. The lowest still ends above the hull on
            // all three masts.
            double sy = wl - 12 - mh + 6 + s * mh * 0.3, sw = 12 - s * 1.5;
            cairo_move_to(cr, mx - sw, sy);
            cairo_line_to(cr, mx + sw, sy);
            cairo_curve_to(cr, mx + sw + 2, sy + mh * 0.14, mx + sw, sy + mh * 0.22, mx + sw - 1, sy + mh * 0.24);
            cairo_line_to(cr, mx - sw + 1, sy + mh * 0.24);
            cairo_curve_to(cr, mx - sw, sy + mh * 0.22, mx - sw - 2, sy + mh * 0.14, mx - sw, sy);
            SetColor(cr, Hex(0xF6F0E0));
            cairo_fill(cr);
        }
    }
    // the beach with palms in front
    Dunes(cr, w, h, h * 0.78, 6, 0.6, Hex(0xF4DCA8), Hex(0xE0BC80));
    Palm(cr, w * 0.15, h * 0.96, h * 0.42, 0.15, Hex(0x8A6A4A), Hex(0x3E8A40));
    Palm(cr, w * 0.85, h * 0.9, h * 0.3, -0.12, Hex(0x8A6A4A), Hex(0x4E9A48));
    for (int i = 0; i < 3; ++i) {  // beach towels
        RoundRect(cr, w * (0.34 + i * 0.14), h * (0.86 + (i % 2) * 0.04), 14, 6, 1);
        SetColor(cr, Hsv(i * 110 + 10, 0.7, 0.95));
        cairo_fill(cr);
    }
}

void MyrtleBeach(cairo_t* cr, double w, double h)
{
    Rng rng("myrtlebeach");
    Sky(cr, h * 0.62, mood::evening);
    Sun(cr, w * 0.2, h * 0.42, 12, mood::evening);
    Water(cr, rng, w, h, h * 0.62, Hex(0x6AA0C0), Hex(0x3E7AA0), Hex(0xFFE8C0));
    // the big wheel on the boardwalk
    FerrisWheel(cr, w * 0.7, h * 0.38, h * 0.3, pal::white, 0.2);
    cairo_rectangle(cr, w * 0.42, h * 0.7, w * 0.58, 6);
    SetColor(cr, Hex(0x8A6A4A));
    cairo_fill(cr);
    for (double px = w * 0.44; px < w; px += 12) {
        // The posts reach down to 0.8 h, past the sand's edge near 0.78 h, so that the sand covers
        // their feet.
        cairo_rectangle(cr, px, h * 0.7, 2, h * 0.1);
        cairo_fill(cr);
    }
    // the beach, waves and umbrellas
    cairo_move_to(cr, 0, h * 0.78);
    for (double x = 0; x <= w; x += 6) cairo_line_to(cr, x, h * 0.78 + 2 * std::sin(x / 9));
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    VerticalGradient(cr, h * 0.78, h, Hex(0xF6E0B0), Hex(0xE4C488));
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, pal::white, 0.9);
    cairo_move_to(cr, 0, h * 0.78);
    // The foam repeats the sand's edge with the same formula and step. Both loops must be changed
    // together, or the white line would leave the shore.
    for (double x = 0; x <= w; x += 6) cairo_line_to(cr, x, h * 0.78 + 2 * std::sin(x / 9));
    cairo_stroke(cr);
    for (int i = 0; i < 5; ++i) {
        double ux = w * (0.08 + i * 0.1), uy = h * (0.86 + (i % 2) * 0.06);
        cairo_rectangle(cr, ux - 0.7, uy - 12, 1.4, 14);
        SetColor(cr, Hex(0x5A4A3A));
        cairo_fill(cr);
        // The canopy is centred one pixel below the pole's top and drawn after it, so the pole
        // ends hidden inside the half disc.
        cairo_arc(cr, ux, uy - 11, 10, M_PI, 2 * M_PI);
        SetColor(cr, Hsv(i * 70, 0.7, 0.95));
        cairo_fill(cr);
    }
}

// Laid out for 144 x 288. Hotels, sand and sea fill bands that meet at 0.56 h and 0.66 h, and the
// palms stand on the line between sand and sea.
void Miami(cairo_t* cr, double w, double h)
{
    Rng rng("miami");
    Sky(cr, h * 0.5, mood::noon);
    Clouds(cr, rng, w, h * 0.05, h * 0.2, 2, 0.5, pal::white);
    // pastel hotels along the beach front
    const Rgb pastels[] = {Hex(0xF6B8C8), Hex(0x9ADCD0), Hex(0xF8E09A), Hex(0xC8B8F0)};
    double x = 0;
    for (int i = 0; i < 4; ++i) {
        double bw = w * 0.26, bh = h * (0.26 + (i % 2) * 0.1), base = h * 0.56;
        RoundRect(cr, x, base - bh, bw, bh, 2);
        // Four hotels use four colours by direct index, so a longer loop would need more entries
        // in pastels.
        SetColor(cr, pastels[i]);
        cairo_fill(cr);
        // The fin is centred on the roof, from 0.45 to 0.55 of the width, and takes the wall's
        // colour, so it has to be filled before the windows change that colour.
        cairo_rectangle(cr, x + bw * 0.45, base - bh - 8, bw * 0.1, 8);  // deco fin
        cairo_fill(cr);
        for (double wy = base - bh + 6; wy < base - 6; wy += 9) {
            RoundRect(cr, x + 4, wy, bw - 8, 4, 2);
            SetColor(cr, Hex(0x5AA8C8));
            cairo_fill(cr);
        }
        // Neighbours overlap by 2 px so that no sky shows between them. At w = 144 a hotel is
        // 37.44 px wide, and four of them end at 143.76, which almost exactly fills the picture.
        x += bw - 2;
    }
    // turquoise shallows and white sand
    cairo_rectangle(cr, 0, h * 0.56, w, h * 0.1);
    VerticalGradient(cr, h * 0.56, h * 0.66, Hex(0xF8ECD0), Hex(0xF0DCB0));
    cairo_fill(cr);
    Water(cr, rng, w, h, h * 0.66, Hex(0x4ED0D0), Hex(0x2A9AC0), pal::white);
    Palm(cr, w * 0.18, h * 0.66, h * 0.4, 0.12, Hex(0x8A6A4A), Hex(0x3E9A48));
    Palm(cr, w * 0.82, h * 0.66, h * 0.34, -0.15, Hex(0x8A6A4A), Hex(0x2E8A40));
    Boat(cr, w * 0.5, h * 0.86, 22, pal::white, Hex(0xF27A5A));
}

// Laid out for 288 x 240. The state house is painted first, so the row of houses in front can
// cover its lower part.
void Boston(cairo_t* cr, double w, double h)
{
    Rng rng("boston");
    Sky(cr, h * 0.55, mood::morning);
    Clouds(cr, rng, w, h * 0.05, h * 0.25, 4, 0.7, pal::white);
    // brick row houses on the hill, the gold-domed state house on top
    Capitol(cr, w * 0.56, h * 0.34, h * 0.36, Hex(0xB85A3E), kGoldDome);
    for (int i = 0; i < 10; ++i) {
        double bx = i * w / 10, bh = h * (0.2 + (i % 3) * 0.03), base = h * 0.58 - i * 0.0;
        cairo_rectangle(cr, bx, base - bh, w / 10 - 1, bh);
        // The divisor 2.0 keeps the fraction from being cut to a whole number: houses take shares
        // of 0, 0.5 and 1 between the two brick colours. The wall is one pixel narrower than its
        // plot, which leaves a thin line between houses.
        SetColor(cr, Mix(Hex(0xA8462E), Hex(0xC86A44), (i % 3) / 2.0));
        cairo_fill(cr);
        for (double wy = base - bh + 5; wy < base - 6; wy += 10)
            for (double wx = bx + 3; wx < bx + w / 10 - 5; wx += 8) {
                cairo_rectangle(cr, wx, wy, 4, 6);
                SetColor(cr, Hex(0xF4ECD8));
                cairo_fill(cr);
            }
        cairo_rectangle(cr, bx, base - bh - 3, w / 10 - 1, 3);
        SetColor(cr, Hex(0x4A3A3A));
        cairo_fill(cr);
    }
    // the river with sailing dinghies, the esplanade's trees
    Water(cr, rng, w, h, h * 0.58, Hex(0x4E86B0), Hex(0x2E5E88), pal::white);
    // The boats are spaced 0.2 w apart, then shifted by up to 8 px at random, and stand in two
    // rows at 0.72 h and 0.8 h.
    for (int i = 0; i < 5; ++i) Boat(cr, w * (0.1 + i * 0.2) + rng.Range(-8, 8), h * (0.72 + (i % 2) * 0.08), 16, pal::white, i % 2 ? pal::white : Hex(0xE8503A));
    Hills(cr, w, h, h * 0.92, 2, 50, 0.2, Hex(0x5E9A48));
    Forest(cr, rng, w, h, h * 0.14, 8, Hex(0x4A8A3A), false);
}

// Laid out for 240 x 288. Capitol and obelisk stand at either side of the middle, and the
// blossoming trees form the foreground over the water.
void Washington(cairo_t* cr, double w, double h)
{
    Rng rng("washin");
    Sky(cr, h * 0.7, mood::morning);
    Clouds(cr, rng, w, h * 0.05, h * 0.3, 3, 0.7, pal::white);
    // the monument, the capitol at the end of the mall
    Capitol(cr, w * 0.74, h * 0.66, w * 0.5, kStone, Hex(0xF0ECE4));
    Obelisk(cr, w * 0.3, h * 0.68, 16, h * 0.56, Hex(0xEEE6DA));
    cairo_rectangle(cr, w * 0.3 - 0.5, h * 0.12, 1, h * 0.03);
    // The lawn starts at the capitol's foot, 0.66 h, and is painted after the obelisk, whose foot
    // at 0.68 h it covers. It ends at 0.72 h, where the water begins.
    cairo_rectangle(cr, 0, h * 0.66, w, h * 0.06);
    SetColor(cr, Hex(0x8ABA6A));
    cairo_fill(cr);
    // the tidal basin under cherry blossoms
    Water(cr, rng, w, h, h * 0.72, Hex(0x7AB0D0), Hex(0x4E88B0), pal::white);
    for (int i = 0; i < 5; ++i) {
        double tx = w * (0.02 + i * 0.24), ty = h * (0.98 - (i % 2) * 0.04);
        cairo_set_line_width(cr, 3);
        SetColor(cr, Hex(0x4A3028));
        // The trunk leans right and bends into the left branch; the second move returns to the
        // fork at (tx + 4, ty - 22) for the right branch. Both tips end inside the area that the
        // blossoms will cover.
        cairo_move_to(cr, tx, ty);
        cairo_line_to(cr, tx + 4, ty - 22);
        cairo_line_to(cr, tx - 8, ty - 34);
        cairo_move_to(cr, tx + 4, ty - 22);
        cairo_line_to(cr, tx + 14, ty - 32);
        cairo_stroke(cr);
        for (int k = 0; k < 26; ++k) {
            double a = rng.Range(0, 2 * M_PI), r = rng.Range(0, 22);
            // Angle and distance are turned into a flattened cloud, 1.2 times as wide and 0.6
            // times as high as a circle: at most about 26 px sideways and 13 px up or down for the
            // centres. An evenly drawn distance crowds the blossoms towards the middle, so the
            // crown thins out at its rim.
            cairo_arc(cr, tx + 2 + std::cos(a) * r * 1.2, ty - 36 + std::sin(a) * r * 0.6, rng.Range(4, 7), 0, 2 * M_PI);
            SetColor(cr, Mix(Hex(0xF8C8D8), Hex(0xF09AB8), rng.Uniform()), 0.9);
            cairo_fill(cr);
        }
    }
    Flowers(cr, rng, w, h * 0.9, h, 30, {Hex(0xF8D0DC), Hex(0xFFFFFF)});
}

}  // namespace

// City n of the city table is picture 2001 + n; each label carries the city's text.
RegisterPictures cityPictures{
    {2002, kTallW, kTallH, "seattle", Seattle},
    {2003, kWideW, kWideH, "sanfran", SanFrancisco},
    {2004, kTallW, kTallH, "richmond", Richmond},
    {2005, kWideW, kWideH, "raleigh", Raleigh},
    {2006, kTallW, kTallH, "jeffersoncity", JeffersonCity},
    {2007, kWideW, kWideH, "albuquerque", Albuquerque},
    {2008, kTallW, kTallH, "phoenix", Phoenix},
    {2009, kWideW, kWideH, "dallas", Dallas},
    {2010, kTallW, kTallH, "carsoncity", CarsonCity},
    {2011, kWideW, kWideH, "sanantonio", SanAntonio},
    {2012, kTallW, kTallH, "indianapolis", Indianapolis},
    {2013, kWideW, kWideH, "topeka", Topeka},
    {2014, kTallW, kTallH, "oklahomacity", OklahomaCity},
    {2015, kWideW, kWideH, "lincoln", Lincoln},
    {2016, kTallW, kTallH, "desmoines", DesMoines},
    {2017, kWideW, kWideH, "bismarck", Bismarck},
    {2018, kTallW, kTallH, "helena", Helena},
    {2019, kWideW, kWideH, "minneapolis", Minneapolis},
    {2020, kBigTallW, kBigTallH, "denver", Denver},
    {2021, kWideW, kWideH, "juneau_anchorage", Anchorage},
    {2022, kTallW, kTallH, "newyork", NewYork},
    {2023, kWideW, kWideH, "chicago", Chicago},
    {2024, kTallW, kTallH, "detroit", Detroit},
    {2025, kBigWideW, kBigWideH, "losangeles", LosAngeles},
    {2026, kWideW, kWideH, "pittsburgh", Pittsburgh},
    {2027, kTallW, kTallH, "sandiego", SanDiego},
    {2028, kWideW, kWideH, "myrtlebeach", MyrtleBeach},
    {2029, kTallW, kTallH, "miami", Miami},
    {2030, kBigWideW, kBigWideH, "boston", Boston},
    {2031, kBigTallW, kBigTallH, "washington", Washington},
};

}  // namespace assetgen
