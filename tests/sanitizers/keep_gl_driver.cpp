// Linked into the sanitizer build's programs that use GL, and only there.
//
// The GL dispatch libraries load Mesa's driver on demand and unload it again when the display
// or the EGL connection is closed, before the leak check runs at exit. The driver keeps some
// allocations for the life of the process, and with its code and data unmapped those blocks show
// as leaks from "<unknown module>" that no suppression can name, and the pointers to them that
// its data held are gone. Holding a reference of our own from the start keeps the driver mapped
// to the end: its globals stay roots for the leak check and whatever it does leak carries its
// library's name, which tests/sanitizers/lsan.supp can match.
#include <dlfcn.h>

namespace {
__attribute__((constructor)) void keepGlDriverLoaded() {
    static const char* const drivers[] = {KESTRUNE_KEEP_LOADED};
    for (const char* path : drivers) {
        // Never closed; RTLD_NODELETE also survives the loaders' own dlclose calls.
        dlopen(path, RTLD_LAZY | RTLD_NODELETE);
    }
}
} // namespace
