#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace subrook {

/// One cue: its number, its start and end in seconds, and its text lines (UTF-8, no terminators).
/// No invariant is enforced: the end may precede the start, lines may be empty.
struct Subtitle {
    std::int64_t id = 0;
    double startTime = 0.0;
    double endTime = 0.0;
    std::vector<std::string> lines;

    /// endTime − startTime in seconds; zero or negative when the end does not lie after the start.
    double duration() const { return endTime - startTime; }

    /// Exact comparison of all four fields (no tolerance on times).
    friend bool operator==(const Subtitle&, const Subtitle&) = default;
};

} // namespace subrook
