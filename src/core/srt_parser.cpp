#include "core/srt_parser.h"

#include "core/byte_scan.h"
#include "core/cue_matcher.h"
#include "core/srt_writer.h"
#include "core/text.h"
#include "core/utf8.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace subrook {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Text lines of a cue: split at every line terminator, each piece trimmed, empty pieces dropped.
// `text` is valid UTF-8.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    lines.reserve(2); // nearly every cue has one or two lines
    const auto emit = [&](std::string_view piece) {
        const std::string_view trimmed = trimWhitespace(piece);
        if (!trimmed.empty()) {
            lines.emplace_back(trimmed);
        }
    };
    std::size_t lineStart = 0;
    std::size_t pos = 0;
    // Printable ASCII, by far the most common, is never a terminator: skip it a word at a time.
    while ((pos = byte_scan::findNonPrintable(text, pos)) < text.size()) {
        const auto b = static_cast<unsigned char>(text[pos]);
        // Only a control character or a sequence led by C2 (U+0085) or E2 (U+2028, U+2029) can be
        // a terminator; letters of other scripts are passed over without decoding.
        if (b >= 0x80 && b != 0xC2 && b != 0xE2) {
            pos += std::max<std::size_t>(utf8::sequenceLength(b), 1);
            continue;
        }
        const utf8::Decoded step = utf8::decode(text, pos);
        if (isLineTerminator(step.scalar)) {
            emit(text.substr(lineStart, pos - lineStart));
            lineStart = pos + step.length;
        }
        pos += step.length;
    }
    emit(text.substr(lineStart));
    return lines;
}

// A cue number written in ASCII digits that fits a signed 64-bit integer; nothing otherwise.
std::optional<std::int64_t> parseNumber(std::string_view digits) {
    std::int64_t value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    if (ec != std::errc() || ptr != end || digits.empty()) {
        return std::nullopt;
    }
    return value;
}

// Length of the blank (Zs or TAB) at `pos`, 0 if there is none. Only C2, E1, E2 and E3 lead a
// non-ASCII blank, so lines of other scripts are not decoded.
std::size_t blankAt(std::string_view s, std::size_t pos) {
    const auto b = static_cast<unsigned char>(s[pos]);
    if (b == ' ' || b == '\t') {
        return 1;
    }
    if (b != 0xC2 && b != 0xE1 && b != 0xE2 && b != 0xE3) {
        return 0;
    }
    const utf8::Decoded step = utf8::decode(s, pos);
    return step.valid && isWhitespace(step.scalar) ? step.length : 0;
}

std::size_t skipBlanks(std::string_view s, std::size_t pos) {
    while (pos < s.size()) {
        const std::size_t length = blankAt(s, pos);
        if (length == 0) {
            break;
        }
        pos += length;
    }
    return pos;
}

// Whitespace around the arrow, line breaks included: what "\s" of the cue expression matches
// with Unicode properties (blanks, line terminators and U+180E).
std::size_t skipSpaces(std::string_view s, std::size_t pos) {
    while (pos < s.size()) {
        const auto b = static_cast<unsigned char>(s[pos]);
        if (b == ' ' || (b >= '\t' && b <= '\r')) {
            ++pos;
            continue;
        }
        if (b < 0x80) {
            break;
        }
        const utf8::Decoded step = utf8::decode(s, pos);
        if (!step.valid || !(isWhitespace(step.scalar) || isLineTerminator(step.scalar) ||
                             step.scalar == 0x180E)) {
            break;
        }
        pos += step.length;
    }
    return pos;
}

// A run of `min`..`max` ASCII digits at `pos` (no further digit after it, unless `stopAtMax`):
// its value and end, or nothing.
struct DigitRun {
    std::int64_t value;
    std::size_t end;
    std::size_t count;
};

std::optional<DigitRun> digitRun(std::string_view s, std::size_t pos, std::size_t min,
                                 std::size_t max, bool stopAtMax = false) {
    DigitRun run{0, pos, 0};
    while (run.end < s.size() && isDigit(s[run.end])) {
        if (run.count == max) {
            if (stopAtMax) {
                break;
            }
            return std::nullopt;
        }
        run.value = run.value * 10 + (s[run.end] - '0');
        ++run.end;
        ++run.count;
    }
    if (run.count < min) {
        return std::nullopt;
    }
    return run;
}

// Hours as long as the writer writes them: it writes up to 13 digits (the largest millisecond
// count of 64 bits); two more keep every value exact in a double.
constexpr std::size_t kMaxHourDigits = 15;

