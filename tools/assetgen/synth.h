// Small building blocks of the synthesiser: noise, filters, note names and voices.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace assetgen {

// A repeatable noise source: equal seeds give equal sequences.
class Noise {
public:
    // Zero is replaced because xorshift would stay at zero forever.
    explicit Noise(uint32_t seed) : m_state(seed ? seed : 1) {}
    double Next()
    {  // xorshift32, -1..1
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<double>(m_state) / 2147483648.0 - 1.0;
    }

private:
    uint32_t m_state;
};

// A low-pass that moves the fraction k towards the input on each call; with k = 0.5 a step to 1
// gives 0.5, then 0.75.
class OnePole {
public:
    explicit OnePole(double k) : m_k(k) {}
    double Run(double x) { return m_y += m_k * (x - m_y); }

private:
    double m_k, m_y = 0;
};

// Chamberlin state-variable filter.
class StateVariable {
public:
    // Each call advances the filter, so call one of these once per sample; Last reads without
    // advancing.
    double Band(double x, double f, double q, double rate) { Step(x, f, q, rate); return m_band; }
    double Low(double x, double f, double rate) { Step(x, f, 0.7, rate); return m_low; }
    double High(double x, double f, double rate) { Step(x, f, 0.7, rate); return m_high; }
    double Last() const { return m_low; }

private:
    void Step(double x, double f, double q, double rate)
    {
        // Capping f at rate / 6 keeps k at 1 or below for stability; at 22050 Hz the cap is 3675.
        double k = 2 * std::sin(M_PI * std::min(f, rate / 6) / rate);
        m_low += k * m_band;
        m_high = x - m_low - m_band / q;
        m_band += k * m_high;
    }
    double m_low = 0, m_band = 0, m_high = 0;
};

double NoteFrequency(const std::string& note);           // "C5", "A#4"; 0 for "rest"
double Voice(const std::string& wave, double f, double t, double len);  // bell, pluck, square, organ

}  // namespace assetgen
