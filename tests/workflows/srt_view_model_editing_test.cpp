/*
 * Exercises the per-cue report and editing of the SRT view model. The Loaded fixture writes a
 * file, drops it onto the model and runs the pipeline once; each test then inspects or edits the
 * output cues. Report entries are keyed by output cue position and also carry the source file's
 * own cue number. editCue rechecks the edited cue and its successor and tells which report rows
 * changed. Saving writes the edited cues renumbered from 1, and a cue cut by reflow keeps its
 * cleaned full text.
 */
#include "support/temp_dir.h"
#include "workflows/srt_view_model.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace subrook {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;
namespace fs = std::filesystem;

// Numbers as real files have them: repeated, with gaps. Cue 5 (first) holds only markup and is
// dropped by cleaning; cue 7 repeats cue 5 (second) and is merged into it; cue 9 is too short.
constexpr std::string_view kRenumbered = "5\n00:00:01,000 --> 00:00:02,000\n<b></b>\n\n"
                                         "5\n00:00:03,000 --> 00:00:05,000\nHello\n\n"
                                         "7\n00:00:05,050 --> 00:00:06,000\nHello\n\n"
                                         "9\n00:00:10,000 --> 00:00:10,200\nHi\n";

// Members are built in declaration order, so dialogs exists before vm takes a reference to it.
struct Loaded {
    TempDir dir;
    ScriptedFileDialogs dialogs;
    SRTViewModel vm{dialogs};

    // The DCI format is set before the drop and the run, so the single process call uses it.
    explicit Loaded(std::string_view srt, DCIFormat format = DCIFormat::none) {
        writeFile(dir / "film.srt", std::string(srt));
        vm.setDciFormat(format);
        vm.handleDrop(dir / "film.srt");
        vm.process();
    }
};

TEST(SRTViewModelReport, NumbersFindingsByOutputCueAndKeepsTheFilesNumbers) {
    Loaded run(kRenumbered);
    ASSERT_EQ(run.vm.outputCues().size(), 2u);
    // Output cue 0 comes from the second cue numbered 5, since the first was dropped; output cue 1
    // comes from cue 9.
    EXPECT_EQ(run.vm.inputNumber(0), 5);
    EXPECT_EQ(run.vm.inputNumber(1), 9);

    const auto& report = run.vm.report();
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0].cue, 0u);
    // The merge finding belongs to output cue 0 but names cue 7, the source cue folded into it.
    EXPECT_EQ(report[0].inputNumber, 7);
    EXPECT_EQ(report[0].warning.message(), "Merged with #5 — duplicate content");
    EXPECT_EQ(report[1].cue, 1u);
    EXPECT_EQ(report[1].inputNumber, 9);
    EXPECT_EQ(report[1].warning.message(), "Duration < 0.5 s — extended");

    // The pipeline list (the command line's report) keeps the file's numbers and texts.
    ASSERT_EQ(run.vm.warnings().size(), 2u);
    EXPECT_EQ(run.vm.warnings()[0].index(), 7);
    EXPECT_EQ(run.vm.warnings()[0].message(), "Merged with #5 — duplicate content");
    EXPECT_EQ(run.vm.warnings()[1].index(), 9);
    // Output cue 1's report entries run from position 1 up to, but not including, 2.
    EXPECT_EQ(run.vm.reportRangeOf(1), (std::pair<std::size_t, std::size_t>{1, 2}));
}

