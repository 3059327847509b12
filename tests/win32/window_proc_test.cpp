// The window procedure on a real Wine window with a real WGL context: creation, size, keys, a
// change of the display's scale, the ignored paint before the scene runs, and destruction.
#include <windows.h>

#include "core/opengl.h"
#include "host/host_kit.h"
#include "host/win32/win32_host.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fixture's registration and window creation must use the same string, as CreateWindowExA
// finds the class by this name.
const char* const className = "KestruneWindowProcTest";

class WindowProc : public ::testing::Test {
  protected:
    // Runs once before the suite's first test, since registering the same class name twice in a
    // process fails.
    static void SetUpTestSuite() {
        WNDCLASSA windowClass = {};
        // With CS_OWNDC a window keeps one device context for its whole life, so GetDC in a test
        // returns the one whose pixel format was set, and it needs no ReleaseDC.
        windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = windowProc;
        windowClass.hInstance = GetModuleHandleA(NULL);
        windowClass.lpszClassName = className;
        ASSERT_NE(RegisterClassA(&windowClass), 0);
    }
    void SetUp() override {
        // The recorded calls outlive a test, so they are emptied before the window exists; a call
        // made during creation would then count too.
        testhost::soundCalls().clear();
        window = CreateWindowExA(0, className, "test", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                 CW_USEDEFAULT, 640, 480, NULL, NULL, GetModuleHandleA(NULL), NULL);
        ASSERT_NE(window, static_cast<HWND>(NULL));
    }
    void TearDown() override {
        if (window != NULL) {
            DestroyWindow(window);
        }
        // Destroying the window posts WM_QUIT to this thread's queue, which all the tests share.
        // The queue is emptied without dispatching, or the next test would start with a stale quit
        // message.
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        }
    }
    HWND window = NULL;
};

TEST_F(WindowProc, CreationLeavesADoubleBufferedContextCurrent) {
    EXPECT_NE(wglGetCurrentContext(), static_cast<HGLRC>(NULL));
    HDC deviceContext = GetDC(window);
    const int index = GetPixelFormat(deviceContext);
    ASSERT_GT(index, 0);
    PIXELFORMATDESCRIPTOR chosen = {};
    ASSERT_GT(DescribePixelFormat(deviceContext, index, sizeof chosen, &chosen), 0);
    const DWORD wanted = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    // The driver may set further flags, so only the wanted ones are compared.
    EXPECT_EQ(chosen.dwFlags & wanted, wanted);
    EXPECT_EQ(chosen.iPixelType, PFD_TYPE_RGBA);
    EXPECT_GE(chosen.cDepthBits, 16);
}

TEST_F(WindowProc, SizeStoresTheClientSizeAndKeepsTheViewportValid) {
    // The low word is the width and the high word the height: 300 by 0. The stored height stays 0,
    // while the viewport's is raised to 1.
    EXPECT_EQ(SendMessageA(window, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(300, 0)), 0);
    EXPECT_EQ(windowWidth, 300);
    EXPECT_EQ(windowHeight, 0);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 300, 1}));
}

TEST_F(WindowProc, KeysSAndTActAndEveryKeyIsConsumed) {
    const int textureBefore = textureFlag;
    // Letter keys have their capital's ASCII code as virtual-key code: 83 is S, 84 is T.
    EXPECT_EQ(SendMessageA(window, WM_KEYDOWN, 83, 0), 0);
    // Bit 30 of lParam says that the key was already down, which marks an automatic repeat.
    EXPECT_EQ(SendMessageA(window, WM_KEYDOWN, 83, 0x40000000), 0); // a repeat acts too
    EXPECT_EQ(testhost::soundCalls(), (std::vector<std::string>{"stop", "play"}));
    EXPECT_EQ(SendMessageA(window, WM_KEYDOWN, 84, 0), 0);
    EXPECT_NE(textureFlag, textureBefore);
    // Escape and F4 without Alt are swallowed: the window stays.
    EXPECT_EQ(SendMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0), 0);
    EXPECT_EQ(SendMessageA(window, WM_KEYDOWN, VK_F4, 0), 0);
    EXPECT_TRUE(IsWindow(window));
    // Still the two calls from S: neither T, Escape nor F4 touched the sound.
    EXPECT_EQ(testhost::soundCalls().size(), 2u);
}

// Windows sends WM_DPICHANGED with the rectangle that keeps the window as large on a display of
// another scale; the window takes it, and the size message it brings sets the viewport.
TEST_F(WindowProc, ADpiChangeTakesTheSuggestedRectangle) {
    RECT client = {};
    ASSERT_TRUE(GetClientRect(window, &client));
    RECT suggested = {40, 30, 40 + 900, 30 + 500};
    // Both words carry the new DPI; 192 is twice the standard 96, a scale of 200%.
    EXPECT_EQ(SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(192, 192),
                           reinterpret_cast<LPARAM>(&suggested)),
              0);
    RECT outer = {};
    ASSERT_TRUE(GetWindowRect(window, &outer));
    EXPECT_EQ(outer.left, 40);
    EXPECT_EQ(outer.top, 30);
    EXPECT_EQ(outer.right - outer.left, 900);
    EXPECT_EQ(outer.bottom - outer.top, 500);
    ASSERT_TRUE(GetClientRect(window, &client));
    // The frame takes part of the 900 pixels, but more than 800 remain, which the initial
    // 640-pixel window could not give.
    EXPECT_GT(client.right, 800);
    EXPECT_EQ(windowWidth, client.right);
    EXPECT_EQ(windowHeight, client.bottom);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], client.right);
    EXPECT_EQ(viewport[3], client.bottom);
}

TEST_F(WindowProc, PaintBeforeTheSceneRunsLeavesTheWindowInvalid) {
    ASSERT_FALSE(runningFlag);
    ShowWindow(window, SW_SHOW); // a hidden window has no update region
    InvalidateRect(window, NULL, FALSE);
    // Sent directly, so the procedure's answer is seen without a message loop.
    EXPECT_EQ(SendMessageA(window, WM_PAINT, 0, 0), 0);
    // Nonzero means an update region is left, so the procedure did not validate the window.
    EXPECT_TRUE(GetUpdateRect(window, NULL, FALSE));
}

TEST_F(WindowProc, DestructionReleasesTheContextAndPostsQuitWithZero) {
    ASSERT_TRUE(DestroyWindow(window));
    // Keeps TearDown from destroying the window a second time.
    window = NULL;
    EXPECT_EQ(wglGetCurrentContext(), static_cast<HGLRC>(NULL));
    MSG message = {};
    // The filter admits WM_QUIT alone; its wParam is the exit code.
    ASSERT_TRUE(PeekMessageA(&message, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
}

} // namespace
