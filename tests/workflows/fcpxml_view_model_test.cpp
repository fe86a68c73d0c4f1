/*
 * Tests the view model that loads an editor's caption export and saves its projects as SRT files.
 * Each test builds an export in memory with documentXml and projectXml, writes it to a temporary
 * folder, and hands it either to handleDrop or to openFile, whose dialog answers are queued in
 * advance on ScriptedFileDialogs. The loaded list then feeds saveAll or saveSingle, whose folder
 * or file choice is again a queued dialog answer. FieldLog subscribes to the model to check which
 * fields it announces and how often. Status texts, file names on disk and written contents are all
 * compared as exact strings.
 */
#include "core/srt_writer.h"
#include "support/temp_dir.h"
#include "workflows/fcpxml_view_model.h"

#include <gtest/gtest.h>

namespace subrook {
namespace {

using test::listFolder;
using test::readFile;
using test::TempDir;
using test::writeFile;
namespace fs = std::filesystem;
using Field = FCPXMLViewModel::Field;
using Kind = ScriptedFileDialogs::Kind;

// Describes one project in a generated export. Its name goes both into the project element and
// into every caption's text, and captions counts the captions its clip holds, so zero gives a
// project with none.
struct ProjectFixture {
    std::string name;
    int captions = 1;
    bool at24 = false; // 23.976 fps instead of 25
};

// Replaces only &, < and the double quote with entities and passes every other character through,
// so the name text in the document decodes back to the fixture name, separators and dots included.
std::string xmlEscape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Builds one project whose sequence points at format r25 or r24 and whose single asset clip holds
// the captions on lane 1. Caption i starts at 3i+1 seconds and lasts 2 s, so three captions sit at
// 1–3 s, 4–6 s and 7–9 s, matching the Film SRT expected in
// SaveAllWritesEveryProjectIntoTheFolder.
std::string projectXml(const ProjectFixture& p) {
    std::string xml = "<project name=\"" + xmlEscape(p.name) + "\"><sequence format=\"" +
                      (p.at24 ? "r24" : "r25") + "\" tcStart=\"0s\"><spine>" +
                      "<asset-clip ref=\"a1\" offset=\"0s\" start=\"0s\" duration=\"100000s\">";
    for (int i = 0; i < p.captions; ++i) {
        const std::string at = std::to_string(3 * i + 1) + "s";
        // Every generated caption has an SRT role with language en; LoadStatusTexts adds captions
        // with other roles to the same clip to produce extra files.
        xml += "<caption lane=\"1\" offset=\"" + at + "\" start=\"" + at +
               "\" duration=\"2s\" role=\"SRT?captionFormat=SRT.en\"><text><text-style>" +
               xmlEscape(p.name) + " caption " + std::to_string(i + 1) +
               "</text-style></text></caption>";
    }
    return xml + "</asset-clip></spine></sequence></project>";
}

// An export shaped like the editor's: formats and a multicam clip in the resources (whose
// captions sit outside every spine and cannot be placed), then the projects.
std::string documentXml(std::string_view level, const std::vector<ProjectFixture>& projects,
                        int unplaceableCaptions = 0) {
    // r25's frame lasts 100/2500 s, which is 25 fps, and r24's lasts 1001/24000 s, the 23.976 fps
    // reported as Film's rate. Both are declared whatever formats the projects use.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n"
                      "<fcpxml version=\"1.11\"><resources>"
                      "<format id=\"r25\" frameDuration=\"100/2500s\"/>"
                      "<format id=\"r24\" frameDuration=\"1001/24000s\"/>"
                      "<asset id=\"a1\" name=\"Clip\" start=\"0s\" duration=\"100000s\"/>"
                      "<media id=\"m1\" name=\"Multicam\"><multicam format=\"r25\">"
                      "<mc-angle name=\"A\">";
    for (int i = 0; i < unplaceableCaptions; ++i) {
        xml += "<caption offset=\"1s\" start=\"1s\" duration=\"1s\"><text>Angle</text></caption>";
    }
    xml += "</mc-angle></multicam></media></resources>";
    std::string body;
    for (const ProjectFixture& p : projects) {
        body += projectXml(p);
    }
    // The level decides the wrapper: event puts all projects in one event, library nests that
    // event beside an empty second one, and anything else leaves the projects at the top, which
    // the model refuses as a project-level export.
    if (level == "event") {
        xml += "<event name=\"Delivery\">" + body + "</event>";
    } else if (level == "library") {
        xml += "<library><event name=\"One\">" + body + "</event><event name=\"Two\"/></library>";
    } else {
        xml += body; // a project export: the project is the outermost level
    }
    return xml + "</fcpxml>\n";
}

// The document written to a file in `dir`, ready to be dropped.
fs::path writeDocument(const TempDir& dir, const std::string& name, const std::string& xml) {
    writeFile(dir / name, xml);
    return dir / name;
}

// Records every field the model announces, in order. Callers keep the returned Subscription alive
// while they check, and declare the log before it so that the subscription, whose callback
// captures this, ends first.
struct FieldLog {
    std::vector<Field> fields;
    Subscription attach(FCPXMLViewModel& vm) {
        return vm.subscribe([this](Field f) { fields.push_back(f); });
    }
};

TEST(FCPXMLViewModel, StartsWithNoFileLoaded) {
    ScriptedFileDialogs dialogs;
    FCPXMLViewModel vm(dialogs);
    EXPECT_EQ(vm.statusMessage(), "No file loaded.");
    EXPECT_TRUE(vm.projects().empty());
    EXPECT_FALSE(vm.isDroppingFile());
}

TEST(FCPXMLViewModel, LoadStatusTexts) {
    // Teaser has 12 captions at 25 fps and Film has 240 at 23.976 fps, 252 in all.
    const std::vector<ProjectFixture> teaserAndFilm{{"Teaser", 12}, {"Film", 240, true}};
    // Film's captions once more in another caption format of the same language (two files of
    // one project), and a second language of it.
    const auto withSets = [&](const std::vector<std::string>& roles) {
        std::string xml = documentXml("event", teaserAndFilm);
        std::string extra;
        for (const std::string& role : roles) {
            extra += "<caption lane=\"1\" offset=\"5s\" duration=\"2s\" role=\"" + role +
                     "\"><text>Other set</text></caption>";
        }
        // Film is the last project, so the final closing asset-clip tag ends Film's clip and the
        // extra captions join Film.
        const std::size_t filmEnd = xml.rfind("</asset-clip>");
        return xml.insert(filmEnd, extra);
    };
    // One expected load: the outcome, the exact status line, and the size of projects(), which
    // counts output files, so a project in two caption formats adds an entry.
    struct Case {
        const char* name;
        std::string xml;
        const char* status;
        std::size_t projects;
        FCPXMLViewModel::Outcome outcome;
    };
    using enum FCPXMLViewModel::Outcome;
    // Each added role adds one caption and one file: one ITT set gives 252+1 captions in 3 files,
    // and adding a French SRT set gives 254 in 4. Unplaceable captions change only the warning,
    // never the total, and the warning picks caption or captions by their number.
    const Case cases[] = {
        {"two projects", documentXml("event", teaserAndFilm),
         "Found 2 projects · 252 total captions", 2, loaded},
        {"a project in two caption sets of one language", withSets({"iTT?captionFormat=ITT.en"}),
         "Found 2 projects (3 SRT files) · 253 total captions", 3, loaded},
        {"a project in three files",
         withSets({"iTT?captionFormat=ITT.en", "SRT?captionFormat=SRT.fr"}),
         "Found 2 projects (4 SRT files) · 254 total captions", 4, loaded},
        {"one project, one caption", documentXml("event", {{"Solo", 1}}),
         "Found 1 project · 1 total captions", 1, loaded},
        {"one unplaceable caption", documentXml("event", teaserAndFilm, 1),
         "Found 2 projects · 252 total captions · ⚠️ 1 caption in compound/multicam clips "
         "could "
         "not be extracted.",
         2, loaded},
        {"three unplaceable captions", documentXml("event", teaserAndFilm, 3),
         "Found 2 projects · 252 total captions · ⚠️ 3 captions in compound/multicam clips "
         "could "
         "not be extracted.",
         2, loaded},
        {"captionless projects are left out",
         documentXml("event", {{"Empty", 0}, {"Teaser", 2}, {"Blank", 0}}),
         "Found 1 project · 2 total captions", 1, loaded},
        {"project export", documentXml("project", {{"Solo", 3}}),
         "⚠️ This looks like a project-level XML, not an event-level export. Please export "
         "from "
         "the event level in Final Cut Pro to include all projects.",
         0, refusedLevel},
        {"library export", documentXml("library", teaserAndFilm),
         "⚠️ This looks like a library XML, not an event-level export. Please export from the "
         "event level in Final Cut Pro to include all projects.",
         0, refusedLevel},
        {"only unplaceable captions: the status says they were all lost",
         documentXml("event", {{"Empty", 0}}, 2),
         "No projects with captions found. · ⚠️ 2 captions in compound/multicam clips could "
         "not be extracted.",
         0, noProjects},
        {"not XML at all", "1\n00:00:01,000 --> 00:00:02,000\nHello\n",
         "No projects with captions found.", 0, noProjects},
    };
    // Every case gets a fresh folder and model, so no earlier load can leave projects behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ScriptedFileDialogs dialogs;
        FCPXMLViewModel vm(dialogs);
        EXPECT_EQ(vm.handleDrop(writeDocument(dir, "Export.fcpxml", c.xml)), c.outcome);
        EXPECT_EQ(vm.statusMessage(), c.status);
        EXPECT_EQ(vm.projects().size(), c.projects);
    }
}

TEST(FCPXMLViewModel, EachLoadReplacesTheList) {
    TempDir dir;
    const fs::path two =
        writeDocument(dir, "Two.fcpxml", documentXml("event", {{"Teaser", 2}, {"Film", 3, true}}));
    const fs::path none = writeDocument(dir, "None.fcpxml", documentXml("event", {{"Empty", 0}}));
    const fs::path project =
        writeDocument(dir, "Project.fcpxml", documentXml("project", {{"Solo", 1}}));
    ScriptedFileDialogs dialogs;
    FCPXMLViewModel vm(dialogs);

    vm.handleDrop(two);
    ASSERT_EQ(vm.projects().size(), 2u);
    EXPECT_EQ(vm.projects()[0].name, "Teaser");
    EXPECT_EQ(vm.projects()[1].name, "Film");
    // Film's r24 format yields the fps text 23.976.
    EXPECT_EQ(vm.projects()[1].fps, "23.976");
    EXPECT_EQ(vm.detectedLevel(), "event");

    // Each candidate follows a successful load, so an empty list afterwards shows that an export
    // with no captioned project, a refused project-level export and a missing file each clear what
    // was loaded before.
    for (const fs::path& next : {none, project, dir / "missing.fcpxml"}) {
        SCOPED_TRACE(next.string());
        vm.handleDrop(two);
        vm.handleDrop(next);
        EXPECT_TRUE(vm.projects().empty());
    }
}

TEST(FCPXMLViewModel, OpenFileAsksForDocumentsAndBundles) {
    TempDir dir;
    const fs::path doc = writeDocument(dir, "Cut.fcpxml", documentXml("event", {{"Teaser", 2}}));
    ScriptedFileDialogs dialogs;
    FCPXMLViewModel vm(dialogs);

    // The queued answer is what the next dialog returns, so the first openFile loads the document.
    dialogs.queueAnswer(doc);
    vm.openFile();
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].kind, Kind::open);
    EXPECT_EQ(dialogs.calls()[0].allowedExtensions,
              (std::vector<std::string>{"fcpxml", "fcpxmld"}));
    EXPECT_EQ(vm.statusMessage(), "Found 1 project · 2 total captions");

    // The second openFile has nothing queued and is expected to come back cancelled. The log then
    // shows no field changed, and the earlier single project stays loaded.
    FieldLog log;
    const Subscription subscription = log.attach(vm);
    EXPECT_EQ(vm.openFile(), FCPXMLViewModel::Outcome::cancelled);
    EXPECT_EQ(dialogs.calls().size(), 2u);
    EXPECT_TRUE(log.fields.empty());
    EXPECT_EQ(vm.projects().size(), 1u);
}

