// Four pictures for each terrain of the play field (grass, dirt, snow, wheat, sand, blacktop),
// labelled with the terrain's text of the picture names.
#include <cmath>

#include "tools/assetgen/pictures.h"

namespace assetgen {
namespace {

// Gives the scenes their unit of length: 1/144 of the shorter side, so a 288 by 432 picture gets u
// = 2. Painters place things by fractions of w and h but size them in u, which keeps circles round
// and figures in proportion on both tall and wide formats. A size written without u stays in
// pixels and does not grow with the picture.
double Unit(double w, double h) { return std::min(w, h) / 144.0; }

// Gathers posts and rails in one path and fills it once, all measured in units of post. With post
// = 9u the posts stand 28.8u apart, are 3.15u wide and reach from 12.6u above y to 1.8u below it.
// The post value is also the loop's step, so it must be greater than zero or the loop never ends.
void Fence(cairo_t* cr, double w, double y, double post, Rgb colour)
{
    SetColor(cr, colour);
    for (double x = 4; x < w; x += post * 3.2) cairo_rectangle(cr, x, y - post * 1.4, post * 0.35, post * 1.6);
    cairo_rectangle(cr, 0, y - post * 1.1, w, post * 0.22);
    cairo_rectangle(cr, 0, y - post * 0.5, w, post * 0.22);
    cairo_fill(cr);
}

void Sheep(cairo_t* cr, double x, double y, double s)
{
    // The first entry names its type so that the list has one element type; the bare braces after
    // it convert to the same array. Each row is an offset and a radius in units of s, and the four
    // overlapping circles merge into one woolly outline because they share a colour.
    for (auto [dx, dy, r] : {std::array<double, 3>{-0.35, 0, 0.4}, {0.05, -0.15, 0.45}, {0.4, 0, 0.38}, {0, 0.12, 0.42}}) {
        cairo_arc(cr, x + dx * s, y + dy * s, r * s, 0, 2 * M_PI);
        SetColor(cr, Hex(0xF8F6EE));
        cairo_fill(cr);
    }
    cairo_arc(cr, x + 0.75 * s, y - 0.05 * s, 0.22 * s, 0, 2 * M_PI);
    SetColor(cr, Hex(0x3A3234));
    cairo_fill(cr);
    // The legs set no colour of their own. They take the dark one left by the head, so they have
    // to stay after it.
    cairo_rectangle(cr, x - 0.35 * s, y + 0.4 * s, 0.1 * s, 0.35 * s);
    cairo_rectangle(cr, x + 0.3 * s, y + 0.4 * s, 0.1 * s, 0.35 * s);
    cairo_fill(cr);
}

// Builds the cow around a point inside the body, which spans x - s to x + 0.8s. The legs end at y
// + 0.65s, so y is not the ground line. Patches, head and legs come after the white body because
// each covers part of it.
void Cow(cairo_t* cr, double x, double y, double s)
{
    RoundRect(cr, x - s, y - s * 0.5, s * 1.8, s * 0.8, s * 0.3);
    SetColor(cr, pal::white);
    cairo_fill(cr);
    // Both patches go into one path. Cairo links the second arc to the end of the first with a
    // straight line, and the fill closes the shape back along that same line, so the link encloses
    // no area and does not show.
    cairo_arc(cr, x - s * 0.3, y - s * 0.15, s * 0.28, 0, 2 * M_PI);
    cairo_arc(cr, x + s * 0.45, y, s * 0.2, 0, 2 * M_PI);
    SetColor(cr, Hex(0x2E2A2A));
    cairo_fill(cr);
    RoundRect(cr, x + s * 0.7, y - s * 0.75, s * 0.55, s * 0.45, s * 0.15);
    SetColor(cr, Hex(0x2E2A2A));
    cairo_fill(cr);
    // The legs reuse the dark colour set for the head just above. Each one is filled by itself,
    // which also empties the path before the next.
    for (double lx : {-0.8, -0.5, 0.3, 0.6}) {
        cairo_rectangle(cr, x + lx * s, y + s * 0.25, s * 0.14, s * 0.4);
        cairo_fill(cr);
    }
}

// --- grass ---

void GrassMeadowTrain(cairo_t* cr, double w, double h)
{
    Rng rng("grass meadow");
    double u = Unit(w, h);
    // Cairo paints each shape over the ones before it, so the order of calls is the order of
    // depth: sky first, the nearest meadow and its animals last. Moving a call up or down changes
    // what hides what.
    Sky(cr, h * 0.45, mood::morning);
    Clouds(cr, rng, w, h * 0.06, h * 0.3, 3, 0.6 * u, pal::white);
    Hills(cr, w, h, h * 0.42, 8 * u, 40 * u, 0.3, Hex(0xA8C880));
    Hills(cr, w, h, h * 0.5, 10 * u, 30 * u, 1.5, Hex(0x88B860));
    Rails(cr, 0, w, h * 0.58, u);
    // The train gets the same height, 0.58h, as the rails above, and the steam below starts from
    // an offset to the train's own position, 18u to the left and 40u up. If one of the three
    // moves, the others have to follow.
    Train(cr, w * 0.95, h * 0.58, 0.75 * u, Loco::Steam, Hex(0x2E6E8A), 2);
    Steam(cr, rng, w * 0.95 - 18 * u, h * 0.58 - 40 * u, 0.6 * u, pal::white);
    Hills(cr, w, h, h * 0.66, 5 * u, 50 * u, 0.8, Hex(0x6EA84A));
    Fence(cr, w, h * 0.74, 9 * u, Hex(0xF2E6CC));
    // The sheep stand at 0.15, 0.37, 0.59 and 0.81 of the width. The i % 2 term alternates their
    // height between 0.80h and 0.88h, so that they do not form a straight line.
    for (int i = 0; i < 4; ++i) Sheep(cr, w * (0.15 + i * 0.22), h * (0.8 + (i % 2) * 0.08), 9 * u);
    Flowers(cr, rng, w, h * 0.76, h, 50, {Hex(0xF6C445), pal::white, Hex(0xE86A6A)});
}

void GrassOrchard(cairo_t* cr, double w, double h)
{
    Rng rng("grass orchard");
    double u = Unit(w, h);
    Sky(cr, h * 0.5, mood::noon);
    Clouds(cr, rng, w, h * 0.05, h * 0.25, 4, 0.6 * u, pal::white);
    Hills(cr, w, h, h * 0.45, 6 * u, 60 * u, 1.0, Hex(0x9CC478));
    Barn(cr, w * 0.8, h * 0.52, 40 * u);
    Hills(cr, w, h, h * 0.55, 4 * u, 70 * u, 2.0, Hex(0x7CB45A));
    // Rows run from far to near, so nearer trees cover farther ones. The base drops from 0.66h
    // through 0.81h to 0.96h while the tree size grows from 22u through 30u to 38u, and each row
    // shifts 10u to the right so the trunks do not line up.
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 7; ++i) {
            double x = w * (0.06 + i * 0.15) + row * 10 * u, base = h * (0.66 + row * 0.15), s = (22 + row * 8) * u;
            RoundTree(cr, x, base, s, Hex(0x4E9A3E));
            // Scatters five fruits over the crown. Their offsets and radius are multiples of the
            // tree size s, up to 0.35s to either side and 0.6s to 1.1s above the base, so they
            // stay on the tree whatever its row. For the near row, s = 38u gives a radius of
            // 2.28u.
            for (int k = 0; k < 5; ++k) {
                cairo_arc(cr, x + rng.Range(-0.35, 0.35) * s, base - s * rng.Range(0.6, 1.1), s * 0.06, 0, 2 * M_PI);
                SetColor(cr, Hex(0xE8402E));
                cairo_fill(cr);
            }
        }
}

void GrassLane(cairo_t* cr, double w, double h)
{
    Rng rng("grass lane");
    double u = Unit(w, h);
    Sky(cr, h * 0.42, mood::afternoon);
    Clouds(cr, rng, w, h * 0.05, h * 0.25, 3, 0.55 * u, pal::white);
    Hills(cr, w, h, h * 0.4, 6 * u, 30 * u, 0.3, Hex(0x9AC07A));
    House(cr, w * 0.62, h * 0.42, 22 * u, Hex(0xF4ECD8), Hex(0xB84A32));
    Hills(cr, w, h, h * 0.46, 4 * u, 40 * u, 1.2, Hex(0x7CB05A));
    // a lane winding towards the house
    cairo_move_to(cr, w * 0.6, h * 0.43);
    // The first curve runs down the left edge and the second climbs back up the right one, so its
    // control points come in the reverse order, 0.7h before 0.55h. The lane widens from 0.04w at
    // the top to 0.45w at the bottom edge, which gives the depth.
    cairo_curve_to(cr, w * 0.2, h * 0.55, w * 0.9, h * 0.7, w * 0.3, h);
    cairo_line_to(cr, w * 0.75, h);
    cairo_curve_to(cr, w * 1.1, h * 0.7, w * 0.35, h * 0.55, w * 0.64, h * 0.43);
    cairo_close_path(cr);
    SetColor(cr, Hex(0xD8C08A));
    cairo_fill(cr);
    RoundTree(cr, w * 0.16, h * 0.6, 40 * u, Hex(0x4E8E3E));
    RoundTree(cr, w * 0.86, h * 0.78, 56 * u, Hex(0x3E7E34));
    Flowers(cr, rng, w * 0.4, h * 0.7, h, 40, {Hex(0xF2A8C0), Hex(0xF6C445), pal::white});
}

void GrassCows(cairo_t* cr, double w, double h)
{
    Rng rng("grass cows");
    double u = Unit(w, h);
    Sky(cr, h * 0.45, mood::evening);
    Sun(cr, w * 0.75, h * 0.36, 12 * u, mood::evening);
    Hills(cr, w, h, h * 0.42, 10 * u, 50 * u, 0.2, Hex(0x8AA868));
    Hills(cr, w, h, h * 0.55, 8 * u, 35 * u, 1.7, Hex(0x6E9E4E));
    RoundTree(cr, w * 0.2, h * 0.56, 44 * u, Hex(0x3E7A36));
    Hills(cr, w, h, h * 0.7, 4 * u, 60 * u, 0.6, Hex(0x5E9242));
    // Three cows at 0.38, 0.58 and 0.78 of the width; the middle one stands 0.1h lower than its
    // neighbours.
    for (int i = 0; i < 3; ++i) Cow(cr, w * (0.38 + i * 0.2), h * (0.72 + (i % 2) * 0.1), 10 * u);
    Flowers(cr, rng, w, h * 0.78, h, 40, {Hex(0xF6C445), pal::white});
}

// --- dirt ---

void DirtCanyonRoad(cairo_t* cr, double w, double h)
{
    Rng rng("dirt canyon");
    double u = Unit(w, h);
    Sky(cr, h * 0.5, mood::desert);
    // Both mesas come before the ground, which starts at 0.5h and is opaque, so whatever they draw
    // below that line is covered. That is why the second can use 0.52h without showing its foot.
    // It also starts at -0.1w, so the picture's edge cuts it off.
    Mesa(cr, w * 0.55, w * 0.95, h * 0.5, h * 0.3, Hex(0xB85A3A));
    Mesa(cr, -w * 0.1, w * 0.3, h * 0.52, h * 0.38, Hex(0xC8704A));
    cairo_rectangle(cr, 0, h * 0.5, w, h * 0.5);
    // The gradient's two ends repeat the top and bottom of the rectangle just laid down. If the
    // ground line moves, both have to change, or the colours no longer span the ground.
    VerticalGradient(cr, h * 0.5, h, Hex(0xD08A5A), Hex(0xA85E3A));
    cairo_fill(cr);
    // The road is a trapezoid, 0.04w wide at the horizon and 0.7w wide at the bottom edge; the
    // narrowing alone makes it run away from the viewer.
    cairo_move_to(cr, w * 0.48, h * 0.5);
    cairo_line_to(cr, w * 0.52, h * 0.5);
    cairo_line_to(cr, w * 0.85, h);
    cairo_line_to(cr, w * 0.15, h);
    cairo_close_path(cr);
    SetColor(cr, Hex(0xE0A878));
    cairo_fill(cr);
    Car(cr, w * 0.45, h * 0.8, 34 * u, Hex(0x2E6AB0), false);
    for (int i = 0; i < 18; ++i) {
        cairo_arc(cr, rng.Range(0, w), rng.Range(h * 0.55, h), rng.Range(1, 3) * u, 0, 2 * M_PI);
        SetColor(cr, Hex(0x8A4A2A), 0.6);
        cairo_fill(cr);
    }
    Cactus(cr, w * 0.88, h * 0.9, 40 * u, Hex(0x4E7A48));
}

void DirtRanch(cairo_t* cr, double w, double h)
{
    Rng rng("dirt ranch");
    double u = Unit(w, h);
    Sky(cr, h * 0.55, mood::afternoon);
    Clouds(cr, rng, w, h * 0.05, h * 0.2, 3, 0.5 * u, pal::white);
    Hills(cr, w, h, h * 0.5, 5 * u, 40 * u, 0.3, Hex(0xB89A70));
    cairo_rectangle(cr, 0, h * 0.55, w, h * 0.45);
    VerticalGradient(cr, h * 0.55, h, Hex(0xC89A68), Hex(0xA87A4A));
    cairo_fill(cr);
    // the water-pumping windmill and its tank
    double x = w * 0.7, base = h * 0.72, top = base - 70 * u;
    // This line width and colour serve the legs and, further down, the wheel. The tail vane takes
    // the colour too, so a colour change in between would reach all that follows it.
    cairo_set_line_width(cr, 1.5 * u);
    SetColor(cr, Hex(0x4A3A30));
    cairo_move_to(cr, x - 10 * u, base);
    cairo_line_to(cr, x, top);
    cairo_line_to(cr, x + 10 * u, base);
    cairo_stroke(cr);
    // Twelve spokes 30 degrees apart, collected in one path and stroked after the loop. The move
    // back to the hub for each spoke is needed: without it the path would run from tip to tip and
    // draw a rim instead of separate blades.
    for (int i = 0; i < 12; ++i) {
        double a = i * M_PI / 6;
        cairo_move_to(cr, x, top);
        cairo_line_to(cr, x + std::cos(a) * 14 * u, top + std::sin(a) * 14 * u);
    }
    cairo_stroke(cr);
    cairo_rectangle(cr, x - 3 * u, top - 2 * u, 18 * u, 4 * u);
    cairo_fill(cr);
    // The tank is 12u high and starts 12u above base, so it stands on the same ground line as the
    // tower. It begins 16u to the right, clear of the tower leg that ends at 10u.
    RoundRect(cr, x + 16 * u, base - 12 * u, 26 * u, 12 * u, 2 * u);
    SetColor(cr, Hex(0x8A949C));
    cairo_fill(cr);
    // a ranch house and a fence of rails
    House(cr, w * 0.25, h * 0.7, 34 * u, Hex(0xE8D8B8), Hex(0x6A4A3A));
    SetColor(cr, Hex(0x6A4A30));
    // Posts and both rails form one path with a single fill. On a picture whose height is the
    // shorter side, 12u equals h / 12, so the posts reach from 0.84h to about 0.923h and hold the
    // rails at 0.86h and 0.9h between their ends.
    for (double fx = 0; fx < w; fx += 20 * u) cairo_rectangle(cr, fx, h * 0.84, 2 * u, 12 * u);
    cairo_rectangle(cr, 0, h * 0.86, w, 2 * u);
    cairo_rectangle(cr, 0, h * 0.9, w, 2 * u);
    cairo_fill(cr);
    for (int i = 0; i < 8; ++i) {  // tumbleweed and sage
        cairo_arc(cr, rng.Range(0, w), rng.Range(h * 0.93, h), rng.Range(2, 4) * u, 0, 2 * M_PI);
        SetColor(cr, Hex(0x8A8A5A));
        cairo_fill(cr);
    }
}

void DirtBadlandsTrain(cairo_t* cr, double w, double h)
{
    Rng rng("dirt badlands");
    double u = Unit(w, h);
    Sky(cr, h * 0.5, mood::sunset);
    Sun(cr, w * 0.3, h * 0.3, 12 * u, mood::sunset);
    Mesa(cr, w * 0.1, w * 0.4, h * 0.5, h * 0.36, Hex(0x9A4A4A));
    Mesa(cr, w * 0.62, w * 0.9, h * 0.52, h * 0.42, Hex(0x8A3E48));
    cairo_rectangle(cr, 0, h * 0.5, w, h * 0.5);
    VerticalGradient(cr, h * 0.5, h, Hex(0xB8684A), Hex(0x8A4A3A));
    cairo_fill(cr);
    // Rails and train have to share the height 0.68h, and both come after the ground, which would
    // otherwise cover them.
    Rails(cr, 0, w, h * 0.68, u);
    Train(cr, w * 0.7, h * 0.68, 0.7 * u, Loco::Diesel, Hex(0xE0A030), 3);
    for (int i = 0; i < 12; ++i) {
        double x = rng.Range(0, w), y = rng.Range(h * 0.75, h);
        // With y pointing down, the angles from pi to 2 pi trace the upper half of a circle. The
        // fill closes it with a straight line, so each boulder rests on a flat base at y.
        cairo_arc(cr, x, y, rng.Range(2, 5) * u, M_PI, 2 * M_PI);
        SetColor(cr, Hex(0x6A3A2A));
        cairo_fill(cr);
    }
}

void DirtTractor(cairo_t* cr, double w, double h)
{
    Rng rng("dirt tractor");
    double u = Unit(w, h);
    Sky(cr, h * 0.45, mood::morning);
    Clouds(cr, rng, w, h * 0.05, h * 0.25, 3, 0.5 * u, pal::white);
    Hills(cr, w, h, h * 0.42, 5 * u, 50 * u, 0.5, Hex(0x9AA878));
    Field(cr, w, h, h * 0.48, Hex(0x9A6A44), Hex(0x6E4A30), 26);
    // a red tractor turning the soil, dust behind it
    double x = w * 0.55, base = h * 0.72, s = u;
    // The dust puffs grow and fade with distance from the tractor. The first is 30u behind it with
    // radius 6u and opacity 0.5, the last 78u behind with radius 14u and opacity 0.18. Each centre
    // lies as high above base as the puff's radius, so all of them just touch the ground.
    for (int i = 0; i < 5; ++i) {
        cairo_arc(cr, x - (30 + i * 12) * s, base - (6 + i * 2) * s, (6 + i * 2) * s, 0, 2 * M_PI);
        SetColor(cr, Hex(0xD8B890), 0.5 - i * 0.08);
        cairo_fill(cr);
    }
    RoundRect(cr, x - 14 * s, base - 20 * s, 30 * s, 12 * s, 2 * s);
    SetColor(cr, Hex(0xC8302A));
    cairo_fill(cr);
    // The cab keeps the red of the bonnet, so it has to be filled before the window changes the
    // colour.
    RoundRect(cr, x - 14 * s, base - 34 * s, 14 * s, 16 * s, 2 * s);
    cairo_fill(cr);
    cairo_rectangle(cr, x - 12 * s, base - 32 * s, 10 * s, 8 * s);
    SetColor(cr, Hex(0xBFE0EE));
    cairo_fill(cr);
    cairo_rectangle(cr, x + 8 * s, base - 28 * s, 3 * s, 9 * s);
    SetColor(cr, Hex(0x3A3A3A));
    cairo_fill(cr);
    // The pairs hold a wheel's centre and radius, with the big rear wheel first. The centre sits
    // 0.9r above base, so a tenth of the radius sinks into the soil: 1.1u for the wheel of 11u.
    // The yellow hub follows its tyre, which would otherwise hide it.
    for (auto [wx, r] : {std::pair{x - 8.0 * s, 11.0 * s}, {x + 12 * s, 6.0 * s}}) {
        cairo_arc(cr, wx, base - r * 0.9, r, 0, 2 * M_PI);
        SetColor(cr, Hex(0x2A2A2E));
        cairo_fill(cr);
        cairo_arc(cr, wx, base - r * 0.9, r * 0.45, 0, 2 * M_PI);
        SetColor(cr, Hex(0xF2C230));
        cairo_fill(cr);
    }
    House(cr, w * 0.15, h * 0.5, 22 * u, Hex(0xF2E6D0), Hex(0x5A4A3A));
}

// --- snow ---

void SnowForestTrain(cairo_t* cr, double w, double h)
{
    Rng rng("snow forest");
    double u = Unit(w, h);
    Sky(cr, h * 0.5, mood::winter);
    Mountains(cr, rng, w, h, h * 0.42, h * 0.2, 3, Hex(0x9AB0C8), true);
    // The snow field starts at 0.42h, the same height given to the mountains, and is painted over
    // them, so nothing of them shows below that line.
    cairo_rectangle(cr, 0, h * 0.42, w, h * 0.58);
    VerticalGradient(cr, h * 0.42, h, Hex(0xF4F8FC), Hex(0xDCE6F0));
    cairo_fill(cr);
    Forest(cr, rng, w, h * 0.55, 40 * u, 6, Hex(0x2E5E4A), true);
    Rails(cr, 0, w, h * 0.66, u);
    Train(cr, w * 0.9, h * 0.66, 0.7 * u, Loco::Express, Hex(0xC8302A), 2);
    // This second forest is larger, 60u against 40u, and comes after the train, while the first
    // came before it. The train therefore runs between the two, with the near trees in front.
    Forest(cr, rng, w, h * 0.96, 60 * u, 4, Hex(0x24503E), true);
    for (int i = 0; i < 10; ++i) {
        cairo_arc(cr, rng.Range(0, w), rng.Range(h * 0.78, h * 0.92), rng.Range(2, 4) * u, 0, 2 * M_PI);
        SetColor(cr, pal::white, 0.9);
        cairo_fill(cr);
    }
    // Snowfall comes last so that the flakes lie in front of the trees and the train as well.
    Snowfall(cr, rng, w, h, 70);
}

void SnowCabinNight(cairo_t* cr, double w, double h)
{
    Rng rng("snow cabin");
    double u = Unit(w, h);
    Sky(cr, h * 0.55, mood::night);
    Stars(cr, rng, w, h * 0.5, 50);
    Moon(cr, w * 0.82, h * 0.2, 10 * u);
    Mountains(cr, rng, w, h, h * 0.52, h * 0.22, 4, Hex(0x3A4A72), true);
    cairo_rectangle(cr, 0, h * 0.56, w, h * 0.44);
    VerticalGradient(cr, h * 0.56, h, Hex(0xB8C8E8), Hex(0x8898C8));
    cairo_fill(cr);
    Forest(cr, rng, w, h * 0.62, 30 * u, 7, Hex(0x1E3A3A), true);
    // the log cabin with glowing windows and smoke
    double x = w * 0.45, base = h * 0.82, s = 50 * u;
    // The cabin is measured in s = 50u from the middle of its floor line. Walls, roof, chimney,
    // windows and glow all hang on x, base and s, so changing those three moves or resizes the
    // cabin as a whole.
    cairo_rectangle(cr, x - s * 0.6, base - s * 0.5, s * 1.2, s * 0.5);
    SetColor(cr, Hex(0x6A4430));
    cairo_fill(cr);
    // Draws five dark seams between the logs, from 0.45s down to 0.05s above base. The next step
    // would land half a log below base, so rounding in the repeated addition cannot bring in a
    // sixth.
    for (double ly = base - s * 0.45; ly < base; ly += s * 0.1) {
        cairo_rectangle(cr, x - s * 0.6, ly, s * 1.2, s * 0.02);
        SetColor(cr, Hex(0x4A2E22));
        cairo_fill(cr);
    }
    // The eaves stick out 0.12s beyond each wall and start at 0.48s, a little below the wall's top
    // at 0.5s. This overlap keeps a gap from opening between wall and roof.
    cairo_move_to(cr, x - s * 0.72, base - s * 0.48);
    cairo_line_to(cr, x, base - s * 0.95);
    cairo_line_to(cr, x + s * 0.72, base - s * 0.48);
    cairo_close_path(cr);
    SetColor(cr, Hex(0xF4F8FF));
    cairo_fill(cr);
    // The chimney covers part of the roof, so it comes after it. Its foot at 0.65s lies below the
    // roof line along its whole width, where the roof is about 0.75s high on the left side and
    // 0.68s on the right, so it does not float. The smoke starts above its middle.
    cairo_rectangle(cr, x + s * 0.3, base - s * 0.95, s * 0.12, s * 0.3);
    SetColor(cr, Hex(0x5A4A44));
    cairo_fill(cr);
    Steam(cr, rng, x + s * 0.36, base - s * 1.0, 0.5 * u, Hex(0xB8C0D0));
    for (double wx : {x - s * 0.4, x + s * 0.18}) {
        cairo_rectangle(cr, wx, base - s * 0.36, s * 0.2, s * 0.18);
        SetColor(cr, Hex(0xFFD27A));
        cairo_fill(cr);
    }
    // The glow is a warm tint that fades from opacity 0.3 to 0. It reaches zero at radius s,
    // exactly the edge of the circle filled below, so no rim is visible. It comes after walls and
    // windows in order to tint them too.
    cairo_pattern_t* glow = cairo_pattern_create_radial(x, base - s * 0.2, 2, x, base - s * 0.2, s);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.85, 0.5, 0.3);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.85, 0.5, 0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, x, base - s * 0.2, s, 0, 2 * M_PI);
    cairo_fill(cr);
    // The context holds its own reference to the pattern while it is the source, so this only
    // gives up the reference from the creation. Without it each picture would leak one pattern.
    cairo_pattern_destroy(glow);
    Pine(cr, w * 0.85, h * 0.96, 60 * u, Hex(0x1E3A3A));
    Pine(cr, w * 0.1, h * 0.94, 50 * u, Hex(0x1E3A3A));
}

