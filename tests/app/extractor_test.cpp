/*
 * Tests the FCPXML extractor tab, which is built from scripted file dialogs and owns the
 * FCPXMLViewModel that viewModel() returns. Tests open event files through queued dialog answers,
 * then check the status line, the warning box, the per-project rows and the files that the single
 * and Save All buttons write. A question presenter set on the view stands in for the modal replace
 * question, so tests can read it and press one of its buttons. Drop tests are parameterized over
 * ExtractorDropCase and call settle, because loads from drops are queued.
 */
#include "app/fcpxml_extractor_view.h"
#include "app/rounded_panel.h"
#include "app/style.h"
#include "app_test_support.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace subrook::test {
namespace {

class ExtractorTest : public ::testing::Test {
protected:
    // dialogs is declared before view, so it is already constructed when the view takes it.
    ExtractorTest() : view(std::make_unique<FCPXMLExtractorView>(dialogs)) {
        view->resize(1000, 600);
        view->show();
    }

    template <typename T = QWidget> T& get(const char* name) { return child<T>(view.get(), name); }
    void click(QAbstractButton& button) { QTest::mouseClick(&button, Qt::LeftButton); }
    // Queues the file as the next dialog answer, then clicks Open, which asks for it.
    void open(const fs::path& file) {
        dialogs.queueAnswer(file);
        click(get<QPushButton>("openFcpxmlButton"));
    }
    QList<QWidget*> rows() {
        // Project rows are found by the object name "projectRow" under projectList, and the tests
        // compare their order with list order.
        return get("projectList").findChildren<QWidget*>(QStringLiteral("projectRow"));
    }
    FCPXMLViewModel& vm() { return view->viewModel(); }

    TempDir tmp;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<FCPXMLExtractorView> view;
};

TEST_F(ExtractorTest, StartsWithInformationDropZoneAndNoFile) {
    auto& info = get<QLabel>("extractorInfoText");
    // Markdown, so the ** and backtick spans render as bold and code.
    EXPECT_EQ(info.textFormat(), Qt::MarkdownText);
    EXPECT_EQ(info.text(),
              "Open an **event-level** FCPXML or FCPXMLD that contains all projects needing SRT "
              "extraction. Each project's captions are extracted separately. The frame rate is "
              "read from each project's sequence and appended to the filename — e.g. "
              "`MyFilm_25p.srt`.");
    EXPECT_TRUE(info.wordWrap());
    EXPECT_EQ(get("extractorInfoSymbol").property("symbol"), "info.circle");

    auto& zone = get<RoundedPanel>("dropZone");
    // Idle drop-zone look: 110 tall, dashed and a 1-pixel gray outline. A drag over it changes the
    // outline, as the drop tests check.
    EXPECT_EQ(zone.height(), 110);
    EXPECT_TRUE(zone.isDashed());
    EXPECT_EQ(zone.outlineWidth(), 1);
    EXPECT_EQ(zone.outlineColor(), style::gray(0.35));
    EXPECT_EQ(get("dropZoneSymbol").property("symbol"), "film.stack");
    EXPECT_EQ(get<QLabel>("dropZoneText").text(), "Drop FCPXML / FCPXMLD here");
    EXPECT_EQ(get<QPushButton>("openFcpxmlButton").text(), "Open File…");

    EXPECT_TRUE(get("extractorStatus").isVisible());
    EXPECT_EQ(get<QLabel>("extractorStatus").text(), "No file loaded.");
    EXPECT_FALSE(get("extractorWarningBox").isVisible());
    EXPECT_FALSE(get("saveAllButton").isVisible());
    EXPECT_FALSE(get("projectList").isVisible());
}

TEST_F(ExtractorTest, LoadedProjectsAreListedWithAlternatingRows) {
    open(testData("event_two_projects.fcpxml"));
    // Two projects with 2 + 3 = 5 captions in total.
    EXPECT_EQ(get<QLabel>("extractorStatus").text(), "Found 2 projects · 5 total captions");
    EXPECT_FALSE(get("extractorWarningBox").isVisible());
    EXPECT_EQ(get<QPushButton>("saveAllButton").text(), "Save All SRTs…");
    EXPECT_TRUE(get("saveAllButton").isVisible());
    EXPECT_TRUE(get("projectList").isVisible());

    const QList<QWidget*> list = rows();
    ASSERT_EQ(list.size(), 2);
    struct Expected {
        const char* name;
        const char* count;
        const char* fps;
        const char* file;
        QPalette::ColorRole background;
    };
    // Rows alternate the Base and AlternateBase roles. Each file name is the project name, the
    // frame rate and "p.srt", e.g. Film at 23.976 fps gives "Film_23.976p.srt".
    const Expected expected[] = {
        {"Teaser", "2 subtitles", "25 fps", "Teaser_25p.srt", QPalette::Base},
        {"Film", "3 subtitles", "23.976 fps", "Film_23.976p.srt", QPalette::AlternateBase},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].name);
        QWidget* row = list[i];
        EXPECT_EQ(child<QLabel>(row, "projectName").text(), expected[i].name);
        EXPECT_EQ(child<QLabel>(row, "projectCount").text(), expected[i].count);
        EXPECT_EQ(child<QLabel>(row, "projectFps").text(), expected[i].fps);
        EXPECT_EQ(child<QLabel>(row, "projectFps").property("textColor").value<QColor>(),
                  style::blue());
        EXPECT_EQ(child<QLabel>(row, "projectFilename").text(), expected[i].file);
        EXPECT_EQ(child<QPushButton>(row, "projectSaveButton").text(), "Save…");
        EXPECT_EQ(row->backgroundRole(), expected[i].background);
    }
    // Rows stand in list order, top to bottom.
    EXPECT_LT(list[0]->y(), list[1]->y());
}