TEST(SRTViewModelReport, AnEditRechecksTheCueAndItsSuccessorOnly) {
    Loaded run(kRenumbered);
    Subtitle edited = run.vm.outputCues()[0];
    // 36 characters in 2 s, and ending after the next cue begins.
    edited.lines = {"Eighteen characters", "every second now!"};
    edited.endTime = 10.5;
    edited.startTime = 8.5;
    run.vm.editCue(0, edited);

    const auto& report = run.vm.report();
    ASSERT_EQ(report.size(), 3u);
    EXPECT_EQ(report[0].cue, 0u);
    // fromEdit marks findings made by the edit's recheck, as opposed to those from the run.
    EXPECT_TRUE(report[0].fromEdit);
    EXPECT_EQ(report[0].warning.message(), "18 CPS — exceeds EBU 17 CPS limit");
    // Cue 2 keeps what the run found and gains the overlap the edit made.
    EXPECT_EQ(report[1].warning.message(), "Duration < 0.5 s — extended");
    EXPECT_FALSE(report[1].fromEdit);
    EXPECT_EQ(report[2].warning.message(), "CRITICAL: Overlap with #1 — manual edit required");
    EXPECT_EQ(report[2].cue, 1u);
    EXPECT_EQ(run.vm.lastReportChange().first, 0u);
    // The edit replaced old report positions 0 and 1 (2 entries) with 3 new ones. This tells a
    // list view which rows to redraw.
    EXPECT_EQ(run.vm.lastReportChange().removed, 2u);
    EXPECT_EQ(run.vm.lastReportChange().inserted, 3u);
    EXPECT_EQ(run.vm.statusMessage(), "2 entries · 3 warnings");

    // Fixing it again clears both.
    edited.lines = {"Hello"};
    edited.startTime = 3.0;
    edited.endTime = 5.0;
    run.vm.editCue(0, edited);
    ASSERT_EQ(run.vm.report().size(), 1u);
    EXPECT_EQ(run.vm.report()[0].warning.message(), "Duration < 0.5 s — extended");
}

TEST(SRTViewModelReport, SaveWritesTheEditedCuesAndClearsTheModifiedMark) {
    Loaded run(kRenumbered);
    // Freshly processed output counts as modified until it is saved.
    EXPECT_TRUE(run.vm.isOutputModified());
    Subtitle edited = run.vm.outputCues()[1];
    edited.lines = {"Hi,", "you two"};
    edited.endTime = 12.0;
    run.vm.editCue(1, edited);

    run.dialogs.queueAnswer(run.dir / "out.srt");
    run.vm.saveFile();
    EXPECT_FALSE(run.vm.isOutputModified());
    // The numbers are rewritten as 1 and 2. Cue 1 ends at 6,000 because the merge took cue 7's
    // end.
    EXPECT_EQ(readFile(run.dir / "out.srt"), "1\n00:00:03,000 --> 00:00:06,000\nHello\n\n"
                                             "2\n00:00:10,000 --> 00:00:12,000\nHi,\nyou two\n");
    EXPECT_EQ(run.vm.outputText(), readFile(run.dir / "out.srt"));
    // The edited cue is now fine; the untouched one keeps what the run found.
    ASSERT_EQ(run.vm.report().size(), 1u);
    EXPECT_EQ(run.vm.report()[0].warning.message(), "Merged with #5 — duplicate content");
}

TEST(SRTViewModelReport, ACutCueKeepsItsWholeText) {
    const std::string longLine =
        "This sentence has far too many words to fit into two lines of forty-two characters "
        "each, so the reflow has no choice but to cut it short with an ellipsis at the end";
    Loaded run("1\n00:00:01,000 --> 00:00:09,000\n<font color=red>" + longLine +
                   "</font>\n\n2\n00:00:10,000 --> 00:00:12,000\nShort\n",
               DCIFormat::flat);
    ASSERT_EQ(run.vm.outputCues().size(), 2u);
    // The reflow to DCI flat has cut the long line, so the shown lines differ from the source
    // text.
    ASSERT_NE(run.vm.outputCues()[0].lines, std::vector<std::string>{longLine});
    const std::vector<std::string>* original = run.vm.originalLinesOfCut(0);
    ASSERT_NE(original, nullptr);
    // The kept text has lost its font tag but is otherwise whole.
    EXPECT_EQ(*original, std::vector<std::string>{longLine}); // cleaned, not cut
    EXPECT_EQ(run.vm.originalLinesOfCut(1), nullptr);
    const auto& report = run.vm.report();
    EXPECT_TRUE(std::any_of(report.begin(), report.end(), [](const auto& entry) {
        return entry.cue == 0 && entry.warning.message().starts_with("CRITICAL: Text truncated");
    }));
}

} // namespace
} // namespace subrook
