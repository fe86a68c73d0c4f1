#pragma once

#include <string_view>

namespace subrook {

/// FCPXML time values ("1001/30000s", "3600s").
struct FCPTime {
    /// Seconds; 0 for text that cannot be read. Never fails.
    static double parse(std::string_view text);
};

} // namespace subrook
