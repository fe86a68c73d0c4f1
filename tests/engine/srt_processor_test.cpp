/*
 * Tests SRTProcessor::process through tables of input cues, options, expected cues and expected
 * warnings. run() passes the cues through process and reduces each warning to an (input number,
 * message) pair, and expectCues compares ids, times and lines. The constant strings and formatters
 * rebuild the exact warning texts, so any change of wording in process must be made here as well.
 * Passes covers renumbering, cleaning, duplicate merging, overlap and duration repair, offsets and
 * frame-rate conversion. Separate tests cover reading speed, reflow to each DCI format's line
 * limit, and the order of warnings across passes.
 */
#include "engine/srt_processor.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace subrook {
namespace {

using Lines = std::vector<std::string>;
using Warning = std::pair<std::int64_t, std::string>;

using Options = ProcessingOptions;

// Builds a Subtitle in field order id, start, end, lines. The id is the input number: process
// renumbers its output from 1, but warnings keep this number, so rows use ids such as 7, 8 and 9
// to tell the two apart.
Subtitle cue(std::int64_t id, double start, double end, Lines lines) {
    return Subtitle{id, start, end, std::move(lines)};
}

// Holds the processed cues and the warnings as plain pairs, so a whole warning list compares with
// one EXPECT_EQ and prints readably when it fails.
struct Outcome {
    std::vector<Subtitle> cues;
    std::vector<Warning> warnings;
};

// Takes the cues by value and moves them into process. Each QCWarning contributes its index(),
// which is the input number of the cue it concerns, and its message(), in the order process
// emitted them.
Outcome run(std::vector<Subtitle> cues, const Options& o) {
    SRTProcessor::Result result = SRTProcessor::process(std::move(cues), o);
    Outcome outcome{std::move(result.subtitles), {}};
    for (const QCWarning& w : result.warnings) {
        outcome.warnings.emplace_back(w.index(), w.message());
    }
    return outcome;
}

// Times are compared to 1e-9 s: the expectations are written as decimal fractions.
void expectCues(const std::vector<Subtitle>& actual, const std::vector<Subtitle>& expected) {
    // Asserting the size first ends the helper before the loop could index past the shorter
    // vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // Names the output position of a failing cue, since ids are renumbered and repeat from row
        // to row.
        SCOPED_TRACE("cue at " + std::to_string(i));
        EXPECT_EQ(actual[i].id, expected[i].id);
        EXPECT_NEAR(actual[i].startTime, expected[i].startTime, 1e-9);
        EXPECT_NEAR(actual[i].endTime, expected[i].endTime, 1e-9);
        EXPECT_EQ(actual[i].lines, expected[i].lines);
    }
}

const std::string kOffsetWarning =
    "CRITICAL: Offset pushes timestamp negative \u2014 clamped to 0. Manual edit required.";
// Both repairs are traced in the table: cues at 4.0–4.0 and 20.0–19.0 end 1 s after their start,
// and one at 10.0–10.3 is stretched to 10.5.
const std::string kZeroWarning = "Zero/negative duration \u2014 set to 1 s";
const std::string kShortWarning = "Duration < 0.5 s \u2014 extended";

// The number names the cue that the duplicate was folded into. With three equal cues, 2 and 3 both
// name 1, the first of the run, and not the cue just before.
std::string merged(int n) {
    return "Merged with #" + std::to_string(n) + " \u2014 duplicate content";
}
// Reported on the later cue, naming the earlier cue whose end it had to clear.
std::string shifted(int n) {
    return "Start shifted to clear overlap with #" + std::to_string(n);
}
// Also reported on the later cue, naming the earlier cue whose end was cut back.
std::string trimmed(int n) {
    return "CRITICAL: Overlap with #" + std::to_string(n) + " too tight \u2014 trimmed previous";
}
// The rate arrives already formatted without decimals: 87 characters over 5 s is 17.4 and prints
// as 17.
std::string speed(const std::string& cps) {
    return cps + " CPS \u2014 exceeds EBU 17 CPS limit";
}
// The number in the text is the format's limit of characters per line, for example 42 for the flat
// format in WarningOrderAcrossPasses.
std::string truncatedAt(int cpl) {
    return "CRITICAL: Text truncated \u2014 could not fit within " + std::to_string(cpl) +
           " CPL in 2 lines. Manual edit required.";
}

