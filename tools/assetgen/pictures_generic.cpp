// The pictures that belong to no city and no terrain: trains, stations, farms, lighthouses,
// mountains, lakes, bridges and towns. Each scene is drawn in several lights and compositions;
// odd variants are mirrored.
#include <cmath>

#include "tools/assetgen/pictures.h"

namespace assetgen {
namespace {

// Carries what one scene needs through a single drawing; Draw builds a fresh one on each call and
// passes it by reference. The mood is a reference because some scenes compare its address with
// mood::rain, mood::dusk or mood::winter, so it has to be that very object and a copy would lose
// the effect. The generator lives here by value and moves on as the scene uses it, which means an
// extra random draw in the middle of a scene shifts the random choices that follow it.
struct Look {
    const Mood& mood;
    // Picks colours, engines and layout details within a scene. Odd values also mirror the picture
    // in Draw.
    int variant;
    Rng rng;
    double u;  // one unit: 1 on the short side of 144 pixels
};
using Scene = void (*)(cairo_t* cr, double w, double h, Look& k);

// Wraps a scene as a drawing function for the picture table. The mood is captured by address, not
// copied, so it must outlive the returned function.
PictureDraw Draw(Scene scene, const Mood& m, int variant)
{
    return [scene, &m, variant](cairo_t* cr, double w, double h) {
        // The seed text depends on the variant and the size only: variant 1 at 144 by 200 gives
        // "generic 1 144200.000000". Two scenes with the same variant and size therefore start
        // from the same seed, and one picture at two sizes gets different random details. The unit
        // follows the short side, so a short side of 288 makes it 2.
        Look k{m, variant, Rng("generic " + std::to_string(variant) + " " + std::to_string(w * 1000 + h)), std::min(w, h) / 144.0};
        // Moving by the width first and then flipping maps x to w - x, which keeps the picture on
        // the surface; the other order would push it off to the left. What a scene calls right
        // appears on the left in odd variants.
        if (variant % 2) {
            cairo_translate(cr, w, 0);
            cairo_scale(cr, -1, 1);
        }
        scene(cr, w, h, k);
    };
}

// For things that glow after dark, such as windows and glints on water: a night mood replaces the
// day colour with warm yellow. It is the counterpart of Shade, which darkens what does not glow.
Rgb Lit(const Look& k, Rgb day) { return k.mood.night ? Hex(0xFFD27A) : day; }
// Pulls a colour towards dark blue with weight 0.55, but only when the mood has its night flag
// set. Dusk or evening gets no darkening here unless that flag is set on it.
Rgb Shade(const Look& k, Rgb c) { return k.mood.night ? Mix(c, Hex(0x1A2240), 0.55) : c; }

// The sky of a scene with its sun or moon, stars at night and a few clouds by day.
void Heavens(cairo_t* cr, double w, double horizon, Look& k, double sunX, double sunY)
{
    // The sky goes first because the scenes paint from back to front, and whatever comes later
    // covers it.
    Sky(cr, horizon, k.mood);
    if (k.mood.night) {
        // The number of stars follows the area of the sky in pixels: 300 wide with the horizon at
        // 120 gives 60. They stay in the upper 80 percent, clear of the horizon.
        Stars(cr, k.rng, w, horizon * 0.8, static_cast<int>(w * horizon / 600));
        Moon(cr, sunX, sunY, 8 * k.u);
    } else {
        Sun(cr, sunX, sunY, 10 * k.u, k.mood);
        // One cloud for each full 70 pixels of width plus one, so a narrow picture still has a
        // cloud; 210 wide gives 4. Their white is tinted with the horizon colour to sit in the
        // light of the mood.
        Clouds(cr, k.rng, w, horizon * 0.1, horizon * 0.5, static_cast<int>(w / 70) + 1, 0.55 * k.u,
               Mix(pal::white, k.mood.skyHorizon, 0.25));
    }
}

// Scenes index this with the variant modulo 3, so a change in its length has to be carried into
// those expressions.
const Loco kLocos[] = {Loco::Steam, Loco::Diesel, Loco::Express};
// Nine body colours, indexed modulo 9. The scenes add different offsets to the variant (0, 1, 3,
// 4, 5, 6), so that equal variants of different scenes do not share one train colour.
const uint32_t kBodies[] = {0x2E6E8A, 0xC8432B, 0x3E8A4A, 0x7A4E8C, 0xE0A030, 0x233D4D, 0xB83A5A, 0x2E5A9A, 0x8A5A3A};

void CountryTrain(cairo_t* cr, double w, double h, Look& k)
{
    // Tall pictures put the horizon lower, at 0.6 of the height, while wide and square ones use
    // 0.5.
    double u = k.u, horizon = h * (h > w ? 0.6 : 0.5);
    Heavens(cr, w, horizon, k, w * 0.75, h * 0.2);
    // Depth comes from colour: the far hills are mixed half with haze, the nearer ones are not.
    // The hue of the middle and near ground moves with the variant, the middle one from 95 at
    // variant 0 to 143 at variant 8.
    Rgb far = Shade(k, Mix(Hex(0x9CBF7A), k.mood.haze, 0.5)), mid = Shade(k, Hsv(95 + k.variant * 6, 0.45, 0.7)),
        near = Shade(k, Hsv(100 + k.variant * 5, 0.5, 0.58));
    Hills(cr, w, h, horizon - 6 * u, 10 * u, 45 * u, k.variant * 0.7, far);
    Hills(cr, w, h, horizon + 10 * u, 8 * u, 32 * u, k.variant * 1.3 + 1, mid);
    // The position is drawn before the choice between house and tree, so both branches use the
    // same amount of randomness here. Variants divisible by 3 get houses, and the same variants
    // get the steam engine below.
    for (int i = 0; i < 3; ++i) {
        double x = k.rng.Range(0.1, 0.9) * w;
        if (k.variant % 3 == 0)
            House(cr, x, horizon + 14 * u, 12 * u, Hex(0xF4ECD8), Hex(0xB84A32));
        else
            RoundTree(cr, x, horizon + 16 * u, 16 * u, Darker(mid, 0.2));
    }
    // The ground, the track, the train, its steam and the foreground hill are all placed from this
    // one height, so moving it moves them together.
    double rail = horizon + 30 * u;
    cairo_rectangle(cr, 0, rail - 2 * u, w, h - rail);
    SetColor(cr, near);
    cairo_fill(cr);
    Rails(cr, 0, w, rail, u);
    Loco loco = kLocos[k.variant % 3];
    // The front of the train lands between 0.7 and 0.95 of the width for a random value between 0
    // and 1, leaving room behind it for the carriages.
    double front = w * (0.7 + 0.25 * k.rng.Uniform());
    Train(cr, front, rail, 0.7 * u, loco, Hex(kBodies[k.variant % 9]), w > h ? 3 : 2);
    // The offsets of 20 units back and 36 units up belong to a train drawn at 0.7 units. If that
    // scale changes, these have to change with it or the steam leaves the chimney.
    if (loco == Loco::Steam) Steam(cr, k.rng, front - 20 * u, rail - 36 * u, 0.6 * u, Mix(pal::white, k.mood.haze, 0.3));
    // Drawn after the train so that the foreground overlaps the scene below the track; the trees
    // stand 4 units below the bottom edge, which hides their feet.
    Hills(cr, w, h, rail + 26 * u, 6 * u, 40 * u, k.variant, Darker(near, 0.1));
    Forest(cr, k.rng, w, h + 4 * u, 40 * u, static_cast<int>(w / 45) + 1, Shade(k, Hex(0x3E7A3A)), k.variant % 2 == 0);
    if (!k.mood.night) Flowers(cr, k.rng, w, rail + 20 * u, h, static_cast<int>(w / 6), {Hex(0xF6C445), pal::white, Hex(0xE86A6A)});
}

void Station(cairo_t* cr, double w, double h, Look& k)
{
    // The platform surface at 72 percent of the height; columns, rails, train and people are
    // measured from it.
    double u = k.u, floor = h * 0.72;
    Heavens(cr, w, h * 0.6, k, w * 0.2, h * 0.14);
    Skyline(cr, k.rng, w, h * 0.5, 20 * u, 50 * u, Shade(k, Mix(Hex(0x9AA4B4), k.mood.haze, 0.4)), Lit(k, Hex(0xE8ECF0)),
            k.mood.night);
    // the canopy on iron columns
    Rgb iron = Hex(0x2E5A5E);
    // The canopy runs 2 pixels past both sides so that no soft edge shows at the border of the
    // picture.
    cairo_move_to(cr, -2, h * 0.3);
    cairo_line_to(cr, w + 2, h * 0.3);
    cairo_line_to(cr, w + 2, h * 0.36);
    cairo_line_to(cr, -2, h * 0.36);
    SetColor(cr, iron);
    cairo_fill(cr);
    // Each scallop is 12 units wide and has a radius of 6, so neighbours just touch. As y grows
    // downwards, the arc from 0 to pi is the lower half of the circle and hangs from the canopy.
    for (double x = 4; x < w; x += 12 * u) {  // the scalloped valance
        cairo_arc(cr, x + 6 * u, h * 0.36, 6 * u, 0, M_PI);
        SetColor(cr, Lighter(iron, 0.2));
        cairo_fill(cr);
    }
    // Starting at 0.15 with steps of 0.35 gives columns at 0.15, 0.5 and 0.85 of the width. The
    // middle one stands exactly behind the clock, which is drawn later and covers part of it.
    for (double x = w * 0.15; x < w; x += w * 0.35) {
        cairo_rectangle(cr, x - 2 * u, h * 0.36, 4 * u, floor - h * 0.36);
        SetColor(cr, iron);
        cairo_fill(cr);
    }
    // the clock
    double cx = w * 0.5, cy = h * 0.42, r = 9 * u;
    cairo_rectangle(cr, cx - 1 * u, h * 0.36, 2 * u, cy - h * 0.36);
    SetColor(cr, iron);
    cairo_fill(cr);
    // The gold disc is 2 units larger than the cream one painted over it, and what remains visible
    // is the rim.
    cairo_arc(cr, cx, cy, r + 2 * u, 0, 2 * M_PI);
    SetColor(cr, pal::gold);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    SetColor(cr, pal::cream);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.4 * u);
    SetColor(cr, pal::ink);
    // The angle of the hour hand in radians, clockwise from twelve; the minute hand uses 12 times
    // the angle, so the two agree. Variant 0 has 1.1 radians, about 63 degrees or 2.1 hours, and
    // 13.2 radians for the minute hand, which is two turns and about 36 degrees: 2:06.
    double t = 1.1 + k.variant;
    cairo_move_to(cr, cx, cy);
    // Sine goes to x and minus cosine to y, because zero must point up while y grows downwards.
    // Both hands are collected in one path and stroked together.
    cairo_line_to(cr, cx + std::sin(t) * r * 0.5, cy - std::cos(t) * r * 0.5);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + std::sin(t * 12) * r * 0.8, cy - std::cos(t * 12) * r * 0.8);
    cairo_stroke(cr);
    // the train at the platform, the platform with people and lamps
    Rails(cr, 0, w, floor - 2 * u, u);
    // The rails lie 2 units above the platform edge, and the platform is painted after the train,
    // so it covers whatever hangs below that edge.
    Train(cr, w * 0.9, floor - 2 * u, 0.75 * u, k.variant % 2 ? Loco::Express : Loco::Steam, Hex(kBodies[(k.variant + 3) % 9]), 3);
    cairo_rectangle(cr, 0, floor, w, h - floor);
    VerticalGradient(cr, floor, h, Shade(k, Hex(0xC8B8A0)), Shade(k, Hex(0xA89880)));
    cairo_fill(cr);
    // A yellow strip 3 units deep marks the edge of the platform.
    cairo_rectangle(cr, 0, floor, w, 3 * u);
    SetColor(cr, Hex(0xF2D25A));
    cairo_fill(cr);
    for (int i = 0; i < 4; ++i) {
        // The point is where the feet stand, 14 to 40 units below the platform edge. The head is
        // centred 16 units above it with radius 3, so its lower edge meets the top of the 13 unit
        // body.
        double px = k.rng.Range(0.1, 0.9) * w, py = floor + k.rng.Range(14, 40) * u;
        cairo_arc(cr, px, py - 16 * u, 3 * u, 0, 2 * M_PI);
        RoundRect(cr, px - 4 * u, py - 13 * u, 8 * u, 13 * u, 2 * u);
        SetColor(cr, Hsv(k.rng.Range(0, 360), 0.55, 0.8));
        cairo_fill(cr);
    }
    StreetLamp(cr, w * 0.08, h * 0.98, 50 * u, k.mood.night);
    StreetLamp(cr, w * 0.92, h * 0.98, 50 * u, k.mood.night);
    // The mood is recognised by its address, which works because Draw passes on the original
    // object. The streaks come last so that they fall in front of everything.
    if (&k.mood == &mood::rain) RainStreaks(cr, k.rng, w, h * 0.3, 60);
}

