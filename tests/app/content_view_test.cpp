/*
 * Drives a shown ContentView with real clicks, key presses and drags, and checks what the user
 * sees: the header and its status line, the two tabs, the corrector's panes and report, the About
 * sheet and the Feedback button. Every test gets its window from the fixture, or builds a second
 * one after changing the maker addresses, and files come in through ScriptedFileDialogs answers
 * queued ahead of the click that asks for them. ScopedMakerInfo swaps the global addresses for one
 * test and puts them back afterwards. changedPixels compares two grabs of a widget to tell whether
 * focus shows, and LinkCatcher stands in for the desktop's mailto handler.
 */
#include "app/about_view.h"
#include "app/content_view.h"
#include "app/cue_table.h"
#include "app/elided_label.h"
#include "app/fcpxml_extractor_view.h"
#include "app/feedback.h"
#include "app/preview_pane.h"
#include "app/qc_report_panel.h"
#include "app/segmented_control.h"
#include "app/srt_corrector_view.h"
#include "app/text_view.h"
#include "app_test_support.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSysInfo>
#include <QTableView>
#include <QTest>

namespace subrook::test {
namespace {

// Members are destroyed in reverse order, so the view goes before the dialogs object it was built
// with, and before the temporary folder its files live in.
class ContentViewTest : public ::testing::Test {
protected:
    // The fixed 1000×720 size gives the width-dependent checks a known base: the tab choice's 320
    // pixels, status elision and the window never growing past 1000.
    void SetUp() override {
        view = std::make_unique<ContentView>(dialogs);
        view->resize(1000, 720);
        view->show();
    }

    /// Opens `file` through the corrector's Open button.
    void openSrt(const fs::path& file) {
        // The answer is queued before the click, because the Open button asks the dialogs for its
        // file as part of handling that click.
        dialogs.queueAnswer(file);
        QTest::mouseClick(&child<QPushButton>(view.get(), "openSrtButton"), Qt::LeftButton);
    }
    // This is the label's full text; the elided form it paints is displayedText().
    QString headerStatus() { return child<ElidedLabel>(view.get(), "statusLabel").text(); }
    QString inputText() { return view->correctorView()->inputPane()->editor()->text(); }

    TempDir tmp;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<ContentView> view;
};

// At start-up only the corrector exists, and the extractor view is still null; the tab test shows
// it is created when its tab is first chosen.
TEST_F(ContentViewTest, NewWindowShowsHeaderTabChoiceAndCorrector) {
    EXPECT_EQ(child<QLabel>(view.get(), "titleLabel").text(),
              "DCI compliance / adjustments for SRT");
    EXPECT_TRUE(child<QLabel>(view.get(), "titleLabel").font().bold());
    EXPECT_EQ(headerStatus(), "Ready");
    EXPECT_EQ(child<QPushButton>(view.get(), "feedbackButton").text(), "Feedback");
    EXPECT_EQ(child<QPushButton>(view.get(), "feedbackButton").property("symbol"), "envelope");
    EXPECT_EQ(child<QPushButton>(view.get(), "aboutButton").text(), "About");
    EXPECT_EQ(child<QPushButton>(view.get(), "aboutButton").property("symbol"), "info.circle");

    auto& tabs = child<SegmentedControl>(view.get(), "tabChoice");
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.segment(0)->text(), "Correct SRT");
    EXPECT_EQ(tabs.segment(1)->text(), "Extract from FCPXML");
    EXPECT_EQ(tabs.width(), 320);
    EXPECT_EQ(tabs.currentIndex(), 0);

