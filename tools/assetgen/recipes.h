// The generator's recipes: image recipes draw one frame into a Cairo context; sound and music
// recipes fill a PCM buffer. Each is looked up by the recipe name of its manifest line.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/assetgen/manifest.h"

namespace assetgen {

using ImageRecipe = void (*)(cairo_t* cr, const Entry& e, int frame, int w, int h);
struct ImageRecipeInfo {
    ImageRecipe draw;
    bool keyed;  // transparent areas become the colour key
};
std::map<std::string, ImageRecipeInfo>& ImageRecipes();

struct Pcm {
    int rate = 22050;
    int channels = 1;
    std::vector<float> samples;  // interleaved, -1..1
};
using SoundRecipe = bool (*)(const Entry& e, Pcm& out);
std::map<std::string, SoundRecipe>& SoundRecipes();

struct RegisterImage {
    RegisterImage(const char* name, ImageRecipe draw, bool keyed = true) { ImageRecipes()[name] = {draw, keyed}; }
};
struct RegisterSound {
    RegisterSound(const char* name, SoundRecipe make) { SoundRecipes()[name] = make; }
};

// Deterministic pseudo-random numbers seeded from a text (a path), so every run draws alike.
class Rng {
public:
    explicit Rng(const std::string& seed);
    explicit Rng(uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t Next();
    double Uniform();  // 0..1
    double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }

private:
    uint64_t m_state;
};
uint32_t Fnv1a(const std::string& text);

}  // namespace assetgen