TEST(FCPXMLViewModel, SaveAllWritesEveryProjectIntoTheFolder) {
    TempDir dir;
    fs::create_directory(dir / "Subtitles");
    // A file already sits under Teaser's output name. No replace question is set in this test, and
    // the check below expects the file overwritten with the new subtitles.
    writeFile(dir / "Subtitles" / "Teaser_25p.srt", "from an earlier run\n");
    ScriptedFileDialogs dialogs;
    FCPXMLViewModel vm(dialogs);
    vm.handleDrop(
        writeDocument(dir, "Cut.fcpxml", documentXml("event", {{"Teaser", 2}, {"Film", 3, true}})));

    dialogs.queueAnswer(dir / "Subtitles");
    EXPECT_EQ(vm.saveAll(), FCPXMLViewModel::Outcome::saved);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].kind, Kind::folder);
    EXPECT_EQ(dialogs.calls()[0].prompt, "Save SRTs here");
    // The status names the folder by its last component followed by a slash, not by the full path.
    EXPECT_EQ(vm.statusMessage(), "Saved 2 SRT files to Subtitles/");
    EXPECT_EQ(listFolder(dir / "Subtitles"),
              (std::vector<std::string>{"Film_23.976p.srt", "Teaser_25p.srt"}));
    EXPECT_EQ(readFile(dir / "Subtitles" / "Teaser_25p.srt"),
              SRTWriter::serialize(vm.projects()[0].subtitles));
    EXPECT_EQ(readFile(dir / "Subtitles" / "Film_23.976p.srt"),
              "1\n00:00:01,000 --> 00:00:03,000\nFilm caption 1\n\n"
              "2\n00:00:04,000 --> 00:00:06,000\nFilm caption 2\n\n"
              "3\n00:00:07,000 --> 00:00:09,000\nFilm caption 3\n");

    // One project, and a folder path that ends in a separator.
    vm.handleDrop(writeDocument(dir, "One.fcpxml", documentXml("event", {{"Solo", 1}})));
    // The trailing separator leaves an empty last component, yet the status still names Subtitles,
    // and a single file takes the singular word.
    dialogs.queueAnswer(fs::path((dir / "Subtitles").string() + "/"));
    vm.saveAll();
    EXPECT_EQ(vm.statusMessage(), "Saved 1 SRT file to Subtitles/");
}

