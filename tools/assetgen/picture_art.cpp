// The pieces the car pictures are built from: flat shapes with soft gradients, in the warm
// palette of the game's screens.
#include <algorithm>
#include <array>
#include <cmath>

#include "tools/assetgen/pictures.h"

namespace assetgen {

namespace mood {
// The values are given by position: four colours of one type, then a flag that is true only for
// dusk and night. Swapping two colours still compiles and shows up only as a wrong tint in the
// pictures.
const Mood morning{Hex(0x7FB6E6), Hex(0xFCE3C0), Hex(0xFFF1C4), Hex(0xC9DDEB), false};
const Mood noon{Hex(0x3F8FD8), Hex(0xBFE2F6), Hex(0xFFF8D8), Hex(0xB7D4E8), false};
const Mood afternoon{Hex(0x5A9FDC), Hex(0xF3E3B8), Hex(0xFFE9A8), Hex(0xD4DCC8), false};
const Mood evening{Hex(0x4C6FA8), Hex(0xF7B27A), Hex(0xFFD98A), Hex(0xD9A888), false};
const Mood sunset{Hex(0x5B3F7A), Hex(0xF58A4C), Hex(0xFFD466), Hex(0xC87A6A), false};
const Mood dusk{Hex(0x1E2A55), Hex(0xB36A8A), Hex(0xF7C27A), Hex(0x6A5A82), true};
const Mood night{Hex(0x0C1534), Hex(0x2E3F72), Hex(0xF4F0D8), Hex(0x33426E), true};
const Mood overcast{Hex(0x8C9AA8), Hex(0xCBD3D8), Hex(0xF2F2EA), Hex(0xB4BEC4), false};
const Mood rain{Hex(0x5E6E80), Hex(0xA8B6C0), Hex(0xE8ECEA), Hex(0x8E9CA8), false};
const Mood winter{Hex(0x8FB4D8), Hex(0xE8EEF4), Hex(0xFFFBEA), Hex(0xD0DCE8), false};
const Mood desert{Hex(0x3C86C8), Hex(0xF6D9A4), Hex(0xFFF2C0), Hex(0xE8C49A), false};
}  // namespace mood

// Paints over the full surface, so it has to come before the other pieces. The gradient runs from
// y = 0 to the horizon, and Cairo extends the last stop beyond that, which gives everything below
// the horizon the plain horizon colour.
void Sky(cairo_t* cr, double horizon, const Mood& m)
{
    // the whole picture, so that no gap can show below the horizon
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, horizon);
    cairo_pattern_add_color_stop_rgb(p, 0, m.skyTop.r, m.skyTop.g, m.skyTop.b);
    // The extra stop sits at 0.6 of the height but uses a mix factor of 0.55, so the two halves of
    // the sky change at slightly different rates instead of forming one straight blend.
    Rgb mid = Mix(m.skyTop, m.skyHorizon, 0.55);
    cairo_pattern_add_color_stop_rgb(p, 0.6, mid.r, mid.g, mid.b);
    cairo_pattern_add_color_stop_rgb(p, 1, m.skyHorizon.r, m.skyHorizon.g, m.skyHorizon.b);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    // The context holds its own reference to the pattern after cairo_set_source, so this releases
    // just the local one. Without it each call would leak a gradient.
    cairo_pattern_destroy(p);
}

// The glow goes down first and the solid disc covers its middle. With r = 10 the glow fades out at
// radius 32, so leave that much room around the centre if the halo should not be cut off.
void Sun(cairo_t* cr, double x, double y, double r, const Mood& m)
{
    // The inner circle is smaller than the disc, so the fade has already begun at the rim of the
    // sun and no ring of constant brightness shows around it.
    cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, r * 0.6, x, y, r * 3.2);
    cairo_pattern_add_color_stop_rgba(glow, 0, m.sun.r, m.sun.g, m.sun.b, 0.45);
    cairo_pattern_add_color_stop_rgba(glow, 1, m.sun.r, m.sun.g, m.sun.b, 0);
    cairo_arc(cr, x, y, r * 3.2, 0, 2 * M_PI);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    SetColor(cr, m.sun);
    cairo_fill(cr);
}