void Viaduct(cairo_t* cr, double w, double h, Look& k)
{
    // The top of the bridge deck; the arches hang from it and the track lies on it.
    double u = k.u, deck = h * 0.46;
    Heavens(cr, w, h * 0.55, k, w * 0.8, h * 0.16);
    Mountains(cr, k.rng, w, h, h * 0.55, h * 0.22, 3, Shade(k, Mix(Hex(0x7A8EA8), k.mood.haze, 0.5)), true);
    Hills(cr, w, h, h * 0.62, 10 * u, 40 * u, k.variant, Shade(k, Hex(0x6E9A56)));
    // Painted before the stonework so that the piers stand in the river instead of being covered
    // by it.
    Water(cr, k.rng, w, h, h * 0.84, Shade(k, Hex(0x6A9AB8)), Shade(k, Hex(0x3E6A88)), Lit(k, pal::white));
    // the stone arches across the valley
    Rgb stone = Shade(k, Hex(0xC8B49A));
    cairo_rectangle(cr, 0, deck, w, 8 * u);
    SetColor(cr, stone);
    cairo_fill(cr);
    double span = 30 * u;
    // Starts up to one span left of the edge, so the arches are cut off at a different place from
    // picture to picture and still cover the whole width.
    for (double x = -k.rng.Range(0, span); x < w; x += span) {
        // One bay is a block with the opening left out of its outline: up the left side, along
        // under the deck, down the right side, then back through the arch. The walls are 4 units
        // on each side, so two neighbouring bays form a pier of 8 units and the opening is 22
        // units wide.
        cairo_move_to(cr, x, h);
        cairo_line_to(cr, x, deck + 8 * u);
        cairo_line_to(cr, x + span, deck + 8 * u);
        cairo_line_to(cr, x + span, h);
        cairo_line_to(cr, x + span - 4 * u, h);
        cairo_line_to(cr, x + span - 4 * u, deck + 8 * u + span * 0.6);
        // Going from 0 to pi in the negative direction passes over the top of the circle; the
        // ordinary arc call would bulge downwards. The centre is 18 units below the beam and the
        // radius is 11, which leaves 7 units of stone above the crown.
        cairo_arc_negative(cr, x + span / 2, deck + 8 * u + span * 0.6, span / 2 - 4 * u, 0, M_PI);
        cairo_line_to(cr, x + 4 * u, h);
        cairo_close_path(cr);
        SetColor(cr, stone);
        cairo_fill(cr);
        // A darker strip over the right wall of the bay gives the pier a shadow side. Its height
        // simply runs past the bottom of the picture.
        cairo_rectangle(cr, x + span - 4 * u, deck + 8 * u, 4 * u, h);
        SetColor(cr, Darker(stone, 0.15));
        cairo_fill(cr);
    }
    Rails(cr, 0, w, deck, u);
    Train(cr, w * 0.85, deck, 0.65 * u, kLocos[(k.variant + 1) % 3], Hex(kBodies[(k.variant + 5) % 9]), 3);
    Forest(cr, k.rng, w, h, 30 * u, static_cast<int>(w / 30), Shade(k, Hex(0x2E5E3A)), true);
}

void LighthouseCoast(cairo_t* cr, double w, double h, Look& k)
{
    double u = k.u, sea = h * 0.58;
    Heavens(cr, w, sea, k, w * 0.22, h * 0.18);
    Water(cr, k.rng, w, h, sea, Shade(k, Hex(0x3E7AA8)), Shade(k, Hex(0x1E4A70)), Lit(k, pal::white));
    // the headland with its lighthouse and keeper's cottage
    Rgb rock = Shade(k, Hex(0x8A7A6A)), turf = Shade(k, Hex(0x6E9A4E));
    // The cliff rises from the bottom edge at 0.45 of the width to its top further right. The foam
    // below follows the edge between the first two points, so the two must be changed together.
    cairo_move_to(cr, w * 0.45, h);
    cairo_line_to(cr, w * 0.5, sea + 10 * u);
    cairo_line_to(cr, w * 0.62, sea - 16 * u);
    cairo_line_to(cr, w + 2, sea - 22 * u);
    cairo_line_to(cr, w + 2, h);
    cairo_close_path(cr);
    SetColor(cr, rock);
    cairo_fill(cr);
    cairo_move_to(cr, w * 0.6, sea - 14 * u);
    cairo_line_to(cr, w * 0.62, sea - 18 * u);
    cairo_line_to(cr, w + 2, sea - 24 * u);
    cairo_line_to(cr, w + 2, sea - 14 * u);
    cairo_close_path(cr);
    SetColor(cr, turf);
    cairo_fill(cr);
    // The foot stands 18 units above the horizon, so that height is all the room the tower has.
    // With 144 by 144 pixels the horizon is at 83.5, the room is 65.5 and the tower gets 62
    // instead of 110; a tall picture has space for the full 110. The last argument is true at
    // night and for the mood::dusk object.
    Lighthouse(cr, w * 0.78, sea - 18 * u, std::min(110 * u, (sea - 18 * u) * 0.95), k.mood.night || &k.mood == &mood::dusk);
    House(cr, w * 0.93, sea - 20 * u, 16 * u, Shade(k, pal::white), Shade(k, Hex(0xC8432B)));
    // foam where the waves meet the foot of the cliff
    for (int i = 0; i < 6; ++i) {
        // The value t goes from 0 to 1 over the six patches, and x goes from 0.5 to 0.45 of the
        // width, which traces the cliff edge down to the bottom of the picture. The 3 units to the
        // left put the foam on the water side.
        double t = i / 5.0, fy = sea + 10 * u + (h - sea - 10 * u) * t, fx = w * (0.5 - 0.05 * t) - 3 * u;
        // The scaling is undone before the fill, but the arc keeps the flattened shape because
        // cairo transforms points as they are added to the path.
        cairo_save(cr);
        cairo_translate(cr, fx, fy);
        cairo_scale(cr, 2.2, 1);
        cairo_arc(cr, 0, 0, 3 * u, 0, 2 * M_PI);
        cairo_restore(cr);
        SetColor(cr, pal::white, 0.55);
        cairo_fill(cr);
    }
    Boat(cr, w * 0.2, sea + 20 * u, 20 * u, Shade(k, pal::white), Shade(k, Hex(0xE8503A)));
    // Only wide pictures have room for a second, more distant boat; it is smaller and closer to
    // the horizon.
    if (w > h) Boat(cr, w * 0.36, sea + 8 * u, 12 * u, Shade(k, pal::white), Shade(k, pal::white));
    for (int i = 0; i < 3; ++i) {  // gulls
        // The right part of the sky is left out because the lighthouse stands there.
        double gx = k.rng.Range(0.1, 0.6) * w, gy = k.rng.Range(0.15, 0.4) * h;
        cairo_set_line_width(cr, 1.2 * u);
        cairo_move_to(cr, gx - 4 * u, gy);
        cairo_curve_to(cr, gx - 2 * u, gy - 3 * u, gx, gy - 2 * u, gx, gy);
        cairo_curve_to(cr, gx, gy - 2 * u, gx + 2 * u, gy - 3 * u, gx + 4 * u, gy);
        SetColor(cr, k.mood.night ? Hex(0xD8DCE8) : Hex(0x3A3A44));
        cairo_stroke(cr);
    }
}

