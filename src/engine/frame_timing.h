#pragma once

#include "engine/processing_options.h"
#include "engine/qc_profile.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

// How a profile's time limits meet cue times. Internal to the engine. The comparisons run
// several times per cue, so they are defined here, where the passes can inline them.
namespace subrook::timing {

namespace detail {

// SRT times are whole milliseconds: a limit in seconds is met by any time within half of one.
constexpr double kHalfMillisecond = 0.0005;
// A span in seconds becomes the frames that cover it; the slack keeps a span that is a whole
// number of frames (0.5 s at 24 fps) from rounding up to one more through binary fractions.
constexpr double kFrameSlack = 1e-6;
// Beyond this many frames (2^53) a time has no exact frame number. Such times, tens of
// thousands of years, come only from a mistyped hour field; they count as the last frame and
// are never snapped, so the text keeps what the file said.
constexpr double kLargestFrame = 9.0e15;

} // namespace detail

/// The frames of one rate. Frame n starts at n × denominator / numerator seconds, computed from
/// the exact fraction: at 23.976 fps frame 863 136 (ten hours in) lies at 35 999.964 s, where
/// dividing by the rounded rate would put it at 36 000 s, 36 ms (almost a frame) late.
class FrameGrid {
public:
    explicit FrameGrid(FrameRate rate) : m_rate(rate), m_ratio(rate.ratio()) {}

    FrameRate rate() const { return m_rate; }
    /// Whether the time has a frame number: less than 2^53 frames from zero (not NaN).
    bool covers(double seconds) const;
    /// The nearest frame to a time, as a mastering tool converts times to frames; a time the
    /// grid does not cover counts as the first or last frame number.
    std::int64_t frameAt(double seconds) const;
    /// The time of a frame, the exact fraction rounded once.
    double timeOf(std::int64_t frame) const;
    /// The time of the nearest frame; a time beyond every frame number stays as it is.
    double snap(double seconds) const;

private:
    FrameRate m_rate;
    FrameRate::Ratio m_ratio;
};

/// One limit resolved at the rate: its length in seconds, in frames when the profile gives it in
/// frames, and its text for messages.
struct Span {
    double seconds = 0.0;
    std::optional<std::int64_t> frames;
    std::string text;

    static Span of(const TimeLimit& limit, FrameRate rate);
};

/// Comparisons and sums of times against spans, in one of three ways:
///  - `seconds`: exact seconds, as the program always compared (one frame is 1/fps s);
///  - `frames`: a frame span compares the frames the times round to, a seconds span allows
///    half a millisecond (an SRT time can only say 0.833 or 0.834 for five sixths of a second);
///  - `snapped`: times lie on the grid and every span is whole frames (seconds rounded up).
class Clock {
public:
    enum class Mode { seconds, frames, snapped };

    Clock(FrameGrid grid, Mode mode) : m_grid(grid), m_mode(mode) {}

    const FrameGrid& grid() const { return m_grid; }
    Mode mode() const { return m_mode; }

    /// `to − from` is shorter than the span (a duration).
    bool shorter(double from, double to, const Span& span) const;
    /// `to − from` is longer than the span.
    bool longer(double from, double to, const Span& span) const;
    /// `to` lies less than the span after `from` (a gap).
    bool closer(double from, double to, const Span& span) const;
    /// `to` lies far enough after `from` to keep the span (the room left after a shift).
    bool roomFor(double from, double to, const Span& span) const;
    /// The time the span after `from`, and before `to`.
    double after(double from, const Span& span) const;
    double before(double to, const Span& span) const;
    /// Whole frames of a span: as given, or its seconds rounded up.
    std::int64_t framesOf(const Span& span) const;
    /// A length between two times in the unit of `span`: "12 frames", "0.8 s".
    std::string lengthText(double from, double to, const Span& span) const;

private:
    // Frames are counted only between times that have frame numbers; beyond them (a mistyped
    // hour field) the seconds decide.
    bool countsFrames(double from, double to, const Span& span) const {
        return (m_mode == Mode::snapped || (m_mode == Mode::frames && span.frames)) &&
               m_grid.covers(from) && m_grid.covers(to);
    }
    std::int64_t frameSpan(double from, double to) const {
        return m_grid.frameAt(to) - m_grid.frameAt(from);
    }