// Same order as Sun, halo before disc, but the colours are fixed here and do not come from a Mood.
// The spots are drawn last, straight over the disc.
void Moon(cairo_t* cr, double x, double y, double r)
{
    cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, r, x, y, r * 3);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 0.9, 0.25);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 0.9, 0);
    cairo_arc(cr, x, y, r * 3, 0, 2 * M_PI);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    SetColor(cr, Hex(0xF6F1D6));
    cairo_fill(cr);
    SetColor(cr, Hex(0xDCD6B8));
    // Offsets and size are fractions of r. The spot that reaches furthest is the first: its centre
    // lies about 0.36 r out and its radius is 0.22 r, so it ends near 0.58 r, well inside the
    // disc. The first entry spells out its type because bare braces give the loop nothing to
    // deduce from.
    for (auto [dx, dy, size] : {std::array<double, 3>{-0.3, -0.2, 0.22}, {0.25, 0.3, 0.16}, {0.3, -0.35, 0.1}}) {
        cairo_arc(cr, x + dx * r, y + dy * r, size * r, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// Stars fall anywhere in the rectangle from 0, 0 to w, h, so h is normally the height of open sky.
// Each one takes four values from the shared generator; changing the count therefore also changes
// whatever is drawn later with the same rng.
void Stars(cairo_t* cr, Rng& rng, double w, double h, int count)
{
    for (int i = 0; i < count; ++i) {
        // Declarators in one statement are evaluated from left to right, so the draws go to x, y
        // and r in that order. Reordering them gives a different sky from the same generator
        // state.
        double x = rng.Range(0, w), y = rng.Range(0, h), r = rng.Range(0.5, 1.4);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        SetColor(cr, Hex(0xFFF8E0), rng.Range(0.5, 1.0));
        cairo_fill(cr);
    }
}

// Builds each cloud as an opaque shape in its own group and then paints that group once with
// alpha. Painting the puffs directly with alpha would show darker patches wherever they overlap.
void Clouds(cairo_t* cr, Rng& rng, double w, double y0, double y1, int count, double scale, Rgb colour, double alpha)
{
    for (int i = 0; i < count; ++i) {
        double cx = rng.Range(-20, w), cy = rng.Range(y0, y1), s = scale * rng.Range(0.7, 1.3);
        // The group also saves the graphics state, and popping it restores that state. This is
        // what undoes the ATOP operator set further down before the next cloud begins.
        cairo_push_group(cr);
        int puffs = rng.Int(3, 5);
        for (int j = 0; j < puffs; ++j) {
            // Odd puffs are larger and are raised by 6 s, which gives the bumpy top. At s = 1 the
            // even ones have a radius of 10 to 14 and the odd ones 14 to 18.
            double r = s * (10 + (j % 2 ? 4 : 0) + rng.Range(0, 4));
            // Starts a separate contour; without it Cairo would draw a straight line from the end
            // of the last circle to the start of this one.
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + j * s * 14, cy - (j % 2) * s * 6, r, 0, 2 * M_PI);
        }
        // Fills the hollows between the puffs from the first centre to the last and gives a
        // flatter base. Circles and rectangle wind the same way, so under the default fill rule
        // their overlaps stay filled.
        cairo_rectangle(cr, cx, cy, (puffs - 1) * s * 14, s * 10);
        SetColor(cr, colour);
        cairo_fill(cr);
        // a soft shade along the bottom
        cairo_rectangle(cr, cx - s * 20, cy + s * 3, (puffs + 2) * s * 14, s * 10);
        SetColor(cr, Darker(colour, 0.12));
        // ATOP paints only where the group already has pixels. The shade rectangle is wider than
        // the cloud, and with the normal operator its ends would stick out as a box.
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        cairo_fill(cr);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
}

// Streaks lean to the left as they fall: one of length 10 ends 10 lower and 3 further left.
// Starting points run 20 past w so that the right edge gets rain too. Line width and cap stay set
// in the context afterwards.
void RainStreaks(cairo_t* cr, Rng& rng, double w, double h, int count)
{
    cairo_set_line_width(cr, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < count; ++i) {
        double x = rng.Range(0, w + 20), y = rng.Range(0, h), l = rng.Range(6, 12);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x - l * 0.3, y + l);
        SetColor(cr, Hex(0xDCE6F0), 0.45);
        cairo_stroke(cr);
    }
}

// Position, size and opacity are independent draws, so a flake's size says nothing about its place
// in the picture. Flakes may overlap, and since they are translucent the overlap looks brighter.
void Snowfall(cairo_t* cr, Rng& rng, double w, double h, int count)
{
    for (int i = 0; i < count; ++i) {
        cairo_arc(cr, rng.Range(0, w), rng.Range(0, h), rng.Range(0.8, 2.2), 0, 2 * M_PI);
        SetColor(cr, pal::white, rng.Range(0.6, 0.95));
        cairo_fill(cr);
    }
}

// The outline is the sum of two sine waves, the second with 0.35 of the amplitude and 0.37 of the
// wavelength, so the ridge does not look regular. A full swing of the main wave takes 2 pi times
// wave: with wave = 40 that is about 251 units. The wave must not be zero, as it divides x.
void Hills(cairo_t* cr, double w, double h, double base, double amp, double wave, double phase, Rgb colour)
{
    cairo_move_to(cr, -2, h + 2);
    // Samples run from just outside the left edge to beyond w, the last one lying more than 2
    // units past it, so neither the slanted closing sides nor their soft edges show in the
    // picture.
    for (double x = -2; x <= w + 6; x += 4)
        cairo_line_to(cr, x, base - amp * std::sin(x / wave + phase) - amp * 0.35 * std::sin(x / (wave * 0.37) + phase * 2.3));
    cairo_line_to(cr, w + 6, h + 2);
    cairo_close_path(cr);
    // Crests can rise above base - amp, up to 1.35 amp when both waves peak together. There the
    // gradient simply keeps its first colour.
    VerticalGradient(cr, base - amp, h, Lighter(colour, 0.08), Darker(colour, 0.12));
    cairo_fill(cr);
}

// Picks the peaks first, then paints them from left to right, each one over the foot of its
// neighbour, and at last fills the ground below base. The random draws are finished before any
// drawing starts.
void Mountains(cairo_t* cr, Rng& rng, double w, double h, double base, double height, int count, Rgb colour, bool cap)
{
    // Peaks are spaced so that the first and last sit near the edges. With w = 400 and count = 5
    // the step is 100 and the peaks stand near 0, 100, 200, 300 and 400, each moved by up to 30.
    // The max avoids a division by zero for a single peak, which then stands near x = 0.
    double step = w / std::max(1, count - 1);
    std::vector<std::array<double, 3>> peaks;  // x, top, half width
    for (int i = 0; i < count; ++i)
        peaks.push_back({i * step + rng.Range(-step * 0.3, step * 0.3), base - height * rng.Range(0.6, 1.0),
                         step * rng.Range(0.7, 1.0)});
    for (auto& [x, top, half] : peaks) {
        // The foot spreads 1.2 half widths to either side. As half is at least 0.7 of a step,
        // neighbouring feet overlap or nearly touch even after the random shift in most cases, and
        // the ground strip below hides where they end.
        cairo_move_to(cr, x - half * 1.2, base);
        cairo_line_to(cr, x - half * 0.25, top + (base - top) * 0.25);
        cairo_line_to(cr, x, top);
        cairo_line_to(cr, x + half * 0.3, top + (base - top) * 0.3);
        cairo_line_to(cr, x + half * 1.2, base);
        cairo_close_path(cr);
        SetColor(cr, colour);
        cairo_fill(cr);
        // the shaded flank
        cairo_move_to(cr, x, top);
        // Uses the same right-hand corners as the outline above; if one is changed without the
        // other, the shade leaves a strip of the lighter colour or spills outside the mountain.
        cairo_line_to(cr, x + half * 0.3, top + (base - top) * 0.3);
        cairo_line_to(cr, x + half * 1.2, base);
        cairo_line_to(cr, x + half * 0.1, base);
        cairo_close_path(cr);
        SetColor(cr, Darker(colour, 0.15));
        cairo_fill(cr);
        if (cap) {
            // The cap covers a little over a quarter of the mountain's height. Its right corner is
            // 0.27 half widths out and 0.266 of the drop down, practically on the ridge line,
            // which passes through 0.3 and 0.3. The two inner points lie at different depths and
            // make the lower edge jagged.
            double d = (base - top) * 0.28;
            cairo_move_to(cr, x, top);
            cairo_line_to(cr, x + half * 0.3 * 0.9, top + d * 0.95);
            cairo_line_to(cr, x + half * 0.08, top + d * 0.7);
            cairo_line_to(cr, x - half * 0.06, top + d * 0.95);
            cairo_line_to(cr, x - half * 0.25 * 0.9, top + d * 0.85);
            cairo_close_path(cr);
            SetColor(cr, Hex(0xF8FAFC));
            cairo_fill(cr);
        }
    }
    // Starts one unit above base so that the soft edges of the feet do not leave a thin line of
    // sky between mountains and ground.
    cairo_rectangle(cr, 0, base - 1, w, h - base + 1);
    SetColor(cr, colour);
    cairo_fill(cr);
}

// The flat top runs from x0 to x1, while the foot reaches 0.35 of the height further on both
// sides. The corners are cut by 4 units, so the top should be wider than 8 and the height more
// than 4.
void Mesa(cairo_t* cr, double x0, double x1, double base, double top, Rgb colour)
{
    double slope = (base - top) * 0.35;
    cairo_move_to(cr, x0 - slope, base);
    cairo_line_to(cr, x0, top + 4);
    cairo_line_to(cr, x0 + 4, top);
    cairo_line_to(cr, x1 - 4, top);
    cairo_line_to(cr, x1, top + 4);
    cairo_line_to(cr, x1 + slope, base);
    cairo_close_path(cr);
    VerticalGradient(cr, top, base, colour, Darker(colour, 0.18));
    cairo_fill(cr);
    // strata
    SetColor(cr, Darker(colour, 0.22), 0.5);
    for (double f : {0.3, 0.55}) {
        // The bands widen with the slope. For a height of 100 the slope is 35, so the band at 0.3
        // lies 30 below the top and spreads 10.5 to each side, less 2 units. The trim keeps its
        // ends inside the flank, which has moved out about 9.5 there because it starts below the
        // cut corner.
        double y = top + (base - top) * f, inset = slope * f;
        cairo_rectangle(cr, x0 - inset + 2, y, x1 - x0 + 2 * inset - 4, 2);
        cairo_fill(cr);
    }
}

// Works like Hills, but with one wave of fixed length, about 377 units from crest to crest.
// Different phase values keep several layers from lining up.
void Dunes(cairo_t* cr, double w, double h, double base, double amp, double phase, Rgb light, Rgb shade)
{
    cairo_move_to(cr, -2, h + 2);
    // The sine is moved into the range 0 to 1 and then squared, which makes the troughs broad and
    // the crests narrow: halfway up the sine, 0.5 becomes 0.25. The outline therefore stays
    // between base - amp and base.
    for (double x = -2; x <= w + 6; x += 4) cairo_line_to(cr, x, base - amp * std::pow(std::sin(x / 60 + phase) * 0.5 + 0.5, 2));
    cairo_line_to(cr, w + 6, h + 2);
    cairo_close_path(cr);
    VerticalGradient(cr, base - amp, h, light, shade);
    cairo_fill(cr);
}

// A gradient with short strokes on top that imitate perspective. Towards the bottom the strokes
// grow from 4 to 18 units long and from 0.8 to 2 thick, while their alpha falls from 0.6 to 0.25.
void Water(cairo_t* cr, Rng& rng, double w, double h, double y0, Rgb top, Rgb bottom, Rgb sparkle)
{
    cairo_rectangle(cr, 0, y0, w, h - y0);
    VerticalGradient(cr, y0, h, top, bottom);
    cairo_fill(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The number of strokes follows the area, so small and large waters look equally busy. A
    // surface 400 wide and 100 high gets 80. If y0 is at or below h there is no area and the loop
    // does not run.
    int lines = static_cast<int>((h - y0) * w / 500);
    for (int i = 0; i < lines; ++i) {
        // The value is 0 at the far edge and 1 at the bottom. The max keeps the divisor away from
        // zero for a very thin strip.
        double y = rng.Range(y0 + 2, h), depth = (y - y0) / std::max(1.0, h - y0);
        double x = rng.Range(0, w), l = 4 + depth * 14;
        cairo_set_line_width(cr, 0.8 + depth * 1.2);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + l, y);
        SetColor(cr, sparkle, 0.25 + 0.35 * (1 - depth));
        cairo_stroke(cr);
    }
}

// Draws crop rows that converge towards the middle of the far edge. The base colour shows between
// the strips, so the strips and the gaps together make up the number of rows. With rows at zero
// only the gradient remains.
void Field(cairo_t* cr, double w, double h, double y0, Rgb a, Rgb b, int rows)
{
    cairo_rectangle(cr, 0, y0, w, h - y0);
    VerticalGradient(cr, y0, h, a, Darker(a, 0.1));
    cairo_fill(cr);
    // The rows fan out over three picture widths at the bottom, so that the outer ones leave
    // through the sides. With w = 400 and rows = 10 they cover -400 to 800, each 120 wide in
    // front.
    double vx = w * 0.5, spread = w * 3;
    for (int i = 0; i < rows; i += 2) {
        // The product with spread comes first, which makes the division a floating-point one;
        // written as i / rows it would be an integer division and give 0.
        double x0 = vx - spread / 2 + spread * i / rows, x1 = vx - spread / 2 + spread * (i + 1) / rows;
        // At the far edge distances from the centre shrink to 4 percent, so a row 120 wide in
        // front is 4.8 wide there.
        cairo_move_to(cr, vx + (x0 - vx) * 0.04, y0);
        cairo_line_to(cr, vx + (x1 - vx) * 0.04, y0);
        cairo_line_to(cr, x1, h);
        cairo_line_to(cr, x0, h);
        cairo_close_path(cr);
        SetColor(cr, b, 0.55);
        cairo_fill(cr);
    }
}

// Three stacked triangles over a short trunk, each with a darker right half as if lit from the
// left. The tip is exactly height above base.
void Pine(cairo_t* cr, double x, double base, double height, Rgb colour)
{
    cairo_rectangle(cr, x - height * 0.04, base - height * 0.16, height * 0.08, height * 0.16);
    SetColor(cr, Hex(0x5A3A24));
    cairo_fill(cr);
    for (int tier = 0; tier < 3; ++tier) {
        // Tiers are painted from the top down and overlap: in parts of the height they span 1.00
        // to 0.44, 0.78 to 0.28 and 0.56 to 0.12. The lowest one also hides the top of the trunk,
        // which ends at 0.16.
        double top = base - height + tier * height * 0.22, bottom = base - height * 0.12 - (2 - tier) * height * 0.16;
        double half = height * (0.16 + tier * 0.07);
        cairo_move_to(cr, x, top);
        cairo_line_to(cr, x + half, bottom);
        cairo_line_to(cr, x - half, bottom);
        cairo_close_path(cr);
        SetColor(cr, Lighter(colour, 0.04 * tier));
        cairo_fill(cr);
        cairo_move_to(cr, x, top);
        cairo_line_to(cr, x + half, bottom);
        cairo_line_to(cr, x, bottom);
        cairo_close_path(cr);
        SetColor(cr, Darker(colour, 0.15));
        cairo_fill(cr);
    }
}

// The crown rises above the nominal size: the highest puff is centred at 1.1 and has a radius of
// 0.3, so the tree is 1.4 times size tall.
void RoundTree(cairo_t* cr, double x, double base, double size, Rgb colour)
{
    cairo_rectangle(cr, x - size * 0.08, base - size * 0.5, size * 0.16, size * 0.5);
    SetColor(cr, Hex(0x6E4A2E));
    cairo_fill(cr);
    // Each row holds the x offset, the y offset from the ground and the radius, in parts of size.
    // The first puff reaches down to 0.43 and so covers the upper end of the trunk at 0.5.
    const double puffs[4][3] = {{0, -0.85, 0.42}, {-0.3, -0.62, 0.32}, {0.3, -0.6, 0.34}, {0.05, -1.1, 0.3}};
    for (auto& p : puffs) {
        cairo_arc(cr, x + p[0] * size, base + p[1] * size, p[2] * size, 0, 2 * M_PI);
        SetColor(cr, colour);
        cairo_fill(cr);
    }
    cairo_arc(cr, x - size * 0.12, base - size * 0.95, size * 0.16, 0, 2 * M_PI);
    SetColor(cr, Lighter(colour, 0.2), 0.7);
    cairo_fill(cr);
}

namespace {
// A quadratic curve from the current point, as the cubic that Cairo draws.
void QuadTo(cairo_t* cr, double cx, double cy, double x, double y)
{
    double x0, y0;
    // The curve needs a current point, so a move or line has to come first; with none, Cairo
    // reports 0, 0 and the curve would be shaped from there.
    cairo_get_current_point(cr, &x0, &y0);
    // Both cubic control points lie two thirds of the way from their end point to the quadratic
    // one, which reproduces the curve exactly. In one dimension, going from 0 to 90 with control
    // 30 gives 20 and 50.
    cairo_curve_to(cr, x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0), x + 2.0 / 3 * (cx - x), y + 2.0 / 3 * (cy - y), x, y);
}
}  // namespace

