#pragma once

#include "core/qc_warning.h"
#include "core/subtitle.h"

#include <vector>

// Internal to the engine.
namespace subrook::reading {

/// Warns about every cue of positive duration whose visible characters per second exceed the
/// limit. Lines are joined with nothing between them: a line break is not read.
void check(const std::vector<Subtitle>& cues, std::vector<QCWarning>& warnings);

} // namespace subrook::reading