void SnowSkiSlope(cairo_t* cr, double w, double h)
{
    Rng rng("snow ski");
    double u = Unit(w, h);
    Sky(cr, h * 0.5, mood::noon);
    Mountains(cr, rng, w, h, h * 0.45, h * 0.3, 2, Hex(0x7A92B0), true);
    // a slope falling from the right, a chair lift over it
    cairo_move_to(cr, 0, h * 0.55);
    // The snow edge climbs from 0.55h on the left to 0.3h on the right. The gradient below starts
    // at 0.3h because that is the highest point of the slope.
    cairo_line_to(cr, w, h * 0.3);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    VerticalGradient(cr, h * 0.3, h, Hex(0xFFFFFF), Hex(0xD8E4F0));
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    SetColor(cr, Hex(0x3A3A44));
    // The cable is nearly parallel to the snow, 0.13h above it at the left edge and 0.12h at the
    // right. The chairs work out their height from these same two ends.
    cairo_move_to(cr, 0, h * 0.42);
    cairo_line_to(cr, w, h * 0.18);
    cairo_stroke(cr);
    // Hangs four chairs, at f = 0.15, 0.43, 0.71 and 0.99 of the width. The height follows the
    // cable's own line, which rises by 0.24h from 0.42h to 0.18h: at f = 0.43 this gives about
    // 0.317h. If the cable changes, this formula has to change with it.
    for (double f = 0.15; f < 1; f += 0.28) {
        double cx = w * f, cy = h * 0.42 - (h * 0.24) * f;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx, cy + 10 * u);
        cairo_stroke(cr);
        RoundRect(cr, cx - 6 * u, cy + 10 * u, 12 * u, 4 * u, 1);
        SetColor(cr, Hex(0xC8302A));
        cairo_fill(cr);
        // Puts the dark colour back after the red seat; otherwise the hangers from the second
        // chair on would be stroked in red.
        SetColor(cr, Hex(0x3A3A44));
    }
    Forest(cr, rng, w * 0.4, h * 0.62, 36 * u, 3, Hex(0x2E5A44), true);
    // skiers leaving curved tracks
    for (int i = 0; i < 3; ++i) {
        double sx = w * (0.3 + i * 0.25), sy = h * (0.62 + i * 0.1);
        // The track is drawn first so that the skier covers its lower end. Its two control points
        // pull to opposite sides, right and then left, which makes the S of a turn on the way up
        // the slope.
        cairo_set_line_width(cr, 1);
        SetColor(cr, Hex(0xB8C8DC));
        cairo_move_to(cr, sx + 4 * u, sy + 2 * u);
        cairo_curve_to(cr, sx + 20 * u, sy - 10 * u, sx - 10 * u, sy - 20 * u, sx + 10 * u, sy - 34 * u);
        cairo_stroke(cr);
        cairo_arc(cr, sx, sy - 9 * u, 2.4 * u, 0, 2 * M_PI);
        cairo_rectangle(cr, sx - 2.5 * u, sy - 7 * u, 5 * u, 7 * u);
        SetColor(cr, Hsv(200 + i * 70, 0.7, 0.85));
        cairo_fill(cr);
        cairo_rectangle(cr, sx - 6 * u, sy, 12 * u, 1.5 * u);
        SetColor(cr, Hex(0x2E2E3A));
        cairo_fill(cr);
    }
    Pine(cr, w * 0.12, h * 0.98, 50 * u, Hex(0x24503E));
}