// The lean is a fraction of the height: 0.2 on a palm of height 100 puts the crown 20 units to the
// right of the foot. The trunk narrows from 0.07 to 0.04 of the height, and the leaves go on
// afterwards to hide its cut end.
void Palm(cairo_t* cr, double x, double base, double height, double lean, Rgb trunk, Rgb leaves)
{
    double tx = x + lean * height, ty = base - height;
    cairo_move_to(cr, x - height * 0.035, base);
    cairo_curve_to(cr, x, base - height * 0.5, tx - lean * height * 0.2, ty + height * 0.2, tx - height * 0.02, ty);
    cairo_line_to(cr, tx + height * 0.02, ty);
    cairo_curve_to(cr, tx - lean * height * 0.15, ty + height * 0.2, x + height * 0.05, base - height * 0.5,
                   x + height * 0.035, base);
    cairo_close_path(cr);
    SetColor(cr, trunk);
    cairo_fill(cr);
    for (int i = 0; i < 7; ++i) {
        // Seven leaves fan out in steps of 30 degrees over the upper half circle. The added 0.1
        // radian tilts the whole fan so that the two sides are not mirror images.
        double a = -M_PI + i * M_PI / 6 + 0.1, l = height * 0.42;
        // The rise is flattened to 0.55 and every tip is lowered by 0.35 l, which makes the leaves
        // droop. The outermost left tip ends about 0.3 l below the crown, and the middle one only
        // about 0.2 l above it.
        double ex = tx + std::cos(a) * l, ey = ty + std::sin(a) * l * 0.55 + l * 0.35;
        double mx = tx + std::cos(a) * l * 0.5, my = ty + std::sin(a) * l * 0.5 - l * 0.12;
        cairo_move_to(cr, tx, ty);
        // One curve runs out to the tip and a second returns to the crown. Their control points
        // differ in height by 0.18 l, and that difference is the thickness of the leaf.
        QuadTo(cr, mx, my - l * 0.12, ex, ey);
        QuadTo(cr, mx, my + l * 0.06, tx, ty);
        SetColor(cr, i % 2 ? leaves : Darker(leaves, 0.15));
        cairo_fill(cr);
    }
}

