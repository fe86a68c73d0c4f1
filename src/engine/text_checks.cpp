#include "engine/text_checks.h"

#include "core/text.h"
#include "engine/visible_length.h"

#include <algorithm>
#include <string>

namespace subrook::textcheck {

namespace {

constexpr const char* kEmptyCue = "CRITICAL: Empty cue";

std::string exceeds(std::size_t measured, int limit, const char* unit) {
    return std::to_string(measured) + " " + unit + " \u2014 exceeds " + std::to_string(limit) +
           " " + unit + " limit";
}

bool hasText(const Subtitle& cue) {
    return std::any_of(cue.lines.begin(), cue.lines.end(), [](const std::string& line) {
        return measure::visibleLength(trimWhitespaceAndNewlines(line)) > 0;
    });
}

} // namespace

bool applies(const QCProfile& profile) {
    return profile.rejectEmptyCues || profile.maxLines || profile.cplWarning || profile.cplError;
}

void check(const std::vector<Subtitle>& cues, const QCProfile& profile,
           std::vector<QCWarning>& warnings) {
    if (!applies(profile))
        return;
    for (const Subtitle& cue : cues) {
        if (profile.rejectEmptyCues && !hasText(cue)) {
            warnings.emplace_back(cue.id, kEmptyCue);
            continue;
        }
        if (profile.maxLines && cue.lines.size() > static_cast<std::size_t>(*profile.maxLines))
            warnings.emplace_back(cue.id, exceeds(cue.lines.size(), *profile.maxLines, "lines"));
        if (!profile.cplWarning && !profile.cplError)
            continue;
        std::size_t longest = 0;
        for (const std::string& line : cue.lines)
            longest = std::max(longest, measure::visibleLength(line));
        if (profile.cplError && longest > static_cast<std::size_t>(*profile.cplError))
            warnings.emplace_back(cue.id,
                                  "CRITICAL: " + exceeds(longest, *profile.cplError, "CPL"));
        else if (profile.cplWarning && longest > static_cast<std::size_t>(*profile.cplWarning))
            warnings.emplace_back(cue.id, exceeds(longest, *profile.cplWarning, "CPL"));
    }
}

} // namespace subrook::textcheck
