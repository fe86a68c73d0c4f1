#include "engine/line_cleaning.h"
#include "engine/srt_processor.h"
#include "random_text.h"
#include "reference_text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace subrook {
namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

TEST(CleanLineTest, Table) {
    const TextCase cases[] = {
        // Entities, in table order on the running result.
        {"&amp;lt;", "<"},
        {"&amp;amp;", "&amp;"},
        {"Tom &amp; Jerry &quot;live&quot; &apos;n&#39; co", "Tom & Jerry \"live\" 'n' co"},
        {"&#233; &eacute; &AMP; &Lt;", "&#233; &eacute; &AMP; &Lt;"},
        {"&lt;b&gt;Hello&lt;/b&gt;", "Hello"},
        {"&lt;i&gt;Hello&lt;/i&gt;", "<i>Hello</i>"},
        {"&nbsp;&nbsp;Hi", "Hi"},
        // Brace blocks end at the first closing brace.
        {"{\\an8}Top line", "Top line"},
        {"{music} A {b}c", "A c"},
        {"a{b{c}d}e", "ad}e"},
        {"{unclosed text", "{unclosed text"},
        {"}x{", "}x{"},
        // Tags: italics survive in lower case; other markup ("<", an optional "/", a letter, up
        // to the next ">") goes; "<" and ">" in dialogue stay.
        {"<I>Hello</I>", "<i>Hello</i>"},
        {"<font color=\"red\">Hi</font> <u>u</u> <B>b</B>", "Hi u b"},
        {"<i >Hi</I >", "Hi"},
        {"If x < 10 and y > 3 we win.", "If x < 10 and y > 3 we win."},
        {"It also works: 2<3,5>1,4<6", "It also works: 2<3,5>1,4<6"},
        {"&lt;3 you &gt;_&lt;", "<3 you >_<"},
        {"a <b and c> d", "a d"}, // a letter after "<" makes markup of it
        {"</ b>x <\u00E9t\u00E9>", "</ b>x <\u00E9t\u00E9>"},
        {"1 < 2", "1 < 2"},
        {"x <> y", "x <> y"},
        {"a > b", "a > b"},
        {"<<i>x", "<<i>x"},
        {"<b<i>>x", "x"},         // the italic tag inside another tag goes with it
        {"&lt;<i>&gt;", "<<i>>"}, // decoded brackets around a tag are text
        {"<<b>x", "<x"},
        {"<b unclosed", "<b unclosed"},
        // Line-break escapes of converted files: a break (a space within one line), a hard space.
        {"Line one\\NLine two", "Line one Line two"},
        {"{\\an8}<i>Top\\N</i>", "<i>Top </i>"},
        {"Hard\\hspace\\h", "Hard space"},
        {"\\N \\h", ""},
        {"C:\\new \\H", "C:\\new \\H"},
        // Placeholders already in the text become tags; the opening ones are restored first.
        {"\u00A7O\u00A7x", "<i>x"},
        {"\u00A7C\u00A7O\u00A7", "\u00A7C<i>"},
        {"\u00A7<i>\u00A7", "\u00A7<i>\u00A7"},
        // Controls are dropped, not replaced; then spaces collapse and the ends are trimmed.
        {"Hello\tworld", "Helloworld"},
        {"a \x01 b\r\n", "a b"},
        {"  Hi   there  ", "Hi there"},
        {"\u00A0Hi\u00A0\u3000", "Hi"},
        {"Hi\u00A0\u00A0there", "Hi\u00A0\u00A0there"},
        {"x\x7F", "x\x7F"},
        {"\u00E9t\u00E9 <I>d\u00E9j\u00E0</i> \U0001F468\u200D\U0001F469",
         "\u00E9t\u00E9 <i>d\u00E9j\u00E0</i> \U0001F468\u200D\U0001F469"},
        // Nothing left.
        {"<b></b>", ""},
        {"{\\an8}", ""},
        {"\x01\x02", ""},
        {"   ", ""},
        {"", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(SRTProcessor::cleanLine(c.input), c.expected);
    }
}

// Each "\\N" in a cue's text is a line break: the pieces are lines of their own, cleaned as such.
TEST(CleanLinesTest, EscapedLineBreaksSplitLines) {
    struct Case {
        std::vector<std::string> input;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"{\\an8}Top\\NBottom", "<i>x\\N\\Ny</i>"}, {"Top", "Bottom", "<i>x", "y</i>"}},
        {{"a<b\\N>c", "\\N"}, {"a<b", ">c"}},
        {{"\\N\\N", " \\h "}, {}},
        {{"plain", "<b></b>", "two"}, {"plain", "two"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.input));
        std::vector<std::string> lines = c.input;
        cleaning::cleanLines(lines);
        EXPECT_EQ(lines, c.expected);
    }
}