TEST(FCPXMLViewModel, SaveAllWithoutProjectsOrCancelledChangesNothing) {
    TempDir dir;
    ScriptedFileDialogs dialogs;
    FCPXMLViewModel vm(dialogs);
    // With nothing loaded, no dialog is shown and the status keeps its initial text.
    EXPECT_EQ(vm.saveAll(), FCPXMLViewModel::Outcome::nothingToSave);
    EXPECT_TRUE(dialogs.calls().empty());
    EXPECT_EQ(vm.statusMessage(), "No file loaded.");

    vm.handleDrop(writeDocument(dir, "Cut.fcpxml", documentXml("event", {{"Teaser", 2}})));
    FieldLog log;
    const Subscription subscription = log.attach(vm);
    // The folder dialog is shown once but has no queued answer; a cancelled choice announces no
    // field.
    EXPECT_EQ(vm.saveAll(), FCPXMLViewModel::Outcome::cancelled);
    EXPECT_EQ(dialogs.calls().size(), 1u);
    EXPECT_TRUE(log.fields.empty());
}

TEST(FCPXMLViewModel, SaveAllAsksOnceBeforeReplacingExistingFiles) {
    using Answer = FCPXMLViewModel::ReplaceAnswer;
    const std::string old = "from an earlier run\n";
    // Pairs each answer to the replace question with what the Subtitles folder must hold
    // afterwards. Both old files exist with the old text before every save.
    struct Case {
        Answer answer;
        FCPXMLViewModel::Outcome outcome;
        std::vector<std::string> files;         // the folder afterwards
        std::string teaserFile;                 // where the new Teaser subtitles went
        std::vector<std::string> keptUntouched; // files that still hold the old text
    };
    const Case cases[] = {
        {Answer::replace,
         FCPXMLViewModel::Outcome::saved,
         {"Film_23.976p.srt", "Teaser_25p (2).srt", "Teaser_25p.srt"},
         "Teaser_25p.srt",
         {"Teaser_25p (2).srt"}},
        // The number skips "Teaser_25p (2).srt", left there by an earlier Keep Both.
        {Answer::keepBoth,
         FCPXMLViewModel::Outcome::saved,
         {"Film_23.976p.srt", "Teaser_25p (2).srt", "Teaser_25p (3).srt", "Teaser_25p.srt"},
         "Teaser_25p (3).srt",
         {"Teaser_25p.srt", "Teaser_25p (2).srt"}},
        {Answer::cancel,
         FCPXMLViewModel::Outcome::cancelled,
         {"Teaser_25p (2).srt", "Teaser_25p.srt"},
         "",
         {"Teaser_25p.srt", "Teaser_25p (2).srt"}},
    };
    for (const Case& c : cases) {
        // Replace overwrites Teaser_25p.srt and leaves (2) alone. Keep Both writes Teaser to the
        // first free number, (3). Cancel writes nothing, not even Film's file, which had no
        // conflict.
        SCOPED_TRACE(static_cast<int>(c.answer));
        TempDir dir;
        fs::create_directory(dir / "Subtitles");
        writeFile(dir / "Subtitles" / "Teaser_25p.srt", old);
        writeFile(dir / "Subtitles" / "Teaser_25p (2).srt", old);
        ScriptedFileDialogs dialogs;
        FCPXMLViewModel vm(dialogs);
        vm.handleDrop(writeDocument(dir, "Cut.fcpxml",
                                    documentXml("event", {{"Teaser", 2}, {"Film", 3, true}})));
        const std::string statusBefore = vm.statusMessage();
        int asked = 0;
        // The question receives the folder, only the names already taken there (Film_23.976p.srt
        // is new), and the number of files the save would write, here 2.
        vm.setReplaceQuestion([&](const fs::path& folder, const std::vector<std::string>& existing,
                                  std::size_t total) {
            ++asked;
            EXPECT_EQ(folder, dir / "Subtitles");
            EXPECT_EQ(existing, std::vector<std::string>{"Teaser_25p.srt"});
            EXPECT_EQ(total, 2u);
            return c.answer;
        });

        dialogs.queueAnswer(dir / "Subtitles");
        EXPECT_EQ(vm.saveAll(), c.outcome);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(listFolder(dir / "Subtitles"), c.files);
        for (const std::string& name : c.keptUntouched) {
            EXPECT_EQ(readFile(dir / "Subtitles" / name), old) << name;
        }
        // An empty teaserFile marks the cancel case, where the status line must stay as it was.
        if (c.teaserFile.empty()) {
            EXPECT_EQ(vm.statusMessage(), statusBefore);
        } else {
            EXPECT_EQ(readFile(dir / "Subtitles" / c.teaserFile),
                      SRTWriter::serialize(vm.projects()[0].subtitles));
            EXPECT_EQ(vm.statusMessage(), "Saved 2 SRT files to Subtitles/");
        }

        // A folder without any of the names asks nothing.
        fs::create_directory(dir / "Empty");
        dialogs.queueAnswer(dir / "Empty");
        EXPECT_EQ(vm.saveAll(), FCPXMLViewModel::Outcome::saved);
        EXPECT_EQ(asked, 1);
    }
}

