#pragma once

#include <string>
#include <string_view>

// Internal to the engine.
namespace subrook::cleaning {

/// SRTProcessor::cleanLine applied to `line` itself; a line that needs no repair is left
/// untouched without being copied.
void cleanInPlace(std::string& line);

/// SRTProcessor::balanceTags written into `out`, whose buffer is reused. `line` must not lie
/// inside `out`.
void balanceTagsInto(std::string_view line, std::string& out);

} // namespace subrook::cleaning
