#include "engine/timing_repair.h"

#include <algorithm>
#include <string>

namespace subrook::timing {

namespace {

// A cue whose end lies at or before its start (00:00:05,000 --> 00:00:05,000, or hours typed
// the wrong way round) has lost its real end; one second shows a short line readably.
constexpr double kRepairedDuration = 1.0;
// The shortest time an eye needs to notice a subtitle at all: half a second, twelve frames at
// 24 fps. Also the room a cue keeps after its start is pushed and the least a previous cue is
// trimmed to.
constexpr double kMinimumDuration = 0.5;
// Files re-timed shot by shot repeat a line across a cut, the second copy starting one to three
// frames after the first ends (three frames at 25 fps is 0.12 s). Closer than that, the two are
// one subtitle that flickers.
constexpr double kDuplicateGap = 0.12;

constexpr const char* kZeroDuration = "Zero/negative duration \u2014 set to 1 s";
constexpr const char* kShortDuration = "Duration < 0.5 s \u2014 extended";

std::string mergedMessage(std::int64_t kept) {
    return "Merged with #" + std::to_string(kept) + " \u2014 duplicate content";
}

std::string shiftedMessage(std::int64_t previous) {
    return "Start shifted to clear overlap with #" + std::to_string(previous);
}

std::string trimmedPreviousMessage(std::int64_t previous) {
    return "CRITICAL: Overlap with #" + std::to_string(previous) +
           " too tight \u2014 trimmed previous";
}

} // namespace

// Builds the repaired list in place: it never holds more cues than have been read, so the cue
// being written never lies after the one being read.
void repair(std::vector<Subtitle>& cues, double frameGap, std::vector<QCWarning>& warnings) {
    std::size_t kept = 0;
    for (std::size_t read = 0; read < cues.size(); ++read) {
        Subtitle& cue = cues[read];
        if (cue.endTime <= cue.startTime) {
            cue.endTime = cue.startTime + kRepairedDuration;
            warnings.emplace_back(cue.id, kZeroDuration);
        }
        if (cue.duration() < kMinimumDuration) {
            cue.endTime = cue.startTime + kMinimumDuration;
            warnings.emplace_back(cue.id, kShortDuration);
        }
        if (kept > 0) {
            Subtitle& previous = cues[kept - 1];
            // A negative difference (an overlap) counts as close enough too.
            if (previous.lines == cue.lines && cue.startTime - previous.endTime < kDuplicateGap) {
                // The later cue's end even when that shortens the earlier cue, but never one at or
                // before the earlier cue's start: in a list out of time order the duplicate can lie
                // wholly before it, and the merged cue would end before it begins.
                if (cue.endTime > previous.startTime)
                    previous.endTime = cue.endTime;
                warnings.emplace_back(cue.id, mergedMessage(previous.id));
                continue;
            }
            // Touching cues and gaps under one frame are treated as overlaps.
            if (cue.startTime < previous.endTime + frameGap) {
                const double newStart = previous.endTime + frameGap;
                if (newStart + kMinimumDuration < cue.endTime) {
                    cue.startTime = newStart;
                    warnings.emplace_back(cue.id, shiftedMessage(previous.id));
                } else {
                    // The previous cue is never cut below the minimum, so both may still overlap;
                    // the message is critical and asks for a manual edit.
                    previous.endTime =
                        std::max(previous.startTime + kMinimumDuration, cue.startTime - frameGap);
                    warnings.emplace_back(cue.id, trimmedPreviousMessage(previous.id));
                }
            }
        }
        if (kept != read)
            cues[kept] = std::move(cue);
        ++kept;
    }
    cues.resize(kept);
}

} // namespace subrook::timing
