#pragma once

#include "core/qc_warning.h"
#include "core/subtitle.h"
#include "engine/frame_timing.h"

#include <vector>

// Internal to the engine.
namespace subrook::timing {

/// The limits of one profile at one rate, as the timing passes use them.
struct TimingRules {
    Clock clock;
    Span minDuration;
    std::optional<Span> maxDuration;
    Span minGap;
    std::optional<Span> earliestStart;
    /// The messages of the program before profiles: every shift and trim is an overlap.
    bool classicMessages = false;

    static TimingRules of(const QCProfile& profile, FrameRate rate);
};

/// Moves every start and end to the nearest frame of the grid.
void snapToFrames(std::vector<Subtitle>& cues, const FrameGrid& grid);

/// Repairs durations, merges consecutive duplicates and clears overlaps and short gaps, in cue
/// order. Every repair raises a warning with the cue's number.
void repair(std::vector<Subtitle>& cues, const TimingRules& rules,
            std::vector<QCWarning>& warnings);

/// Reports what still breaks the limits: the first cue's start, durations, gaps and overlaps.
void check(const std::vector<Subtitle>& cues, const TimingRules& rules,
           std::vector<QCWarning>& warnings);

} // namespace subrook::timing
