#pragma once

#include <string_view>

namespace subrook {

/// FCPXML time values ("1001/30000s", "3600s").
struct FCPTime {
    /// Seconds; 0 for text that cannot be read. Never fails.
    /// One final lower-case "s" is removed; "N/D" is N divided by D (each piece trimmed of
    /// whitespace, D not 0), anything else is read as one trimmed number. A number is strictly
    /// decimal: optional sign, ASCII digits with an optional fraction, an optional exponent.
    /// Hexadecimal forms, "inf", "nan" and values beyond the double range are not numbers (0);
    /// a value too small for a double reads as zero.
    static double parse(std::string_view text);
};

} // namespace subrook
