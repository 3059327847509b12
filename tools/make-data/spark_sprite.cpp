// The spark sprite (sparkTextureFile). A white-hot core, a soft glow and a few thin rays on pure
// black; the sparks draw it additively and tint it through the current colour, so it stays
// close to neutral and its border is black to the last texel.
#include "make_data.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int side = 64;
constexpr double pi = 3.14159265358979;

struct Ray {
    double angle;  // radians
    double width;  // half width, in units of the sprite's radius
    double length; // where it has faded out, likewise
    double strength;
};

// Four long rays, a little off the axes so they do not alias into stairs, and two faint ones.
const Ray rays[] = {
    {0.26, 0.018, 1.0, 0.9},      {0.26 + pi / 2, 0.018, 0.95, 0.8},
    {0.26 + pi, 0.018, 1.0, 0.9}, {0.26 + 3 * pi / 2, 0.018, 0.9, 0.8},
    {1.05, 0.012, 0.6, 0.4},      {1.05 + pi, 0.012, 0.55, 0.4},
};

double smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

} // namespace

Image makeSparkSprite() {
    Image image(side, side);
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            const double x = (column + 0.5 - side / 2.0) / (side / 2.0);
            const double y = (row + 0.5 - side / 2.0) / (side / 2.0);
            const double r = std::sqrt(x * x + y * y);

            const double core = 4.0 * std::exp(-(r * r) / (0.09 * 0.09));
            const double glow = 0.55 * std::exp(-(r * r) / (0.26 * 0.26)) +
                                0.18 * std::exp(-(r * r) / (0.55 * 0.55));
            double streaks = 0.0;
            for (const Ray& ray : rays) {
                const double along = x * std::cos(ray.angle) + y * std::sin(ray.angle);
                const double across = -x * std::sin(ray.angle) + y * std::cos(ray.angle);
                if (along <= 0.0) {
                    continue;
                }
                const double fade = std::max(0.0, 1.0 - along / ray.length);
                // Rays widen a little near the core, where they come out of the glow.
                const double width = ray.width * (1.0 + 2.0 * std::exp(-along * 8.0));
                streaks +=
                    ray.strength * fade * fade * std::exp(-(across * across) / (width * width));
            }
            // Nothing reaches the border: the sprite's square must never show.
            const double window = 1.0 - smoothstep(0.75, 0.97, r);
            const double light = (core + glow + streaks) * window;

            // White at the core, a faint warm cast in the glow.
            const double warmth = std::min(1.0, core);
            float* p = image.at(column, row);
            const double tone[3] = {1.0, 0.93 + 0.07 * warmth, 0.86 + 0.14 * warmth};
            for (int k = 0; k < 3; ++k) {
                const double v = 1.0 - std::exp(-1.8 * light * tone[k]);
                p[k] = static_cast<float>(v < 1.0 / 512.0 ? 0.0 : v);
            }
        }
    }
    return image;
}