// One table row: input cues, options, the cues expected after renumbering, and the warnings in the
// order they are emitted.
struct PipelineCase {
    const char* name;
    std::vector<Subtitle> input;
    Options options;
    std::vector<Subtitle> expected;
    std::vector<Warning> warnings;
};

TEST(ProcessTest, Passes) {
    // Default options only renumber, as the first row shows. fixSyntax turns on cleaning,
    // duplicate merging, overlap repair and duration repair. The reading-speed and line-limit
    // checks run without it, as the tests further down use default options.
    Options repair;
    repair.fixSyntax = true;
    // A target rate with no source rate converts nothing, but it sets the gap between cues to one
    // frame, 1/24 s, instead of the 0.04 s that the plain repair rows show.
    Options repairAt24 = repair;
    repairAt24.targetFPS = FrameRate::fps24;
    Options offsetOnly;
    // The offset applies only with useOffset set. With −2 s, a cue at 1–2 s would go to −1 to 0;
    // it is clamped to 0–0 and warned about once, for its start.
    offsetOnly.useOffset = true;
    offsetOnly.timeOffset = -2.0;
    Options offsetAndRepair = offsetOnly;
    offsetAndRepair.fixSyntax = true;
    // useOffset with timeOffset left at its default moves no time and gives no warning.
    Options zeroOffset;
    zeroOffset.useOffset = true;
    // An offset that is set while useOffset stays off is ignored.
    Options offsetSwitchedOff;
    offsetSwitchedOff.timeOffset = 5.0;
    // Times scale by source over target, 25/24: 10 s becomes about 10.417 s and 12 s becomes
    // exactly 12.5 s.
    Options pal25to24;
    pal25to24.sourceFPS = FrameRate::fps25;
    pal25to24.targetFPS = FrameRate::fps24;
    // The hour of the first cue stays fixed: 3605 s becomes 3600 + 5 × (24000/1001)/25 s. A later
    // cue at 7300 s is scaled from the same 3600 s anchor, not from its own hour.
    Options ntscTo25;
    ntscTo25.sourceFPS = FrameRate::fps23976;
    ntscTo25.targetFPS = FrameRate::fps25;
    // Equal rates scale nothing, but the one-frame gap still applies, so a start 0.03 s after the
    // previous end moves to 1/24 s after it.
    Options same24 = repairAt24;
    same24.sourceFPS = FrameRate::fps24;
    // A source rate without a target converts nothing.
    Options sourceOnly;
    sourceOnly.sourceFPS = FrameRate::fps25;
    // Converted first, then shifted: shifting first would stretch the offset too (10 s to 10.42 s).
    Options pal25to24Plus10 = pal25to24;
    // 10 s converts to 10 × 25/24 ≈ 10.417 s and then gains the 10 s offset; the end, 12 s,
    // becomes 12.5 + 10 = 22.5 s.
    pal25to24Plus10.useOffset = true;
    pal25to24Plus10.timeOffset = 10.0;
    // A start of 9.8 s converts to about 10.208 s before the −10 s offset, so it lands near 0.208
    // s and raises no clamp warning. Taking 10 s from 9.8 s first would have gone below zero.
    Options pal25to24Minus10 = pal25to24Plus10;
    pal25to24Minus10.timeOffset = -10.0;

    // Overlap rows traced: when the later cue has room, its start moves to the previous end plus
    // the gap, so 2.5 becomes 3.04 and leaves 1.96 s. Otherwise the previous end is cut to the
    // later start minus the gap, so 3.0 becomes 2.46, because 3.04–3.2 would have left 0.16 s.
    // That cut never goes below the previous start plus 0.5 s: 10.16 is raised to 10.5 even though
    // the cues still overlap. Duplicates merge when the next start is within 0.12 s of the
    // previous end (2.05 after 2.0), but not at 0.2 s.
    const PipelineCase cases[] = {
        {"everything off: only renumbered",
         {cue(4, 1.0, 3.0, {"<b>A</b>"}), cue(9, 4.0, 6.0, {"B"}), cue(12, 5.0, 5.5, {"C"})},
         {},
         {cue(1, 1.0, 3.0, {"<b>A</b>"}), cue(2, 4.0, 6.0, {"B"}), cue(3, 5.0, 5.5, {"C"})},
         {}},
        {"cleaning drops empty lines and cues; warnings keep input numbers",
         {cue(1, 1.0, 2.0, {"<b></b>", " Hi  there "}), cue(2, 3.0, 4.0, {"<b></b>", "{x}"}),
          cue(3, 5.0, 5.0, {"C"})},
         repair,
         {cue(1, 1.0, 2.0, {"Hi there"}), cue(2, 5.0, 6.0, {"C"})},
         {{3, kZeroWarning}}},
        {"duplicate within 0.12 s merged",
         {cue(1, 1.0, 2.0, {"Hello"}), cue(2, 2.05, 3.0, {"Hello"})},
         repair,
         {cue(1, 1.0, 3.0, {"Hello"})},
         {{2, merged(1)}}},
        {"duplicate 0.2 s later kept",
         {cue(1, 1.0, 2.0, {"Hello"}), cue(2, 2.2, 3.0, {"Hello"})},
         repair,
         {cue(1, 1.0, 2.0, {"Hello"}), cue(2, 2.2, 3.0, {"Hello"})},
         {}},
        {"same words on other lines are no duplicate",
         {cue(1, 1.0, 2.0, {"Hello", "you"}), cue(2, 2.5, 3.5, {"Hello you"})},
         repair,
         {cue(1, 1.0, 2.0, {"Hello", "you"}), cue(2, 2.5, 3.5, {"Hello you"})},
         {}},
        {"three duplicates name the first",
         {cue(1, 1.0, 2.0, {"Hi"}), cue(2, 2.05, 3.0, {"Hi"}), cue(3, 3.1, 4.0, {"Hi"})},
         repair,
         {cue(1, 1.0, 4.0, {"Hi"})},
         {{2, merged(1)}, {3, merged(1)}}},
        {"duplicate inside the earlier cue takes the later end",
         {cue(1, 10.0, 14.0, {"Hi"}), cue(2, 10.05, 12.0, {"Hi"})},
         repair,
         {cue(1, 10.0, 12.0, {"Hi"})},
         {{2, merged(1)}}},
        {"a duplicate wholly before the earlier cue does not turn it inside out",
         {cue(1, 10.0, 14.0, {"Hi"}), cue(2, 2.0, 3.0, {"Hi"})},
         repair,
         {cue(1, 10.0, 14.0, {"Hi"})},
         {{2, merged(1)}}},
        {"overlap with room shifts the start",
         {cue(1, 1.0, 3.0, {"A"}), cue(2, 2.5, 5.0, {"B"})},
         repair,
         {cue(1, 1.0, 3.0, {"A"}), cue(2, 3.04, 5.0, {"B"})},
         {{2, shifted(1)}}},
        {"touching cues are an overlap",
         {cue(1, 1.0, 3.0, {"A"}), cue(2, 3.0, 5.0, {"B"})},
         repair,
         {cue(1, 1.0, 3.0, {"A"}), cue(2, 3.04, 5.0, {"B"})},
         {{2, shifted(1)}}},
        {"a target rate sets the gap without converting",
         {cue(1, 1.0, 3.0, {"A"}), cue(2, 3.0, 5.0, {"B"})},
         repairAt24,
         {cue(1, 1.0, 3.0, {"A"}), cue(2, 3.0 + 1.0 / 24, 5.0, {"B"})},
         {{2, shifted(1)}}},
        {"a gap of exactly one frame is left alone",
         {cue(1, 1.0, 3.0, {"A"}), cue(2, 3.0 + 1.0 / 24, 5.0, {"B"})},
         repairAt24,
         {cue(1, 1.0, 3.0, {"A"}), cue(2, 3.0 + 1.0 / 24, 5.0, {"B"})},
         {}},
        {"equal rates convert nothing but set the gap",
         {cue(1, 1.0, 3.0, {"A"}), cue(2, 3.03, 5.0, {"B"})},
         same24,
         {cue(1, 1.0, 3.0, {"A"}), cue(2, 3.0 + 1.0 / 24, 5.0, {"B"})},
         {{2, shifted(1)}}},
        {"overlap without room trims the previous cue",
         {cue(1, 1.0, 3.0, {"A"}), cue(2, 2.5, 3.2, {"B"})},
         repair,
         {cue(1, 1.0, 2.46, {"A"}), cue(2, 2.5, 3.2, {"B"})},
         {{2, trimmed(1)}}},
        {"previous cue never cut below 0.5 s",
         {cue(1, 10.0, 12.0, {"A"}), cue(2, 10.2, 10.8, {"B"})},
         repair,
         {cue(1, 10.0, 10.5, {"A"}), cue(2, 10.2, 10.8, {"B"})},
         {{2, trimmed(1)}}},
        // Far out a double steps by whole seconds: "start + 0.5 s" rounds back to the start.
        {"previous cue keeps 0.5 s where times step by seconds",
         {cue(1, 8533333256371240.0, 8533333256371241.0, {"A"}),
          cue(2, 8533333256371240.0, 8533333256371241.0, {"B"})},
         repair,
         {cue(1, 8533333256371240.0, 8533333256371241.0, {"A"}),
          cue(2, 8533333256371240.0, 8533333256371241.0, {"B"})},
         {{2, trimmed(1)}}},
        {"durations repaired once each",
         {cue(7, 4.0, 4.0, {"A"}), cue(8, 10.0, 10.3, {"B"}), cue(9, 20.0, 19.0, {"C"})},
         repair,
         {cue(1, 4.0, 5.0, {"A"}), cue(2, 10.0, 10.5, {"B"}), cue(3, 20.0, 21.0, {"C"})},
         {{7, kZeroWarning}, {8, kShortWarning}, {9, kZeroWarning}}},
        {"repaired duration then shifted past the previous cue",
         {cue(1, 1.0, 2.0, {"A"}), cue(2, 2.0, 2.0, {"B"})},
         repair,
         {cue(1, 1.0, 2.0, {"A"}), cue(2, 2.04, 3.0, {"B"})},
         {{2, kZeroWarning}, {2, shifted(1)}}},
        {"negative offset clamps to zero",
         {cue(1, 1.0, 2.0, {"A"}), cue(2, 3.0, 4.0, {"B"})},
         offsetOnly,
         {cue(1, 0.0, 0.0, {"A"}), cue(2, 1.0, 2.0, {"B"})},
         {{1, kOffsetWarning}}},
        {"only the start is tested for the offset warning",
         {cue(1, 3.0, 1.0, {"A"})},
         offsetOnly,
         {cue(1, 1.0, 0.0, {"A"})},
         {}},
        {"clamped cue then repaired and the next one shifted",
         {cue(1, 1.0, 2.0, {"A"}), cue(2, 3.0, 4.0, {"B"})},
         offsetAndRepair,
         {cue(1, 0.0, 1.0, {"A"}), cue(2, 1.04, 2.0, {"B"})},
         {{1, kOffsetWarning}, {1, kZeroWarning}, {2, shifted(1)}}},
        {"offset of zero changes nothing",
         {cue(1, 1.0, 2.0, {"A"})},
         zeroOffset,
         {cue(1, 1.0, 2.0, {"A"})},
         {}},
        {"offset switched off changes nothing",
         {cue(1, 1.0, 2.0, {"A"})},
         offsetSwitchedOff,
         {cue(1, 1.0, 2.0, {"A"})},
         {}},
        {"25 to 24 stretches times",
         {cue(1, 10.0, 12.0, {"A"})},
         pal25to24,
         {cue(1, 10.0 * 25 / 24, 12.5, {"A"})},
         {}},
        {"23.976 to 25 keeps the first cue's hour as anchor",
         {cue(1, 3605.0, 3606.0, {"A"}), cue(2, 7300.0, 7302.0, {"B"})},
         ntscTo25,
         {cue(1, 3600.0 + 5.0 * 24000 / 1001 / 25, 3600.0 + 6.0 * 24000 / 1001 / 25, {"A"}),
          cue(2, 3600.0 + 3700.0 * 24000 / 1001 / 25, 3600.0 + 3702.0 * 24000 / 1001 / 25, {"B"})},
         {}},
        {"conversion then a positive offset",
         {cue(1, 10.0, 12.0, {"A"})},
         pal25to24Plus10,
         {cue(1, 10.0 * 25 / 24 + 10.0, 22.5, {"A"})},
         {}},
        {"conversion then a negative offset: the stretched start stays above zero",
         {cue(1, 9.8, 12.0, {"A"})},
         pal25to24Minus10,
         {cue(1, 9.8 * 25 / 24 - 10.0, 2.5, {"A"})},
         {}},
        {"no conversion without a target",
         {cue(1, 10.0, 12.0, {"A"})},
         sourceOnly,
         {cue(1, 10.0, 12.0, {"A"})},
         {}},
        {"no input", {}, offsetAndRepair, {}, {}},
    };
    // Each row runs on a copy of its input, because the table is const; the trace names the row in
    // any failure.
    for (const PipelineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = run(c.input, c.options);
        expectCues(outcome.cues, c.expected);
        EXPECT_EQ(outcome.warnings, c.warnings);
    }
}