void MountainLake(cairo_t* cr, double w, double h, Look& k)
{
    // The waterline, which also serves as the axis of the reflection.
    double u = k.u, shore = h * 0.56;
    Heavens(cr, w, shore, k, w * 0.3, h * 0.14);
    Rgb rock = Shade(k, Hsv(215 + k.variant * 8, 0.25, 0.62));
    // The clip keeps the mountains from painting below the waterline.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, shore);
    cairo_clip(cr);
    // The copy has to be taken before the mountains are drawn, since that call uses the generator.
    // Starting the reflection from the same state gives it the same peaks.
    Rng peaks = k.rng;
    Mountains(cr, k.rng, w, h, shore, h * 0.34, 3, rock, true);
    cairo_restore(cr);
    // the reflection: the same peaks upside down, faded into the water
    Water(cr, k.rng, w, h, shore, Shade(k, Mix(k.mood.skyHorizon, Hex(0x3E7AA0), 0.5)), Shade(k, Hex(0x1E4A6A)),
          Lit(k, pal::white));
    cairo_save(cr);
    // This clip is set before the flip, so it is in ordinary coordinates and limits the reflection
    // to the water.
    cairo_rectangle(cr, 0, shore, w, h - shore);
    cairo_clip(cr);
    // Together with the flip this maps y to 2 * shore - y: the waterline stays where it is, and a
    // peak 30 above it appears 30 below.
    cairo_translate(cr, 0, 2 * shore);
    cairo_scale(cr, 1, -1);
    // The mountains are first painted into a group and then laid down once at 35 percent. Fading
    // each shape on its own would let overlapping layers show through one another.
    cairo_push_group(cr);
    Mountains(cr, peaks, w, h, shore, h * 0.34, 3, rock, true);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.35);
    cairo_restore(cr);
    // The row of trees stands across the waterline and covers the seam between the mountains and
    // their reflection.
    Forest(cr, k.rng, w, shore + 2 * u, 26 * u, static_cast<int>(w / 16), Shade(k, Hex(0x2E5A44)), true);
    // a canoe, a jetty and a cabin on the near shore
    double jetty = h * 0.78;
    cairo_rectangle(cr, w * 0.55, jetty, w * 0.45, 4 * u);
    SetColor(cr, Shade(k, Hex(0x8A6A4A)));
    cairo_fill(cr);
    // The posts need no colour of their own, as the source set for the planks stays in force after
    // a fill.
    for (double x = w * 0.58; x < w; x += 14 * u) {
        cairo_rectangle(cr, x, jetty, 2 * u, 12 * u);
        cairo_fill(cr);
    }
    cairo_move_to(cr, w * 0.2, h * 0.72);
    cairo_curve_to(cr, w * 0.26, h * 0.74, w * 0.36, h * 0.74, w * 0.42, h * 0.72);
    cairo_line_to(cr, w * 0.2, h * 0.72);
    SetColor(cr, Shade(k, Hex(0xC8432B)));
    cairo_fill(cr);
    Hills(cr, w, h, h * 0.92, 4 * u, 30 * u, k.variant, Shade(k, Hex(0x5E8A48)));
    Pine(cr, w * 0.08, h * 1.0, 70 * u, Shade(k, Hex(0x24503E)));
    House(cr, w * 0.8, h * 0.95, 24 * u, Shade(k, Hex(0x8A5A3A)), Shade(k, Hex(0x5A3A2A)));
}

void Farm(cairo_t* cr, double w, double h, Look& k)
{
    double u = k.u, horizon = h * 0.48;
    Heavens(cr, w, horizon, k, w * 0.78, h * 0.16);
    Hills(cr, w, h, horizon, 8 * u, 60 * u, k.variant, Shade(k, Hex(0x9CB878)));
    // Barn and silo share the foot line at 20 units below the horizon, which is also where the
    // first field begins.
    Barn(cr, w * 0.32, horizon + 20 * u, 56 * u);
    Silo(cr, w * 0.32 + 40 * u, horizon + 20 * u, 16 * u, 60 * u, Shade(k, Hex(0xC8CCD0)));
    Windmill(cr, w * 0.8, horizon + 12 * u, 50 * u, 0.3 + k.variant, Shade(k, Hex(0xE8E0D0)));
    // fields in patches, a fence along the lane
    const Rgb patches[] = {Hex(0x8AB45A), Hex(0xD8B860), Hex(0x6E9A48), Hex(0xB89A5A)};
    // Each field is filled down to the bottom edge and the next one covers all but its upper
    // strip, so no gap can open between the curved borders. The order from far to near is
    // therefore needed, and the variant rotates which colour comes first.
    for (int i = 0; i < 4; ++i) {
        double y0 = horizon + 20 * u + i * (h - horizon) * 0.2;
        cairo_move_to(cr, -2, y0);
        cairo_curve_to(cr, w * 0.3, y0 - 6 * u, w * 0.6, y0 + 6 * u, w + 2, y0 - 2 * u);
        cairo_line_to(cr, w + 2, h);
        cairo_line_to(cr, -2, h);
        cairo_close_path(cr);
        SetColor(cr, Shade(k, patches[(i + k.variant) % 4]));
        cairo_fill(cr);
    }
    SetColor(cr, Shade(k, Hex(0xF2E6CC)));
    // Posts and both rails are gathered into one path and filled once. Under cairo's default
    // winding rule the crossings stay solid.
    for (double x = 4; x < w; x += 14 * u) cairo_rectangle(cr, x, h * 0.8, 2 * u, 14 * u);
    cairo_rectangle(cr, 0, h * 0.82, w, 2 * u);
    cairo_rectangle(cr, 0, h * 0.86, w, 2 * u);
    cairo_fill(cr);
    RoundTree(cr, w * 0.1, h * 0.8, 40 * u, Shade(k, Hex(0x3E7A36)));
    for (int i = 0; i < 5; ++i) {  // hens by the fence
        double x = k.rng.Range(0.3, 0.95) * w, y = h * 0.94;
        cairo_arc(cr, x, y, 3 * u, 0, 2 * M_PI);
        cairo_arc(cr, x + 3 * u, y - 2 * u, 1.8 * u, 0, 2 * M_PI);
        SetColor(cr, Shade(k, pal::white));
        cairo_fill(cr);
    }
}

void SeaSunset(cairo_t* cr, double w, double h, Look& k)
{
    double u = k.u, sea = h * 0.56;
    // Sky and sun are drawn directly instead of through Heavens, because this scene needs a large
    // sun low in the middle whatever the night flag says.
    Sky(cr, sea, k.mood);
    Sun(cr, w * 0.5, sea - 4 * u, 18 * u, k.mood);
    Clouds(cr, k.rng, w, h * 0.1, sea * 0.6, 3, 0.5 * u, Mix(k.mood.sun, pal::white, 0.4), 0.7);
    // The water comes after the sun and covers the part of it that lies below the horizon.
    Water(cr, k.rng, w, h, sea, Mix(k.mood.skyHorizon, Hex(0x3E5A8A), 0.4), Hex(0x2A3A66), k.mood.sun);
    // The band of light is 28 units wide at the horizon and 68 at the bottom edge, widening
    // towards the viewer.
    cairo_move_to(cr, w * 0.5 - 14 * u, sea);  // the sun's path on the water
    cairo_line_to(cr, w * 0.5 + 14 * u, sea);
    cairo_line_to(cr, w * 0.5 + 34 * u, h);
    cairo_line_to(cr, w * 0.5 - 34 * u, h);
    cairo_close_path(cr);
    SetColor(cr, k.mood.sun, 0.22);
    cairo_fill(cr);
    // Lower in the picture means nearer, so size grows with the distance from the horizon: size 12
    // at 8 units, 18 at 20 and 24 at 32.
    for (int i = 0; i < 3; ++i)
        Boat(cr, k.rng.Range(0.1, 0.9) * w, sea + (8 + i * 12) * u, (12 + i * 6) * u, Hex(0x3A2A3A), Hex(0x4A3048));
    // The palm and the beach use fixed dark colours instead of Shade, so they stand as silhouettes
    // against the light in each mood.
    Palm(cr, w * 0.06, h, h * 0.5, 0.15, Hex(0x2A1A26), Hex(0x2A1A2E));
    cairo_move_to(cr, -2, h);
    cairo_curve_to(cr, w * 0.1, h * 0.9, w * 0.3, h * 0.92, w * 0.4, h);
    SetColor(cr, Hex(0x2A1A26));
    cairo_fill(cr);
}