// Built from thick strokes, not filled outlines: round caps form the tips and round joins the
// elbows of the arms. These settings remain in the context after the call.
void Cactus(cairo_t* cr, double x, double base, double height, Rgb colour)
{
    double t = height * 0.16;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, t);
    SetColor(cr, colour);
    cairo_move_to(cr, x, base);
    // The line stops half a stroke width early because the round cap adds that much, so the tip
    // ends exactly at height.
    cairo_line_to(cr, x, base - height + t / 2);
    cairo_stroke(cr);
    cairo_set_line_width(cr, t * 0.75);
    cairo_move_to(cr, x, base - height * 0.45);
    cairo_line_to(cr, x - height * 0.24, base - height * 0.45);
    cairo_line_to(cr, x - height * 0.24, base - height * 0.75);
    // A new move within the same path keeps the arms separate while one stroke draws both. They
    // leave the stem at different heights and end at different ones, which avoids a symmetrical
    // look.
    cairo_move_to(cr, x, base - height * 0.58);
    cairo_line_to(cr, x + height * 0.22, base - height * 0.58);
    cairo_line_to(cr, x + height * 0.22, base - height * 0.85);
    cairo_stroke(cr);
    cairo_set_line_width(cr, t * 0.18);
    SetColor(cr, Lighter(colour, 0.25), 0.8);
    cairo_move_to(cr, x - t * 0.2, base);
    cairo_line_to(cr, x - t * 0.2, base - height + t * 0.6);
    cairo_stroke(cr);
}

// Trees are spread one per slot across the width and painted from left to right. The foot of each
// is lowered by up to 0.12 of height, so base is the upper limit of the feet.
void Forest(cairo_t* cr, Rng& rng, double w, double base, double height, int count, Rgb colour, bool pines)
{
    for (int i = 0; i < count; ++i) {
        // With w = 400 and count = 20 a slot is 20 wide, and tree 3 lands between 62 and 78. This
        // prevents large clearings, which fully random positions would leave. For round trees s is
        // scaled by 0.7, since they are 1.4 sizes tall; both kinds then come out about equally
        // high.
        double x = (i + rng.Range(0.1, 0.9)) * w / count, s = height * rng.Range(0.75, 1.15);
        Rgb c = Mix(colour, Darker(colour, 0.25), rng.Uniform());
        if (pines)
            Pine(cr, x, base + rng.Range(0, height * 0.12), s, c);
        else
            RoundTree(cr, x, base + rng.Range(0, height * 0.12), s * 0.7, c);
    }
}

// Here x is the left edge, unlike in House and Barn, which are centred on x. The darker strip on
// the right is the side in shade, and the windows are painted across both parts.
void Building(cairo_t* cr, Rng& rng, double x, double base, double bw, double bh, Rgb colour, Rgb window, bool lit)
{
    cairo_rectangle(cr, x, base - bh, bw, bh);
    SetColor(cr, colour);
    cairo_fill(cr);
    cairo_rectangle(cr, x + bw * 0.72, base - bh, bw * 0.28, bh);
    SetColor(cr, Darker(colour, 0.12));
    cairo_fill(cr);
    // The lower limit keeps windows visible on narrow buildings and also keeps the steps of both
    // loops above zero. A width of 28 gives windows of 4 by 5.2, in three columns starting 3.2,
    // 11.2 and 19.2 from the left edge.
    double ww = std::max(2.0, bw / 7), wh = ww * 1.3;
    for (double wy = base - bh + wh; wy < base - wh * 1.5; wy += wh * 2)
        for (double wx = x + ww * 0.8; wx < x + bw - ww * 1.2; wx += ww * 2) {
            // One value is drawn for every window, whether it gets painted or not. At night fewer
            // windows are painted, but nearly opaque; by day more of them appear, only faintly.
            bool on = lit ? rng.Uniform() < 0.55 : rng.Uniform() < 0.9;
            if (!on) continue;
            cairo_rectangle(cr, wx, wy, ww, wh);
            SetColor(cr, window, lit ? 0.95 : 0.6);
            cairo_fill(cr);
        }
}

void Skyline(cairo_t* cr, Rng& rng, double w, double base, double lo, double hi, Rgb colour, Rgb window, bool lit)
{
    // Starts up to 10 units outside the picture so that the first wall does not line up with the
    // edge. The loop has no step of its own; x is advanced at the end of the body.
    for (double x = -rng.Range(0, 10); x < w;) {
        double bw = rng.Range(14, 30), bh = rng.Range(lo, hi);
        Building(cr, rng, x, base, bw, bh, Mix(colour, Lighter(colour, 0.2), rng.Uniform()), window, lit);
        // The next building overlaps this one by up to 3 units or leaves a gap of up to 2. The
        // step is at least 11, so the loop is sure to reach w.
        x += bw + rng.Range(-3, 2);
    }
}

// Centred on x and standing on base. The roof overhangs the walls by 0.12 of size on either side
// and starts slightly below their top edge, so no gap opens between the two.
void House(cairo_t* cr, double x, double base, double size, Rgb wall, Rgb roof)
{
    cairo_rectangle(cr, x - size * 0.5, base - size * 0.6, size, size * 0.6);
    SetColor(cr, wall);
    cairo_fill(cr);
    cairo_move_to(cr, x - size * 0.62, base - size * 0.58);
    cairo_line_to(cr, x, base - size * 1.05);
    cairo_line_to(cr, x + size * 0.62, base - size * 0.58);
    cairo_close_path(cr);
    SetColor(cr, roof);
    cairo_fill(cr);
    // Both windows go into one path and are filled together. They are in the same lit yellow at
    // any time of day, as the function takes no light flag.
    cairo_rectangle(cr, x - size * 0.32, base - size * 0.42, size * 0.2, size * 0.18);
    cairo_rectangle(cr, x + size * 0.12, base - size * 0.42, size * 0.2, size * 0.18);
    SetColor(cr, Hex(0xFFE7A0));
    cairo_fill(cr);
    cairo_rectangle(cr, x - size * 0.08, base - size * 0.3, size * 0.16, size * 0.3);
    SetColor(cr, Darker(roof, 0.3));
    cairo_fill(cr);
}

