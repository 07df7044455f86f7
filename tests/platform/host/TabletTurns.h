#pragma once
// The two ways the tablet turns with something open, for the tests that turn it end to end.
#include <ostream>

namespace tablet_turns {

struct Turn {
    const char* name;
    const char* from;  // the orientation it is opened in
    const char* to;
};

inline constexpr Turn kTurns[] = {
    {"UprightThenSideways", "portrait", "landscape"},
    {"SidewaysThenUpright", "landscape", "portrait"},
};

inline void PrintTo(const Turn& t, std::ostream* out) { *out << t.name; }

}  // namespace tablet_turns
