/*
 * Formats batch counts as text: groupedNumber puts a space before each group of three digits
 * counted from the right, counted adds the singular or plural noun, and correctionSummary joins
 * the counts with middle dots.
 */
#include "workflows/batch_summary.h"

namespace subrook {

std::string groupedNumber(std::uintmax_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // For 1873 the string has four digits, so a space goes before index 1, where three digits
        // remain, giving "1 873"; the i > 0 test keeps 873 from starting with a space.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ' ';
        }
        grouped += digits[i];
    }
    return grouped;
}

std::string counted(std::uintmax_t value, std::string_view singular, std::string_view plural) {
    return groupedNumber(value) + " " + std::string(value == 1 ? singular : plural);
}

std::string correctionSummary(std::uintmax_t files, std::uintmax_t corrected, std::uintmax_t failed,
                              std::uintmax_t warnings, std::uintmax_t cancelled) {
    std::string text = counted(files, "file", "files") + " · " + groupedNumber(corrected) +
                       " corrected · " + groupedNumber(failed) + " failed · ";
    if (cancelled > 0) {
        text += groupedNumber(cancelled) + " cancelled · ";
    }
    return text + counted(warnings, "warning", "warnings");
}

} // namespace subrook
