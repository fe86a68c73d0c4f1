// Batches through the cli library, in process: many files and folders, the order of the status
// lines, where outputs go, the report and the CSV read back.

#include "cli/cli.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace subrook::cli {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using test::listFolder;
using test::readFile;
using test::TempDir;
using test::writeFile;

// Inputs and expected outputs come from the "cli" folder under the test data path given at build
// time.
const fs::path kData = fs::path(SUBROOK_TEST_DATA) / "cli";

// exitCode stays -1 only if run never returns a code; out and err hold what the tool wrote to each
// stream.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the tool in process with string streams as its console. The program name is put in front so
// args looks like a full command line, input feeds "-" reads, and terminal tells the console to
// behave as an interactive stderr.
ToolRun runTool(std::vector<std::string> args, const std::string& input = {},
                bool terminal = false) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    Console console{in, out, err, terminal};
    args.insert(args.begin(), "subrook-cli");
    const int exitCode = cli::run(args, console);
    return {exitCode, out.str(), err.str()};
}

// Reads CSV as a spreadsheet does: quoted fields, doubled quotes, CR LF between rows.
std::vector<std::vector<std::string>> parseCsv(std::string_view text) {
    // Starts with one empty row so the first field has a row to go into.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote and a single quote ends the
            // quoting, so "Ep ""1"", final.srt" reads back as Ep "1", final.srt.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            // std::exchange hands over the finished field and leaves field empty for the next one.
            rows.back().push_back(std::exchange(field, {}));
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            rows.back().push_back(std::exchange(field, {}));
            rows.emplace_back();
            ++i;
        } else {
            field += c; // anything else outside quotes would be a malformed file
            ADD_FAILURE() << "unquoted text in CSV at " << i;
        }
    }
    // A file ending in CR LF leaves an empty last row, which is dropped here.
    if (rows.back().empty()) {
        rows.pop_back();
    }
    return rows;
}

// A season with a failing file in the middle of its order: one not SRT at all, one that cannot
// be read (a link to nothing), a name that needs quoting in CSV, a sub-folder, and the files a
// walk must pass over.
struct Season {
    // dir is declared before root because root's initializer uses it, and members are initialized
    // in declaration order.
    TempDir dir;
    fs::path root = dir / "Season";
    // The quotes and the comma force this name to be quoted in the CSV, which the read-back test
    // relies on.
    const std::string tricky = "Ep \"1\", final.srt";

    Season() {
        fs::create_directories(root / "Extras");
        fs::copy_file(kData / "Episode 01.srt", root / "E01.srt");
        writeFile(root / "E02 broken.srt", "This is a letter, not subtitles.\n");
        // The link points to a file that is never created, so opening E03 fails while it still
        // shows up in the folder listing.
        fs::create_symlink(root / "gone.srt", root / "E03 unreadable.srt");
        fs::copy_file(kData / "timing.srt", root / "E04.srt");
        fs::copy_file(kData / "Episode 01.srt", root / "Extras" / tricky);
        // The length 10 keeps the embedded NUL bytes that a plain C string would cut off; a folder
        // walk must skip this file, so it gets no output.
        writeFile(root / "._E01.srt", std::string("\0\5\26\7binary", 10)); // a Mac's shadow file
        writeFile(root / "notes.txt", "not taken from a folder\n");
    }

    std::string path(const std::string& relative) const { return (root / relative).string(); }

    // These are the status lines on stderr, in input order, ending with the summary: five files,
    // three corrected, two failed, and 2 + 0 + 2 = 4 warnings.
    std::string expectedLines() const {
        return path("E01.srt") + ": 3 entries · 2 warnings · Saved: E01_corrected.srt\n" +
               path("E02 broken.srt") + ": No subtitles found.\n" + path("E03 unreadable.srt") +
               ": Error reading file.\n" + path("E04.srt") +
               ": 1 entries · No issues · Saved: E04_corrected.srt\n" + path("Extras/" + tricky) +
               ": 3 entries · 2 warnings · Saved: Ep \"1\", final_corrected.srt\n" +
               "5 files · 3 corrected · 2 failed · 4 warnings\n";
    }
};

