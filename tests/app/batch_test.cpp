#include "app/batch_view.h"
#include "app/content_view.h"
#include "app/elided_label.h"
#include "app/preview_pane.h"
#include "app/srt_corrector_view.h"
#include "app/vantrel_app.h"
#include "app_test_support.h"
#include "support/decoder_gate.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gmock/gmock.h>

namespace subrook::test {
namespace {

class BatchTest : public ::testing::Test {
protected:
    BatchTest() : vm(dialogs) {
        view = std::make_unique<SRTCorrectorView>(vm);
        view->resize(1000, 700);
        view->show();
    }

    template <typename T = QWidget> T& get(const char* name) { return child<T>(view.get(), name); }
    void click(const char* name) { QTest::mouseClick(&get<QAbstractButton>(name), Qt::LeftButton); }
    QTableView& table() { return get<QTableView>("batchTable"); }
    QString cell(int row, int column) {
        return table().model()->index(row, column).data().toString();
    }
    QString state(int row) { return cell(row, BatchRowsModel::stateColumn); }
    bool finished() {
        return QTest::qWaitFor([this] { return view->batch().isFinished(); }, 10000);
    }
    void doubleClickRow(int row) {
        const QRect rect = table().visualRect(table().model()->index(row, 0));
        // As the window system delivers a double click to a widget: press and release, then
        // the second press as a double click, and its release.
        QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(table().viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseRelease(table().viewport(), Qt::LeftButton, {}, rect.center());
    }

    TempDir tmp;
    ScriptedFileDialogs dialogs;
    SRTViewModel vm;
    std::unique_ptr<SRTCorrectorView> view;
};

// How the user stops the batch: the Cancel button, or Escape as for any long task.
enum class Cancelling { button, escapeKey };

class CancelTest : public BatchTest, public ::testing::WithParamInterface<Cancelling> {};

TEST_P(CancelTest, CancelLandsMidBatchAndTheRestSaysCancelledWithNoOutput) {
    const fs::path season = tmp / "Season";
    fs::create_directories(season);
    writeFile(tmp / "a.srt", kCleanSrt);
    writeFile(tmp / "b.srt", kCleanSrt);
    for (int i = 1; i <= 6; ++i) {
        writeFile(season / ("E0" + std::to_string(i) + ".srt"), kCleanSrt);
    }
    writeFile(season / "cover.jpg", "not a subtitle");

    // The season's files wait at a gate once they are being read: the cancel lands while two of
    // them are in flight and four are still waiting.
    DecoderGate gate;
    const SRTViewModel::Decoder decoder =
        gate.decoder([&](const fs::path& file) { return file.parent_path() == season; });
    view->batch().setDecoder(decoder);
    view->batch().setJobs(2);

    ASSERT_TRUE(drop(&get("inputPane"), fileUrls({tmp / "a.srt", tmp / "b.srt", season})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return table().model()->rowCount() == 8; }, 10000));
    EXPECT_TRUE(view->isBatchShown());
    EXPECT_FALSE(get("inputPane").isVisible());
    EXPECT_EQ(cell(0, BatchRowsModel::fileColumn), "a.srt");
    EXPECT_EQ(cell(7, BatchRowsModel::fileColumn), "E06.srt");
    EXPECT_EQ(state(3), "Waiting");
    EXPECT_EQ(get<QPushButton>("batchStartButton").text(), "Correct 8 Files");
    EXPECT_FALSE(get<QPushButton>("batchCancelButton").isEnabled());

