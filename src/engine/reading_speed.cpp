#include "engine/reading_speed.h"

#include "engine/qc_profile.h"
#include "engine/visible_length.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace subrook::reading {

namespace {

std::string limitSuffix(double limit, std::string_view guide) {
    std::string suffix = " CPS \u2014 exceeds ";
    if (!guide.empty()) {
        suffix.append(guide);
        suffix.push_back(' ');
    }
    suffix += formatLimit(limit);
    suffix += " CPS limit";
    return suffix;
}

std::string readingSpeedMessage(double charactersPerSecond, std::string_view suffix) {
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
        message.append(suffix);
        return message;
    }
    const int length = std::snprintf(nullptr, 0, "%.0f", charactersPerSecond);
    std::string message(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(message.data(), message.size() + 1, "%.0f", charactersPerSecond);
    message.append(suffix);
    return message;
}

} // namespace

void check(const std::vector<Subtitle>& cues, double limit, std::string_view guide,
           bool wholeNumbersOnly, std::vector<QCWarning>& warnings) {
    const std::string suffix = limitSuffix(limit, guide);
    std::string text;
    for (const Subtitle& cue : cues) {
        const double duration = cue.duration();
        if (duration <= 0.0) {
            continue;
        }
        std::string_view joined;
        if (cue.lines.size() == 1) {
            joined = cue.lines.front();
        } else {
            text.clear();
            for (const std::string& line : cue.lines) {
                text.append(line);
            }
            joined = text;
        }
        const double speed = static_cast<double>(measure::visibleLength(joined)) / duration;
        if (!(speed > limit)) {
            continue;
        }
        // 20.3 characters per second read "20 CPS — exceeds 20 CPS limit" when rounded, which
        // looks like no fault at all: near the limit the decimals are shown.
        if (!wholeNumbersOnly && std::nearbyint(speed) <= limit) {
            warnings.emplace_back(cue.id, formatLimit(speed) + suffix);
        } else {
            warnings.emplace_back(cue.id, readingSpeedMessage(speed, suffix));
        }
    }
}

} // namespace subrook::reading