// The same stderr for 1 and 4 jobs shows that lines come out in input order whatever order the
// threads finish in. Exit code 1 marks a batch with failed files, and stdout stays empty because
// outputs go to files.
TEST(Batch, ATreeWithFailingFilesIsDoneInInputOrderOnAnyNumberOfThreads) {
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        Season season;
        const ToolRun run = runTool({"correct", "-r", season.root.string(), "-j", jobs});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, season.expectedLines());
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(readFile(season.root / "E01_corrected.srt"),
                  readFile(kData / "expected" / "Episode 01_corrected.srt"));
        // Only E01 and E04 gain an output beside them; the broken, unreadable, shadow and text
        // files are left without one.
        EXPECT_EQ(listFolder(season.root),
                  (std::vector<std::string>{"._E01.srt", "E01.srt", "E01_corrected.srt",
                                            "E02 broken.srt", "E03 unreadable.srt", "E04.srt",
                                            "E04_corrected.srt", "Extras", "notes.txt"}));
        EXPECT_EQ(listFolder(season.root / "Extras"),
                  (std::vector<std::string>{season.tricky, "Ep \"1\", final_corrected.srt"}));

        // Run again: the outputs of the first run are replaced, not corrected in their turn.
        const ToolRun again = runTool({"correct", "-r", season.root.string(), "-j", jobs});
        // Identical status lines, including "5 files", show that the first run's _corrected files
        // were not counted as inputs.
        EXPECT_EQ(again.err, run.err);
        // Nine entries, as before, means each output was replaced in place and not given a
        // numbered twin.
        EXPECT_EQ(listFolder(season.root).size(), 9u);
    }
}