void SnowFrozenLake(cairo_t* cr, double w, double h)
{
    Rng rng("snow lake");
    double u = Unit(w, h);
    Sky(cr, h * 0.5, mood::evening);
    Sun(cr, w * 0.3, h * 0.38, 12 * u, mood::evening);
    Mountains(cr, rng, w, h, h * 0.48, h * 0.26, 4, Hex(0x8A7A9A), true);
    Forest(cr, rng, w, h * 0.54, 30 * u, 10, Hex(0x3A4A4A), true);
    cairo_rectangle(cr, 0, h * 0.54, w, h * 0.46);
    VerticalGradient(cr, h * 0.54, h, Hex(0xE8D8E0), Hex(0xB8C8E0));
    cairo_fill(cr);
    for (int i = 0; i < 10; ++i) {  // streaks in the ice
        // Declarators in one statement are initialised from left to right, so y takes its random
        // value before x. Swapping them would change where the streaks fall. A streak that passes
        // the right edge is cut off by the picture.
        double y = rng.Range(h * 0.58, h), x = rng.Range(0, w);
        cairo_rectangle(cr, x, y, rng.Range(20, 60) * u, 1.2 * u);
        SetColor(cr, pal::white, 0.6);
        cairo_fill(cr);
    }
    // skaters and a snowman by the shore
    for (int i = 0; i < 5; ++i) {
        // Every second skater stands lower, at 0.84h instead of 0.72h, and is drawn 1.2 times as
        // large, so those look nearer. Body, legs and line width all use this s and keep their
        // proportions.
        double sx = w * (0.15 + i * 0.17), sy = h * (0.72 + (i % 2) * 0.12), s = u * (1 + (i % 2) * 0.2);
        cairo_arc(cr, sx, sy - 16 * s, 3 * s, 0, 2 * M_PI);
        RoundRect(cr, sx - 3.5 * s, sy - 13 * s, 7 * s, 10 * s, 2 * s);
        SetColor(cr, Hsv(i * 65, 0.7, 0.85));
        cairo_fill(cr);
        cairo_set_line_width(cr, 1.6 * s);
        SetColor(cr, Hex(0x2E2E3A));
        // Two separate lines make the legs. The second foot ends 1s higher than the first, which
        // gives the stride of someone gliding.
        cairo_move_to(cr, sx - 1 * s, sy - 3 * s);
        cairo_line_to(cr, sx - 5 * s, sy);
        cairo_move_to(cr, sx + 1 * s, sy - 3 * s);
        cairo_line_to(cr, sx + 5 * s, sy - 1 * s);
        cairo_stroke(cr);
    }
    double mx = w * 0.9, my = h * 0.9;
    // The rows give the height of each ball's centre and its radius in u, from the bottom up. The
    // balls overlap, since 17 is less than 12 + 8 and 12 is less than 8 + 6, so no gap appears
    // between them. Nose and scarf below repeat these heights by hand: the nose sits at 29u, the
    // scarf's top at 23u where the head ends.
    for (auto [dy, r] : {std::pair{0.0, 12.0}, {-17.0, 8.0}, {-29.0, 6.0}}) {
        cairo_arc(cr, mx, my + dy * u, r * u, 0, 2 * M_PI);
        SetColor(cr, pal::white);
        cairo_fill(cr);
    }
    cairo_move_to(cr, mx, my - 29 * u);
    cairo_line_to(cr, mx + 8 * u, my - 28 * u);
    cairo_line_to(cr, mx, my - 27 * u);
    SetColor(cr, Hex(0xF28C28));
    cairo_fill(cr);
    cairo_rectangle(cr, mx - 6 * u, my - 23 * u, 12 * u, 3 * u);
    SetColor(cr, Hex(0xC8302A));
    cairo_fill(cr);
}