void RiverBridge(cairo_t* cr, double w, double h, Look& k)
{
    double u = k.u, deck = h * 0.55;
    Heavens(cr, w, h * 0.6, k, w * 0.25, h * 0.15);
    Hills(cr, w, h, h * 0.5, 14 * u, 40 * u, k.variant * 1.1, Shade(k, Mix(Hex(0x7A9A6A), k.mood.haze, 0.4)));
    Forest(cr, k.rng, w, h * 0.6, 24 * u, static_cast<int>(w / 14), Shade(k, Hex(0x3E6E42)), k.variant % 2 == 0);
    Water(cr, k.rng, w, h, h * 0.6, Shade(k, Hex(0x5A8AAE)), Shade(k, Hex(0x2E5A7E)), Lit(k, pal::white));
    // The piers are painted over the water and reach past the bottom edge; the near bank drawn at
    // the end covers their lower part.
    cairo_rectangle(cr, w * 0.3, deck, 10 * u, h);
    cairo_rectangle(cr, w * 0.7, deck, 10 * u, h);
    SetColor(cr, Shade(k, Hex(0xB8A890)));
    cairo_fill(cr);
    Rails(cr, 0, w, deck, u);
    // The train goes between the rails and the truss, so that it is seen through the girders.
    Train(cr, w * 0.95, deck, 0.6 * u, kLocos[(k.variant + 2) % 3], Hex(kBodies[(k.variant + 1) % 9]), 3);
    // The bridge runs 4 units past both sides so that its ends stay out of sight. Its hue steps by
    // 60 with the variant, from 10 at variant 0 to 190 at variant 3.
    TrussBridge(cr, -4 * u, w + 4 * u, deck + 4 * u, 30 * u, Shade(k, Hsv(10 + k.variant * 60, 0.5, 0.6)));
    Boat(cr, w * 0.6, h * 0.86, 18 * u, Shade(k, pal::white), Shade(k, Hex(0xF2C230)));
    Hills(cr, w, h, h * 0.98, 6 * u, 30 * u, k.variant, Shade(k, Hex(0x5E8A48)));
}

void Tulips(cairo_t* cr, double w, double h, Look& k)
{
    double u = k.u, horizon = h * 0.5;
    Heavens(cr, w, horizon, k, w * 0.2, h * 0.16);
    // This green ground is what shows as furrows between the bands of flowers.
    cairo_rectangle(cr, 0, horizon - 2 * u, w, h);
    SetColor(cr, Shade(k, Hex(0x7AA858)));
    cairo_fill(cr);
    Windmill(cr, w * 0.7, horizon + 4 * u, 90 * u, 0.2 + k.variant * 0.5, Shade(k, Hex(0x8A5A3E)));
    Windmill(cr, w * 0.25, horizon, 40 * u, 1.0, Shade(k, Mix(Hex(0x8A5A3E), k.mood.haze, 0.5)));
    // rows of tulips in bands of colour towards the mill, green furrows between them
    const Rgb colours[] = {Hex(0xE8402E), Hex(0xF6C445), Hex(0xE86AA0), Hex(0xF28C28), Hex(0xF4F0E8), Hex(0x8A4FC8)};
    const int bands = 14;
    for (int i = 0; i < bands; ++i) {
        // Both values are positions from the middle, between -0.5 and 0.5. Each band fills 0.7 of
        // its share and leaves 0.3 green. For i = 7 they are 0 and 0.05.
        double f0 = (i - bands / 2.0) / bands, f1 = (i + 0.7 - bands / 2.0) / bands;
        // The same fractions are stretched over 40 units at the horizon and over three picture
        // widths at the bottom, which makes the rows converge. The band with i = 7 runs from 0.5
        // to 0.65 of the width at the bottom, and the outer bands leave the picture at the sides.
        cairo_move_to(cr, w * 0.5 + f0 * 40 * u, horizon + 4 * u);
        cairo_line_to(cr, w * 0.5 + f1 * 40 * u, horizon + 4 * u);
        cairo_line_to(cr, w * 0.5 + f1 * w * 3, h);
        cairo_line_to(cr, w * 0.5 + f0 * w * 3, h);
        cairo_close_path(cr);
        Rgb c = Shade(k, colours[(i + k.variant) % 6]);
        // The far end of each band is mixed with haze and reaches its full colour at the bottom
        // edge.
        VerticalGradient(cr, horizon, h, Mix(c, k.mood.haze, 0.3), c);
        cairo_fill(cr);
    }
    for (int i = 0; i < static_cast<int>(w * h / 120); ++i) {  // blooms catching the light up front
        double y = k.rng.Range(h * 0.8, h), x = k.rng.Range(0, w);
        // The radius grows towards the viewer, from 0.32 units at 0.8 of the height to 1.6 at the
        // bottom. Since y starts at 0.8, subtracting 0.75 cannot make it negative.
        cairo_arc(cr, x, y, (y - h * 0.75) / (h * 0.25) * 1.6 * u, 0, 2 * M_PI);
        SetColor(cr, pal::white, 0.25);
        cairo_fill(cr);
    }
}

void Balloons(cairo_t* cr, double w, double h, Look& k)
{
    double u = k.u;
    Heavens(cr, w, h * 0.7, k, w * 0.85, h * 0.12);
    Hills(cr, w, h, h * 0.68, 14 * u, 50 * u, k.variant, Shade(k, Mix(Hex(0x8AA878), k.mood.haze, 0.5)));
    Hills(cr, w, h, h * 0.8, 10 * u, 35 * u, k.variant + 2, Shade(k, Hex(0x6E9A4E)));
    Forest(cr, k.rng, w, h * 0.86, 20 * u, static_cast<int>(w / 18), Shade(k, Hex(0x3E7A3A)), false);
    Hills(cr, w, h, h * 0.94, 4 * u, 45 * u, k.variant + 4, Shade(k, Hex(0x5E8A42)));
    // At least three balloons, and one more for each full 7000 square pixels: 144 by 216 has 31104
    // and gets 7.
    int count = static_cast<int>(w * h / 7000) + 3;
    for (int i = 0; i < count; ++i) {
        double r = k.rng.Range(6, 18) * u;
        Balloon(cr, k.rng.Range(0.1, 0.9) * w, k.rng.Range(0.12, 0.6) * h, r, Hsv(k.rng.Range(0, 360), 0.75, 0.95),
                Hsv(k.rng.Range(0, 360), 0.5, 1.0));
    }
}

void Tunnel(cairo_t* cr, double w, double h, Look& k)
{
    double u = k.u, rail = h * 0.74;
    Heavens(cr, w, h * 0.5, k, w * 0.2, h * 0.14);
    Mountains(cr, k.rng, w, h, h * 0.5, h * 0.3, 2, Shade(k, Mix(Hex(0x8A9AB0), k.mood.haze, 0.4)), true);
    // the rock face with the portal on the right
    Rgb rock = Shade(k, Hex(0x7A6E64));
    cairo_move_to(cr, w * 0.45, h);
    cairo_curve_to(cr, w * 0.5, h * 0.4, w * 0.7, h * 0.3, w + 2, h * 0.32);
    cairo_line_to(cr, w + 2, h);
    cairo_close_path(cr);
    SetColor(cr, rock);
    cairo_fill(cr);
    Forest(cr, k.rng, w * 0.5, h * 0.56, 24 * u, 3, Shade(k, Hex(0x2E5A44)), true);
    double px = w * 0.78, pr = 26 * u;
    // The stone surround is a half circle over a rectangle, 6 units larger than the dark opening
    // painted over it. From pi to 2 pi the arc is the upper half, and both arcs start at 0.8 of
    // the opening's radius above the track.
    cairo_arc(cr, px, rail - pr * 0.8, pr + 6 * u, M_PI, 2 * M_PI);
    cairo_rectangle(cr, px - pr - 6 * u, rail - pr * 0.8, 2 * pr + 12 * u, pr * 0.8);
    SetColor(cr, Shade(k, Hex(0xB8A890)));
    cairo_fill(cr);
    cairo_arc(cr, px, rail - pr * 0.8, pr, M_PI, 2 * M_PI);
    cairo_rectangle(cr, px - pr, rail - pr * 0.8, 2 * pr, pr * 0.8);
    SetColor(cr, Hex(0x1A1614));
    cairo_fill(cr);
    // The ground begins at the track and covers the foot of the rock and of the portal.
    cairo_rectangle(cr, 0, rail, w, h - rail);
    SetColor(cr, Shade(k, Hex(0x7A9A58)));
    cairo_fill(cr);
    Rails(cr, 0, w, rail, u);
    // the train comes out of the portal heading left: drawn mirrored
    cairo_save(cr);
    // Nothing of the train may show beyond the right side of the opening, so the rear of it seems
    // to be still inside the mountain. The clip comes before the flip and is thus in ordinary
    // coordinates.
    cairo_rectangle(cr, 0, 0, px + pr, h);
    cairo_clip(cr);
    // Maps x to 0.25 * w - x: the front, drawn at 0, lands at a quarter of the width, and the
    // carriages behind it extend right towards the portal. Odd variants are flipped once more by
    // Draw and run the other way.
    cairo_translate(cr, w * 0.25, 0);
    cairo_scale(cr, -1, 1);
    Train(cr, 0, rail, 0.7 * u, kLocos[k.variant % 3], Hex(kBodies[(k.variant + 6) % 9]), 3);
    cairo_restore(cr);
    Flowers(cr, k.rng, w, rail + 8 * u, h, static_cast<int>(w / 5), {Hex(0xF6C445), pal::white});
}

