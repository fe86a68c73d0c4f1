#pragma once

#include <string>
#include <string_view>
#include <vector>

// Internal to the engine.
namespace subrook::cleaning {

/// SRTProcessor::cleanLine applied to `line` itself; a line that needs no repair is left
/// untouched without being copied. A "\\N" escape counts as a line break: the pieces are cleaned
/// as lines of their own and joined by a space.
void cleanInPlace(std::string& line);

/// The text lines of one cue cleaned: each "\\N" escape split into a line break first, every line
/// cleaned, the lines left empty dropped.
void cleanLines(std::vector<std::string>& lines);

/// SRTProcessor::balanceTags written into `out`, whose buffer is reused. `line` must not lie
/// inside `out`.
void balanceTagsInto(std::string_view line, std::string& out);

} // namespace subrook::cleaning
