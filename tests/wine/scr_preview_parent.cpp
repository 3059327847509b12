// The preview window's side of kestrune.scr /p, as the Screen Saver settings page plays it: a
// window of a given client size whose handle is passed on the command line. Started as
//
//   kestrune-scr-preview-parent SCR WIDTH HEIGHT
//
// it opens the window, starts SCR /p HWND, and reports on its standard output what it sees: the
// child window the screensaver made (its client size), the child's caption once the frames have
// put the frame rate in it, and, after the window is destroyed, how long the screensaver took to
// end and its exit code. Ends with 0 when every step came; the script checks the values.
//
// The window is in this process, the child in the screensaver's; Wine does not show such a
// child on the X display, so what is drawn is seen from the screensaver's own trace instead.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

HWND child = NULL;

BOOL CALLBACK rememberChild(HWND window, LPARAM) {
    child = window;
    return FALSE;
}

// Handles the messages of this thread's windows (the child's creation and destruction send
// some to its parent) for about the given time, or until the process ends.
void pump(DWORD milliseconds, HANDLE process) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        const DWORD waited = MsgWaitForMultipleObjects(1, &process, FALSE, 50, QS_ALLINPUT);
        if (waited == WAIT_OBJECT_0) {
            return;
        }
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

bool ended(HANDLE process) {
    return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
}

int fail(const char* what) {
    std::printf("FAIL: %s\n", what);
    std::fflush(stdout);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return fail("usage: kestrune-scr-preview-parent SCR WIDTH HEIGHT");
    }
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = "KestrunePreviewParent";
    RegisterClassA(&windowClass);
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    RECT outer = {0, 0, width, height};
    AdjustWindowRect(&outer, style, FALSE);
    HWND parent = CreateWindowExA(0, windowClass.lpszClassName, "Kestrune preview parent", style, 0,
                                  0, outer.right - outer.left, outer.bottom - outer.top, NULL, NULL,
                                  windowClass.hInstance, NULL);
    if (parent == NULL) {
        return fail("no parent window");
    }
    ShowWindow(parent, SW_SHOW);
    RECT client = {};
    GetClientRect(parent, &client);
    std::printf("parent %ldx%ld\n", client.right, client.bottom);

    std::string commandLine = std::string("\"") + argv[1] + "\" /p " +
                              std::to_string(reinterpret_cast<std::uintptr_t>(parent));
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(NULL, &commandLine[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup,
                        &process)) {
        return fail("the screensaver did not start");
    }

    // Wine's first start of a program in a prefix can take a while.
    for (int tries = 0; child == NULL && tries < 600 && !ended(process.hProcess); ++tries) {
        pump(100, process.hProcess);
        EnumChildWindows(parent, rememberChild, 0);
    }
    if (child == NULL) {
        return fail("no child window in the parent");
    }
    RECT childClient = {};
    GetClientRect(child, &childClient);
    std::printf("child %ldx%ld\n", childClient.right, childClient.bottom);
    std::fflush(stdout);

    // The caption takes the frame rate after the first twenty frames.
    char caption[128] = "";
    for (int tries = 0; tries < 600 && !ended(process.hProcess); ++tries) {
        GetWindowTextA(child, caption, sizeof caption);
        if (std::strstr(caption, "FPS") != nullptr) {
            break;
        }
        pump(100, process.hProcess);
    }
    std::printf("caption %s\n", caption);
    if (ended(process.hProcess)) {
        return fail("the screensaver ended while its parent was there");
    }
    // A second of frames, then the parent goes, as when the settings page closes.
    pump(1000, process.hProcess);
    const DWORD destroyed = GetTickCount();
    DestroyWindow(parent);
    const DWORD waited = WaitForSingleObject(process.hProcess, 10000);
    if (waited != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 99);
        return fail("the screensaver still ran 10 s after its parent was destroyed");
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    std::printf("ended after %lu ms with exit code %lu\n", GetTickCount() - destroyed, code);
    std::fflush(stdout);
    return 0;
}
