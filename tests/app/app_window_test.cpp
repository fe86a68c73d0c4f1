#include "app/content_view.h"
#include "app/elided_label.h"
#include "app/fcpxml_extractor_view.h"
#include "app/feedback.h"
#include "app/preview_pane.h"
#include "app/segmented_control.h"
#include "app/srt_corrector_view.h"
#include "app/text_view.h"
#include "app/vantrel_app.h"
#include "app_test_support.h"
#include "workflows/batch_view_model.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace subrook::test {
namespace {

// The application with scripted panels; every window it opens is closed at the end.
class VantrelAppTest : public ::testing::Test {
protected:
    VantrelAppTest()
        : app([this](QWidget*) {
              auto dialogs = std::make_unique<ScriptedFileDialogs>();
              scripted.push_back(dialogs.get());
              return dialogs;
          }) {}
    ~VantrelAppTest() override {
        for (AppWindow* window : app.windows()) {
            window->setUnsavedQuestion([](AppWindow&) { return AppWindow::Unsaved::discard; });
            window->close();
        }
        settle();
    }

    QString status(AppWindow* window) { return child<ElidedLabel>(window, "statusLabel").text(); }

    TempDir tmp;
    std::vector<ScriptedFileDialogs*> scripted;
    VantrelApp app;
};

TEST_F(VantrelAppTest, LaunchOpensOneWindowThatFitsItsScreen) {
    app.start({});
    ASSERT_EQ(app.windows().size(), 1);
    AppWindow* window = app.windows().front();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(status(window), "Ready");
    EXPECT_EQ(window->newWindowAction()->text(), "New Window");
    EXPECT_EQ(window->newWindowAction()->shortcut(), QKeySequence(QKeySequence::New));
    EXPECT_EQ(window->closeWindowAction()->text(), "Close Window");
    EXPECT_EQ(window->quitAction()->text(), "Quit");

    // The test screen (800×600) is smaller than the content's 880×640: the window's minimum
    // gives way to the screen, and the content scrolls rather than being squeezed.
    const QSize available = window->screen()->availableGeometry().size();
    EXPECT_LE(window->minimumWidth(), available.width());
    EXPECT_LE(window->minimumHeight(), available.height());
    window->resize(200, 200);
    EXPECT_LE(window->width(), available.width());
    EXPECT_GE(window->content()->width(), window->content()->minimumSizeHint().width());
    EXPECT_GE(window->content()->height(), window->content()->minimumSizeHint().height());
    window->resize(2000, 1500);
    EXPECT_EQ(window->size(), QSize(2000, 1500));
    EXPECT_GE(window->content()->width(), 1900); // a large window is all content
}

TEST_F(VantrelAppTest, HelpMenuOffersFeedbackOnlyWithAnAddress) {
    const QString address = MakerInfo::feedbackAddress();
    const QString website = MakerInfo::website();
    MakerInfo::setAddresses(QString(), QString());
    AppWindow* without = app.newWindow();
    MakerInfo::setAddresses(QStringLiteral("help@makers.example.org"), QString());
    AppWindow* with = app.newWindow();
    MakerInfo::setAddresses(address, website);

    EXPECT_FALSE(child<QAction>(without, "feedbackAction").isVisible());
    QAction& feedback = child<QAction>(with, "feedbackAction");
    EXPECT_TRUE(feedback.isVisible());
    EXPECT_EQ(feedback.text(), "Send Feedback…");
    QList<QUrl> tried;
    with->content()->setUrlOpener([&tried](const QUrl& url) {
        tried.append(url);
        return true;
    });
    feedback.trigger();
    ASSERT_EQ(tried.size(), 1);
    EXPECT_TRUE(tried.front().toString().startsWith("mailto:help@makers.example.org?"));
}

// A 1440×900 screen at scale 2 leaves 720×450 points, shorter and narrower than the window's
// usual minimum: the settings fold into their summary, and shown again they wrap rather than
// cut a picker's text or push the window sideways.
TEST_F(VantrelAppTest, OptionRowsFitTheSmallestWindowWithNothingCut) {
    app.start({});
    AppWindow* window = app.windows().front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* corrector = window->content()->correctorView();
    EXPECT_FALSE(corrector->isSettingsCollapsed()); // the test screen has room for them
    window->fitToArea(QSize(720, 450));
    EXPECT_LE(window->minimumWidth(), 720);
    EXPECT_LE(window->minimumHeight(), 450);
    EXPECT_TRUE(corrector->isSettingsCollapsed());
    auto& summary = child<QLabel>(window, "settingsSummary");
    EXPECT_TRUE(summary.isVisible());
    EXPECT_FALSE(child<QWidget>(window, "settingsBody").isVisible());
    EXPECT_TRUE(summary.text().contains("Profile: Standard")) << summary.text().toStdString();

    QTest::mouseClick(&child<QToolButton>(window, "settingsToggle"), Qt::LeftButton);
    EXPECT_FALSE(corrector->isSettingsCollapsed());
    EXPECT_FALSE(summary.isVisible());
    QTest::mouseClick(&child<QCheckBox>(window, "fpsConversionCheck"), Qt::LeftButton);
    window->resize(window->minimumSize());
    settle();

    auto& scroll = child<QScrollArea>(window, "contentScroll");
    EXPECT_EQ(scroll.horizontalScrollBar()->maximum(), 0) << "the window scrolls sideways";
    QWidget& box = child<QWidget>(window, "settingsBox");
    const QRect inside = box.rect();
    for (QWidget* control : box.findChildren<QWidget*>()) {
        if (!control->isVisible() || control->objectName().isEmpty()) {
            continue;
        }
        SCOPED_TRACE(control->objectName().toStdString());
        // Whole: as wide as it asks to be (a combo box elides, a label clips below that). The
        // small preset buttons are sized to their title, below a push button's usual hint.
        auto* push = qobject_cast<QPushButton*>(control);
        if (push != nullptr) {
            EXPECT_GT(push->width(), push->fontMetrics().horizontalAdvance(push->text()));
        } else if (qobject_cast<QComboBox*>(control) != nullptr ||
                   qobject_cast<QLabel*>(control) != nullptr ||
                   qobject_cast<QAbstractButton*>(control) != nullptr) {
            EXPECT_GE(control->width(), control->sizeHint().width());
        }
        // And inside the box.
        const QRect area(control->mapTo(&box, QPoint(0, 0)), control->size());
        EXPECT_TRUE(inside.contains(area))
            << area.x() << "," << area.y() << " " << area.width() << "×" << area.height();
    }
    // The two rate pickers stay side by side with their arrow, whatever wraps around them.
    const QWidget& source = child<QWidget>(window, "sourceFpsPicker");
    const QWidget& target = child<QWidget>(window, "targetFpsPicker");
    EXPECT_EQ(source.mapTo(window, QPoint(0, 0)).y(), target.mapTo(window, QPoint(0, 0)).y());
    EXPECT_LT(source.mapTo(window, QPoint(0, 0)).x(), target.mapTo(window, QPoint(0, 0)).x());
    // The panes keep their room for several cues.
    const QWidget& panes = child<QWidget>(window, "paneSplitter");
    EXPECT_GE(panes.height(),
              8 * QFontMetrics(corrector->inputPane()->editor()->font()).lineSpacing());
}

// On that small screen the batch's list must leave its buttons in view: the tab once kept the
// height of the hidden panes, and "Correct N Files" sat below the fold.
TEST_F(VantrelAppTest, TheBatchsButtonsStayInViewOnTheSmallestWindow) {
    writeFile(tmp / "E01.srt", kCleanSrt);
    writeFile(tmp / "E02.srt", kCleanSrt);
    app.start({});
    AppWindow* window = app.windows().front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Panes taller than the screen, as large type at scale 2 makes them (this test screen's
    // fonts are smaller): the page of the panes alone would scroll.
    child<QWidget>(window, "paneSplitter").setMinimumHeight(600);
    window->fitToArea(QSize(720, 450));
    window->resize(window->minimumSize());
    SRTCorrectorView* corrector = window->content()->correctorView();
    corrector->openBatch({tmp.path()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return corrector->batch().rows().size() == 2; }, 10000));
    settle();

    const QWidget* viewport = child<QScrollArea>(window, "contentScroll").viewport();
    for (const char* name : {"batchStartButton", "batchCancelButton"}) {
        SCOPED_TRACE(name);
        const QWidget& button = child<QWidget>(window, name);
        const QRect area(button.mapTo(viewport, QPoint(0, 0)), button.size());
        EXPECT_TRUE(viewport->rect().contains(area))
            << area.y() << "+" << area.height() << " in " << viewport->height();
    }
}

// On a screen with room, the smallest window shows the whole tab: the settings with their rate
// row and the encoding line of a legacy file would otherwise need a few lines more than the
// window's designed minimum, and the content scrolled.
TEST_F(VantrelAppTest, TheSmallestWindowShowsTheWholeTabWhereTheScreenHasRoom) {
    // One short Russian line in windows-1251: the encoding line and its picker show.
    writeFile(tmp / "ru.srt", "1\n00:00:01,000 --> 00:00:03,000\n"
                              "\xC4\xEE\xE1\xF0\xEE\xE5 \xF3\xF2\xF0\xEE!\n");
    app.start({toQString(tmp / "ru.srt")});
    AppWindow* window = app.windows().front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->fitToArea(QSize(1920, 1080));
    // Panes as tall as large type makes them (this test screen's fonts are smaller).
    child<QWidget>(window, "paneSplitter").setMinimumHeight(400);
    QTest::mouseClick(&child<QCheckBox>(window, "fpsConversionCheck"), Qt::LeftButton);
    settle();
    ASSERT_TRUE(child<QWidget>(window, "redecodePicker").isVisible());
    window->resize(window->minimumSize());
    settle();

    const auto& scroll = child<QScrollArea>(window, "contentScroll");
    EXPECT_EQ(scroll.verticalScrollBar()->maximum(), 0)
        << "window " << window->height() << ", content " << window->content()->height();
    EXPECT_EQ(scroll.horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(window->minimumWidth(), ContentView::kMinimumSize.width());
    // Folding the settings gives the room back.
    const int unfolded = window->minimumHeight();
    window->content()->correctorView()->setSettingsCollapsed(true);
    settle();
    EXPECT_LT(window->minimumHeight(), unfolded);
}

// The extractor's page at the smallest window: the wrapped notice above the drop zone counts
// with its height at the window's width, so the page fits and scrolls no room away.
TEST_F(VantrelAppTest, TheExtractorFitsTheSmallestWindowWithoutScrolling) {
    app.start({toQString(testData("event_two_projects.fcpxml"))});
    AppWindow* window = app.windows().front();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->fitToArea(QSize(720, 450));
    window->resize(window->minimumSize());
    settle();

    const auto& scroll = child<QScrollArea>(window, "contentScroll");
    EXPECT_EQ(scroll.verticalScrollBar()->maximum(), 0)
        << "content " << window->content()->minimumSizeHint().height() << " in "
        << scroll.viewport()->height();
    const QLabel& notice = child<QLabel>(window, "extractorInfoText");
    EXPECT_GE(notice.height(), notice.heightForWidth(notice.width())) << "the notice is cut";
}

TEST_F(VantrelAppTest, NewWindowHasItsOwnState) {
    app.start({});
    AppWindow* first = app.windows().front();
    first->newWindowAction()->trigger();
    ASSERT_EQ(app.windows().size(), 2);
    AppWindow* second = app.windows().back();
    ASSERT_EQ(scripted.size(), 2u);

    writeFile(tmp / "film.srt", kCleanSrt);
    scripted[0]->queueAnswer(tmp / "film.srt");
    QTest::mouseClick(&child<QPushButton>(first, "openSrtButton"), Qt::LeftButton);
    child<SegmentedControl>(second, "tabChoice").setCurrentIndex(1);

    EXPECT_EQ(status(first), "Loaded: film.srt");
    EXPECT_EQ(status(second), "Ready");
    EXPECT_EQ(first->content()->selectedTab(), 0);
    EXPECT_EQ(second->content()->selectedTab(), 1);
    EXPECT_TRUE(second->content()->viewModel().inputText().empty());

    second->closeWindowAction()->trigger();
    settle();
    EXPECT_EQ(app.windows().size(), 1);
    EXPECT_EQ(status(first), "Loaded: film.srt");
}

TEST_F(VantrelAppTest, ScrollingThePanesTogetherIsRemembered) {
    app.start({});
    AppWindow* first = app.windows().front();
    auto& together = child<QCheckBox>(first, "scrollTogetherCheck");
    EXPECT_TRUE(together.isChecked()); // linked unless the user said otherwise
    QTest::mouseClick(&together, Qt::LeftButton);
    ASSERT_FALSE(together.isChecked());
    EXPECT_FALSE(child<QCheckBox>(app.newWindow(), "scrollTogetherCheck").isChecked());

    QTest::mouseClick(&together, Qt::LeftButton);
    EXPECT_TRUE(child<QCheckBox>(app.newWindow(), "scrollTogetherCheck").isChecked());
}

TEST_F(VantrelAppTest, DocumentsOnTheCommandLineOpenInTheirTab) {
    writeFile(tmp / "Episode.SRT", kCleanSrt);
    QStringList rejected;
    app.start({toQString(tmp / "Episode.SRT"), toQString(tmp / "notes.txt"),
               toQString(testData("event_two_projects.fcpxml"))},
              &rejected);
    EXPECT_EQ(rejected, QStringList({toQString(tmp / "notes.txt")}));
    ASSERT_EQ(app.windows().size(), 2);

    ContentView* srt = app.windows()[0]->content();
    EXPECT_EQ(srt->selectedTab(), 0);
    EXPECT_EQ(srt->viewModel().inputText(), kCleanSrt);
    EXPECT_EQ(status(app.windows()[0]), "Loaded: Episode.SRT");

    ContentView* fcpxml = app.windows()[1]->content();
    EXPECT_EQ(fcpxml->selectedTab(), 1);
    ASSERT_NE(fcpxml->extractorView(), nullptr);
    EXPECT_EQ(fcpxml->extractorView()->viewModel().projects().size(), 2u);
}

TEST_F(VantrelAppTest, OnlyUnknownDocumentsStillOpenOneEmptyWindow) {
    QStringList rejected;
    app.start({"notes.txt"}, &rejected);
    EXPECT_EQ(rejected, QStringList({"notes.txt"}));
    ASSERT_EQ(app.windows().size(), 1);
    EXPECT_EQ(status(app.windows().front()), "Ready");
}

// Title, unsaved mark, the question before output is lost, Save and Save As, recent files and
// remembered options: what every desktop program does.
TEST_F(VantrelAppTest, WindowKeepsTrackOfUnsavedOutputAsDesktopProgramsDo) {
    app.start({});
    AppWindow* window = app.windows().front();
    ScriptedFileDialogs& dialogs = *scripted.front();
    std::vector<AppWindow::Unsaved> answers;
    int asked = 0;
    window->setUnsavedQuestion([&](AppWindow&) {
        ++asked;
        const auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    EXPECT_EQ(window->windowTitle(), "Subrook[*]");
    // Shortcuts reach the active window only.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    writeFile(tmp / "film.srt", kCleanSrt);
    dialogs.queueAnswer(tmp / "film.srt");
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(window->windowTitle(), "film.srt[*] — Subrook");
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(AppWindow::recentFiles().front(), toQString(tmp / "film.srt"));

    QTest::mouseClick(&child<QPushButton>(window, "processButton"), Qt::LeftButton);
    EXPECT_TRUE(window->isWindowModified());

    // Cancel keeps the window and its output; Save asks where, writes, then closes.
    answers = {AppWindow::Unsaved::cancel};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window->isVisible());

    dialogs.queueAnswer(tmp / "film_corrected.srt");
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readFile(tmp / "film_corrected.srt"), window->content()->viewModel().outputText());
    EXPECT_FALSE(window->isWindowModified());
    // Ctrl+S again writes to the same file without asking.
    const std::size_t calls = dialogs.calls().size();
    QTest::mouseClick(&child<QPushButton>(window, "processButton"), Qt::LeftButton);
    EXPECT_TRUE(window->isWindowModified());
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs.calls().size(), calls);
    EXPECT_FALSE(window->isWindowModified());
    // Save As always asks.
    dialogs.queueAnswer(tmp / "other.srt");
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(fs::exists(tmp / "other.srt"));

    // Options chosen here are those of the next window.
    window->content()->viewModel().setDciFormat(DCIFormat::scope);
    window->content()->viewModel().setUseOffset(true);
    window->newWindowAction()->trigger();
    ASSERT_EQ(app.windows().size(), 2);
    EXPECT_EQ(app.windows().back()->content()->viewModel().dciFormat(), DCIFormat::scope);
    EXPECT_TRUE(app.windows().back()->content()->viewModel().useOffset());
    app.windows().back()->content()->viewModel().setDciFormat(DCIFormat::none);
    app.windows().back()->content()->viewModel().setUseOffset(false);

    // Opening another file with unsaved output asks first; Discard lets it go.
    QTest::mouseClick(&child<QPushButton>(window, "processButton"), Qt::LeftButton);
    answers = {AppWindow::Unsaved::cancel, AppWindow::Unsaved::discard};
    writeFile(tmp / "next.srt", kCleanSrt);
    dialogs.queueAnswer(tmp / "next.srt");
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(window->windowTitle(), "film.srt[*] — Subrook");
    EXPECT_EQ(dialogs.pendingAnswers(), 1u); // not even asked for a file
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(window->windowTitle(), "next.srt[*] — Subrook");
    EXPECT_EQ(asked, 3);

    // Open Recent lists both, newest first, and reopens a file.
    window->recentMenu()->aboutToShow();
    const QList<QAction*> recent = window->recentMenu()->actions();
    ASSERT_GE(recent.size(), 2);
    EXPECT_EQ(recent[0]->text(), "next.srt");
    EXPECT_EQ(recent[1]->text(), "film.srt");
    recent[1]->trigger();
    EXPECT_EQ(window->windowTitle(), "film.srt[*] — Subrook");
}

TEST_F(VantrelAppTest, QuitStopsAtAWindowWhoseOutputTheUserKeeps) {
    app.start({});
    AppWindow* window = app.windows().front();
    writeFile(tmp / "film.srt", kCleanSrt);
    window->content()->openDocument(tmp / "film.srt");
    QTest::mouseClick(&child<QPushButton>(window, "processButton"), Qt::LeftButton);
    window->setUnsavedQuestion([](AppWindow&) { return AppWindow::Unsaved::cancel; });
    window->quitAction()->trigger();
    settle();
    ASSERT_EQ(app.windows().size(), 1);
    EXPECT_TRUE(window->isVisible());
}

} // namespace
} // namespace subrook::test