// The red outline has a roof with two slopes on each side. The pale trim follows it a little
// higher and wider as an open line, so there is no stroke along the ground.
void Barn(cairo_t* cr, double x, double base, double size)
{
    Rgb red = Hex(0xB83A2C);
    cairo_move_to(cr, x - size * 0.55, base);
    cairo_line_to(cr, x - size * 0.55, base - size * 0.55);
    cairo_line_to(cr, x - size * 0.32, base - size * 0.85);
    cairo_line_to(cr, x, base - size * 0.98);
    cairo_line_to(cr, x + size * 0.32, base - size * 0.85);
    cairo_line_to(cr, x + size * 0.55, base - size * 0.55);
    cairo_line_to(cr, x + size * 0.55, base);
    cairo_close_path(cr);
    SetColor(cr, red);
    cairo_fill(cr);
    cairo_set_line_width(cr, size * 0.04);
    SetColor(cr, Hex(0xF4EAD8));
    cairo_move_to(cr, x - size * 0.6, base - size * 0.53);
    cairo_line_to(cr, x - size * 0.32, base - size * 0.88);
    cairo_line_to(cr, x, base - size * 1.01);
    cairo_line_to(cr, x + size * 0.32, base - size * 0.88);
    cairo_line_to(cr, x + size * 0.6, base - size * 0.53);
    cairo_stroke(cr);
    // The door frame and the crossed braces use the width and colour set for the roof trim;
    // changing those changes the door as well.
    cairo_rectangle(cr, x - size * 0.22, base - size * 0.45, size * 0.44, size * 0.45);
    cairo_stroke(cr);
    cairo_move_to(cr, x - size * 0.22, base - size * 0.45);
    cairo_line_to(cr, x + size * 0.22, base);
    cairo_move_to(cr, x + size * 0.22, base - size * 0.45);
    cairo_line_to(cr, x - size * 0.22, base);
    cairo_stroke(cr);
    cairo_rectangle(cr, x - size * 0.09, base - size * 0.78, size * 0.18, size * 0.14);
    SetColor(cr, Hex(0x4A2A20));
    cairo_fill(cr);
}

// The sails are drawn after tower and cap, and the hub last, so that it covers the point where the
// four arms meet. The turn is in radians.
void Windmill(cairo_t* cr, double x, double base, double size, double turn, Rgb colour)
{
    cairo_move_to(cr, x - size * 0.18, base);
    cairo_line_to(cr, x - size * 0.11, base - size * 0.75);
    cairo_line_to(cr, x + size * 0.11, base - size * 0.75);
    cairo_line_to(cr, x + size * 0.18, base);
    cairo_close_path(cr);
    SetColor(cr, colour);
    cairo_fill(cr);
    cairo_move_to(cr, x - size * 0.14, base - size * 0.74);
    cairo_line_to(cr, x, base - size * 0.9);
    cairo_line_to(cr, x + size * 0.14, base - size * 0.74);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x7A3A2C));
    cairo_fill(cr);
    double hx = x, hy = base - size * 0.76;
    for (int i = 0; i < 4; ++i) {
        double a = turn + i * M_PI / 2;
        // Each arm is drawn pointing down from the hub in its own rotated system, so a turn of 0
        // puts the first one straight down. Without save and restore the moves and rotations would
        // add up from arm to arm.
        cairo_save(cr);
        cairo_translate(cr, hx, hy);
        cairo_rotate(cr, a);
        cairo_rectangle(cr, -size * 0.015, 0, size * 0.03, size * 0.55);
        SetColor(cr, Hex(0x5A4032));
        cairo_fill(cr);
        // The cloth lies on one side of the arm only, which gives the pinwheel look. It ends at
        // 0.54 of size from the hub, and as the hub is 0.76 above the ground the sails stay clear
        // of it.
        cairo_rectangle(cr, size * 0.015, size * 0.12, size * 0.09, size * 0.42);
        SetColor(cr, Hex(0xF4EEE0));
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_arc(cr, hx, hy, size * 0.035, 0, 2 * M_PI);
    SetColor(cr, Hex(0x3A2A20));
    cairo_fill(cr);
}

void Lighthouse(cairo_t* cr, double x, double base, double height, bool beam)
{
    // Despite being used as widths, bw and tw are measured from the centre line, so the tower is
    // 0.28 of height wide at the foot and 0.18 at the top. The striped part takes up 0.8 of the
    // height; lamp room and roof fill the rest.
    double bw = height * 0.14, tw = height * 0.09, top = base - height * 0.8;
    if (beam) {
        // The beam is a wedge to the left, drawn first so that the lamp room covers its narrow
        // end. It is 1.6 times as long as the tower is high and fades out along x alone.
        cairo_move_to(cr, x, top - height * 0.08);
        cairo_line_to(cr, x - height * 1.6, top - height * 0.3);
        cairo_line_to(cr, x - height * 1.6, top + height * 0.12);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x - height * 1.6, 0);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.95, 0.7, 0.55);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.95, 0.7, 0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    for (int band = 0; band < 4; ++band) {
        // Multiplying before dividing by 4 keeps these sums in floating point. For height 100,
        // band 1 runs from 20 to 40 above base and narrows from 12.75 to 11.5 on each side, so its
        // edges meet the neighbouring bands exactly.
        double y0 = base - height * 0.8 * band / 4, y1 = base - height * 0.8 * (band + 1) / 4;
        double w0 = bw + (tw - bw) * band / 4, w1 = bw + (tw - bw) * (band + 1) / 4;
        cairo_move_to(cr, x - w0, y0);
        cairo_line_to(cr, x - w1, y1);
        cairo_line_to(cr, x + w1, y1);
        cairo_line_to(cr, x + w0, y0);
        cairo_close_path(cr);
        SetColor(cr, band % 2 ? Hex(0xF6F2EA) : Hex(0xC8372B));
        cairo_fill(cr);
    }
    cairo_rectangle(cr, x - tw * 1.3, top - height * 0.02, tw * 2.6, height * 0.03);
    SetColor(cr, Hex(0x2E3438));
    cairo_fill(cr);
    cairo_rectangle(cr, x - tw * 0.8, top - height * 0.12, tw * 1.6, height * 0.1);
    SetColor(cr, beam ? Hex(0xFFE98A) : Hex(0xCFE6EE));
    cairo_fill(cr);
    cairo_move_to(cr, x - tw, top - height * 0.12);
    cairo_line_to(cr, x, top - height * 0.2);
    cairo_line_to(cr, x + tw, top - height * 0.12);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x2E3438));
    cairo_fill(cr);
}

