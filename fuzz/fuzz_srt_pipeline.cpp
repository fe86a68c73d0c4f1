// SRT text → reader → correction with random options → writer → reader.
//
// Properties beyond "no crash, no sanitizer report":
//  1. Every cue the reader returns has at least one line; no line is empty or holds a line break.
//  2. The correction keeps exactly the cues it should: every input cue survives except those
//     whose lines all clean to nothing (cleaning on) and those a "Merged with #N" warning names as
//     dropped; survivors keep their order and are numbered 1 … n.
//  3. With cleaning on, every cue lasts at least 0.5 s, except the survivor of a duplicate merge
//     ("Merged with #N", N its input number): a merge takes the later cue's end even when that
//     end lies before the earlier cue's. The critical overlap trim never cuts a cue below 0.5 s,
//     so it needs no exception.
//  4. With a DCI format, every line is at most maxCPL visible characters long, or the cue carries
//     the truncation warning.
//  5. The writer's output reads back to the same cues, times to the millisecond at any size,
//     without a warning about its timing lines, for every cue that SRT text can represent: a
//     number of at least 0, lines non-empty, free of line terminators and of leading or trailing
//     blanks, valid UTF-8, none starting with a digit and holding a ">" (it could be a timing
//     line).
//  6. The same text with its headers written in the near-miss forms of real files (arrows "- >",
//     "->", "-- >", "–>", short hours, minutes, seconds and milliseconds, a colon or full stop
//     before the milliseconds, no number line, blanks around the number) reads back to the same
//     cues, with one "Timing line repaired" warning for each header that differs from the
//     writer's form. A cue without a number line is numbered by its position.
//  7. The reader's warnings name cues it returned; repairs are not critical, unreadable timing
//     lines are.
//
// The input's last bytes choose the options (FuzzedDataProvider takes numbers from the end), the
// rest is the file text, so the seed SRT files keep their shape.

#include "core/srt_parser.h"
#include "core/srt_writer.h"
#include "engine/srt_processor.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cmath>
#include <fuzzer/FuzzedDataProvider.h>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <unicode/uchar.h>
#include <vector>

using namespace subrook;
using subrook::fuzz::check;