// The rate is visible characters per second of duration. Tags are not counted, nor is anything
// between two lines. Only a rate above 17 warns, and a zero or negative duration is not measured
// at all.
TEST(ProcessTest, ReadingSpeed) {
    const struct {
        Lines lines;
        double duration;
        std::optional<std::string> warning;
    } cases[] = {
        {{std::string(18, 'a')}, 1.0, speed("18")},
        {{std::string(17, 'a')}, 1.0, std::nullopt}, // 17 is not above the limit
        {{"<i>" + std::string(17, 'a') + "</i>"}, 1.0, std::nullopt},
        {{std::string(9, 'a'), std::string(9, 'b')}, 1.0, speed("18")}, // no separator counted
        {{std::string(87, 'a')}, 5.0, speed("17")},                     // 17.4
        {{std::string(37, 'a')}, 2.0, speed("18")},                     // 18.5, as printf rounds
        {{std::string(35, 'a')}, 2.0, speed("18")},                     // 17.5
        {{std::string(100, 'a')}, 0.0, std::nullopt},                   // never measured
        {{std::string(100, 'a')}, -1.0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.front() + " over " + std::to_string(c.duration));
        // One cue, id 5, starting at 10 s, so its duration is exactly the row's value. Default
        // options leave every repair off, so only the speed check acts.
        const Outcome outcome = run({cue(5, 10.0, 10.0 + c.duration, c.lines)}, {});
        if (c.warning) {
            EXPECT_EQ(outcome.warnings, (std::vector<Warning>{{5, *c.warning}}));
        } else {
            EXPECT_TRUE(outcome.warnings.empty());
        }
    }
}

