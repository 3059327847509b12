// The picture's shape, apart from the size change: only a host whose picture follows its window
// (the page) links this, and with it the scene's projection.
#include "host/host_kit.h"

#include "scene/scene.h"

#include <cmath>

namespace {
constexpr double pi = 3.14159265358979323846;
// The scene is framed for 4:3 at 55 degrees high; wider shapes keep that height.
constexpr double framedDegrees = 55.0;
constexpr double framedAspect = 4.0 / 3.0;
} // namespace

double pageFieldOfView(int width, int height) {
    const double aspect =
        static_cast<double>(width) / static_cast<double>(height != 0 ? height : 1);
    if (!(aspect < framedAspect) || aspect <= 0.0) {
        return framedDegrees;
    }
    // Narrower than 4:3 the horizontal half-angle stays the 4:3 one, so the view grows upwards
    // and downwards (more floor and sky) instead of losing the horns at its sides.
    const double halfWidth = framedAspect * std::tan(framedDegrees * pi / 360.0);
    return std::atan(halfWidth / aspect) * 360.0 / pi;
}

void setProjectionAspect(int width, int height) {
    setProjection(width, height, pageFieldOfView(width, height));
}