// Project names with separators or made only of dots must still produce files inside the chosen
// folder. Each separator becomes an underscore, and the _25p.srt suffix turns . and .. into
// ordinary names.
TEST(FCPXMLViewModel, SaveAllKeepsEveryFileInsideTheFolder) {
    TempDir dir;
    fs::create_directories(dir / "out" / "Subtitles");
    ScriptedFileDialogs dialogs;
    FCPXMLViewModel vm(dialogs);
    vm.handleDrop(writeDocument(
        dir, "Cut.fcpxml",
        documentXml("event", {{"../escape"}, {"a\\b"}, {"/etc/passwd"}, {"."}, {".."}})));
    ASSERT_EQ(vm.projects().size(), 5u);

    dialogs.queueAnswer(dir / "out" / "Subtitles");
    vm.saveAll();
    EXPECT_EQ(vm.statusMessage(), "Saved 5 SRT files to Subtitles/");
    EXPECT_EQ(listFolder(dir / "out" / "Subtitles"),
              (std::vector<std::string>{".._25p.srt", ".._escape_25p.srt", "._25p.srt",
                                        "_etc_passwd_25p.srt", "a_b_25p.srt"}));
    // The parent holds only Subtitles, so no file landed beside or above it.
    EXPECT_EQ(listFolder(dir / "out"), std::vector<std::string>{"Subtitles"});
}