// --- wheat ---

void Wheat(cairo_t* cr, Rng& rng, double w, double y0, double y1, int count, Rgb colour)
{
    // The round cap stays set on the context after the return, so strokes drawn later would have
    // it too. The three scenes that use this function call it last.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < count; ++i) {
        // The lower a stalk stands in the band, the larger it is: s runs from 0.5 at y0 to 1.5 at
        // y1. The maximum with 1 keeps the division from failing when the band is empty. Stalk
        // sizes are pixels times s, independent of the scenes' u.
        double x = rng.Range(0, w), y = rng.Range(y0, y1), s = 0.5 + (y - y0) / std::max(1.0, y1 - y0);
        cairo_set_line_width(cr, 0.8 * s);
        SetColor(cr, Darker(colour, 0.2));
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + 2 * s, y - 12 * s);
        cairo_stroke(cr);
        // The ear is a unit circle stretched into an ellipse, 1.4s by 4s from its centre and
        // tilted the way the stalk leans. Points are transformed as they enter the path, and the
        // path is not part of the saved state, so restoring before the fill keeps the shape.
        // Without the restore, the shifts would pile up from stalk to stalk.
        cairo_save(cr);
        cairo_translate(cr, x + 2.4 * s, y - 15 * s);
        cairo_rotate(cr, 0.15);
        cairo_scale(cr, 1.4 * s, 4 * s);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        // A random blend between the base colour and a lighter one gives each ear its own tone, so
        // that the field does not turn into one flat patch.
        SetColor(cr, Mix(colour, Lighter(colour, 0.3), rng.Uniform()));
        cairo_fill(cr);
    }
}

