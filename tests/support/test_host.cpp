/*
 * Records caption and sound requests in process-wide lists instead of carrying them out.
 */
#include "tests/support/test_host.h"

#include "core/host.h"

namespace testhost {
// Entries stay until a caller clears them through this reference.
std::vector<std::string>& captions() {
    static std::vector<std::string> list;
    return list;
}
std::vector<std::string>& soundCalls() {
    static std::vector<std::string> list;
    return list;
}
} // namespace testhost

// Copies the text, which must not be null.
void platform::setWindowCaption(const char* text) {
    testhost::captions().emplace_back(text);
}
void platform::playSoundLoop() {
    testhost::soundCalls().emplace_back("play");
}
void platform::stopSoundLoop() {
    testhost::soundCalls().emplace_back("stop");
}
