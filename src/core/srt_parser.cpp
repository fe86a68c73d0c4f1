#include "core/srt_parser.h"

#include "core/byte_scan.h"
#include "core/cue_matcher.h"
#include "core/text.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace subrook {

namespace {

// Text lines of a cue: split at every line terminator, each piece trimmed, empty pieces dropped.
// `text` is valid UTF-8.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    lines.reserve(2); // nearly every cue has one or two lines
    const auto emit = [&](std::string_view piece) {
        const std::string_view trimmed = trimWhitespace(piece);
        if (!trimmed.empty())
            lines.emplace_back(trimmed);
    };
    std::size_t lineStart = 0;
    std::size_t pos = 0;
    // Printable ASCII, by far the most common, is never a terminator: skip it a word at a time.
    while ((pos = byte_scan::findNonPrintable(text, pos)) < text.size()) {
        const auto b = static_cast<unsigned char>(text[pos]);
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        // Only a control character or a sequence led by C2 (U+0085) or E2 (U+2028, U+2029) can be
        // a terminator; letters of other scripts are passed over without decoding.
        if (b >= 0x80 && b != 0xC2 && b != 0xE2) {
            pos += length;
            continue;
        }
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i)
            c = (c << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
        if (isLineTerminator(c)) {
            emit(text.substr(lineStart, pos - lineStart));
            lineStart = pos + length;
        }
        pos += length;
    }
    emit(text.substr(lineStart));
    return lines;
}

// A cue number written in ASCII digits that fits a signed 64-bit integer; nothing otherwise
// (too many digits, or digits of another script, which the expression's "\d" also accepts).
std::optional<std::int64_t> parseNumber(std::string_view digits) {
    std::int64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// One field of a timestamp as a decimal number; 0 when it is not plain ASCII digits with an
// optional fraction (digits of other scripts match "\d" but are no number here).
double parseField(std::string_view field) {
    char buffer[32];
    if (field.empty() || field.size() > sizeof buffer)
        return 0.0;
    std::size_t n = 0;
    for (const char ch : field) {
        if (ch == ',')
            buffer[n++] = '.';
        else if ((ch >= '0' && ch <= '9') || ch == '.')
            buffer[n++] = ch;
        else
            return 0.0;
    }
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(buffer, buffer + n, value, std::chars_format::fixed);
    if (ec != std::errc() || ptr != buffer + n)
        return 0.0;
    return value;
}

// "HH:MM:SS,mmm" or "HH:MM:SS.mmm" in seconds: hours, minutes and seconds read from the left,
// each unreadable one counting as 0; minutes and seconds are not bounded.
double parseTS(std::string_view stamp) {
    const auto digit = [&stamp](std::size_t i) { return stamp[i] >= '0' && stamp[i] <= '9'; };
    if (stamp.size() == 12 && digit(0) && digit(1) && digit(3) && digit(4) && digit(6) &&
        digit(7) && digit(9) && digit(10) && digit(11)) {
        // All ASCII, the usual case. Whole milliseconds divided by 1000 in one correctly rounded
        // step give the same double as reading the decimal text "SS.mmm" does.
        const auto value = [&stamp](std::size_t i, std::size_t n) {
            int v = 0;
            for (std::size_t k = i; k < i + n; ++k)
                v = v * 10 + (stamp[k] - '0');
            return v;
        };
        const double seconds = (value(6, 2) * 1000 + value(9, 3)) / 1000.0;
        return value(0, 2) * 3600.0 + value(3, 2) * 60.0 + seconds;
    }
    double parts[3] = {0.0, 0.0, 0.0};
    for (double& part : parts) {
        const std::size_t colon = stamp.find(':');
        part = parseField(stamp.substr(0, colon));
        if (colon == std::string_view::npos)
            break;
        stamp.remove_prefix(colon + 1);
    }
    return parts[0] * 3600.0 + parts[1] * 60.0 + parts[2];
}

// An upper bound of the number of cues, to allocate the list once: every cue has its own arrow.
// At most one per 32 bytes (a cue takes about that much at least), so that a text full of arrows
// does not make the list reserve more than a real file of its size would need.
std::size_t countCueCandidates(std::string_view text) {
    std::size_t arrows = 0;
    for (std::size_t pos = text.find("-->"); pos != std::string_view::npos;
         pos = text.find("-->", pos + 3))
        ++arrows;
    return std::min(arrows, text.size() / 32 + 1);
}

} // namespace

std::vector<Subtitle> SRTParser::parse(std::string_view text) {
    // Compiled on first use and shared: the expression is a constant, so compiling it per call
    // would only repeat the same work.
    static const CueMatcher matcher(CueMatcher::linearForm(pattern));
    assert(matcher.valid() && "SRTParser regex failed to compile");

    std::string storage;
    const std::string_view subject = prepareSubject(text, storage);

    std::vector<Subtitle> cues;
    cues.reserve(countCueCandidates(subject));
    matcher.forEachMatch(subject, [&cues](const CueGroups& groups) {
        std::vector<std::string> lines = splitLines(groups.text);
        if (lines.empty())
            return;
        const std::int64_t number =
            parseNumber(groups.number).value_or(static_cast<std::int64_t>(cues.size()) + 1);
        cues.push_back(
            Subtitle{number, parseTS(groups.start), parseTS(groups.end), std::move(lines)});
    });
    return cues;
}

} // namespace subrook
