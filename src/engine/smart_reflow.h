#pragma once

#include <string>
#include <vector>

// Internal to the engine.
namespace subrook::reflow {

enum class Outcome { unchanged, split, truncated };

/// SRTProcessor::smartReflow without copying lines that stay as they are: `out` receives the new
/// lines for `split` and `truncated` and is left alone for `unchanged`.
Outcome apply(const std::vector<std::string>& lines, int maxCPL, std::vector<std::string>& out);

} // namespace subrook::reflow
