/*
 * Raises per-cue text warnings from a quality-control profile: an empty cue, too many lines, and a
 * longest line over the characters-per-line limits. check returns at once unless applies finds one
 * of these rules. An empty cue gets only its critical warning and skips the other checks. Lines
 * are measured only when their byte count exceeds the lower of the two limits. The error limit is
 * tested before the warning, so each cue gets at most one CPL message.
 */
#include "engine/text_checks.h"

#include "core/text.h"
#include "engine/italic_tags.h"
#include "engine/visible_length.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace subrook::textcheck {

namespace {

constexpr const char* kEmptyCue = "CRITICAL: Empty cue";

// Builds text such as "3 lines — exceeds 2 lines limit"; for the CPL error the caller puts
// "CRITICAL: " in front.
std::string exceeds(std::size_t measured, int limit, const char* unit) {
    return std::to_string(measured) + " " + unit + " \u2014 exceeds " + std::to_string(limit) +
           " " + unit + " limit";
}

// Text beyond whitespace and italic tags: "<i> </i>" shows nothing.
bool showsText(std::string_view line) {
    for (std::size_t pos = 0; pos < line.size();) {
        if (const std::size_t tag = line[pos] == '<' ? italic::tagAt(line, pos) : 0) {
            pos += tag;
            continue;
        }
        // The search starts at pos + 1, so a '<' that is not a tag stays inside the current run
        // and the scan always moves forward.
        const std::size_t next = line.find('<', pos + 1);
        const std::size_t end = next == std::string_view::npos ? line.size() : next;
        if (!trimWhitespaceAndNewlines(line.substr(pos, end - pos)).empty()) {
            return true;
        }
        pos = end;
    }
    return false;
}

bool hasText(const Subtitle& cue) {
    return std::any_of(cue.lines.begin(), cue.lines.end(),
                       [](const std::string& line) { return showsText(line); });
}

} // namespace

bool applies(const QCProfile& profile) {
    return profile.rejectEmptyCues || profile.maxLines || profile.cplWarning || profile.cplError;
}

void check(const std::vector<Subtitle>& cues, const QCProfile& profile,
           std::vector<QCWarning>& warnings) {
    if (!applies(profile)) {
        return;
    }
    for (const Subtitle& cue : cues) {
        if (profile.rejectEmptyCues && !hasText(cue)) {
            warnings.emplace_back(cue.id, kEmptyCue);
            continue;
        }
        if (profile.maxLines && cue.lines.size() > static_cast<std::size_t>(*profile.maxLines)) {
            warnings.emplace_back(cue.id, exceeds(cue.lines.size(), *profile.maxLines, "lines"));
        }
        if (!profile.cplWarning && !profile.cplError) {
            continue;
        }
        // A line never shows more characters than it has bytes: most are not measured at all.
        const std::size_t least = static_cast<std::size_t>(
            std::min(profile.cplWarning.value_or(INT32_MAX), profile.cplError.value_or(INT32_MAX)));
        // Stays zero when every line is short in bytes, and then neither limit can be exceeded.
        std::size_t longest = 0;
        for (const std::string& line : cue.lines) {
            if (line.size() > least) {
                longest = std::max(longest, measure::visibleLength(line));
            }
        }
        // Tested first so that a line over both limits gets only the critical message.
        if (profile.cplError && longest > static_cast<std::size_t>(*profile.cplError)) {
            warnings.emplace_back(cue.id,
                                  "CRITICAL: " + exceeds(longest, *profile.cplError, "CPL"));
        } else if (profile.cplWarning && longest > static_cast<std::size_t>(*profile.cplWarning)) {
            warnings.emplace_back(cue.id, exceeds(longest, *profile.cplWarning, "CPL"));
        }
    }
}

} // namespace subrook::textcheck
