#include "engine/srt_processor.h"

#include "core/srt_writer.h"
#include "engine/line_cleaning.h"
#include "engine/smart_reflow.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace subrook {

namespace {

constexpr double kDefaultFrameGap = 0.04; // one frame at 25 fps
constexpr double kAnchorUnit = 3600.0;    // conversion keeps the hour the programme starts in
constexpr double kRepairedDuration = 1.0;
constexpr double kMinimumDuration = 0.5;
constexpr double kDuplicateGap = 0.12;
constexpr double kMaxReadingSpeed = 17.0;

constexpr const char* kOffsetNegative =
    "CRITICAL: Offset pushes timestamp negative \u2014 clamped to 0. Manual edit required.";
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

std::string readingSpeedMessage(double charactersPerSecond) {
    static constexpr std::string_view kSuffix = " CPS \u2014 exceeds EBU 17 CPS limit";
    // printf's "%.0f" rounds the exact binary value to the nearest integer, halves to even under
    // the default rounding mode (17.5 reads "18", 18.5 reads "18"), which is what nearbyint does.
    // printf is slow enough to show in a file where most cues read too fast, so it only takes
    // the values beyond 64 bits.
    const double rounded = std::nearbyint(charactersPerSecond);
    if (rounded >= 0.0 && rounded < 9.0e18) {
        char digits[24];
        const auto end =
            std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(rounded)).ptr;
        std::string message(digits, end);
        message.append(kSuffix);
        return message;
    }
    const int length = std::snprintf(nullptr, 0, "%.0f", charactersPerSecond);
    std::string message(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(message.data(), message.size() + 1, "%.0f", charactersPerSecond);
    message.append(kSuffix);
    return message;
}

std::string truncatedMessage(int maxCPL) {
    return "CRITICAL: Text truncated \u2014 could not fit within " + std::to_string(maxCPL) +
           " CPL in 2 lines. Manual edit required.";
}

void cleanSyntax(std::vector<Subtitle>& cues) {
    for (Subtitle& cue : cues)
        cleaning::cleanLines(cue.lines);
    // A cue left without text is dropped silently.
    std::erase_if(cues, [](const Subtitle& cue) { return cue.lines.empty(); });
}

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
        if (start < 0.0)
            warnings.emplace_back(cue.id, kOffsetNegative);
        cue.startTime = std::max(0.0, start);
        cue.endTime = std::max(0.0, end);
    }
}

// Builds the repaired list in place: it never holds more cues than have been read, so the cue
// being written never lies after the one being read.
void repairTiming(std::vector<Subtitle>& cues, double frameGap, std::vector<QCWarning>& warnings) {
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

void checkReadingSpeed(const std::vector<Subtitle>& cues, std::vector<QCWarning>& warnings) {
    std::string text;
    for (const Subtitle& cue : cues) {
        const double duration = cue.duration();
        if (duration <= 0.0)
            continue;
        // Lines are joined with nothing between them: a line break is not read.
        std::string_view joined;
        if (cue.lines.size() == 1) {
            joined = cue.lines.front();
        } else {
            text.clear();
            for (const std::string& line : cue.lines)
                text.append(line);
            joined = text;
        }
        const double speed = static_cast<double>(SRTProcessor::visLen(joined)) / duration;
        if (speed > kMaxReadingSpeed)
            warnings.emplace_back(cue.id, readingSpeedMessage(speed));
    }
}

void reflowAll(std::vector<Subtitle>& cues, int maxCPL, std::vector<QCWarning>& warnings) {
    for (Subtitle& cue : cues) {
        if (reflow::apply(cue.lines, maxCPL) == reflow::Outcome::truncated)
            warnings.emplace_back(cue.id, truncatedMessage(maxCPL));
    }
}

} // namespace

SRTProcessor::Result SRTProcessor::process(std::vector<Subtitle> raw, bool fixSyntax,
                                           bool useOffset, double timeOffset,
                                           std::optional<FrameRate> sourceFPS,
                                           std::optional<FrameRate> targetFPS,
                                           DCIFormat dciFormat) {
    Result result;
    std::vector<Subtitle>& cues = raw;
    std::vector<QCWarning>& warnings = result.warnings;

    // One frame of the target rate, even when no conversion takes place.
    const double frameGap = targetFPS ? 1.0 / targetFPS->value() : kDefaultFrameGap;

    if (fixSyntax)
        cleanSyntax(cues);
    if (sourceFPS && targetFPS && sourceFPS->value() != targetFPS->value())
        convertFrameRate(cues, *sourceFPS, *targetFPS);
    if (useOffset && timeOffset != 0.0)
        applyOffset(cues, timeOffset, warnings);
    if (fixSyntax)
        repairTiming(cues, frameGap, warnings);
    checkReadingSpeed(cues, warnings);
    if (const std::optional<int> maxCPL = dciFormat.maxCPL())
        reflowAll(cues, *maxCPL, warnings);
    for (std::size_t i = 0; i < cues.size(); ++i)
        cues[i].id = static_cast<std::int64_t>(i) + 1;

    result.subtitles = std::move(cues);
    return result;
}

std::string SRTProcessor::serialize(const std::vector<Subtitle>& subtitles) {
    return SRTWriter::serialize(subtitles);
}

std::string SRTProcessor::formatTS(double seconds) {
    return SRTWriter::formatTS(seconds);
}

} // namespace subrook