// Fills whatever path is current, so the caller builds the shape first and must not fill it
// beforehand. The highlight sits at 35 percent from x0 with darker edges on both sides, which
// makes a flat shape look round. The path is used up by the fill.
void RoundShade(cairo_t* cr, double x0, double x1, Rgb colour)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, 0, x1, 0);
    Rgb hi = Lighter(colour, 0.32), lo = Darker(colour, 0.2);
    cairo_pattern_add_color_stop_rgb(p, 0, lo.r, lo.g, lo.b);
    cairo_pattern_add_color_stop_rgb(p, 0.35, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void Silo(cairo_t* cr, double x, double base, double bw, double bh, Rgb colour)
{
    cairo_rectangle(cr, x - bw / 2, base - bh, bw, bh);
    RoundShade(cr, x - bw / 2, x + bw / 2, colour);
    // With y growing downward, the angles from pi to 2 pi go over the top, so this is the upper
    // half circle. It adds half of bw to the total height.
    cairo_arc(cr, x, base - bh, bw / 2, M_PI, 2 * M_PI);
    SetColor(cr, Darker(colour, 0.05));
    cairo_fill(cr);
    SetColor(cr, Darker(colour, 0.3), 0.4);
    // Seams begin 6 units below the top of the wall and repeat at 8 units whatever the size. A
    // wall 30 high gets three, at 6, 14 and 22.
    for (double y = base - bh + 6; y < base; y += 8) {
        cairo_rectangle(cr, x - bw / 2, y, bw, 1);
        cairo_fill(cr);
    }
}

// Paints the bed, then the sleepers, then the rail over both. The rail's upper edge lies 1.5 scale
// above y. The scale has to be positive, since it is also the step of the sleeper loop.
void Rails(cairo_t* cr, double x0, double x1, double y, double scale)
{
    cairo_rectangle(cr, x0, y, x1 - x0, 5 * scale);
    SetColor(cr, Hex(0x7A6A58));
    cairo_fill(cr);
    // Sleepers are 5 scale wide with gaps of 4. The last one starts before x1 but may reach past
    // it, so leave some room if the track must end cleanly.
    for (double x = x0; x < x1; x += 9 * scale) {
        cairo_rectangle(cr, x, y + 1 * scale, 5 * scale, 4 * scale);
        SetColor(cr, Hex(0x5A3E2A));
        cairo_fill(cr);
    }
    cairo_rectangle(cr, x0, y - 1.5 * scale, x1 - x0, 2 * scale);
    SetColor(cr, Hex(0xB8BEC4));
    cairo_fill(cr);
}

namespace {

void Wheel(cairo_t* cr, double x, double y, double r)
{
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    SetColor(cr, Hex(0x26262C));
    cairo_fill(cr);
    cairo_arc(cr, x, y, r * 0.45, 0, 2 * M_PI);
    SetColor(cr, Hex(0xB0B4BA));
    cairo_fill(cr);
}

void Window(cairo_t* cr, double x, double y, double w, double h)
{
    RoundRect(cr, x, y, w, h, std::min(w, h) * 0.2);
    SetColor(cr, Hex(0xBFE3F2));
    cairo_fill(cr);
    // The reflection covers the upper 40 percent. When the window is at least as wide as high, the
    // corner radius is 0.2 h, so the two rounded corners on each side just fit into that height.
    RoundRect(cr, x, y, w, h * 0.4, std::min(w, h) * 0.2);
    SetColor(cr, pal::white, 0.35);
    cairo_fill(cr);
}

}  // namespace

// Works in units of its own: the origin is the front of the engine at rail level, the train faces
// right, and everything behind has negative x. Position and size come from the transform, so the
// numbers below hold for any scale.
void Train(cairo_t* cr, double front, double rail, double s, Loco kind, Rgb body, int cars)
{
    cairo_save(cr);
    cairo_translate(cr, front, rail);
    cairo_scale(cr, s, s);
    // Keeps track of how far back the train reaches. Each kind of engine sets it behind its own
    // tail, and the loop over the cars then moves it further to the left.
    double x = 0;
    Rgb trim = pal::gold;
    if (kind == Loco::Steam) {
        RoundRect(cr, -70, -30, 62, 22, 4);  // boiler
        SetColor(cr, Hex(0x2A3440));
        cairo_fill(cr);
        RoundRect(cr, -96, -44, 30, 36, 3);  // cab
        SetColor(cr, body);
        cairo_fill(cr);
        Window(cr, -90, -40, 18, 12);
        cairo_rectangle(cr, -100, -48, 38, 5);
        SetColor(cr, Darker(body, 0.35));
        cairo_fill(cr);
        cairo_rectangle(cr, -24, -46, 9, 16);  // chimney
        SetColor(cr, Hex(0x2A3440));
        cairo_fill(cr);
        // The rim of the chimney and, further down, the band along the boiler are filled without a
        // new colour; they take over the one set for the piece before them.
        cairo_rectangle(cr, -27, -49, 15, 4);
        cairo_fill(cr);
        cairo_arc(cr, -44, -31, 6, M_PI, 2 * M_PI);  // dome
        SetColor(cr, trim);
        cairo_fill(cr);
        cairo_rectangle(cr, -70, -15, 64, 3);
        cairo_fill(cr);
        cairo_move_to(cr, -8, -8);  // cow catcher
        cairo_line_to(cr, 4, -2);
        cairo_line_to(cr, -8, -2);
        cairo_close_path(cr);
        SetColor(cr, Hex(0xB03A28));
        cairo_fill(cr);
        Wheel(cr, -56, -7, 8);
        Wheel(cr, -36, -7, 8);
        Wheel(cr, -16, -5, 5);
        Wheel(cr, -86, -5, 5);
        x = -104;
    } else {
        // a diesel or an express: a long rounded cab unit
        double len = kind == Loco::Express ? 92 : 80;
        cairo_move_to(cr, -len, -40);
        // The two noses differ in length: the curved one reaches x = 4 and the angular one ends at
        // -2. The stripe below picks its width to match.
        if (kind == Loco::Express) {
            cairo_line_to(cr, -26, -40);
            cairo_curve_to(cr, -4, -40, 4, -22, 4, -10);
        } else {
            cairo_line_to(cr, -12, -40);
            cairo_line_to(cr, -2, -26);
            cairo_line_to(cr, -2, -10);
        }
        cairo_line_to(cr, -len, -10);
        cairo_close_path(cr);
        SetColor(cr, body);
        cairo_fill(cr);
        cairo_rectangle(cr, -len, -22, len + (kind == Loco::Express ? 4 : -2), 4);
        SetColor(cr, kind == Loco::Express ? pal::white : trim);
        cairo_fill(cr);
        Window(cr, kind == Loco::Express ? -24 : -16, -36, 14, 10);
        // Stops before -30 to leave the front free for the driver's window. With a step of 14 the
        // shorter unit gets three windows and the express four.
        for (double wx = -len + 8; wx < -30; wx += 14) Window(cr, wx, -35, 9, 8);
        cairo_rectangle(cr, -len, -10, len - 2, 4);
        SetColor(cr, Hex(0x2E3036));
        cairo_fill(cr);
        for (double wx : {-len + 12, -len + 26, -26.0, -12.0}) Wheel(cr, wx, -5, 5);
        x = -len - 4;
    }
    const uint32_t cargo[] = {0xE8503A, 0x3A8FE0, 0xF5C030, 0x4DB84A, 0x8A4FC8, 0xF08A24, 0x2BB5B0, 0xD9488A};
    for (int c = 0; c < cars; ++c) {
        double cw = 58;
        cairo_rectangle(cr, x, -9, 4, 3);
        SetColor(cr, Hex(0x3A3A40));
        cairo_fill(cr);
        // Moves to the left edge of the next car, 58 long with a space of 4. Behind the shorter
        // engine x goes from -84 to -146, and the first car covers -146 to -88.
        x -= 4 + cw;
        if (kind == Loco::Express) {
            RoundRect(cr, x, -38, cw, 28, 4);
            SetColor(cr, Lighter(body, 0.1));
            cairo_fill(cr);
            cairo_rectangle(cr, x, -22, cw, 4);
            SetColor(cr, pal::white);
            cairo_fill(cr);
            // The limit lets in five windows, the last starting 49 units into the car and ending
            // at 57, just inside its 58.
            for (double wx = x + 5; wx < x + cw - 8; wx += 11) Window(cr, wx, -34, 8, 8);
        } else {
            RoundRect(cr, x, -26, cw, 16, 3);
            SetColor(cr, c % 2 ? Darker(body, 0.1) : Hex(0xC8432B));
            cairo_fill(cr);
            for (int b = 0; b < 3; ++b) {
                RoundRect(cr, x + 3 + b * 18.5, -40, 17, 14, 2);
                // Colours continue from car to car and wrap after eight: the first car uses
                // entries 0 to 2, the second 3 to 5, the third 6, 7 and 0. If the table changes
                // length, the 8 has to change too.
                SetColor(cr, Hex(cargo[(c * 3 + b) % 8]));
                cairo_fill(cr);
                RoundRect(cr, x + 5 + b * 18.5, -38, 13, 4, 2);
                SetColor(cr, pal::white, 0.4);
                cairo_fill(cr);
            }
        }
        Wheel(cr, x + 10, -5, 5);
        Wheel(cr, x + cw - 10, -5, 5);
    }
    cairo_restore(cr);
}

// Six puffs trail up and to the left from x, y, away from a train that faces right. The radius
// grows from 5 to 15 times s while the alpha falls from 0.85 to 0.4.
void Steam(cairo_t* cr, Rng& rng, double x, double y, double s, Rgb colour)
{
    for (int i = 0; i < 6; ++i) {
        double t = i / 5.0;
        // The sine term lifts the middle puffs by almost 6 s and the last by under 1 s, so the
        // trail bends instead of forming a straight line.
        cairo_arc(cr, x - t * 60 * s + rng.Range(-3, 3) * s, y - t * 26 * s - std::sin(t * 3) * 6 * s,
                  (5 + t * 10) * s, 0, 2 * M_PI);
        SetColor(cr, colour, 0.85 - t * 0.45);
        cairo_fill(cr);
    }
}

// The deck hangs below its line while the truss rises above it. Height must not be zero, as it
// divides the span when the bays are counted.
void TrussBridge(cairo_t* cr, double x0, double x1, double deck, double height, Rgb colour)
{
    cairo_set_line_width(cr, std::max(1.5, height * 0.07));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(cr, colour);
    cairo_rectangle(cr, x0, deck, x1 - x0, height * 0.12);
    cairo_fill(cr);
    // Bays are made roughly as wide as the truss is high and are then stretched to fill the span.
    // A span of 200 with height 40 gives 5.55, cut to 5 bays of 40. At least two are kept on short
    // bridges.
    int bays = std::max(2, static_cast<int>((x1 - x0) / (height * 0.9)));
    double bw = (x1 - x0) / bays;
    cairo_move_to(cr, x0, deck);
    cairo_line_to(cr, x0 + bw * 0.5, deck - height);
    cairo_line_to(cr, x1 - bw * 0.5, deck - height);
    cairo_line_to(cr, x1, deck);
    // Every bay gets two diagonals from the top chord, at its middle, down to both ends of its
    // stretch of deck. They join the path of the outer frame, and one stroke paints it all in the
    // same colour and width.
    for (int i = 0; i < bays; ++i) {
        double a = x0 + i * bw;
        cairo_move_to(cr, a + bw * 0.5, deck - height);
        cairo_line_to(cr, a + (i % 2 ? 0 : bw), deck);
        cairo_move_to(cr, a + bw * 0.5, deck - height);
        cairo_line_to(cr, a + (i % 2 ? bw : 0), deck);
    }
    cairo_stroke(cr);
}

void Road(cairo_t* cr, double w, double h, double y0, Rgb asphalt, bool dashed)
{
    cairo_rectangle(cr, 0, y0, w, h - y0);
    SetColor(cr, asphalt);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, y0, w, 2);
    SetColor(cr, Lighter(asphalt, 0.3));
    cairo_fill(cr);
    if (dashed) {
        double mid = (y0 + h) / 2;
        // Dashes are 12 long with gaps of 10, starting 4 units in. They lie halfway between y0 and
        // h, so h must be the true lower edge of the road for the line to look centred.
        for (double x = 4; x < w; x += 22) {
            cairo_rectangle(cr, x, mid - 1.5, 12, 3);
            SetColor(cr, Hex(0xF6D46A));
            cairo_fill(cr);
        }
    }
}

