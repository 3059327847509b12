// The environment map (environmentTextureFile): a dim workshop as seen in a mirrored ball,
// for GL's sphere-map texture coordinates. Each texel is the colour of the direction that the
// ball reflects there.
//
// The texture's first row is t = 0, which sphere mapping gives to reflections pointing straight
// down, and the loader hands the file's top row over first. So the file holds the floor in its
// top rows and the overhead light near the bottom: upside down to the eye, right way up on the
// electrodes.
#include "make_data.h"
#include "prng.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int side = 256;
constexpr double pi = 3.14159265358979;

struct Colour {
    double r, g, b;
};

Colour operator+(Colour a, Colour b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Colour operator*(Colour a, double k) {
    return {a.r * k, a.g * k, a.b * k};
}

double gauss(double distanceSquared, double radius) {
    return std::exp(-distanceSquared / (radius * radius));
}

// Small coloured lamps and hot spots around the room, by azimuth and elevation (radians).
struct Glint {
    double azimuth, elevation, radius;
    Colour colour;
};

const Glint glints[] = {
    {0.9, 0.05, 0.05, {2.2, 0.9, 0.25}},    // glowing metal at the forge
    {1.0, 0.10, 0.10, {0.35, 0.12, 0.03}},  //   and its warm halo
    {2.6, 0.22, 0.04, {0.3, 1.6, 0.5}},     // a green pilot lamp
    {-0.35, 0.12, 0.045, {0.5, 0.7, 2.4}},  // a blue welder's flash across the room
    {-0.75, 0.30, 0.035, {2.0, 0.3, 0.25}}, // a red warning lamp
    {-1.4, -0.05, 0.05, {1.2, 1.0, 0.7}},   // a bench lamp
    {0.4, -0.25, 0.05, {1.4, 0.8, 1.8}},    // violet glare off the floor from the arc
};

// Distance between two directions given by azimuth and elevation, small-angle style.
double angularDistanceSquared(double az, double el, double az0, double el0) {
    double da = std::remainder(az - az0, 2.0 * pi) * std::cos(el);
    const double de = el - el0;
    return da * da + de * de;
}

Colour room(double x, double y, double z, Prng& grain) {
    const double azimuth = std::atan2(x, z);
    const double elevation = std::asin(std::clamp(y, -1.0, 1.0));
    Colour c{0, 0, 0};

    if (y > 0.0) {
        // The ceiling: dark, with two long strip lights seen from below.
        const double px = x / y;
        const double pz = z / y;
        c = Colour{0.13, 0.12, 0.115} * (0.6 + 0.4 * y);
        const double tubes[2][2] = {{0.0, 0.15}, {0.0, -1.1}};
        for (const auto& tube : tubes) {
            const double along = std::max(0.0, std::fabs(px - tube[0]) - 0.9);
            const double across = pz - tube[1];
            const double d2 = along * along + across * across;
            c = c + Colour{1.0, 0.98, 0.92} * (3.0 * gauss(d2, 0.05) + 0.35 * gauss(d2, 0.35));
        }
    } else {
        // The floor: darker, with the light pool under the lamps.
        const double px = x / -y;
        const double pz = z / -y;
        const double pool = gauss(px * px * 0.5 + (pz + 0.3) * (pz + 0.3), 0.9);
        c = Colour{0.07, 0.062, 0.055} + Colour{0.14, 0.125, 0.11} * pool;
        // Floor boards seen end on: faint stripes that crowd together toward the horizon.
        c = c * (0.9 + 0.1 * std::sin(pz * 9.0));
    }

    // The walls around the horizon: lighter than floor and ceiling, with a bright window on
    // one side and shelving bands on the others.
    const double wall = gauss(elevation * elevation, 0.35);
    Colour wallColour{0.24, 0.22, 0.2};
    const double windowAz = std::remainder(azimuth + 2.0, 2.0 * pi);
    if (std::fabs(windowAz) < 0.45 && elevation > 0.02 && elevation < 0.38) {
        wallColour = Colour{0.55, 0.62, 0.75};
        // Window bars.
        if (std::fabs(std::remainder(windowAz, 0.3)) < 0.012 || std::fabs(elevation - 0.2) < 0.01) {
            wallColour = Colour{0.08, 0.08, 0.09};
        }
    } else if (elevation > 0.0 && std::fmod(elevation + 1.0, 0.16) < 0.018) {
        wallColour = Colour{0.06, 0.055, 0.05}; // shelf edges
    }
    c = c * (1.0 - wall) + wallColour * wall;

    // The horizon: a sharp, slightly brighter seam where the far walls meet the floor.
    c = c + Colour{0.12, 0.11, 0.10} * gauss(elevation * elevation, 0.03);

    for (const Glint& glint : glints) {
        const double d2 =
            angularDistanceSquared(azimuth, elevation, glint.azimuth, glint.elevation);
        c = c + glint.colour * gauss(d2, glint.radius);
    }

    // A little grain, so the reflection does not look painted.
    return c * (1.0 + 0.06 * (grain.uniform() - 0.5));
}

// Highlights roll off instead of clipping flat.
double toneMap(double v) {
    return 1.0 - std::exp(-1.6 * std::max(0.0, v));
}

} // namespace

Image makeEnvironmentMap() {
    Prng grain(0x656E766D6170ull);
    Image image(side, side);
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            // Sphere-map coordinates of this texel, and the ball's normal there. Just outside
            // the disc the rim repeats, so filtering at the edge finds no black; further out
            // the corners, which sphere mapping never reaches, fade to the room's dark grey.
            double sx = 2.0 * (column + 0.5) / side - 1.0;
            double sy = 2.0 * (row + 0.5) / side - 1.0;
            const double r = std::sqrt(sx * sx + sy * sy);
            const double outside = std::clamp((r - 1.0) / 0.06, 0.0, 1.0);
            if (r > 0.995) {
                sx *= 0.995 / r;
                sy *= 0.995 / r;
            }
            const double nz = std::sqrt(std::max(0.0, 1.0 - sx * sx - sy * sy));
            // The reflection of a view straight into the screen.
            const double rx = 2.0 * nz * sx;
            const double ry = 2.0 * nz * sy;
            const double rz = 2.0 * nz * nz - 1.0;
            const Colour c =
                room(rx, ry, rz, grain) * (1.0 - outside) + Colour{0.06, 0.055, 0.05} * outside;
            float* p = image.at(column, row);
            p[0] = static_cast<float>(toneMap(c.r));
            p[1] = static_cast<float>(toneMap(c.g));
            p[2] = static_cast<float>(toneMap(c.b));
        }
    }
    return image;
}
