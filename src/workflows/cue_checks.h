#pragma once

#include "core/subtitle.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace subrook {

/// The limits a cue is checked against after the user edited it by hand. The defaults are the
/// correction engine's own rules, so an edited cue is held to what the run held it to.
struct CueCheckLimits {
    double maxReadingSpeed = 17.0; ///< characters per second, line breaks not counted
    double minDuration = 0.5;      ///< seconds
    double minGap = 0.04;          ///< seconds between cues: one frame of the target rate
    std::optional<int> maxCPL;     ///< visible characters per line, when a DCI format sets one
    std::size_t maxLines = 2;
    /// How the reading-speed finding names its limit, as the run's own finding does.
    std::string speedLimitName = "EBU 17 CPS limit";
};

/// The findings for cue `index` of `cues` (reading speed, duration, characters per line, number
/// of lines, and overlap or too short a gap with the cue before it), in that order. Cues are
/// named by their position in `cues`, counted from 1, as the output shows them. Only reads.
std::vector<std::string> checkCue(const std::vector<Subtitle>& cues, std::size_t index,
                                  const CueCheckLimits& limits);

/// Only the finding about the gap between cue `index` and the one before it, if any: what
/// changes for a cue when its neighbour is edited.
std::optional<std::string> checkGapBefore(const std::vector<Subtitle>& cues, std::size_t index,
                                          const CueCheckLimits& limits);

} // namespace subrook
