#pragma once

#include <string>
#include <vector>

// Internal to the engine.
namespace subrook::reflow {

enum class Outcome { unchanged, split, truncated };

/// SRTProcessor::smartReflow on the lines themselves: replaced by the new lines (in the same
/// buffers where possible) for `split` and `truncated`, left alone for `unchanged`.
Outcome apply(std::vector<std::string>& lines, int maxCPL);

} // namespace subrook::reflow