    click("batchStartButton");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return gate.held() == 2 && state(0) == "Corrected" && state(1) == "Corrected" &&
                   state(2) == "Working…" && state(3) == "Working…";
        },
        10000));
    EXPECT_FALSE(get<QPushButton>("batchStartButton").isEnabled());
    if (GetParam() == Cancelling::button) {
        click("batchCancelButton");
    } else {
        // Shortcuts go to the active window's focused widget, as the user's key press does.
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        table().setFocus();
        QTest::keyClick(&table(), Qt::Key_Escape);
    }
    gate.open();
    ASSERT_TRUE(finished());

    for (int row = 2; row < 8; ++row) {
        EXPECT_EQ(state(row), "Cancelled") << "row " << row;
        EXPECT_EQ(cell(row, BatchRowsModel::resultColumn), "Not saved");
    }
    EXPECT_EQ(gate.held(), 2) << "no file may start after the cancel";
    EXPECT_EQ(listFolder(season),
              (std::vector<std::string>{"E01.srt", "E02.srt", "E03.srt", "E04.srt", "E05.srt",
                                        "E06.srt", "cover.jpg"}));
    EXPECT_TRUE(fs::exists(tmp / "a_corrected.srt"));
    EXPECT_TRUE(fs::exists(tmp / "b_corrected.srt"));
    EXPECT_EQ(get<QLabel>("batchSummary").text(),
              "8 files · 2 corrected · 0 failed · 6 cancelled · 0 warnings");
    EXPECT_EQ(get<QProgressBar>("batchProgress").value(), 8);
    EXPECT_TRUE(get<QPushButton>("batchStartButton").isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Batch, CancelTest,
                         ::testing::Values(Cancelling::button, Cancelling::escapeKey),
                         [](const auto& info) {
                             return info.param == Cancelling::button ? "CancelButton" : "EscapeKey";
                         });

