#pragma once

#include <string>
#include <string_view>
#include <vector>

// Internal to the engine.
namespace subrook::reflow {

enum class Outcome { unchanged, split, truncated };

/// Re-breaks a cue into at most two lines of at most `maxCPL` visible characters, in place: the
/// lines are replaced by the new ones (in the same buffers where possible) for `split` and
/// `truncated`, left alone for `unchanged` (they fit together as they are).
Outcome apply(std::vector<std::string>& lines, int maxCPL);

/// The text cluster by cluster while its visible length stays within maxCPL − 1 (up to the first
/// cluster that does not fit), trimmed, followed by "…". A tag cut in the middle stays as text.
std::string truncateWithEllipsis(std::string_view text, int maxCPL);

} // namespace subrook::reflow
