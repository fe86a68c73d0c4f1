/*
 * Tests checkCue and checkGapBefore, which return the findings for one cue of a list under the
 * given CueCheckLimits. A table of cases checks the last cue of each list, including cases exactly
 * at a limit that must yield nothing. A second test shows that the gap check compares a cue only
 * with the cue just before it.
 */
#include "workflows/cue_checks.h"

#include <gtest/gtest.h>

namespace subrook {
namespace {

// Times are in seconds, and the first field is left 0.
Subtitle cue(double start, double end, std::vector<std::string> lines) {
    return {0, start, end, std::move(lines)};
}

TEST(CueChecks, FindsEachBrokenRuleAndNothingAtTheLimits) {
    CueCheckLimits scope;
    scope.maxCPL = 48;
    struct Case {
        const char* name;
        std::vector<Subtitle> cues; // the last one is checked
        bool scopeLimits;           // DCI Scope's 48 characters per line, else the defaults
        std::vector<std::string> findings;
    };
    // Worked numbers: "Eighteen characters" has 19 characters and "every second now!" has 17, so
    // 36 characters over 2 s is 18 per second. "short" lasts 0.4 s. A cue holding only tags counts
    // as empty, and 48 characters inside italic tags stay within the 48 limit. At the defaults, a
    // gap of 0.02 s is reported and 0.04 s is not.
    const Case cases[] = {
        {"fine", {cue(1, 3, {"Hello there"})}, false, {}},
        // 34 characters in 2 s: exactly 17 per second is allowed, line breaks are not read.
        {"17 cps", {cue(1, 3, {"Seventeen charact", "ers each second!!"})}, false, {}},
        {"18 cps",
         {cue(1, 3, {"Eighteen characters", "every second now!"})},
         false,
         {"18 CPS — exceeds EBU 17 CPS limit"}},
        {"short", {cue(1, 1.4, {"Hi"})}, false, {"Duration < 0.5 s"}},
        {"zero",
         {cue(2, 2, {"Hi"})},
         false,
         {"CRITICAL: Zero/negative duration — manual edit required"}},
        {"empty", {cue(1, 3, {"<i></i>"})}, false, {"CRITICAL: Empty cue — manual edit required"}},
        {"cpl",
         {cue(1, 9, {"This line is exactly forty-nine characters long!!", "Short"})},
         true,
         {"Line 1: 49 CPL — exceeds 48 CPL limit"}},
        {"cpl counts clusters, not tags",
         {cue(1, 9, {"<i>" + std::string(48, 'e') + "</i>"})},
         true,
         {}},
        {"lines", {cue(1, 9, {"One", "Two", "Three"})}, false, {"3 lines — exceeds 2 lines"}},
        {"overlap",
         {cue(1, 3, {"A"}), cue(2.5, 4, {"B"})},
         false,
         {"CRITICAL: Overlap with #1 — manual edit required"}},
        {"gap under a frame",
         {cue(1, 3, {"A"}), cue(3.02, 4, {"B"})},
         false,
         {"Gap to #1 under one frame"}},
        {"gap of a frame", {cue(1, 3, {"A"}), cue(3.04, 4, {"B"})}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CueCheckLimits limits = c.scopeLimits ? scope : CueCheckLimits{};
        // The last index is passed, so earlier cues only serve as neighbours.
        EXPECT_EQ(checkCue(c.cues, c.cues.size() - 1, limits), c.findings);
    }
}

TEST(CueChecks, GapIsCheckedAgainstThePreviousCueOnly) {
    const std::vector<Subtitle> cues{cue(1, 3, {"A"}), cue(2, 4, {"B"}), cue(5, 6, {"C"})};
    EXPECT_FALSE(checkGapBefore(cues, 0, {}));
    EXPECT_TRUE(checkGapBefore(cues, 1, {}));
    // C starts at 5 s, after B's end at 4 s. It is not compared with A, which also ends before it.
    EXPECT_FALSE(checkGapBefore(cues, 2, {}));
    EXPECT_FALSE(checkGapBefore(cues, 3, {})); // out of range
    // An index past the end yields no findings rather than an error.
    EXPECT_TRUE(checkCue(cues, 3, {}).empty());
}

} // namespace
} // namespace subrook
