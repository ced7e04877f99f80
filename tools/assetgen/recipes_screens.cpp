// Full-screen pictures (title, loading, logos, score table, CREATE) and their sprites.
#include <cmath>

#include "tools/assetgen/common.h"

namespace assetgen {
namespace {

// A warm evening landscape: sky, sun, rolling hills and a railway line on a viaduct.
void Landscape(cairo_t* cr, int w, int h, double horizon)
{
    cairo_rectangle(cr, 0, 0, w, h);
    // The gradient runs only from y 0 to the horizon; cairo pads with the last stop beyond that,
    // so the strip below keeps the palest colour until the hills cover it.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, horizon);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.40, 0.62, 0.82);
    cairo_pattern_add_color_stop_rgb(sky, 0.65, 0.98, 0.80, 0.62);
    cairo_pattern_add_color_stop_rgb(sky, 1, 1.0, 0.88, 0.66);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    // cairo_set_source took its own reference, so this drops only the one from creation. Without
    // it each call would leak a pattern.
    cairo_pattern_destroy(sky);
    cairo_arc(cr, w * 0.78, horizon - 70, 46, 0, 2 * M_PI);
    SetColor(cr, Hex(0xFFE9A8));
    cairo_fill(cr);
    Rng rng("clouds");
    for (int i = 0; i < 7; ++i) {
        // The upper bound must stay above 40, so the horizon has to be more than 180. The lowest
        // one used here, 200, leaves clouds the band from 40 to 60.
        double cx = rng.Range(0, w), cy = rng.Range(40, horizon - 140);
        for (int j = 0; j < 4; ++j) {
            // Four puffs stand 22 apart; the odd ones sit 8 higher with radius 24 instead of 18.
            // Each is filled on its own, so the translucent white gets denser where puffs overlap.
            cairo_arc(cr, cx + j * 22, cy + (j % 2) * -8, 18 + (j % 2) * 6, 0, 2 * M_PI);
            SetColor(cr, pal::white, 0.55);
            cairo_fill(cr);
        }
    }
    const Rgb hills[3] = {Hex(0x9CBF7A), Hex(0x7DAA5E), Hex(0x5E9148)};
    // Layers go from back to front, each base 40 lower than the last: horizon - 30, + 10, + 50.
    // The two sines lift a crest by 44 at most, so the rear hills can reach horizon - 74. A longer
    // wave and a shifted phase per layer keep the ridges from running parallel.
    for (int layer = 0; layer < 3; ++layer) {
        double base = horizon + layer * 40 - 30;
        cairo_move_to(cr, 0, h);
        // The width should be a multiple of 10. Otherwise the last crest point falls short of the
        // right edge and the closing line slants down, leaving a gap.
        for (double x = 0; x <= w; x += 10)
            cairo_line_to(cr, x, base - 30 * std::sin(x / (140.0 + layer * 40) + layer * 1.7) - 14 * std::sin(x / 53.0));
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        SetColor(cr, hills[layer]);
        cairo_fill(cr);
    }
}

// A side view of a little train: engine, three loaded cars and a caboose.
void SideTrain(cairo_t* cr, double x, double y, double s)
{
    cairo_save(cr);
    // Translate comes before scale, so x and y stay in page units and the train grows about that
    // point. The point is the engine's left end near rail height: bodies use negative y, and the
    // engine wheels reach 6 units below it.
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    // One row per car and one colour per crate, so both loops below must keep to three.
    const uint32_t loads[3][3] = {{0xE8503A, 0x3A8FE0, 0xF5C030}, {0x4DB84A, 0x8A4FC8, 0xF08A24}, {0x2BB5B0, 0xD9488A, 0x6A7BE0}};
    double cx = 0;
    // engine
    RoundRect(cr, cx, -46, 92, 40, 6);
    SetColor(cr, Hex(0x233D4D));
    cairo_fill(cr);
    RoundRect(cr, cx + 56, -74, 36, 34, 4);
    SetColor(cr, Hex(0xB03A28));
    cairo_fill(cr);
    cairo_rectangle(cr, cx + 62, -68, 24, 14);
    SetColor(cr, Hex(0x9AD0E8));
    cairo_fill(cr);
    cairo_rectangle(cr, cx + 14, -66, 12, 20);
    SetColor(cr, Hex(0x233D4D));
    cairo_fill(cr);
    SetColor(cr, pal::gold);
    cairo_rectangle(cr, cx, -24, 92, 4);
    cairo_fill(cr);
    for (double wx : {cx + 18, cx + 46, cx + 74}) {
        cairo_arc(cr, wx, -4, 10, 0, 2 * M_PI);
        SetColor(cr, Hex(0x2A2A30));
        cairo_fill(cr);
        cairo_arc(cr, wx, -4, 4, 0, 2 * M_PI);
        SetColor(cr, Hex(0xC0C4C8));
        cairo_fill(cr);
    }
    // Cars are laid out leftwards from the engine at a pitch of 106, at -106, -212 and -318. At
    // scale 1 the train therefore covers x - 318 to x + 92.
    cx = -106;
    for (int car = 0; car < 3; ++car, cx -= 106) {
        RoundRect(cr, cx, -34, 98, 26, 4);
        SetColor(cr, Hex(0xC8432B));
        cairo_fill(cr);
        for (int b = 0; b < 3; ++b) {
            // Crates start at 6, 36 and 66 and are 28 wide, so the last ends at 94 on a car of 98.
            // Their bottom, -58 + 24 = -34, is the car's top edge.
            RoundRect(cr, cx + 6 + b * 30, -58, 28, 24, 3);
            SetColor(cr, Hex(loads[car][b]));
            cairo_fill(cr);
            RoundRect(cr, cx + 9 + b * 30, -55, 22, 6, 3);
            SetColor(cr, pal::white, 0.4);
            cairo_fill(cr);
        }
        for (double wx : {cx + 18, cx + 80}) {
            cairo_arc(cr, wx, -4, 9, 0, 2 * M_PI);
            SetColor(cr, Hex(0x2A2A30));
            cairo_fill(cr);
        }
        // The coupling fills the gap between vehicles: 98 + 8 is the pitch of 106, so it ends
        // where the next body to the right begins. A change to the pitch or car width must be
        // matched here.
        cairo_rectangle(cr, cx + 98, -22, 8, 4);
        SetColor(cr, Hex(0x3A3A40));
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// Builds the word in three passes on the same centre: a dark copy shifted by 4 and 6 as the
// shadow, an outlined copy, then a gradient laid over the letter faces. The outline grows with the
// size, so 150 gives 12.5.
void Logo(cairo_t* cr, double cx, double cy, double size)
{
    Text(cr, "Brakkel", cx + 4, cy + 6, size, Font::Title, Hex(0x5A2410), Hex(0x5A2410), size / 12);
    Text(cr, "Brakkel", cx, cy, size, Font::Title, Hex(0xF6A23A), pal::cream, size / 12);
    // The group collects the plain white letters on a temporary surface, and popping it yields a
    // pattern whose alpha is their shape. cairo_mask then paints the gradient through that shape.
    // This copy has no outline, so the cream rim of the pass before stays visible.
    cairo_push_group(cr);
    Text(cr, "Brakkel", cx, cy, size, Font::Title, pal::white);
    cairo_pattern_t* mask = cairo_pop_group(cr);
    VerticalGradient(cr, cy - size / 2, cy + size / 2, Hex(0xFFD86A), Hex(0xE0602A));
    cairo_mask(cr, mask);
    // cairo_pop_group gives the caller ownership of the pattern, so it has to be released here.
    cairo_pattern_destroy(mask);
}

// The y given is the seam between the two strips: the brown bed lies in the 10 below it and the
// grey rail in the 4 above. Callers place the train 2 higher than this.
void Rails(cairo_t* cr, int w, double y)
{
    cairo_rectangle(cr, 0, y, w, 10);
    SetColor(cr, Hex(0x6E4E34));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, y - 4, w, 4);
    SetColor(cr, Hex(0x9AA0A8));
    cairo_fill(cr);
}

// Paints from back to front, so the order of calls is the stacking order. The rails must precede
// the train, whose wheels reach below the rail's top edge, and the button panel goes over the
// scenery.
void BgTitle(cairo_t* cr, const Entry&, int, int w, int h)
{
    Landscape(cr, w, h, 330);
    Rails(cr, w, 372);
    SideTrain(cr, 420, 370, 1.0);
    Logo(cr, 400, 150, 150);
    Text(cr, "pack the cargo, ride the rails", 400, 240, 24, Font::Title, pal::navy, pal::cream, 2);
    // a panel behind the button column: five buttons reach from y 391 to 597 with a saved
    // game, so the panel runs on past the bottom edge and no button meets its rim
    RoundRect(cr, 420, 378, 280, 250, 18);
    SetColor(cr, Hex(0xE0B050), 0.9);
    cairo_fill(cr);
    // Insetting by 4 on each side, with a slightly smaller corner radius, leaves the gold
    // rectangle showing as an even rim.
    RoundRect(cr, 424, 382, 272, 242, 15);
    SetColor(cr, Hex(0x1B3F4E), 0.78);
    cairo_fill(cr);
    // the foreground: a fence, trees and flowers along the meadow
    SetColor(cr, Hex(0xF2E2C0));
    // Posts run from x 10 to 384 in steps of 34. They and the two bars gather in one path and are
    // filled once; under cairo's default winding rule the crossings stay solid.
    for (double x = 10; x < 410; x += 34) {
        cairo_rectangle(cr, x, 430, 6, 44);
    }
    cairo_rectangle(cr, 0, 440, 410, 5);
    cairo_rectangle(cr, 0, 458, 410, 5);
    cairo_fill(cr);
    Rng rng("meadow");
    for (int i = 0; i < 5; ++i) {
        double tx = 40 + i * 85 + rng.Range(-10, 10), ty = 500 + rng.Range(-6, 6);
        cairo_rectangle(cr, tx - 4, ty, 8, 30);
        SetColor(cr, Hex(0x7A5230));
        cairo_fill(cr);
        for (int k = 0; k < 3; ++k) {
            // The middle circle of the crown is raised by 12 and has the lighter green. The right
            // one is painted after it and covers part of its edge.
            cairo_arc(cr, tx + (k - 1) * 14, ty - 8 - (k == 1) * 12, 20, 0, 2 * M_PI);
            SetColor(cr, k == 1 ? Hex(0x4E9A3E) : Hex(0x3E8A34));
            cairo_fill(cr);
        }
    }
    for (int i = 0; i < 60; ++i) {
        // Both numbers are drawn before the skip below, so changing the skipped band does not move
        // the flowers that remain. The colour follows i, so it holds too. The band is the panel's
        // 420 to 700 with a margin of 10.
        double fx = rng.Range(0, 800), fy = rng.Range(540, 600);
        if (fx > 410 && fx < 710) continue;
        cairo_arc(cr, fx, fy, 3, 0, 2 * M_PI);
        SetColor(cr, i % 3 == 0 ? Hex(0xF6C445) : i % 3 == 1 ? pal::white : Hex(0xE86A6A));
        cairo_fill(cr);
    }
    Text(cr, "v1.0  MIT", 790, 592, 10, Font::Text, pal::cream, {0, 0, 0}, 0, 0, 1);
}
// The constructor of this namespace-scope object hands over the name and the painter during static
// initialisation. The painters have internal linkage, so each needs such an object to be reached
// by name.
RegisterImage bgTitle("bg_title", BgTitle, false);

// The same scene as the title with a lower horizon and a smaller train. The dark trough is drawn
// empty, 324 by 8 from (238, 433), centred in its panel with 10 spare at each end.
void BgLoading(cairo_t* cr, const Entry&, int, int w, int h)
{
    Landscape(cr, w, h, 360);
    Rails(cr, w, 402);
    SideTrain(cr, 470, 400, 0.8);
    Logo(cr, 400, 180, 130);
    RoundRect(cr, 228, 420, 344, 34, 10);
    SetColor(cr, Hex(0x1B3F4E), 0.75);
    cairo_fill(cr);
    cairo_rectangle(cr, 238, 433, 324, 8);
    SetColor(cr, Hex(0x0A1418));
    cairo_fill(cr);
    Text(cr, "LOADING...", 400, 476, 20, Font::Title, pal::cream, pal::navy, 2);
}
RegisterImage bgLoading("bg_loading", BgLoading, false);

// The studio logo: a dark stage with a warm spotlight; the ball, star and line are sprites.
// The maker's logo: the word under a gold arch whose crown the star lights (284, 214), and a
// socket after the word where the drum ball beats (489, 312).
void BgLogo(cairo_t* cr, const Entry&, int, int w, int h)
{
    cairo_rectangle(cr, 0, 0, w, h);
    // The inner circle's centre is 20 left of the outer one's, which pushes the warm light off the
    // middle of the stage.
    cairo_pattern_t* p = cairo_pattern_create_radial(380, 300, 40, 400, 300, 520);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.36, 0.22, 0.30);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.08, 0.05, 0.08);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // the arch: sleepers, then two rails over them (each half a cubic curve)
    auto arch = [](double t, double lift, double& x, double& y) {
        // The second half reads ys backwards, which mirrors the heights. With t = 0.25, u is 0.5
        // and the weights are 1/8, 3/8, 3/8, 1/8, giving (201, 224.5); t = 0.75 gives (367,
        // 224.5). Both halves meet at (284, 214) with level handles of 54, so the crown has no
        // kink.
        const double xs[2][4] = {{124, 170, 230, 284}, {284, 338, 398, 444}}, ys[4] = {268, 224, 214, 214};
        int half = t < 0.5 ? 0 : 1;
        double u = half ? t * 2 - 1 : t * 2, v = 1 - u;
        double b[4] = {v * v * v, 3 * v * v * u, 3 * v * u * u, u * u * u};
        x = y = 0;
        for (int k = 0; k < 4; ++k) {
            x += b[k] * xs[half][k];
            y += b[k] * (half ? ys[3 - k] : ys[k]);
        }
        // Page y grows downwards, so a positive lift raises the point.
        y -= lift;
    };
    cairo_set_line_width(cr, 3);
    SetColor(cr, Hex(0x8A5A2E));
    // Gives 21 sleepers, from t = 0.04 to 0.96, evenly inset at both ends. Each runs from 2 below
    // the curve to 9 above it, so it sticks out 2 past the rails at lifts 0 and 7.
    for (double t = 0.04; t < 1; t += 0.046) {
        double x, y;
        arch(t, -2, x, y);
        cairo_move_to(cr, x, y);
        arch(t, 9, x, y);
        cairo_line_to(cr, x, y);
    }
    cairo_stroke(cr);
    SetColor(cr, Hex(0xC8922E));
    for (double lift : {0.0, 7.0}) {
        // The extra 0.0001 allows for rounding built up by adding 0.01, which could otherwise lose
        // the last point; the clamp then keeps t within the curve. The test for 0 is exact because
        // the first pass uses the literal.
        for (double t = 0; t <= 1.0001; t += 0.01) {
            double x, y;
            arch(std::min(t, 1.0), lift, x, y);
            if (t == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_stroke(cr);
    }
    Text(cr, "TOLVANE", 284, 318, 80, Font::Title, Hex(0xF6C445), Hex(0x3A1A10), 4, 330);
    Text(cr, "G  A  M  E  S", 284, 376, 24, Font::Text, Hex(0xE8D8C0));
    // the drum ball's socket: a gold ring round a dark well
    cairo_arc(cr, 489, 312, 31, 0, 2 * M_PI);
    SetColor(cr, Hex(0xC8922E));
    cairo_fill(cr);
    cairo_arc(cr, 489, 312, 27, 0, 2 * M_PI);
    SetColor(cr, Hex(0x1E0E14));
    cairo_fill(cr);
    cairo_arc(cr, 489, 312, 20, 0, 2 * M_PI);
    SetColor(cr, Hex(0x3A1A22));
    cairo_fill(cr);
}
RegisterImage bgLogo("bg_logo", BgLogo, false);

void BgLogo2(cairo_t* cr, const Entry&, int, int w, int h)
{
    Landscape(cr, w, h, 380);
    Rails(cr, w, 430);
    SideTrain(cr, 560, 428, 1.1);
    Logo(cr, 400, 220, 170);
}
RegisterImage bgLogo2("bg_logo2", BgLogo2, false);

// The ball in its socket, lit by the drum beats: frames 1-4 glow at four strengths with a
// flash of rays, frame 5 is the first, quiet light.
void LogoBall(cairo_t* cr, const Entry&, int frame, int w, int h)
{
    // Frames 1 to 4 give 0.25, 0.5, 0.75 and 1. Frame 5 must be singled out, or it would come out
    // as 1.25, brighter than the strongest beat.
    double cx = w / 2.0, cy = h / 2.0, beat = frame == 5 ? 0 : frame / 4.0;
    if (beat > 0) {  // the flash round the ring
        // Only the tips of the rays survive, between radius 27 and 31, because the ring painted
        // next hides the rest. The sprite needs at least 62 in each direction to hold them.
        Star(cr, cx, cy, 31, 24, 12, frame * 0.4);
        SetColor(cr, Mix(Hex(0xF6C445), pal::white, beat * 0.6));
        cairo_fill(cr);
    }
    cairo_arc(cr, cx, cy, 27, 0, 2 * M_PI);
    SetColor(cr, Hex(0xC8922E));
    cairo_fill(cr);
    Rgb c = Mix(Hex(0xE0602A), Hex(0xFFD86A), beat);
    cairo_arc(cr, cx, cy, 24, 0, 2 * M_PI);
    // The small circle is shifted up and left for a lit side. Its offset of about 10.6 plus radius
    // 2 stays inside the ball's 24, as the gradient needs to cover the whole disc.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - 7, cy - 8, 2, cx, cy, 24);
    Rgb l = Lighter(c, 0.75);
    cairo_pattern_add_color_stop_rgb(p, 0, l.r, l.g, l.b);
    cairo_pattern_add_color_stop_rgb(p, 0.55, c.r, c.g, c.b);
    cairo_pattern_add_color_stop_rgb(p, 1, Darker(c, 0.4).r, Darker(c, 0.4).g, Darker(c, 0.4).b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_save(cr);  // the shine
    cairo_translate(cr, cx - 8, cy - 11);
    cairo_scale(cr, 9, 5);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // Restoring before the fill is fine: points are transformed as they are added and the path is
    // not part of the saved state, so the unit circle stays a 9 by 5 ellipse. The colour is set
    // afterwards so that the restore cannot undo it.
    cairo_restore(cr);
    SetColor(cr, pal::white, 0.75);
    cairo_fill(cr);
}
RegisterImage logoBall("logo_ball", LogoBall);

// The twinkle on the arch's crown: a long four-point glint over a short diagonal one, turning
// and breathing through the frames (the logo cycles 0, 2, 1, 3; frame 5 comes first).
void LogoStar(cairo_t* cr, const Entry&, int frame, int w, int h)
{
    double r = w / 2.0 - 3;
    // Multiplying by 3 modulo 4 reorders the sizes: frames 0, 1, 2, 3 get 0.72, 0.99, 0.90, 0.81.
    // Played as 0, 2, 1, 3 that is 0.72, 0.90, 0.99, 0.81, a smooth swell and fall.
    double scale = frame == 5 ? 0.55 : 0.72 + 0.09 * ((frame * 3) % 4);
    double turn = frame * 0.1;
    // Three glints are stacked from dark to pale, so the diagonal one must come first. The extra
    // quarter of pi puts its points between those of the long one.
    Star(cr, w / 2.0, h / 2.0, r * scale * 0.55, r * scale * 0.1, 4, turn + M_PI / 4);
    SetColor(cr, Hex(0xF6C445));
    cairo_fill(cr);
    Star(cr, w / 2.0, h / 2.0, r * scale, r * scale * 0.13, 4, turn);
    SetColor(cr, Hex(0xFFE07A));
    cairo_fill(cr);
    Star(cr, w / 2.0, h / 2.0, r * scale * 0.7, r * scale * 0.08, 4, turn);
    SetColor(cr, Hex(0xFFF8E0));
    cairo_fill(cr);
    cairo_arc(cr, w / 2.0, h / 2.0, r * scale * 0.16, 0, 2 * M_PI);
    SetColor(cr, pal::white);
    cairo_fill(cr);
}
RegisterImage logoStar("logo_star", LogoStar);

void LogoUrl(cairo_t* cr, const Entry& e, int frame, int w, int h)
{
    // the line writes itself from the left over the frames
    double reveal = frame / 8.0 * w;
    // Frame 8 uncovers the full width, frame 2 a quarter and frame 0 nothing. The text is laid out
    // the same way in each frame and only the clip moves, so letters do not shift as they appear.
    // Clips only ever shrink, so each frame needs a context not already cut by an earlier one.
    cairo_rectangle(cr, 0, 0, reveal, h);
    cairo_clip(cr);
    Text(cr, e.Arg("text"), w / 2.0, h / 2.0, 18, Font::Text, Hex(0xE8D8C0), {0, 0, 0}, 0, w - 10);
}
RegisterImage logoUrl("logo_url", LogoUrl);

// Indexed by board number, 1 to 6; row 0 is a filler that lets the numbers be used unshifted.
// Boards 1 to 3 belong to the first mode and 4 to 6 to the second, a split that Tab and
// ScoresPanel test as <= 3.
const char* kTabs[7][2] = {{"", ""},       {"QUORVIK", "HOME"}, {"QUORVIK", "DAILY"}, {"QUORVIK", "ALL-TIME"},
                           {"SCENIC", "HOME"}, {"SCENIC", "DAILY"}, {"SCENIC", "ALL-TIME"}};

// Draws one tab, 115 wide and 31 high, with its top left corner at x, y. ScoresBg uses it for the
// unlit row and ScoresTab for the lit sprites, so both keep the same shape.
void Tab(cairo_t* cr, int tab, double x, double y, bool lit)
{
    Rgb base = tab <= 3 ? Hex(0xC8432B) : Hex(0x4E9A4A);
    if (lit) base = Lighter(base, 0.3);
    cairo_new_path(cr);
    cairo_move_to(cr, x, y + 31);
    cairo_line_to(cr, x, y + 8);
    // cairo_arc joins the current point to the arc's start with a straight line, so the left side
    // and the top edge need no calls of their own. The bottom corners stay square to meet the
    // board.
    cairo_arc(cr, x + 8, y + 8, 8, M_PI, 1.5 * M_PI);
    cairo_arc(cr, x + 107, y + 8, 8, 1.5 * M_PI, 2 * M_PI);
    cairo_line_to(cr, x + 115, y + 31);
    cairo_close_path(cr);
    VerticalGradient(cr, y, y + 31, Lighter(base, 0.2), Darker(base, 0.1));
    cairo_fill(cr);
    Rgb text = lit ? Hex(0xFFF6C8) : pal::white;
    Text(cr, kTabs[tab][0], x + 57.5, y + 10, 10, Font::Text, text);
    Text(cr, kTabs[tab][1], x + 57.5, y + 22, 12, Font::Text, text);
}

void ScoresBg(cairo_t* cr, const Entry&, int, int w, int h)
{
    Landscape(cr, w, h, 250);
    cairo_rectangle(cr, 0, 0, w, h);
    SetColor(cr, Hex(0x1B3F4E), 0.35);
    cairo_fill(cr);
    Text(cr, "HIGH SCORES", 400, 38, 46, Font::Title, pal::gold, Hex(0x3A2410), 3);
    // Tabs start at 20, 149 and so on to 665, and reach down to y 105. The dark board frame from y
    // 100 is painted afterwards and covers their lowest 5, so they seem to grow out of it.
    for (int t = 1; t <= 6; ++t) Tab(cr, t, 20 + 129 * (t - 1), 74, false);
    RoundRect(cr, 14, 100, 772, 460, 14);
    SetColor(cr, Hex(0x3A2410));
    cairo_fill(cr);
}
RegisterImage scoresBg("scores_bg", ScoresBg, false);

// One board's panel, a station board: column heads on the mode's colour, the mode at the left,
// and sunken slots where the rows go; the game fills the slot of each row it shows with a
// silver plate (RGB 193).
void ScoresPanel(cairo_t* cr, const Entry&, int frame, int w, int h)
{
    bool quorvik = frame <= 3;
    Rgb mode = quorvik ? Hex(0xC8432B) : Hex(0x4E9A4A);
    Panel(cr, 0, 0, w, h, 14, Hex(0xF3C35A), Hex(0xB87A28), Hex(0x5A3416), 2);
    RoundRect(cr, 7, 7, w - 14, h - 14, 9);
    VerticalGradient(cr, 7, h - 7, Hex(0x24485A), Hex(0x15303E));
    cairo_fill(cr);
    // the tab of this board joins the panel
    cairo_rectangle(cr, 129 * (frame - 1) + 3, 0, 109, 7);
    SetColor(cr, mode);
    cairo_fill(cr);
    // The table is written in page coordinates, and subtracting this origin turns them into panel
    // ones. The RANK column, at 141 on the page, is thus drawn at 121.
    const double ox = 20, oy = 100;
    struct Col { double l, r; const char* name; };
    const Col cols[5] = {{141, 178, "RANK"}, {181, 414, "NAME"}, {417, 461, "LEVEL"},
                         {464, 563, quorvik ? "AVG TIME" : "SINGLES"}, {566, 658, "SCORE"}};
    const double tableL = 121 - ox, tableR = 662 - ox;
    RoundRect(cr, tableL, 108 - oy, tableR - tableL, 20, 5);  // the head strip in the mode's colour
    VerticalGradient(cr, 108 - oy, 128 - oy, Lighter(mode, 0.15), Darker(mode, 0.15));
    cairo_fill(cr);
    for (auto& c : cols) Text(cr, c.name, (c.l + c.r) / 2 - ox, 118 - oy, 12, Font::Text, Hex(0xFFF0C8));
    for (int r = 0; r <= 20; ++r) {
        // Row 0 is the player's own, set apart at panel y 31. The others follow at a pitch of 19,
        // with row 1 at 63 and row 20 at 424; slots are 17 high, which leaves 2 between them.
        double top = (r == 0 ? 131 : 144 + 19 * r) - oy;
        for (auto& c : cols) {  // an empty slot, sunk into the board, until a row fills it
            double l = c.l - ox, cw = c.r - c.l;
            cairo_rectangle(cr, l, top, cw, 17);
            SetColor(cr, Hex(0x0E2230), 0.55);
            cairo_fill(cr);
            cairo_rectangle(cr, l, top + 16, cw, 1);
            SetColor(cr, Hex(0x5A7E8E), 0.7);
            cairo_fill(cr);
        }
        if (r == 0) Text(cr, "YOU", 136 - ox, top + 8.5, 10, Font::Text, pal::gold, {0, 0, 0}, 0, 0, 1);
        if (r >= 1 && r <= 3) {  // medals beside the first three
            const Rgb medal = r == 1 ? Hex(0xF2C230) : r == 2 ? Hex(0xC8CCD4) : Hex(0xC8804A);
            // The medal spans x 104 to 118 in the panel, clear of the RANK slot that starts at
            // 121. Adding 8.5 to the top centres it on the slot.
            cairo_arc(cr, 131 - ox, top + 8.5, 7, 0, 2 * M_PI);
            SetColor(cr, Darker(medal, 0.35));
            cairo_fill(cr);
            cairo_arc(cr, 131 - ox, top + 8.5, 5.5, 0, 2 * M_PI);
            SetColor(cr, medal);
            cairo_fill(cr);
            Star(cr, 131 - ox, top + 8.5, 3.5, 1.5, 5);
            SetColor(cr, Lighter(medal, 0.6));
            cairo_fill(cr);
        }
    }
    cairo_rectangle(cr, 121 - ox, 155 - oy, 541, 1);  // a rule under the player's own row
    SetColor(cr, pal::gold, 0.6);
    cairo_fill(cr);
    // the mode and board at the left under its emblem, a lamp and the board's size at the right
    cairo_arc(cr, 60, 190, 34, 0, 2 * M_PI);
    SetColor(cr, Hex(0xF3C35A));
    cairo_fill(cr);
    cairo_arc(cr, 60, 190, 30, 0, 2 * M_PI);
    SetColor(cr, mode);
    cairo_fill(cr);
    if (quorvik) {  // a stopwatch for the race
        cairo_arc(cr, 60, 193, 17, 0, 2 * M_PI);
        SetColor(cr, pal::cream);
        cairo_fill(cr);
        // The button on top is filled with the cream still set from the dial, since a fill clears
        // the path but keeps the source.
        cairo_rectangle(cr, 57, 168, 6, 7);
        cairo_fill(cr);
        cairo_set_line_width(cr, 2.5);
        SetColor(cr, pal::ink);
        cairo_move_to(cr, 60, 193);
        cairo_line_to(cr, 66, 183);
        cairo_stroke(cr);
    } else {
        GroupEmblem(cr, 1, 60, 190, 40);
    }
    Text(cr, kTabs[frame][0], 60, 246, 15, Font::Title, pal::gold, Hex(0x0C1C26), 1.5);
    Text(cr, kTabs[frame][1], 60, 266, 13, Font::Text, pal::cream);
    Star(cr, 700, 200, 26, 11, 5);
    SetColor(cr, pal::gold);
    cairo_fill(cr);
    Star(cr, 700, 200, 14, 6, 5);
    SetColor(cr, Hex(0xFFF0B0));
    cairo_fill(cr);
    Text(cr, "TOP 20", 700, 250, 18, Font::Title, pal::gold, Hex(0x0C1C26), 1.5);
}
RegisterImage scoresPanel("scores_panel", ScoresPanel);

// The frame number is the board number, and the tab is drawn at the sprite's own corner.
void ScoresTab(cairo_t* cr, const Entry&, int frame, int, int) { Tab(cr, frame, 0, 0, true); }
RegisterImage scoresTab("scores_tab", ScoresTab);

void BgCreate(cairo_t* cr, const Entry& e, int, int w, int h)
{
    Landscape(cr, w, h, 200);
    cairo_rectangle(cr, 0, 0, w, h);
    SetColor(cr, Hex(0x1B3F4E), 0.4);
    cairo_fill(cr);
    Text(cr, "CUSTOM PICTURES", 400, 40, 40, Font::Title, pal::gold, Hex(0x3A2410), 3);
    auto well = [&](double cx, double cy, double ww, double wh) {
        RoundRect(cr, cx - ww / 2 - 4, cy - wh / 2 - 4, ww + 8, wh + 8, 6);
        SetColor(cr, Hex(0x6B3F1D));
        cairo_fill(cr);
        cairo_rectangle(cr, cx - ww / 2, cy - wh / 2, ww, wh);
        SetColor(cr, Hex(0xF7E6C4));
        cairo_fill(cr);
    };
    if (e.Num("mode") == 1) {
        well(400, 296, 320, 312);
        RoundRect(cr, 250, 104, 340, 34, 8);
        SetColor(cr, Hex(0x1B3F4E), 0.8);
        cairo_fill(cr);
        Text(cr, "Pictures of your own:", 505, 124, 15, Font::Text, pal::cream, {0, 0, 0}, 0, 0, 1);
        well(547, 124, 64, 22);
        Text(cr, "Picture", 406, 464, 14, Font::Text, pal::cream, {0, 0, 0}, 0, 0, 1);
        well(450, 464, 76, 22);
        RoundRect(cr, 30, 540, 740, 56, 14);
        SetColor(cr, Hex(0x1B3F4E), 0.7);
        cairo_fill(cr);
    } else {
        // round the size buttons' column (x 24..204, y 114..572)
        RoundRect(cr, 12, 84, 204, 500, 16);
        SetColor(cr, Hex(0x1B3F4E), 0.8);
        cairo_fill(cr);
        Text(cr, "1. Pick a car size", 114, 99, 14, Font::Text, pal::cream);
        well(478, 280, 320, 312);
        Text(cr, "2. Move the picture with the arrows", 478, 90, 14, Font::Text, pal::cream);
        Text(cr, "3. Press OK to keep it", 478, 545, 14, Font::Text, pal::cream);
    }
}
RegisterImage bgCreate("bg_create", BgCreate, false);

// An empty car of each size with room for its picture in the middle.
void CreateCar(cairo_t* cr, const Entry&, int, int w, int h)
{
    // The body fills the whole sprite and the dark opening is inset by 10, so the border stays
    // equally thick whatever the size. Both sides must exceed 20 for an opening to remain.
    Panel(cr, 0, 0, w, h, 12, Hex(0xD8604A), Hex(0xA83A24), Hex(0x5A1A0C), 3);
    cairo_rectangle(cr, 10, 10, w - 20, h - 20);
    SetColor(cr, Hex(0x3A2A1E));
    cairo_fill(cr);
}
RegisterImage createCar("create_car", CreateCar);

void CreateBlank(cairo_t* cr, const Entry&, int, int w, int h)
{
    cairo_rectangle(cr, 0, 0, w, h);
    VerticalGradient(cr, 0, h, Hex(0xE8DCC4), Hex(0xD0C0A0));
    cairo_fill(cr);
    SetColor(cr, Hex(0xB8A47E));
    cairo_set_line_width(cr, 3);
    cairo_rectangle(cr, w / 2.0 - 30, h / 2.0 - 22, 60, 44);
    cairo_stroke(cr);
    cairo_arc(cr, w / 2.0 - 12, h / 2.0 - 8, 6, 0, 2 * M_PI);
    cairo_fill(cr);
    // The peaks' base at +18 stays clear of the frame, whose line of width 3 centred on +22
    // reaches in to +20.5.
    cairo_move_to(cr, w / 2.0 - 26, h / 2.0 + 18);
    cairo_line_to(cr, w / 2.0 - 4, h / 2.0 - 2);
    cairo_line_to(cr, w / 2.0 + 10, h / 2.0 + 8);
    cairo_line_to(cr, w / 2.0 + 26, h / 2.0 - 6);
    cairo_line_to(cr, w / 2.0 + 26, h / 2.0 + 18);
    cairo_close_path(cr);
    cairo_fill(cr);
}
RegisterImage createBlank("create_blank", CreateBlank);

}  // namespace
}  // namespace assetgen
