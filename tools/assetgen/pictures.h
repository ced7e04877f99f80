// The built-in car pictures: each one is drawn by a scene of reusable pieces (skies, hills,
// trees, buildings, water, trains) and written as JPEG 2000 "NNNN_label.jp2". A label names
// the city or terrain the picture belongs to with the texts the game searches picture names for.
#pragma once

#include <cairo.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/assetgen/gfx.h"
#include "tools/assetgen/recipes.h"

namespace assetgen {

using PictureDraw = std::function<void(cairo_t* cr, double w, double h)>;
struct PictureRecipe {
    int index;
    int width, height;
    std::string label;
    PictureDraw draw;
};
std::vector<PictureRecipe>& PictureRecipes();
struct RegisterPictures {
    RegisterPictures(std::initializer_list<PictureRecipe> pictures);
};

// The car sizes.
constexpr int kTallW = 144, kTallH = 288, kWideW = 288, kWideH = 144;
constexpr int kBigTallW = 240, kBigTallH = 288, kBigWideW = 288, kBigWideH = 240;

// --- the pieces ------------------------------------------------------------------------------

// The light of a scene: sky from top to horizon, the sun (or moon) colour, the haze that
// distant layers fade into, and whether lit windows and stars show.
struct Mood {
    Rgb skyTop, skyHorizon, sun, haze;
    bool night;
};
namespace mood {
extern const Mood morning, noon, afternoon, evening, sunset, dusk, night, overcast, rain, winter, desert;
}

void Sky(cairo_t* cr, double horizon, const Mood& m);  // paints the whole picture
void Sun(cairo_t* cr, double x, double y, double r, const Mood& m);
void Moon(cairo_t* cr, double x, double y, double r);
void Stars(cairo_t* cr, Rng& rng, double w, double h, int count);
void Clouds(cairo_t* cr, Rng& rng, double w, double y0, double y1, int count, double scale, Rgb colour,
            double alpha = 0.85);
void RainStreaks(cairo_t* cr, Rng& rng, double w, double h, int count);
void Snowfall(cairo_t* cr, Rng& rng, double w, double h, int count);

// A layer that fills from a wavy ridge line down to y = h.
void Hills(cairo_t* cr, double w, double h, double base, double amp, double wave, double phase, Rgb colour);
// Jagged peaks, snow-capped when cap is set: count peaks spread over the width.
void Mountains(cairo_t* cr, Rng& rng, double w, double h, double base, double height, int count, Rgb colour,
               bool cap);
void Mesa(cairo_t* cr, double x0, double x1, double base, double top, Rgb colour);
void Dunes(cairo_t* cr, double w, double h, double base, double amp, double phase, Rgb light, Rgb shade);
// Water from y0 to h, with sparkle lines in the light colour.
void Water(cairo_t* cr, Rng& rng, double w, double h, double y0, Rgb top, Rgb bottom, Rgb sparkle);
void Field(cairo_t* cr, double w, double h, double y0, Rgb a, Rgb b, int rows);  // furrows towards a vanishing point

void Pine(cairo_t* cr, double x, double base, double height, Rgb colour);
void RoundTree(cairo_t* cr, double x, double base, double size, Rgb colour);
void Palm(cairo_t* cr, double x, double base, double height, double lean, Rgb trunk, Rgb leaves);
void Cactus(cairo_t* cr, double x, double base, double height, Rgb colour);
void Forest(cairo_t* cr, Rng& rng, double w, double base, double height, int count, Rgb colour, bool pines);

// A block building with rows of windows, lit at night.
void Building(cairo_t* cr, Rng& rng, double x, double base, double bw, double bh, Rgb colour, Rgb window,
              bool lit);
// A band of buildings across the width, heights between lo and hi.
void Skyline(cairo_t* cr, Rng& rng, double w, double base, double lo, double hi, Rgb colour, Rgb window, bool lit);
void House(cairo_t* cr, double x, double base, double size, Rgb wall, Rgb roof);
void Barn(cairo_t* cr, double x, double base, double size);
void Windmill(cairo_t* cr, double x, double base, double size, double turn, Rgb colour);
void Lighthouse(cairo_t* cr, double x, double base, double height, bool beam);
void Silo(cairo_t* cr, double x, double base, double bw, double bh, Rgb colour);
// Fills the current path as a round body lit from the left (a silo, a dome, a glass tower).
void RoundShade(cairo_t* cr, double x0, double x1, Rgb colour);

// A domed state house: wings with columns, a drum and a dome with a lantern.
void Capitol(cairo_t* cr, double x, double base, double size, Rgb wall, Rgb dome);
void Obelisk(cairo_t* cr, double x, double base, double width, double height, Rgb colour);
void Flowers(cairo_t* cr, Rng& rng, double w, double y0, double y1, int count, const std::vector<Rgb>& colours);
void FerrisWheel(cairo_t* cr, double x, double y, double r, Rgb frame, double turn);
void Balloon(cairo_t* cr, double x, double y, double r, Rgb a, Rgb b);
void StreetLamp(cairo_t* cr, double x, double base, double height, bool lit);
void Car(cairo_t* cr, double x, double base, double size, Rgb colour, bool lights);

void Rails(cairo_t* cr, double x0, double x1, double y, double scale);
// A side view of a train heading right from x (the front), scale 1 is about 200 px long.
enum class Loco { Steam, Diesel, Express };
void Train(cairo_t* cr, double front, double rail, double scale, Loco kind, Rgb body, int cars);
void Steam(cairo_t* cr, Rng& rng, double x, double y, double scale, Rgb colour);
void TrussBridge(cairo_t* cr, double x0, double x1, double deck, double height, Rgb colour);
void Road(cairo_t* cr, double w, double h, double y0, Rgb asphalt, bool dashed);
void Boat(cairo_t* cr, double x, double waterline, double size, Rgb hull, Rgb sail);

}  // namespace assetgen