void Village(cairo_t* cr, double w, double h, Look& k)
{
    double u = k.u, base = h * 0.66;
    // Snow depends on the mood object or on the variant, so the night picture with variant 3 is a
    // winter scene as well.
    bool winter = &k.mood == &mood::winter || k.variant >= 2;
    Heavens(cr, w, h * 0.6, k, w * 0.8, h * 0.14);
    Hills(cr, w, h, h * 0.56, 10 * u, 50 * u, k.variant, Shade(k, winter ? Hex(0xE0E8F0) : Hex(0x8AAA6A)));
    // a church with its spire and houses around it, windows lit towards night
    double cx = w * 0.5;
    // The body and the tower are filled with one colour set once; the spire sits on the tower 70
    // units above the base.
    cairo_rectangle(cr, cx - 14 * u, base - 40 * u, 28 * u, 40 * u);
    SetColor(cr, Shade(k, Hex(0xF0E8DA)));
    cairo_fill(cr);
    cairo_rectangle(cr, cx - 6 * u, base - 70 * u, 12 * u, 30 * u);
    cairo_fill(cr);
    cairo_move_to(cr, cx - 7 * u, base - 70 * u);
    cairo_line_to(cr, cx, base - 100 * u);
    cairo_line_to(cr, cx + 7 * u, base - 70 * u);
    SetColor(cr, Shade(k, Hex(0x5A6A7A)));
    cairo_fill(cr);
    cairo_rectangle(cr, cx - 3 * u, base - 60 * u, 6 * u, 8 * u);
    cairo_rectangle(cr, cx - 4 * u, base - 30 * u, 8 * u, 14 * u);
    SetColor(cr, Lit(k, Hex(0x6A8AA8)));
    cairo_fill(cr);
    for (int i = 0; i < 6; ++i) {
        // Six places 0.17 of the width apart, each shifted by up to 4 units. Those closer than 20
        // units to the church are skipped: at 144 wide the places at 0.42 and 0.59 are about 12
        // and 13 units away, so both stay empty.
        double x = w * (0.08 + i * 0.17) + k.rng.Range(-4, 4) * u;
        if (std::fabs(x - cx) < 20 * u) continue;
        double s = k.rng.Range(20, 30) * u, y = base + k.rng.Range(0, 16) * u;
        House(cr, x, y, s, Shade(k, Hsv(k.rng.Range(20, 50), 0.25, 0.95)), Shade(k, winter ? pal::white : Hex(0xB84A32)));
        // The windows are placed as fractions of the house size, so they follow it, and they must
        // come after the house or it would cover them.
        if (k.mood.night || &k.mood == &mood::dusk) {
            cairo_rectangle(cr, x - s * 0.32, y - s * 0.42, s * 0.2, s * 0.18);
            cairo_rectangle(cr, x + s * 0.12, y - s * 0.42, s * 0.2, s * 0.18);
            SetColor(cr, Hex(0xFFD27A));
            cairo_fill(cr);
        }
    }
    // The lane starts 18 units below the base, while the houses stand at most 16 below it, so
    // their feet are not cut off.
    cairo_rectangle(cr, 0, base + 18 * u, w, h);
    SetColor(cr, Shade(k, winter ? Hex(0xF4F8FC) : Hex(0x7AA058)));
    cairo_fill(cr);
    Forest(cr, k.rng, w, h, 40 * u, static_cast<int>(w / 40) + 1, Shade(k, Hex(0x2E5A44)), true);
    // a fence along the lane in front, and a snowman in the winter garden
    SetColor(cr, Shade(k, Hex(0xF2E6CC)));
    for (double x = 3 * u; x < w; x += 12 * u) cairo_rectangle(cr, x, base + 34 * u, 2.5 * u, 16 * u);
    cairo_rectangle(cr, 0, base + 38 * u, w, 2 * u);
    cairo_rectangle(cr, 0, base + 44 * u, w, 2 * u);
    cairo_fill(cr);
    if (winter) {
        double mx = w * 0.72, my = h - 28 * u;
        // Each pair is the height offset and the radius of a ball, from the bottom up. The first
        // entry names its type so that the plain braces after it can take the same one. The nose
        // and scarf below use the offsets of the top ball and must follow it.
        for (auto [dy, r] : {std::pair{0.0, 11.0}, {-15.0, 8.0}, {-26.0, 5.5}}) {
            cairo_arc(cr, mx, my + dy * u, r * u, 0, 2 * M_PI);
            SetColor(cr, Shade(k, pal::white));
            cairo_fill(cr);
        }
        cairo_move_to(cr, mx, my - 26 * u);
        cairo_line_to(cr, mx + 7 * u, my - 25 * u);
        cairo_line_to(cr, mx, my - 24 * u);
        SetColor(cr, Hex(0xF28C28));
        cairo_fill(cr);
        cairo_rectangle(cr, mx - 5 * u, my - 21 * u, 10 * u, 2.5 * u);
        SetColor(cr, Hex(0xC8302A));
        cairo_fill(cr);
        // The flakes are drawn last to fall in front of the scene, one for every 600 square
        // pixels.
        Snowfall(cr, k.rng, w, h, static_cast<int>(w * h / 600));
    }
}

void AutumnPath(cairo_t* cr, double w, double h, Look& k)
{
    double u = k.u;
    Heavens(cr, w, h * 0.4, k, w * 0.5, h * 0.12);
    Hills(cr, w, h, h * 0.42, 8 * u, 40 * u, k.variant, Shade(k, Mix(Hex(0xC89A5A), k.mood.haze, 0.4)));
    const Rgb leaves[] = {Hex(0xE07A2E), Hex(0xC8452E), Hex(0xE8B23A), Hex(0xA85A2E), Hex(0xD8963A)};
    for (int row = 0; row < 3; ++row) {
        // The spacing shrinks from 30 to 24 to 18 units, so a picture of 144 by 216 gets 5, 7 and
        // 9 trees. The added 1 keeps the count above zero for the division below.
        int n = static_cast<int>(w / (30 - row * 6) / u) + 1;
        for (int i = 0; i < n; ++i) {
            // Each tree gets its own slot of w / n and a random place in it, which avoids large
            // gaps. The size grows from 24 to 38 to 52 units as the rows come nearer.
            double x = (i + k.rng.Range(0, 1)) * w / n, s = (24 + row * 14) * u;
            // The upper bound 4 is the last index of the five leaf colours and has to follow the
            // length of that list.
            RoundTree(cr, x, h * (0.5 + row * 0.14), s, Shade(k, leaves[k.rng.Int(0, 4)]));
        }
    }
    // The path is painted over the trees, from 0.04 of the width at the far end to 0.45 at the
    // bottom edge.
    cairo_move_to(cr, w * 0.48, h * 0.55);
    cairo_curve_to(cr, w * 0.3, h * 0.7, w * 0.7, h * 0.8, w * 0.35, h);
    cairo_line_to(cr, w * 0.8, h);
    cairo_curve_to(cr, w * 0.95, h * 0.8, w * 0.5, h * 0.7, w * 0.52, h * 0.55);
    SetColor(cr, Shade(k, Hex(0xC8A878)));
    cairo_fill(cr);
    for (int i = 0; i < static_cast<int>(w * h / 500); ++i) {  // fallen leaves
        cairo_arc(cr, k.rng.Range(0, w), k.rng.Range(h * 0.6, h), k.rng.Range(1, 2.5) * u, 0, 2 * M_PI);
        SetColor(cr, Shade(k, leaves[i % 5]), 0.9);
        cairo_fill(cr);
    }
}

void Harbor(cairo_t* cr, double w, double h, Look& k)
{
    double u = k.u, quay = h * 0.62;
    Heavens(cr, w, h * 0.55, k, w * 0.2, h * 0.14);
    Hills(cr, w, h, h * 0.48, 8 * u, 40 * u, k.variant, Shade(k, Mix(Hex(0x7A9A7A), k.mood.haze, 0.5)));
    // warehouses with gables along the quay, a crane
    for (int i = 0; i < 5; ++i) {
        // A warehouse takes 0.18 of the width in steps of 0.2, so a narrow gap remains. The walls
        // alternate between 30 and 40 units in height, with 10 more for the gable.
        double x = w * (0.02 + i * 0.2), bw = w * 0.18, bh = (30 + (i % 2) * 10) * u;
        cairo_move_to(cr, x, quay);
        cairo_line_to(cr, x, quay - bh);
        cairo_line_to(cr, x + bw / 2, quay - bh - 10 * u);
        cairo_line_to(cr, x + bw, quay - bh);
        cairo_line_to(cr, x + bw, quay);
        SetColor(cr, Shade(k, Hsv(10 + i * 40, 0.4, 0.75)));
        cairo_fill(cr);
        // Stopping 6 units before the wall ends keeps the 4 unit window at least 2 units inside
        // it.
        for (double wx = x + 4 * u; wx < x + bw - 6 * u; wx += 8 * u) {
            cairo_rectangle(cr, wx, quay - bh + 8 * u, 4 * u, 6 * u);
            SetColor(cr, Lit(k, Hex(0xE8ECF0)));
            cairo_fill(cr);
        }
    }
    // Mast, jib and hanging rope are one path with a single stroke. It is drawn before the quay
    // edge, which covers the foot of the mast.
    cairo_set_line_width(cr, 2 * u);
    SetColor(cr, Shade(k, Hex(0xE0A030)));
    cairo_move_to(cr, w * 0.85, quay);
    cairo_line_to(cr, w * 0.85, quay - 70 * u);
    cairo_line_to(cr, w * 0.6, quay - 62 * u);
    cairo_move_to(cr, w * 0.64, quay - 62 * u);
    cairo_line_to(cr, w * 0.64, quay - 40 * u);
    cairo_stroke(cr);
    cairo_rectangle(cr, 0, quay, w, 5 * u);
    SetColor(cr, Shade(k, Hex(0x8A7A6A)));
    cairo_fill(cr);
    Water(cr, k.rng, w, h, quay + 5 * u, Shade(k, Hex(0x3E6A8A)), Shade(k, Hex(0x1E3E5A)), Lit(k, pal::white));
    for (int i = 0; i < 3; ++i) {  // fishing boats with cabins
        // The boats grow as they come down the picture: 22, 26 and 30 units in size at 18, 26 and
        // 34 units below the quay.
        double bx = w * (0.2 + i * 0.3), by = quay + (18 + i * 8) * u, s = (22 + i * 4) * u;
        cairo_move_to(cr, bx - s * 0.6, by - s * 0.25);
        cairo_line_to(cr, bx + s * 0.6, by - s * 0.3);
        cairo_line_to(cr, bx + s * 0.45, by);
        cairo_line_to(cr, bx - s * 0.45, by);
        cairo_close_path(cr);
        SetColor(cr, Shade(k, Hsv(i * 120 + 200, 0.6, 0.7)));
        cairo_fill(cr);
        cairo_rectangle(cr, bx - s * 0.2, by - s * 0.55, s * 0.3, s * 0.28);
        SetColor(cr, Shade(k, pal::white));
        cairo_fill(cr);
        // The mast is filled with the white that was set for the cabin.
        cairo_rectangle(cr, bx + s * 0.2, by - s * 0.9, s * 0.04, s * 0.62);
        cairo_fill(cr);
    }
}

