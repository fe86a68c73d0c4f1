/*
 * Tests SRTProcessor::smartReflow and truncateWithEllipsis in three ways. A table of hand-picked
 * inputs gives exact expected lines and truncated flags. Two very long inputs check results where
 * measuring each candidate from scratch would be slow. Seeded random texts are compared against
 * the literal implementations in the reference namespace. Fixed seeds make a failure replay
 * identically, and SCOPED_TRACE prints the input and limit of the failing case.
 */
#include "engine/srt_processor.h"
#include "random_text.h"
#include "reference_text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace subrook {
namespace {

using Lines = std::vector<std::string>;

// One table row: the input lines and limit, plus the exact lines and truncated flag expected back.
struct ReflowCase {
    const char* name;
    Lines input;
    int maxCPL;
    Lines expected;
    bool truncated;
};

TEST(SmartReflowTest, Table) {
    // In "every split too long", the first two words give a top of 2 and a bottom of 53, and the
    // first three give a top of 53. No split fits, so the text is cut to 41 clusters, "ab " plus
    // 38 w's, and the ellipsis is added.
    const std::string word50(50, 'w');
    // Example, "runs of spaces": the words are "aaaaa", "" and "bbbbb". The first split gives 5 on
    // top and " bbbbb" (6) on the bottom, with two words there, so it is preferred over the second
    // split, 6 against 5.
    const ReflowCase cases[] = {
        {"fits exactly",
         {"Forty-two characters fit on one line, yes!"},
         42,
         {"Forty-two characters fit on one line, yes!"},
         false},
        {"short lines stay as they are",
         {"Short line", "and another", "and a third"},
         42,
         {"Short line", "and another", "and a third"},
         false},
        {"no lines", {}, 42, {}, false},
        {"longer bottom line preferred over the smallest difference",
         {"We have to leave this place right now,", "before they find us here."},
         42,
         {"We have to leave this place", "right now, before they find us here."},
         false},
        {"balanced split",
         {"I told you already that I never wanted it anyway"},
         42,
         {"I told you already that", "I never wanted it anyway"},
         false},
        {"the only fitting split although the bottom is shorter and one word",
         {"Pneumonoultramicroscopic silicovolcanoconiosis"},
         42,
         {"Pneumonoultramicroscopic", "silicovolcanoconiosis"},
         false},
        {"italics closed and reopened, tags not counted",
         {"<i>We have to leave this place right now", "before they find us.</i>"},
         42,
         {"<i>We have to leave this place</i>", "<i>right now before they find us.</i>"},
         false},
        {"equal lengths qualify", {"aaa bbb ccc ddd"}, 8, {"aaa bbb", "ccc ddd"}, false},
        {"runs of spaces give empty words and nothing is trimmed",
         {"aaaaa  bbbbb"},
         10,
         {"aaaaa", " bbbbb"},
         false},
        {"combining marks count once",
         {"e\u0301e\u0301e\u0301 e\u0301e\u0301e\u0301e\u0301"},
         6,
         {"e\u0301e\u0301e\u0301", "e\u0301e\u0301e\u0301e\u0301"},
         false},
        {"single word", {"Antidisestablishmentarianism"}, 20, {"Antidisestablishmen\u2026"}, true},
        {"every split too long",
         {"ab " + word50 + " cd"},
         42,
         {"ab " + std::string(38, 'w') + "\u2026"},
         true},
        {"truncated line trimmed before the ellipsis", {"ab cdefg"}, 4, {"ab\u2026"}, true},
        {"tag cut in the middle stays as text", {"abc<i>defgh"}, 5, {"abc<\u2026"}, true},
        {"italic opened in the kept part stays open", {"abc<i>defgh"}, 6, {"abc<i>de\u2026"}, true},
        {"limit of one keeps nothing", {"abc"}, 1, {"\u2026"}, true},
    };
    for (const ReflowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SRTProcessor::ReflowResult result = SRTProcessor::smartReflow(c.input, c.maxCPL);
        EXPECT_EQ(result.lines, c.expected);
        EXPECT_EQ(result.truncated, c.truncated);
    }
}

// Texts that a line-by-line measurement would take quadratic time over: every candidate of a
// long text, and a truncation walk through thousands of italic tags (which count nothing).
TEST(SmartReflowTest, LongTextsStayLinear) {
    std::string accented;
    for (int i = 0; i < 100000; ++i) {
        // The result keeps 41 clusters, alternating é and space and ending on é: 20 "é " pairs and
        // then é.
        accented += "\u00E9 ";
    }
    std::string expected;
    for (int i = 0; i < 20; ++i) {
        expected += "\u00E9 ";
    }
    expected += "\u00E9\u2026"; // 41 visible characters, then the ellipsis
    SRTProcessor::ReflowResult result = SRTProcessor::smartReflow({accented}, 42);
    EXPECT_TRUE(result.truncated);
    EXPECT_EQ(result.lines, Lines{expected});

    std::string tags;
    for (int i = 0; i < 200000; ++i) {
        tags += "<i>";
    }
    // The 200000 tags count as zero, so they are kept in full ahead of 41 x's and the ellipsis.
    result = SRTProcessor::smartReflow({tags + std::string(50, 'x')}, 42);
    EXPECT_TRUE(result.truncated);
    EXPECT_EQ(result.lines, Lines{tags + std::string(41, 'x') + "\u2026"});
}

TEST(SmartReflowTest, AgreesWithLiteralAlgorithmOnRandomText) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> lineCount(0, 3);
    // Small limits make both splitting and truncation frequent in random text.
    std::uniform_int_distribution<int> limit(1, 12);
    for (int i = 0; i < 4000; ++i) {
        Lines lines;
        for (int n = lineCount(rng); n > 0; --n) {
            lines.push_back(testing::randomText(rng, 8));
        }
        const int maxCPL = limit(rng);
        const SRTProcessor::ReflowResult actual = SRTProcessor::smartReflow(lines, maxCPL);
        const reference::Reflow expected = reference::smartReflow(lines, maxCPL);
        std::string shown;
        for (const std::string& line : lines) {
            shown += "[" + line + "]";
        }
        SCOPED_TRACE(shown + " maxCPL " + std::to_string(maxCPL));
        // ASSERT stops at the first disagreement, so only one failing input is reported.
        ASSERT_EQ(actual.lines, expected.lines);
        ASSERT_EQ(actual.truncated, expected.truncated);
    }
}

TEST(TruncateWithEllipsisTest, AgreesWithLiteralWalkOnRandomText) {
    std::mt19937 rng(11);
    // The range includes zero and -1, so it covers limits that leave no room even for the
    // ellipsis.
    std::uniform_int_distribution<int> limit(-1, 10);
    for (int i = 0; i < 4000; ++i) {
        const std::string text = testing::randomText(rng, 14);
        const int maxCPL = limit(rng);
        SCOPED_TRACE(text + " maxCPL " + std::to_string(maxCPL));
        ASSERT_EQ(SRTProcessor::truncateWithEllipsis(text, maxCPL),
                  reference::truncateWithEllipsis(text, maxCPL));
    }
}

} // namespace
} // namespace subrook