TEST(Batch, OutputFolderMirrorsTheTreeUnderTheCommonRoot) {
    Season season;
    fs::create_directories(season.dir / "out");
    // A folder and a file inside it: the common root is the folder, and the file is taken once.
    const ToolRun run = runTool({"correct", "-r", season.root.string(), season.path("E04.srt"),
                                 "-d", (season.dir / "out").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, season.expectedLines());
    // The outputs mirror the tree below the common root Season, so the Extras output lands in
    // out/Extras.
    EXPECT_EQ(listFolder(season.dir / "out"),
              (std::vector<std::string>{"E01_corrected.srt", "E04_corrected.srt", "Extras"}));
    EXPECT_EQ(listFolder(season.dir / "out" / "Extras"),
              std::vector<std::string>{"Ep \"1\", final_corrected.srt"});
    // With -d nothing is written beside the sources.
    EXPECT_FALSE(fs::exists(season.root / "E01_corrected.srt"));

    // Two files of the same name from two folders keep apart under their folders.
    TempDir other;
    fs::create_directories(other / "A");
    fs::create_directories(other / "B");
    fs::create_directories(other / "out");
    fs::copy_file(kData / "timing.srt", other / "A" / "Film.srt");
    fs::copy_file(kData / "long_line.srt", other / "B" / "Film.srt");
    // The common root of A/Film.srt and B/Film.srt is the folder holding A and B, so the two
    // outputs land in out/A and out/B instead of colliding.
    const ToolRun two =
        runTool({"correct", (other / "A" / "Film.srt").string(),
                 (other / "B" / "Film.srt").string(), "-d", (other / "out").string()});
    EXPECT_EQ(two.exitCode, 0) << two.err;
    EXPECT_EQ(listFolder(other / "out"), (std::vector<std::string>{"A", "B"}));
    // Different contents show that each output came from its own source.
    EXPECT_NE(readFile(other / "out" / "A" / "Film_corrected.srt"),
              readFile(other / "out" / "B" / "Film_corrected.srt"));

    // One file into a folder: its name as beside the source, replacing an earlier run's file
    // (not an input).
    const std::string fromA = readFile(other / "out" / "A" / "Film_corrected.srt");
    const ToolRun one = runTool(
        {"correct", (other / "A" / "Film.srt").string(), "-d", (other / "out" / "B").string()});
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(listFolder(other / "out" / "B"), std::vector<std::string>{"Film_corrected.srt"});
    // Holding A's output shows the earlier file in out/B was overwritten, not kept beside a "(2)"
    // copy.
    EXPECT_EQ(readFile(other / "out" / "B" / "Film_corrected.srt"), fromA);
}

// Traced: film.SRT would clash with Film_corrected.srt when case is ignored, so it is numbered
// (2). Trailer.srt's natural output is itself an input, so it also becomes (2), while the input
// Trailer_corrected.srt gets Trailer_corrected_corrected.srt. Clip_corrected.srt is another name
// of the input Original.srt, so Clip gets (2) and the link keeps its content.
TEST(Batch, CollidingNamesAreNumberedAndNoInputIsOverwritten) {
    TempDir dir;
    const std::string film = readFile(kData / "timing.srt");
    const std::string other = readFile(kData / "long_line.srt");
    writeFile(dir / "Film.srt", film);
    writeFile(dir / "film.SRT", other); // one name with Film.srt on a case-insensitive disk
    writeFile(dir / "Trailer.srt", film);
    writeFile(dir / "Trailer_corrected.srt", other); // named as an input: corrected too
    writeFile(dir / "Clip.srt", film);
    writeFile(dir / "Original.srt", other);
    fs::create_hard_link(dir / "Original.srt", dir / "Clip_corrected.srt"); // another name of it

    std::vector<std::string> args{"correct"};
    for (const char* name : {"Film.srt", "film.SRT", "Trailer.srt", "Trailer_corrected.srt",
                             "Clip.srt", "Original.srt"}) {
        args.push_back((dir / name).string());
    }
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The status line reports the numbered name that was actually written.
    EXPECT_NE(run.err.find("Saved: film_corrected (2).srt"), std::string::npos) << run.err;
    EXPECT_EQ(listFolder(dir.path()),
              (std::vector<std::string>{
                  "Clip.srt", "Clip_corrected (2).srt", "Clip_corrected.srt", "Film.srt",
                  "Film_corrected.srt", "Original.srt", "Original_corrected.srt", "Trailer.srt",
                  "Trailer_corrected (2).srt", "Trailer_corrected.srt",
                  "Trailer_corrected_corrected.srt", "film.SRT", "film_corrected (2).srt"}));
    // The inputs that stood in the way of outputs keep their contents.
    EXPECT_EQ(readFile(dir / "Trailer_corrected.srt"), other);
    EXPECT_EQ(readFile(dir / "Original.srt"), other);
    EXPECT_EQ(readFile(dir / "Film_corrected.srt"), film);
    // The numbered file holds the correction of film.SRT's content, not Film.srt's.
    EXPECT_EQ(readFile(dir / "film_corrected (2).srt"),
              "1\n00:00:10,000 --> 00:00:14,000\nI told you already that I never wanted it "
              "anyway\n");

    // One file saved over itself: refused before anything is read.
    const ToolRun self =
        runTool({"correct", (dir / "Film.srt").string(), "-o", (dir / "Film.srt").string()});
    // Exit code 2 is the usage error code, as in the bad-argument cases, and the source is
    // untouched.
    EXPECT_EQ(self.exitCode, 2);
    EXPECT_NE(self.err.find("never overwritten"), std::string::npos) << self.err;
    EXPECT_EQ(readFile(dir / "Film.srt"), film);
}

// Three jobs here, yet the report and the CSV still list files in input order.
TEST(Batch, ReportAndQcCsvReadBack) {
    Season season;
    const fs::path report = season.dir / "report.json";
    const fs::path csv = season.dir / "qc.csv";
    const ToolRun run = runTool({"correct", "-r", season.root.string(), "--report", report.string(),
                                 "--qc-csv", csv.string(), "-j", "3"});
    EXPECT_EQ(run.exitCode, 1);

    // ordered_json keeps keys in file order; the report holds a files array in input order plus
    // totals.
    const Json json = Json::parse(readFile(report));
    EXPECT_EQ(json["version"], SUBROOK_VERSION);
    EXPECT_EQ(json["profile"], "Standard");
    ASSERT_EQ(json["files"].size(), 5u);
    const Json& first = json["files"][0];
    EXPECT_EQ(first["input"], season.path("E01.srt"));
    EXPECT_EQ(first["output"], season.path("E01_corrected.srt"));
    EXPECT_EQ(first["done"], true);
    EXPECT_EQ(first["status"], "Saved: E01_corrected.srt");
    EXPECT_EQ(first["entries"], 3);
    EXPECT_EQ(first["warnings"], Json::parse(R"([
        {"index": 2, "message": "Start shifted to clear overlap with #1", "critical": false},
        {"index": 3, "message": "Zero/negative duration — set to 1 s", "critical": false}])"));
    const Json& broken = json["files"][1];
    EXPECT_EQ(broken["input"], season.path("E02 broken.srt"));
    // A failed file has a null output and done set to false.
    EXPECT_EQ(broken["output"], nullptr);
    EXPECT_EQ(broken["done"], false);
    EXPECT_EQ(broken["status"], "No subtitles found.");
    EXPECT_EQ(json["files"][2]["status"], "Error reading file.");
    // The totals match the summary line on stderr.
    EXPECT_EQ(json["totals"],
              Json::parse(R"({"files": 5, "corrected": 3, "failed": 2, "warnings": 4})"));

    const std::string text = readFile(csv);
    // The CSV starts with the UTF-8 byte order mark, which is cut off before parsing.
    ASSERT_TRUE(text.starts_with("\xEF\xBB\xBF"));
    const auto rows = parseCsv(std::string_view(text).substr(3));
    const std::string tricky = season.path("Extras/" + season.tricky);
    // There is one header row and then one row per warning, so files without warnings have no
    // rows. The tricky path reading back intact shows its quotes and comma were quoted correctly.
    EXPECT_EQ(rows,
              (std::vector<std::vector<std::string>>{
                  {"file", "index", "message", "critical"},
                  {season.path("E01.srt"), "2", "Start shifted to clear overlap with #1", "false"},
                  {season.path("E01.srt"), "3", "Zero/negative duration — set to 1 s", "false"},
                  {tricky, "2", "Start shifted to clear overlap with #1", "false"},
                  {tricky, "3", "Zero/negative duration — set to 1 s", "false"}}));

    // Nothing is left beside them: both were written to a temporary file and renamed.
    EXPECT_EQ(listFolder(season.dir.path()),
              (std::vector<std::string>{"Season", "qc.csv", "report.json"}));
}

TEST(Batch, StandardInputAndOutput) {
    // windows-1252 bytes and CR LF, as a pipe from another tool may bring them.
    const std::string input = "1\r\n00:00:01,000 --> 00:00:02,000\r\nCaf\xE9  noir\r\n";
    // "-" as input and as -o sends the corrected SRT to stdout and keeps every status line on
    // stderr.
    const ToolRun run = runTool({"correct", "-", "-o", "-"}, input);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The output uses LF line ends and UTF-8, and the double space is collapsed to one.
    EXPECT_EQ(run.out, "1\n00:00:01,000 --> 00:00:02,000\nCafé noir\n");
    // With stdout as the output, the status has no "Saved:" part.
    EXPECT_EQ(run.err, "Loaded: standard input\n1 entries · No issues\n");

    TempDir dir;
    const ToolRun toFile =
        runTool({"correct", "-", "-o", (dir / "out.srt").string(), "--report", "-"}, input);
    EXPECT_EQ(toFile.exitCode, 0) << toFile.err;
    EXPECT_EQ(readFile(dir / "out.srt"), run.out);
    EXPECT_EQ(Json::parse(toFile.out)["status"], "Saved: out.srt");

    // Empty input exits with 1, writes nothing to stdout and reports "No input.".
    const ToolRun empty = runTool({"correct", "-", "-o", "-"}, "");
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(empty.err, "Loaded: standard input\nNo input.\n");

    // extract also reads a document from standard input and writes its SRT files into the -d
    // folder.
    const ToolRun extract =
        runTool({"extract", "-", "-d", dir.path().string()}, readFile(kData / "Delivery.fcpxml"));
    EXPECT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_TRUE(fs::exists(dir / "Teaser_25p.srt"));
}

// Only with terminal set does stderr get the redrawn progress line.
TEST(Batch, ProgressLineOnlyOnATerminalAndGoneAtTheEnd) {
    Season season;
    const ToolRun run = runTool({"correct", "-r", season.root.string(), "-j", "1"}, "", true);
    // Each progress line starts with CR and an erase-to-end-of-line sequence, then "[n/total]" and
    // the file name.
    EXPECT_NE(run.err.find("\r\x1b[K[1/5] E01.srt"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("[5/5] "), std::string::npos);
    // Taking out every drawn and erased progress line leaves exactly the lines a log gets.
    std::string plain;
    // Each erase sequence is dropped; if progress text follows, it is skipped up to the next CR,
    // which begins the next erase. If no CR follows, find returns npos and the loop ends.
    for (std::size_t i = 0; i < run.err.size();) {
        if (run.err.compare(i, 4, "\r\x1b[K") == 0) {
            i += 4;
            if (i < run.err.size() && run.err[i] == '[') {
                i = run.err.find('\r', i); // the progress text runs to the next erase
            }
            continue;
        }
        plain += run.err[i++];
    }
    EXPECT_EQ(plain, season.expectedLines());
    // The summary is the last thing written, so no progress text is left after it.
    EXPECT_TRUE(run.err.ends_with("warnings\n"));
}

// A.fcpxml and the bundle folder Cut.fcpxmld hold the same two projects, so the second document's
// files get " (2)". B is project-level and fails, which gives exit code 1.
TEST(Batch, ExtractNumbersNamesAcrossDocumentsSharingAFolder) {
    TempDir dir;
    fs::create_directories(dir / "in" / "Cut.fcpxmld");
    fs::create_directories(dir / "out");
    fs::copy_file(kData / "Delivery.fcpxml", dir / "in" / "A.fcpxml");
    fs::copy_file(kData / "Delivery.fcpxml", dir / "in" / "Cut.fcpxmld" / "Info.fcpxml");
    fs::copy_file(kData / "ProjectOnly.fcpxml", dir / "in" / "B.fcpxml");
    const ToolRun run = runTool(
        {"extract", "-r", (dir / "in").string(), "-d", (dir / "out").string(), "--report", "-"});
    EXPECT_EQ(run.exitCode, 1);
    const std::string found =
        "Found 2 projects · 5 total captions · ⚠️ 1 caption in compound/multicam clips could "
        "not be extracted.";
    // The bundle folder is reported as one document, not walked into; 2 + 3 captions make the "5
    // total captions".
    EXPECT_EQ(run.err,
              (dir / "in" / "A.fcpxml").string() + ": " + found + " · Saved 2 SRT files to out/\n" +
                  (dir / "in" / "B.fcpxml").string() +
                  ": ⚠️ This looks like a project-level XML, not an event-level export. Please "
                  "export from the event level in Final Cut Pro to include all projects.\n" +
                  (dir / "in" / "Cut.fcpxmld").string() + ": " + found +
                  " · Saved 2 SRT files to out/\n" +
                  "3 files · 2 extracted · 1 failed · 4 projects\n");
    EXPECT_EQ(listFolder(dir / "out"),
              (std::vector<std::string>{"Film_23.976p (2).srt", "Film_23.976p.srt",
                                        "Teaser_25p (2).srt", "Teaser_25p.srt"}));
    const Json report = Json::parse(run.out);
    // The third document in the report is the bundle, and its first project carries the numbered
    // name.
    EXPECT_EQ(report["files"][2]["projects"][0]["file"], "Teaser_25p (2).srt");

    // --list names the document first on each line and writes nothing.
    const ToolRun list = runTool({"extract", (dir / "in" / "A.fcpxml").string(),
                                  (dir / "in" / "Cut.fcpxmld").string(), "--list"});
    // Each --list line is tab-separated: document, project, frame rate, caption count, and the
    // file name it would get, numbered just as a real run would number it.
    EXPECT_EQ(list.exitCode, 0) << list.err;
    const std::string a = (dir / "in" / "A.fcpxml").string();
    const std::string cut = (dir / "in" / "Cut.fcpxmld").string();
    EXPECT_EQ(list.out, a + "\tTeaser\t25\t2\tTeaser_25p.srt\n" + a +
                            "\tFilm\t23.976\t3\tFilm_23.976p.srt\n" + cut +
                            "\tTeaser\t25\t2\tTeaser_25p (2).srt\n" + cut +
                            "\tFilm\t23.976\t3\tFilm_23.976p (2).srt\n");
    // --list wrote nothing into the input folder.
    EXPECT_EQ(listFolder(dir / "in"),
              (std::vector<std::string>{"A.fcpxml", "B.fcpxml", "Cut.fcpxmld"}));
    EXPECT_EQ(report["totals"],
              Json::parse(R"({"files": 3, "extracted": 2, "failed": 1, "projects": 4})"));
}

// Each case must be refused with exit code 2 and a message containing the given fragment, before
// any file is read or written.
TEST(Batch, BadArgumentsChangeNothing) {
    Season season;
    const auto before = listFolder(season.root);
    const std::string e01 = season.path("E01.srt");
    struct Case {
        std::vector<std::string> args;
        std::string inMessage;
    };
    const Case cases[] = {
        {{"correct", season.root.string()}, "add -r"},
        {{"correct", "-", e01, "-o", "-"}, "only input"},
        {{"correct", "-"}, "standard input needs -o"},
        {{"correct", e01, season.path("E04.srt"), "-o", "x.srt"}, "use -d"},
        {{"correct", "-r", season.root.string(), "-o", "x.srt"}, "use -d"},
        {{"correct", e01, "-o", "x.srt", "-d", season.root.string()}, "together"},
        {{"correct", e01, "-j", "0"}, "-j"},
        {{"correct", e01, "--report", "-", "--qc-csv", "-"}, "standard output"},
        {{"correct", e01, "-o", "-", "--qc-csv", "-"}, "standard output"},
        {{"correct", e01, "-d", season.path("missing")}, "missing"},
        {{"extract", season.root.string()}, "add -r"},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const auto& a : c.args) {
            trace += a + " ";
        }
        SCOPED_TRACE(trace);
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.inMessage), std::string::npos) << run.err;
    }
    // No refused command created, changed or removed anything in the season folder.
    EXPECT_EQ(listFolder(season.root), before);
}

} // namespace
} // namespace subrook::cli
