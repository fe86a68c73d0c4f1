/*
 * Checks SRTWriter against fixed expectations and against itself. A parameterized table pins down
 * how serialize lays out whole cue lists. A second table pins down how formatTS turns seconds into
 * an "HH:MM:SS,mmm" stamp: negatives, -0 and NaN become zero, and huge values saturate at
 * INT64_MAX milliseconds. A grid test compares formatTS with printf on millisecond counts, and a
 * round trip requires SRTParser::read to give back the written cues with no warnings.
 */
#include "core/srt_parser.h"
#include "core/srt_writer.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace subrook {
namespace {

// Each Subtitle is built as {number, start, end, lines}, in the order serialize writes them:
// number line, timestamp line, then one line per text entry.
struct SerializeCase {
    const char* name;
    std::vector<Subtitle> cues;
    std::string expected;
};

class SerializeCases : public ::testing::TestWithParam<SerializeCase> {};

TEST_P(SerializeCases, Serialize) {
    EXPECT_EQ(SRTWriter::serialize(GetParam().cues), GetParam().expected);
}

// Cues are separated by one blank line and the output always ends in a newline, so an empty list
// gives just "\n". A cue with no lines still emits one empty text line, so in the middle it is
// followed by two newlines before the next number. Numbers are written verbatim, never renumbered,
// and each timestamp is clamped on its own: -5.0 and NaN both give 00:00:00,000.
const SerializeCase kSerializeCases[] = {
    {"Empty", {}, "\n"},
    {"OneCueTwoLines",
     {{1, 1.0, 2.5, {"Hello", "World"}}},
     "1\n00:00:01,000 --> 00:00:02,500\nHello\nWorld\n"},
    {"TwoCuesOneEmptyLineBetween",
     {{1, 1.0, 2.5, {"Hello", "World"}}, {2, 3.0, 4.0, {"Again"}}},
     "1\n00:00:01,000 --> 00:00:02,500\nHello\nWorld\n\n2\n00:00:03,000 --> 00:00:04,000\nAgain\n"},
    {"CueWithoutLinesInTheMiddle",
     {{1, 1.0, 2.0, {}}, {2, 3.0, 4.0, {"B"}}},
     "1\n00:00:01,000 --> 00:00:02,000\n\n\n2\n00:00:03,000 --> 00:00:04,000\nB\n"},
    {"CueWithoutLinesAtTheEnd",
     {{1, 1.0, 2.0, {"A"}}, {2, 3.0, 4.0, {}}},
     "1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n00:00:03,000 --> 00:00:04,000\n\n"},
    {"NumbersWrittenAsGiven",
     {{5, 0.0, 1.0, {"a"}}, {5, 1.0, 2.0, {"b"}}, {2, 2.0, 3.0, {"c"}}},
     "5\n00:00:00,000 --> 00:00:01,000\na\n\n5\n00:00:01,000 --> 00:00:02,000\nb\n\n"
     "2\n00:00:02,000 --> 00:00:03,000\nc\n"},
    {"NegativeAndExtremeNumbers",
     {{-3, 0.0, 1.0, {"a"}}, {std::numeric_limits<std::int64_t>::min(), 0.0, 1.0, {"b"}}},
     "-3\n00:00:00,000 --> 00:00:01,000\na\n\n"
     "-9223372036854775808\n00:00:00,000 --> 00:00:01,000\nb\n"},
    {"LinesWrittenExactlyAsStored",
     {{1, 0.0, 1.0, {"  <i>Spaced</i>  ", "", "{\\an8}&amp; caf\u00E9"}}},
     "1\n00:00:00,000 --> 00:00:01,000\n  <i>Spaced</i>  \n\n{\\an8}&amp; caf\u00E9\n"},
    {"TimesClampedPerTimestamp",
     {{1, -5.0, std::nan(""), {"x"}}},
     "1\n00:00:00,000 --> 00:00:00,000\nx\n"},
};

// The lambda turns each case's name into the test name, so gtest needs the names to be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(Cases, SerializeCases, ::testing::ValuesIn(kSerializeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SRTWriterTest, FormatTS) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        double seconds;
        const char* expected;
    } cases[] = {
        {0.0, "00:00:00,000"},
        {-0.0, "00:00:00,000"},
        {0.0005, "00:00:00,001"},
        {0.0015, "00:00:00,002"},
        {0.0004999, "00:00:00,000"},
        {1.0004, "00:00:01,000"},
        {59.9996, "00:01:00,000"},
        {3661.5, "01:01:01,500"},
        {36000.123, "10:00:00,123"},
        {359999.999, "99:59:59,999"},
        {359999.9995, "100:00:00,000"},
        {360000.0, "100:00:00,000"},
        {86400.0 * 365, "8760:00:00,000"},
        {-3.0, "00:00:00,000"},
        {-1e300, "00:00:00,000"},
        {-kInf, "00:00:00,000"},
        {std::nan(""), "00:00:00,000"},
        {-std::nan(""), "00:00:00,000"},
        {std::numeric_limits<double>::denorm_min(), "00:00:00,000"},
        // The last time whose millisecond count (9223372036854773760) lies below 2^63, then the
        // next double, whose count does not fit and becomes the largest timestamp (INT64_MAX ms).
        {9223372036854774.0, "2562047788015:12:53,760"},
        {9223372036854776.0, "2562047788015:12:55,807"},
        {1e300, "2562047788015:12:55,807"},
        {std::numeric_limits<double>::max(), "2562047788015:12:55,807"},
        {kInf, "2562047788015:12:55,807"},
    };
    for (const auto& c : cases) {
        // Reports the failing row's seconds value, since all rows share one EXPECT.
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(SRTWriter::formatTS(c.seconds), c.expected);
    }
}

