// The game's music: short pieces composed from a chord progression, a melody drawn from the
// chords, a bass line, soft drums and pads. Every track is a whole number of bars and notes
// that ring past the end continue at the start, so the track loops without a seam.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/recipes.h"
#include "tools/assetgen/synth.h"

namespace assetgen {
namespace {

constexpr int kRate = 22050;

struct Style {
    const char* name;
    double bpm;
    int root;               // MIDI note of the key's tonic
    bool minor;
    int bars;
    int progression[8];     // scale degrees 1..7, one chord per bar, repeated
    int chords;
    double swing;           // 0 straight
    int drums;              // 0 none, 1 light, 2 full
    const char* lead;       // voice of the melody
    bool loops;             // played looped (tails wrap to the start) or once (the end fades)
};

const Style kStyles[] = {
    // the title theme is replayed every 36 s, so it ends before that
    {"title", 100, 60, false, 14, {1, 6, 4, 5, 1, 6, 2, 1}, 8, 0.0, 1, "bell", false},
    {"play1", 112, 67, false, 20, {1, 5, 6, 4}, 4, 0.1, 2, "pluck", true},
    {"play2", 96, 65, false, 16, {2, 5, 1, 6, 2, 5, 1, 1}, 8, 0.15, 1, "bell", true},
    {"play3", 120, 62, false, 24, {1, 4, 1, 5, 6, 4, 5, 5}, 8, 0.0, 2, "pluck", true},
    {"play4", 104, 57, true, 18, {1, 6, 3, 7, 1, 4, 5, 5}, 8, 0.1, 2, "bell", true},
    {"bonus", 132, 64, false, 24, {1, 4, 5, 4}, 4, 0.0, 2, "square", true},
};

struct Track {
    std::vector<float> left, right;
    size_t n;
    bool loops;
    Track(size_t frames, bool loop) : left(frames, 0), right(frames, 0), n(frames), loops(loop) {}
    // adds a sample; past the end it wraps to the start (a seamless loop) or is dropped
    void Add(size_t i, double v, double pan)
    {
        if (i >= n && !loops) return;
        i %= n;
        left[i] += static_cast<float>(v * (1 - pan) * 0.5 * 2);
        right[i] += static_cast<float>(v * (1 + pan) * 0.5 * 2);
    }
};

int ScaleNote(int root, bool minor, int degree)  // degree 1 = tonic, may exceed 7
{
    static const int major[7] = {0, 2, 4, 5, 7, 9, 11}, natural[7] = {0, 2, 3, 5, 7, 8, 10};
    int d = degree - 1, octave = d >= 0 ? d / 7 : (d - 6) / 7;
    int step = d - octave * 7;
    return root + octave * 12 + (minor ? natural : major)[step];
}
double Hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

void Note(Track& tr, double start, double len, double f, const char* voice, double gain, double pan)
{
    size_t s0 = static_cast<size_t>(start * kRate), count = static_cast<size_t>((len + 0.4) * kRate);
    for (size_t j = 0; j < count; ++j) {
        double t = static_cast<double>(j) / kRate;
        double v;
        if (std::string(voice) == "pad") {
            double env = std::min(1.0, t / 0.25) * std::clamp((len + 0.3 - t) / 0.4, 0.0, 1.0);
            v = env * (std::sin(2 * M_PI * f * t) + 0.3 * std::sin(2 * M_PI * f * 2.003 * t)) * 0.5;
        } else if (std::string(voice) == "bass") {
            double env = std::min(1.0, t / 0.01) * std::exp(-t * 2.2) * std::clamp((len - t) / 0.05 + 1, 0.0, 1.0);
            v = env * (std::sin(2 * M_PI * f * t) + 0.35 * std::sin(4 * M_PI * f * t) + 0.1 * std::sin(6 * M_PI * f * t));
        } else {
            v = Voice(voice, f, t, len + 0.25);
        }
        tr.Add(s0 + j, v * gain, pan);
    }
}

void Drum(Track& tr, double start, int kind, double gain, Noise& noise)
{
    size_t s0 = static_cast<size_t>(start * kRate);
    StateVariable filter;
    double len = kind == 0 ? 0.3 : kind == 1 ? 0.18 : 0.05;
    for (size_t j = 0; j < static_cast<size_t>(len * kRate); ++j) {
        double t = static_cast<double>(j) / kRate, v;
        if (kind == 0)  // kick
            v = std::sin(2 * M_PI * (50 + 80 * std::exp(-t * 30)) * t) * std::exp(-t * 9);
        else if (kind == 1)  // snare, soft
            v = filter.Band(noise.Next(), 1900, 0.9, kRate) * std::exp(-t * 22) * 1.4 +
                std::sin(2 * M_PI * 190 * t) * std::exp(-t * 30) * 0.4;
        else  // closed hat
            v = filter.High(noise.Next(), 7000, kRate) * std::exp(-t * 70) * 0.6;
        tr.Add(s0 + j, v * gain, kind == 2 ? 0.3 : 0.0);
    }
}

bool Song(const Entry& e, Pcm& pcm)
{
    const Style* st = nullptr;
    for (const Style& s : kStyles)
        if (e.Arg("style") == s.name) st = &s;
    if (!st) return false;
    double beat = 60.0 / st->bpm, bar = beat * 4;
    size_t frames = static_cast<size_t>(std::llround(st->bars * bar * kRate));
    Track tr(frames, st->loops);
    Noise noise(Fnv1a(e.path) | 1);
    for (int b = 0; b < st->bars; ++b) {
        int degree = st->progression[b % st->chords];
        double t0 = b * bar;
        // pads: the triad, held for the bar
        for (int k = 0; k < 3; ++k)
            Note(tr, t0, bar * 0.95, Hz(ScaleNote(st->root, st->minor, degree + 2 * k)), "pad", 0.07, k - 1.0);
        // bass: root on 1 and 3, fifth on the off-beat pickup
        Note(tr, t0, beat * 1.5, Hz(ScaleNote(st->root - 24, st->minor, degree)), "bass", 0.32, 0);
        Note(tr, t0 + 2 * beat, beat * 1.2, Hz(ScaleNote(st->root - 24, st->minor, degree)), "bass", 0.28, 0);
        Note(tr, t0 + 3.5 * beat, beat * 0.4, Hz(ScaleNote(st->root - 24, st->minor, degree + 4)), "bass", 0.2, 0);
        // melody: a walk over the chord's tones on the beats with passing steps between;
        // sections go A A' B A, and a section's bar repeats its melody wherever its chord does
        int section = (b / 4) % 4, kind = section == 2 ? 1 : 0;
        int barInPhrase = b % 4;
        Rng walk(std::string(st->name) + char('A' + kind) + char('0' + barInPhrase) + char('0' + degree) +
                 (section == 1 && barInPhrase == 3 ? "v" : ""));
        int cur = kind ? 8 : 5;
        for (int i = 0; i < 8; ++i) {
            bool rest = (i == 7 && barInPhrase % 2 == 1) || (walk.Int(0, 9) == 0 && i % 2 == 1);
            if (rest) continue;
            if (i % 2 == 0) {  // on the beat: the chord tone nearest to a small step away
                int target = cur + walk.Int(-2, 2), best = cur, bestDist = 99;
                for (int d = 3; d <= 13; ++d) {
                    int rel = ((d - degree) % 7 + 7) % 7;
                    if (rel != 0 && rel != 2 && rel != 4) continue;
                    if (std::abs(d - target) < bestDist) bestDist = std::abs(d - target), best = d;
                }
                cur = best;
            } else {  // between the beats: a passing step
                cur = std::clamp(cur + (walk.Int(0, 1) ? 1 : -1), 3, 13);
            }
            double swing = (i % 2) ? st->swing * beat * 0.5 : 0;
            double len = (i % 2 == 0 && walk.Int(0, 2) == 0) ? beat : beat * 0.5;
            Note(tr, t0 + i * beat * 0.5 + swing, len, Hz(ScaleNote(st->root, st->minor, cur)), st->lead,
                 0.17, 0.25);
        }
        // drums
        if (st->drums > 0) {
            for (int q = 0; q < 4; ++q) {
                if (q == 0 || (st->drums > 1 && q == 2)) Drum(tr, t0 + q * beat, 0, 0.5, noise);
                if (q == 1 || q == 3) Drum(tr, t0 + q * beat, 1, st->drums > 1 ? 0.22 : 0.12, noise);
                Drum(tr, t0 + q * beat, 2, 0.1, noise);
                if (st->drums > 1) Drum(tr, t0 + q * beat + beat / 2 + (st->swing * beat * 0.5), 2, 0.07, noise);
            }
        }
    }
    // gentle limiting and level
    float peak = 0;
    for (size_t i = 0; i < frames; ++i) peak = std::max({peak, std::fabs(tr.left[i]), std::fabs(tr.right[i])});
    pcm.rate = kRate;
    pcm.channels = 2;
    pcm.samples.resize(frames * 2);
    size_t fade = st->loops ? 0 : static_cast<size_t>(2 * beat * kRate);
    for (size_t i = 0; i < frames; ++i) {
        double g = i + fade >= frames ? static_cast<double>(frames - i) / (fade + 1) : 1.0;
        pcm.samples[2 * i] = static_cast<float>(std::tanh(tr.left[i] / peak * 1.2) * 0.75 * g);
        pcm.samples[2 * i + 1] = static_cast<float>(std::tanh(tr.right[i] / peak * 1.2) * 0.75 * g);
    }
    return true;
}
RegisterSound song("song", Song);

}  // namespace
}  // namespace assetgen
