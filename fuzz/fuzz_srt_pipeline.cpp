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
//  5. The writer's output reads back to the same cues (times to the millisecond) for every cue
//     that SRT text can represent: lines non-empty, free of line terminators and of leading or
//     trailing blanks, valid UTF-8, no line ending in a digit followed by a line starting
//     "dd:dd" (the reader takes that for the next cue's header), times below 100 hours.
//
// The input's last bytes choose the options (FuzzedDataProvider takes numbers from the end), the
// rest is the file text, so the seed SRT files keep their shape.

#include "core/srt_parser.h"
#include "core/srt_writer.h"
#include "engine/srt_processor.h"
#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <unicode/uchar.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace subrook;
using subrook::fuzz::check;

namespace {

constexpr double kTolerance = 1e-6; // far above double rounding at times below 10^6 s

bool isBlank(char32_t c) { return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR; }

bool isTerminator(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isDigit(char32_t c) { return u_charType(c) == U_DECIMAL_DIGIT_NUMBER; }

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

bool startsLikeTiming(std::string_view line) {
    const auto s = scalars(line);
    return s.size() >= 5 && isDigit(s[0]) && isDigit(s[1]) && s[2] == U':' && isDigit(s[3]) &&
           isDigit(s[4]);
}

bool endsInDigit(std::string_view line) {
    const auto s = scalars(line);
    return !s.empty() && isDigit(s.back());
}

double writtenTime(double seconds) {
    const double clamped = std::isnan(seconds) ? 0.0 : std::max(0.0, seconds);
    return static_cast<double>(std::llround(clamped * 1000.0)) / 1000.0;
}

bool representable(const Subtitle& cue) {
    if (cue.id < 0 || cue.lines.empty()) {
        return false;
    }
    for (double t : {cue.startTime, cue.endTime}) {
        if (!std::isfinite(t) || writtenTime(t) >= 359999.9995) {
            return false;
        }
    }
    for (std::size_t i = 0; i < cue.lines.size(); ++i) {
        if (!representableLine(cue.lines[i])) {
            return false;
        }
        if (i + 1 < cue.lines.size() && endsInDigit(cue.lines[i]) &&
            startsLikeTiming(cue.lines[i + 1])) {
            return false;
        }
    }
    return true;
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

    std::vector<Subtitle> cues = SRTParser::parse(text);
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
    check(result.subtitles.size() == survivors.size(),
          "only emptied and merged cues are dropped",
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
    const auto reread = SRTParser::parse(SRTWriter::serialize(writable));
    check(reread.size() == writable.size(), "written cues read back one for one",
          std::to_string(reread.size()) + " read, " + std::to_string(writable.size()) +
              " written");
    for (std::size_t i = 0; i < writable.size(); ++i) {
        const Subtitle& w = writable[i];
        const Subtitle& r = reread[i];
        check(r.id == w.id && r.lines == w.lines, "written cues read back unchanged",
              describe(w) + " became " + describe(r));
        check(std::abs(r.startTime - writtenTime(w.startTime)) < kTolerance &&
                  std::abs(r.endTime - writtenTime(w.endTime)) < kTolerance,
              "written times read back to the millisecond", describe(w) + " became " + describe(r));
    }
    return 0;
}