// Reel, Reel and REEL collide regardless of letter case, so the second and third get (2) and (3)
// in list order. The file from an earlier run is replaced by the first project, which keeps the
// bare name.
TEST(FCPXMLViewModel, SaveAllNumbersProjectsThatShareAFileName) {
    TempDir dir;
    fs::create_directory(dir / "Subtitles");
    writeFile(dir / "Subtitles" / "Reel_25p.srt", "from an earlier run\n");
    ScriptedFileDialogs dialogs;
    FCPXMLViewModel vm(dialogs);
    vm.handleDrop(writeDocument(dir, "Cut.fcpxml",
                                documentXml("event", {{"Reel", 1}, {"Reel", 2}, {"REEL", 3}})));

    dialogs.queueAnswer(dir / "Subtitles");
    vm.saveAll();
    EXPECT_EQ(vm.statusMessage(), "Saved 3 SRT files to Subtitles/");
    const std::vector<std::string> names{"REEL_25p (3).srt", "Reel_25p (2).srt", "Reel_25p.srt"};
    EXPECT_EQ(listFolder(dir / "Subtitles"), names);
    EXPECT_EQ(readFile(dir / "Subtitles" / "Reel_25p.srt"),
              SRTWriter::serialize(vm.projects()[0].subtitles));
    EXPECT_EQ(readFile(dir / "Subtitles" / "Reel_25p (2).srt"),
              SRTWriter::serialize(vm.projects()[1].subtitles));
    EXPECT_EQ(readFile(dir / "Subtitles" / "REEL_25p (3).srt"),
              SRTWriter::serialize(vm.projects()[2].subtitles));
}

