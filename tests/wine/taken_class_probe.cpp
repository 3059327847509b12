// Linked with the Windows program's own objects into kestrune-taken-class.exe: registers the
// program's window class before WinMain runs, so that the program's own registration fails as
// it would on a system that refuses it, and its first start-up failure box comes up.
#include <windows.h>

namespace {
struct TakeTheClass {
    TakeTheClass() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(NULL);
        windowClass.lpszClassName = "Kestrune";
        RegisterClassA(&windowClass);
    }
} takeTheClass;
} // namespace