    EXPECT_EQ(view->selectedTab(), 0);
    EXPECT_FALSE(view->showWarnings());
    EXPECT_FALSE(view->isDroppingFile());
    EXPECT_FALSE(view->showAbout());
    EXPECT_TRUE(view->correctorView()->isVisible());
    EXPECT_EQ(view->extractorView(), nullptr);
}

TEST_F(ContentViewTest, TabChoiceAndSelectedTabFollowEachOther) {
    auto& tabs = child<SegmentedControl>(view.get(), "tabChoice");
    // The click goes to the segment widget itself, so it exercises the control's own handling
    // rather than setSelectedTab.
    QTest::mouseClick(tabs.segment(1), Qt::LeftButton);
    EXPECT_EQ(view->selectedTab(), 1);
    ASSERT_NE(view->extractorView(), nullptr);
    EXPECT_TRUE(view->extractorView()->isVisible());
    EXPECT_FALSE(view->correctorView()->isVisible());

    view->setSelectedTab(0);
    EXPECT_EQ(tabs.currentIndex(), 0);
    EXPECT_TRUE(view->correctorView()->isVisible());
    EXPECT_FALSE(view->extractorView()->isVisible());
}

TEST_F(ContentViewTest, SwitchingTabsKeepsBothTabsWork) {
    writeFile(tmp / "film.srt", kCleanSrt);
    openSrt(tmp / "film.srt");
    ASSERT_EQ(inputText().toStdString(), kCleanSrt);

    view->setSelectedTab(1);
    dialogs.queueAnswer(testData("event_two_projects.fcpxml"));
    QTest::mouseClick(&child<QPushButton>(view->extractorView(), "openFcpxmlButton"),
                      Qt::LeftButton);
    // The extractor's status reports its own result, while the header keeps speaking of the
    // corrector's loaded file.
    EXPECT_EQ(child<QLabel>(view->extractorView(), "extractorStatus").text(),
              "Found 2 projects · 5 total captions");
    // The header keeps the SRT workflow's status while the extractor works.
    EXPECT_EQ(headerStatus(), "Loaded: film.srt");

    view->setSelectedTab(0);
    EXPECT_EQ(inputText().toStdString(), kCleanSrt);
    EXPECT_EQ(headerStatus(), "Loaded: film.srt");

    // The extractor keeps its projects too: the user comes back to the list left there.
    view->setSelectedTab(1);
    // The pointer is fetched again after switching back, and the test requires it to be non-null
    // and still to hold the two projects.
    FCPXMLExtractorView* again = view->extractorView();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->viewModel().projects().size(), 2u);
    EXPECT_EQ(child<QLabel>(again, "extractorStatus").text(),
              "Found 2 projects · 5 total captions");
    EXPECT_TRUE(child<QPushButton>(again, "saveAllButton").isVisible());
}

TEST_F(ContentViewTest, LongStatusIsCutShortOnOneLine) {
    // The embedded newline and 200 x's force the status to be cut short and test that a line break
    // never reaches the painted text.
    const std::string name = "line\nbreak " + std::string(200, 'x') + ".srt";
    writeFile(tmp / name, kCleanSrt);
    openSrt(tmp / name);
    auto& status = child<ElidedLabel>(view.get(), "statusLabel");
    EXPECT_EQ(status.text().toStdString(), "Loaded: " + name);
    // U+2026 is the single-character ellipsis that elision puts at the end.
    EXPECT_TRUE(status.displayedText().endsWith(QChar(0x2026)))
        << status.displayedText().toStdString();
    EXPECT_LT(status.displayedText().size(), status.text().size());
    EXPECT_LE(view->width(), 1000); // the status never widens the window
    EXPECT_FALSE(status.displayedText().contains('\n'));
}

TEST_F(ContentViewTest, InputPaneDragHighlightsOnlyWhileHovering) {
    writeFile(tmp / "film.srt", kCleanSrt);
    PreviewPane* input = view->correctorView()->inputPane();
    QWidget* output = view->correctorView()->outputPane();

    // A file dragged over the input pane is accepted and highlights it, while the output pane
    // refuses the same drag and leaves the dropping state off.
    EXPECT_TRUE(dragEnter(input, fileUrls({tmp / "film.srt"})));
    EXPECT_TRUE(view->isDroppingFile());
    EXPECT_TRUE(input->isHighlighted());
    dragLeave(input);
    EXPECT_FALSE(view->isDroppingFile());
    EXPECT_FALSE(input->isHighlighted());

    EXPECT_FALSE(dragEnter(output, fileUrls({tmp / "film.srt"})));
    EXPECT_FALSE(view->isDroppingFile());

    // A completed drop also clears the dropping state, even though no drag-leave event was sent.
    EXPECT_TRUE(drop(input, fileUrls({tmp / "film.srt"})));
    EXPECT_FALSE(view->isDroppingFile());
}

