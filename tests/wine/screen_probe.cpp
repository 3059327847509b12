// A helper for the Wine tests that look at kestrune's windows from inside Windows, as another
// program on the same desktop would. It reports in lines on stdout:
//
//   screen-probe monitors        "monitors N", then "monitor WxH+X+Y" for each one that
//                                EnumDisplayMonitors gives, and "virtual WxH+X+Y" for the
//                                virtual screen
//   screen-probe window CLASS    waits up to 60 s for a top-level window of CLASS, then
//                                "window WxH+X+Y" (its whole rectangle) and "client WxH"
//   screen-probe taker SECONDS   shows a small window captioned "Kestrune focus taker" on the
//                                leftmost monitor for SECONDS, for the test to give the
//                                activation to
//
// The probe declares itself DPI aware, so that on a scaled display it reads the pixels the
// screen has, not the figures Windows would scale down for a program that knows no DPI.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

BOOL CALLBACK printMonitor(HMONITOR, HDC, LPRECT area, LPARAM) {
    std::printf("monitor %ldx%ld%+ld%+ld\n", area->right - area->left, area->bottom - area->top,
                area->left, area->top);
    return TRUE;
}

BOOL CALLBACK countMonitor(HMONITOR, HDC, LPRECT, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

int monitors() {
    int count = 0;
    EnumDisplayMonitors(NULL, NULL, countMonitor, reinterpret_cast<LPARAM>(&count));
    std::printf("monitors %d\n", count);
    EnumDisplayMonitors(NULL, NULL, printMonitor, 0);
    std::printf("virtual %dx%d%+d%+d\n", GetSystemMetrics(SM_CXVIRTUALSCREEN),
                GetSystemMetrics(SM_CYVIRTUALSCREEN), GetSystemMetrics(SM_XVIRTUALSCREEN),
                GetSystemMetrics(SM_YVIRTUALSCREEN));
    return 0;
}

int window(const char* className) {
    HWND found = NULL;
    for (int tries = 0; tries < 600 && found == NULL; ++tries) {
        found = FindWindowA(className, NULL);
        if (found == NULL) {
            Sleep(100);
        }
    }
    if (found == NULL) {
        std::printf("no window of class %s\n", className);
        return 1;
    }
    RECT outer = {};
    RECT client = {};
    GetWindowRect(found, &outer);
    GetClientRect(found, &client);
    std::printf("window %ldx%ld%+ld%+ld\n", outer.right - outer.left, outer.bottom - outer.top,
                outer.left, outer.top);
    std::printf("client %ldx%ld\n", client.right, client.bottom);
    return 0;
}

int taker(int seconds) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = "KestruneFocusTaker";
    RegisterClassA(&windowClass);
    // Near the virtual screen's left edge: on the leftmost monitor, wherever the primary is.
    HWND shown = CreateWindowExA(0, windowClass.lpszClassName, "Kestrune focus taker",
                                 WS_POPUP | WS_VISIBLE, GetSystemMetrics(SM_XVIRTUALSCREEN) + 200,
                                 GetSystemMetrics(SM_YVIRTUALSCREEN) + 100, 200, 150, NULL, NULL,
                                 windowClass.hInstance, NULL);
    if (shown == NULL) {
        return 1;
    }
    std::printf("taker shown\n");
    std::fflush(stdout);
    const DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    MSG message;
    while (GetTickCount() < end) {
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&message);
        }
        MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT);
    }
    DestroyWindow(shown);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    SetProcessDPIAware();
    if (argc == 2 && std::strcmp(argv[1], "monitors") == 0) {
        return monitors();
    }
    if (argc == 3 && std::strcmp(argv[1], "window") == 0) {
        return window(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "taker") == 0) {
        return taker(std::atoi(argv[2]));
    }
    std::fprintf(stderr, "usage: screen-probe monitors | window CLASS | taker SECONDS\n");
    return 2;
}