TEST_F(BatchTest, OpenedFilesAreCorrectedWithTheTabsSettingsIntoAFolder) {
    // The second cue starts before the first ends: the correction repairs it and says so. The
    // cues are numbered from 11, as a reel's second part often is.
    writeFile(tmp / "good.srt", "11\n00:00:01,000 --> 00:00:05,000\nHello there\n\n"
                                "12\n00:00:04,000 --> 00:00:06,000\nSee you soon\n");
    writeFile(tmp / "binary.srt", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    writeFile(tmp / "empty.srt", "");
    const fs::path delivery = tmp / "Delivery";

    // The offset is set in the tab, as for one file; the batch applies it to every file.
    click("useOffsetCheck");
    auto& offset = get<QLineEdit>("timeOffsetField");
    offset.setFocus();
    QTest::keyClick(&offset, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&offset, "10");
    QTest::keyClick(&offset, Qt::Key_Return);
    ASSERT_EQ(vm.timeOffset(), 10.0);

    dialogs.queueFilesAnswer({tmp / "good.srt", tmp / "binary.srt", tmp / "empty.srt"});
    click("openSrtButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return table().model()->rowCount() == 3; }, 10000));
    dialogs.queueAnswer(delivery);
    click("batchChooseFolderButton");
    EXPECT_EQ(get<QLabel>("batchDestination").text(), toQString(delivery));
    click("batchStartButton");
    ASSERT_TRUE(finished());

    EXPECT_EQ(state(0), "Corrected");
    EXPECT_EQ(state(1), "Failed");
    EXPECT_EQ(state(2), "Failed");
    EXPECT_EQ(cell(1, BatchRowsModel::resultColumn),
              "Could not open “binary.srt”: it is not a text file.");
    EXPECT_EQ(cell(2, BatchRowsModel::resultColumn), "“empty.srt” is empty.");
    EXPECT_THAT(readFile(delivery / "good_corrected.srt"),
                ::testing::HasSubstr("00:00:11,000 --> 00:00:15,000"));
    EXPECT_EQ(listFolder(delivery), std::vector<std::string>{"good_corrected.srt"});
    EXPECT_FALSE(fs::exists(tmp / "good_corrected.srt"));
    const std::size_t warnings = view->batch().rows()[0].report.size();
    ASSERT_GT(warnings, 0U);
    EXPECT_THAT(get<QLabel>("batchSummary").text().toStdString(),
                ::testing::StartsWith("3 files · 1 corrected · 2 failed · "));

    // A failed file has no report; a corrected one opens its own, beside the list.
    doubleClickRow(1);
    EXPECT_EQ(view->batchView()->reportSheet(), nullptr);
    QTest::qWait(QApplication::doubleClickInterval() + 50); // two clicks, not a triple one
    doubleClickRow(0);
    BatchReportSheet* report = view->batchView()->reportSheet();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isVisible());
    EXPECT_FALSE(report->isModal());
    EXPECT_TRUE(report->windowTitle().contains("good.srt"));
    ASSERT_EQ(static_cast<std::size_t>(report->table()->model()->rowCount()), warnings);
    // Numbered as the saved file numbers its cues (1, 2), the input's own numbers (11, 12)
    // alongside.
    const QAbstractItemModel& findings = *report->table()->model();
    for (int row = 0; row < findings.rowCount(); ++row) {
        const QString cue = findings.index(row, BatchReportModel::cueColumn).data().toString();
        EXPECT_TRUE(cue == "#1" || cue == "#2") << cue.toStdString();
        EXPECT_EQ(findings.index(row, BatchReportModel::inputColumn).data().toString(),
                  "in #1" + cue.mid(1));
    }

    // The corrected file opened on its own shows what was saved, to be fixed by hand; the
    // tab's offset has changed since, and the batch's is the one that made the file.
    get<QLineEdit>("timeOffsetField").setText("3");
    emit get<QLineEdit>("timeOffsetField").editingFinished();
    click("batchOpenButton");
    EXPECT_FALSE(view->isBatchShown());
    EXPECT_TRUE(get("inputPane").isVisible());
    EXPECT_EQ(vm.inputURL(), tmp / "good.srt");
    EXPECT_EQ(vm.timeOffset(), 10.0);
    EXPECT_EQ(vm.outputText(), readFile(delivery / "good_corrected.srt"));
    EXPECT_EQ(vm.report().size(), warnings);

    // A failed one shows why, where the eye is.
    click("showBatchButton");
    ASSERT_TRUE(view->isBatchShown());
    table().selectRow(1);
    click("batchOpenButton");
    EXPECT_TRUE(get("errorBar").isVisible());
    EXPECT_EQ(vm.errorMessage(), "Could not open “binary.srt”: it is not a text file.");
}

TEST_F(BatchTest, SeveralFilesDroppedMakeABatchInsteadOfLoadingTheFirst) {
    writeFile(tmp / "notes.txt", "not a subtitle");
    writeFile(tmp / "second.srt", kCleanSrt);
    ASSERT_TRUE(drop(&get("inputPane"), fileUrls({tmp / "notes.txt", tmp / "second.srt"})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return table().model()->rowCount() == 2; }, 10000));
    EXPECT_TRUE(vm.inputText().empty()) << "the single file's view is left as it was";
    click("batchStartButton");
    ASSERT_TRUE(finished());
    EXPECT_EQ(state(0), "Failed");
    EXPECT_EQ(cell(0, BatchRowsModel::resultColumn),
              "Cannot open “notes.txt”: only .srt files can be opened here.");
    EXPECT_EQ(state(1), "Corrected");
}

TEST_F(BatchTest, ADropOntoTheListReplacesItAndOneOpenedFileShowsItsPanes) {
    for (const char* folder : {"S01", "S02"}) {
        fs::create_directories(tmp / folder);
        writeFile(tmp / folder / "E01.srt", kCleanSrt);
        writeFile(tmp / folder / "E02.srt", kCleanSrt);
    }
    writeFile(tmp / "S02" / "E03.srt", kCleanSrt);
    ASSERT_TRUE(drop(&get("inputPane"), fileUrls({tmp / "S01"})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return table().model()->rowCount() == 2; }, 10000));

    ASSERT_TRUE(drop(view->batchView(), fileUrls({tmp / "S02"})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return table().model()->rowCount() == 3; }, 10000));
    EXPECT_EQ(view->batch().rows()[0].source, tmp / "S02" / "E01.srt");

    dialogs.queueFilesAnswer({tmp / "S01" / "E02.srt"});
    click("openSrtButton");
    EXPECT_FALSE(view->isBatchShown());
    EXPECT_TRUE(get("inputPane").isVisible());
    EXPECT_EQ(vm.inputURL(), tmp / "S01" / "E02.srt");

    // The list is kept, one click away, and the way back from it too.
    EXPECT_EQ(get<QPushButton>("showBatchButton").text(), "Batch: 3 files");
    click("showBatchButton");
    EXPECT_TRUE(view->isBatchShown());
    EXPECT_EQ(table().model()->rowCount(), 3);
    click("batchBackButton");
    EXPECT_FALSE(view->isBatchShown());
}

