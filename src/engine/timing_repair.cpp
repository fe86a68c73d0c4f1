#include "engine/timing_repair.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace subrook::timing {

namespace {

// A cue whose end lies at or before its start (00:00:05,000 --> 00:00:05,000, or hours typed
// the wrong way round) has lost its real end; one second shows a short line readably.
constexpr double kRepairedDuration = 1.0;
// A line repeated across a shot change, as files cut shot by shot carry it, starts one to three
// frames after the first copy ends (three frames at 25 fps is 0.12 s). Closer than that, the two
// are one subtitle that would flicker.
constexpr double kDuplicateGap = 0.12;

// "#" and a cue number, without an allocation of its own.
class CueNumber {
public:
    explicit CueNumber(std::int64_t id) {
        m_text[0] = '#';
        m_size = static_cast<std::size_t>(
            std::to_chars(m_text + 1, m_text + sizeof m_text, id).ptr - m_text);
    }
    operator std::string_view() const { return {m_text, m_size}; }

private:
    char m_text[24];
    std::size_t m_size;
};

// One message from its parts in one allocation; appending also avoids `"…" + std::string`,
// which g++ 12 at -O3 flags with a false -Wrestrict.
template <typename... Parts> std::string message(const Parts&... parts) {
    const std::string_view views[] = {std::string_view(parts)...};
    std::size_t size = 0;
    for (const std::string_view part : views) {
        size += part.size();
    }
    std::string text;
    text.reserve(size);
    for (const std::string_view part : views) {
        text.append(part);
    }
    return text;
}

std::string zeroDurationMessage(const Span& repaired) {
    return message("Zero/negative duration \u2014 set to ", repaired.text);
}

std::string shortDurationMessage(const Span& minimum) {
    return message("Duration < ", minimum.text, " \u2014 extended");
}

std::string mergedMessage(std::int64_t kept) {
    return message("Merged with ", CueNumber(kept), " \u2014 duplicate content");
}

std::string shiftedMessage(std::int64_t previous) {
    return message("Start shifted to clear overlap with ", CueNumber(previous));
}

std::string gapShiftedMessage(std::int64_t previous, const Span& gap) {
    return message("Gap < ", gap.text, " after ", CueNumber(previous), " \u2014 start shifted");
}

std::string trimmedPreviousMessage(std::int64_t previous) {
    return message("CRITICAL: Overlap with ", CueNumber(previous),
                   " too tight \u2014 trimmed previous");
}

std::string gapTrimmedMessage(std::int64_t previous, const Span& gap) {
    return message("CRITICAL: Gap < ", gap.text, " after ", CueNumber(previous),
                   " too tight \u2014 trimmed previous");
}

} // namespace

TimingRules TimingRules::of(const QCProfile& profile, FrameRate rate) {
    Clock::Mode mode = Clock::Mode::seconds;
    if (profile.snapToFrames) {
        mode = Clock::Mode::snapped;
    } else if (profile.compareInFrames) {
        mode = Clock::Mode::frames;
    }
    TimingRules rules{Clock(FrameGrid(rate), mode),
                      Span::of(profile.minDuration, rate),
                      std::nullopt,
                      Span::of(profile.minGap, rate),
                      std::nullopt,
                      !profile.compareInFrames};
    if (profile.maxDuration) {
        rules.maxDuration = Span::of(*profile.maxDuration, rate);
    }
    if (profile.earliestStart) {
        rules.earliestStart = Span::of(*profile.earliestStart, rate);
    }
    return rules;
}

void snapToFrames(std::vector<Subtitle>& cues, const FrameGrid& grid) {
    for (Subtitle& cue : cues) {
        cue.startTime = grid.snap(cue.startTime);
        cue.endTime = grid.snap(cue.endTime);
    }
}

