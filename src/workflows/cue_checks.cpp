#include "workflows/cue_checks.h"

#include "engine/srt_processor.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace subrook {
namespace {

// Builds a message by appending: g++ 12 at -O3 reports a false -Wrestrict overlap inside
// libstdc++ for `"literal" + std::string`, a known false positive of that compiler.
std::string join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const std::string_view part : parts) {
        out.append(part);
    }
    return out;
}

// Whole numbers as the engine prints its reading speeds ("18 CPS"): rounded half to even.
std::string rounded(double value) {
    const double r = std::nearbyint(value);
    if (r >= 0.0 && r < 9.0e18) {
        return std::to_string(static_cast<std::int64_t>(r));
    }
    return "∞";
}

std::string seconds(double value) {
    std::string text = std::to_string(value);
    // "0.500000" reads "0.5": the user typed milliseconds at most.
    while (!text.empty() && text.back() == '0') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

} // namespace

std::optional<std::string> checkGapBefore(const std::vector<Subtitle>& cues, std::size_t index,
                                          const CueCheckLimits& limits) {
    if (index == 0 || index >= cues.size()) {
        return std::nullopt;
    }
    const Subtitle& previous = cues[index - 1];
    const Subtitle& cue = cues[index];
    const std::string name = join({"#", std::to_string(index)}); // the previous cue, from 1
    if (cue.startTime < previous.endTime) {
        // Two cues on screen at once: a mastering tool refuses the file.
        return join({"CRITICAL: Overlap with ", name, " \u2014 manual edit required"});
    }
    // A small tolerance: times are whole milliseconds, a frame at 23.976 fps is not.
    if (cue.startTime - previous.endTime < limits.minGap - 0.0005) {
        return join({"Gap to ", name, " under one frame"});
    }
    return std::nullopt;
}

std::vector<std::string> checkCue(const std::vector<Subtitle>& cues, std::size_t index,
                                  const CueCheckLimits& limits) {
    std::vector<std::string> findings;
    if (index >= cues.size()) {
        return findings;
    }
    const Subtitle& cue = cues[index];
    std::string joined;
    for (const std::string& line : cue.lines) {
        joined += line;
    }
    const double duration = cue.duration();
    if (SRTProcessor::visLen(joined) == 0) {
        findings.push_back("CRITICAL: Empty cue \u2014 manual edit required");
    } else if (duration > 0.0) {
        const double speed = static_cast<double>(SRTProcessor::visLen(joined)) / duration;
        if (speed > limits.maxReadingSpeed) {
            findings.push_back(
                join({rounded(speed), " CPS \u2014 exceeds ", limits.speedLimitName}));
        }
    }
    if (duration <= 0.0) {
        findings.push_back("CRITICAL: Zero/negative duration \u2014 manual edit required");
    } else if (duration < limits.minDuration) {
        findings.push_back(join({"Duration < ", seconds(limits.minDuration), " s"}));
    }
    if (limits.maxCPL) {
        for (std::size_t i = 0; i < cue.lines.size(); ++i) {
            const std::size_t length = SRTProcessor::visLen(cue.lines[i]);
            if (length > static_cast<std::size_t>(*limits.maxCPL)) {
                findings.push_back(
                    join({"Line ", std::to_string(i + 1), ": ", std::to_string(length),
                          " CPL \u2014 exceeds ", std::to_string(*limits.maxCPL), " CPL limit"}));
            }
        }
    }
    if (cue.lines.size() > limits.maxLines) {
        findings.push_back(join({std::to_string(cue.lines.size()), " lines \u2014 exceeds ",
                                 std::to_string(limits.maxLines), " lines"}));
    }
    if (auto gap = checkGapBefore(cues, index, limits)) {
        findings.push_back(std::move(*gap));
    }
    return findings;
}

} // namespace subrook
