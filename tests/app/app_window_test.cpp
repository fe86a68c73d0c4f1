#include "app/content_view.h"
#include "app/elided_label.h"
#include "app/fcpxml_extractor_view.h"
#include "app/segmented_control.h"
#include "app/vantrel_app.h"
#include "app_test_support.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>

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
            window->close();
        }
        settle();
    }

    QString status(AppWindow* window) { return child<ElidedLabel>(window, "statusLabel").text(); }

    TempDir tmp;
    std::vector<ScriptedFileDialogs*> scripted;
    VantrelApp app;
};

TEST_F(VantrelAppTest, LaunchOpensOneWindowThatCannotShrinkBelowTheContent) {
    app.start({});
    ASSERT_EQ(app.windows().size(), 1);
    AppWindow* window = app.windows().front();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(status(window), "Ready");
    EXPECT_EQ(window->newWindowAction()->text(), "New Window");
    EXPECT_EQ(window->newWindowAction()->shortcut(), QKeySequence(QKeySequence::New));
    EXPECT_EQ(window->closeWindowAction()->text(), "Close Window");
    EXPECT_EQ(window->quitAction()->text(), "Quit");

    window->resize(200, 200);
    EXPECT_GE(window->content()->width(), 880);
    EXPECT_GE(window->content()->height(), 640);
    window->resize(2000, 1500);
    EXPECT_EQ(window->size(), QSize(2000, 1500));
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

} // namespace
} // namespace subrook::test