// The size is the length of the hull at deck level, and the taller sail reaches 1.05 of it above
// the water. Both sails start a little above the deck and stand apart from each other, the shorter
// one on the left in a darker tone.
void Boat(cairo_t* cr, double x, double waterline, double size, Rgb hull, Rgb sail)
{
    cairo_move_to(cr, x - size * 0.5, waterline - size * 0.18);
    cairo_line_to(cr, x + size * 0.5, waterline - size * 0.18);
    cairo_line_to(cr, x + size * 0.36, waterline);
    cairo_line_to(cr, x - size * 0.36, waterline);
    cairo_close_path(cr);
    SetColor(cr, hull);
    cairo_fill(cr);
    cairo_move_to(cr, x + size * 0.04, waterline - size * 0.24);
    cairo_line_to(cr, x + size * 0.04, waterline - size * 1.05);
    cairo_line_to(cr, x + size * 0.42, waterline - size * 0.24);
    cairo_close_path(cr);
    SetColor(cr, sail);
    cairo_fill(cr);
    cairo_move_to(cr, x - size * 0.02, waterline - size * 0.3);
    cairo_line_to(cr, x - size * 0.02, waterline - size * 0.85);
    cairo_line_to(cr, x - size * 0.36, waterline - size * 0.3);
    cairo_close_path(cr);
    SetColor(cr, Darker(sail, 0.08));
    cairo_fill(cr);
}

// Painted from the wings upward, with later parts covering the edges of earlier ones. The sizes
// are fractions of the full width, so the proportions hold at any scale.
void Capitol(cairo_t* cr, double x, double base, double size, Rgb wall, Rgb dome)
{
    Rgb shade = Darker(wall, 0.18);
    cairo_rectangle(cr, x - size * 0.5, base - size * 0.28, size, size * 0.28);  // wings
    SetColor(cr, wall);
    cairo_fill(cr);
    cairo_rectangle(cr, x - size * 0.52, base - size * 0.31, size * 1.04, size * 0.04);
    SetColor(cr, shade);
    cairo_fill(cr);
    // The limit lets in 15 columns; the last starts at 0.45 and ends at 0.475, just inside the
    // wing's edge at 0.5.
    for (double cx = x - size * 0.46; cx < x + size * 0.47; cx += size * 0.065) {
        cairo_rectangle(cr, cx, base - size * 0.25, size * 0.025, size * 0.22);
        SetColor(cr, Lighter(wall, 0.35));
        cairo_fill(cr);
    }
    cairo_move_to(cr, x - size * 0.18, base - size * 0.31);  // pediment
    cairo_line_to(cr, x, base - size * 0.42);
    cairo_line_to(cr, x + size * 0.18, base - size * 0.31);
    cairo_close_path(cr);
    SetColor(cr, wall);
    cairo_fill(cr);
    cairo_rectangle(cr, x - size * 0.14, base - size * 0.58, size * 0.28, size * 0.17);  // drum
    SetColor(cr, wall);
    cairo_fill(cr);
    for (double cx = x - size * 0.12; cx < x + size * 0.13; cx += size * 0.05) {
        cairo_rectangle(cr, cx, base - size * 0.56, size * 0.02, size * 0.13);
        SetColor(cr, shade);
        cairo_fill(cr);
    }
    // The half circle is left as the current path on purpose, for RoundShade to fill.
    cairo_arc(cr, x, base - size * 0.58, size * 0.15, M_PI, 2 * M_PI);  // dome
    RoundShade(cr, x - size * 0.15, x + size * 0.15, dome);
    // The lantern starts at 0.72 and the dome peaks at 0.73, so the small overlap hides the joint
    // between them.
    cairo_rectangle(cr, x - size * 0.025, base - size * 0.8, size * 0.05, size * 0.08);  // lantern
    SetColor(cr, dome);
    cairo_fill(cr);
    cairo_arc(cr, x, base - size * 0.81, size * 0.025, 0, 2 * M_PI);
    cairo_fill(cr);
}

