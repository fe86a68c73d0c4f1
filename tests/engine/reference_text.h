#pragma once

// Slow, literal implementations of the text rules, written straight from their definitions with
// a general regular-expression engine and a fresh ICU break iterator per call. The engine's fast
// scans must agree with them on any input.

#include <string>
#include <string_view>
#include <vector>

namespace subrook::reference {

/// The extended grapheme clusters of UTF-8 text, in order.
std::vector<std::string> clusters(std::string_view text);
/// Lower-case italic tags removed by the expression "</?i>", then clusters counted.
std::size_t visLen(std::string_view line);
/// Every cleaning step as a regular-expression or literal replace-all on the running text.
std::string cleanLine(std::string_view line);
/// The reflow with words cut and rejoined, every candidate line built and measured.
struct Reflow {
    std::vector<std::string> lines;
    bool truncated = false;
};
Reflow smartReflow(const std::vector<std::string>& lines, int maxCPL);
/// The truncation walk, measuring the whole line again for every character.
std::string truncateWithEllipsis(std::string_view text, int maxCPL);

} // namespace subrook::reference