    FrameGrid m_grid;
    Mode m_mode;
};

inline std::int64_t FrameGrid::frameAt(double seconds) const {
    const double frames =
        seconds * static_cast<double>(m_ratio.numerator) / static_cast<double>(m_ratio.denominator);
    if (!(std::fabs(frames) < detail::kLargestFrame)) {
        return frames < 0.0 ? -static_cast<std::int64_t>(detail::kLargestFrame)
                            : static_cast<std::int64_t>(detail::kLargestFrame);
    }
    // Half away from zero, as llround, by a conversion that truncates: llround is a library
    // call, and this runs several times per cue.
    return frames >= 0.0 ? static_cast<std::int64_t>(frames + 0.5)
                         : -static_cast<std::int64_t>(0.5 - frames);
}

inline bool FrameGrid::covers(double seconds) const {
    const double frames =
        seconds * static_cast<double>(m_ratio.numerator) / static_cast<double>(m_ratio.denominator);
    return std::fabs(frames) < detail::kLargestFrame;
}

inline double FrameGrid::snap(double seconds) const {
    return covers(seconds) ? timeOf(frameAt(seconds)) : seconds;
}

inline double FrameGrid::timeOf(std::int64_t frame) const {
    return static_cast<double>(frame) * static_cast<double>(m_ratio.denominator) /
           static_cast<double>(m_ratio.numerator);
}

inline std::int64_t Clock::framesOf(const Span& span) const {
    if (span.frames) {
        return *span.frames;
    }
    return static_cast<std::int64_t>(
        std::ceil(span.seconds * m_grid.rate().value() - detail::kFrameSlack));
}

inline bool Clock::shorter(double from, double to, const Span& span) const {
    if (countsFrames(from, to, span)) {
        return frameSpan(from, to) < framesOf(span);
    }
    if (m_mode == Mode::seconds) {
        return to - from < span.seconds;
    }
    return to - from < span.seconds - detail::kHalfMillisecond;
}

inline bool Clock::longer(double from, double to, const Span& span) const {
    if (countsFrames(from, to, span)) {
        return frameSpan(from, to) > framesOf(span);
    }
    if (m_mode == Mode::seconds) {
        return to - from > span.seconds;
    }
    return to - from > span.seconds + detail::kHalfMillisecond;
}

inline bool Clock::closer(double from, double to, const Span& span) const {
    // The program's own comparison, kept as it was written: `to` before `from` plus the span.
    if (m_mode == Mode::seconds) {
        return to < from + span.seconds;
    }
    return shorter(from, to, span);
}

inline bool Clock::roomFor(double from, double to, const Span& span) const {
    // The program's own test asked for strictly more than the span.
    if (m_mode == Mode::seconds) {
        return from + span.seconds < to;
    }
    return !shorter(from, to, span);
}

inline double Clock::after(double from, const Span& span) const {
    if (m_mode == Mode::snapped && m_grid.covers(from)) {
        return m_grid.timeOf(m_grid.frameAt(from) + framesOf(span));
    }
    // Far out (a mistyped hour field) the sum rounds to a step of a second or more and could
    // land on `from` itself; the next representable time keeps the span.
    const double time = from + span.seconds;
    return time - from < span.seconds ? std::nextafter(time, HUGE_VAL) : time;
}

inline double Clock::before(double to, const Span& span) const {
    if (m_mode == Mode::snapped && m_grid.covers(to)) {
        return m_grid.timeOf(m_grid.frameAt(to) - framesOf(span));
    }
    const double time = to - span.seconds;
    return to - time < span.seconds ? std::nextafter(time, -HUGE_VAL) : time;
}

} // namespace subrook::timing
