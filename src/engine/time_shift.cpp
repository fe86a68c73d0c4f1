#include "engine/time_shift.h"

#include <algorithm>
#include <cmath>

namespace subrook::timing {

namespace {

// A programme's timecode starts on a whole hour (10:00:00:00 on a broadcast master, 01:00:00:00
// on a reel): scaling about that hour rather than about zero keeps the first cue near its
// picture instead of moving it by minutes.
constexpr double kAnchorUnit = 3600.0;

constexpr const char* kOffsetNegative =
    "CRITICAL: Offset pushes timestamp negative \u2014 clamped to 0. Manual edit required.";

} // namespace

void convertFrameRate(std::vector<Subtitle>& cues, FrameRate source, FrameRate target) {
    const double ratio = source.value() / target.value();
    const double anchor =
        cues.empty() ? 0.0 : std::floor(cues.front().startTime / kAnchorUnit) * kAnchorUnit;
    for (Subtitle& cue : cues) {
        cue.startTime = (cue.startTime - anchor) * ratio + anchor;
        cue.endTime = (cue.endTime - anchor) * ratio + anchor;
    }
}

void applyOffset(std::vector<Subtitle>& cues, double offset, std::vector<QCWarning>& warnings) {
    for (Subtitle& cue : cues) {
        const double start = cue.startTime + offset;
        const double end = cue.endTime + offset;
        if (start < 0.0) {
            warnings.emplace_back(cue.id, kOffsetNegative);
        }
        cue.startTime = std::max(0.0, start);
        cue.endTime = std::max(0.0, end);
    }
}

} // namespace subrook::timing
