/*
 * Checks SRTParser against hand-written cases, fixture files, real files that other readers also
 * read, and an independent reading built from the cue expression. parse gives only the cues. read
 * gives the cues and the warnings, where a repaired header is non-critical and an unreadable one
 * is critical and leaves its line as text. Randomised files of well-formed cues must read exactly
 * as the linear cue expression reads them, with no warning.
 */
#include "core/cue_matcher.h"
#include "core/srt_parser.h"
#include "core/text.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace subrook {

// Declared in subrook, beside Subtitle, so argument-dependent lookup finds it. Bars around each
// line make leading and trailing blanks visible in failures.
void PrintTo(const Subtitle& cue, std::ostream* os) {
    *os << "#" << cue.id << " [" << cue.startTime << " .. " << cue.endTime << "]";
    for (const std::string& line : cue.lines) {
        *os << " |" << line << "|";
    }
}

namespace {

std::string readFixture(const std::string& name) {
    // Binary mode keeps carriage returns and byte-order marks as they are. A missing file yields
    // an empty string, and some callers assert against that.
    std::ifstream in(std::string(SUBROOK_TEST_DATA) + "/core/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr const char* kTiming12 = "00:00:01,000 --> 00:00:02,000\n";
constexpr const char* kTiming34 = "00:00:03,000 --> 00:00:04,000\n";

struct ParseCase {
    const char* name;
    std::string input;
    std::vector<Subtitle> expected;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class SRTParserCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SRTParserCases, Parse) {
    EXPECT_EQ(SRTParser::parse(GetParam().input), GetParam().expected);
}

// Worked values. 00:75:99.000 gives 75*60+99 = 4599 s. A timing line without a line feed or text
// makes no cue, and a cue with empty or blank text is dropped. A number too large for int64 falls
// back to one more than the count of cues accepted so far: 2 after one accepted cue, or 1 when the
// blank cue before it was not accepted. 9223372036854775807 is kept, and one more falls back.
const ParseCase kParseCases[] = {
    {"Empty", "", {}},
    {"NoCueHeader", "Just some text\n\n12:30 and more\n", {}},
    {"CoordinatesAfterTimesAreIgnored",
     "1\n00:00:01,000 --> 00:00:02,500 X1:100 X2:200\nHello\n",
     {{1, 1.0, 2.5, {"Hello"}}}},
    {"FullStopSeparatorAndUnboundedFields",
     "9\n00:75:99.000 --> 99:59:59.999\nLate\n",
     {{9, 4599.0, 359999.999, {"Late"}}}},
    {"ArrowSpacingIncludingLineBreaks",
     "1\n00:00:01,000-->00:00:02,000\nA\n\n2\n00:00:03,000\n  -->\t\n00:00:04,000\nB\n",
     {{1, 1.0, 2.0, {"A"}}, {2, 3.0, 4.0, {"B"}}}},
    {"LinesTrimmedBlankLinesDropped",
     std::string("1\n") + kTiming12 + " \t Line  one\t\n\u00A0\n\n  Line two \u3000\n\n\n\n",
     {{1, 1.0, 2.0, {"Line  one", "Line two"}}}},
    {"MarkupAndEntitiesKept",
     std::string("1\n") + kTiming12 + "{\\an8}<i>Hi</i> &amp; <b>bye</b>\n",
     {{1, 1.0, 2.0, {"{\\an8}<i>Hi</i> &amp; <b>bye</b>"}}}},
    {"NoBlankLineBetweenCues",
     std::string("1\n") + kTiming12 + "A\n2\n" + kTiming34 + "B",
     {{1, 1.0, 2.0, {"A"}}, {2, 3.0, 4.0, {"B"}}}},
    {"BlankLineBeforeText",
     std::string("1\n") + kTiming12 + "\n\nHello\n",
     {{1, 1.0, 2.0, {"Hello"}}}},
    {"TimingLineAtEndOfTextWithoutLineFeed", "1\n00:00:01,000 --> 00:00:02,000", {}},
    {"EmptyTextFollowedByNextHeader",
     std::string("1\n") + kTiming12 + "2\n" + kTiming34 + "B\n",
     {{2, 3.0, 4.0, {"B"}}}},
    {"BlankTextYieldsNoCueAndKeepsFileNumbers",
     std::string("1\n") + kTiming12 + "A\n\n2\n" + kTiming34 + " \n\t\n\u00A0\n\n3\n" +
         "00:00:05,000 --> 00:00:06,000\nC\n",
     {{1, 1.0, 2.0, {"A"}}, {3, 5.0, 6.0, {"C"}}}},
    {"DigitsOnlyLineBeforeOrdinaryTextStays",
     std::string("1\n") + kTiming12 + "Call\n555 1234\n1984\nnow\n",
     {{1, 1.0, 2.0, {"Call", "555 1234", "1984", "now"}}}},
    {"NumbersNeedNotBeOrderedOrUnique",
     std::string("5\n") + kTiming12 + "a\n\n5\n" + kTiming34 + "b\n\n2\n" +
         "00:00:05,000 --> 00:00:06,000\nc\n",
     {{5, 1.0, 2.0, {"a"}}, {5, 3.0, 4.0, {"b"}}, {2, 5.0, 6.0, {"c"}}}},
    {"LeadingZerosInNumber",
     std::string("007\n") + kTiming12 + "Bond\n",
     {{7, 1.0, 2.0, {"Bond"}}}},
    {"TwentyFiveDigitNumberFallsBackToRunningCount",
     std::string("4\n") + kTiming12 + "a\n\n1234567890123456789012345\n" + kTiming34 + "b\n",
     {{4, 1.0, 2.0, {"a"}}, {2, 3.0, 4.0, {"b"}}}},
    {"FallbackCountsOnlyAcceptedCues",
     std::string("1\n") + kTiming12 + " \n\n99999999999999999999\n" + kTiming34 + "b\n",
     {{1, 3.0, 4.0, {"b"}}}},
    {"LargestInt64NumberIsKept",
     std::string("9223372036854775807\n") + kTiming12 + "max\n",
     {{9223372036854775807, 1.0, 2.0, {"max"}}}},
    {"OneBeyondInt64FallsBack",
     std::string("9223372036854775808\n") + kTiming12 + "over\n",
     {{1, 1.0, 2.0, {"over"}}}},
    // Headers are read in ASCII digits: a header in other digits is not one.
    {"NonAsciiDigitsInHeaderAreText",
     std::string("1\n") + kTiming12 + "a\n\n2\n\u0660\u0661:00:03,000 --> 01:00:02,500\nx\n",
     {{1, 1.0, 2.0, {"a", "2", "\u0660\u0661:00:03,000 --> 01:00:02,500", "x"}}}},
    {"AllUnicodeLineTerminatorsSplitLines",
     std::string("1\n") + kTiming12 + "a\u2028b\u0085c\u2029d\ve\ff\n",
     {{1, 1.0, 2.0, {"a", "b", "c", "d", "e", "f"}}}},
    {"FormatCharactersAreNotTrimmed",
     std::string("1\n") + kTiming12 + "\u200BZero width\uFEFF\n",
     {{1, 1.0, 2.0, {"\u200BZero width\uFEFF"}}}},
    {"SecondByteOrderMarkStays",
     std::string("\uFEFF\uFEFF1\n") + kTiming12 + "\uFEFFx\n",
     {{1, 1.0, 2.0, {"\uFEFFx"}}}},
    {"InvalidUtf8ReplacedAndLaterCuesKept",
     std::string("1\n") + kTiming12 + "Caf\xE9 \xC0\xAF ok\xE2\x82\n\n2\n" + kTiming34 +
         "fine\xFF\n",
     {{1, 1.0, 2.0, {"Caf\uFFFD \uFFFD\uFFFD ok\uFFFD"}}, {2, 3.0, 4.0, {"fine\uFFFD"}}}},
    {"NulBytesAreText",
     std::string("1\n") + kTiming12 + std::string("a\0b", 3) + "\n",
     {{1, 1.0, 2.0, {std::string("a\0b", 3)}}}},
};

// The case name becomes the test's name, so each must be unique and made only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SRTParserCases, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Replaces each non-overlapping occurrence from left to right. The search continues in the input,
// so "\n" to "\r\n" does not rescan the inserted text.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t pos = text.find(from); pos != std::string_view::npos;
         pos = text.find(from, start)) {
        out.append(text.substr(start, pos - start));
        out.append(to);
        start = pos + from.size();
    }
    out.append(text.substr(start));
    return out;
}

// The LF-only fixture sets the expected cues. The mark and the CRLF and CR forms must give the
// same cues, and asserting that the expected list is not empty keeps the comparison from passing
// vacuously.
TEST(SRTParserTest, ByteOrderMarkAndLineEndingsDoNotChangeTheCues) {
    for (const char* name : {"markup_positions_no_blank_lines.srt", "malformed_headers.srt",
                             "unicode_digits_and_separators.srt"}) {
        SCOPED_TRACE(name);
        const std::string lf = readFixture(name);
        ASSERT_FALSE(lf.empty());
        const std::vector<Subtitle> expected = SRTParser::parse(lf);
        ASSERT_FALSE(expected.empty());
        const std::string crlf = replaceAll(lf, "\n", "\r\n");
        const std::string cr = replaceAll(lf, "\n", "\r");
        EXPECT_EQ(SRTParser::parse("\uFEFF" + lf), expected);
        EXPECT_EQ(SRTParser::parse(crlf), expected);
        EXPECT_EQ(SRTParser::parse(cr), expected);
        EXPECT_EQ(SRTParser::parse("\uFEFF" + crlf), expected);
    }
}

TEST(SRTParserTest, MixedLineEndingsWithByteOrderMark) {
    const std::vector<Subtitle> expected = {
        {1, 1.0, 2.0, {"Windows line"}},
        {2, 3.0, 4.0, {"Old Mac line"}},
        {3, 5.0, 6.0, {"Mixed", "endings"}},
    };
    EXPECT_EQ(SRTParser::parse(readFixture("bom_crlf_mixed.srt")), expected);
}

// Cue text is scanned eight bytes at a time; a line terminator may sit anywhere in a word.
TEST(SRTParserTest, SplitsAtTerminatorsAtEveryOffset) {
    // Offsets start at 1 because an empty first line would be dropped as blank and break the
    // expected pair. Trailing lengths of 1 to 9 move where the text ends within a word.
    for (const std::string_view terminator : {"\n", "\v", "\f", "\u0085", "\u2028", "\u2029"}) {
        for (std::size_t offset = 1; offset < 20; ++offset) {
            SCOPED_TRACE(::testing::PrintToString(terminator) + " at " + std::to_string(offset));
            const std::string before(offset, 'a');
            const std::string after(offset % 9 + 1, 'b');
            const std::string text =
                "1\n00:00:01,000 --> 00:00:02,000\n" + before + std::string(terminator) + after;
            EXPECT_EQ(SRTParser::parse(text),
                      (std::vector<Subtitle>{{1, 1.0, 2.0, {before, after}}}));
        }
    }
    // These bytes must not split a line: C0 controls, DEL, tab, é, and the neighbours U+2027 and
    // U+0084 of the terminators U+2028 and U+0085.
    for (const std::string_view inner : {"\x1F", "\x7F", "\t", "\u00E9", "\u2027", "\u0084"}) {
        for (std::size_t offset = 1; offset < 20; ++offset) {
            SCOPED_TRACE(::testing::PrintToString(inner) + " at " + std::to_string(offset));
            const std::string line = std::string(offset, 'a') + std::string(inner) + "bb";
            const std::string text = "1\n00:00:01,000 --> 00:00:02,000\n" + line + "\n";
            EXPECT_EQ(SRTParser::parse(text), (std::vector<Subtitle>{{1, 1.0, 2.0, {line}}}));
        }
    }
}

// Seconds with their milliseconds must read as the decimal text "SS.mmm" reads, to the last bit.
TEST(SRTParserTest, TimestampsReadExactlyAsTheirDecimalText) {
    std::string text;
    std::vector<Subtitle> expected;
    for (int ms = 0; ms < 60'000; ++ms) {
        // Hours cycle through 0 to 96 and minutes through 0 to 99, so the end times cover many
        // hour and minute fields.
        const int hours = ms % 97;
        const int minutes = (ms / 7) % 100;
        char seconds[16];
        // For ms = 1234, seconds is "01.234". The start takes "01" and "234" around a comma, and
        // the end uses the full-stop form directly.
        std::snprintf(seconds, sizeof seconds, "%02d.%03d", ms / 1000, ms % 1000);
        char cue[96];
        std::snprintf(cue, sizeof cue, "%d\n00:00:%.2s,%s --> %02d:%02d:%s\nx\n\n", ms, seconds,
                      seconds + 3, hours, minutes, seconds);
        text += cue;
        const double value = std::strtod(seconds, nullptr);
        // The start must equal strtod's correctly rounded reading of the decimal text. The end
        // must equal whole hours and minutes added to that same value.
        expected.push_back({ms, value, hours * 3600.0 + minutes * 60.0 + value, {"x"}});
    }
    EXPECT_EQ(SRTParser::parse(text), expected);
}

TEST(SRTParserTest, MalformedHeadersFixture) {
    // Cue 4 takes in the lines after it because a timing line without an arrow is no header, so
    // "5" and that line stay as its text.
    const std::vector<Subtitle> expected = {
        {1, 1.0, 2.0, {"First cue"}},
        {2, 3.0, 4.0, {"Number line with a trailing blank"}},
        {3, 5.0, 6.0, {"One-digit hour"}},
        {4, 7.0, 8.0, {"Two-digit milliseconds", "5", "00:00:09,000 00:00:10,000", "No arrow"}},
        {6, 11.0, 12.0, {"The year was", "1984", "12:30 sharp, they said"}},
        {6, 15.0, 16.0, {"Huge number"}}, // five cues accepted before it
        {5, 17.0, 18.0, {"Five"}},
        {5, 19.0, 20.0, {"Five again"}},
        {2, 21.0, 22.0, {"Two"}},
    };
    EXPECT_EQ(SRTParser::parse(readFixture("malformed_headers.srt")), expected);
}

// What the reader reported, one entry per warning: the cue's number and "repaired" or
// "unreadable" (the latter must be critical, the former not).
std::vector<std::string> warningKinds(const SRTParser::Result& result) {
    // "other" marks a warning whose prefix and critical flag disagree, so such a warning fails the
    // comparison with the expected kinds.
    std::vector<std::string> kinds;
    for (const QCWarning& warning : result.warnings) {
        std::string kind = "other";
        if (warning.message().starts_with(SRTParser::kRepairedMessage) && !warning.isCritical()) {
            kind = "repaired";
        } else if (warning.message().starts_with(SRTParser::kUnreadableMessage) &&
                   warning.isCritical()) {
            kind = "unreadable";
        }
        kinds.push_back(std::to_string(warning.index()) + " " + kind);
    }
    return kinds;
}

// One small file with every near miss that real files showed, in the forms the peers read.
TEST(SRTParserTest, NearMissHeadersFixture) {
    // read returns both the cues and the warnings. "77" as milliseconds reads as 077, which gives
    // 9.077. Cue 9 gets one repaired and one unreadable warning.
    const SRTParser::Result result = SRTParser::read(readFixture("near_miss_headers.srt"));
    const std::vector<Subtitle> expected = {
        {1, 1.0, 2.0, {"No number line before it"}},
        {2, 3.0, 4.0, {"Arrow written with a space"}},
        {3, 5.0, 6.0, {"Arrow with one hyphen"}},
        {4, 7.0, 8.0, {"Arrow with an en dash"}},
        {5, 9.077, 10.084, {"Two-digit milliseconds"}},
        {6, 11.5, 12.0, {"Three-digit seconds"}},
        {7, 13.0, 14.0, {"One-digit hour, no milliseconds"}},
        {8, 15.25, 16.005, {"Colon and full stop before the milliseconds"}},
        {9,
         17.0,
         18.0,
         {"Blank after the number, blank line before the timing", "10", "00:00:19,000 00:00:20,000",
          "Arrow lost: kept as text of cue 9"}},
        {100, 360000.0, 360001.5, {"Hour 100 as the writer writes it"}},
    };
    EXPECT_EQ(result.cues, expected);
    const std::vector<std::string> warnings = {
        "1 repaired", "2 repaired", "3 repaired", "4 repaired", "5 repaired",
        "6 repaired", "7 repaired", "8 repaired", "9 repaired", "9 unreadable"};
    EXPECT_EQ(warningKinds(result), warnings);
}

struct NearMissCase {
    const char* name;
    std::string input;
    std::vector<Subtitle> expected;
    std::vector<std::string> warnings;
};

void PrintTo(const NearMissCase& c, std::ostream* os) {
    *os << c.name;
}

class SRTParserNearMisses : public ::testing::TestWithParam<NearMissCase> {};

TEST_P(SRTParserNearMisses, ReadWithTheirWarnings) {
    const SRTParser::Result result = SRTParser::read(GetParam().input);
    EXPECT_EQ(result.cues, GetParam().expected);
    EXPECT_EQ(warningKinds(result), GetParam().warnings);
    // parse must give exactly the cues that read gives.
    EXPECT_EQ(SRTParser::parse(GetParam().input), result.cues);
}

// Times keep hours and minutes at zero where the milliseconds are not a binary fraction, so the
// expected doubles are the literals themselves.
const NearMissCase kNearMissCases[] = {
    {"ArrowWithSpace",
     "1\n00:07:02,625 - > 00:07:04,750\nA\n",
     {{1, 422.625, 424.75, {"A"}}},
     {"1 repaired"}},
    {"ArrowOneHyphen",
     "1\n00:00:01,000->00:00:02,000\nA\n",
     {{1, 1.0, 2.0, {"A"}}},
     {"1 repaired"}},
    {"ArrowDashesAndSpace",
     "1\n00:00:01,000 -- > 00:00:02,000\nA\n",
     {{1, 1.0, 2.0, {"A"}}},
     {"1 repaired"}},
    {"ArrowThreeHyphens",
     "1\n00:00:01,000 ---> 00:00:02,000\nA\n",
     {{1, 1.0, 2.0, {"A"}}},
     {"1 repaired"}},
    {"ArrowEnDash",
     "1\n00:00:01,000 \u2013> 00:00:02,000\nA\n",
     {{1, 1.0, 2.0, {"A"}}},
     {"1 repaired"}},
    {"ArrowEmDash",
     "1\n00:00:01,000 \u2014> 00:00:02,000\nA\n",
     {{1, 1.0, 2.0, {"A"}}},
     {"1 repaired"}},
    {"TwoDigitMillisecondsAreMilliseconds",
     "1\n00:00:01,77 --> 00:00:02,84\nA\n",
     {{1, 1.077, 2.084, {"A"}}},
     {"1 repaired"}},
    {"OneDigitMilliseconds",
     "1\n00:00:01,5 --> 00:00:02.0\nA\n",
     {{1, 1.005, 2.0, {"A"}}},
     {"1 repaired"}},
    {"NoMilliseconds", "1\n0:00:05 --> 0:00:07\nA\n", {{1, 5.0, 7.0, {"A"}}}, {"1 repaired"}},
    {"SeparatorWithoutMilliseconds",
     "1\n00:00:05, --> 00:00:07.\nA\n",
     {{1, 5.0, 7.0, {"A"}}},
     {"1 repaired"}},
    {"ColonBeforeMilliseconds",
     "1\n00:00:01:500 --> 00:00:02:250\nA\n",
     {{1, 1.5, 2.25, {"A"}}},
     {"1 repaired"}},
    {"ThreeDigitSeconds",
     "5\n00:00:013,567 --> 00:00:014,901\nA\n",
     {{5, 13.567, 14.901, {"A"}}},
     {"5 repaired"}},
    {"OneDigitSecondsAndMinutes",
     "1\n00:0:0,000 --> 00:00:01,000\nA\n",
     {{1, 0.0, 1.0, {"A"}}},
     {"1 repaired"}},
    {"OneDigitHour", "1\n0:00:01,000 --> 0:00:02,000\nA\n", {{1, 1.0, 2.0, {"A"}}}, {"1 repaired"}},
    {"HoursAsTheWriterWritesThemAreWellFormed",
     "1\n99:59:58,000 --> 100:00:01,000\nA\n\n2\n1000:00:00,000 --> 1000:00:01,000\nB\n",
     {{1, 359998.0, 360001.0, {"A"}}, {2, 3600000.0, 3600001.0, {"B"}}},
     {}},
    {"NoNumberLines",
     "00:00:01,000 --> 00:00:02,000\nA\n\n00:00:03,000 --> 00:00:04,000\nB\n",
     {{1, 1.0, 2.0, {"A"}}, {2, 3.0, 4.0, {"B"}}},
     {"1 repaired", "2 repaired"}},
    {"TimingLineRightAfterTextStartsACue",
     "7\n00:00:01,000 --> 00:00:02,000\nA\n00:00:03,000 --> 00:00:04,000\nB\n",
     {{7, 1.0, 2.0, {"A"}}, {2, 3.0, 4.0, {"B"}}},
     {"2 repaired"}},
    {"NumberLineWithTrailingBlank",
     "1\n00:00:01,000 --> 00:00:02,000\nA\n\n2 \t\n" + std::string(kTiming34) + "B\n",
     {{1, 1.0, 2.0, {"A"}}, {2, 3.0, 4.0, {"B"}}},
     {"2 repaired"}},
    {"BlankLinesBetweenNumberAndTiming",
     "7\n\n \n" + std::string(kTiming12) + "A\n",
     {{7, 1.0, 2.0, {"A"}}},
     {"7 repaired"}},
    {"IndentedTimingLine",
     "7\n  " + std::string(kTiming12) + "A\n",
     {{7, 1.0, 2.0, {"A"}}},
     {"7 repaired"}},
    {"LeadingBlanksBeforeNumberAreWellFormed",
     "  7\n" + std::string(kTiming12) + "A\n",
     {{7, 1.0, 2.0, {"A"}}},
     {}},
    {"RepairedHeaderWithoutTextYieldsNoCue", "1\n00:00:01,00 --> 00:00:02,000\n\n", {}, {}},
    {"MissingArrowStaysInTextOfCueBefore",
     "1\n" + std::string(kTiming12) + "A\n\n2\n00:00:03,000 00:00:04,000\nB\n",
     {{1, 1.0, 2.0, {"A", "2", "00:00:03,000 00:00:04,000", "B"}}},
     {"1 unreadable"}},
    {"MissingEndTimeStaysInText",
     "1\n" + std::string(kTiming12) + "A\n\n2\n00:00:03,000 -->\nB\n",
     {{1, 1.0, 2.0, {"A", "2", "00:00:03,000 -->", "B"}}},
     {"1 unreadable"}},
    {"OtherArrowStaysInText",
     "1\n" + std::string(kTiming12) + "A\n00:00:03,000 => 00:00:04,000\n",
     {{1, 1.0, 2.0, {"A", "00:00:03,000 => 00:00:04,000"}}},
     {"1 unreadable"}},
    {"FourDigitStartMillisecondsStayInText",
     "1\n" + std::string(kTiming12) + "A\n\n2\n00:00:03,0000 --> 00:00:04,000\nB\n",
     {{1, 1.0, 2.0, {"A", "2", "00:00:03,0000 --> 00:00:04,000", "B"}}},
     {"1 unreadable"}},
    {"UnreadableTimingBeforeTheFirstCueIsReportedOnIt",
     "1\n00:00:01,000 00:00:02,000\nLost\n\n2\n" + std::string(kTiming34) + "B\n",
     {{2, 3.0, 4.0, {"B"}}},
     {"2 unreadable"}},
    {"ClocksInDialogueAreText",
     "1\n" + std::string(kTiming12) +
         "12:30 sharp\n10:00 to 11:00\nThe year\n1984\n12:30 sharp\n2001: A Space Odyssey\n",
     {{1,
       1.0,
       2.0,
       {"12:30 sharp", "10:00 to 11:00", "The year", "1984", "12:30 sharp",
        "2001: A Space Odyssey"}}},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SRTParserNearMisses, ::testing::ValuesIn(kNearMissCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SRTParserTest, WarningsQuoteTheLineAndSayHowItWasRead) {
    // The first warning quotes the line in curly quotes and shows how it was read: ",77" becomes
    // ",077" and the coordinates are dropped. The missing number line gets the running number 2.
    // The line without an arrow is reported as critical on cue 2, whose text keeps it.
    const SRTParser::Result result =
        SRTParser::read("77\n00:04:56,197 --> 00:05:01,77  X1:193\nA\n\n"
                        "00:05:02,000 --> 00:05:03,000\nB\n00:05:04,000 00:05:05,000\n");
    ASSERT_EQ(result.warnings.size(), 3u);
    EXPECT_EQ(result.warnings[0].message(),
              "Timing line repaired: \u201C00:04:56,197 --> 00:05:01,77  X1:193\u201D read as "
              "00:04:56,197 --> 00:05:01,077");
    EXPECT_EQ(result.warnings[1].message(), "Timing line repaired: no number line, numbered 2");
    EXPECT_EQ(result.warnings[2].message(),
              "CRITICAL: Unreadable timing line kept as text: \u201C00:05:04,000 "
              "00:05:05,000\u201D. Manual edit required.");
    EXPECT_TRUE(result.warnings[2].isCritical());
    EXPECT_EQ(result.warnings[2].index(), 2);
}

// A garbage line of any length is quoted in a short piece, cut between characters.
TEST(SRTParserTest, LongUnreadableLineIsQuotedInPart) {
    // 78 ASCII bytes are followed by four two-byte é. The quoted piece must end after the first é,
    // with an ellipsis and then the closing quote, so no é is cut in half.
    std::string line = "00:00:03,000 00:00:04,000 ";
    while (line.size() < 78) {
        line += "x";
    }
    line += "\u00E9\u00E9\u00E9\u00E9";
    const SRTParser::Result result =
        SRTParser::read("1\n" + std::string(kTiming12) + "A\n" + line + "\n");
    ASSERT_EQ(result.warnings.size(), 1u);
    const std::string& message = result.warnings[0].message();
    EXPECT_NE(message.find(line.substr(0, 78) + "\u00E9\u2026\u201D"), std::string::npos)
        << message;
}

// Real files that peers read whole, with the cue counts python3-srt and ffmpeg give them.
TEST(SRTParserTest, RealFilesReadAsPeersReadThem) {
    const std::filesystem::path folder = std::filesystem::path(SUBROOK_SHARED_FIXTURES) / "srt";
    if (!std::filesystem::is_directory(folder)) {
        GTEST_SKIP() << "no shared fixtures at " << folder;
    }
    struct Case {
        const char* file;
        std::size_t cues;
        std::size_t repaired;
    };
    // The repaired count is the number of warnings, and every one of them must be of the repaired
    // kind.
    const Case cases[] = {
        {"exo_typical_with_tags.srt", 14, 10},     // three-digit seconds in cues 5 to 14
        {"pysrt_overlapping-dialogues.srt", 4, 1}, // 00:00:0,000
        {"pysrt_no-indexes.srt", 7, 7},            // no number lines
        {"astisub_missing-sequence-in.srt", 6, 6}, // no number lines, short milliseconds
        {"astisub_example-in.srt", 6, 6},          // short or missing milliseconds
        {"excerpt_arrow_with_space.srt", 4, 2},    // "- >"
        {"excerpt_two_digit_ms.srt", 4, 2},        // "00:05:01,77"
        {"lt_gt_in_text.srt", 2, 0},
        {"hour_100.srt", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(folder / c.file, std::ios::binary);
        ASSERT_TRUE(in) << "missing";
        std::ostringstream text;
        text << in.rdbuf();
        const SRTParser::Result result = SRTParser::read(text.str());
        EXPECT_EQ(result.cues.size(), c.cues);
        const std::vector<std::string> kinds = warningKinds(result);
        EXPECT_EQ(kinds.size(), c.repaired);
        for (const std::string& kind : kinds) {
            EXPECT_TRUE(kind.ends_with(" repaired")) << kind;
        }
    }
}

// The well-formed cues a file can hold, as the cue expression reads them: an independent reading
// to hold the reader to.
std::vector<Subtitle> readWithExpression(std::string_view text) {
    // The linear form is built once. prepareSubject may return a view of the input or of storage,
    // and storage stays alive for the whole match.
    static const CueMatcher matcher(CueMatcher::linearForm(SRTParser::pattern));
    std::string storage;
    const std::string_view subject = prepareSubject(text, storage);
    std::vector<Subtitle> cues;
    matcher.forEachMatch(subject, [&cues](const CueGroups& groups) {
        std::string block(groups.text);
        // The other terminators become line feeds, so getline splits the text where the parser
        // splits it.
        for (const std::string_view terminator : {"\u0085", "\u2028", "\u2029", "\v", "\f"}) {
            block = replaceAll(block, terminator, "\n");
        }
        std::vector<std::string> lines;
        std::istringstream in(block);
        for (std::string line; std::getline(in, line);) {
            const std::string_view trimmed = trimWhitespace(line);
            if (!trimmed.empty()) {
                lines.emplace_back(trimmed);
            }
        }
        // Blank text makes no cue, as in the parser.
        if (lines.empty()) {
            return;
        }
        // The expression's groups have fixed two-digit fields, so fixed offsets work.
        // "01:02:03,456" gives 3600+120+(3*1000+456)/1000.0 = 3723.456. Seconds are built as whole
        // milliseconds before one division, matching the decimal text.
        const auto stamp = [](std::string_view s) {
            const auto field = [&s](std::size_t at, std::size_t n) {
                return std::stoi(std::string(s.substr(at, n)));
            };
            return field(0, 2) * 3600.0 + field(3, 2) * 60.0 +
                   (field(6, 2) * 1000 + field(9, 3)) / 1000.0;
        };
        // The generator writes numbers below 100000, so the 19-digit fallback never decides here.
        std::int64_t number = static_cast<std::int64_t>(cues.size()) + 1;
        if (groups.number.size() < 19) {
            number = std::stoll(std::string(groups.number));
        }
        cues.push_back({number, stamp(groups.start), stamp(groups.end), std::move(lines)});
    });
    return cues;
}

// A file of well-formed cues with everything such cues may vary in: spacing of the arrow,
// separators, coordinates, blank lines, text lines with markup, digits and clocks, line endings.
std::string wellFormedFile(std::mt19937& random) {
    // The lines look like numbers, clocks, arrows, markup and padding, or hold U+2028, which the
    // parser must split on.
    static const std::vector<std::string> pool = {"Hello there.",
                                                  "<i>Italic</i> line",
                                                  "{\\an8}Top",
                                                  "&amp; entities",
                                                  "12 angry men",
                                                  "1984",
                                                  "2001: A Space Odyssey",
                                                  "10:30 tomorrow",
                                                  "\u00C7a va ? \u2014 d\u00E9j\u00E0",
                                                  "  padded\t",
                                                  "Ends with 42",
                                                  "\u00A0no-break\u00A0",
                                                  "x\u2028y",
                                                  "-> not an arrow",
                                                  "00:00 is no timing line",
                                                  "\u041F\u0440\u0438\u0432\u0435\u0442",
                                                  "5",
                                                  "007"};
    const auto pick = [&random](std::size_t n) { return random() % n; };
    // Every field is two digits up to 99 and the milliseconds are three digits, matching the
    // expression's fixed widths.
    const auto stamp = [&](char separator) {
        char text[16];
        std::snprintf(text, sizeof text, "%02u:%02u:%02u%c%03u", unsigned(pick(100)),
                      unsigned(pick(100)), unsigned(pick(100)), separator, unsigned(pick(1000)));
        return std::string(text);
    };
    // One file in four starts with a byte-order mark.
    std::string file = pick(4) == 0 ? "\uFEFF" : "";
    const std::size_t cues = 1 + pick(12);
    for (std::size_t i = 0; i < cues; ++i) {
        // One cue in three gets a random number. The rest get their 1-based position.
        file += std::to_string(pick(3) == 0 ? pick(100000) : i + 1) + "\n";
        static const std::vector<std::string> arrows = {" --> ", "-->", "  -->\t", " -->"};
        file += stamp(pick(3) == 0 ? '.' : ',') + arrows[pick(arrows.size())] +
                stamp(pick(3) == 0 ? '.' : ',');
        file += pick(4) == 0 ? "  X1:100 X2:600\n" : "\n";
        if (pick(6) == 0) {
            file += "\n";
        }
        std::string previous;
        // A cue gets 0 to 3 text lines. Cues with none are dropped by both readers.
        for (std::size_t line = pick(4); line > 0; --line) {
            std::string next = pool[pick(pool.size())];
            // The expression ends a text at a line ending in digits followed by one starting with
            // a clock; such text is lost to it, so it cannot serve as the reference there.
            if (!previous.empty() && std::isdigit(static_cast<unsigned char>(previous.back())) &&
                std::isdigit(static_cast<unsigned char>(next[0]))) {
                // A skipped line leaves previous unchanged, so the next candidate is tested
                // against the last line written.
                continue;
            }
            file += next + "\n";
            previous = next;
        }
        // After each cue come 0 to 2 extra blank lines.
        file += std::string(pick(3), '\n');
    }
    // One file in three gets CRLF, one in six gets CR, and the rest keep LF.
    switch (pick(3)) {
    case 0:
        return replaceAll(file, "\n", "\r\n");
    case 1:
        return pick(2) == 0 ? replaceAll(file, "\n", "\r") : file;
    default:
        return file;
    }
}

// Files of well-formed cues read exactly as the cue expression reads them, without a warning.
TEST(SRTParserTest, WellFormedFilesReadAsTheCueExpressionReadsThem) {
    // A fixed seed makes each failing file reproducible.
    std::mt19937 random(12);
    for (int round = 0; round < 3000; ++round) {
        const std::string file = wellFormedFile(random);
        SCOPED_TRACE(::testing::PrintToString(file));
        const SRTParser::Result result = SRTParser::read(file);
        ASSERT_EQ(result.cues, readWithExpression(file));
        // front() is evaluated only when the assertion fails, which means the list is not empty.
        ASSERT_TRUE(result.warnings.empty()) << result.warnings.front().message();
    }
    for (const char* name : {"markup_positions_no_blank_lines.srt", "bom_crlf_mixed.srt"}) {
        SCOPED_TRACE(name);
        const std::string file = readFixture(name);
        // The fixtures compare cues only, and their warnings are not checked.
        EXPECT_EQ(SRTParser::read(file).cues, readWithExpression(file));
    }
}

} // namespace
} // namespace subrook
