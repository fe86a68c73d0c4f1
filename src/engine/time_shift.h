#pragma once

#include "core/qc_warning.h"
#include "core/subtitle.h"
#include "engine/processing_options.h"

#include <vector>

// The passes that move every time of a programme alike. Internal to the engine.
namespace subrook::timing {

/// Re-times cues made for `source` frames per second to `target`, keeping the whole hour in
/// which the first cue starts in place.
void convertFrameRate(std::vector<Subtitle>& cues, FrameRate source, FrameRate target);

/// Adds `offset` seconds to every start and end, clamping at zero; a start that would have been
/// negative raises a critical warning.
void applyOffset(std::vector<Subtitle>& cues, double offset, std::vector<QCWarning>& warnings);

} // namespace subrook::timing
