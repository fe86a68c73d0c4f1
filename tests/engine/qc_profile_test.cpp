#include "core/srt_writer.h"
#include "engine/srt_processor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace subrook {
namespace {

using Lines = std::vector<std::string>;
using Warning = std::pair<std::int64_t, std::string>;

// Each cue says something else unless told: equal neighbours would be merged as duplicates.
Subtitle cue(std::int64_t id, double start, double end, Lines lines = {}) {
    if (lines.empty()) {
        lines = {"Line " + std::to_string(id)};
    }
    return Subtitle{id, start, end, std::move(lines)};
}

struct Outcome {
    std::vector<Subtitle> cues;
    std::vector<Warning> warnings;
};

Outcome run(std::vector<Subtitle> cues, const QCProfile& profile, bool fixSyntax,
            std::optional<FrameRate> target = std::nullopt, DCIFormat format = DCIFormat::none) {
    ProcessingOptions options;
    options.fixSyntax = fixSyntax;
    options.targetFPS = target;
    options.dciFormat = format;
    options.profile = profile;
    SRTProcessor::Result result = SRTProcessor::process(std::move(cues), options);
    Outcome outcome{std::move(result.subtitles), {}};
    for (const QCWarning& w : result.warnings) {
        outcome.warnings.emplace_back(w.index(), w.message());
    }
    return outcome;
}

// The times an SRT file would carry: whole milliseconds.
std::string times(const Subtitle& c) {
    return SRTWriter::formatTS(c.startTime) + " --> " + SRTWriter::formatTS(c.endTime);
}

TEST(QCProfileTest, BuiltInsByIdOrNameInAnyCase) {
    const struct {
        const char* asked;
        const char* id;
    } cases[] = {{"standard", "standard"},
                 {"Standard", "standard"},
                 {"DCP", "dcp"},
                 {"dcp", "dcp"},
                 {"STREAMING", "streaming"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const std::optional<QCProfile> profile = QCProfile::builtIn(c.asked);
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->id, c.id);
    }
    EXPECT_FALSE(QCProfile::builtIn("netflix"));
    EXPECT_FALSE(QCProfile::builtIn(""));
    ASSERT_EQ(QCProfile::builtIns().size(), 3u);
    EXPECT_EQ(QCProfile::builtIns()[0].name, "Standard");
    EXPECT_EQ(QCProfile::builtIns()[1].name, "DCP");
    EXPECT_EQ(QCProfile::builtIns()[2].name, "Streaming");
    EXPECT_EQ(ProcessingOptions{}.profile, QCProfile::standard());
}

// The tooltip names every limit the profile checks, in the units of its guide.
TEST(QCProfileTest, LimitsTextNamesTheLimits) {
    const std::string dcp = QCProfile::dcp().limitsText();
    for (const char* part :
         {"at least 15 frames", "at least 2 frames", "warning above 52", "error above 79",
          "at most 3", "not before 4 s", "snapped", "else 24 fps"}) {
        EXPECT_NE(dcp.find(part), std::string::npos) << part << " in\n" << dcp;
    }
    const std::string streaming = QCProfile::streaming().limitsText();
    for (const char* part :
         {"Characters per line: 42", "at most 20 CPS", "at least 0.833 s, at most 7 s"}) {
        EXPECT_NE(streaming.find(part), std::string::npos) << part << " in\n" << streaming;
    }
    const std::string standard = QCProfile::standard().limitsText();
    for (const char* part :
         {"from the DCI format", "at most 17 CPS (EBU)", "at least 0.5 s", "1 frame"}) {
        EXPECT_NE(standard.find(part), std::string::npos) << part << " in\n" << standard;
    }
}

// At 24 fps 15 frames are 0.625 s; 14 frames, 0.5833 s, are written 583 ms and read back as 14.
TEST(QCProfileTest, DcpDurationAtFifteenFrames) {
    const struct {
        const char* name;
        double end;
        bool fixSyntax;
        std::vector<Warning> warnings;
        const char* times;
    } cases[] = {
        {"15 frames pass", 10.625, false, {}, "00:00:10,000 --> 00:00:10,625"},
        {"14 frames reported",
         10.583,
         false,
         {{1, "Duration 14 frames \u2014 under 15 frames"}},
         "00:00:10,000 --> 00:00:10,583"},
        {"14 frames extended to 15",
         10.583,
         true,
         {{1, "Duration < 15 frames \u2014 extended"}},
         "00:00:10,000 --> 00:00:10,625"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out =
            run({cue(1, 10.0, c.end)}, QCProfile::dcp(), c.fixSyntax, FrameRate::fps24);
        EXPECT_EQ(out.warnings, c.warnings);
        ASSERT_EQ(out.cues.size(), 1u);
        EXPECT_EQ(times(out.cues[0]), c.times);
    }
}

// A gap of two frames written in whole milliseconds is 83 ms at 24 fps, 80 at 25 and 67 at
// 29.97: short of 2/fps seconds, yet two frames to a mastering tool, so no warning. One frame
// draws one, or is widened to two when timing repair is on.
TEST(QCProfileTest, TwoFrameGapAtEachRate) {
    const struct {
        FrameRate rate;
        double twoFrames;
        double oneFrame;
    } rates[] = {
        {FrameRate::fps24, 10.083, 10.042},
        {FrameRate::fps25, 10.080, 10.040},
        {FrameRate::fps2997, 10.067, 10.033},
    };
    for (const QCProfile* profile : {&QCProfile::streaming(), &QCProfile::dcp()}) {
        for (const auto& r : rates) {
            SCOPED_TRACE(profile->name + " at " + std::string(r.rate.rawValue()));
            const Outcome twoFrames =
                run({cue(1, 8.0, 10.0), cue(2, r.twoFrames, 12.0)}, *profile, false, r.rate);
            EXPECT_EQ(twoFrames.warnings, std::vector<Warning>{});

            const Outcome oneFrame =
                run({cue(1, 8.0, 10.0), cue(2, r.oneFrame, 12.0)}, *profile, false, r.rate);
            EXPECT_EQ(oneFrame.warnings,
                      (std::vector<Warning>{{2, "Gap 1 frame after #1 \u2014 under 2 frames"}}));

            const Outcome repaired =
                run({cue(1, 8.0, 10.0), cue(2, r.oneFrame, 12.0)}, *profile, true, r.rate);
            EXPECT_EQ(repaired.warnings,
                      (std::vector<Warning>{{2, "Gap < 2 frames after #1 \u2014 start shifted"}}));
            ASSERT_EQ(repaired.cues.size(), 2u);
            // Read back from the written milliseconds, the gap is two frames and raises nothing.
            std::vector<Subtitle> reread = repaired.cues;
            for (Subtitle& c : reread) {
                c.startTime = std::round(c.startTime * 1000) / 1000;
                c.endTime = std::round(c.endTime * 1000) / 1000;
            }
            EXPECT_EQ(run(reread, *profile, false, r.rate).warnings, std::vector<Warning>{});
        }
    }
}

// At 23.976 fps frame n lies at n × 1001/24000 s. Ten hours in, dividing by 23.976 instead would
// put the frame 36 ms late.
TEST(QCProfileTest, SnappingAt23976IsExact) {
    const double frame = 863137; // the nearest frame to 36 000 s
    const Outcome out = run({cue(1, 36000.0, 36000.3), cue(2, 36000.35, 36002.0)}, QCProfile::dcp(),
                            true, FrameRate::fps23976);
    ASSERT_EQ(out.cues.size(), 2u);
    EXPECT_EQ(out.cues[0].startTime, frame * 1001 / 24000);
    EXPECT_EQ(times(out.cues[0]), "10:00:00,006 --> 10:00:00,631");
    // Extended to 15 frames on the grid, then the next cue moved to 2 frames after it.
    EXPECT_EQ(out.cues[0].endTime, (frame + 15) * 1001 / 24000);
    EXPECT_EQ(out.cues[1].startTime, (frame + 17) * 1001 / 24000);
    // The extension made the two overlap: the overlap message, not the gap one.
    const std::vector<Warning> expected = {{1, "Duration < 15 frames \u2014 extended"},
                                           {2, "Start shifted to clear overlap with #1"}};
    EXPECT_EQ(out.warnings, expected);
    // Every time the pass leaves is a whole frame.
    for (const Subtitle& c : out.cues) {
        for (const double t : {c.startTime, c.endTime}) {
            const double frames = t * 24000 / 1001;
            EXPECT_NEAR(frames, std::round(frames), 1e-6) << t;
        }
    }
}

// Snapping belongs to the profile, not to the repair: the times land on frames with timing
// repair off too, and the checks see the snapped times.
TEST(QCProfileTest, SnappingWithoutRepair) {
    const Outcome out =
        run({cue(1, 8.0, 10.01), cue(2, 10.078, 12.0)}, QCProfile::dcp(), false, FrameRate::fps25);
    ASSERT_EQ(out.cues.size(), 2u);
    EXPECT_EQ(times(out.cues[0]), "00:00:08,000 --> 00:00:10,000");
    EXPECT_EQ(times(out.cues[1]), "00:00:10,080 --> 00:00:12,000");
    EXPECT_EQ(out.warnings, std::vector<Warning>{});
}

// A mistyped hour field can put a time beyond every frame number (2^53 frames): such a time is
// neither snapped to zero nor moved, and the cue before it is snapped as usual.
TEST(QCProfileTest, TimesBeyondTheFrameNumbersStayAsWritten) {
    const double far = 1e15;
    const Outcome out =
        run({cue(1, 10.01, 12.0), cue(2, far, far + 2)}, QCProfile::dcp(), true, FrameRate::fps24);
    ASSERT_EQ(out.cues.size(), 2u);
    EXPECT_EQ(times(out.cues[0]), "00:00:10,000 --> 00:00:12,000");
    EXPECT_EQ(out.cues[1].startTime, far);
    EXPECT_EQ(out.cues[1].endTime, far + 2);
}

TEST(QCProfileTest, DcpTextAndStartChecks) {
    const std::string line52(52, 'a');
    const Outcome out = run(
        {
            cue(1, 3.5, 6.0, {"Too early"}),
            cue(2, 7.0, 9.0, {"One", "Two", "Three"}),
            cue(3, 10.0, 12.0, {"One", "Two", "Three", "Four"}),
            cue(4, 13.0, 15.0, {line52}),
            cue(5, 16.0, 18.0, {line52 + "b"}),
            cue(6, 19.0, 21.0, {std::string(80, 'c'), "short"}),
            cue(7, 22.0, 24.0, {"  ", "<i></i>"}),
        },
        QCProfile::dcp(), false, FrameRate::fps24);
    const std::vector<Warning> expected = {
        {1, "First cue at 3.5 s \u2014 before 4 s"},
        {3, "4 lines \u2014 exceeds 3 lines limit"},
        {5, "53 CPL \u2014 exceeds 52 CPL limit"},
        {6, "CRITICAL: 80 CPL \u2014 exceeds 79 CPL limit"},
        {7, "CRITICAL: Empty cue"},
    };
    EXPECT_EQ(out.warnings, expected);
    // Starting at 4 s exactly is allowed.
    EXPECT_EQ(run({cue(1, 4.0, 6.0)}, QCProfile::dcp(), false, FrameRate::fps24).warnings,
              std::vector<Warning>{});
}

TEST(QCProfileTest, StreamingLimits) {
    const Outcome out = run(
        {
            cue(1, 1.0, 1.834, {"Five sixths"}),         // 834 ms: at least 5/6 s
            cue(2, 3.0, 3.833, {"Five sixths"}),         // 833 ms: 5/6 s as SRT writes it
            cue(3, 5.0, 5.8, {"Too short"}),             // 0.8 s
            cue(4, 7.0, 14.0, {"Seven seconds"}),        // the longest allowed
            cue(5, 15.0, 22.5, {"Too long"}),            // 7.5 s
            cue(6, 23.0, 24.0, {std::string(20, 'a')}),  // 20 CPS: at the limit
            cue(7, 25.0, 26.0, {std::string(21, 'a')}),  // 21 CPS
            cue(8, 27.0, 29.0, {"One", "Two", "Three"}), // short lines stay on three
            cue(9, 30.0, 32.0, {std::string(41, 'a')}),  // 20.5 CPS: would round to 20
        },
        QCProfile::streaming(), false, FrameRate::fps25);
    const std::vector<Warning> expected = {
        {3, "Duration 0.8 s \u2014 under 0.833 s"},  {5, "Duration 7.5 s \u2014 over 7 s"},
        {7, "21 CPS \u2014 exceeds 20 CPS limit"},   {9, "20.5 CPS \u2014 exceeds 20 CPS limit"},
        {8, "3 lines \u2014 exceeds 2 lines limit"},
    };
    EXPECT_EQ(out.warnings, expected);

    const Outcome repaired =
        run({cue(3, 5.0, 5.8, {"Too short"})}, QCProfile::streaming(), true, FrameRate::fps25);
    EXPECT_EQ(repaired.warnings, (std::vector<Warning>{{3, "Duration < 0.833 s \u2014 extended"}}));
    EXPECT_EQ(times(repaired.cues[0]), "00:00:05,000 --> 00:00:05,833");
}

// The profile's 42 characters replace the DCI format's limit; without a profile limit the
// format's stays.
TEST(QCProfileTest, ProfileLineLengthReplacesTheFormat) {
    const Lines text = {"I told you already that I never wanted it anyway"}; // 48 characters
    const Outcome streaming =
        run({cue(1, 0.0, 5.0, text)}, QCProfile::streaming(), false, std::nullopt, DCIFormat::full);
    EXPECT_EQ(streaming.cues[0].lines,
              (Lines{"I told you already that", "I never wanted it anyway"}));
    const Outcome dcp =
        run({cue(1, 10.0, 15.0, text)}, QCProfile::dcp(), false, std::nullopt, DCIFormat::full);
    EXPECT_EQ(dcp.cues[0].lines, text);
}

} // namespace
} // namespace subrook