void WheatCombine(cairo_t* cr, double w, double h)
{
    Rng rng("wheat combine");
    double u = Unit(w, h);
    Sky(cr, h * 0.42, mood::noon);
    Clouds(cr, rng, w, h * 0.05, h * 0.25, 3, 0.6 * u, pal::white);
    Hills(cr, w, h, h * 0.4, 3 * u, 60 * u, 0.6, Hex(0xC8B068));
    Field(cr, w, h, h * 0.42, Hex(0xEAC060), Hex(0xD09A38), 24);
    // a green combine harvester with its reel
    double x = w * 0.5, base = h * 0.56, s = u;
    // The parts hang on x, base and s as in a small drawing of its own. Body and cab share the
    // green and must be filled before the window sets another colour.
    RoundRect(cr, x - 26 * s, base - 22 * s, 40 * s, 18 * s, 3 * s);
    SetColor(cr, Hex(0x3E8A3A));
    cairo_fill(cr);
    RoundRect(cr, x - 4 * s, base - 36 * s, 16 * s, 14 * s, 2 * s);
    cairo_fill(cr);
    cairo_rectangle(cr, x - 2 * s, base - 34 * s, 12 * s, 7 * s);
    SetColor(cr, Hex(0xBFE0EE));
    cairo_fill(cr);
    cairo_rectangle(cr, x + 14 * s, base - 14 * s, 18 * s, 10 * s);
    SetColor(cr, Hex(0xE8C040));
    cairo_fill(cr);
    // Each wheel's centre lies 0.6r above base, so the lower 0.4r reaches below the machine's
    // ground line into the field.
    for (auto [wx, r] : {std::pair{x - 16.0 * s, 7.0 * s}, {x + 6 * s, 5.0 * s}}) {
        cairo_arc(cr, wx, base - r * 0.6, r, 0, 2 * M_PI);
        SetColor(cr, Hex(0x2A2A2E));
        cairo_fill(cr);
    }
    // The band runs on to 1.05h, below the picture. Stalks rooted there still raise their ears
    // into view, so the bottom edge does not look bare.
    Wheat(cr, rng, w, h * 0.6, h * 1.05, 160, Hex(0xE8B848));
}

void WheatElevatorTrain(cairo_t* cr, double w, double h)
{
    Rng rng("wheat elevator");
    double u = Unit(w, h);
    Sky(cr, h * 0.6, mood::afternoon);
    Clouds(cr, rng, w, h * 0.05, h * 0.25, 4, 0.55 * u, pal::white);
    for (int i = 0; i < 3; ++i) Silo(cr, w * 0.2 + i * 17 * u, h * 0.62, 16 * u, 64 * u, Hex(0xD8D4CC));
    cairo_rectangle(cr, w * 0.2 + 30 * u, h * 0.62 - 84 * u, 12 * u, 24 * u);
    SetColor(cr, Hex(0xC8C4BC));
    cairo_fill(cr);
    // The field starts at 0.62h, where the silos stand, and follows them so that it covers
    // whatever they draw below that line.
    Field(cr, w, h, h * 0.62, Hex(0xE6BC5C), Hex(0xC8943A), 30);
    Rails(cr, 0, w, h * 0.68, u);
    Train(cr, w * 0.98, h * 0.68, 0.7 * u, Loco::Diesel, Hex(0x2E5A9A), 3);
    Wheat(cr, rng, w, h * 0.76, h * 1.05, 140, Hex(0xEAB848));
}

void WheatWindmillSunset(cairo_t* cr, double w, double h)
{
    Rng rng("wheat windmill");
    double u = Unit(w, h);
    Sky(cr, h * 0.55, mood::sunset);
    Sun(cr, w * 0.3, h * 0.5, 16 * u, mood::sunset);
    Hills(cr, w, h, h * 0.56, 3 * u, 50 * u, 0.2, Hex(0xB8804A));
    // The windmill gets 0.58h, the height at which the field begins, and is painted before it, so
    // the crop meets its foot.
    Windmill(cr, w * 0.62, h * 0.58, 110 * u, 0.4, Hex(0x8A5A3E));
    Field(cr, w, h, h * 0.58, Hex(0xD89A48), Hex(0xB87A30), 24);
    Wheat(cr, rng, w, h * 0.66, h * 1.05, 150, Hex(0xE0A040));
}

void WheatHayBales(cairo_t* cr, double w, double h)
{
    Rng rng("wheat hay");
    double u = Unit(w, h);
    Sky(cr, h * 0.45, mood::evening);
    Sun(cr, w * 0.7, h * 0.38, 14 * u, mood::evening);
    Clouds(cr, rng, w, h * 0.05, h * 0.25, 3, 0.6 * u, Hex(0xFAD8C0));
    Hills(cr, w, h, h * 0.45, 4 * u, 50 * u, 0.8, Hex(0xB89A58));
    Barn(cr, w * 0.2, h * 0.46, 30 * u);
    Field(cr, w, h, h * 0.48, Hex(0xE4B860), Hex(0xC89A48), 36);
    // round bales casting long shadows
    for (auto [bx, by, r] : {std::array<double, 3>{0.3, 0.56, 10}, {0.7, 0.6, 12}, {0.5, 0.7, 18}, {0.15, 0.8, 22}, {0.8, 0.86, 28}}) {
        // The rows are sorted from far to near: the height grows from 0.56 to 0.86 and the radius
        // from 10 to 28. A new bale belongs at its place in that order, since later ones cover
        // earlier ones.
        double x = w * bx, y = h * by, rr = r * u;
        // The shadow is a circle flattened to 2.2 by 0.35 radii and moved 1.2 radii to the left,
        // away from the sun at 0.7w. It spans from 3.4 radii left of the bale to 1 radius right of
        // it. It comes before the bale, which hides its inner end.
        cairo_save(cr);
        cairo_translate(cr, x - rr * 1.2, y + rr * 0.9);
        cairo_scale(cr, 2.2, 0.35);
        cairo_arc(cr, 0, 0, rr, 0, 2 * M_PI);
        cairo_restore(cr);
        SetColor(cr, Hex(0x8A6A3A), 0.4);
        cairo_fill(cr);
        cairo_arc(cr, x, y, rr, 0, 2 * M_PI);
        SetColor(cr, Hex(0xE0B050));
        cairo_fill(cr);
        cairo_set_line_width(cr, 0.8 * u);
        SetColor(cr, Hex(0xB88A38));
        // Three rings at 0.3, 0.55 and 0.8 of the radius show the rolled straw. They are shifted
        // right by 0.1, so the largest reaches 0.9 and stays inside the bale. Each ring has its
        // own stroke, because arcs in one path would be linked by lines.
        for (double k = 0.3; k < 1; k += 0.25) {
            cairo_arc(cr, x + rr * 0.1, y, rr * k, 0, 2 * M_PI);
            cairo_stroke(cr);
        }
    }
}

// --- sand ---

