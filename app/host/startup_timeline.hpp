#pragma once
// Where the start of a run goes: named marks on the monotonic clock from main() to the first frame
// shown. `--first-frame` prints them after the first frame ("startup-ms main=0.0 host=… …"), so the
// start-up benchmark can say which step grew.
#include <string>

namespace app::startup {

// Records `phase` at the current time (the first mark is the origin). Up to 24 marks; later ones are
// ignored, so a mark in a loop cannot grow the list. Any thread may mark.
void mark(const char* phase);
// "startup-ms a=0.0 b=12.3 …": each mark in milliseconds after the first.
std::string report();

} // namespace app::startup
