#include "engine/srt_processor.h"

#include "core/srt_writer.h"
#include "engine/line_cleaning.h"
#include "engine/reading_speed.h"
#include "engine/smart_reflow.h"
#include "engine/text_checks.h"
#include "engine/time_shift.h"
#include "engine/timing_repair.h"
#include "engine/visible_length.h"

#include <string>

namespace subrook {

namespace {

std::string truncatedMessage(int maxCPL) {
    return "CRITICAL: Text truncated \u2014 could not fit within " + std::to_string(maxCPL) +
           " CPL in 2 lines. Manual edit required.";
}

void cleanSyntax(std::vector<Subtitle>& cues) {
    for (Subtitle& cue : cues) {
        cleaning::cleanLines(cue.lines);
    }
    // A cue left without text is dropped silently.
    std::erase_if(cues, [](const Subtitle& cue) { return cue.lines.empty(); });
}

void reflowAll(std::vector<Subtitle>& cues, int maxCPL, std::vector<QCWarning>& warnings) {
    for (Subtitle& cue : cues) {
        if (reflow::apply(cue.lines, maxCPL) == reflow::Outcome::truncated) {
            warnings.emplace_back(cue.id, truncatedMessage(maxCPL));
        }
    }
}

} // namespace

SRTProcessor::Result SRTProcessor::process(std::vector<Subtitle> raw,
                                           const ProcessingOptions& options) {
    Result result;
    std::vector<Subtitle>& cues = raw;
    std::vector<QCWarning>& warnings = result.warnings;
    const std::optional<FrameRate>& source = options.sourceFPS;
    const std::optional<FrameRate>& target = options.targetFPS;

    const QCProfile& profile = options.profile;
    // Frames are counted at the target rate even when no conversion takes place. Without one,
    // Standard counts at 25 fps: its one-frame gap is then 0.04 s, the PAL frame a European
    // broadcast file expects, and within 2 ms of a cinema frame at 24 fps.
    const timing::TimingRules rules =
        timing::TimingRules::of(profile, profile.evaluationRate(target));

    if (options.fixSyntax) {
        cleanSyntax(cues);
    }
    // Conversion before the offset: the offset is meant in the target's time, so converting it
    // too would move a 10 s shift to 10.4 s in a 25 to 24 fps conversion.
    if (source && target && source->value() != target->value()) {
        timing::convertFrameRate(cues, *source, *target);
    }
    if (options.useOffset && options.timeOffset != 0.0) {
        timing::applyOffset(cues, options.timeOffset, warnings);
    }
    // Snapped before the timing rules, so that no overlap or short gap appears when a mastering
    // tool puts the repaired times on its frames.
    if (profile.snapToFrames) {
        timing::snapToFrames(cues, rules.clock.grid());
    }
    if (options.fixSyntax) {
        timing::repair(cues, rules, warnings);
    }
    if (profile.checksTiming) {
        timing::check(cues, rules, warnings);
    }
    // Standard's messages stay as they always were, whole numbers even at the limit.
    if (profile.maxReadingSpeed) {
        reading::check(cues, *profile.maxReadingSpeed, profile.readingSpeedGuide,
                       !profile.compareInFrames, warnings);
    }
    const std::optional<int> maxCPL =
        profile.charactersPerLine ? profile.charactersPerLine : options.dciFormat.maxCPL();
    if (maxCPL) {
        reflowAll(cues, *maxCPL, warnings);
    }
    textcheck::check(cues, profile, warnings);
    for (std::size_t i = 0; i < cues.size(); ++i) {
        cues[i].id = static_cast<std::int64_t>(i) + 1;
    }

    result.subtitles = std::move(cues);
    return result;
}

SRTProcessor::Result SRTProcessor::process(std::vector<Subtitle> raw, bool fixSyntax,
                                           bool useOffset, double timeOffset,
                                           std::optional<FrameRate> sourceFPS,
                                           std::optional<FrameRate> targetFPS,
                                           DCIFormat dciFormat) {
    ProcessingOptions options;
    options.fixSyntax = fixSyntax;
    options.useOffset = useOffset;
    options.timeOffset = timeOffset;
    options.sourceFPS = sourceFPS;
    options.targetFPS = targetFPS;
    options.dciFormat = dciFormat;
    return process(std::move(raw), options);
}

std::string SRTProcessor::cleanLine(std::string_view line) {
    std::string result(line);
    cleaning::cleanInPlace(result);
    return result;
}

std::string SRTProcessor::balanceTags(std::string_view line) {
    std::string result;
    cleaning::balanceTagsInto(line, result);
    return result;
}

std::size_t SRTProcessor::visLen(std::string_view line) {
    return measure::visibleLength(line);
}

SRTProcessor::ReflowResult SRTProcessor::smartReflow(const std::vector<std::string>& lines,
                                                     int maxCPL) {
    ReflowResult result{lines, false};
    result.truncated = reflow::apply(result.lines, maxCPL) == reflow::Outcome::truncated;
    return result;
}

std::string SRTProcessor::truncateWithEllipsis(std::string_view text, int maxCPL) {
    return reflow::truncateWithEllipsis(text, maxCPL);
}

std::string SRTProcessor::serialize(const std::vector<Subtitle>& subtitles) {
    return SRTWriter::serialize(subtitles);
}

std::string SRTProcessor::formatTS(double seconds) {
    return SRTWriter::formatTS(seconds);
}

} // namespace subrook