struct Stamp {
    double seconds;
    std::size_t end;
    bool exact; // "HH:MM:SS,mmm" with a comma or full stop, two or more hour digits
};

// A timestamp as the peers read it: hours of one or more digits, minutes and seconds of one to
// three digits ("00:00:013,567" in a player's test file), then optionally a comma, full stop or
// colon and zero to three digits of milliseconds. Milliseconds are read as the integer they
// spell: "00:05:01,77" (a film file) is 77 ms, not 770, as both python3-srt and ffmpeg read it.
std::optional<Stamp> readStamp(std::string_view s, std::size_t pos) {
    // The well-formed "HH:MM:SS,mmm" of nearly every file, read in one go.
    if (s.size() - pos >= 12) {
        const char* c = s.data() + pos;
        const auto d = [c](std::size_t i) { return static_cast<unsigned>(c[i] - '0'); };
        if (d(0) < 10 && d(1) < 10 && c[2] == ':' && d(3) < 10 && d(4) < 10 && c[5] == ':' &&
            d(6) < 10 && d(7) < 10 && (c[8] == ',' || c[8] == '.') && d(9) < 10 && d(10) < 10 &&
            d(11) < 10 && (s.size() - pos == 12 || d(12) >= 10)) {
            const double seconds =
                static_cast<double>((d(6) * 10 + d(7)) * 1000 + d(9) * 100 + d(10) * 10 + d(11)) /
                1000.0;
            return Stamp{static_cast<double>(d(0) * 10 + d(1)) * 3600.0 +
                             static_cast<double>(d(3) * 10 + d(4)) * 60.0 + seconds,
                         pos + 12, true};
        }
    }
    const auto hours = digitRun(s, pos, 1, kMaxHourDigits);
    if (!hours || hours->end >= s.size() || s[hours->end] != ':') {
        return std::nullopt;
    }
    const auto minutes = digitRun(s, hours->end + 1, 1, 3);
    if (!minutes || minutes->end >= s.size() || s[minutes->end] != ':') {
        return std::nullopt;
    }
    const auto seconds = digitRun(s, minutes->end + 1, 1, 3);
    if (!seconds) {
        return std::nullopt;
    }
    std::size_t end = seconds->end;
    std::int64_t milliseconds = 0;
    bool exact = hours->count >= 2 && minutes->count == 2 && seconds->count == 2;
    const char separator = end < s.size() ? s[end] : '\0';
    if (separator == ',' || separator == '.' || separator == ':') {
        const auto fraction = digitRun(s, end + 1, 0, 3, true);
        milliseconds = fraction->value;
        end = fraction->end;
        exact = exact && separator != ':' && fraction->count == 3;
    } else {
        exact = false;
    }
    // Whole milliseconds divided by 1000 in one correctly rounded step give the same double as
    // reading the decimal text "SS.mmm" does.
    const double secondsValue = static_cast<double>(seconds->value * 1000 + milliseconds) / 1000.0;
    return Stamp{static_cast<double>(hours->value) * 3600.0 +
                     static_cast<double>(minutes->value) * 60.0 + secondsValue,
                 end, exact};
}

// The arrow at `pos`: "-->", or a near miss written with spaces, one hyphen or dashes ("- >",
// "->", "-- >", "–>", as in a French film file that writes most of its arrows "- >"). Returns
// the end, or nothing.
std::optional<std::size_t> readArrow(std::string_view s, std::size_t pos, bool& exact) {
    const std::size_t start = pos;
    std::size_t dashes = 0;
    while (pos < s.size()) {
        if (s[pos] == '-') {
            ++dashes;
            ++pos;
        } else if (s.substr(pos).starts_with("\u2013") || s.substr(pos).starts_with("\u2014")) {
            ++dashes;
            pos += 3;
        } else if (dashes > 0 && (s[pos] == ' ' || s[pos] == '\t')) {
            ++pos;
        } else {
            break;
        }
    }
    if (dashes == 0 || pos >= s.size() || s[pos] != '>') {
        return std::nullopt;
    }
    ++pos;
    exact = s.substr(start, pos - start) == "-->";
    return pos;
}

struct Timing {
    double start;
    double end;
    std::size_t lineEnd; // the line feed that ends the timing line, or the end of the text
    bool exact;
};