void Castle(cairo_t* cr, double w, double h, Look& k)
{
    // The unit is reduced here when the sky is too low for the castle. The highest flag reaches 76
    // + 30 = 106 units above the hilltop, so a limit of top / 110 keeps it in the picture: at 144
    // high the top is 66.2, the unit 0.6 and the flag ends about 2.4 pixels below the upper edge.
    double top = h * 0.46, u = std::min(k.u, top / 110);
    Heavens(cr, w, h * 0.6, k, w * 0.2, h * 0.12);
    Hills(cr, w, h, h * 0.6, 8 * u, 50 * u, k.variant, Shade(k, Mix(Hex(0x8AA878), k.mood.haze, 0.4)));
    // a hill with the castle on top
    cairo_move_to(cr, -2, h);
    cairo_curve_to(cr, w * 0.2, top + 10 * u, w * 0.4, top, w * 0.6, top);
    cairo_curve_to(cr, w * 0.8, top, w * 0.9, top + 20 * u, w + 2, top + 40 * u);
    cairo_line_to(cr, w + 2, h);
    SetColor(cr, Shade(k, Hex(0x6E9A4E)));
    cairo_fill(cr);
    double cx = w * 0.58;
    Rgb stone = Shade(k, Hex(0xC8BCA8)), roof = Shade(k, Hsv(220 + k.variant * 40, 0.5, 0.6));
    cairo_rectangle(cr, cx - 34 * u, top - 30 * u, 68 * u, 32 * u);
    SetColor(cr, stone);
    cairo_fill(cr);
    // Each pair is a tower's offset from the middle and its height in units. Roof, window and flag
    // are all derived from these two, and a taller tower also needs a larger divisor in the unit
    // above.
    for (auto [dx, th] : {std::pair{-34.0, 56.0}, {34.0, 56.0}, {-6.0, 76.0}}) {
        // Two extra units at the foot sink the tower into the hill and hide the seam, as the wall
        // does too.
        cairo_rectangle(cr, cx + (dx - 8) * u, top - th * u, 16 * u, th * u + 2 * u);
        SetColor(cr, stone);
        cairo_fill(cr);
        cairo_move_to(cr, cx + (dx - 10) * u, top - th * u);
        cairo_line_to(cr, cx + dx * u, top - (th + 22) * u);
        cairo_line_to(cr, cx + (dx + 10) * u, top - th * u);
        SetColor(cr, roof);
        cairo_fill(cr);
        cairo_rectangle(cr, cx + (dx - 2) * u, top - (th - 10) * u, 4 * u, 7 * u);
        SetColor(cr, Lit(k, Hex(0x4A4250)));
        cairo_fill(cr);
        cairo_move_to(cr, cx + dx * u, top - (th + 22) * u);
        cairo_line_to(cr, cx + dx * u, top - (th + 30) * u);
        cairo_line_to(cr, cx + (dx + 7) * u, top - (th + 27) * u);
        cairo_line_to(cr, cx + dx * u, top - (th + 24) * u);
        SetColor(cr, Hex(0xE8402E));
        cairo_fill(cr);
    }
    // Blocks of 4 units in steps of 8 leave gaps of the same width and form the battlements on the
    // wall, which ends 30 units above the hilltop.
    for (double bx = cx - 26 * u; bx < cx + 26 * u; bx += 8 * u) {
        cairo_rectangle(cr, bx, top - 34 * u, 4 * u, 4 * u);
        SetColor(cr, stone);
        cairo_fill(cr);
    }
    cairo_arc(cr, cx + 18 * u, top - 8 * u, 6 * u, M_PI, 2 * M_PI);
    cairo_rectangle(cr, cx + 12 * u, top - 8 * u, 12 * u, 10 * u);
    SetColor(cr, Hex(0x5A3A24));
    cairo_fill(cr);
    // The trees use the full picture unit, not the reduced one of the castle, so the foreground
    // keeps its normal scale.
    Forest(cr, k.rng, w, h, 36 * k.u, static_cast<int>(w / 30) + 1, Shade(k, Hex(0x3E7A3A)), false);
}

void Waterfall(cairo_t* cr, double w, double h, Look& k)
{
    double u = k.u, lip = h * 0.38, pool = h * 0.7;
    Heavens(cr, w, h * 0.4, k, w * 0.8, h * 0.1);
    Rgb rock = Shade(k, Hsv(25 + k.variant * 10, 0.2, 0.5));
    // The rock covers the whole width, and the falls are painted over its middle, leaving cliffs
    // on both sides.
    cairo_rectangle(cr, 0, lip - 10 * u, w, pool - lip + 10 * u);
    VerticalGradient(cr, lip, pool, rock, Darker(rock, 0.25));
    cairo_fill(cr);
    Forest(cr, k.rng, w, lip - 6 * u, 30 * u, static_cast<int>(w / 18), Shade(k, Hex(0x2E6A40)), true);
    // the falls: streaks of white between the cliffs
    double x0 = w * 0.36, x1 = w * 0.64;
    cairo_rectangle(cr, x0, lip - 8 * u, x1 - x0, pool - lip + 8 * u);
    VerticalGradient(cr, lip, pool, Hex(0xDDEEFA), Hex(0xA8D0EA));
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.2 * u);
    for (int i = 0; i < 14; ++i) {
        double x = k.rng.Range(x0, x1);
        // Random starts and ends, from 6 units above to 14 below the lip and up to 20 above the
        // pool, keep the streaks from forming straight edges.
        cairo_move_to(cr, x, lip - 6 * u + k.rng.Range(0, 20) * u);
        cairo_line_to(cr, x, pool - k.rng.Range(0, 20) * u);
        SetColor(cr, pal::white, 0.8);
        cairo_stroke(cr);
    }
    // The pool is painted over the foot of the falls; the spray then softens the line where they
    // meet.
    Water(cr, k.rng, w, h, pool, Shade(k, Hex(0x4E9AB8)), Shade(k, Hex(0x2A6A88)), pal::white);
    for (int i = 0; i < 7; ++i) {  // spray
        cairo_arc(cr, k.rng.Range(x0, x1), pool + k.rng.Range(-4, 4) * u, k.rng.Range(5, 10) * u, 0, 2 * M_PI);
        SetColor(cr, pal::white, 0.6);
        cairo_fill(cr);
    }
    if (!k.mood.night) {  // a rainbow in the spray
        for (int b = 0; b < 6; ++b) {
            // The radius shrinks by 3 units per band, equal to the line width, so the six bands
            // touch without overlapping. The hue runs from red outside at 0 to blue inside at 250.
            cairo_arc(cr, w * 0.5, pool + 10 * u, (50 - b * 3) * u, M_PI * 1.1, M_PI * 1.9);
            cairo_set_line_width(cr, 3 * u);
            SetColor(cr, Hsv(b * 50, 0.7, 1.0), 0.35);
            cairo_stroke(cr);
        }
    }
    cairo_move_to(cr, -2, h);
    cairo_line_to(cr, -2, pool + 20 * u);
    cairo_curve_to(cr, w * 0.2, pool + 14 * u, w * 0.3, h * 0.9, w * 0.4, h);
    SetColor(cr, Shade(k, Hex(0x5E8A48)));
    cairo_fill(cr);
    Pine(cr, w * 0.1, h, 60 * u, Shade(k, Hex(0x24503E)));
    RoundTree(cr, w * 0.9, h, 36 * u, Shade(k, Hex(0x3E7A36)));
}