TEST_F(ExtractorTest, SaveButtonsCallTheWorkflow) {
    open(testData("event_two_projects.fcpxml"));
    dialogs.queueAnswer(tmp / "final.srt");
    // Saves the second row, Film, on its own.
    click(child<QPushButton>(rows()[1], "projectSaveButton"));
    ASSERT_EQ(dialogs.calls().back().kind, ScriptedFileDialogs::Kind::save);
    // The save dialog proposes that row's file name.
    EXPECT_EQ(dialogs.calls().back().proposedName, "Film_23.976p.srt");
    EXPECT_TRUE(fs::exists(tmp / "final.srt"));
    EXPECT_TRUE(get<QLabel>("extractorStatus").text().startsWith("Saved "));
    EXPECT_EQ(get<QLabel>("extractorStatus").text(), toQString(vm().statusMessage()));

    // Save All asks for a folder, which has to exist.
    fs::create_directories(tmp / "Subtitles");
    dialogs.queueAnswer(tmp / "Subtitles");
    click(get<QPushButton>("saveAllButton"));
    EXPECT_EQ(dialogs.calls().back().prompt, "Save SRTs here");
    EXPECT_TRUE(fs::exists(tmp / "Subtitles" / "Teaser_25p.srt"));
    EXPECT_TRUE(fs::exists(tmp / "Subtitles" / "Film_23.976p.srt"));
    // The status names the folder with a trailing slash.
    EXPECT_EQ(get<QLabel>("extractorStatus").text(), "Saved 2 SRT files to Subtitles/");
}