TEST(FCPXMLViewModel, SaveAllCountsOnlyTheFilesItWrote) {
    TempDir dir;
    fs::create_directory(dir / "Subtitles");
    // A directory named like Film's output makes that one write fail, while Teaser and Trailer
    // still succeed.
    fs::create_directory(dir / "Subtitles" / "Film_25p.srt"); // a folder where a file should go
    writeFile(dir / "notes.txt", "a file, not a folder");
    ScriptedFileDialogs dialogs;
    FCPXMLViewModel vm(dialogs);
    vm.handleDrop(writeDocument(dir, "Cut.fcpxml",
                                documentXml("event", {{"Teaser", 1}, {"Film", 1}, {"Trailer"}})));

    dialogs.queueAnswer(dir / "Subtitles");
    EXPECT_EQ(vm.saveAll(), FCPXMLViewModel::Outcome::partlySaved);
    EXPECT_EQ(vm.statusMessage(),
              "Saved 2 SRT files to Subtitles/ · ⚠️ 1 could not be written.");
    EXPECT_TRUE(fs::is_regular_file(dir / "Subtitles" / "Teaser_25p.srt"));
    EXPECT_TRUE(fs::is_regular_file(dir / "Subtitles" / "Trailer_25p.srt"));

    // Choosing a regular file as the folder makes all three writes fail. The result is still
    // partlySaved with a count of 0, and the file keeps its content.
    dialogs.queueAnswer(dir / "notes.txt");
    EXPECT_EQ(vm.saveAll(), FCPXMLViewModel::Outcome::partlySaved);
    EXPECT_EQ(vm.statusMessage(),
              "Saved 0 SRT files to notes.txt/ · ⚠️ 3 could not be written.");
    EXPECT_EQ(readFile(dir / "notes.txt"), "a file, not a folder");
}