void CanyonLedge(cairo_t* cr, double w, double h, Look& k)
{
    double u = k.u, rail = h * 0.56;
    Heavens(cr, w, h * 0.4, k, w * 0.7, h * 0.14);
    Rgb red = Shade(k, Hsv(12 + k.variant * 6, 0.55, 0.72));
    // A tall picture has space for a single rock only. In the others the left one gets more haze
    // than the right one and seems further away, and both run past the sides.
    if (h > w) {
        Mesa(cr, w * 0.2, w * 0.9, h * 0.5, h * 0.36, Mix(red, k.mood.haze, 0.35));
    } else {
        Mesa(cr, -w * 0.1, w * 0.35, h * 0.5, h * 0.3, Mix(red, k.mood.haze, 0.45));
        Mesa(cr, w * 0.55, w * 1.1, h * 0.52, h * 0.34, Mix(red, k.mood.haze, 0.3));
    }
    // the cliff with the line cut into its side, the river far below
    cairo_rectangle(cr, 0, rail - 4 * u, w, h);
    VerticalGradient(cr, rail, h, red, Darker(red, 0.35));
    cairo_fill(cr);
    for (int i = 0; i < 5; ++i) {
        // Layers in the rock at 14, 30, 46, 62 and 78 units below the track. At 144 high only
        // about 63 units remain there, so the last one falls outside the picture.
        cairo_rectangle(cr, 0, rail + (14 + i * 16) * u, w, 2 * u);
        SetColor(cr, Darker(red, 0.2), 0.5);
        cairo_fill(cr);
    }
    cairo_move_to(cr, w * 0.1, h);
    cairo_curve_to(cr, w * 0.3, h * 0.85, w * 0.6, h * 0.92, w * 0.9, h * 0.82);
    cairo_line_to(cr, w, h * 0.84);
    cairo_line_to(cr, w, h);
    SetColor(cr, Shade(k, Hex(0x3E8AA8)));
    cairo_fill(cr);
    Rails(cr, 0, w, rail, u);
    // On tall pictures the train is smaller and its front is closer to the edge, so that more of
    // it fits into the narrow width.
    Train(cr, w * (h > w ? 0.95 : 0.8), rail, (h > w ? 0.55 : 0.65) * u, kLocos[(k.variant + 1) % 3],
          Hex(kBodies[(k.variant + 4) % 9]), 3);
}

void Vineyard(cairo_t* cr, double w, double h, Look& k)
{
    double u = k.u, horizon = h * 0.46;
    Heavens(cr, w, horizon, k, w * 0.3, h * 0.14);
    Hills(cr, w, h, horizon, 12 * u, 50 * u, k.variant, Shade(k, Mix(Hex(0x9AAA6A), k.mood.haze, 0.4)));
    // a villa with cypresses on the rise
    House(cr, w * 0.7, horizon + 4 * u, 28 * u, Shade(k, Hex(0xF2E0C0)), Shade(k, Hex(0xC86A3A)));
    // A circle of radius 4 stretched 3.5 times gives a cypress 28 units high. It reaches 10 units
    // below the horizon, and the slope painted next covers its foot.
    for (double x : {w * 0.58, w * 0.82, w * 0.86}) {
        cairo_save(cr);
        cairo_translate(cr, x, horizon - 4 * u);
        cairo_scale(cr, 1, 3.5);
        cairo_arc(cr, 0, 0, 4 * u, 0, 2 * M_PI);
        cairo_restore(cr);
        SetColor(cr, Shade(k, Hex(0x2E5A34)));
        cairo_fill(cr);
    }
    cairo_rectangle(cr, 0, horizon + 6 * u, w, h);
    SetColor(cr, Shade(k, Hex(0xB89A6A)));
    cairo_fill(cr);
    // rows of vines sweeping over the slope
    for (int row = 0; row < 10; ++row) {
        // The square of the row spreads the rows like a receding slope: row 1 lies 1.1 percent of
        // the way down past the first row, row 9 lies 89.1 percent. The scale grows along with it
        // from 0.4 to 1.75.
        double y = horizon + 10 * u + row * row * (h - horizon) / 100.0 * 1.1, s = 0.4 + row * 0.15;
        // The bushes are 7 units across in steps of 6, both scaled alike, so they overlap into a
        // closed row at each distance.
        for (double x = -4; x < w + 4; x += 6 * u * s) {
            cairo_arc(cr, x, y, 3.5 * u * s, 0, 2 * M_PI);
            SetColor(cr, Shade(k, Mix(Hex(0x4E8A3A), Hex(0x6EA048), k.rng.Uniform())));
            cairo_fill(cr);
            // Grapes appear in the four nearest rows only, on about three bushes in ten. The row
            // is tested first, so the far rows do not use up a random number for this.
            if (row > 5 && k.rng.Uniform() < 0.3) {
                cairo_arc(cr, x + 1 * u * s, y + 2 * u * s, 1.4 * u * s, 0, 2 * M_PI);
                SetColor(cr, Shade(k, Hex(0x6A3A7A)));
                cairo_fill(cr);
            }
        }
    }
}

void Rainbow(cairo_t* cr, double w, double h, Look& k)
{
    double u = k.u, horizon = h * 0.58;
    // Heavens is not used because it would add a sun or moon; this sky has only grey clouds.
    Sky(cr, horizon, k.mood);
    Clouds(cr, k.rng, w, h * 0.05, h * 0.2, 3, 0.7 * u, Hex(0xB8C0CC));
    for (int b = 0; b < 7; ++b) {
        // The bands are 4 units wide and 4 apart, so they touch. The centre lies 10 units below
        // the horizon, and the hills drawn afterwards hide the ends of the bow where it stays
        // inside the picture.
        cairo_arc(cr, w * 0.5, horizon + 10 * u, std::max(w, h) * 0.45 - b * 4 * u, M_PI, 2 * M_PI);
        cairo_set_line_width(cr, 4 * u);
        SetColor(cr, Hsv(b * 45, 0.75, 1.0), 0.55);
        cairo_stroke(cr);
    }
    Hills(cr, w, h, horizon, 10 * u, 50 * u, k.variant, Hex(0x8ABA6A));
    Hills(cr, w, h, horizon + 30 * u, 8 * u, 35 * u, k.variant + 2, Hex(0x6EA84E));
    House(cr, w * 0.3, horizon + 26 * u, 22 * u, pal::white, Hex(0x3E6A9A));
    RoundTree(cr, w * 0.75, horizon + 40 * u, 40 * u, Hex(0x3E8A3A));
    Flowers(cr, k.rng, w, horizon + 40 * u, h, static_cast<int>(w / 3), {Hex(0xF6C445), pal::white, Hex(0xE86AA0), Hex(0x8A6AE0)});
}

void Fireworks(cairo_t* cr, double w, double h, Look& k)
{
    double u = k.u, shore = h * 0.66;
    // The sky is fixed to the night mood, and the other colours here are fixed too, so the mood
    // given in the table has no effect on this scene.
    Sky(cr, shore, mood::night);
    Stars(cr, k.rng, w, shore * 0.6, 30);
    for (int i = 0; i < 5; ++i) {  // bursts of sparks
        double bx = k.rng.Range(0.15, 0.85) * w, by = k.rng.Range(0.12, 0.45) * h, r = k.rng.Range(14, 26) * u;
        Rgb c = Hsv(k.rng.Range(0, 360), 0.6, 1.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int s = 0; s < 18; ++s) {
            // Eighteen rays 20 degrees apart make a full circle. Adding the burst number in
            // radians turns each one differently, so they do not look like copies.
            double a = s * M_PI / 9 + i;
            cairo_move_to(cr, bx + std::cos(a) * r * 0.3, by + std::sin(a) * r * 0.3);
            cairo_line_to(cr, bx + std::cos(a) * r, by + std::sin(a) * r);
            cairo_set_line_width(cr, 1.4 * u);
            SetColor(cr, c, 0.9);
            cairo_stroke(cr);
            // A spark sits just beyond the tip of its ray, at 1.1 times the radius.
            cairo_arc(cr, bx + std::cos(a) * r * 1.1, by + std::sin(a) * r * 1.1, 1.2 * u, 0, 2 * M_PI);
            SetColor(cr, Lighter(c, 0.5));
            cairo_fill(cr);
        }
    }
    // The houses and the river come after the bursts and cover sparks that reach below the shore.
    Skyline(cr, k.rng, w, shore, 14 * u, 50 * u, Hex(0x1E2646), Hex(0xFFD27A), true);
    Water(cr, k.rng, w, h, shore, Hex(0x1E2A50), Hex(0x0E1630), Hex(0xFFB0D0));
    Boat(cr, w * 0.7, h * 0.86, 20 * u, Hex(0x2A2A40), Hex(0x3A3A58));
}

void CableCar(cairo_t* cr, double w, double h, Look& k)
{
    double u = k.u;
    Heavens(cr, w, h * 0.6, k, w * 0.15, h * 0.12);
    Mountains(cr, k.rng, w, h, h * 0.55, h * 0.4, 2, Shade(k, Hex(0x6A7E98)), true);
    Mountains(cr, k.rng, w, h, h * 0.75, h * 0.2, 3, Shade(k, Hex(0x5E8A5E)), false);
    Forest(cr, k.rng, w, h * 0.8, 26 * u, static_cast<int>(w / 14), Shade(k, Hex(0x2E5A44)), true);
    cairo_rectangle(cr, 0, h * 0.8, w, h);
    SetColor(cr, Shade(k, Hex(0x4E7A48)));
    cairo_fill(cr);
    // a cable across the valley with a red cabin
    cairo_set_line_width(cr, 1 * u);
    SetColor(cr, Hex(0x2E2E36));
    cairo_move_to(cr, -2, h * 0.7);
    cairo_line_to(cr, w + 2, h * 0.2);
    cairo_stroke(cr);
    // The height of the cable at the cabin: the line falls from 0.7 to 0.2 of the height, so at
    // 0.55 of the width it is 0.7 - 0.5 * 0.55 = 0.425. The factor 0.55 stands for the same place
    // as in cx, and both must change together or the cabin leaves the cable.
    double cx = w * 0.55, cy = h * 0.7 - (h * 0.5) * 0.55;
    // The hanger takes over the line width and colour of the cable; the cabin starts where it
    // ends, 10 units down.
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx, cy + 10 * u);
    cairo_stroke(cr);
    RoundRect(cr, cx - 12 * u, cy + 10 * u, 24 * u, 18 * u, 3 * u);
    SetColor(cr, Hex(0xC8302A));
    cairo_fill(cr);
    cairo_rectangle(cr, cx - 9 * u, cy + 13 * u, 18 * u, 7 * u);
    SetColor(cr, Lit(k, Hex(0xBFE0EE)));
    cairo_fill(cr);
    House(cr, w * 0.2, h * 0.94, 24 * u, Shade(k, Hex(0x8A5A3A)), Shade(k, Hex(0xC8432B)));
}

}  // namespace

