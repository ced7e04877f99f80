// Shared pieces of the recipes: text splitting, the city table and the look of boxes and signs.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tools/assetgen/gfx.h"
#include "tools/assetgen/recipes.h"

namespace assetgen {

std::vector<std::string> SplitLines(const std::string& text, char sep = '|');
// Word-wraps text into lines no wider than width at the given size.
std::vector<std::string> Wrap(cairo_t* cr, const std::string& text, double width, double size, Font font);
// Draws wrapped lines centred on cx, starting with the first line's centre at y.
void Paragraph(cairo_t* cr, const std::string& text, double cx, double y, double width, double size, Font font,
               Rgb colour, double lineGap = 1.3);

struct City {
    const char* name;
    int group;  // 1 grass, 2 dirt, 3 snow, 4 wheat, 5 sand, 6 blacktop
};
extern const City kCities[30];
Rgb GroupColour(int group);
void GroupEmblem(cairo_t* cr, int group, double cx, double cy, double size);

// The dialog look: a deep teal body with a warm gold rim; text on it is light.
void DialogBody(cairo_t* cr, double w, double h);
// The sign look: cream enamel with a brick rim.
void SignBody(cairo_t* cr, double x, double y, double w, double h, double r, Rgb rim = pal::brick);
void Shine(cairo_t* cr, double w, double h, double phase);  // a diagonal light band for shimmering frames

// Runs make(i) for every i below count on a few workers (the build machine is shared, so few).
// make answers an empty text, or why it failed: that is printed, and no more work is handed
// out. False when one failed.
bool MakeInParallel(std::size_t count, const std::function<std::string(std::size_t)>& make);

}  // namespace assetgen
