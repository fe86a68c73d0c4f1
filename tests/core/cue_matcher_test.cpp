#include "core/cue_matcher.h"
#include "core/srt_parser.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace subrook {
namespace {

struct PrepareCase {
    std::string input;
    std::string expected;
};

TEST(PrepareSubjectTest, NormalisesMarkLineEndsAndEncoding) {
    const PrepareCase cases[] = {
        {"", ""},
        {"\uFEFF", ""},
        {"\uFEFF\uFEFFa", "\uFEFFa"},
        {"a\uFEFF", "a\uFEFF"},
        {"a\r\nb\rc\nd", "a\nb\nc\nd"},
        {"\r\r\n\n\r", "\n\n\n\n"},
        {"\uFEFF1\r\n", "1\n"},
        {"caf\u00E9 \U0001F600 \u2028", "caf\u00E9 \U0001F600 \u2028"},
        // Each maximal ill-formed subpart becomes one U+FFFD.
        {"a\xFFz", "a\uFFFDz"},
        {"\x80\xBF", "\uFFFD\uFFFD"},
        {"\xC0\xAF", "\uFFFD\uFFFD"},                     // overlong "/"
        {"\xC1\xBF", "\uFFFD\uFFFD"},                     // overlong
        {"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},           // overlong three-byte form
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},           // surrogate U+D800
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
        {"\xF5\x80", "\uFFFD\uFFFD"},
        {"\xE2\x82z", "\uFFFDz"},   // truncated, then ASCII
        {"\xF0\x9F\x98", "\uFFFD"}, // truncated at the end
        {"\xE2\x82\r\n", "\uFFFD\n"},
        {"\xC3", "\uFFFD"},
        {"\xEF\xBB", "\uFFFD"}, // half a byte-order mark
        {"\xF4\x8F\xBF\xBF", "\U0010FFFF"},
        {"\xED\x9F\xBF", "\uD7FF"},
    };
    for (const PrepareCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.input));
        std::string storage;
        EXPECT_EQ(prepareSubject(c.input, storage), c.expected);
    }
}

// Text is scanned eight bytes at a time; the byte that needs work may sit anywhere in a word.
TEST(PrepareSubjectTest, FindsTheByteToRewriteAtEveryOffset) {
    const PrepareCase specials[] = {
        {"\r\n", "\n"},
        {"\r", "\n"},
        {"\r\r", "\n\n"},
        {"\xFF", "\uFFFD"},
        {"\xE2\x82", "\uFFFD"},
        {"\u00E9", "\u00E9"},
        {"\U0001F600", "\U0001F600"},
        {"\x7F\x1F\n", "\x7F\x1F\n"},
    };
    for (const PrepareCase& special : specials) {
        for (std::size_t offset = 0; offset < 20; ++offset) {
            SCOPED_TRACE(::testing::PrintToString(special.input) + " at " + std::to_string(offset));
            const std::string before(offset, 'a');
            const std::string after(offset % 9 + 1, 'b');
            std::string storage;
            EXPECT_EQ(prepareSubject(before + special.input + after, storage),
                      before + special.expected + after);
        }
    }
}

TEST(PrepareSubjectTest, CleanTextIsNotCopied) {
    const std::string text = "\uFEFF1\n00:00:01,000 --> 00:00:02,000\nCaf\u00E9\n";
    std::string storage;
    const std::string_view subject = prepareSubject(text, storage);
    EXPECT_EQ(subject.data(), text.data() + 3);
    EXPECT_EQ(subject.size(), text.size() - 3);
    EXPECT_TRUE(storage.empty());
}

// One match as offsets into the subject, so that matches on two runs can be compared.
using Spans = std::array<std::ptrdiff_t, 8>;

std::vector<Spans> matchSpans(const CueMatcher& matcher, std::string_view subject) {
    std::vector<Spans> spans;
    const bool complete = matcher.forEachMatch(subject, [&](const CueGroups& g) {
        Spans s{};
        std::size_t i = 0;
        for (const std::string_view group : {g.number, g.start, g.end, g.text}) {
            s[i++] = group.data() - subject.data();
            s[i++] = static_cast<std::ptrdiff_t>(group.size());
        }
        spans.push_back(s);
    });
    EXPECT_TRUE(complete);
    return spans;
}

const CueMatcher& writtenForm() {
    static const CueMatcher matcher(SRTParser::pattern);
    return matcher;
}

const CueMatcher& linearForm() {
    static const CueMatcher matcher(CueMatcher::linearForm(SRTParser::pattern));
    return matcher;
}

TEST(CueMatcherTest, LinearFormRewritesOnlyTheFinalTextLoop) {
    ASSERT_EQ(SRTParser::pattern.size(), 117u);
    const std::string form = CueMatcher::linearForm(SRTParser::pattern);
    EXPECT_EQ(
        form,
        R"((\d+)\r?\n(\d{2}:\d{2}:\d{2}[.,]\d{3})\s*-->\s*(\d{2}:\d{2}:\d{2}[.,]\d{3})[^\n]*\n)"
        R"(((?:[\x00-\t\x0B-/:-\x7F]++|[^\x00-\x7F\d]++|)"
        R"((?!\n?\d+\r?\n\d{2}:\d{2})(?:\d++|.))*+))");
    EXPECT_TRUE(writtenForm().valid());
    EXPECT_TRUE(linearForm().valid());
}

