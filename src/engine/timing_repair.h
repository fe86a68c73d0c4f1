#pragma once

#include "core/qc_warning.h"
#include "core/subtitle.h"

#include <vector>

// Internal to the engine.
namespace subrook::timing {

/// Repairs durations, merges consecutive duplicates and clears overlaps, in cue order, leaving at
/// least `frameGap` seconds between consecutive cues where there is room. Every repair raises a
/// warning with the cue's number.
void repair(std::vector<Subtitle>& cues, double frameGap, std::vector<QCWarning>& warnings);

} // namespace subrook::timing