TEST_F(ExtractorTest, SaveAllAsksOnceBeforeReplacingExistingFiles) {
    struct Case {
        const char* button;
        std::vector<std::string> files; // the folder afterwards
        bool oldTeaserKept;
    };
    // Replace overwrites, Keep Both writes "(2)" copies beside the old files, and Cancel writes
    // nothing.
    const Case cases[] = {
        {"replaceButton", {"Film_23.976p.srt", "Teaser_25p.srt"}, false},
        {"keepBothButton",
         {"Film_23.976p (2).srt", "Film_23.976p.srt", "Teaser_25p (2).srt", "Teaser_25p.srt"},
         true},
        {"cancelButton", {"Film_23.976p.srt", "Teaser_25p.srt"}, true},
    };
    open(testData("event_two_projects.fcpxml"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const fs::path folder = tmp / c.button;
        fs::create_directories(folder);
        // Both old files get the same text, so reading Teaser shows whether it was overwritten.
        const std::string old = "from an earlier run\n";
        std::ofstream(folder / "Teaser_25p.srt") << old;
        std::ofstream(folder / "Film_23.976p.srt") << old;
        int asked = 0;
        // Stands in for the modal question. It counts calls, checks the wording and clicks the
        // case's button, and asked must end at 1, one question for both files.
        view->setQuestionPresenter([&](QMessageBox& question) {
            ++asked;
            // Shown so the click reaches a visible button.
            question.show();
            EXPECT_EQ(question.windowTitle(), "Replace Existing Files?");
            EXPECT_EQ(question.text(),
                      "All 2 SRT files already exist in “" + toQString(folder.filename()) + "”.");
            EXPECT_TRUE(question.informativeText().startsWith("Teaser_25p.srt\nFilm_23.976p.srt"))
                << question.informativeText().toStdString();
            // Keep Both is the button that Return would press.
            EXPECT_EQ(question.defaultButton(), &child<QPushButton>(&question, "keepBothButton"));
            QTest::mouseClick(&child<QPushButton>(&question, c.button), Qt::LeftButton);
        });
        dialogs.queueAnswer(folder);
        click(get<QPushButton>("saveAllButton"));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(listFolder(folder), c.files);
        EXPECT_EQ(readFile(folder / "Teaser_25p.srt") == old, c.oldTeaserKept);
    }
}

TEST_F(ExtractorTest, ReplaceQuestionSaysHowManyAndWhichFilesExist) {
    const std::vector<std::string> many{"A.srt", "B.srt", "C.srt", "D.srt", "E.srt",
                                        "F.srt", "G.srt", "H.srt", "I.srt", "J.srt"};
    // Takes the folder, the existing names, the total count and a parent, and returns a box the
    // caller owns. With one existing name, the name itself is quoted, and the folder's trailing
    // slash is kept out of its quoted name.
    std::unique_ptr<QMessageBox> one(FCPXMLExtractorView::buildReplaceQuestion(
        tmp / "Subtitles/", {"Film_25p.srt"}, 3, view.get()));
    EXPECT_EQ(one->text(), "“Film_25p.srt” already exists in “Subtitles”.");
    std::unique_ptr<QMessageBox> some(
        FCPXMLExtractorView::buildReplaceQuestion(tmp / "Out", many, 12, view.get()));
    // Ten of the twelve names exist, so the count form is used.
    EXPECT_EQ(some->text(), "10 of the 12 SRT files already exist in “Out”.");
    // Eight names, then how many more: the buttons stay on the screen.
    EXPECT_TRUE(some->informativeText().contains("H.srt\n… and 2 more"))
        << some->informativeText().toStdString();
    // Only A to H are listed, and the last two, 10 − 8 = 2, are counted instead.
    EXPECT_FALSE(some->informativeText().contains("I.srt"));
    // Closed without a button (the window's close box), it writes nothing.
    EXPECT_EQ(FCPXMLExtractorView::replaceAnswer(*some), FCPXMLViewModel::ReplaceAnswer::cancel);
}

TEST_F(ExtractorTest, LevelWarningShowsTheWarningBoxAndNoList) {
    open(testData("event_two_projects.fcpxml"));
    // A project-level file loaded after a good event file clears the earlier list.
    open(testData("project_level.fcpxml"));
    EXPECT_TRUE(get("extractorWarningBox").isVisible());
    EXPECT_FALSE(get("extractorStatus").isVisible());
    const QString text = get<QLabel>("extractorWarningText").text();
    EXPECT_TRUE(text.startsWith("This looks like a project-level XML")) << text.toStdString();
    // The sign is shown by the symbol beside the text, so it is stripped from the text itself.
    EXPECT_FALSE(text.contains(QStringLiteral("⚠️"))) << text.toStdString();
    EXPECT_EQ(get("extractorWarningSymbol").property("symbol"), "exclamationmark.triangle.fill");
    EXPECT_EQ(get("extractorWarningSymbol").property("symbolColor").value<QColor>(),
              style::orange());
    EXPECT_FALSE(get("saveAllButton").isVisible());
    EXPECT_FALSE(get("projectList").isVisible());
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(ExtractorTest, WarningSignsAreRemovedOnlyWithTheirSpace) {
    // Only a sign followed by a space is removed, so the trailing sign stays.
    EXPECT_EQ(
        FCPXMLExtractorView::withoutWarningSigns(QStringLiteral("⚠️ A · ⚠️ B ⚠️")),
        QStringLiteral("A · B ⚠️"));
}

struct ExtractorDropCase {
    const char* name;
    std::vector<const char*> files;
    const char* expectedStatus; ///< null: nothing happens
};

void PrintTo(const ExtractorDropCase& c, std::ostream* os) {
    *os << c.name;
}

class ExtractorDropTest : public ExtractorTest,
                          public ::testing::WithParamInterface<ExtractorDropCase> {};

TEST_P(ExtractorDropTest, DropZoneTakesTheFirstFcpxmlDocument) {
    const ExtractorDropCase& c = GetParam();
    QList<QUrl> urls;
    for (const char* file : c.files) {
        const std::string name(file);
        // Names ending in "D" become empty bundle folders. The others are copies of the
        // two-project event file.
        if (name.ends_with("D")) {
            fs::create_directories(tmp / file); // a bundle without its inner document
        } else {
            fs::copy_file(testData("event_two_projects.fcpxml"), tmp / file);
        }
        urls.append(QUrl::fromLocalFile(toQString(tmp / file)));
    }
    auto& zone = get<RoundedPanel>("dropZone");
    // Every case's drag is taken, and hovering sets a 2-pixel outline in the accent colour.
    EXPECT_TRUE(dragEnter(&zone, urls));
    EXPECT_TRUE(vm().isDroppingFile());
    EXPECT_EQ(zone.outlineWidth(), 2);
    EXPECT_EQ(zone.outlineColor(), style::accent(zone.palette()));
    // The drop clears the hover at once, while the load itself waits for the queue.
    EXPECT_TRUE(drop(&zone, urls));
    EXPECT_FALSE(vm().isDroppingFile());
    EXPECT_EQ(zone.outlineWidth(), 1);
    EXPECT_EQ(vm().statusMessage(), "No file loaded."); // queued, not yet loaded
    settle();
    EXPECT_EQ(vm().statusMessage(), c.expectedStatus ? c.expectedStatus : "No file loaded.");
}

// The extension is matched without regard to case. A lone text file loads nothing. With two files
// the first FCPXML is loaded. An empty bundle is read but yields no projects.
INSTANTIATE_TEST_SUITE_P(
    Drops, ExtractorDropTest,
    ::testing::Values(
        ExtractorDropCase{
            "UpperCaseExtension", {"Cut.FCPXML"}, "Found 2 projects · 5 total captions"},
        ExtractorDropCase{"OtherExtension", {"notes.txt"}, nullptr},
        ExtractorDropCase{
            "TwoFiles", {"first.fcpxml", "notes.txt"}, "Found 2 projects · 5 total captions"},
        ExtractorDropCase{"UpperCaseBundle", {"Cut.FCPXMLD"}, "No projects with captions found."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtractorTest, DragLeavingTheZoneClearsTheHover) {
    writeFile(tmp / "cut.fcpxml", "<fcpxml/>");
    auto& zone = get<RoundedPanel>("dropZone");
    EXPECT_TRUE(dragEnter(&zone, fileUrls({tmp / "cut.fcpxml"})));
    // Leaving ends the hover and restores the gray outline.
    dragLeave(&zone);
    EXPECT_FALSE(vm().isDroppingFile());
    EXPECT_EQ(zone.outlineColor(), style::gray(0.35));
    // A URL that is not a local file is refused and sets no hover.
    EXPECT_FALSE(dragEnter(&zone, {QUrl("https://example.org/cut.fcpxml")}));
    EXPECT_FALSE(vm().isDroppingFile());
}

} // namespace
} // namespace subrook::test
