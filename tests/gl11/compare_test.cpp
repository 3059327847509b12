// The layer against desktop GL 1.1, scene by scene (scenes.inc): each drawn on a desktop GL
// context and on a GLES 3 context through the layer, in one process (glvnd sends each call to
// the current context), and compared: at most 1 % of the pixels off by more than 8 in a channel.
#include "gl11/entry_points.h"
#include "gl11/layer.h"
#include "host/headless/headless_context.h"
#include "tests/gl11/scenes.h"
#include "tests/support/rgb_pixels.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int tolerance = 8;
constexpr double share = 0.01;

// An OpenGL ES 3 pbuffer context on the display the headless context opened (which keeps it
// initialised, and terminates it when the last headless context closes).
class GlesContext {
  public:
    bool open(int width, int height) {
        display = eglGetCurrentDisplay();
        // One attribute and its value a line.
        // clang-format off
        const EGLint configAttributes[] = {
            EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
            EGL_RED_SIZE, 8,
            EGL_GREEN_SIZE, 8,
            EGL_BLUE_SIZE, 8,
            EGL_DEPTH_SIZE, 16,
            EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
            EGL_NONE};
        // clang-format on
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (display == EGL_NO_DISPLAY ||
            eglChooseConfig(display, configAttributes, &config, 1, &count) == EGL_FALSE ||
            count < 1) {
            return false;
        }
        const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        eglBindAPI(EGL_OPENGL_API);
        return surface != EGL_NO_SURFACE && context != EGL_NO_CONTEXT && makeCurrent();
    }
    bool makeCurrent() { return eglMakeCurrent(display, surface, surface, context) == EGL_TRUE; }
    ~GlesContext() {
        if (context != EGL_NO_CONTEXT) {
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, context);
        }
        if (surface != EGL_NO_SURFACE) {
            eglDestroySurface(display, surface);
        }
    }

  private:
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

std::vector<unsigned char> readGles(int width, int height) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<unsigned char> rgb(rgba.size() / 4 * 3);
    // Bottom-up as well: the two pictures are compared row for row, not shown.
    for (std::size_t i = 0, n = rgba.size() / 4; i < n; ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            rgb[i * 3 + c] = rgba[i * 4 + c];
        }
    }
    return rgb;
}

class LayerAgainstDesktop : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.open(gl11_scenes::size, gl11_scenes::size)) << desktop.error();
        ASSERT_TRUE(gles.open(gl11_scenes::size, gl11_scenes::size))
            << "no OpenGL ES 3 context: " << eglGetError();
        ASSERT_TRUE(gl11::open()) << gl11::lastError();
    }
    void TearDown() override {
        gles.makeCurrent();
        gl11::close();
    }

    HeadlessContext desktop; // opened first, closed last: it holds the display
    GlesContext gles;
};

TEST_P(LayerAgainstDesktop, DrawsTheSceneAsDesktopGlDoes) {
    const int index = GetParam();
    ASSERT_EQ(desktop_gl::sceneCount, layer_gl::sceneCount);
    SCOPED_TRACE(desktop_gl::scenes[index].name);

    desktop.makeCurrent();
    desktop_gl::scenes[index].draw();
    const std::vector<unsigned char> expected = desktop.readPixels();

    ASSERT_TRUE(gles.makeCurrent());
    layer_gl::scenes[index].draw();
    gl11::flush();
    std::vector<unsigned char> drawn = readGles(gl11_scenes::size, gl11_scenes::size);
    // readPixels gives the top row first; the layer's copy is bottom-up.
    const std::ptrdiff_t row = gl11_scenes::size * 3;
    for (int y = 0; y < gl11_scenes::size / 2; ++y) {
        std::swap_ranges(drawn.begin() + y * row, drawn.begin() + (y + 1) * row,
                         drawn.end() - (y + 1) * row);
    }

    ASSERT_EQ(drawn.size(), expected.size());
    const testimage::Difference difference =
        testimage::compareRgb(drawn.data(), expected.data(), drawn.size(), tolerance);
    EXPECT_LE(double(difference.pixelsBeyond), share * double(difference.pixels))
        << difference.pixelsBeyond << " of " << difference.pixels << " pixels off by more than "
        << tolerance << " (worst " << difference.worst << ")";
    std::printf("%s: %zu of %zu pixels off by more than %d, worst %d\n",
                desktop_gl::scenes[index].name, difference.pixelsBeyond, difference.pixels,
                tolerance, difference.worst);
}

INSTANTIATE_TEST_SUITE_P(Scenes, LayerAgainstDesktop, ::testing::Range(0, desktop_gl::sceneCount));

TEST_F(LayerAgainstDesktop, ReadsBackTheModelviewMatrixAsDesktopGlDoes) {
    desktop.makeCurrent();
    const std::vector<float> expected = desktop_gl::matrixReadBack();
    ASSERT_TRUE(gles.makeCurrent());
    const std::vector<float> read = layer_gl::matrixReadBack();
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_NEAR(read[i], expected[i], 1e-5f * (1.0f + std::fabs(expected[i])))
            << "matrix " << i / 16 << ", element " << i % 16;
    }
}

// A value the layer does not implement is reported once, and changes nothing.
TEST_F(LayerAgainstDesktop, AnUnsupportedValueIsLoggedOnceAndIgnored) {
    ASSERT_TRUE(gles.makeCurrent());
    ::testing::internal::CaptureStderr();
    gl11::glEnable(0x0B50); // GL_LIGHTING
    gl11::glEnable(0x0B50);
    gl11::glBegin(0x0009); // GL_POLYGON
    gl11::glVertex2f(0.0f, 0.0f);
    gl11::glEnd();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "gl11: glEnable: 0x0B50 is not supported by the GL 1.1 layer; ignored\n"
                   "gl11: glBegin: 0x0009 is not supported by the GL 1.1 layer; ignored\n");
}

} // namespace