TEST(CueMatcherTest, BothFormsAgreeOnTheFixtures) {
    std::size_t files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(SUBROOK_TEST_DATA) + "/core")) {
        if (entry.path().extension() != ".srt") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream raw;
        raw << in.rdbuf();
        const std::string text = raw.str(); // the subject may be a view of it
        std::string storage;
        const std::string_view subject = prepareSubject(text, storage);
        const std::vector<Spans> written = matchSpans(writtenForm(), subject);
        // The near misses of real files are exactly what the expression cannot read.
        if (entry.path().filename() != "near_miss_headers.srt") {
            EXPECT_FALSE(written.empty());
        }
        EXPECT_EQ(matchSpans(linearForm(), subject), written);
        ++files;
    }
    EXPECT_GE(files, 4u);
}

// Random texts built from the pieces the expression reacts to, so that headers, broken headers,
// digit runs before clock-like lines and Unicode digits meet in every order.
TEST(CueMatcherTest, BothFormsAgreeOnRandomTexts) {
    // clang-format off
    const std::string_view pieces[] = {
        "1", "42", "0", "\u0663", "\u0663\n", "\n", "\n", "\n", "\r\n",
        "00:00:01,000", "12:30", "00:00", "99:59:59,999", "00:00:01.00", "\u0660\u0660:00:01,000",
        ":", ",", ".", " ", "\t", "\u00A0", "-->", " --> ",
        "x", "caf\u00E9", "\u2028", "\x7F", "\u65E5\u672C", "\U0001F600",
        "1\n00:00:02,000 --> 00:00:03,000\n",
    };
    // clang-format on
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::size_t totalMatches = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const std::size_t count = 1 + next() % 60;
        for (std::size_t i = 0; i < count; ++i) {
            text += pieces[next() % std::size(pieces)];
        }
        SCOPED_TRACE(::testing::PrintToString(text));
        const std::vector<Spans> written = matchSpans(writtenForm(), text);
        ASSERT_EQ(matchSpans(linearForm(), text), written);
        totalMatches += written.size();
    }
    EXPECT_GT(totalMatches, 1000u) << "the random texts should hold many cue headers";
}

// A file whose later headers are all malformed folds into one cue whose text runs to many
// megabytes; the cues after it must still be read. The text alternates digits, ASCII and other
// letters, so the engine takes many steps per byte: more than its default limit allows.
TEST(CueMatcherTest, MultiMegabyteCueTextIsMatchedWholeAndLaterCuesAreRead) {
    std::string text = "1\n00:00:01,000 --> 00:00:02,000\nFirst line\n\n";
    constexpr int kFolded = 150'000;
    const std::string line = "D\u00E9j\u00E0 vu 1 \u00E0 2 \u00E0 3, 1984 times";
    for (int i = 0; i < kFolded; ++i) {
        text += std::to_string(i + 2) + " \n00:00:03,000 --> 00:00:04,000\n" + line + "\n\n";
    }
    text +=
        "999\n01:00:00,000 --> 01:00:01,000\nAfter\n\n1000\n01:00:02,000 --> 01:00:03,500\nEnd\n";
    ASSERT_GT(text.size(), 10'000'000u);

    std::vector<CueGroups> matches;
    ASSERT_TRUE(linearForm().forEachMatch(text, [&](const CueGroups& g) { matches.push_back(g); }));
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0].number, "1");
    EXPECT_TRUE(matches[0].text.starts_with("First line\n\n2 \n00:00:03,000 --> 00:00:04,000\n"));
    EXPECT_TRUE(matches[0].text.ends_with(line + "\n"));
    EXPECT_EQ(matches[1].number, "999");
    EXPECT_EQ(matches[2].number, "1000");
    EXPECT_EQ(matches[2].text, "End\n");
}

// A digit run inside a cue text is tested against the next-header look-ahead at every digit by
// the written loop, which takes time quadratic in the run's length.
TEST(CueMatcherTest, LongDigitRunInCueTextIsMatchedWhole) {
    const std::string digits(1'000'000, '7');
    const std::string text = "1\n00:00:01,000 --> 00:00:02,000\nCode\n" + digits + "\n" + digits +
                             "x\n\n2\n00:00:03,000 --> 00:00:04,000\nNext\n";
    const std::vector<Subtitle> cues = SRTParser::parse(text);
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].lines, (std::vector<std::string>{"Code", digits, digits + "x"}));
    EXPECT_EQ(cues[1], (Subtitle{2, 3.0, 4.0, {"Next"}}));
}

} // namespace
} // namespace subrook