void SandDunes(cairo_t* cr, double w, double h)
{
    Rng rng("sand dunes");
    double u = Unit(w, h);
    Sky(cr, h * 0.45, mood::desert);
    Sun(cr, w * 0.75, h * 0.15, 10 * u, mood::desert);
    Dunes(cr, w, h, h * 0.5, 30 * u, 0.3, Hex(0xF0C890), Hex(0xD8A870));
    Dunes(cr, w, h, h * 0.66, 36 * u, 2.1, Hex(0xF4D4A0), Hex(0xDCA870));
    Dunes(cr, w, h, h * 0.85, 40 * u, 4.0, Hex(0xF8DCA8), Hex(0xE0B078));
    for (int i = 0; i < 6; ++i) {  // wind ripples
        // The ripples lie 0.02h apart and start somewhere in the left half. One control point lies
        // above the line and one below, which gives each a shallow wave 60u long.
        double y = h * (0.88 + i * 0.02), x = rng.Range(0, w * 0.5);
        cairo_set_line_width(cr, 0.8 * u);
        SetColor(cr, Hex(0xC8965E), 0.6);
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + 20 * u, y - 3 * u, x + 40 * u, y + 3 * u, x + 60 * u, y);
        cairo_stroke(cr);
    }
    Palm(cr, w * 0.2, h * 0.62, 50 * u, 0.1, Hex(0x8A6A4A), Hex(0x4E8A40));
    Palm(cr, w * 0.3, h * 0.64, 36 * u, -0.1, Hex(0x8A6A4A), Hex(0x3E7A38));
    // footprints over the near dune to a weathered post, a tuft and stones
    for (int i = 0; i < 9; ++i) {
        // Here t goes from 0 for the nearest step to 1 for the farthest; dividing by 8.0 rather
        // than 8 keeps the fraction. Even steps fall 3u to the left of the path and odd ones 3u to
        // the right. For i = 4, t is 0.5 and the print lies at 0.45w - 3u and 0.87h. The size
        // factor shrinks from 1.2 to 0.7.
        double t = i / 8.0, fx = w * (0.2 + 0.5 * t) + (i % 2 ? 3 : -3) * u, fy = h * (0.97 - 0.2 * t);
        cairo_save(cr);
        cairo_translate(cr, fx, fy);
        cairo_scale(cr, 1.6 * u * (1.2 - t * 0.5), 2.6 * u * (1.2 - t * 0.5));
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        SetColor(cr, Hex(0xC89660), 0.7);
        cairo_fill(cr);
    }
    cairo_rectangle(cr, w * 0.74, h * 0.74, 4 * u, 18 * u);
    SetColor(cr, Hex(0x8A6A4A));
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.2 * u);
    for (int i = 0; i < 9; ++i) {
        // The nine blades fan out around straight up, which is -pi / 2 because y points down. The
        // steps of 0.25 reach 1 radian, about 57 degrees, to either side.
        double a = -M_PI / 2 + (i - 4) * 0.25;
        cairo_move_to(cr, w * 0.12, h * 0.93);
        cairo_line_to(cr, w * 0.12 + std::cos(a) * 12 * u, h * 0.93 + std::sin(a) * 12 * u);
        SetColor(cr, Hex(0x9A8A4A));
        cairo_stroke(cr);
    }
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, w * (0.55 + i * 0.12), h * (0.95 - i * 0.01), (4 - i) * u, M_PI, 2 * M_PI);
        SetColor(cr, Hex(0xA88A6A));
        cairo_fill(cr);
    }
}

void SandBeach(cairo_t* cr, double w, double h)
{
    Rng rng("sand beach");
    double u = Unit(w, h);
    Sky(cr, h * 0.45, mood::noon);
    Clouds(cr, rng, w, h * 0.05, h * 0.25, 3, 0.55 * u, pal::white);
    Water(cr, rng, w, h, h * 0.45, Hex(0x2E9AC8), Hex(0x4EC0D0), pal::white);
    Boat(cr, w * 0.7, h * 0.5, 16 * u, pal::white, Hex(0xE8503A));
    cairo_move_to(cr, 0, h * 0.62);
    // Traces the waterline as short segments of 6 pixels along a sine wave, 3u high and about 63u
    // long. The rest of the path goes round the bottom corners, so that the fill turns everything
    // below the wave into sand.
    for (double x = 0; x <= w; x += 6) cairo_line_to(cr, x, h * 0.62 + 3 * u * std::sin(x / (10 * u)));
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    VerticalGradient(cr, h * 0.62, h, Hex(0xF6E2B4), Hex(0xE8C890));
    cairo_fill(cr);
    // umbrellas, towels and a ball
    for (int i = 0; i < 4; ++i) {
        double x = w * (0.12 + i * 0.25), y = h * (0.78 + (i % 2) * 0.1);
        RoundRect(cr, x - 6 * u, y, 16 * u, 8 * u, 1.5 * u);
        SetColor(cr, Hsv(i * 90 + 200, 0.6, 0.95));
        cairo_fill(cr);
        // The pole reaches from 22u above y to 2u below it, so its foot stands on the towel, which
        // must therefore be painted first.
        cairo_rectangle(cr, x - 0.8 * u, y - 22 * u, 1.6 * u, 24 * u);
        SetColor(cr, Hex(0x5A4A3A));
        cairo_fill(cr);
        // Four wedges of 45 degrees make the canopy, every other one white. They meet at y - 22u,
        // 4u above the centre of the arc, so the lower hem slopes down from the pole to both
        // sides. The arc call itself draws the line from that point to the rim.
        for (int k = 0; k < 4; ++k) {
            cairo_move_to(cr, x, y - 22 * u);
            cairo_arc(cr, x, y - 18 * u, 14 * u, M_PI + k * M_PI / 4, M_PI + (k + 1) * M_PI / 4);
            cairo_close_path(cr);
            SetColor(cr, k % 2 ? pal::white : Hsv(i * 90, 0.75, 0.95));
            cairo_fill(cr);
        }
    }
    cairo_arc(cr, w * 0.5, h * 0.92, 5 * u, 0, 2 * M_PI);
    SetColor(cr, Hex(0xF2C230));
    cairo_fill(cr);
}

void SandCastle(cairo_t* cr, double w, double h)
{
    Rng rng("sand castle");
    double u = Unit(w, h);
    Sky(cr, h * 0.4, mood::afternoon);
    Water(cr, rng, w, h, h * 0.4, Hex(0x3A9AC0), Hex(0x5AC0C8), pal::white);
    cairo_rectangle(cr, 0, h * 0.5, w, h * 0.5);
    VerticalGradient(cr, h * 0.5, h, Hex(0xF2DCA8), Hex(0xE0BC80));
    cairo_fill(cr);
    // the castle: towers with battlements and a flag
    double x = w * 0.5, base = h * 0.82;
    Rgb sand = Hex(0xDCAE6E), shade = Hex(0xC0904E);
    // The wall comes first so that the towers, listed next, stand in front of it; the middle tower
    // is last and therefore foremost.
    RoundRect(cr, x - 44 * u, base - 30 * u, 88 * u, 30 * u, 3 * u);
    SetColor(cr, sand);
    cairo_fill(cr);
    for (auto [tx, th, tw] : {std::array<double, 3>{-36, 56, 18}, {36, 56, 18}, {0, 84, 24}}) {
        cairo_rectangle(cr, x + (tx - tw / 2) * u, base - th * u, tw * u, th * u);
        SetColor(cr, sand);
        cairo_fill(cr);
        // Puts three battlements on each tower, stepping by a third of its width and filling half
        // of each step. For the left tower, 18 wide around -36, they start at -45, -39 and -33 and
        // are 3 wide. They still use the sand colour, so they have to come before the shading.
        for (double bx = tx - tw / 2; bx < tx + tw / 2; bx += tw / 3) {
            cairo_rectangle(cr, x + bx * u, base - (th + 5) * u, tw / 6 * u, 5 * u);
            cairo_fill(cr);
        }
        // Darkens the right quarter of the tower over its full height, which makes a flat
        // rectangle look round and lit from the left.
        cairo_rectangle(cr, x + (tx + tw / 4) * u, base - th * u, tw / 4 * u, th * u);
        SetColor(cr, shade);
        cairo_fill(cr);
    }
    // The gate is an upper half circle on top of a rectangle of the same width, 16u. Both lie in
    // one path and are filled together.
    cairo_arc(cr, x, base - 10 * u, 8 * u, M_PI, 2 * M_PI);
    cairo_rectangle(cr, x - 8 * u, base - 10 * u, 16 * u, 10 * u);
    SetColor(cr, Hex(0x8A6038));
    cairo_fill(cr);
    // The pole is 20u long and ends at 84u, the height of the middle tower. If that tower's height
    // changes in the table above, pole and flag have to move too.
    cairo_rectangle(cr, x - 0.6 * u, base - 104 * u, 1.2 * u, 20 * u);
    SetColor(cr, Hex(0x5A4A3A));
    cairo_fill(cr);
    cairo_move_to(cr, x, base - 104 * u);
    cairo_line_to(cr, x + 12 * u, base - 100 * u);
    cairo_line_to(cr, x, base - 96 * u);
    SetColor(cr, Hex(0xE8402E));
    cairo_fill(cr);
    // a bucket, a spade and shells
    cairo_move_to(cr, w * 0.14, h * 0.86);
    // The bucket narrows from 16u at the rim to 10u at the bottom. The path is left open, as the
    // fill closes it by itself.
    cairo_line_to(cr, w * 0.14 + 16 * u, h * 0.86);
    cairo_line_to(cr, w * 0.14 + 13 * u, h * 0.86 + 16 * u);
    cairo_line_to(cr, w * 0.14 + 3 * u, h * 0.86 + 16 * u);
    SetColor(cr, Hex(0x2E8AD0));
    cairo_fill(cr);
    for (int i = 0; i < 6; ++i) {
        cairo_arc(cr, rng.Range(0, w), rng.Range(h * 0.9, h), 2.5 * u, M_PI, 2 * M_PI);
        SetColor(cr, Hex(0xF8E8E0));
        cairo_fill(cr);
    }
}

