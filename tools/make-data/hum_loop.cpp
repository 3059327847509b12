// The sound loop (soundLoopFile): three seconds of electric hum and crackle that loop without
// a click.
//
// Every part is periodic over the loop: the mains hum and its harmonics make whole cycles in
// it, the sizzle is noise filtered circularly (each filter runs over the loop twice and keeps
// the second pass, so its state wraps round), its envelopes make whole cycles too, and each
// crackle starts and dies away inside the loop.
#include "make_data.h"
#include "prng.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979;
constexpr double loopSeconds = 3.0;
constexpr double mains = 50.0; // 150 whole cycles in the loop

// A one-pole low-pass (or, as the difference from it, a high-pass), run circularly.
std::vector<double> onePole(const std::vector<double>& in, double cutoff, int sampleRate,
                            bool highPass) {
    const double a = std::exp(-2.0 * pi * cutoff / sampleRate);
    std::vector<double> out(in.size());
    double state = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < in.size(); ++i) {
            state = (1.0 - a) * in[i] + a * state;
            out[i] = highPass ? in[i] - state : state;
        }
    }
    return out;
}

std::vector<double> hum(std::size_t count, int sampleRate) {
    // Harmonic amplitudes: the 100 Hz of the rectified supply dominates, odd ones buzz.
    const double amplitude[] = {0.45, 1.0,  0.5,  0.42, 0.3,  0.26,
                                0.14, 0.12, 0.08, 0.07, 0.04, 0.035};
    const double phase[] = {0.0, 0.7, 1.9, 2.4, 0.3, 4.1, 5.0, 1.2, 3.3, 2.2, 0.9, 4.6};
    std::vector<double> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        double h = 0.0;
        for (int k = 0; k < 12; ++k) {
            h += amplitude[k] * std::sin(2.0 * pi * mains * (k + 1) * t + phase[k]);
        }
        // A slow swell, two and three whole cycles per loop.
        const double swell = 1.0 + 0.12 * std::sin(2.0 * pi * 2.0 * t / loopSeconds) +
                             0.06 * std::sin(2.0 * pi * 3.0 * t / loopSeconds + 1.0);
        // Gentle saturation for the transformer's growl; it keeps the signal periodic.
        out[i] = std::tanh(0.9 * h) * swell;
    }
    return out;
}

std::vector<double> sizzle(Prng& random, std::size_t count, int sampleRate) {
    std::vector<double> noise(count);
    for (double& v : noise) {
        v = random.uniform() * 2.0 - 1.0;
    }
    // A hiss between roughly 1.5 and 7 kHz.
    std::vector<double> band = onePole(noise, 1500.0, sampleRate, true);
    band = onePole(band, 7000.0, sampleRate, false);
    band = onePole(band, 7000.0, sampleRate, false);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // The arc flares with each half cycle of the mains, and wanders in strength.
        const double ripple = 0.55 + 0.45 * std::fabs(std::sin(2.0 * pi * mains * t));
        const double wander = 0.7 + 0.2 * std::sin(2.0 * pi * 5.0 * t / loopSeconds) +
                              0.1 * std::sin(2.0 * pi * 11.0 * t / loopSeconds + 2.0);
        band[i] *= ripple * wander;
    }
    return band;
}

// Short bursts of sharp clicks, each one wholly inside the loop.
std::vector<double> crackles(Prng& random, std::size_t count, int sampleRate) {
    std::vector<double> out(count, 0.0);
    const int bursts = 34;
    for (int b = 0; b < bursts; ++b) {
        const double burstStart = random.range(0.0, loopSeconds);
        const int clicks = 1 + random.below(6);
        const double loudness =
            random.uniform() < 0.2 ? random.range(0.6, 1.0) : random.range(0.15, 0.45);
        double at = burstStart;
        for (int c = 0; c < clicks; ++c) {
            const double decay = random.range(0.0003, 0.0025) * sampleRate; // in samples
            const std::size_t length = static_cast<std::size_t>(decay * 7.0);
            const std::size_t start = static_cast<std::size_t>(at * sampleRate);
            if (start + length < count) {
                const double gain = loudness * random.range(0.5, 1.0);
                double previous = 0.0;
                for (std::size_t n = 0; n < length; ++n) {
                    const double white = random.uniform() * 2.0 - 1.0;
                    // First difference: a bright, snapping click rather than a thud.
                    const double bright = white - 0.6 * previous;
                    previous = white;
                    const double attack = std::min(1.0, static_cast<double>(n) / 4.0);
                    const double tail = 0.5 + 0.5 * std::cos(pi * static_cast<double>(n) /
                                                             static_cast<double>(length));
                    out[start + n] +=
                        gain * bright * attack * tail * std::exp(-(static_cast<double>(n) / decay));
                }
            }
            at += random.range(0.001, 0.018);
        }
    }
    return out;
}

} // namespace

std::vector<std::int16_t> makeHumLoop(int sampleRate) {
    const std::size_t count = static_cast<std::size_t>(loopSeconds * sampleRate);
    Prng random(0x7A696E746C6F6F70ull);
    const std::vector<double> h = hum(count, sampleRate);
    const std::vector<double> s = sizzle(random, count, sampleRate);
    const std::vector<double> c = crackles(random, count, sampleRate);

    std::vector<double> mix(count);
    double mean = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        mix[i] = 0.32 * h[i] + 0.16 * s[i] + 0.55 * c[i];
        mean += mix[i];
    }
    // The saturated hum is lopsided; taking out its offset keeps the speaker centred.
    mean /= static_cast<double>(count);
    double peak = 0.0;
    for (double& v : mix) {
        v -= mean;
        peak = std::max(peak, std::fabs(v));
    }
    // Peaks at -1 dBFS.
    const double scale = 0.89 * 32767.0 / peak;
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(std::lround(mix[i] * scale));
    }
    return samples;
}