// The three formats give line limits of 42, 48 and 52. At 42 the first cue's 48 characters are
// rebalanced into lines of 23 and 24. The second cue holds a 50-character word that no line can
// take, so its text is cut to exactly the limit, "ab " + (cpl − 4) × w + the ellipsis counted as
// one (3 + 38 + 1 = 42 at 42). The trailing " cd" goes too, and a truncation warning is reported
// on cue 4.
TEST(ProcessTest, ReflowToTheFormatLimit) {
    const std::string tooLong = "ab " + std::string(50, 'w') + " cd";
    for (const DCIFormat format : {DCIFormat::full, DCIFormat::flat, DCIFormat::scope}) {
        // maxCPL() is dereferenced without a check, so each format listed here must carry a limit.
        const int cpl = *format.maxCPL();
        SCOPED_TRACE(cpl);
        Options options;
        options.dciFormat = format;
        const Outcome outcome =
            run({cue(3, 0.0, 10.0, {"I told you already that I never", "wanted it anyway"}),
                 cue(4, 20.0, 30.0, {tooLong})},
                options);
        ASSERT_EQ(outcome.cues.size(), 2u);
        // The 48 characters fit the 48 and 52 limits as they are.
        const Lines expected = cpl == 42
                                   ? Lines{"I told you already that", "I never wanted it anyway"}
                                   : Lines{"I told you already that I never", "wanted it anyway"};
        EXPECT_EQ(outcome.cues[0].lines, expected);
        EXPECT_EQ(outcome.cues[1].lines,
                  Lines{"ab " + std::string(static_cast<std::size_t>(cpl) - 4, 'w') + "\u2026"});
        EXPECT_EQ(outcome.warnings, (std::vector<Warning>{{4, truncatedAt(cpl)}}));
    }
}