void SandCoast(cairo_t* cr, double w, double h)
{
    Rng rng("sand coast");
    double u = Unit(w, h);
    Sky(cr, h * 0.5, mood::sunset);
    Sun(cr, w * 0.6, h * 0.46, 14 * u, mood::sunset);
    Water(cr, rng, w, h, h * 0.5, Hex(0xC87A6A), Hex(0x6A5A8A), Hex(0xFFD89A));
    Dunes(cr, w, h, h * 0.78, 24 * u, 1.0, Hex(0xE8B88A), Hex(0xB8886A));
    // grasses on the dunes and a fence of slats
    cairo_set_line_width(cr, 1 * u);
    for (int i = 0; i < 80; ++i) {
        double x = rng.Range(0, w), y = rng.Range(h * 0.78, h);
        cairo_move_to(cr, x, y);
        // Each blade rises 6u to 12u from its root and leans up to 4u to either side, so the tufts
        // look uneven.
        cairo_line_to(cr, x + rng.Range(-4, 4) * u, y - rng.Range(6, 12) * u);
        SetColor(cr, Hex(0x7A7A4A));
        cairo_stroke(cr);
    }
    for (double fx = w * 0.1; fx < w * 0.6; fx += 8 * u) {
        // The slats' tops drop by 0.08 of the distance covered, so the fence sinks gently to the
        // right, by about 0.04w over its length of 0.5w.
        cairo_rectangle(cr, fx, h * 0.8 + (fx - w * 0.1) * 0.08, 2.4 * u, 12 * u);
        SetColor(cr, Hex(0x6A4A3A));
        cairo_fill(cr);
    }
}

// --- blacktop ---

void BlacktopStreetNight(cairo_t* cr, double w, double h)
{
    Rng rng("blacktop street");
    double u = Unit(w, h);
    Sky(cr, h * 0.6, mood::night);
    Stars(cr, rng, w, h * 0.3, 20);
    Skyline(cr, rng, w, h * 0.6, 40 * u, 120 * u, Hex(0x2A3458), Hex(0xFFD27A), true);
    // the street running away, wet and shining
    cairo_move_to(cr, w * 0.4, h * 0.6);
    cairo_line_to(cr, w * 0.6, h * 0.6);
    cairo_line_to(cr, w * 1.1, h);
    cairo_line_to(cr, -w * 0.1, h);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x2E3038));
    cairo_fill(cr);
    // Two pavements in one path, one on each side. Their inner edges use the street's own corner
    // points, so no strip of background is left between them; if the street's shape changes, these
    // points must change as well.
    cairo_move_to(cr, 0, h * 0.6);
    cairo_line_to(cr, w * 0.4, h * 0.6);
    cairo_line_to(cr, -w * 0.1, h);
    cairo_line_to(cr, 0, h);
    cairo_move_to(cr, w, h * 0.6);
    cairo_line_to(cr, w * 0.6, h * 0.6);
    cairo_line_to(cr, w * 1.1, h);
    cairo_line_to(cr, w, h);
    SetColor(cr, Hex(0x4A4A58));
    cairo_fill(cr);
    // Five centre dashes, at f = 0.05 to 0.85. Squaring f packs them together near the horizon and
    // stretches them towards the viewer: for f = 0.45 the dash runs from 0.681h to about 0.712h.
    // Each also widens towards its near end.
    for (double f = 0.05; f < 1; f += 0.2) {
        double y0 = h * 0.6 + h * 0.4 * f * f, y1 = h * 0.6 + h * 0.4 * (f + 0.08) * (f + 0.08);
        cairo_move_to(cr, w * 0.5 - f * 2 * u, y0);
        cairo_line_to(cr, w * 0.5 + f * 2 * u, y0);
        cairo_line_to(cr, w * 0.5 + (f + 0.08) * 3 * u, y1);
        cairo_line_to(cr, w * 0.5 - (f + 0.08) * 3 * u, y1);
        SetColor(cr, Hex(0xF6D46A));
        cairo_fill(cr);
    }
    // Lamps come in pairs from far to near, at f = 0.3, 0.6 and 0.9. Sideways offset, drop below
    // the horizon and size all scale with f, so the pairs converge on the point 0.5w, 0.6h. The
    // first pair stands at 0.335w and 0.665w with size 21u.
    for (int i = 0; i < 3; ++i) {
        double f = 0.3 + i * 0.3;
        StreetLamp(cr, w * 0.5 - w * 0.55 * f, h * 0.6 + h * 0.4 * f, 70 * u * f, true);
        StreetLamp(cr, w * 0.5 + w * 0.55 * f, h * 0.6 + h * 0.4 * f, 70 * u * f, true);
    }
    Car(cr, w * 0.4, h * 0.86, 40 * u, Hex(0xE8402E), true);
}

void BlacktopHighway(cairo_t* cr, double w, double h)
{
    Rng rng("blacktop highway");
    double u = Unit(w, h);
    Sky(cr, h * 0.5, mood::afternoon);
    Clouds(cr, rng, w, h * 0.05, h * 0.3, 4, 0.55 * u, pal::white);
    Skyline(cr, rng, w, h * 0.5, 20 * u, 60 * u, Hex(0x8A9AB0), Hex(0xE0E8F0), false);
    Hills(cr, w, h, h * 0.54, 2 * u, 80 * u, 0, Hex(0x8AA86A));
    // two carriageways with cars both ways, a crash barrier between them
    Road(cr, w, h, h * 0.6, Hex(0x44464E), true);
    cairo_rectangle(cr, 0, h * 0.78, w, 3 * u);
    SetColor(cr, Hex(0xC8CCD0));
    cairo_fill(cr);
    const Rgb colours[] = {Hex(0xE8402E), Hex(0x2E6AD0), Hex(0xF2C230), Hex(0xF0F0F0), Hex(0x3EA85A)};
    // The loop count has to match the number of colours in the array above. Odd cars drive at
    // 0.76h, above the barrier at 0.78h, and even ones at 0.94h below it. The random shift of up
    // to 8 pixels breaks the even spacing.
    for (int i = 0; i < 5; ++i) Car(cr, w * (0.1 + i * 0.2) + rng.Range(-8, 8), h * (i % 2 ? 0.76 : 0.94), 30 * u, colours[i], false);
    // Post and panel are filled together in green. The white bars come afterwards and stand for
    // lines of text: 22u and 14u long, inside a panel of 30u.
    cairo_rectangle(cr, w * 0.65, h * 0.34, 2 * u, h * 0.26);
    RoundRect(cr, w * 0.6, h * 0.3, 30 * u, 14 * u, 2 * u);
    SetColor(cr, Hex(0x2E7A4A));
    cairo_fill(cr);
    cairo_rectangle(cr, w * 0.6 + 4 * u, h * 0.3 + 5 * u, 22 * u, 2 * u);
    cairo_rectangle(cr, w * 0.6 + 4 * u, h * 0.3 + 9 * u, 14 * u, 2 * u);
    SetColor(cr, pal::white);
    cairo_fill(cr);
}