// Generic pictures: labels name the scene and its light, never a city or a terrain.
RegisterPictures genericPictures{
    {2056, kTallW, kTallH, "train_morning", Draw(CountryTrain, mood::morning, 0)},
    {2057, kWideW, kWideH, "train_noon", Draw(CountryTrain, mood::noon, 1)},
    {2058, kTallW, kTallH, "train_evening", Draw(CountryTrain, mood::evening, 2)},
    {2059, kWideW, kWideH, "train_sunset", Draw(CountryTrain, mood::sunset, 3)},
    {2060, kTallW, kTallH, "train_dusk", Draw(CountryTrain, mood::dusk, 4)},
    {2061, kWideW, kWideH, "train_night", Draw(CountryTrain, mood::night, 5)},
    {2062, kBigTallW, kBigTallH, "train_afternoon", Draw(CountryTrain, mood::afternoon, 6)},
    {2063, kBigWideW, kBigWideH, "train_overcast", Draw(CountryTrain, mood::overcast, 7)},
    {2064, kWideW, kWideH, "train_valley", Draw(CountryTrain, mood::morning, 8)},
    {2065, kTallW, kTallH, "station_morning", Draw(Station, mood::morning, 0)},
    {2066, kWideW, kWideH, "station_evening", Draw(Station, mood::evening, 1)},
    {2067, kTallW, kTallH, "station_night", Draw(Station, mood::night, 2)},
    {2068, kWideW, kWideH, "station_rain", Draw(Station, mood::rain, 3)},
    {2069, kTallW, kTallH, "viaduct_noon", Draw(Viaduct, mood::noon, 0)},
    {2070, kWideW, kWideH, "viaduct_evening", Draw(Viaduct, mood::evening, 1)},
    {2071, kBigWideW, kBigWideH, "viaduct_morning", Draw(Viaduct, mood::morning, 2)},
    {2072, kWideW, kWideH, "viaduct_dusk", Draw(Viaduct, mood::dusk, 3)},
    {2073, kTallW, kTallH, "lighthouse_dusk", Draw(LighthouseCoast, mood::dusk, 0)},
    {2074, kWideW, kWideH, "lighthouse_noon", Draw(LighthouseCoast, mood::noon, 1)},
    {2075, kTallW, kTallH, "lighthouse_night", Draw(LighthouseCoast, mood::night, 2)},
    {2076, kWideW, kWideH, "lighthouse_morning", Draw(LighthouseCoast, mood::morning, 3)},
    {2077, kBigTallW, kBigTallH, "lighthouse_sunset", Draw(LighthouseCoast, mood::sunset, 4)},
    {2078, kTallW, kTallH, "lake_morning", Draw(MountainLake, mood::morning, 0)},
    {2079, kWideW, kWideH, "lake_noon", Draw(MountainLake, mood::noon, 1)},
    {2080, kTallW, kTallH, "lake_evening", Draw(MountainLake, mood::evening, 2)},
    {2081, kWideW, kWideH, "lake_night", Draw(MountainLake, mood::night, 3)},
    {2082, kBigWideW, kBigWideH, "lake_sunset", Draw(MountainLake, mood::sunset, 4)},
    {2083, kTallW, kTallH, "farm_morning", Draw(Farm, mood::morning, 0)},
    {2084, kWideW, kWideH, "farm_afternoon", Draw(Farm, mood::afternoon, 1)},
    {2085, kTallW, kTallH, "farm_evening", Draw(Farm, mood::evening, 2)},
    {2086, kWideW, kWideH, "farm_overcast", Draw(Farm, mood::overcast, 3)},
    {2087, kTallW, kTallH, "seaside_sunset", Draw(SeaSunset, mood::sunset, 0)},
    {2088, kWideW, kWideH, "seaside_evening", Draw(SeaSunset, mood::evening, 1)},
    {2089, kTallW, kTallH, "seaside_dusk", Draw(SeaSunset, mood::dusk, 2)},
    {2090, kWideW, kWideH, "seaside_glow", Draw(SeaSunset, mood::sunset, 3)},
    {2091, kTallW, kTallH, "bridge_noon", Draw(RiverBridge, mood::noon, 0)},
    {2092, kWideW, kWideH, "bridge_evening", Draw(RiverBridge, mood::evening, 1)},
    {2093, kBigWideW, kBigWideH, "bridge_night", Draw(RiverBridge, mood::night, 2)},
    {2094, kWideW, kWideH, "bridge_morning", Draw(RiverBridge, mood::morning, 3)},
    {2095, kTallW, kTallH, "tulips_morning", Draw(Tulips, mood::morning, 0)},
    {2096, kWideW, kWideH, "tulips_noon", Draw(Tulips, mood::noon, 1)},
    {2097, kBigTallW, kBigTallH, "tulips_evening", Draw(Tulips, mood::evening, 2)},
    {2098, kTallW, kTallH, "balloons_morning", Draw(Balloons, mood::morning, 0)},
    {2099, kWideW, kWideH, "balloons_noon", Draw(Balloons, mood::noon, 1)},
    {2100, kTallW, kTallH, "balloons_evening", Draw(Balloons, mood::evening, 2)},
    {2101, kWideW, kWideH, "tunnel_noon", Draw(Tunnel, mood::noon, 0)},
    {2102, kTallW, kTallH, "tunnel_evening", Draw(Tunnel, mood::evening, 1)},
    {2103, kWideW, kWideH, "tunnel_morning", Draw(Tunnel, mood::morning, 2)},
    {2104, kTallW, kTallH, "village_afternoon", Draw(Village, mood::afternoon, 0)},
    {2105, kWideW, kWideH, "village_dusk", Draw(Village, mood::dusk, 1)},
    {2106, kTallW, kTallH, "village_winter", Draw(Village, mood::winter, 2)},
    {2107, kWideW, kWideH, "village_night", Draw(Village, mood::night, 3)},
    {2108, kTallW, kTallH, "autumn_morning", Draw(AutumnPath, mood::morning, 0)},
    {2109, kWideW, kWideH, "autumn_afternoon", Draw(AutumnPath, mood::afternoon, 1)},
    {2110, kBigTallW, kBigTallH, "autumn_evening", Draw(AutumnPath, mood::evening, 2)},
    {2111, kTallW, kTallH, "harbor_morning", Draw(Harbor, mood::morning, 0)},
    {2112, kWideW, kWideH, "harbor_evening", Draw(Harbor, mood::evening, 1)},
    {2113, kTallW, kTallH, "harbor_night", Draw(Harbor, mood::night, 2)},
    {2114, kWideW, kWideH, "castle_noon", Draw(Castle, mood::noon, 0)},
    {2115, kTallW, kTallH, "castle_sunset", Draw(Castle, mood::sunset, 1)},
    {2116, kBigWideW, kBigWideH, "castle_morning", Draw(Castle, mood::morning, 2)},
    {2117, kTallW, kTallH, "waterfall_noon", Draw(Waterfall, mood::noon, 0)},
    {2118, kWideW, kWideH, "waterfall_morning", Draw(Waterfall, mood::morning, 1)},
    {2119, kTallW, kTallH, "waterfall_afternoon", Draw(Waterfall, mood::afternoon, 2)},
    {2120, kWideW, kWideH, "canyon_noon", Draw(CanyonLedge, mood::desert, 0)},
    {2121, kTallW, kTallH, "canyon_sunset", Draw(CanyonLedge, mood::sunset, 1)},
    {2122, kWideW, kWideH, "canyon_evening", Draw(CanyonLedge, mood::evening, 2)},
    {2123, kTallW, kTallH, "vineyard_afternoon", Draw(Vineyard, mood::afternoon, 0)},
    {2124, kWideW, kWideH, "vineyard_evening", Draw(Vineyard, mood::evening, 1)},
    {2125, kTallW, kTallH, "vineyard_morning", Draw(Vineyard, mood::morning, 2)},
    {2126, kWideW, kWideH, "rainbow_meadow", Draw(Rainbow, mood::overcast, 0)},
    {2127, kTallW, kTallH, "rainbow_hills", Draw(Rainbow, mood::rain, 1)},
    {2128, kWideW, kWideH, "fireworks_river", Draw(Fireworks, mood::night, 0)},
    {2129, kBigTallW, kBigTallH, "fireworks_town", Draw(Fireworks, mood::night, 1)},
    {2130, kWideW, kWideH, "cablecar_noon", Draw(CableCar, mood::noon, 0)},
    {2131, kTallW, kTallH, "cablecar_evening", Draw(CableCar, mood::evening, 1)},
};

}  // namespace assetgen
