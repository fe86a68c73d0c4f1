#include "core/srt_parser.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace subrook {

void PrintTo(const Subtitle& cue, std::ostream* os) {
    *os << "#" << cue.id << " [" << cue.startTime << " .. " << cue.endTime << "]";
    for (const std::string& line : cue.lines)
        *os << " |" << line << "|";
}

namespace {

std::string readFixture(const std::string& name) {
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

class SRTParserCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SRTParserCases, Parse) {
    EXPECT_EQ(SRTParser::parse(GetParam().input), GetParam().expected);
}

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
    {"NumberLineWithTrailingBlankFoldsIntoPreviousCue",
     std::string("1\n") + kTiming12 + "A\n\n2 \n" + kTiming34 + "B\n",
     {{1, 1.0, 2.0, {"A", "2", "00:00:03,000 --> 00:00:04,000", "B"}}}},
    {"OneDigitHourFoldsIntoPreviousCue",
     std::string("1\n") + kTiming12 + "A\n\n2\n0:00:03,000 --> 00:00:04,000\nB\n",
     {{1, 1.0, 2.0, {"A", "2", "0:00:03,000 --> 00:00:04,000", "B"}}}},
    {"ThreeDigitHourFoldsIntoPreviousCue",
     std::string("1\n") + kTiming12 + "A\n\n2\n100:00:00,000 --> 100:00:01,000\nB\n",
     {{1, 1.0, 2.0, {"A", "2", "100:00:00,000 --> 100:00:01,000", "B"}}}},
    {"FoldedHeaderWithNoCueBeforeIsSkipped", std::string("2 \n") + kTiming34 + "B\n", {}},
    {"TwoDigitMillisecondsEndPreviousTextAndAreSkipped",
     std::string("1\n") + kTiming12 + "A\n\n2\n00:00:03,00 --> 00:00:04,000\nB\n\n3\n" +
         "00:00:05,000 --> 00:00:06,000\nC\n",
     {{1, 1.0, 2.0, {"A"}}, {3, 5.0, 6.0, {"C"}}}},
    {"MissingArrowEndsPreviousTextAndIsSkipped",
     std::string("1\n") + kTiming12 + "A\n\n2\n00:00:03,000 00:00:04,000\nB\n",
     {{1, 1.0, 2.0, {"A"}}}},
    {"DigitsOnlyLineBeforeClockLikeLineEndsText",
     std::string("1\n") + kTiming12 + "The year\n1984\n12:30 sharp\n\n2\n" + kTiming34 + "Next\n",
     {{1, 1.0, 2.0, {"The year"}}, {2, 3.0, 4.0, {"Next"}}}},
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
    {"NonAsciiDigitsInNumberFallBack",
     std::string("\u0663\u0664\n") + kTiming12 + "Arabic-Indic\n",
     {{1, 1.0, 2.0, {"Arabic-Indic"}}}},
    {"NonAsciiDigitsInTimestampFieldReadAsZero",
     "1\n\u0660\u0661:00:03,000 --> 01:\u0660\u0661:02,500\nx\n",
     {{1, 3.0, 3602.5, {"x"}}}},
    {"NonAsciiDigitsInSecondsReadAsZero",
     "1\n00:01:\u0660\u0661,000 --> 00:01:0\u0661,000\nx\n",
     {{1, 60.0, 60.0, {"x"}}}},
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

INSTANTIATE_TEST_SUITE_P(Cases, SRTParserCases, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
        text.replace(pos, from.size(), to);
    return text;
}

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
        const int hours = ms % 97;
        const int minutes = (ms / 7) % 100;
        char seconds[16];
        std::snprintf(seconds, sizeof seconds, "%02d.%03d", ms / 1000, ms % 1000);
        char cue[96];
        std::snprintf(cue, sizeof cue, "%d\n00:00:%.2s,%s --> %02d:%02d:%s\nx\n\n", ms, seconds,
                      seconds + 3, hours, minutes, seconds);
        text += cue;
        const double value = std::strtod(seconds, nullptr);
        expected.push_back({ms, value, hours * 3600.0 + minutes * 60.0 + value, {"x"}});
    }
    EXPECT_EQ(SRTParser::parse(text), expected);
}

TEST(SRTParserTest, MalformedHeadersFixture) {
    const std::vector<Subtitle> expected = {
        {1,
         1.0,
         2.0,
         {"First cue", "2", "00:00:03,000 --> 00:00:04,000", "Number line with a trailing blank",
          "3", "0:00:05,000 --> 00:00:06,000", "One-digit hour"}},
        {6, 11.0, 12.0, {"The year was"}},
        {3, 15.0, 16.0, {"Huge number"}}, // two cues accepted before it
        {5, 17.0, 18.0, {"Five"}},
        {5, 19.0, 20.0, {"Five again"}},
        {2, 21.0, 22.0, {"Two"}},
    };
    EXPECT_EQ(SRTParser::parse(readFixture("malformed_headers.srt")), expected);
}

} // namespace
} // namespace subrook
