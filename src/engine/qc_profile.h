#pragma once

#include "engine/processing_options.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace subrook {

/// A limit as messages write it: up to three decimals, trailing zeros dropped (17, 0.5, 0.833).
std::string formatLimit(double value);

/// A duration limit as a style guide states it: in seconds, or in whole frames of the rate the
/// cues are timed for.
struct TimeLimit {
    enum class Unit : std::uint8_t { seconds, frames };

    double amount = 0.0; ///< seconds, or a whole number of frames
    Unit unit = Unit::seconds;

    static TimeLimit seconds(double value) { return {value, Unit::seconds}; }
    static TimeLimit frames(std::int64_t count) {
        return {static_cast<double>(count), Unit::frames};
    }

    /// The limit in seconds at `rate`: frames / rate, seconds as they are.
    double secondsAt(FrameRate rate) const;
    /// "0.5 s", "0.833 s", "7 s", "1 frame", "15 frames".
    std::string text() const;

    friend bool operator==(const TimeLimit&, const TimeLimit&) = default;
};

/// The rules a file is checked and corrected against: those of the house or lab that receives it.
/// Limits that are absent are not checked.
struct QCProfile {
    std::string id;     ///< "standard", "dcp", "streaming"; a user profile's file name stem
    std::string name;   ///< display name: "Standard", "DCP", "Streaming", or the user's
    std::string source; ///< the guideline the rules follow, for the user
    std::string file;   ///< the JSON file a user profile was read from; empty for built-ins

    /// The characters-per-line limit the text is reflowed to; nothing: the DCI format's.
    std::optional<int> charactersPerLine;
    /// A line longer than this draws a warning, longer than `cplError` a critical one.
    std::optional<int> cplWarning;
    std::optional<int> cplError;
    /// More lines than this in a cue draw a warning (the reflow itself aims at two).
    std::optional<int> maxLines;
    /// Characters per second above which a cue reads too fast.
    std::optional<double> maxReadingSpeed;
    /// Named in the reading-speed message before the limit ("EBU 17 CPS limit"); may be empty.
    std::string readingSpeedGuide;
    TimeLimit minDuration = TimeLimit::seconds(0.5);
    std::optional<TimeLimit> maxDuration;
    /// The least gap between consecutive cues.
    TimeLimit minGap = TimeLimit::frames(1);
    /// The first cue may not start earlier than this.
    std::optional<TimeLimit> earliestStart;
    /// A cue without visible text is a critical finding.
    bool rejectEmptyCues = false;
    /// Every start and end is moved to the nearest frame of the rate before the timing rules.
    bool snapToFrames = false;
    /// The rate frames are counted at when no target rate is given; nothing: 25 fps.
    std::optional<FrameRate> defaultRate;
    /// Cues that still break the duration, gap or first-cue limits after repair are reported.
    bool checksTiming = true;
    /// Frame limits compare times as the frames a mastering tool rounds them to, seconds limits
    /// allow for SRT's whole milliseconds. Off: every limit is compared in exact seconds.
    bool compareInFrames = true;

    /// Exactly the program's rules before profiles existed: the default.
    static const QCProfile& standard();
    /// What a DCP verifier checks in subtitles: at least 15 frames, gaps of 2 frames, 3 lines,
    /// 52/79 characters per line, no empty cue, nothing before 4 s; times on the frame grid.
    static const QCProfile& dcp();
    /// The timed-text style most streaming services publish: 42 characters per line, 2 lines,
    /// 20 characters per second, 5/6 s to 7 s, gaps of 2 frames.
    static const QCProfile& streaming();
    /// The built-in profiles in picker order: Standard, DCP, Streaming.
    static const std::vector<QCProfile>& builtIns();
    /// The built-in profile whose id or name is `idOrName` in any letter case.
    static std::optional<QCProfile> builtIn(std::string_view idOrName);

    /// The rate frames are counted at: the target rate, else the profile's own, else 25 fps.
    FrameRate evaluationRate(std::optional<FrameRate> target) const;
    /// One line per rule, for a tooltip: "Duration: at least 15 frames", …
    std::string limitsText() const;

    friend bool operator==(const QCProfile&, const QCProfile&) = default;
};

} // namespace subrook
