// Sound effects, synthesised: clicks, blips, chimes, whooshes, thumps, a train whistle, brakes,
// chuffs, rolling wheels, a soft explosion, and the logo's drums and cymbal.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "tools/assetgen/recipes.h"
#include "tools/assetgen/synth.h"

namespace assetgen {

// Turns a note name into equal-tempered Hz by way of a semitone number in which A4 is 69. For "C5"
// the base is 0, so the number is (5 + 1) * 12 + 0 = 72 and the result 440 * 2^(3/12), about
// 523.25. The letter must be a capital A to G; an empty name or another first letter, as in
// "rest", yields 0, which Notes takes as silence.
double NoteFrequency(const std::string& note)
{
    // Semitones above C within one octave. The table starts at A, so A and B hold 9 and 11 and the
    // count restarts at C.
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (note.empty() || note[0] < 'A' || note[0] > 'G') return 0;
    int semitone = base[note[0] - 'A'];
    size_t i = 1;
    if (i < note.size() && note[i] == '#') ++semitone, ++i;
    if (i < note.size() && note[i] == 'b') --semitone, ++i;
    // A name without an octave digit lands in octave 4: "Bb" gives 11 - 1 = 10, then 60 + 10 = 70,
    // the same pitch as "A#4".
    int octave = i < note.size() ? note[i] - '0' : 4;
    int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Returns one sample of a note at t seconds from its start. It keeps no state, so notes can
// overlap freely and be computed in any order. The decays are scaled by len, so a longer note also
// rings longer, and a wave name that matches none of the three tests gets the organ.
double Voice(const std::string& wave, double f, double t, double len)
{
    const double tau = 2 * M_PI;
    // A 5 ms ramp from zero, so the note doesn't begin with a jump.
    double attack = std::min(1.0, t / 0.005);
    if (wave == "bell") {
        // Overtones at 2.76 and 5.4 times the pitch are not whole multiples, which gives the
        // metallic colour. The higher ones fade sooner, and at t = len the fundamental is down to
        // e^-4.5, about 1%, so no release ramp is needed.
        return attack * (std::sin(tau * f * t) * std::exp(-t * 4.5 / len) +
                         0.45 * std::sin(tau * f * 2.76 * t) * std::exp(-t * 9 / len) +
                         0.2 * std::sin(tau * f * 5.4 * t) * std::exp(-t * 16 / len));
    }
    if (wave == "pluck") {
        return attack * (std::sin(tau * f * t) + 0.35 * std::sin(tau * 2 * f * t) * std::exp(-t * 6)) *
               std::exp(-t * 5 / len);
    }
    if (wave == "square") {  // a soft square: the first odd harmonics only
        double s = 0;
        for (int n = 1; n <= 7; n += 2) s += std::sin(tau * n * f * t) / n;
        // The decay here reaches only e^-1.5, about 22%, by the end of the note, so the last 30 ms
        // are ramped down to zero.
        double release = std::clamp((len - t) / 0.03, 0.0, 1.0);
        return std::min(1.0, t / 0.004) * release * s * 0.8 * std::exp(-t * 1.5 / len);
    }
    // organ: fundamental, octave and fifth with a gentle swell and release
    double env = std::min(1.0, t / 0.02) * std::clamp((len - t) / 0.12, 0.0, 1.0);
    return env * (std::sin(tau * f * t) + 0.5 * std::sin(tau * 2 * f * t) + 0.25 * std::sin(tau * 3 * f * t)) * 0.6;
}

namespace {

// Samples per second for each recipe here. OnePole coefficients are applied per sample and know
// nothing of the rate, so changing this also shifts the tone of Click, Buzz and Thump.
constexpr int kRate = 22050;

struct Out {
    std::vector<float> s;
    // The extra sample keeps the buffer non-empty even for zero seconds; 0.05 s gives 1102 + 1 =
    // 1103 samples.
    explicit Out(double seconds) : s(static_cast<size_t>(seconds * kRate) + 1, 0.0f) {}
    size_t N() const { return s.size(); }
    double T(size_t i) const { return static_cast<double>(i) / kRate; }
    // Mixes into what is already there, and drops a sample past the end, so callers may run over
    // the buffer.
    void Add(size_t i, double v)
    {
        if (i < s.size()) s[i] += static_cast<float>(v);
    }
};

// Scales the peak to the level and softens both ends against clicks.
bool Finish(Out& o, const Entry& e, Pcm& pcm, double level = 0.7)
{
    // The recipe's own level is multiplied by the entry's "level", so 0.7 with an entry value of
    // 0.5 peaks at 0.35.
    level *= e.Num("level", 1.0);
    float peak = 0;
    for (float v : o.s) peak = std::max(peak, std::fabs(v));
    // A silent buffer is reported as failure, which also keeps the division by peak below valid.
    if (peak <= 0) return false;
    // 44 samples are about 2 ms. A very short sound fades over a quarter of its length at each
    // end, so the two fades can't overlap; below four samples the fade is 0 and neither branch
    // that divides by it is taken.
    size_t fade = std::min<size_t>(44, o.N() / 4);
    for (size_t i = 0; i < o.N(); ++i) {
        double g = level / peak;
        if (i < fade) g *= static_cast<double>(i) / fade;
        if (i >= o.N() - fade) g *= static_cast<double>(o.N() - 1 - i) / fade;
        o.s[i] = static_cast<float>(o.s[i] * g);
    }
    pcm.rate = kRate;
    pcm.channels = 1;
    // The buffer is moved out, so o must not be used for sound after this call.
    pcm.samples = std::move(o.s);
    return true;
}

// A burst of filtered noise that dies within a few milliseconds, over a sine that decays with len
// / 4, or 12.5 ms by default.
bool Click(const Entry& e, Pcm& pcm)
{
    double len = e.Num("len", 0.05), f = e.Num("f", 1500);
    Out o(len);
    // Seeding from the entry's path makes the noise repeatable: the same path yields the same
    // samples on each run. The other noisy recipes do likewise.
    Noise noise(Fnv1a(e.path));
    OnePole lp(0.5);
    for (size_t i = 0; i < o.N(); ++i) {
        double t = o.T(i);
        o.Add(i, lp.Run(noise.Next()) * std::exp(-t / 0.003) * 0.6 + std::sin(2 * M_PI * f * t) * std::exp(-t / (len / 4)));
    }
    return Finish(o, e, pcm);
}

bool Blip(const Entry& e, Pcm& pcm)
{
    double len = e.Num("len", 0.08), f1 = e.Num("f1", 500), f2 = e.Num("f2", 800);
    Out o(len);
    double phase = 0;
    for (size_t i = 0; i < o.N(); ++i) {
        // The glide is geometric, so equal times cover equal musical intervals: halfway from 500
        // to 800 Hz it stands at about 632, not 650. Both ends must be above zero.
        double t = o.T(i), f = f1 * std::pow(f2 / f1, t / len);
        // The phase is summed step by step because the frequency moves; multiplying the current
        // frequency by t would bend the pitch away from the intended glide.
        phase += 2 * M_PI * f / kRate;
        double env = std::min(1.0, t / 0.004) * std::exp(-t * 3 / len);
        o.Add(i, env * (std::sin(phase) + 0.25 * std::sin(2 * phase)));
    }
    return Finish(o, e, pcm);
}

bool Buzz(const Entry& e, Pcm& pcm)
{
    double len = e.Num("len", 0.22), f = e.Num("f", 150);
    Out o(len);
    OnePole lp(0.15);
    for (size_t i = 0; i < o.N(); ++i) {
        // Folding time at len / 2 makes two pulses. With 0.22 s each slot lasts 0.11 s, of which
        // 0.077 s sound and 0.033 s are silent.
        double t = o.T(i), local = std::fmod(t, len / 2);
        double env = local < len * 0.35 ? std::min(1.0, local / 0.005) * std::exp(-local * 8) : 0;
        double sq = std::sin(2 * M_PI * f * t) > 0 ? 1 : -1;
        o.Add(i, env * lp.Run(sq * 0.6 + std::sin(2 * M_PI * f * 1.5 * t) * 0.4));
    }
    return Finish(o, e, pcm, 0.55);
}

// Lays the space-separated notes out at a fixed step and lets them ring over each other. With step
// 0.1 and len 0.3, three notes start at 0, 0.1 and 0.2 s, and the buffer lasts 0.2 + 0.3 + 0.05 =
// 0.55 s.
bool Notes(const Entry& e, Pcm& pcm)
{
    std::vector<std::string> notes;
    std::stringstream ss(e.Arg("notes"));
    for (std::string n; ss >> n;) notes.push_back(n);
    double step = e.Num("step", 0.1), len = e.Num("len", 0.3);
    std::string wave = e.Arg("wave", "bell");
    Out o(step * (notes.size() - 1) + len + 0.05);
    for (size_t k = 0; k < notes.size(); ++k) {
        double f = NoteFrequency(notes[k]);
        // A rest adds nothing but keeps its slot, since start times come from k. If all the notes
        // are rests, Finish returns false.
        if (f <= 0) continue;
        size_t start = static_cast<size_t>(k * step * kRate);
        size_t count = static_cast<size_t>(len * kRate);
        for (size_t j = 0; j < count; ++j) o.Add(start + j, Voice(wave, f, static_cast<double>(j) / kRate, len) * 0.5);
    }
    return Finish(o, e, pcm);
}

bool Whoosh(const Entry& e, Pcm& pcm)
{
    double len = e.Num("len", 0.4), f1 = e.Num("f1", 400), f2 = e.Num("f2", 2000);
    Out o(len);
    Noise noise(Fnv1a(e.path));
    StateVariable bp;
    for (size_t i = 0; i < o.N(); ++i) {
        double t = o.T(i), x = t / len;
        double f = f1 * std::pow(f2 / f1, x);
        // The squared half sine rises from zero and returns to it, loudest at mid-sweep, where the
        // default band is centred near 894 Hz.
        double env = std::pow(std::sin(M_PI * std::min(1.0, x)), 2);
        o.Add(i, env * bp.Band(noise.Next(), f, 2.5, kRate));
    }
    return Finish(o, e, pcm);
}

bool Thump(const Entry& e, Pcm& pcm)
{
    double len = e.Num("len", 0.2), f = e.Num("f", 120), nz = e.Num("noise", 0.3);
    Out o(len);
    Noise noise(Fnv1a(e.path));
    OnePole lp(0.08);
    double phase = 0;
    for (size_t i = 0; i < o.N(); ++i) {
        double t = o.T(i);
        // The pitch drops quickly from 1.5 * f to 0.7 * f, from 180 towards 84 Hz by default,
        // which gives the sense of a blow.
        double freq = f * (0.7 + 0.8 * std::exp(-t * 30));
        phase += 2 * M_PI * freq / kRate;
        double env = std::min(1.0, t / 0.002) * std::exp(-t * 5 / len);
        double v = std::sin(phase) * env + nz * lp.Run(noise.Next()) * std::exp(-t * 12 / len) * 3;
        if (e.Num("click") > 0) v += std::sin(2 * M_PI * 1800 * t) * std::exp(-t / 0.004) * 0.5;
        o.Add(i, v);
    }
    return Finish(o, e, pcm);
}

// Three pipes a minor third and a fourth apart, with breath and a slight waver.
bool Whistle(const Entry& e, Pcm& pcm)
{
    double len = e.Num("len", 1.0), pitch = e.Num("pitch", 1.0);
    int toots = static_cast<int>(e.Num("toots", 1));
    // Gaps lie between toots only, so two toots of 1 s take 2.12 s.
    double gap = 0.12, total = toots * len + (toots - 1) * gap;
    Out o(total + 0.05);
    Noise noise(Fnv1a(e.path));
    StateVariable breath;
    const double pipes[3] = {370 * pitch, 440 * pitch, 587 * pitch};
    for (size_t i = 0; i < o.N(); ++i) {
        double t = o.T(i), local = std::fmod(t, len + gap);
        if (local > len || t > total) {
            // Feeding zeros lets the filter ring down during a gap. If it were skipped, its old
            // state would be frozen and burst into the next toot.
            breath.Band(0, 1000, 1, kRate);
            continue;
        }
        double env = std::min(1.0, local / 0.06) * std::clamp((len - local) / 0.1, 0.0, 1.0);
        double wav = 1 + 0.004 * std::sin(2 * M_PI * 5.5 * t);
        double v = 0;
        for (double f : pipes)
            v += std::sin(2 * M_PI * f * wav * t) + 0.3 * std::sin(4 * M_PI * f * wav * t) +
                 0.12 * std::sin(6 * M_PI * f * wav * t);
        v += 0.8 * breath.Band(noise.Next(), 900 * pitch, 1.5, kRate);
        o.Add(i, env * v);
    }
    return Finish(o, e, pcm, 0.6);
}

bool Brake(const Entry& e, Pcm& pcm)
{
    double len = e.Num("len", 1.2);
    Out o(len);
    Noise noise(Fnv1a(e.path));
    StateVariable hiss, low;
    for (size_t i = 0; i < o.N(); ++i) {
        double t = o.T(i), x = t / len;
        // A 0.1 s rise, then a quadratic fall that reaches zero at len; halfway through a quarter
        // of the level is left.
        double env = std::min(1.0, t / 0.1) * (1 - x) * (1 - x);
        double squeal = std::sin(2 * M_PI * (2400 + 80 * std::sin(2 * M_PI * 7 * t)) * t) * 0.18 * std::sin(M_PI * x);
        // Drawn once and shared, so hiss and low rumble are two bands of the same noise.
        double n = noise.Next();
        o.Add(i, env * (squeal + 0.5 * hiss.Band(n, 3500, 1.2, kRate) + 1.2 * low.Low(n, 180, kRate)));
    }
    return Finish(o, e, pcm, 0.55);
}

bool Chug(const Entry& e, Pcm& pcm)
{
    double len = e.Num("len", 2), r1 = e.Num("rate1", 2), r2 = e.Num("rate2", 5), tone = e.Num("tone", 1.0);
    Out o(len);
    Noise noise(Fnv1a(e.path));
    StateVariable body;
    double beat = 0;  // chuffs so far; the rate rises from rate1 to rate2 per second
    for (size_t i = 0; i < o.N(); ++i) {
        double t = o.T(i), rate = r1 + (r2 - r1) * t / len;
        // Summing the rate counts chuffs while the tempo changes. Going from 2 to 5 per second
        // over 2 s gives about 3.5 * 2 = 7. The rate must stay above zero, as it divides below.
        beat += rate / kRate;
        // The fraction of a beat becomes seconds, so each chuff decays at the same speed whatever
        // the tempo: half a beat at 5 per second is 0.1 s.
        double since = (beat - std::floor(beat)) / rate;  // seconds since the last chuff
        double env = std::exp(-since * 28) * std::min(1.0, t / 0.05) * std::clamp((len - t) / 0.3, 0.0, 1.0);
        // alternate chuffs sit a little higher, like the two sides of the cylinders
        o.Add(i, env * body.Band(noise.Next(), 500 * tone + 300 * std::fmod(std::floor(beat), 2), 1.4, kRate));
    }
    return Finish(o, e, pcm);
}

// Wheels rolling over rail joints; seamless when looped (the tail is folded into the head).
bool Rumble(const Entry& e, Pcm& pcm)
{
    double len = e.Num("len", 4);
    const double overlap = 0.3;
    Out o(len + overlap);
    Noise noise(Fnv1a(e.path));
    StateVariable low;
    // A whole number of periods fits the loop, so the tail's clacks fall at the same points as
    // those of the head it is blended with.
    const double period = len / 8;  // a pair of clacks eight times per loop
    for (size_t i = 0; i < o.N(); ++i) {
        double t = o.T(i), p = std::fmod(t, period);
        // Two strikes 0.11 s apart, the second at 0.8. The comparison counts as 0 or 1 and removes
        // the rising half of the second strike, so it starts sharply.
        double clack = std::exp(-p / 0.012) + 0.8 * std::exp(-std::fabs(p - 0.11) / 0.012) * (p > 0.11);
        double n = noise.Next();
        o.Add(i, 0.9 * low.Low(n, 140, kRate) * 3 + 0.35 * clack * low.Last() * 4 + 0.15 * clack * n);
    }
    size_t main = static_cast<size_t>(len * kRate), tail = o.N() - main;
    for (size_t j = 0; j < tail; ++j) {
        double g = static_cast<double>(j) / tail;
        // At j = 0 the result is wholly the sample that followed the loop's last one, so the jump
        // back continues the wave; by the end of the overlap the head has taken over.
        o.s[j] = static_cast<float>(o.s[j] * g + o.s[main + j] * (1 - g));
    }
    o.s.resize(main);
    float peak = 0;
    for (float v : o.s) peak = std::max(peak, std::fabs(v));
    // Scaled here and not by Finish, whose fades to zero at both ends would leave a dip at the
    // loop seam.
    for (float& v : o.s) v = static_cast<float>(v * 0.6 / peak);
    pcm.rate = kRate;
    pcm.channels = 1;
    pcm.samples = std::move(o.s);
    return true;
}

bool Boom(const Entry& e, Pcm& pcm)
{
    double len = e.Num("len", 0.8);
    Out o(len);
    Noise noise(Fnv1a(e.path));
    StateVariable lp;
    double phase = 0;
    for (size_t i = 0; i < o.N(); ++i) {
        double t = o.T(i);
        // The cutoff falls from 3200 towards 200 Hz, passing about 1300 at 0.1 s, so the blast
        // opens bright and ends as a dull roar; the sine below sinks from 115 towards 55 Hz.
        double cut = 200 + 3000 * std::exp(-t * 10);
        phase += 2 * M_PI * (55 + 60 * std::exp(-t * 12)) / kRate;
        double env = std::min(1.0, t / 0.003) * std::exp(-t * 4.5 / len);
        o.Add(i, env * (lp.Low(noise.Next(), cut, kRate) * 2 + 0.8 * std::sin(phase)));
    }
    return Finish(o, e, pcm);
}

bool Slide(const Entry& e, Pcm& pcm)
{
    double len = e.Num("len", 0.4), f1 = e.Num("f1", 200), f2 = e.Num("f2", 300);
    Out o(len);
    Noise noise(Fnv1a(e.path));
    StateVariable bp;
    double phase = 0;
    for (size_t i = 0; i < o.N(); ++i) {
        double t = o.T(i), x = t / len;
        double f = f1 + (f2 - f1) * x;
        phase += 2 * M_PI * f / kRate;
        // Swings the noise between 0.2 and 1.0 of its level 38 times a second, a scraping texture
        // over the gliding tone.
        double rattle = 0.6 + 0.4 * std::sin(2 * M_PI * 38 * t);
        double env = std::sin(M_PI * x);
        o.Add(i, env * (rattle * bp.Band(noise.Next(), 900, 1.2, kRate) + 0.3 * std::sin(phase)));
    }
    return Finish(o, e, pcm, 0.5);
}

bool TicToc(const Entry& e, Pcm& pcm)
{
    Out o(0.12);
    for (size_t i = 0; i < o.N(); ++i) {
        double t = o.T(i);
        o.Add(i, std::exp(-t / 0.012) * (std::sin(2 * M_PI * 1250 * t) + 0.5 * std::sin(2 * M_PI * 2900 * t)));
    }
    return Finish(o, e, pcm, 0.6);
}

bool Drums(const Entry& e, Pcm& pcm)
{
    Out o(1.6);
    Noise noise(Fnv1a(e.path));
    StateVariable snare;
    // a roll that speeds up, then a kick and a hit together
    std::vector<double> hits;
    // Each gap is 12% shorter than the last, giving hits at 0, 0.11, 0.207 and so on. The floor of
    // 0.035 is essential: without it the gaps would add up to only 0.11 / 0.12, about 0.917, and
    // the loop would never reach 0.95.
    for (double t = 0, gap = 0.11; t < 0.95; t += gap, gap = std::max(0.035, gap * 0.88)) hits.push_back(t);
    for (size_t i = 0; i < o.N(); ++i) {
        double t = o.T(i), v = 0;
        // A hit counts for 0.2 s, by which time it has decayed to about 0.3%; later hits are
        // louder, from 0.6 up to nearly 1.
        for (double h : hits)
            if (t >= h && t < h + 0.2) v += std::exp(-(t - h) / 0.035) * 0.5 * (0.6 + 0.4 * h);
        // Runs on each sample, even between hits, so the filter state stays continuous; the final
        // hit reuses the same noise.
        double n = snare.Band(noise.Next(), 1800, 0.8, kRate);
        double out = v * n;
        // Seconds since the closing kick, which falls at 1.0 s, just after the roll.
        double k = t - 1.0;
        if (k >= 0) out += std::exp(-k / 0.18) * (std::sin(2 * M_PI * (60 + 90 * std::exp(-k * 25)) * k) * 1.2 + n * 0.8);
        o.Add(i, out);
    }
    return Finish(o, e, pcm, 0.75);
}

bool Cymbal(const Entry& e, Pcm& pcm)
{
    double len = e.Num("len", 1.6);
    Out o(len);
    Noise noise(Fnv1a(e.path));
    StateVariable hp;
    for (size_t i = 0; i < o.N(); ++i) {
        double t = o.T(i);
        double n = noise.Next();
        // Multiplying the sine by noise spreads it into a band around 3200 Hz, so no clear pitch
        // is heard.
        double shimmer = hp.High(n, 5000, kRate) + 0.3 * std::sin(2 * M_PI * 3200 * t) * n;
        o.Add(i, std::min(1.0, t / 0.002) * std::exp(-t * 3 / len) * shimmer);
    }
    return Finish(o, e, pcm, 0.5);
}

// The recipes are local to this file and are reached only through these objects, so a new one
// needs its own line pairing a name with the function.
RegisterSound r1("click", Click), r2("blip", Blip), r3("buzz", Buzz), r4("notes", Notes), r5("whoosh", Whoosh),
    r6("thump", Thump), r7("whistle", Whistle), r8("brake", Brake), r9("chug", Chug), r10("rumble", Rumble),
    r11("boom", Boom), r12("slide", Slide), r13("tictoc", TicToc), r14("drums", Drums), r15("cymbal", Cymbal);

}  // namespace
}  // namespace assetgen
