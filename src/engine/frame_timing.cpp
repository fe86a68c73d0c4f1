#include "engine/frame_timing.h"

#include <cmath>

namespace subrook::timing {

namespace {

// SRT times are whole milliseconds: a limit in seconds is met by any time within half of one.
constexpr double kHalfMillisecond = 0.0005;
// A span in seconds becomes the frames that cover it; the slack keeps a span that is a whole
// number of frames (0.5 s at 24 fps) from rounding up to one more through binary fractions.
constexpr double kFrameSlack = 1e-6;
// Beyond this many frames (2^53) a time has no exact frame number. Such times, tens of
// thousands of years, come only from a mistyped hour field; they count as the last frame and
// are never snapped, so the text keeps what the file said.
constexpr double kLargestFrame = 9.0e15;

std::string frameCount(std::int64_t frames) {
    return std::to_string(frames) + (frames == 1 || frames == -1 ? " frame" : " frames");
}

} // namespace

std::int64_t FrameGrid::frameAt(double seconds) const {
    const double frames =
        seconds * static_cast<double>(m_ratio.numerator) / static_cast<double>(m_ratio.denominator);
    if (!(std::fabs(frames) < kLargestFrame))
        return frames < 0.0 ? -static_cast<std::int64_t>(kLargestFrame)
                            : static_cast<std::int64_t>(kLargestFrame);
    // Half away from zero, as llround, by a conversion that truncates: llround is a library
    // call, and this runs several times per cue.
    return frames >= 0.0 ? static_cast<std::int64_t>(frames + 0.5)
                         : -static_cast<std::int64_t>(0.5 - frames);
}

bool FrameGrid::covers(double seconds) const {
    const double frames =
        seconds * static_cast<double>(m_ratio.numerator) / static_cast<double>(m_ratio.denominator);
    return std::fabs(frames) < kLargestFrame;
}

double FrameGrid::snap(double seconds) const {
    return covers(seconds) ? timeOf(frameAt(seconds)) : seconds;
}

double FrameGrid::timeOf(std::int64_t frame) const {
    return static_cast<double>(frame) * static_cast<double>(m_ratio.denominator) /
           static_cast<double>(m_ratio.numerator);
}

Span Span::of(const TimeLimit& limit, FrameRate rate) {
    Span span;
    span.seconds = limit.secondsAt(rate);
    if (limit.unit == TimeLimit::Unit::frames)
        span.frames = std::llround(limit.amount);
    span.text = limit.text();
    return span;
}

std::int64_t Clock::framesOf(const Span& span) const {
    if (span.frames)
        return *span.frames;
    return static_cast<std::int64_t>(std::ceil(span.seconds * m_grid.rate().value() - kFrameSlack));
}

bool Clock::shorter(double from, double to, const Span& span) const {
    if (countsFrames(from, to, span))
        return frameSpan(from, to) < framesOf(span);
    if (m_mode == Mode::seconds)
        return to - from < span.seconds;
    return to - from < span.seconds - kHalfMillisecond;
}

bool Clock::longer(double from, double to, const Span& span) const {
    if (countsFrames(from, to, span))
        return frameSpan(from, to) > framesOf(span);
    if (m_mode == Mode::seconds)
        return to - from > span.seconds;
    return to - from > span.seconds + kHalfMillisecond;
}

bool Clock::closer(double from, double to, const Span& span) const {
    // The program's own comparison, kept as it was written: `to` before `from` plus the span.
    if (m_mode == Mode::seconds)
        return to < from + span.seconds;
    return shorter(from, to, span);
}

bool Clock::roomFor(double from, double to, const Span& span) const {
    // The program's own test asked for strictly more than the span.
    if (m_mode == Mode::seconds)
        return from + span.seconds < to;
    return !shorter(from, to, span);
}

double Clock::after(double from, const Span& span) const {
    if (m_mode == Mode::snapped && m_grid.covers(from))
        return m_grid.timeOf(m_grid.frameAt(from) + framesOf(span));
    return from + span.seconds;
}

double Clock::before(double to, const Span& span) const {
    if (m_mode == Mode::snapped && m_grid.covers(to))
        return m_grid.timeOf(m_grid.frameAt(to) - framesOf(span));
    return to - span.seconds;
}

std::string Clock::lengthText(double from, double to, const Span& span) const {
    if (countsFrames(from, to, span))
        return frameCount(frameSpan(from, to));
    return TimeLimit::seconds(to - from).text();
}

} // namespace subrook::timing