void BlacktopDiner(cairo_t* cr, double w, double h)
{
    Rng rng("blacktop diner");
    double u = Unit(w, h);
    Sky(cr, h * 0.55, mood::dusk);
    Stars(cr, rng, w, h * 0.3, 20);
    // a chrome diner with a neon sign, cars out front
    double base = h * 0.66;
    RoundRect(cr, w * 0.08, base - 44 * u, w * 0.84, 44 * u, 10 * u);
    // Only y differs between the gradient's ends, so the shading runs straight down. Bright at
    // both edges and darker in the middle, it makes the wall look like polished metal. Creating a
    // pattern leaves the current path alone, so the outline laid before it is still there to fill.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, base - 44 * u, 0, base);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.9, 0.92, 0.95);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 0.62, 0.66, 0.72);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.85, 0.87, 0.9);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_rectangle(cr, w * 0.08, base - 14 * u, w * 0.84, 5 * u);
    SetColor(cr, Hex(0xD83A3A));
    cairo_fill(cr);
    // Windows 12u wide follow each other every 16u, which leaves strips of 4u of the metal wall
    // between them.
    for (double x = w * 0.12; x < w * 0.86; x += 16 * u) {
        cairo_rectangle(cr, x, base - 36 * u, 12 * u, 16 * u);
        SetColor(cr, Hex(0xFFE2A0));
        cairo_fill(cr);
    }
    // The pole's foot is at 44u, the top of the diner. Its upper end at 90u lies behind the sign,
    // which covers 86u to 110u and is painted next.
    cairo_rectangle(cr, w * 0.5 - 1.5 * u, base - 90 * u, 3 * u, 46 * u);
    SetColor(cr, Hex(0x3A3A44));
    cairo_fill(cr);
    RoundRect(cr, w * 0.5 - 26 * u, base - 110 * u, 52 * u, 24 * u, 6 * u);
    SetColor(cr, Hex(0x2A2A40));
    cairo_fill(cr);
    // This width serves the pink frame and the cup alike. Both are stroked rather than filled, so
    // only thin glowing tubes appear on the dark panel.
    cairo_set_line_width(cr, 2.2 * u);
    SetColor(cr, Hex(0xFF5AA0));
    RoundRect(cr, w * 0.5 - 23 * u, base - 107 * u, 46 * u, 18 * u, 5 * u);
    cairo_stroke(cr);
    SetColor(cr, Hex(0x6AE8FF));
    cairo_move_to(cr, w * 0.5 - 14 * u, base - 98 * u);  // a neon coffee cup
    cairo_line_to(cr, w * 0.5 - 12 * u, base - 92 * u);
    cairo_line_to(cr, w * 0.5 + 2 * u, base - 92 * u);
    cairo_line_to(cr, w * 0.5 + 4 * u, base - 98 * u);
    cairo_close_path(cr);
    cairo_arc(cr, w * 0.5 + 6 * u, base - 96 * u, 2.5 * u, -M_PI / 2, M_PI / 2);
    cairo_stroke(cr);
    Road(cr, w, h, base, Hex(0x3A3C44), false);
    // The parking lines follow the road, which would otherwise cover them. Starting 6u below base
    // and as long as the whole forecourt, they run past the bottom and are cut off by the
    // picture's edge.
    for (double f : {0.25, 0.5, 0.75}) {
        cairo_rectangle(cr, w * f, base + 6 * u, 2 * u, h - base);
        SetColor(cr, pal::white, 0.7);
        cairo_fill(cr);
    }
    // The farther car comes first and is smaller, 40u against 44u, so the near one would cover it
    // where they meet.
    Car(cr, w * 0.36, h * 0.86, 40 * u, Hex(0x3AB0B0), true);
    Car(cr, w * 0.78, h * 0.94, 44 * u, Hex(0xE8C040), true);
}

void BlacktopBridgeRoad(cairo_t* cr, double w, double h)
{
    Rng rng("blacktop bridge");
    double u = Unit(w, h);
    Sky(cr, h * 0.5, mood::morning);
    Clouds(cr, rng, w, h * 0.05, h * 0.3, 3, 0.55 * u, pal::white);
    Skyline(cr, rng, w, h * 0.55, 30 * u, 80 * u, Hex(0x9A9EB4), Hex(0xE8ECF4), false);
    Water(cr, rng, w, h, h * 0.56, Hex(0x6A9AC0), Hex(0x3E6A90), pal::white);
    // a road bridge on piers with traffic
    cairo_rectangle(cr, 0, h * 0.66, w, 8 * u);
    SetColor(cr, Hex(0x3E4048));
    cairo_fill(cr);
    // The lighter edge starts exactly where the deck ends, 8u below 0.66h, and the piers start
    // where this edge ends, at 11u. A change to either thickness moves the offsets after it.
    cairo_rectangle(cr, 0, h * 0.66 + 8 * u, w, 3 * u);
    SetColor(cr, Hex(0x8A8E98));
    cairo_fill(cr);
    for (double x = 20 * u; x < w; x += 60 * u) {
        // A pier is given the full height h, more than it needs; the picture's edge cuts it, so it
        // stands in the water at any format.
        cairo_rectangle(cr, x, h * 0.66 + 11 * u, 8 * u, h);
        SetColor(cr, Hex(0x8A8E98));
        cairo_fill(cr);
    }
    // The cars get a height 1u below the deck's top edge, so that they touch the road instead of
    // hovering over it. The hue moves on by 70 per car, from 0 to 280, and so does not repeat.
    for (int i = 0; i < 5; ++i) Car(cr, w * (0.1 + i * 0.2), h * 0.66 + 1 * u, 18 * u, Hsv(i * 70, 0.65, 0.9), false);
    // The boat comes last and lower down, so it passes in front of the piers.
    Boat(cr, w * 0.3, h * 0.9, 20 * u, pal::white, Hex(0xF2C230));
}

}  // namespace

// Terrain pictures follow the cities.
RegisterPictures terrainPictures{
    {2032, kTallW, kTallH, "grass_meadow", GrassMeadowTrain},
    {2033, kWideW, kWideH, "grass_orchard", GrassOrchard},
    {2034, kTallW, kTallH, "grass_lane", GrassLane},
    {2035, kWideW, kWideH, "grass_pasture", GrassCows},
    {2036, kTallW, kTallH, "dirt_road", DirtCanyonRoad},
    {2037, kWideW, kWideH, "dirt_ranch", DirtRanch},
    {2038, kTallW, kTallH, "dirt_badlands", DirtBadlandsTrain},
    {2039, kWideW, kWideH, "dirt_tractor", DirtTractor},
    {2040, kTallW, kTallH, "snow_forest", SnowForestTrain},
    {2041, kWideW, kWideH, "snow_cabin", SnowCabinNight},
    {2042, kTallW, kTallH, "snow_slope", SnowSkiSlope},
    {2043, kBigWideW, kBigWideH, "snow_lake", SnowFrozenLake},
    {2044, kTallW, kTallH, "wheat_harvest", WheatCombine},
    {2045, kWideW, kWideH, "wheat_elevator", WheatElevatorTrain},
    {2046, kTallW, kTallH, "wheat_windmill", WheatWindmillSunset},
    {2047, kBigTallW, kBigTallH, "wheat_bales", WheatHayBales},
    {2048, kTallW, kTallH, "sand_dunes", SandDunes},
    {2049, kWideW, kWideH, "sand_beach", SandBeach},
    {2050, kTallW, kTallH, "sand_castle", SandCastle},
    {2051, kWideW, kWideH, "sand_coast", SandCoast},
    {2052, kTallW, kTallH, "blacktop_street", BlacktopStreetNight},
    {2053, kWideW, kWideH, "blacktop_highway", BlacktopHighway},
    {2054, kTallW, kTallH, "blacktop_diner", BlacktopDiner},
    {2055, kWideW, kWideH, "blacktop_bridge", BlacktopBridgeRoad},
};

}  // namespace assetgen