TEST_F(BatchTest, DragsWithNothingToCorrectAreRefusedAsTheyArrive) {
    writeFile(tmp / "a.fcpxml", "<fcpxml/>");
    writeFile(tmp / "b.fcpxml", "<fcpxml/>");
    EXPECT_FALSE(dragEnter(&get("inputPane"), fileUrls({tmp / "a.fcpxml", tmp / "b.fcpxml"})));
    EXPECT_FALSE(view->isBatchShown());
    EXPECT_THAT(vm.errorMessage(), ::testing::HasSubstr("a.fcpxml"));
}

// The header's status line spoke of the file loaded before the batch while the batch's list
// was up; it follows what the tab shows.
TEST(BatchWindowTest, TheHeaderStatusSpeaksOfTheBatchWhileItsListIsShown) {
    TempDir tmp;
    for (const char* name : {"E01.srt", "E02.srt"}) {
        writeFile(tmp / name, kCleanSrt);
    }
    VantrelApp app([](QWidget*) { return std::make_unique<ScriptedFileDialogs>(); });
    app.start({});
    AppWindow* window = app.windows().front();
    SRTCorrectorView* corrector = window->content()->correctorView();
    const ElidedLabel& status = child<ElidedLabel>(window, "statusLabel");

    window->content()->viewModel().handleDrop(tmp / "E01.srt");
    const QString single = status.text();
    ASSERT_FALSE(single.isEmpty());

    corrector->openBatch({tmp.path()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return corrector->batch().rows().size() == 2; }, 10000));
    EXPECT_EQ(status.text(), "");
    QTest::mouseClick(&child<QPushButton>(window, "batchStartButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return corrector->batch().isFinished(); }, 10000));
    EXPECT_THAT(status.text().toStdString(),
                ::testing::StartsWith("2 files · 2 corrected · 0 failed"));

    QTest::mouseClick(&child<QPushButton>(window, "batchBackButton"), Qt::LeftButton);
    EXPECT_EQ(status.text(), single);
}

TEST(BatchWindowTest, ClosingMidBatchAsksThenStopsItWithoutAHalfDoneFile) {
    TempDir tmp;
    for (const char* name : {"E01.srt", "E02.srt", "E03.srt"}) {
        writeFile(tmp / name, kCleanSrt);
    }
    // The first file waits at a gate once it is being read: the close lands while it is in
    // flight.
    DecoderGate gate;
    const SRTViewModel::Decoder decoder = gate.decoder([](const fs::path&) { return true; });

    VantrelApp app([](QWidget*) { return std::make_unique<ScriptedFileDialogs>(); });
    app.start({});
    QPointer<AppWindow> window = app.windows().front();
    SRTCorrectorView* corrector = window->content()->correctorView();
    corrector->batch().setDecoder(decoder);
    corrector->batch().setJobs(1);
    corrector->openBatch({tmp.path()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return corrector->batch().rows().size() == 3; }, 10000));
    QTest::mouseClick(&child<QPushButton>(window, "batchStartButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.held() == 1; }, 10000));

    int asked = 0;
    window->setStopBatchQuestion([&](AppWindow&) { return ++asked > 1; });
    EXPECT_FALSE(window->close()) << "the first answer keeps the batch running";
    EXPECT_TRUE(corrector->batch().isRunning());
    EXPECT_TRUE(window->close());
    EXPECT_EQ(asked, 2);
    gate.open();
    settle(); // the window goes, once its batch has ended
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(listFolder(tmp.path()), (std::vector<std::string>{"E01.srt", "E02.srt", "E03.srt"}));
}

} // namespace
} // namespace subrook::test
