// The line operations of the correction engine with random text and random limits.
//
// Properties, for valid UTF-8 input (invalid input must only not crash):
//  - cleanLine: valid UTF-8 out, no character below U+0020, no two spaces in a row, no blank
//    (Zs or TAB) at either end. A line with no markup ("<", an optional "/", a letter), no entity,
//    brace, escape or placeholder keeps every "<" and ">": they are dialogue.
//  - cleanLines: no line left empty or holding a "\N" escape; as many lines as the "\N"
//    pieces that clean to something.
//  - balanceTags: adds exactly one "</i>" at the end when closing tags are fewer, else exactly one
//    "<i>" in front when opening tags are fewer, else returns the line unchanged.
//  - visLen: never more than the scalars left after removing "<i>" and "</i>"; never more for a
//    concatenation than for its two parts together.
//  - smartReflow: a truncated result is one line ending in "…" within maxCPL; otherwise the lines
//    come back unchanged when their joined text fits, else as two lines that each fit.
//  - truncateWithEllipsis: ends in "…" and fits maxCPL.

#include "engine/line_cleaning.h"
#include "engine/srt_processor.h"
#include "fuzz_support.h"

#include <cctype>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <unicode/uchar.h>
#include <vector>

using namespace subrook;
using subrook::fuzz::check;

namespace {

std::size_t countOf(std::string_view text, std::string_view needle) {
    std::size_t count = 0;
    for (std::size_t pos = text.find(needle); pos != std::string_view::npos;
         pos = text.find(needle, pos + needle.size())) {
        ++count;
    }
    return count;
}

std::size_t scalarCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        count += static_cast<std::size_t>((static_cast<unsigned char>(c) & 0xC0) != 0x80);
    }
    return count;
}

// One left-to-right pass, as a global regular-expression replacement of "</?i>" works.
std::string withoutItalicTags(std::string_view text) {
    std::string out;
    for (std::size_t pos = 0; pos < text.size();) {
        if (text.substr(pos).starts_with("<i>")) {
            pos += 3;
        } else if (text.substr(pos).starts_with("</i>")) {
            pos += 4;
        } else {
            out += text[pos++];
        }
    }
    return out;
}

bool isBlank(char32_t c) {
    return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR;
}

void checkClean(const std::string& line) {
    const std::string cleaned = SRTProcessor::cleanLine(line);
    check(fuzz::isValidUtf8(cleaned), "cleanLine keeps UTF-8 valid", line);
    for (char c : cleaned) {
        check(static_cast<unsigned char>(c) >= 0x20, "cleanLine drops control characters", line);
    }
    check(cleaned.find("  ") == std::string::npos, "cleanLine collapses double spaces", line);
    if (!cleaned.empty()) {
        std::size_t pos = 0;
        char32_t first = 0;
        fuzz::nextScalar(cleaned, pos, first);
        char32_t last = first;
        while (pos < cleaned.size()) {
            fuzz::nextScalar(cleaned, pos, last);
        }
        check(!isBlank(first) && !isBlank(last), "cleanLine trims blanks", line);
    }
}

bool hasMarkup(std::string_view line) {
    for (std::size_t pos = line.find('<'); pos != std::string_view::npos;
         pos = line.find('<', pos + 1)) {
        std::size_t letter = pos + 1;
        if (letter < line.size() && line[letter] == '/') {
            ++letter;
        }
        if (letter < line.size() && std::isalpha(static_cast<unsigned char>(line[letter])) != 0) {
            return true;
        }
    }
    return false;
}

void checkDialogueBrackets(const std::string& line) {
    if (hasMarkup(line) || line.find_first_of("&{\\") != std::string::npos ||
        line.find("\u00A7") != std::string::npos) {
        return;
    }
    const std::string cleaned = SRTProcessor::cleanLine(line);
    check(countOf(cleaned, "<") == countOf(line, "<") &&
              countOf(cleaned, ">") == countOf(line, ">"),
          "cleanLine keeps \"<\" and \">\" that are not markup", line);
}

