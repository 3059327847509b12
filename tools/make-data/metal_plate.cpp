// The floor's texture (floorTextureFile): a brushed steel plate with a few light scratches.
// Everything wraps at the edges (the brushing blur, the tone noise, the scratches), so the
// floor tiles without seams.
#include "make_data.h"
#include "prng.h"
#include "tile_noise.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int side = 256;

// A circular box blur along each row: what turns white noise into brushing streaks.
void blurRows(std::vector<double>& field, int radius) {
    std::vector<double> row(side);
    for (int y = 0; y < side; ++y) {
        double* line = &field[static_cast<std::size_t>(y) * side];
        double sum = 0.0;
        for (int k = -radius; k <= radius; ++k) {
            sum += line[(k + side) % side];
        }
        for (int x = 0; x < side; ++x) {
            row[x] = sum / (2 * radius + 1);
            sum += line[(x + radius + 1) % side] - line[(x - radius + side) % side];
        }
        std::copy(row.begin(), row.end(), line);
    }
}

void normalise(std::vector<double>& field) {
    double mean = 0.0;
    for (const double v : field) {
        mean += v;
    }
    mean /= static_cast<double>(field.size());
    double variance = 0.0;
    for (const double v : field) {
        variance += (v - mean) * (v - mean);
    }
    const double deviation = std::sqrt(variance / static_cast<double>(field.size()));
    for (double& v : field) {
        v = (v - mean) / deviation;
    }
}

std::vector<double> streaks(Prng& random, int radius, double verticalMix) {
    std::vector<double> field(static_cast<std::size_t>(side) * side);
    for (double& v : field) {
        v = random.uniform();
    }
    blurRows(field, radius);
    blurRows(field, radius);
    // A touch of the row above keeps neighbouring streaks from looking like separate lines.
    std::vector<double> mixed(field.size());
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int above = (y + side - 1) % side;
            mixed[y * side + x] =
                field[y * side + x] * (1.0 - verticalMix) + field[above * side + x] * verticalMix;
        }
    }
    normalise(mixed);
    return mixed;
}

// Adds a thin anti-aliased line from (x0, y0) along (dx, dy), wrapping around the tile.
void scratch(std::vector<double>& shade, double x0, double y0, double dx, double dy,
             double halfWidth, double strength) {
    const double length = std::sqrt(dx * dx + dy * dy);
    const int minX = static_cast<int>(std::floor(std::min(x0, x0 + dx) - 2));
    const int maxX = static_cast<int>(std::ceil(std::max(x0, x0 + dx) + 2));
    const int minY = static_cast<int>(std::floor(std::min(y0, y0 + dy) - 2));
    const int maxY = static_cast<int>(std::ceil(std::max(y0, y0 + dy) + 2));
    for (int y = minY; y <= maxY; ++y) {
        for (int x = minX; x <= maxX; ++x) {
            const double px = x + 0.5 - x0;
            const double py = y + 0.5 - y0;
            const double along = std::clamp((px * dx + py * dy) / (length * length), 0.0, 1.0);
            const double ex = px - along * dx;
            const double ey = py - along * dy;
            const double distance = std::sqrt(ex * ex + ey * ey);
            const double cover = std::clamp(halfWidth + 0.5 - distance, 0.0, 1.0);
            // Scratches fade in and out along their length, as a glancing tool mark does.
            const double taper = std::sin(along * 3.14159265358979);
            const int wx = ((x % side) + side) % side;
            const int wy = ((y % side) + side) % side;
            shade[static_cast<std::size_t>(wy) * side + wx] += strength * cover * taper;
        }
    }
}

} // namespace

Image makeMetalPlate() {
    Prng random(0x6D6574616C32ull);
    const std::vector<double> coarse = streaks(random, 40, 0.3);
    const std::vector<double> fine = streaks(random, 6, 0.0);
    const TileNoise broad(random, 4);
    const TileNoise medium(random, 9);

    std::vector<double> shade(static_cast<std::size_t>(side) * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double u = x / double(side);
            const double v = y / double(side);
            const double tone = 0.6 * broad.at(u, v) + 0.4 * medium.at(u, v);
            const std::size_t i = static_cast<std::size_t>(y) * side + x;
            shade[i] = 0.55 + 0.045 * coarse[i] + 0.03 * fine[i] + 0.06 * tone +
                       0.012 * (random.uniform() - 0.5);
        }
    }

    // Light scratches: mostly bright (metal polished by the tool), now and then a dark one.
    for (int n = 0; n < 38; ++n) {
        const double angle = random.range(0.0, 3.14159265358979);
        const double length = random.range(12.0, 90.0);
        const double strength =
            random.uniform() < 0.75 ? random.range(0.05, 0.14) : -random.range(0.04, 0.09);
        scratch(shade, random.range(0.0, side), random.range(0.0, side), std::cos(angle) * length,
                std::sin(angle) * length, random.range(0.2, 0.6), strength);
    }

    Image image(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double s = shade[static_cast<std::size_t>(y) * side + x];
            float* p = image.at(x, y);
            // Steel is a cool grey: a little more blue than red.
            p[0] = static_cast<float>(s * 0.98);
            p[1] = static_cast<float>(s * 1.0);
            p[2] = static_cast<float>(s * 1.035);
        }
    }
    return image;
}
