// The trace writer of core/platform.h for tests: the lines are recorded. Apart from the services
// (test_host.cpp), since the Windows suites link the real trace writer with the recorded
// services.
#include "tests/support/test_host.h"

#include "core/host.h"

namespace testhost {
std::vector<std::string>& traces() {
    static std::vector<std::string> list;
    return list;
}
} // namespace testhost

void platform::writeDebugTrace(const char* text) {
    testhost::traces().emplace_back(text);
}