TEST(FCPXMLViewModel, SaveSingleReportsTheNameItSavedUnder) {
    TempDir dir;
    fs::create_directory(dir / "taken.srt");
    ScriptedFileDialogs dialogs;
    FCPXMLViewModel vm(dialogs);
    vm.handleDrop(writeDocument(dir, "Cut.fcpxml",
                                documentXml("event", {{"Film", 2, true}, {"Act 1/2", 1}})));
    ASSERT_EQ(vm.projects().size(), 2u);
    // Held by value, so the checks below compare against one fixed copy of its subtitles.
    const FCPProject film = vm.projects()[0];

    // The save dialog proposes the name saveAll would use, but the status reports the name that
    // was chosen.
    dialogs.queueAnswer(dir / "final.srt");
    EXPECT_EQ(vm.saveSingle(film), FCPXMLViewModel::Outcome::saved);
    EXPECT_EQ(dialogs.calls().back().kind, Kind::save);
    EXPECT_EQ(dialogs.calls().back().proposedName, "Film_23.976p.srt");
    EXPECT_EQ(dialogs.calls().back().allowedExtensions, std::vector<std::string>{"srt"});
    EXPECT_EQ(vm.statusMessage(), "Saved final.srt");
    EXPECT_EQ(readFile(dir / "final.srt"), SRTWriter::serialize(film.subtitles));

    // A directory at the chosen path makes the write fail, and the status carries the system's
    // reason text after Save error:.
    dialogs.queueAnswer(dir / "taken.srt");
    EXPECT_EQ(vm.saveSingle(film), FCPXMLViewModel::Outcome::saveFailed);
    EXPECT_EQ(vm.statusMessage(), "Save error: Is a directory");

    FieldLog log;
    const Subscription subscription = log.attach(vm);
    // Nothing is queued, so the dialog cancels and no field is announced.
    EXPECT_EQ(vm.saveSingle(film), FCPXMLViewModel::Outcome::cancelled);
    EXPECT_TRUE(log.fields.empty());

    // A separator in the name must not turn the proposal into a path.
    vm.saveSingle(vm.projects()[1]);
    EXPECT_EQ(dialogs.calls().back().proposedName, "Act 1_2_25p.srt");
}

