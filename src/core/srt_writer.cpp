#include "core/srt_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace subrook {

namespace {

// Longest timestamp: 13 hour digits (INT64_MAX ms is 2 562 047 788 015 h), ":MM:SS,mmm".
constexpr std::size_t kMaxHourDigits = 13;
constexpr std::size_t kMaxTimestamp = kMaxHourDigits + 10;

// Whole milliseconds of a time in seconds, rounded half away from zero. Negative and NaN give 0;
// anything that does not fit a signed 64-bit count, infinity included, gives the largest count.
std::int64_t toMilliseconds(double seconds) {
    if (std::isnan(seconds) || seconds <= 0.0) {
        return 0;
    }
    const double ms = std::round(seconds * 1000.0);
    // 2^63 is exactly representable; every double below it converts without overflow.
    if (!(ms < 9223372036854775808.0)) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(ms);
}

char* writeTwoDigits(char* out, std::int64_t value) {
    *out++ = static_cast<char>('0' + value / 10);
    *out++ = static_cast<char>('0' + value % 10);
    return out;
}

// Writes "HH:MM:SS,mmm" (hours at least two digits, never wrapped) and returns the end.
char* writeTimestamp(char* out, double seconds) {
    const std::int64_t ms = toMilliseconds(seconds);
    const std::int64_t hours = ms / 3'600'000;
    if (hours < 100) {
        out = writeTwoDigits(out, hours);
    } else {
        out = std::to_chars(out, out + kMaxHourDigits, hours).ptr;
    }
    *out++ = ':';
    out = writeTwoDigits(out, ms / 60'000 % 60);
    *out++ = ':';
    out = writeTwoDigits(out, ms / 1000 % 60);
    *out++ = ',';
    const std::int64_t fraction = ms % 1000;
    *out++ = static_cast<char>('0' + fraction / 100);
    return writeTwoDigits(out, fraction % 100);
}

} // namespace

std::string SRTWriter::formatTS(double seconds) {
    char buffer[kMaxTimestamp + 8];
    return std::string(buffer, writeTimestamp(buffer, seconds));
}

std::string SRTWriter::serialize(const std::vector<Subtitle>& subtitles) {
    // Number line, timing line and separators take at most this many bytes per cue.
    constexpr std::size_t kCueOverhead = 20 + 1 + 2 * kMaxTimestamp + 5 + 1 + 2;
    std::size_t capacity = 1;
    for (const Subtitle& cue : subtitles) {
        capacity += kCueOverhead;
        for (const std::string& line : cue.lines) {
            capacity += line.size() + 1;
        }
    }
    std::string out;
    out.reserve(capacity);

    char header[kCueOverhead];
    bool first = true;
    for (const Subtitle& cue : subtitles) {
        char* p = header;
        if (!first) {
            *p++ = '\n';
            *p++ = '\n';
        }
        first = false;
        p = std::to_chars(p, header + sizeof header, cue.id).ptr;
        *p++ = '\n';
        p = writeTimestamp(p, cue.startTime);
        for (const char ch : {' ', '-', '-', '>', ' '}) {
            *p++ = ch;
        }
        p = writeTimestamp(p, cue.endTime);
        *p++ = '\n';
        out.append(header, p);
        for (std::size_t i = 0; i < cue.lines.size(); ++i) {
            if (i > 0) {
                out.push_back('\n');
            }
            out.append(cue.lines[i]);
        }
    }
    out.push_back('\n');
    return out;
}

} // namespace subrook
