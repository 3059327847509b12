// The host services of core/platform.h for the allocation test. The caption is kept in a fixed
// buffer, as a window keeps its title, so that setting it allocates nothing on this side.
// (tests/support/test_host.cpp keeps every caption in a vector of strings, which allocates.)
#pragma once

namespace captionhost {
// The latest caption, "" before the first.
const char* lastCaption();
// How many captions have been set.
int captionCount();
} // namespace captionhost
