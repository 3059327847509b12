// Value noise that wraps: a grid of random values, repeated every `cells` cells in both
// directions, smoothly interpolated. Sampled at unit coordinates, it tiles over [0, 1).
#pragma once

#include "prng.h"

#include <cmath>
#include <vector>

class TileNoise {
  public:
    TileNoise(Prng& random, int cellCount) : cells(cellCount), values(cellCount * cellCount) {
        for (double& value : values) {
            value = random.uniform() * 2.0 - 1.0;
        }
    }

    // In [-1, 1], periodic with period 1 in u and v.
    double at(double u, double v) const {
        const double x = u * cells;
        const double y = v * cells;
        const double fx = std::floor(x);
        const double fy = std::floor(y);
        const int x0 = wrap(static_cast<int>(fx));
        const int y0 = wrap(static_cast<int>(fy));
        const int x1 = wrap(x0 + 1);
        const int y1 = wrap(y0 + 1);
        const double sx = smooth(x - fx);
        const double sy = smooth(y - fy);
        const double top = lerp(value(x0, y0), value(x1, y0), sx);
        const double bottom = lerp(value(x0, y1), value(x1, y1), sx);
        return lerp(top, bottom, sy);
    }

  private:
    int wrap(int i) const { return ((i % cells) + cells) % cells; }
    double value(int x, int y) const { return values[y * cells + x]; }
    static double smooth(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
    static double lerp(double a, double b, double t) { return a + (b - a) * t; }

    int cells;
    std::vector<double> values;
};
