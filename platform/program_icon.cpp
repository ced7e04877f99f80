#include "platform/program_icon.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The drawing is on a grid of 32 units, whatever the size.
constexpr double kGrid = 32;
constexpr int kSamples = 8;  // per pixel and axis

struct Colour {
    double r, g, b;
};

constexpr Colour Hex(std::uint32_t rgb)
{
    return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0};
}

Colour Mix(Colour a, Colour b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

constexpr Colour kBody = Hex(0xF2A03A), kRim = Hex(0x7A3410), kCells = Hex(0xB85C1E);
constexpr Colour kChassis = Hex(0x3A3A3A), kWheel = Hex(0x2A2A2A), kHub = Hex(0xC8C8C8);

// Signed distance from a rounded rectangle's edge: below 0 inside.
double RoundRectDistance(double x, double y, double left, double top, double width, double height, double radius)
{
    const double qx = std::fabs(x - (left + width / 2)) - (width / 2 - radius);
    const double qy = std::fabs(y - (top + height / 2)) - (height / 2 - radius);
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

// What covers one point of the grid, painted back to front; false where nothing does.
bool ColourAt(double x, double y, Colour& colour)
{
    bool covered = false;
    const double box = RoundRectDistance(x, y, 3.5, 6.5, 25, 17, 1.6);
    if (box <= 0) {
        // a slightly lighter top, then the grid of cargo cells: four columns of three
        colour = Mix(Mix(kBody, {1, 1, 1}, 0.25), kBody, std::clamp((y - 6.5) / 17, 0.0, 1.0));
        for (int column = 1; column < 4; ++column)
            if (std::fabs(x - (3.5 + column * 25 / 4.0)) <= 0.45)
                colour = kCells;
        for (int row = 1; row < 3; ++row)
            if (std::fabs(y - (6.5 + row * 17 / 3.0)) <= 0.45)
                colour = kCells;
        covered = true;
    }
    if (std::fabs(box) <= 0.6) {
        colour = kRim;
        covered = true;
    }
    if (RoundRectDistance(x, y, 5, 23.6, 22, 1.4, 0.5) <= 0) {
        colour = kChassis;
        covered = true;
    }
    for (double cx : {9.5, 22.5}) {
        const double d = std::hypot(x - cx, y - 26.3);
        if (d <= 3.5) {
            colour = d <= 1.4 ? kHub : kWheel;
            covered = true;
        }
    }
    return covered;
}

std::uint32_t Channel(double value) { return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); }

}  // namespace

std::vector<std::uint32_t> DrawProgramIcon(int size)
{
    if (size < 1 || size > 1024)
        return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    const double unit = kGrid / size;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            Colour sum{0, 0, 0};
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    Colour c{};
                    if (ColourAt((px + (sx + 0.5) / kSamples) * unit, (py + (sy + 0.5) / kSamples) * unit, c)) {
                        sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                        ++hits;
                    }
                }
            }
            if (hits == 0)
                continue;
            const std::uint32_t alpha = Channel(static_cast<double>(hits) / (kSamples * kSamples));
            pixels[static_cast<std::size_t>(py) * size + px] =
                alpha << 24 | Channel(sum.r / hits) << 16 | Channel(sum.g / hits) << 8 | Channel(sum.b / hits);
        }
    }
    return pixels;
}

}  // namespace platform
