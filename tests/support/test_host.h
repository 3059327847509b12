// The host services of core/platform.h for tests: captions, sound calls and trace lines are
// recorded.
#pragma once

#include <string>
#include <vector>

namespace testhost {
std::vector<std::string>& captions();
// "play" and "stop", in the order the core asked for them.
std::vector<std::string>& soundCalls();
// The lines debugTrace finished, in order (test_trace.cpp, kestrune_test_trace).
std::vector<std::string>& traces();
} // namespace testhost