namespace {

constexpr double kTolerance = 1e-6; // far above double rounding at times below 10^6 s

bool isBlank(char32_t c) {
    return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR;
}

bool isTerminator(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

std::vector<char32_t> scalars(std::string_view text) {
    std::vector<char32_t> out;
    std::size_t pos = 0;
    char32_t c = 0;
    while (pos < text.size() && fuzz::nextScalar(text, pos, c)) {
        out.push_back(c);
    }
    return out;
}

bool representableLine(std::string_view line) {
    if (line.empty() || !fuzz::isValidUtf8(line)) {
        return false;
    }
    const auto s = scalars(line);
    if (isBlank(s.front()) || isBlank(s.back())) {
        return false;
    }
    for (char32_t c : s) {
        if (isTerminator(c)) {
            return false;
        }
    }
    return true;
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// The reader could take such a line for a timing line.
bool mayBeTiming(std::string_view line) {
    return !line.empty() && isAsciiDigit(line.front()) && line.find('>') != std::string::npos;
}

bool allAsciiDigits(std::string_view line) {
    return std::all_of(line.begin(), line.end(), isAsciiDigit);
}

// The whole milliseconds the writer writes for a time.
std::int64_t writtenMilliseconds(double seconds) {
    if (std::isnan(seconds) || seconds <= 0.0) {
        return 0;
    }
    const double ms = std::round(seconds * 1000.0);
    if (!(ms < 9223372036854775808.0)) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(ms);
}

// What the reader makes of a written time: hours, minutes and seconds with milliseconds, summed
// in that order in double precision.
double readBack(std::int64_t ms) {
    return static_cast<double>(ms / 3'600'000) * 3600.0 +
           static_cast<double>(ms / 60'000 % 60) * 60.0 + static_cast<double>(ms % 60'000) / 1000.0;
}

bool representable(const Subtitle& cue) {
    if (cue.id < 0 || cue.lines.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < cue.lines.size(); ++i) {
        const std::string& line = cue.lines[i];
        if (!representableLine(line) || mayBeTiming(line)) {
            return false;
        }
        // A timestamp alone on its line and an arrow starting the next: the arrow may stand on
        // a line of its own.
        if (i + 1 < cue.lines.size() && isAsciiDigit(line.front())) {
            const std::string& next = cue.lines[i + 1];
            if (next.starts_with("-") || next.starts_with("\u2013") || next.starts_with("\u2014")) {
                return false;
            }
        }
    }
    return true;
}

// A timestamp in one of the near-miss forms: fields without leading zeros, milliseconds left out
// when zero or without leading zeros, a full stop or colon before them.
std::string nearMissStamp(std::int64_t ms, unsigned form) {
    std::string text = std::to_string(ms / 3'600'000) + ":" + std::to_string(ms / 60'000 % 60) +
                       ":" + std::to_string(ms / 1000 % 60);
    const std::int64_t fraction = ms % 1000;
    if (fraction != 0 || form % 2 == 0) {
        text += form % 3 == 0 ? ":" : form % 3 == 1 ? "." : ",";
        text += std::to_string(fraction);
    }
    return text;
}

struct Variant {
    std::string header;
    bool numbered;
};

// The header of a cue in form `form` (0 is the writer's own).
Variant nearMissHeader(const Subtitle& cue, unsigned form) {
    const std::int64_t start = writtenMilliseconds(cue.startTime);
    const std::int64_t end = writtenMilliseconds(cue.endTime);
    const std::string written = SRTWriter::formatTS(cue.startTime);
    const std::string writtenEnd = SRTWriter::formatTS(cue.endTime);
    const std::string number = std::to_string(cue.id);
    switch (form % 10) {
    case 1:
        return {number + "\n" + written + " - > " + writtenEnd, true};
    case 2:
        return {number + "\n" + written + "->" + writtenEnd, true};
    case 3:
        return {number + "\n" + written + " -- > " + writtenEnd, true};
    case 4:
        return {number + "\n" + written + " \u2013> " + writtenEnd, true};
    case 5:
        return {number + "\n" + nearMissStamp(start, form / 10) + " --> " +
                    nearMissStamp(end, form / 10 + 1),
                true};
    case 6:
        return {written + " --> " + writtenEnd, false};
    case 7:
        return {number + "\n\n" + written + " --> " + writtenEnd, true};
    case 8:
        return {number + " \n" + written + " --> " + writtenEnd, true};
    default:
        return {number + "\n" + written + " --> " + writtenEnd, true};
    }
}

std::optional<FrameRate> pickRate(FuzzedDataProvider& fdp) {
    const auto index = fdp.ConsumeIntegralInRange<std::size_t>(0, FrameRate::allCases().size());
    if (index == FrameRate::allCases().size()) {
        return std::nullopt;
    }
    return FrameRate::allCases()[index];
}

std::string describe(const Subtitle& cue) {
    std::string text = "#" + std::to_string(cue.id) + " " + std::to_string(cue.startTime) +
                       " --> " + std::to_string(cue.endTime);
    for (const auto& line : cue.lines) {
        text += " |" + line + "|";
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider fdp(data, size);
    const bool fixSyntax = fdp.ConsumeBool();
    const bool useOffset = fdp.ConsumeBool();
    // Whole milliseconds within ±2 h: offsets a user would type.
    const double timeOffset = fdp.ConsumeIntegralInRange<int>(-7'200'000, 7'200'000) / 1000.0;
    const auto sourceFPS = pickRate(fdp);
    const auto targetFPS = pickRate(fdp);
    const DCIFormat dci = DCIFormat::allCases()[fdp.ConsumeIntegralInRange<std::size_t>(0, 3)];
    const std::string text = fdp.ConsumeRemainingBytesAsString();
    const bool validText = fuzz::isValidUtf8(text);

    const SRTParser::Result read = SRTParser::read(text);
    std::vector<Subtitle> cues = read.cues;
    check(SRTParser::parse(text) == cues, "parse returns the cues of read");
    std::set<std::int64_t> ids;
    for (const auto& cue : cues) {
        ids.insert(cue.id);
    }
    for (const auto& warning : read.warnings) {
        check(ids.contains(warning.index()), "reader warnings name cues it returned",
              warning.message());
        const bool repaired = warning.message().starts_with(SRTParser::kRepairedMessage);
        const bool unreadable = warning.message().starts_with(SRTParser::kUnreadableMessage);
        check(repaired != unreadable && warning.isCritical() == unreadable,
              "a repair is not critical, an unreadable timing line is", warning.message());
    }
    if (validText) {
        for (const auto& cue : cues) {
            check(!cue.lines.empty(), "the reader returns no cue without lines", describe(cue));
            for (const auto& line : cue.lines) {
                check(!line.empty(), "the reader drops empty lines", describe(cue));
                check(line.find('\n') == std::string::npos && line.find('\r') == std::string::npos,
                      "the reader splits lines at line breaks", describe(cue));
            }
        }
    }

    // Unique input numbers let every warning be traced to its cue.
    for (std::size_t i = 0; i < cues.size(); ++i) {
        cues[i].id = static_cast<std::int64_t>(i) + 1;
    }
    const auto result =
        SRTProcessor::process(cues, fixSyntax, useOffset, timeOffset, sourceFPS, targetFPS, dci);

    std::set<std::int64_t> mergedAway;
    std::set<std::int64_t> mergeSurvivors;
    std::set<std::int64_t> truncatedCues;
    const std::string mergePrefix = "Merged with #";
    for (const auto& warning : result.warnings) {
        const std::string& message = warning.message();
        if (message.starts_with(mergePrefix)) {
            mergedAway.insert(warning.index());
            mergeSurvivors.insert(std::stoll(message.substr(mergePrefix.size())));
        } else if (message.starts_with("CRITICAL: Text truncated")) {
            truncatedCues.insert(warning.index());
        }
    }

    std::vector<std::int64_t> survivors;
    for (const auto& cue : cues) {
        bool cleanedAway = fixSyntax;
        if (fixSyntax) {
            for (const auto& line : cue.lines) {
                cleanedAway = cleanedAway && SRTProcessor::cleanLine(line).empty();
            }
        }
        if (!cleanedAway && !mergedAway.contains(cue.id)) {
            survivors.push_back(cue.id);
        }
    }
    check(result.subtitles.size() == survivors.size(), "only emptied and merged cues are dropped",
          std::to_string(result.subtitles.size()) + " out, " + std::to_string(survivors.size()) +
              " expected");

    const auto maxCPL = dci.maxCPL();
    for (std::size_t k = 0; k < result.subtitles.size(); ++k) {
        const Subtitle& out = result.subtitles[k];
        const std::int64_t input = survivors[k];
        check(out.id == static_cast<std::int64_t>(k) + 1, "output is numbered 1 … n",
              describe(out));
        if (fixSyntax && out.duration() < 0.5 - kTolerance) {
            check(mergeSurvivors.contains(input),
                  "with cleaning on no cue lasts less than 0.5 s unless a merge explains it",
                  "input #" + std::to_string(input) + ": " + describe(out));
        }
        if (maxCPL && !truncatedCues.contains(input)) {
            for (const auto& line : out.lines) {
                if (validText) {
                    check(SRTProcessor::visLen(line) <= static_cast<std::size_t>(*maxCPL),
                          "every line fits maxCPL or the cue carries the truncation warning",
                          "input #" + std::to_string(input) + ": " + describe(out));
                }
            }
        }
    }

    std::vector<Subtitle> writable;
    for (const auto& cue : result.subtitles) {
        if (representable(cue)) {
            writable.push_back(cue);
        }
    }
    const auto sameTimes = [](const Subtitle& written, const Subtitle& reread) {
        return reread.startTime == readBack(writtenMilliseconds(written.startTime)) &&
               reread.endTime == readBack(writtenMilliseconds(written.endTime));
    };
    const SRTParser::Result reread = SRTParser::read(SRTWriter::serialize(writable));
    check(reread.cues.size() == writable.size(), "written cues read back one for one",
          std::to_string(reread.cues.size()) + " read, " + std::to_string(writable.size()) +
              " written");
    for (std::size_t i = 0; i < writable.size(); ++i) {
        const Subtitle& w = writable[i];
        const Subtitle& r = reread.cues[i];
        check(r.id == w.id && r.lines == w.lines, "written cues read back unchanged",
              describe(w) + " became " + describe(r));
        check(sameTimes(w, r), "written times read back to the millisecond",
              describe(w) + " became " + describe(r));
    }
    for (const auto& warning : reread.warnings) {
        check(!warning.message().starts_with(SRTParser::kRepairedMessage),
              "the writer's timing lines need no repair", warning.message());
    }

    // The same cues with near-miss headers; the forms follow from the text, so a reproducer
    // replays the same ones.
    std::string nearMiss;
    std::vector<std::int64_t> expectedIds;
    std::vector<std::int64_t> expectedRepairs;
    for (std::size_t i = 0; i < writable.size(); ++i) {
        const Subtitle& w = writable[i];
        unsigned form = static_cast<unsigned>((i * 2654435761u + text.size()) % 60);
        // A cue whose last line is a bare number would lend it to a header without its own.
        if (i > 0 && allAsciiDigits(writable[i - 1].lines.back()) && form % 10 == 6) {
            form = 0;
        }
        const Variant variant = nearMissHeader(w, form);
        nearMiss += (i > 0 ? "\n\n" : "") + variant.header + "\n";
        for (std::size_t k = 0; k < w.lines.size(); ++k) {
            nearMiss += (k > 0 ? "\n" : "") + w.lines[k];
        }
        const std::int64_t id = variant.numbered ? w.id : static_cast<std::int64_t>(i) + 1;
        expectedIds.push_back(id);
        // A full stop before the milliseconds is as well-formed as the writer's comma.
        std::string header = variant.header;
        std::replace(header.begin(), header.end(), '.', ',');
        if (header != nearMissHeader(w, 0).header) {
            expectedRepairs.push_back(id);
        }
    }
    const SRTParser::Result repaired = SRTParser::read(nearMiss);
    check(repaired.cues.size() == writable.size(), "near-miss headers read back one for one",
          nearMiss);
    std::vector<std::int64_t> repairs;
    for (const auto& warning : repaired.warnings) {
        if (!warning.isCritical()) {
            repairs.push_back(warning.index());
        }
    }
    check(repairs == expectedRepairs, "one repair warning per near-miss header", nearMiss);
    for (std::size_t i = 0; i < writable.size(); ++i) {
        const Subtitle& w = writable[i];
        const Subtitle& r = repaired.cues[i];
        check(r.id == expectedIds[i] && r.lines == w.lines && sameTimes(w, r),
              "near-miss headers read back to the same cues",
              describe(w) + " became " + describe(r));
    }
    return 0;
}
