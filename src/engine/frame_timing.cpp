/*
 * Resolves a profile limit into a Span at a rate and renders cue lengths as a frame count or as
 * seconds, following the Clock's mode.
 */
#include "engine/frame_timing.h"

#include <cmath>

namespace subrook::timing {

namespace {

std::string frameCount(std::int64_t frames) {
    // Singular for both signs: −1 gives "-1 frame".
    return std::to_string(frames) + (frames == 1 || frames == -1 ? " frame" : " frames");
}

} // namespace

Span Span::of(const TimeLimit& limit, FrameRate rate) {
    Span span;
    span.seconds = limit.secondsAt(rate);
    // Only frame limits carry frames, so frames mode measures the others in seconds.
    if (limit.unit == TimeLimit::Unit::frames) {
        span.frames = std::llround(limit.amount);
    }
    span.text = limit.text();
    return span;
}

std::string Clock::lengthText(double from, double to, const Span& span) const {
    if (countsFrames(from, to, span)) {
        return frameCount(frameSpan(from, to));
    }
    return TimeLimit::seconds(to - from).text();
}

} // namespace subrook::timing