// The correction splits at the escape before it cleans; without cleaning the text is left as it is.
TEST(CleanLinesTest, CorrectionSplitsEscapedLineBreaksOnlyWhenCleaning) {
    const std::vector<Subtitle> cues = {{1, 1.0, 4.0, {"{\\an8}First\\hhalf\\NSecond < third"}}};
    const auto cleaned =
        SRTProcessor::process(cues, true, false, 0.0, std::nullopt, std::nullopt, DCIFormat::none);
    ASSERT_EQ(cleaned.subtitles.size(), 1u);
    EXPECT_EQ(cleaned.subtitles[0].lines,
              (std::vector<std::string>{"First half", "Second < third"}));
    const auto kept =
        SRTProcessor::process(cues, false, false, 0.0, std::nullopt, std::nullopt, DCIFormat::none);
    ASSERT_EQ(kept.subtitles.size(), 1u);
    EXPECT_EQ(kept.subtitles[0].lines, cues[0].lines);
}

TEST(BalanceTagsTest, Table) {
    const TextCase cases[] = {
        {"<i>Hello", "<i>Hello</i>"},
        {"Hello</i>", "<i>Hello</i>"},
        {"<i><i>Hello", "<i><i>Hello</i>"}, // one tag whatever the difference
        {"</i></i>x", "<i></i></i>x"},
        {"</i>Hello<i>", "</i>Hello<i>"}, // positions are not examined
        {"<I>Hello", "<I>Hello"},         // upper case is not counted
        {"<i>a</i>", "<i>a</i>"},
        {"", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(SRTProcessor::balanceTags(c.input), c.expected);
    }
}

TEST(VisLenTest, Table) {
    const struct {
        std::string line;
        std::size_t length;
    } cases[] = {
        {"", 0},
        {"<i>Hello</i>", 5},
        {"<I>Hello</I>", 12},
        {"<i>", 0},
        {"</i", 3},
        {"<<i>i>", 3},  // one pass: the remaining "<i>" is text
        {"e\u0301", 1}, // combining mark
        {"ne\u0301e", 3},
        {"e<i>\u0301", 1}, // the mark joins once the tag is gone
        {"<i>caf\u00E9</i>", 4},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1}, // ZWJ family
        {"\U0001F44D\U0001F3FD", 1},                       // skin-tone modifier
        {"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", 2},   // two flags
        {"\U0001F1EB\U0001F1F7\U0001F1E9", 2},             // a flag and a lone indicator
        {"\u1100\u1161\u11A8", 1},                         // Hangul jamo syllable
        {"\u0E01\u0E33", 1},                               // Thai spacing mark
        {"\r\n", 1},
        {"\r<i>\n", 1}, // CR LF meet once the tag is gone
        {"\n\r", 2},
        {"a\r\r\nb", 4},
        {"a\tb", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SRTProcessor::visLen(c.line), c.length);
    }
}

// The hand-written scans against the patterns run by PCRE2 and clusters counted by ICU directly.
TEST(LineRulesTest, AgreeWithLiteralDefinitionsOnRandomText) {
    std::mt19937 rng(20240611);
    for (int i = 0; i < 20000; ++i) {
        const std::string text = testing::randomText(rng, 12);
        SCOPED_TRACE(text);
        ASSERT_EQ(SRTProcessor::cleanLine(text), reference::cleanLine(text));
        ASSERT_EQ(SRTProcessor::visLen(text), reference::visLen(text));
    }
}

} // namespace
} // namespace subrook