// Warnings are grouped by pass (offset, timing repair, reading speed, truncation), in cue order
// within each pass, with the input numbers although the output is renumbered.
TEST(ProcessTest, WarningOrderAcrossPasses) {
    // Traced with −1.5 s: cue 10 at 1.0–1.2 is clamped to 0–0 and repaired to 0–1. Cue 12 at
    // 1.4–1.7 is clamped to 0–0.2 and extended to 0–0.5. It starts with no room after cue 10, so
    // cue 10 is cut to its start plus 0.5, giving 0–0.5. Cleaning drops the bold tags, and the
    // flat format limits lines to 42 characters.
    Options options;
    options.fixSyntax = true;
    options.useOffset = true;
    options.timeOffset = -1.5;
    options.dciFormat = DCIFormat::flat;
    const std::string longWord(60, 'x');
    const Outcome outcome = run(
        {
            cue(10, 1.0, 1.2, {"<b>" + longWord + "</b>"}), // offset, short, speed, truncation
            cue(11, 1.3, 4.0, {"<b></b>"}),                 // cleaned away
            cue(12, 1.4, 1.7, {"Hi"}),                      // offset, short, trims the previous
            cue(13, 10.0, 11.0, {longWord}),                // speed, truncation
        },
        options);
    // Offset warnings for cues 10 and 12 come first, then timing repairs, speeds and truncations.
    // Cleaning removed cue 11 before the offset pass, so it gets no warning even though −1.5 s
    // would take its start below zero.
    const std::vector<Warning> expected = {
        {10, kOffsetWarning}, {12, kOffsetWarning},  {10, kZeroWarning},
        {12, kShortWarning},  {12, trimmed(10)},     {10, speed("120")},
        {13, speed("60")},    {10, truncatedAt(42)}, {13, truncatedAt(42)},
    };
    EXPECT_EQ(outcome.warnings, expected);
    // Cue 10 is measured after its end was cut: 60 characters over 0.5 s is the 120 above. Output
    // ids run from 1 to 3, and cue 13 moves by the offset to 8.5–9.5 s.
    expectCues(outcome.cues,
               {cue(1, 0.0, 0.5, {std::string(41, 'x') + "\u2026"}), cue(2, 0.0, 0.5, {"Hi"}),
                cue(3, 8.5, 9.5, {std::string(41, 'x') + "\u2026"})});
}

} // namespace
} // namespace subrook
