#pragma once

#include "core/qc_warning.h"
#include "core/subtitle.h"

#include <string_view>
#include <vector>

// Internal to the engine.
namespace subrook::reading {

/// Warns about every cue of positive duration whose visible characters per second exceed
/// `limit`. Lines are joined with nothing between them: a line break is not read. `guide`, when
/// not empty, is named before the limit ("18 CPS — exceeds EBU 17 CPS limit"). The speed is
/// rounded to a whole number, unless that would not exceed the limit and `wholeNumbersOnly` is
/// off: then it keeps up to three decimals ("20.3 CPS — exceeds 20 CPS limit").
void check(const std::vector<Subtitle>& cues, double limit, std::string_view guide,
           bool wholeNumbersOnly, std::vector<QCWarning>& warnings);

} // namespace subrook::reading