// A timing line at `pos`: start, arrow, end, and anything up to the line feed (coordinates).
std::optional<Timing> readTiming(std::string_view s, std::size_t pos) {
    const auto start = readStamp(s, pos);
    if (!start) {
        return std::nullopt;
    }
    bool exactArrow = false;
    const auto arrowEnd = readArrow(s, skipSpaces(s, start->end), exactArrow);
    if (!arrowEnd) {
        return std::nullopt;
    }
    const auto end = readStamp(s, skipSpaces(s, *arrowEnd));
    if (!end) {
        return std::nullopt;
    }
    const std::size_t lineEnd = std::min(s.find('\n', end->end), s.size());
    return Timing{start->seconds, end->seconds, lineEnd, start->exact && exactArrow && end->exact};
}

struct Header {
    std::string_view number; // empty without a number line
    std::string_view timingLine;
    Timing timing;
    bool exact; // number line directly before an exact timing line, nothing else on either
    std::size_t textStart;
};

// The cue header that begins at line start `pos`: a number line, and a timing line; or a timing
// line alone, as in the test files of two subtitle libraries written without number lines (every
// cue of them was lost before). Blanks after the number ("12 " used to fold a whole cue into the
// one before) and blank lines between the number and the timing line are read over, so that the
// number is not left behind as a line of the cue before.
std::optional<Header> readHeader(std::string_view s, std::size_t pos) {
    const std::size_t digits = skipBlanks(s, pos);
    if (digits >= s.size() || !isDigit(s[digits])) {
        return std::nullopt;
    }
    std::size_t digitsEnd = digits;
    while (digitsEnd < s.size() && isDigit(s[digitsEnd])) {
        ++digitsEnd;
    }
    Header header{};
    std::size_t timingStart = digits;
    bool exactNumber = false;
    const std::size_t afterNumber = skipBlanks(s, digitsEnd);
    if (afterNumber < s.size() && s[afterNumber] == '\n') {
        header.number = s.substr(digits, digitsEnd - digits);
        std::size_t line = afterNumber + 1;
        std::size_t first = skipBlanks(s, line);
        bool blankLines = false;
        while (first < s.size() && s[first] == '\n') {
            line = first + 1;
            first = skipBlanks(s, line);
            blankLines = true;
        }
        if (first >= s.size() || !isDigit(s[first])) {
            return std::nullopt;
        }
        timingStart = first;
        exactNumber = afterNumber == digitsEnd && !blankLines && first == line;
    } else if (digitsEnd >= s.size() || s[digitsEnd] != ':') {
        return std::nullopt;
    }
    const auto timing = readTiming(s, timingStart);
    if (!timing) {
        return std::nullopt;
    }
    header.timing = *timing;
    header.timingLine = s.substr(timingStart, timing->lineEnd - timingStart);
    header.exact = exactNumber && timing->exact;
    header.textStart = std::min(timing->lineEnd + 1, s.size());
    return header;
}

// A line that holds what looks like a timing line: a clock at its start ("00:00:03,000") and an
// arrow-like ">" or, after a full hours:minutes:seconds clock, a second clock. "12:30 sharp" and
// "10:00 to 11:00" are dialogue; "00:00:03,000 00:00:04,000" (the arrow lost) is not.
bool looksLikeTiming(std::string_view line) {
    std::size_t pos = 0;
    const auto clockFields = [&line](std::size_t& at) {
        int fields = 0;
        while (at < line.size() && isDigit(line[at])) {
            while (at < line.size() && isDigit(line[at])) {
                ++at;
            }
            ++fields;
            if (at + 1 < line.size() && line[at] == ':' && isDigit(line[at + 1])) {
                ++at;
            } else {
                break;
            }
        }
        return fields;
    };
    const int first = clockFields(pos);
    if (first < 2) {
        return false;
    }
    const std::string_view rest = line.substr(pos);
    if (rest.find('>') != std::string_view::npos) {
        return true;
    }
    if (first < 3) {
        return false;
    }
    for (std::size_t at = 0; at < rest.size(); ++at) {
        if (isDigit(rest[at]) && (at == 0 || !isDigit(rest[at - 1]))) {
            std::size_t end = at;
            if (clockFields(end) >= 2) {
                return true;
            }
        }
    }
    return false;
}

// A line quoted in a warning: trimmed, and cut at a character boundary when long.
std::string quote(std::string_view line) {
    constexpr std::size_t kMaxBytes = 80;
    line = trimWhitespace(line);
    std::string text = "\u201C";
    if (line.size() <= kMaxBytes) {
        text.append(line);
    } else {
        std::size_t cut = kMaxBytes;
        while (cut > 0 && utf8::isContinuation(static_cast<unsigned char>(line[cut]))) {
            --cut;
        }
        text.append(line.substr(0, cut));
        text.append("\u2026");
    }
    text.append("\u201D");
    return text;
}