TEST(FCPXMLViewModel, SaveAllFileNames) {
    // Builds a project with no subtitles; FCPProject's fields are name, fps text, subtitles and an
    // optional language, in that order.
    auto project = [](std::string name, std::string fps,
                      std::optional<std::string> language = std::nullopt) {
        return FCPProject{std::move(name), std::move(fps), {}, std::move(language)};
    };
    struct Case {
        const char* name;
        std::vector<FCPProject> projects;
        std::vector<std::string> expected;
    };
    // Numbering counts each final name separately: Reel_24p.srt stays unnumbered between Reel_25p
    // duplicates, and the fourth project becomes (3) because only the 25p name repeats. The
    // language goes before .srt, and the number goes after the language.
    const Case cases[] = {
        {"plain names pass unchanged",
         {project("Ep. 1: Final", "29.97"), project("Trailer", "24")},
         {"Ep. 1: Final_29.97p.srt", "Trailer_24p.srt"}},
        {"separators become underscores",
         {project("../../x", "25"), project("a\\b/c", "25"), project(std::string("n\0l", 3), "25")},
         {".._.._x_25p.srt", "a_b_c_25p.srt", "n_l_25p.srt"}},
        {"duplicates are numbered before .srt",
         {project("Reel", "25"), project("Reel", "25"), project("Reel", "24"),
          project("Reel", "25")},
         {"Reel_25p.srt", "Reel_25p (2).srt", "Reel_24p.srt", "Reel_25p (3).srt"}},
        {"letter case does not tell files apart",
         {project("film", "25"), project("FILM", "25")},
         {"film_25p.srt", "FILM_25p (2).srt"}},
        {"names after sanitising collide too",
         {project("a/b", "25"), project("a_b", "25")},
         {"a_b_25p.srt", "a_b_25p (2).srt"}},
        {"language names",
         {project("Doc", "25", "de-DE"), project("Doc", "25", "de-DE")},
         {"Doc_25p.de-DE.srt", "Doc_25p.de-DE (2).srt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called on the class with no model or folder; it returns one name per project, in list
        // order.
        EXPECT_EQ(FCPXMLViewModel::saveAllFileNames(c.projects), c.expected);
    }
}

TEST(FCPXMLViewModel, AcceptsDropsOfDocumentsAndBundlesInAnyLetterCase) {
    // The extension match ignores letter case, and a bundle path with a trailing slash still
    // counts. A name that merely ends in fcpxml without a dot, or that adds another extension, is
    // refused.
    const std::pair<const char*, bool> cases[] = {
        {"/a/Cut.fcpxml", true},      {"/a/Cut.FCPXML", true},   {"/a/Cut.fcpxmld", true},
        {"/a/Cut.FCPXMLD", true},     {"/a/Cut.fcpxmld/", true}, {"/a/notes.txt", false},
        {"/a/Cut.fcpxml.zip", false}, {"/a/fcpxml", false},
    };
    for (const auto& [path, accepted] : cases) {
        EXPECT_EQ(FCPXMLViewModel::acceptsDrop(path), accepted) << path;
    }
}

TEST(FCPXMLViewModel, NotifiesEachRealChangeOnce) {
    TempDir dir;
    const fs::path doc = writeDocument(dir, "Cut.fcpxml", documentXml("event", {{"Teaser", 2}}));
    ScriptedFileDialogs dialogs;
    FCPXMLViewModel vm(dialogs);
    FieldLog log;
    const Subscription subscription = log.attach(vm);

    // Setting the same value twice announces once; the change back to false announces again.
    vm.setIsDroppingFile(true);
    vm.setIsDroppingFile(true);
    vm.setIsDroppingFile(false);
    EXPECT_EQ(log.fields, (std::vector{Field::isDroppingFile, Field::isDroppingFile}));

    log.fields.clear();
    vm.handleDrop(doc);
    // A load announces projects before statusMessage. Loading the same document again changes
    // neither field and announces nothing.
    EXPECT_EQ(log.fields, (std::vector{Field::projects, Field::statusMessage}));
    log.fields.clear();
    vm.handleDrop(doc);
    EXPECT_TRUE(log.fields.empty());
}

} // namespace
} // namespace subrook
