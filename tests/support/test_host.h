// The host services of core/host.h for tests: captions and sound calls are recorded.
#pragma once

#include <string>
#include <vector>

namespace testhost {
std::vector<std::string>& captions();
// "play" and "stop", in the order the core asked for them.
std::vector<std::string>& soundCalls();
} // namespace testhost