std::string repairedMessage(const Header& header, std::int64_t id) {
    std::string message(SRTParser::kRepairedMessage);
    message += ": ";
    if (!header.timing.exact) {
        message += quote(header.timingLine) + " read as " +
                   SRTWriter::formatTS(header.timing.start) + " --> " +
                   SRTWriter::formatTS(header.timing.end);
    }
    if (header.number.empty()) {
        message += header.timing.exact ? "" : "; ";
        message += "no number line, numbered " + std::to_string(id);
    } else if (header.timing.exact) {
        message +=
            "blanks around number line " + std::string(header.number) + " or its timing line";
    }
    return message;
}

std::string keptMessage(std::string_view line) {
    return std::string(SRTParser::kUnreadableMessage) + " kept as text: " + quote(line) +
           ". Manual edit required.";
}

std::string skippedMessage(std::string_view line) {
    return std::string(SRTParser::kUnreadableMessage) +
           " before the first cue skipped: " + quote(line) + ". Manual edit required.";
}

// An upper bound of the number of cues, to allocate the list once: every well-formed cue has its
// own arrow. At most one per 32 bytes (a cue takes about that much at least), so that a text full
// of arrows does not make the list reserve more than a real file of its size would need.
std::size_t countCueCandidates(std::string_view text) {
    std::size_t arrows = 0;
    for (std::size_t pos = text.find("-->"); pos != std::string_view::npos;
         pos = text.find("-->", pos + 3)) {
        ++arrows;
    }
    return std::min(arrows, text.size() / 32 + 1);
}

// Lines of the text that look like timing lines.
template <typename F> void forEachTimingLike(std::string_view text, F&& onLine) {
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = trimWhitespace(text.substr(pos, end - pos));
        if (!line.empty() && isDigit(line.front()) && looksLikeTiming(line)) {
            onLine(line);
        }
        pos = end + 1;
    }
}

std::vector<Subtitle> readCues(std::string_view text, std::vector<QCWarning>* warnings) {
    std::string storage;
    const std::string_view s = prepareSubject(text, storage);

    std::vector<Subtitle> cues;
    cues.reserve(countCueCandidates(s));
    std::vector<std::string_view> skippedTimingLines;
    const auto accept = [&](const Header& header, std::string_view body) {
        std::vector<std::string> lines = splitLines(body);
        if (lines.empty()) {
            return;
        }
        const std::int64_t id =
            parseNumber(header.number).value_or(static_cast<std::int64_t>(cues.size()) + 1);
        if (warnings != nullptr) {
            if (cues.empty()) {
                for (const std::string_view line : skippedTimingLines) {
                    warnings->emplace_back(id, skippedMessage(line));
                }
            }
            if (!header.exact) {
                warnings->emplace_back(id, repairedMessage(header, id));
            }
            for (const std::string& line : lines) {
                if (isDigit(line.front()) && looksLikeTiming(line)) {
                    warnings->emplace_back(id, keptMessage(line));
                }
            }
        }
        cues.push_back(Subtitle{id, header.timing.start, header.timing.end, std::move(lines)});
    };

    std::optional<Header> current;
    std::size_t pos = 0;
    while (pos < s.size()) {
        // Only a line that starts with a digit or a blank can start a header.
        const auto lead = static_cast<unsigned char>(s[pos]);
        if (isDigit(static_cast<char>(lead)) || lead == ' ' || lead == '\t' || lead >= 0xC2) {
            if (std::optional<Header> header = readHeader(s, pos)) {
                if (current) {
                    accept(*current, s.substr(current->textStart, pos - current->textStart));
                } else if (warnings != nullptr) {
                    forEachTimingLike(s.substr(0, pos), [&](std::string_view line) {
                        skippedTimingLines.push_back(line);
                    });
                }
                current = std::move(header);
                pos = current->textStart;
                continue;
            }
        }
        const void* lineFeed = std::memchr(s.data() + pos, '\n', s.size() - pos);
        pos = lineFeed == nullptr
                  ? s.size()
                  : static_cast<std::size_t>(static_cast<const char*>(lineFeed) - s.data()) + 1;
    }
    if (current) {
        accept(*current, s.substr(current->textStart));
    }
    return cues;
}

} // namespace

SRTParser::Result SRTParser::read(std::string_view text) {
    Result result;
    result.cues = readCues(text, &result.warnings);
    return result;
}

std::vector<Subtitle> SRTParser::parse(std::string_view text) {
    return readCues(text, nullptr);
}

} // namespace subrook
