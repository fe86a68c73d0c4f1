#pragma once

#include "engine/processing_options.h"
#include "engine/qc_profile.h"

#include <cstdint>
#include <optional>
#include <string>

// How a profile's time limits meet cue times. Internal to the engine.
namespace subrook::timing {

/// The frames of one rate. Frame n starts at n × denominator / numerator seconds, computed from
/// the exact fraction: at 23.976 fps frame 863 136 (ten hours in) lies at 36 000.036 s, where
/// dividing by the rounded rate would be off by a third of a second.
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

} // namespace subrook::timing