// Builds the repaired list in place: it never holds more cues than have been read, so the cue
// being written never lies after the one being read.
void repair(std::vector<Subtitle>& cues, const TimingRules& rules,
            std::vector<QCWarning>& warnings) {
    const Clock& clock = rules.clock;
    const Span& minimum = rules.minDuration;
    const Span& gap = rules.minGap;
    // One second, or the minimum when a profile asks for more.
    const Span repaired =
        rules.clock.shorter(0.0, kRepairedDuration, minimum)
            ? minimum
            : Span{kRepairedDuration, std::nullopt, TimeLimit::seconds(kRepairedDuration).text()};

    std::size_t kept = 0;
    for (std::size_t read = 0; read < cues.size(); ++read) {
        Subtitle& cue = cues[read];
        if (cue.endTime <= cue.startTime) {
            cue.endTime = clock.after(cue.startTime, repaired);
            warnings.emplace_back(cue.id, zeroDurationMessage(repaired));
        }
        if (clock.shorter(cue.startTime, cue.endTime, minimum)) {
            cue.endTime = clock.after(cue.startTime, minimum);
            warnings.emplace_back(cue.id, shortDurationMessage(minimum));
        }
        if (kept > 0) {
            Subtitle& previous = cues[kept - 1];
            // A negative difference (an overlap) counts as close enough too.
            if (previous.lines == cue.lines && cue.startTime - previous.endTime < kDuplicateGap) {
                // The later cue's end even when that shortens the earlier cue, but never one at or
                // before the earlier cue's start: in a list out of time order the duplicate can lie
                // wholly before it, and the merged cue would end before it begins.
                if (cue.endTime > previous.startTime) {
                    previous.endTime = cue.endTime;
                }
                warnings.emplace_back(cue.id, mergedMessage(previous.id));
                continue;
            }
            // Touching cues and gaps under the minimum are cleared like overlaps.
            if (clock.closer(previous.endTime, cue.startTime, gap)) {
                const bool overlaps = rules.classicMessages || cue.startTime < previous.endTime;
                const double newStart = clock.after(previous.endTime, gap);
                if (clock.roomFor(newStart, cue.endTime, minimum)) {
                    cue.startTime = newStart;
                    warnings.emplace_back(cue.id, overlaps ? shiftedMessage(previous.id)
                                                           : gapShiftedMessage(previous.id, gap));
                } else {
                    // The previous cue is never cut below the minimum, so both may still overlap;
                    // the message is critical and asks for a manual edit.
                    previous.endTime = std::max(clock.after(previous.startTime, minimum),
                                                clock.before(cue.startTime, gap));
                    warnings.emplace_back(cue.id, overlaps ? trimmedPreviousMessage(previous.id)
                                                           : gapTrimmedMessage(previous.id, gap));
                }
            }
        }
        if (kept != read) {
            cues[kept] = std::move(cue);
        }
        ++kept;
    }
    cues.resize(kept);
}

void check(const std::vector<Subtitle>& cues, const TimingRules& rules,
           std::vector<QCWarning>& warnings) {
    const Clock& clock = rules.clock;
    for (std::size_t i = 0; i < cues.size(); ++i) {
        const Subtitle& cue = cues[i];
        if (i == 0 && rules.earliestStart &&
            clock.shorter(0.0, cue.startTime, *rules.earliestStart)) {
            warnings.emplace_back(cue.id, "First cue at " +
                                              TimeLimit::seconds(cue.startTime).text() +
                                              " \u2014 before " + rules.earliestStart->text);
        }
        if (clock.shorter(cue.startTime, cue.endTime, rules.minDuration)) {
            warnings.emplace_back(
                cue.id, "Duration " +
                            clock.lengthText(cue.startTime, cue.endTime, rules.minDuration) +
                            " \u2014 under " + rules.minDuration.text);
        } else if (rules.maxDuration &&
                   clock.longer(cue.startTime, cue.endTime, *rules.maxDuration)) {
            warnings.emplace_back(
                cue.id, "Duration " +
                            clock.lengthText(cue.startTime, cue.endTime, *rules.maxDuration) +
                            " \u2014 over " + rules.maxDuration->text);
        }
        if (i == 0) {
            continue;
        }
        const Subtitle& previous = cues[i - 1];
        if (clock.shorter(previous.endTime, cue.startTime, Span{0.0, 0, ""})) {
            warnings.emplace_back(cue.id,
                                  message("CRITICAL: Overlap with ", CueNumber(previous.id)));
        } else if (clock.closer(previous.endTime, cue.startTime, rules.minGap)) {
            warnings.emplace_back(
                cue.id, "Gap " + clock.lengthText(previous.endTime, cue.startTime, rules.minGap) +
                            " after " + std::string(CueNumber(previous.id)) + " \u2014 under " +
                            rules.minGap.text);
        }
    }
}

} // namespace subrook::timing