// The report stands beside the panes: the window stays usable while it is shown, and a click on
// a finding shows its cue in both panes.
TEST_F(ContentViewTest, ReportBesideThePanesLeadsToTheCue) {
    // This file yields four entries and three warnings once processed, as the count button and
    // header both state below.
    openSrt(testData("three_warnings.srt"));
    QTest::mouseClick(&child<QPushButton>(view.get(), "processButton"), Qt::LeftButton);
    auto& count = child<QPushButton>(view.get(), "warningCountButton");
    ASSERT_TRUE(count.isVisible());
    EXPECT_EQ(count.text(), "3 warnings");
    // The header and the button say the count in the same words.
    EXPECT_EQ(headerStatus(), "4 entries · 3 warnings");

    QTest::mouseClick(&count, Qt::LeftButton);
    EXPECT_TRUE(view->showWarnings());
    SRTCorrectorView* corrector = view->correctorView();
    QCReportPanel* report = corrector->reportPanel();
    ASSERT_TRUE(report->isVisible());
    EXPECT_EQ(report->window(), view->window()); // part of the window, not a sheet over it
    EXPECT_TRUE(corrector->outputPane()->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QTableView* rows = report->table();
    ASSERT_EQ(rows->model()->rowCount(), 3);
    // The third finding concerns cue 4 ("D", too short).
    EXPECT_EQ(rows->model()->index(2, 0).data().toString(), "#4");

    // Column 2 of the third finding is clicked; currentCue is zero-based, so cue #4 shows as index
    // 3.
    const QRect third = rows->visualRect(rows->model()->index(2, 2));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(corrector->outputPane()->currentCue(), 3);
    TextView* input = corrector->inputPane()->editor();
    ASSERT_GE(input->highlightedLine(), 0);
    // The highlighted input line is the cue's number "4", and two lines below it, after the timing
    // line, comes its text "D".
    EXPECT_EQ(input->displayedLine(input->highlightedLine()), "4");
    EXPECT_EQ(input->displayedLine(input->highlightedLine() + 2), "D");

    // Keyboard: Up moves to the finding before, and its cue follows.
    QTest::keyClick(rows, Qt::Key_Up);
    // Up selects the second finding, whose cue is #3, which is index 2.
    EXPECT_EQ(corrector->outputPane()->currentCue(), 2);

    // Clicking the count again hides it, as does its own Hide button.
    QTest::mouseClick(&count, Qt::LeftButton);
    EXPECT_FALSE(view->showWarnings());
    EXPECT_FALSE(report->isVisible());
    QTest::mouseClick(&count, Qt::LeftButton);
    QTest::mouseClick(&child<QPushButton>(report, "hideReportButton"), Qt::LeftButton);
    EXPECT_FALSE(view->showWarnings());
    EXPECT_FALSE(report->isVisible());
}

// The build's addresses for the length of one test.
class ScopedMakerInfo {
public:
    // The current addresses are saved before the new ones are set, so the destructor can restore
    // them for the tests that follow.
    ScopedMakerInfo(const QString& feedbackAddress, const QString& website)
        : m_feedback(MakerInfo::feedbackAddress()), m_website(MakerInfo::website()) {
        MakerInfo::setAddresses(feedbackAddress, website);
    }
    ~ScopedMakerInfo() { MakerInfo::setAddresses(m_feedback, m_website); }
    // Copying is deleted so the saved addresses are restored exactly once.
    ScopedMakerInfo(const ScopedMakerInfo&) = delete;
    ScopedMakerInfo& operator=(const ScopedMakerInfo&) = delete;

private:
    QString m_feedback;
    QString m_website;
};

// Pixels whose colour differs enough for the eye to see at once (sum over the channels); the
// antialiased text of a styled button shifts by a few levels on every repaint.
int changedPixels(const QImage& a, const QImage& b) {
    // The threshold is summed over red, green and blue: a shift of 20 in each channel counts (60),
    // while antialiasing jitter of a few levels does not.
    constexpr int kVisible = 60;
    // Grabs of different sizes count as entirely changed, which passes any threshold.
    if (a.size() != b.size()) {
        return a.width() * a.height();
    }
    int changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int distance = std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                                 std::abs(qBlue(p) - qBlue(q));
            changed += distance >= kVisible ? 1 : 0;
        }
    }
    return changed;
}

