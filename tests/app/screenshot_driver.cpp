// Drives the real window over the example files and saves pictures of its states, for
// scripts/screenshots. Not a test: it asserts nothing, it only shows.

#include "app/batch_view.h"
#include "app/content_view.h"
#include "app/cue_table.h"
#include "app/dci_info_button.h"
#include "app/fcpxml_extractor_view.h"
#include "app/preview_pane.h"
#include "app/qt_convert.h"
#include "app/srt_corrector_view.h"
#include "app/text_view.h"
#include "app/vantrel_app.h"
#include "workflows/file_dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using subrook::AppWindow;
using subrook::ScriptedFileDialogs;

// Lets the X server draw what was shown, then returns.
void letItPaint() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(60);
    }
}

// The screen area of `window` (frame included), so sheets and popups over it are in the picture.
bool saveScreen(const QWidget& window, const QString& path, int extraHeight = 0) {
    letItPaint();
    QRect area = window.frameGeometry();
    area.setHeight(area.height() + extraHeight);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(),
                                                                      area.width(), area.height());
    const bool ok = shot.save(path);
    QTextStream(stdout) << (ok ? "saved " : "FAILED ") << path << '\n';
    return ok;
}

template <typename T> T& find(const QObject* root, const char* name) {
    T* found = root->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        QTextStream(stderr) << "no widget named " << name << '\n';
        std::exit(2);
    }
    return *found;
}