void checkCleanLines(const std::vector<std::string>& lines) {
    std::size_t pieces = 0;
    for (const auto& line : lines) {
        std::size_t start = 0;
        for (std::size_t escape = line.find("\\N");; escape = line.find("\\N", start)) {
            const std::string piece = line.substr(
                start, escape == std::string::npos ? std::string::npos : escape - start);
            pieces += SRTProcessor::cleanLine(piece).empty() ? 0 : 1;
            if (escape == std::string::npos) {
                break;
            }
            start = escape + 2;
        }
    }
    std::vector<std::string> cleaned = lines;
    cleaning::cleanLines(cleaned);
    check(cleaned.size() == pieces, "cleanLines gives one line per piece with text");
    for (const auto& line : cleaned) {
        check(!line.empty() && line.find("\\N") == std::string::npos,
              "cleanLines leaves no empty line and no escape", line);
    }
}

void checkBalance(const std::string& line) {
    const std::string balanced = SRTProcessor::balanceTags(line);
    const std::size_t opening = countOf(line, "<i>");
    const std::size_t closing = countOf(line, "</i>");
    const std::string expected = closing < opening   ? line + "</i>"
                                 : opening < closing ? "<i>" + line
                                                     : line;
    check(balanced == expected, "balanceTags adds at most one tag where it belongs", line);
}

void checkVisLen(const std::string& a, const std::string& b) {
    const std::size_t lengthA = SRTProcessor::visLen(a);
    check(lengthA <= scalarCount(withoutItalicTags(a)),
          "visLen never exceeds the scalars outside italic tags", a);
    check(SRTProcessor::visLen(a + b) <= lengthA + SRTProcessor::visLen(b),
          "visLen of a concatenation never exceeds the sum of its parts", a + "|" + b);
}

void checkReflow(const std::vector<std::string>& lines, int maxCPL) {
    const auto limit = static_cast<std::size_t>(maxCPL);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        joined += (i == 0 ? "" : " ") + lines[i];
    }
    const auto result = SRTProcessor::smartReflow(lines, maxCPL);
    if (result.truncated) {
        check(result.lines.size() == 1 && result.lines[0].ends_with("…") &&
                  SRTProcessor::visLen(result.lines[0]) <= limit,
              "a truncated reflow is one line ending in … within the limit", joined);
    } else if (SRTProcessor::visLen(joined) <= limit) {
        check(result.lines == lines, "text that fits is left as it is", joined);
    } else {
        check(result.lines.size() == 2, "text that does not fit is split in two lines", joined);
        for (const auto& line : result.lines) {
            check(SRTProcessor::visLen(line) <= limit, "both reflowed lines fit the limit",
                  joined + " -> " + line);
        }
    }
    const std::string cut = SRTProcessor::truncateWithEllipsis(joined, maxCPL);
    check(cut.ends_with("…") && SRTProcessor::visLen(cut) <= limit,
          "truncateWithEllipsis ends in … within the limit", joined);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider fdp(data, size);
    const int maxCPL = fdp.ConsumeIntegralInRange<int>(1, 64);
    std::vector<std::string> lines(fdp.ConsumeIntegralInRange<std::size_t>(0, 4));
    for (auto& line : lines) {
        line = fdp.ConsumeRandomLengthString(256);
    }
    const std::string extra = fdp.ConsumeRemainingBytesAsString();

    bool valid = fuzz::isValidUtf8(extra);
    for (const auto& line : lines) {
        valid = valid && fuzz::isValidUtf8(line);
    }
    if (!valid) {
        // Nothing is promised about ill-formed text beyond surviving it.
        for (const auto& line : lines) {
            (void)SRTProcessor::cleanLine(line);
            (void)SRTProcessor::balanceTags(line);
            (void)SRTProcessor::visLen(line);
        }
        std::vector<std::string> cleaned = lines;
        cleaning::cleanLines(cleaned);
        (void)SRTProcessor::smartReflow(lines, maxCPL);
        (void)SRTProcessor::truncateWithEllipsis(extra, maxCPL);
        return 0;
    }

    checkClean(extra);
    checkDialogueBrackets(extra);
    checkCleanLines(lines);
    checkBalance(extra);
    checkVisLen(extra, lines.empty() ? std::string() : lines.front());
    for (const auto& line : lines) {
        checkClean(line);
        checkDialogueBrackets(line);
        checkBalance(line);
    }
    checkReflow(lines, maxCPL);
    if (!lines.empty()) {
        // The pipeline reflows cleaned lines: exercise that shape as well.
        std::vector<std::string> cleaned;
        for (const auto& line : lines) {
            if (auto c = SRTProcessor::cleanLine(line); !c.empty()) {
                cleaned.push_back(std::move(c));
            }
        }
        checkReflow(cleaned, maxCPL);
    }
    return 0;
}