// Every control a keyboard user reaches with Tab shows that it has the focus: its picture
// changes when the focus arrives. The accent-filled buttons once lost their ring to their style.
TEST_F(ContentViewTest, EveryControlShowsWhereTheFocusIs) {
    openSrt(testData("three_warnings.srt"));
    QTest::mouseClick(&child<QPushButton>(view.get(), "processButton"), Qt::LeftButton);
    view->setShowWarnings(true);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    settle();

    QStringList reached;
    QWidget* first = nullptr;
    // The cap of 100 presses ends the loop even if focus never comes back round to the first
    // widget.
    for (int i = 0; i < 100; ++i) {
        QWidget* before = QApplication::focusWidget();
        // Tab goes to the focused widget, as a real key press would, or to the view when nothing
        // has focus yet.
        QTest::keyClick(before != nullptr ? before : view.get(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // Reaching the first widget again means one full cycle of the tab order has been seen.
        if (focused == first) {
            break;
        }
        if (first == nullptr) {
            first = focused;
        }
        const QString name = focused->objectName();
        reached.append(name);
        SCOPED_TRACE(name.toStdString());
        const QImage withFocus = focused->grab().toImage();
        // Clearing focus lets the same widget be grabbed without its focus look; setting it again
        // with TabFocusReason lets the next Tab continue from the same place.
        focused->clearFocus();
        const QImage withoutFocus = focused->grab().toImage();
        // The bar grows with the widget: an 80×24 button needs at least 104 visibly changed
        // pixels, about the length of two of its edges.
        EXPECT_GE(changedPixels(withFocus, withoutFocus), focused->width() + focused->height());
        focused->setFocus(Qt::TabFocusReason);
    }
    // The way round passes the blue buttons and leaves the tables.
    for (const char* name : {"segment0", "processButton", "cueTable", "reportTable",
                             "dciInfoButton", "redecodePicker"}) {
        EXPECT_TRUE(reached.contains(QLatin1String(name)))
            << name << " in " << reached.join(' ').toStdString();
    }
}

TEST_F(ContentViewTest, AboutSheetClosesWithEscapeAndCtrlEscape) {
    // Only a website is set, so the link is expected and feedback has no address.
    const ScopedMakerInfo maker(QString(), QStringLiteral("https://makers.example.org/subrook"));
    QTest::mouseClick(&child<QPushButton>(view.get(), "aboutButton"), Qt::LeftButton);
    EXPECT_TRUE(view->showAbout());
    QPointer<AboutView> about = view->aboutSheet();
    ASSERT_TRUE(about);
    // The sheet is window-modal: it blocks the window it belongs to, not the whole application.
    EXPECT_EQ(about->windowModality(), Qt::WindowModal);
    EXPECT_EQ(about->size(), QSize(400, 400));
    EXPECT_EQ(child<QLabel>(about.data(), "aboutName").text(), "Subrook");
    EXPECT_EQ(child<QLabel>(about.data(), "aboutTagline").text(), "DCI operations for SRT files");
    EXPECT_EQ(child<QLabel>(about.data(), "aboutVersion").text(), "Version 1.2");
    EXPECT_EQ(about->closeButton()->text(), "Close");
    const QString link = about->websiteLink()->text();
    EXPECT_TRUE(link.contains(">My Website</a>")) << link.toStdString();
    EXPECT_TRUE(link.contains("href=\"https://makers.example.org/subrook\"")) << link.toStdString();
    EXPECT_TRUE(about->websiteLink()->isVisible());

    about->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(about.data()));
    // settle() lets the sheet's deferred deletion run; the QPointer only turns null once the
    // object is really deleted, which proves the sheet is destroyed and not just hidden.
    QTest::keyClick(about.data(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(view->showAbout());
    EXPECT_TRUE(about.isNull());

    QTest::mouseClick(&child<QPushButton>(view.get(), "aboutButton"), Qt::LeftButton);
    about = view->aboutSheet();
    ASSERT_TRUE(about);
    about->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(about.data()));
    // The same check is made with Control held, which must close the sheet too.
    QTest::keyClick(about.data(), Qt::Key_Escape, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(view->showAbout());
    EXPECT_TRUE(about.isNull());
}

// Receives the links the desktop would be asked to open.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls the handler by method name, so open has to be a slot of a Q_OBJECT
    // class, which is why the file's moc output is included at its end.
    void open(const QUrl& url) { urls.append(url); }
};

TEST_F(ContentViewTest, BuildWithoutAddressesOffersNoFeedbackAndNoWebsite) {
    const ScopedMakerInfo maker{QString(), QString()};
    // A fresh window is built because the fixture's view was made before the empty addresses were
    // in place.
    ContentView bare(dialogs);
    bare.show();
    EXPECT_FALSE(child<QPushButton>(&bare, "feedbackButton").isVisible());
    EXPECT_TRUE(child<QPushButton>(&bare, "aboutButton").isVisible());

    bare.setShowAbout(true);
    ASSERT_NE(bare.aboutSheet(), nullptr);
    EXPECT_FALSE(bare.aboutSheet()->websiteLink()->isVisible());
    EXPECT_FALSE(child<QWidget>(bare.aboutSheet(), "aboutLinksDivider").isVisible());
    EXPECT_TRUE(bare.aboutSheet()->closeButton()->isVisible());
    bare.setShowAbout(false);

    // A web site that is no absolute URL is no link either.
    const ScopedMakerInfo relative(QString(), QStringLiteral("subrook/home"));
    AboutView about{};
    about.show();
    EXPECT_FALSE(about.websiteLink()->isVisible());
}

TEST_F(ContentViewTest, FeedbackHandsTheExactMailLinkToTheDesktop) {
    const ScopedMakerInfo maker(QStringLiteral("help@makers.example.org"), QString());
    ContentView withAddress(dialogs);
    withAddress.show();
    auto& button = child<QPushButton>(&withAddress, "feedbackButton");
    ASSERT_TRUE(button.isVisible());
    LinkCatcher catcher;
    // The handler is removed right after the click, so no later test sends mail links to a catcher
    // that no longer exists.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    QTest::mouseClick(&button, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));

    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(withAddress.findChild<QMessageBox*>(), nullptr);
    // FullyEncoded keeps every percent escape, so the comparison checks the exact bytes handed to
    // the desktop.
    const QString sent = catcher.urls.front().toString(QUrl::FullyEncoded);
    const QString fixedPart =
        "mailto:help@makers.example.org"
        "?subject=Subrook%20%E2%80%94%20Feedback"
        "&body=Please%20describe%20your%20issue%20or%20request%20below:%0A%0A---%0A%0A"
        "App%20Version:%201.0%0A";
#if defined(Q_OS_LINUX)
    const QString systemName = "Linux:%20";
#elif defined(Q_OS_MACOS)
    const QString systemName = "macOS:%20";
#else
    // On other systems the system name is read back from the sent link, up to its first encoded
    // space, so only the product-name part is checked there.
    const QString systemName = sent.mid(fixedPart.size()).section("%20", 0, 0) + "%20";
#endif
    EXPECT_EQ(sent, fixedPart + systemName +
                        Feedback::encodeQueryComponent(QSysInfo::prettyProductName()));
    // The mail program decodes it back to the fixed texts.
    EXPECT_EQ(QUrl::fromPercentEncoding(sent.section("subject=", 1).section('&', 0, 0).toUtf8()),
              "Subrook — Feedback");
}

TEST_F(ContentViewTest, FeedbackWithoutAMailProgramShowsTheAddressToWriteTo) {
    const ScopedMakerInfo maker(QStringLiteral("help@makers.example.org"), QString());
    ContentView withAddress(dialogs);
    withAddress.show();
    QList<QUrl> tried;
    // An opener that returns false stands for a desktop that cannot open the mail link, which
    // leads to the message with the address.
    withAddress.setUrlOpener([&tried](const QUrl& url) {
        tried.append(url);
        return false; // the desktop has no program for mail links
    });
    QTest::mouseClick(&child<QPushButton>(&withAddress, "feedbackButton"), Qt::LeftButton);

    ASSERT_EQ(tried.size(), 1);
    EXPECT_EQ(tried.front().scheme(), "mailto");
    QPointer<QMessageBox> message =
        withAddress.findChild<QMessageBox*>(QStringLiteral("noMailProgramMessage"));
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->windowTitle(), "No Mail Program");
    EXPECT_TRUE(message->text().contains("help@makers.example.org"))
        << message->text().toStdString();
    // The address can be selected with the mouse and the keyboard, to be copied.
    const Qt::TextInteractionFlags flags = message->textInteractionFlags();
    EXPECT_TRUE(flags.testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(flags.testFlag(Qt::TextSelectableByKeyboard));
    // Return accepts the message box; after settle() it must be gone, not just hidden.
    QTest::keyClick(message.data(), Qt::Key_Return);
    settle();
    EXPECT_TRUE(message.isNull());
}

} // namespace
} // namespace subrook::test

#include "content_view_test.moc"