// Tabs through every control of `window` as a keyboard user would and pictures each one with
// the focus on it, side by side in one sheet, so a missing focus ring shows at a glance.
bool saveFocusSheet(QWidget& window, const QString& path) {
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        QTextStream(stderr) << "the window never became active\n";
    }
    window.setFocus(Qt::OtherFocusReason);
    letItPaint();
    QList<QPixmap> shots;
    QStringList names;
    QWidget* first = nullptr;
    for (int i = 0; i < 80; ++i) {
        QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget()
                                                               : &window,
                        Qt::Key_Tab);
        QCoreApplication::processEvents();
        QWidget* focused = QApplication::focusWidget();
        if (focused == nullptr || focused == first) {
            break;
        }
        if (first == nullptr) {
            first = focused;
        }
        QTest::qWait(30);
        const QRect area = QRect(focused->mapTo(&window, QPoint(0, 0)), focused->size())
                               .adjusted(-6, -6, 6, 6)
                               .intersected(window.rect());
        // Twice the size, pixel for pixel, so that a one-pixel ring can be seen.
        QPixmap shot = window.grab(area);
        shot = shot.scaled(shot.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (shot.width() > 440 || shot.height() > 180) {
            shot = shot.scaled(QSize(440, 180), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        shots.append(shot);
        names.append(focused->objectName().isEmpty()
                         ? QString::fromLatin1(focused->metaObject()->className())
                         : focused->objectName());
    }
    constexpr int kColumns = 4;
    const int rows = (static_cast<int>(shots.size()) + kColumns - 1) / kColumns;
    QPixmap sheet(kColumns * 450, std::max(1, rows) * 205);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int i = 0; i < shots.size(); ++i) {
        const QPoint at((i % kColumns) * 450 + 5, (i / kColumns) * 205 + 5);
        painter.drawPixmap(at, shots[i]);
        painter.setPen(Qt::black);
        painter.drawText(QRect(at.x(), at.y() + 182, 440, 16), Qt::AlignLeft, names[i]);
    }
    painter.end();
    const bool ok = sheet.save(path);
    QTextStream(stdout) << (ok ? "saved " : "FAILED ") << path << '\n';
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Subrook"));
    QStringList args = QApplication::arguments();
    // --scaled: only the window after a run, for a picture at a large scale factor.
    const bool scaledOnly = args.removeAll(QStringLiteral("--scaled")) > 0;
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: subrook_screenshots [--scaled] EXAMPLES_DIR OUTPUT_DIR\n";
        return 2;
    }
    const QDir examples(args[1]);
    const QDir out(args[2]);
    // The pictures show the defaults, never the settings of whoever runs the script.
    QTemporaryDir settings;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QDir().mkpath(out.path());

    std::vector<ScriptedFileDialogs*> dialogs;
    subrook::VantrelApp app([&dialogs](QWidget*) {
        auto scripted = std::make_unique<ScriptedFileDialogs>();
        dialogs.push_back(scripted.get());
        return scripted;
    });
    app.start({});
    AppWindow* window = app.windows().front();
    window->move(40, 30);
    if (!scaledOnly) {
        window->resize(1120, 780);
    }
    if (!QTest::qWaitForWindowExposed(window)) {
        QTextStream(stderr) << "the window was never shown\n";
        return 1;
    }
    subrook::ContentView* content = window->content();
    if (scaledOnly) {
        // As large as the screen allows, as a user at this scale would have it (the virtual
        // display has no window manager to maximise it).
        window->setGeometry(window->screen()->availableGeometry());
        dialogs.front()->queueAnswer(subrook::toPath(
            examples.filePath(QStringLiteral("malformed_legacy_windows-1252.srt"))));
        QTest::mouseClick(&find<QPushButton>(content, "openSrtButton"), Qt::LeftButton);
        QTest::mouseClick(&find<QPushButton>(content, "processButton"), Qt::LeftButton);
        content->setShowWarnings(true);
        const QString name = QStringLiteral("8-scale-%1.png").arg(qgetenv("QT_SCALE_FACTOR"));
        bool ok = saveScreen(*window, out.filePath(name));
        // The extractor tab at the same scale.
        content->setSelectedTab(1);
        dialogs.front()->queueAnswer(
            subrook::toPath(examples.filePath(QStringLiteral("event_export.fcpxml"))));
        QTest::mouseClick(&find<QPushButton>(content->extractorView(), "openFcpxmlButton"),
                          Qt::LeftButton);
        ok &= saveScreen(*window,
                         out.filePath(QStringLiteral("8-scale-%1-extract.png")
                                          .arg(QString::fromLatin1(qgetenv("QT_SCALE_FACTOR")))));
        // A finished batch at the same scale: three copies of the example. The output of the
        // run above is let go without the question.
        content->setSelectedTab(0);
        window->setUnsavedQuestion([](AppWindow&) { return AppWindow::Unsaved::discard; });
        QTemporaryDir season;
        std::vector<std::filesystem::path> episodes;
        for (int i = 1; i <= 3; ++i) {
            const QString name = season.filePath(QStringLiteral("Episode %1.srt").arg(i));
            QFile::copy(examples.filePath(QStringLiteral("malformed_legacy_windows-1252.srt")),
                        name);
            episodes.push_back(subrook::toPath(name));
        }
        dialogs.front()->queueFilesAnswer(episodes);
        QTest::mouseClick(&find<QPushButton>(content, "openSrtButton"), Qt::LeftButton);
        subrook::SRTCorrectorView* corrector = content->correctorView();
        ok &= QTest::qWaitFor([&] { return corrector->batch().rows().size() == episodes.size(); });
        QTest::mouseClick(&find<QPushButton>(content, "batchStartButton"), Qt::LeftButton);
        ok &= QTest::qWaitFor([&] { return corrector->batch().isFinished(); }, 20000);
        ok &= saveScreen(*window,
                         out.filePath(QStringLiteral("8-scale-%1-batch.png")
                                          .arg(QString::fromLatin1(qgetenv("QT_SCALE_FACTOR")))));
        window->close();
        return ok ? 0 : 1;
    }
    bool ok = saveScreen(*window, out.filePath(QStringLiteral("0-new-window.png")));

    // Correct SRT: open the legacy example, reflow for DCI Flat, run.
    dialogs.front()->queueAnswer(
        subrook::toPath(examples.filePath(QStringLiteral("malformed_legacy_windows-1252.srt"))));
    QTest::mouseClick(&find<QPushButton>(content, "openSrtButton"), Qt::LeftButton);
    find<QComboBox>(content, "dciPicker").setCurrentIndex(2);
    QTest::mouseClick(&find<QPushButton>(content, "processButton"), Qt::LeftButton);
    ok &= saveScreen(*window, out.filePath(QStringLiteral("1-correct-srt.png")));

    // Part of the input selected with the mouse, as for copying a cue's original wording.
    {
        subrook::TextView* input = content->correctorView()->inputPane()->editor();
        const int line = input->fontMetrics().lineSpacing();
        QTest::mousePress(input->viewport(), Qt::LeftButton, {}, QPoint(12, 8 + line * 14 + 4));
        QTest::mouseMove(input->viewport(), QPoint(300, 8 + line * 15 + 4));
        QTest::mouseRelease(input->viewport(), Qt::LeftButton, {}, QPoint(300, 8 + line * 15 + 4));
        ok &= saveScreen(*window, out.filePath(QStringLiteral("16-input-selection.png")));
        input->setSelection(0, 0);
    }

    QTest::mouseClick(&find<QPushButton>(content, "warningCountButton"), Qt::LeftButton);
    ok &= saveScreen(*window, out.filePath(QStringLiteral("2-qc-report.png")));
    ok &= saveFocusSheet(*window, out.filePath(QStringLiteral("13-focus-rings.png")));

    // The cue the reflow cut: its full text back in the editor, rewritten by hand.
    subrook::CueTablePane* output = content->correctorView()->outputPane();
    for (int row = 0; row < output->model()->rowCount(); ++row) {
        if (content->viewModel().originalLinesOfCut(static_cast<std::size_t>(row)) != nullptr) {
            content->correctorView()->showCue(row);
            break;
        }
    }
    ok &= saveScreen(*window, out.filePath(QStringLiteral("6-cut-cue.png")));
    QTest::mouseClick(&find<QPushButton>(content, "restoreFullTextButton"), Qt::LeftButton);
    if (auto* editor = output->table()->findChild<QPlainTextEdit*>()) {
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // Typed keys are ASCII only in Qt Test; the accented letters go in as a paste would.
        editor->insertPlainText(QStringLiteral("Écoute et regarde : il n'a jamais vu"));
        QTest::keyClick(editor, Qt::Key_Return);
        editor->insertPlainText(QStringLiteral("la mer, ni les forêts du Nord."));
        ok &= saveScreen(*window, out.filePath(QStringLiteral("7-editing-cue.png")));
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
    }
    ok &= saveScreen(*window, out.filePath(QStringLiteral("7-edited-cue.png")));
    content->setShowWarnings(false);

    // A file that went missing since it was listed.
    window->setUnsavedQuestion([](AppWindow&) { return AppWindow::Unsaved::discard; });
    content->viewModel().handleDrop(
        subrook::toPath(examples.filePath(QStringLiteral("moved-away.srt"))));
    ok &= saveScreen(*window, out.filePath(QStringLiteral("9-error-bar.png")));
    content->viewModel().clearError();

    auto& info = find<subrook::DCIInfoButton>(content, "dciInfoButton");
    QTest::mouseClick(&info, Qt::LeftButton);
    ok &= saveScreen(*window, out.filePath(QStringLiteral("3-dci-popover.png")));
    info.setShowPopover(false);

    QTest::mouseClick(&find<QPushButton>(content, "aboutButton"), Qt::LeftButton);
    ok &= saveScreen(*window, out.filePath(QStringLiteral("4-about.png")));
    content->setShowAbout(false);

    // A short Russian file in windows-1251: what detection made of it, the language list open
    // beside the encoding, and the text read again as Cyrillic.
    QTemporaryDir legacy;
    const QString russian = legacy.filePath(QStringLiteral("short_ru.srt"));
    {
        QFile file(russian);
        file.open(QIODevice::WriteOnly);
        file.write("1\n00:00:01,000 --> 00:00:03,000\n"
                   "\xC4\xEE\xE1\xF0\xEE\xE5 \xF3\xF2\xF0\xEE!\n\n"
                   "2\n00:00:04,000 --> 00:00:06,000\n"
                   "\xCA\xE0\xEA \xE4\xE5\xEB\xE0?\n");
    }
    dialogs.front()->queueAnswer(subrook::toPath(russian));
    QTest::mouseClick(&find<QPushButton>(content, "openSrtButton"), Qt::LeftButton);
    ok &= saveScreen(*window, out.filePath(QStringLiteral("10-encoding-detected.png")));
    auto& redecode = find<QComboBox>(content, "redecodePicker");
    QTest::mouseClick(&redecode, Qt::LeftButton);
    ok &= saveScreen(*window, out.filePath(QStringLiteral("11-redecode-picker.png")));
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QAbstractItemView* languages = redecode.view();
    const QModelIndex cyrillic =
        languages->model()->index(redecode.findText(QStringLiteral("Cyrillic")), 0);
    QTest::mouseClick(languages->viewport(), Qt::LeftButton, {},
                      languages->visualRect(cyrillic).center());
    ok &= saveScreen(*window, out.filePath(QStringLiteral("12-redecoded-cyrillic.png")));

    // The smallest window, the frame-rate row on: every picker and label whole.
    const QSize before = window->size();
    QTest::mouseClick(&find<QCheckBox>(content, "fpsConversionCheck"), Qt::LeftButton);
    window->resize(window->minimumSize());
    ok &= saveScreen(*window, out.filePath(QStringLiteral("14-minimum-size.png")));
    QTest::mouseClick(&find<QCheckBox>(content, "fpsConversionCheck"), Qt::LeftButton);
    window->resize(before);

    // A batch: a season chosen in the Open dialog, one file of it not a subtitle file at all,
    // corrected with the tab's settings; then one corrected file's QC report.
    QTemporaryDir season;
    std::vector<std::filesystem::path> episodes;
    const QString example = examples.filePath(QStringLiteral("malformed_legacy_windows-1252.srt"));
    for (int i = 1; i <= 8; ++i) {
        const QString name =
            season.filePath(QStringLiteral("Episode %1.srt").arg(i, 2, 10, QLatin1Char('0')));
        if (i == 5) {
            QFile file(name);
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
        } else {
            QFile::copy(example, name);
        }
        episodes.push_back(subrook::toPath(name));
    }
    dialogs.front()->queueFilesAnswer(episodes);
    QTest::mouseClick(&find<QPushButton>(content, "openSrtButton"), Qt::LeftButton);
    subrook::SRTCorrectorView* corrector = content->correctorView();
    ok &= QTest::qWaitFor([&] { return corrector->batch().rows().size() == episodes.size(); });
    ok &= saveScreen(*window, out.filePath(QStringLiteral("17-batch-listed.png")));
    QTest::mouseClick(&find<QPushButton>(content, "batchStartButton"), Qt::LeftButton);
    ok &= QTest::qWaitFor([&] { return corrector->batch().isFinished(); }, 20000);
    auto& rows = find<QTableView>(content, "batchTable");
    rows.selectRow(1);
    ok &= saveScreen(*window, out.filePath(QStringLiteral("18-batch-finished.png")));
    corrector->batchView()->showReport(1);
    if (QWidget* report = corrector->batchView()->reportSheet()) {
        ok &= QTest::qWaitForWindowExposed(report);
        report->move(window->frameGeometry().right() - report->width() - 40,
                     window->frameGeometry().top() + 160);
        ok &= saveScreen(*window, out.filePath(QStringLiteral("19-batch-qc-report.png")));
        report->close();
    }
    // One file of the batch opened on its own, the way back to the list beside Open.
    QTest::mouseClick(&find<QPushButton>(content, "batchOpenButton"), Qt::LeftButton);
    ok &= saveScreen(*window, out.filePath(QStringLiteral("20-batch-file-in-tab.png")));

    // Extract from FCPXML: open the event export.
    content->setSelectedTab(1);
    dialogs.front()->queueAnswer(
        subrook::toPath(examples.filePath(QStringLiteral("event_export.fcpxml"))));
    QTest::mouseClick(&find<QPushButton>(content->extractorView(), "openFcpxmlButton"),
                      Qt::LeftButton);
    ok &= saveScreen(*window, out.filePath(QStringLiteral("5-extract-fcpxml.png")));

    // Save All into a folder that holds one of the files already: the one question it asks.
    QTemporaryDir delivery;
    {
        QFile earlier(
            QDir(delivery.path())
                .filePath(subrook::toQString(
                    content->extractorView()->viewModel().projects().front().srtFilename())));
        earlier.open(QIODevice::WriteOnly);
        earlier.write("from an earlier run\n");
    }
    content->extractorView()->setQuestionPresenter([&](QMessageBox& question) {
        question.show();
        ok &= saveScreen(*window, out.filePath(QStringLiteral("15-replace-question.png")));
        QTest::mouseClick(question.button(QMessageBox::Cancel), Qt::LeftButton);
    });
    dialogs.front()->queueAnswer(subrook::toPath(delivery.path()));
    QTest::mouseClick(&find<QPushButton>(content->extractorView(), "saveAllButton"),
                      Qt::LeftButton);

    window->setUnsavedQuestion([](AppWindow&) { return AppWindow::Unsaved::discard; });
    window->close();
    return ok ? 0 : 1;
}
