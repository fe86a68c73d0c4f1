// The corrector used as a subtitler uses it: buttons clicked, text typed, keys pressed.

#include "app/content_view.h"
#include "app/cue_table.h"
#include "app/preview_pane.h"
#include "app/qc_report_panel.h"
#include "app/srt_corrector_view.h"
#include "app/text_view.h"
#include "app_test_support.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace subrook::test {
namespace {

// Cue 2 is far too long for 42 characters per line in two lines: the run cuts it.
constexpr std::string_view kLongCue =
    "1\n00:00:01,000 --> 00:00:03,000\nGood evening.\n\n"
    "2\n00:00:04,000 --> 00:00:12,000\nThis sentence has far too many words to fit into two "
    "lines of forty-two characters each, so the reflow must cut it short at the end\n\n"
    "3\n00:00:13,000 --> 00:00:15,000\nGood night.\n";

// Fixture holding a shown ContentView driven through scripted file dialogs, with helpers that find
// named widgets and click them as a user would.
class FixingTest : public ::testing::Test {
protected:
    // The view must be shown and exposed before any test, since visibility checks, focus and mouse
    // clicks need a mapped window; the ASSERT ends the test if it never appears.
    void SetUp() override {
        view = std::make_unique<ContentView>(dialogs);
        view->resize(1200, 800);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    template <typename T = QWidget> T& get(const char* name) { return child<T>(view.get(), name); }
    void click(const char* name) { QTest::mouseClick(&get<QAbstractButton>(name), Qt::LeftButton); }
    // The answer is queued before the click, so the Open dialog that the button asks for receives
    // this file.
    void open(const fs::path& file) {
        dialogs.queueAnswer(file);
        click("openSrtButton");
    }
    // The corrected cues as a table; its model has one row per output cue.
    CueTablePane& output() { return *view->correctorView()->outputPane(); }
    SRTViewModel& vm() { return view->viewModel(); }
    // Clicks the cell of cue `row` in `column`.
    void clickCell(int row, int column) {
        QTableView* table = output().table();
        // The cell's visual rectangle, so the click lands on its centre in viewport coordinates.
        const QRect cell = table->visualRect(table->model()->index(row, column));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }

    TempDir tmp;
    ScriptedFileDialogs dialogs;
    // Declared last, the view is destroyed first, before the dialogs it was built with and the
    // folder it read from.
    std::unique_ptr<ContentView> view;
};

// Open A, Process, open B, Save: A's cues were written as "B_corrected.srt".
TEST_F(FixingTest, OutputOfOneFileIsNeverSavedUnderAnother) {
    // A's only cue lasts 0.1 s, so processing yields findings and shows the warning count.
    writeFile(tmp / "A.srt", "1\n00:00:01,000 --> 00:00:01,100\nFrom A\n");
    writeFile(tmp / "B.srt", "1\n00:00:05,000 --> 00:00:07,000\nFrom B\n");
    open(tmp / "A.srt");
    click("processButton");
    ASSERT_TRUE(get("warningCountButton").isVisible());
    ASSERT_TRUE(get("saveOutputButton").isEnabled());

    open(tmp / "B.srt");
    // Opening another file drops the previous output: Save disabled, no warning count, an empty
    // table.
    EXPECT_FALSE(get("saveOutputButton").isEnabled());
    EXPECT_FALSE(get("warningCountButton").isVisible());
    EXPECT_EQ(output().model()->rowCount(), 0);
    dialogs.queueAnswer(tmp / "B_corrected.srt");
    QTest::keyClick(view.get(), Qt::Key_S, Qt::ControlModifier); // no menu here: nothing
    click("saveOutputButton");                                   // disabled: nothing
    EXPECT_FALSE(fs::exists(tmp / "B_corrected.srt"));

    // Only after B is processed can its output be saved.
    click("processButton");
    click("saveOutputButton");
    // The proposed name follows the input that is open now.
    EXPECT_EQ(dialogs.calls().back().proposedName, "B_corrected.srt");
    // B's clean cue comes out unchanged.
    EXPECT_EQ(readFile(tmp / "B_corrected.srt"), "1\n00:00:05,000 --> 00:00:07,000\nFrom B\n");
}

TEST_F(FixingTest, CutCueIsRewrittenInPlaceUndoneAndSaved) {
    writeFile(tmp / "long.srt", std::string(kLongCue));
    open(tmp / "long.srt");
    auto& dci = get<QComboBox>("dciPicker");
    dci.setFocus();
    QTest::keyClick(&dci, Qt::Key_Down); // None → DCI Full
    QTest::keyClick(&dci, Qt::Key_Down); // → DCI Flat, 42 characters per line
    // Two Down presses from None reach DCI Flat, and the view model follows the combo box at once.
    ASSERT_EQ(vm().dciFormat(), DCIFormat::flat);
    click("processButton");
    // Still three cues: the long one is shortened, not split.
    ASSERT_EQ(output().model()->rowCount(), 3);
    const auto cutFinding = [this] {
        for (const auto& entry : vm().report()) {
            // cue is zero-based here, so 1 is the second, long cue, the same index used into
            // outputCues below.
            if (entry.cue == 1 && entry.warning.message().starts_with("CRITICAL: Text truncated")) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(cutFinding());

    // The cut cue shows its full text, and one click puts it back in an editor.
    clickCell(1, CueTableModel::textColumn);
    // Selecting the cut cue shows the strip with its full original text.
    auto& strip = get("cutStrip");
    ASSERT_TRUE(strip.isVisible());
    EXPECT_TRUE(get<QLabel>("cutText").text().contains("cut it short at the end"));
    click("restoreFullTextButton");
    // Restoring opens the table's inline editor, found by its object name, filled with the full
    // text.
    auto* editor = output().table()->findChild<QPlainTextEdit*>("cueTextEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->toPlainText().endsWith("cut it short at the end"));

    // Rewrite it as two short lines: typed, Return for the line break, Ctrl+Return to keep it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "Far too many words");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "for two lines.");
    QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    // Runs pending events so the commit reaches the view model before the checks.
    settle();
    EXPECT_EQ(vm().outputCues()[1].lines,
              (std::vector<std::string>{"Far too many words", "for two lines."}));
    EXPECT_FALSE(cutFinding()); // the report follows the edit at once
    // The table shows the cue's lines joined by a newline.
    EXPECT_EQ(output().model()->index(1, CueTableModel::textColumn).data().toString(),
              "Far too many words\nfor two lines.");

    // Undo goes back through the edits, redo forward again.
    QTest::keyClick(output().table(), Qt::Key_Z, Qt::ControlModifier);
    // One undo returns to text that starts with the original sentence, from before the rewrite.
    EXPECT_TRUE(vm().outputCues()[1].lines.front().starts_with("This sentence has"));
    QTest::keyClick(output().table(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(vm().outputCues()[1].lines.back(), "for two lines.");

    // The timing, typed as the file writes it; nonsense is refused.
    clickCell(2, CueTableModel::timeColumn);
    QTest::keyClick(output().table(), Qt::Key_F2);
    auto* timing = output().table()->findChild<QLineEdit*>();
    ASSERT_NE(timing, nullptr);
    // The editor starts with the cue's timing in SRT form, so it reads as the saved file will.
    EXPECT_EQ(timing->text(), "00:00:13,000 --> 00:00:15,000");
    timing->selectAll();
    QTest::keyClicks(timing, "00:00:13,500 --> 00:00:16,000");
    EXPECT_EQ(timing->text(), "00:00:13,500 --> 00:00:16,000");
    QTest::keyClick(timing, Qt::Key_Return);
    settle(); // the table keeps the edit from the event loop
    // 00:00:13,500 becomes 13.5 seconds and 00:00:16,000 becomes 16.0.
    EXPECT_EQ(vm().outputCues()[2].startTime, 13.5);
    EXPECT_EQ(vm().outputCues()[2].endTime, 16.0);
    QTest::keyClick(output().table(), Qt::Key_F2);
    timing = output().table()->findChild<QLineEdit*>();
    ASSERT_NE(timing, nullptr);
    timing->selectAll();
    QTest::keyClicks(timing, "soon");
    QTest::keyClick(timing, Qt::Key_Return);
    settle(); // the table keeps the edit from the event loop
    // Text that is not a timing is refused, and the start keeps its earlier 13.5.
    EXPECT_EQ(vm().outputCues()[2].startTime, 13.5);

    dialogs.queueAnswer(tmp / "fixed.srt");
    click("saveOutputButton");
    // Both edits reach the file, and the cue the user did not touch is written as it was read.
    EXPECT_EQ(readFile(tmp / "fixed.srt"),
              "1\n00:00:01,000 --> 00:00:03,000\nGood evening.\n\n"
              "2\n00:00:04,000 --> 00:00:12,000\nFar too many words\nfor two lines.\n\n"
              "3\n00:00:13,500 --> 00:00:16,000\nGood night.\n");
    // Saving marks the output unmodified.
    EXPECT_FALSE(vm().isOutputModified());
}

// One way a file can fail to load: what the test puts in the folder, whether a drag is taken, and
// what the error bar must say.
struct ErrorCase {
    const char* name;
    const char* file; ///< created in the folder, unless it is the folder itself or missing
    const char* content;
    // Whether the input pane accepts the drop while dragging; here a file named .srt is taken and
    // fails while loading, while a folder or an .fcpxml file is refused.
    bool takenByDrag;
    const char* message;
};

// Gives Google Test the case name for messages instead of a dump of the struct's bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs the FixingTest setup once for each ErrorCase below.
class ErrorBarTest : public FixingTest, public ::testing::WithParamInterface<ErrorCase> {};

// Every failure shows in the tab, naming the file and the reason; a drop that cannot load is
// refused while it is dragged.
TEST_P(ErrorBarTest, ShowsWhereTheEyeIs) {
    const ErrorCase& c = GetParam();
    const fs::path file = tmp / c.file;
    // Cases with no content are either the missing file, which is left absent, or the folder.
    if (c.content != nullptr) {
        writeFile(file, std::string(c.content, std::char_traits<char>::length(c.content) +
                                                   (std::string_view(c.name) == "Binary" ? 4 : 0)));
    } else if (std::string_view(c.name) == "Folder") {
        fs::create_directory(file);
    }
    EXPECT_FALSE(get("errorBar").isVisible());
    if (std::string_view(c.name) == "Missing") {
        open(file); // an open dialog cannot choose it, but a recent-files entry can
    } else {
        // The returned flag tells whether the pane took the drop; settle then runs pending events
        // so that a taken drop is loaded before the check.
        EXPECT_EQ(drop(view->correctorView()->inputPane(), fileUrls({file})), c.takenByDrag);
        settle();
    }
    // Refused drops and loads that fail both end with the bar shown and its exact message.
    ASSERT_TRUE(get("errorBar").isVisible());
    EXPECT_EQ(get<QLabel>("errorBarText").text(), QString::fromUtf8(c.message));
    click("errorBarDismiss");
    EXPECT_FALSE(get("errorBar").isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ErrorBarTest,
    ::testing::Values(
        ErrorCase{"Missing", "gone.srt", nullptr, false,
                  "Could not open “gone.srt”: the file does not exist."},
        ErrorCase{"Folder", "season.srt", nullptr, false,
                  "Cannot open “season.srt”: it is a folder, not an .srt file."},
        ErrorCase{"Fcpxml", "Cut.fcpxml", "<fcpxml version=\"1.10\"/>", false,
                  "Cannot open “Cut.fcpxml” here: use the Extract from FCPXML tab for FCPXML "
                  "files."},
        ErrorCase{"Empty", "empty.srt", "", true, "“empty.srt” is empty."},
        ErrorCase{"Binary", "poster.srt", "\x89PNG\r\n\x1a\n", true,
                  "Could not open “poster.srt”: it is not a text file."},
        ErrorCase{"NoCues", "notes.srt", "Just some notes, no cues.\n", true,
                  "“notes.srt” contains no subtitles."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FixingTest, KeyboardAndLabelsWorkAsOnEveryDesktop) {
    writeFile(tmp / "film.srt", std::string(kCleanSrt));
    open(tmp / "film.srt");
    // Return presses the focused button.
    auto& process = get<QPushButton>("processButton");
    process.setFocus();
    QTest::keyClick(&process, Qt::Key_Return);
    // Return on the focused Process button ran the correction: this file gives two rows.
    EXPECT_EQ(output().model()->rowCount(), 2);

    // A click on "Time Offset:" ticks the box in front of it, and again unticks it.
    auto& useOffset = get<QCheckBox>("useOffsetCheck");
    ASSERT_FALSE(useOffset.isChecked());
    // The label is tied to the check box, so clicking it toggles the box and the view model's flag
    // with it.
    QTest::mouseClick(&get("timeOffsetLabel"), Qt::LeftButton);
    EXPECT_TRUE(useOffset.isChecked());
    EXPECT_TRUE(vm().useOffset());
    QTest::mouseClick(&get("timeOffsetLabel"), Qt::LeftButton);
    EXPECT_FALSE(vm().useOffset());

    // The input pane scrolls with the keyboard: End, then Home.
    auto* input = view->correctorView()->inputPane()->editor();
    // A 60-pixel-high editor cannot show the whole file, so there is something to scroll.
    input->resize(input->width(), 60);
    settle();
    QTest::keyClick(input, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End moves to the last line, scrolling it into view.
    EXPECT_GT(input->firstVisibleLine(), 0);
    QTest::keyClick(input, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(input->firstVisibleLine(), 0);
}

TEST_F(FixingTest, OffsetTakesATimecodeAtTheTargetRateAndShowsWhatItUnderstood) {
    // Ticks the offset box, which starts unticked in each fresh fixture.
    click("useOffsetCheck");
    auto& field = get<QLineEdit>("timeOffsetField");
    // Selects all before typing, so each case replaces the previous text instead of adding to it.
    const auto type = [&](const char* text) {
        QTest::mouseClick(&field, Qt::LeftButton);
        field.selectAll();
        QTest::keyClicks(&field, QString::fromUtf8(text));
        QTest::keyClick(&field, Qt::Key_Return);
    };
    struct Case {
        const char* typed;
        FrameRate::Case target;
        double seconds; // what the workflow holds afterwards
        const char* understood;
    };
    // 01:00:00:00 is one hour, 3600 s; -00:00:01:12 at 24 fps is -(1 + 12/24) = -1.5 s; 30 frames
    // at 25 fps is no valid frame count, so the offset keeps the previous -1.5; a bare 90 is
    // seconds, shown back as 00:01:30:00.
    const Case cases[] = {
        {"01:00:00:00", FrameRate::fps25, 3600, "= 01:00:00:00"},
        {"-00:00:01:12", FrameRate::fps24, -1.5, "= -00:00:01:12"},
        {"00:00:01:30", FrameRate::fps25, -1.5, ""}, // 30 frames at 25 fps: refused
        {"90", FrameRate::fps25, 90, "= 00:01:30:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The rate is set before typing, since a timecode's frames are counted at the target rate.
        vm().setTargetFPS(c.target);
        type(c.typed);
        EXPECT_DOUBLE_EQ(vm().timeOffset(), c.seconds);
        // The label is not checked for the refused entry.
        if (std::string_view(c.typed) != "00:00:01:30") {
            EXPECT_EQ(get<QLabel>("timeOffsetUnderstood").text(), QString::fromUtf8(c.understood));
        }
    }
}

TEST_F(FixingTest, ProfilePickerShowsTheLimitsItChecks) {
    auto& picker = get<QComboBox>("profilePicker");
    // At least three profiles, since item 2 is read below.
    ASSERT_GE(picker.count(), 3);
    EXPECT_EQ(picker.currentText(), "Standard");
    picker.setFocus();
    QTest::keyClick(&picker, Qt::Key_Down);
    // One Down from Standard picks DCP, and the view model holds its id.
    EXPECT_EQ(picker.currentText(), "DCP");
    EXPECT_EQ(vm().profile().id, "dcp");
    EXPECT_TRUE(picker.toolTip().contains(QString::fromStdString(QCProfile::dcp().limitsText())));
    // The first line of item 2's tooltip is the profile name.
    EXPECT_EQ(picker.itemData(2, Qt::ToolTipRole).toString().section('\n', 0, 0), "Streaming");

    // An edit is held to the chosen profile: 2 frames of gap at 25 fps under DCP.
    writeFile(tmp / "gap.srt", "1\n00:00:05,000 --> 00:00:07,000\nOne\n\n"
                               "2\n00:00:08,000 --> 00:00:10,000\nTwo\n");
    open(tmp / "gap.srt");
    click("processButton");
    Subtitle second = vm().outputCues()[1];
    // The first cue ends at 7.00, so a start of 7.04 leaves a 0.04 s gap, one frame at 25 fps.
    second.startTime = 7.04; // one frame after the first cue
    // editCue checks the edited cue at once, against the DCP profile chosen above.
    vm().editCue(1, second);
    ASSERT_FALSE(vm().report().empty());
    // The last finding in the report names the gap to cue #1.
    EXPECT_EQ(vm().report().back().warning.message(), "Gap to #1 under one frame");
}

TEST_F(FixingTest, ReportFiltersSearchesCopiesAndExports) {
    open(testData("three_warnings.srt"));
    click("processButton");
    click("warningCountButton");
    QCReportPanel& report = *view->correctorView()->reportPanel();
    QTableView& rows = *report.table();
    ASSERT_EQ(rows.model()->rowCount(), 3);

    auto& search = get<QLineEdit>("reportSearch");
    QTest::mouseClick(&search, Qt::LeftButton);
    QTest::keyClicks(&search, "duration");
    // The search narrows the table, and the count shows how many of all findings remain.
    EXPECT_EQ(rows.model()->rowCount(), 2);
    EXPECT_EQ(get<QLabel>("reportCount").text(), "2 of 3 findings");
    search.clear();
    QTest::keyClicks(&search, "#2");
    ASSERT_EQ(rows.model()->rowCount(), 1);
    // The first column shows the cue number as #2.
    EXPECT_EQ(rows.model()->index(0, 0).data().toString(), "#2");
    search.clear();

    auto& severity = get<QComboBox>("severityFilter");
    severity.setFocus();
    QTest::keyClick(&severity, Qt::Key_Down); // Critical: this file has none
    ASSERT_EQ(severity.currentText(), "Critical");
    EXPECT_EQ(rows.model()->rowCount(), 0);
    QTest::keyClick(&severity, Qt::Key_Down); // Warnings
    EXPECT_EQ(rows.model()->rowCount(), 3);
    QTest::keyClick(&severity, Qt::Key_Up);
    QTest::keyClick(&severity, Qt::Key_Up); // All
    auto& kind = get<QComboBox>("kindFilter");
    kind.setCurrentText("Duration");
    EXPECT_EQ(rows.model()->rowCount(), 2);
    kind.setCurrentIndex(0);

    rows.selectRow(0);
    // Copied text is the cue number and the message, separated by a tab.
    EXPECT_EQ(report.selectedText(), "#2\tStart shifted to clear overlap with #1");

    dialogs.queueAnswer(tmp / "report.csv");
    click("exportReportButton");
    // The proposed export name is the input's name plus _qc.csv.
    EXPECT_EQ(dialogs.calls().back().proposedName, "three_warnings_qc.csv");
    const std::string csv = readFile(tmp / "report.csv");
    // A header row, every field double-quoted, rows ended by CR LF.
    EXPECT_TRUE(
        csv.starts_with("\xEF\xBB\xBF\"Cue\",\"Input cue\",\"Severity\",\"Kind\",\"Message\"\r\n"));
    EXPECT_NE(csv.find("\"2\",\"2\",\"Warning\",\"Overlap and gap\","
                       "\"Start shifted to clear overlap with #1\"\r\n"),
              std::string::npos);

    // Answering with an .html file gives an HTML report.
    dialogs.queueAnswer(tmp / "report.html");
    click("exportReportButton");
    const std::string html = readFile(tmp / "report.html");
    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
    EXPECT_NE(html.find("<td class=\"m\">Start shifted to clear overlap with #1</td>"),
              std::string::npos);
    EXPECT_EQ(html.find("http"), std::string::npos); // nothing fetched from anywhere
}

} // namespace
} // namespace subrook::test