// Sides taper to 0.72 of the width at 0.93 of the height, where the pointed tip begins. The right
// half is painted again in a darker tone with the same corners, so both outlines have to change
// together.
void Obelisk(cairo_t* cr, double x, double base, double width, double height, Rgb colour)
{
    cairo_move_to(cr, x - width / 2, base);
    cairo_line_to(cr, x - width * 0.36, base - height * 0.93);
    cairo_line_to(cr, x, base - height);
    cairo_line_to(cr, x + width * 0.36, base - height * 0.93);
    cairo_line_to(cr, x + width / 2, base);
    cairo_close_path(cr);
    SetColor(cr, colour);
    cairo_fill(cr);
    cairo_move_to(cr, x, base);
    cairo_line_to(cr, x, base - height);
    cairo_line_to(cr, x + width * 0.36, base - height * 0.93);
    cairo_line_to(cr, x + width / 2, base);
    cairo_close_path(cr);
    SetColor(cr, Darker(colour, 0.14));
    cairo_fill(cr);
}

void Flowers(cairo_t* cr, Rng& rng, double w, double y0, double y1, int count, const std::vector<Rgb>& colours)
{
    for (int i = 0; i < count; ++i) {
        // Flowers grow from radius 1 at y0 to 3.2 at y1, which makes the lower ones look nearer.
        // The max protects against a strip without height.
        double y = rng.Range(y0, y1), r = 1 + 2.2 * (y - y0) / std::max(1.0, y1 - y0);
        cairo_arc(cr, rng.Range(0, w), y, r, 0, 2 * M_PI);
        // Colours are dealt out in turn, not at random, so they appear in nearly equal numbers.
        // The list must not be empty when count is above zero, because its size is the divisor.
        SetColor(cr, colours[static_cast<size_t>(i) % colours.size()]);
        cairo_fill(cr);
    }
}

void FerrisWheel(cairo_t* cr, double x, double y, double r, Rgb frame, double turn)
{
    SetColor(cr, frame);
    cairo_set_line_width(cr, std::max(1.0, r * 0.05));
    // The legs reach 1.25 r below the hub, which is where the ground should be. Wheel, spokes and
    // cabins are drawn over them.
    cairo_move_to(cr, x - r * 0.6, y + r * 1.25);
    cairo_line_to(cr, x, y);
    cairo_line_to(cr, x + r * 0.6, y + r * 1.25);
    cairo_stroke(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_line_width(cr, std::max(0.6, r * 0.02));
    for (int i = 0; i < 12; ++i) {
        double a = turn + i * M_PI / 6;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + std::cos(a) * r, y + std::sin(a) * r);
    }
    cairo_stroke(cr);
    for (int i = 0; i < 12; ++i) {
        double a = turn + i * M_PI / 6;
        // Cabins are placed by angle but not rotated, so they hang upright below the rim at any
        // turn. The hue depends on the number of the cabin, so the colours travel round with the
        // wheel.
        RoundRect(cr, x + std::cos(a) * r - r * 0.08, y + std::sin(a) * r, r * 0.16, r * 0.14, r * 0.04);
        SetColor(cr, Hsv(i * 30, 0.6, 0.95));
        cairo_fill(cr);
    }
}

void Balloon(cairo_t* cr, double x, double y, double r, Rgb a, Rgb b)
{
    for (int i = 0; i < 6; ++i) {  // gores, alternating colours
        double x0 = x - r + i * r / 3, x1 = x0 + r / 3;
        // A clip can only be narrowed, never widened, so each strip sets the balloon outline
        // inside its own save and restore.
        cairo_save(cr);
        cairo_move_to(cr, x, y + r * 1.25);
        cairo_curve_to(cr, x - r * 1.3, y + r * 0.4, x - r * 1.2, y - r * 1.1, x, y - r);
        cairo_curve_to(cr, x + r * 1.2, y - r * 1.1, x + r * 1.3, y + r * 0.4, x, y + r * 1.25);
        cairo_clip(cr);
        // Six strips of r / 3 cover the range from x - r to x + r. The outline bulges to about
        // 0.94 r, so nothing of it is left unpainted at the sides.
        cairo_rectangle(cr, x0, y - r * 1.2, x1 - x0, r * 2.6);
        SetColor(cr, i % 2 ? a : b);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_set_line_width(cr, std::max(0.5, r * 0.04));
    SetColor(cr, Hex(0x5A4032));
    cairo_move_to(cr, x - r * 0.3, y + r * 1.1);
    cairo_line_to(cr, x - r * 0.2, y + r * 1.5);
    cairo_move_to(cr, x + r * 0.3, y + r * 1.1);
    cairo_line_to(cr, x + r * 0.2, y + r * 1.5);
    cairo_stroke(cr);
    cairo_rectangle(cr, x - r * 0.22, y + r * 1.5, r * 0.44, r * 0.3);
    SetColor(cr, Hex(0x8A5A32));
    cairo_fill(cr);
}

void StreetLamp(cairo_t* cr, double x, double base, double height, bool lit)
{
    if (lit) {
        // The glow is painted before post and lamp so that they stay crisp in front of it. It
        // reaches half the lamp's height in every direction.
        cairo_pattern_t* p = cairo_pattern_create_radial(x, base - height, 1, x, base - height, height * 0.5);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.9, 0.6, 0.6);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.9, 0.6, 0);
        cairo_arc(cr, x, base - height, height * 0.5, 0, 2 * M_PI);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    cairo_rectangle(cr, x - height * 0.025, base - height, height * 0.05, height);
    SetColor(cr, Hex(0x2E3438));
    cairo_fill(cr);
    cairo_arc(cr, x, base - height, height * 0.07, 0, 2 * M_PI);
    SetColor(cr, lit ? Hex(0xFFE8A0) : Hex(0xD8DCDC));
    cairo_fill(cr);
}

// The car faces right: the pale lamp is at that end and the red one at the left. The wheels touch
// base exactly, as their centres lie one radius above it.
void Car(cairo_t* cr, double x, double base, double size, Rgb colour, bool lights)
{
    RoundRect(cr, x - size * 0.5, base - size * 0.32, size, size * 0.22, size * 0.06);
    SetColor(cr, colour);
    cairo_fill(cr);
    cairo_move_to(cr, x - size * 0.3, base - size * 0.31);
    cairo_line_to(cr, x - size * 0.2, base - size * 0.48);
    cairo_line_to(cr, x + size * 0.18, base - size * 0.48);
    cairo_line_to(cr, x + size * 0.3, base - size * 0.31);
    cairo_close_path(cr);
    // The cabin is filled with the body colour still set from above. It starts slightly inside the
    // body, so no seam shows between the two.
    cairo_fill(cr);
    cairo_move_to(cr, x - size * 0.24, base - size * 0.32);
    cairo_line_to(cr, x - size * 0.17, base - size * 0.44);
    cairo_line_to(cr, x + size * 0.15, base - size * 0.44);
    cairo_line_to(cr, x + size * 0.24, base - size * 0.32);
    cairo_close_path(cr);
    SetColor(cr, Hex(0xBFE0EE));
    cairo_fill(cr);
    for (double wx : {x - size * 0.3, x + size * 0.3}) {
        cairo_arc(cr, wx, base - size * 0.1, size * 0.1, 0, 2 * M_PI);
        SetColor(cr, Hex(0x26262C));
        cairo_fill(cr);
    }
    if (lights) {
        cairo_arc(cr, x + size * 0.48, base - size * 0.24, size * 0.04, 0, 2 * M_PI);
        SetColor(cr, Hex(0xFFF2B0));
        cairo_fill(cr);
        cairo_arc(cr, x - size * 0.48, base - size * 0.24, size * 0.04, 0, 2 * M_PI);
        SetColor(cr, Hex(0xFF5040));
        cairo_fill(cr);
    }
}

}  // namespace assetgen