// The step of 999983 ms is not a multiple of 1000, so the millisecond, second and minute fields
// change on every step. The grid runs to about 111 hours, so three-digit hours are covered. For
// example, t = 1000483 must print as 00:16:40,483.
TEST(SRTWriterTest, FormatTSAgreesWithPrintfPatternOnAGrid) {
    // Hand-rolled digits must equal "%02d:%02d:%02d,%03d" of the split millisecond count.
    for (std::int64_t ms = 0; ms < 400'000'000; ms += 999'983) {
        // These offsets probe each millisecond field at 000, 001, 499, 500 and 999.
        for (const std::int64_t delta : {0, 1, 499, 500, 999}) {
            const std::int64_t t = ms + delta;
            char expected[48];
            std::snprintf(expected, sizeof expected, "%02lld:%02lld:%02lld,%03lld",
                          static_cast<long long>(t / 3'600'000),
                          static_cast<long long>(t / 60'000 % 60),
                          static_cast<long long>(t / 1000 % 60), static_cast<long long>(t % 1000));
            // t / 1000.0 is only the nearest double to t milliseconds, so formatTS must round it
            // back to exactly t. ASSERT stops at the first mismatch, so the roughly 2000 checks
            // cannot flood the log.
            ASSERT_EQ(SRTWriter::formatTS(static_cast<double>(t) / 1000.0), expected) << t;
        }
    }
}

TEST(SRTWriterTest, WrittenTextReadsBackToTheSameCues) {
    const std::vector<Subtitle> cues = {
        // Times are whole milliseconds that are also exact binary fractions, so reading the text
        // back gives the same doubles.
        {1, 0.0, 1.5, {"<i>One</i>", "two"}},
        {2, 3661.5, 3662.125, {"Caf\u00E9 &amp; cr\u00E8me"}},
        {10, 36000.25, 36005.0, {"{\\an8}Top"}},
        {7, 359990.0, 359999.875, {"Ninety-nine hours"}},
        {7, 5.0, 4.0, {"Duplicate number, end before start"}},
        // An offset can push times past 99 hours; the writer then writes three or more hour
        // digits, up to the thirteen of the largest time it writes.
        {8, 360001.5, 3600000.25, {"Hour 100 and hour 1000"}},
        {9, 3.6e15, 3.6e15 + 0.5, {"Hour 10^12"}},
    };
    const std::string text = SRTWriter::serialize(cues);
    const SRTParser::Result read = SRTParser::read(text);
    // Compares the whole vectors, so number, both times and every line must survive exactly,
    // duplicates and end-before-start included.
    EXPECT_EQ(read.cues, cues);
    // The writer's own form is not a repair.
    EXPECT_TRUE(read.warnings.empty());
}

} // namespace
} // namespace subrook
