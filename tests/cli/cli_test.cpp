// End-to-end runs of the built subrook-cli: what it writes, what it prints, how it exits.

#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Fixture folder under the path the build supplies as SUBROOK_TEST_DATA. Every name given to
// data() and every expected file below is resolved from here.
const fs::path kData = fs::path(SUBROOK_TEST_DATA) / "cli";

using subrook::test::listFolder;
using subrook::test::readFile;
using subrook::test::TempDir;

// std::system hands the command to a shell, so each argument is wrapped in single quotes. An
// embedded quote becomes '\'' (close the quote, add an escaped quote, reopen), so it's turns into
// 'it'\''s'. Without this, names such as "Episode 01.srt" would split into two arguments.
std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// exitCode stays -1 when the tool did not end through a normal exit, for example when a signal
// killed it. That way no expected code of 0, 1 or 2 can match such a run.
struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the tool in `cwd` with `args`, capturing both streams; standard input from `input`.
CliRun runCli(const std::vector<std::string>& args, const fs::path& cwd,
              const fs::path& input = "/dev/null") {
    // Holds the files that capture the two streams. It is destroyed only after both readFile calls
    // below, so the captured text is read while the files still exist.
    const TempDir capture;
    // Appended piece by piece: g++ 12 at -O3 reports a false -Wrestrict on `" " + text`.
    std::string command = "cd ";
    // The cd comes first so that relative arguments such as "../Subtitles" or "typo.json" resolve
    // against `cwd`. The && keeps the tool from running in the wrong folder if the cd fails.
    command.append(shellQuote(cwd.string())).append(" && ").append(shellQuote(SUBROOK_CLI));
    for (const std::string& arg : args) {
        command.append(1, ' ').append(shellQuote(arg));
    }
    // Both streams go to files rather than pipes, so a large output cannot block the child.
    // Standard input is always redirected (by default from /dev/null), so the tool never waits on
    // a terminal.
    command.append(" >").append(shellQuote((capture / "out").string()));
    command.append(" 2>").append(shellQuote((capture / "err").string()));
    command.append(" <").append(shellQuote(input.string()));
    // On POSIX, std::system returns a wait status rather than the exit code, which is why
    // WIFEXITED and WEXITSTATUS decode it.
    const int status = std::system(command.c_str());
    CliRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(capture / "out");
    run.err = readFile(capture / "err");
    return run;
}

// Runs in the system temporary folder. Tests that use this overload pass absolute paths, so the
// folder itself does not matter to them.
CliRun runCli(const std::vector<std::string>& args) {
    return runCli(args, fs::temp_directory_path());
}

std::string data(const char* name) {
    return (kData / name).string();
}

// The input is copied into a fresh folder because the tool saves beside its input, under the stem
// plus "_corrected". The report is compared as parsed JSON, so its whitespace does not matter.
// SUBROOK_VERSION is spliced between the two raw strings.
TEST(CliCorrect, SavesBesideTheInputUnderTheProposedName) {
    TempDir dir;
    fs::copy_file(kData / "Episode 01.srt", dir / "Episode 01.srt");

    const CliRun run = runCli(
        {"correct", (dir / "Episode 01.srt").string(), "--report", (dir / "report.json").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              "Loaded: Episode 01.srt\n3 entries · 2 warnings\nSaved: Episode 01_corrected.srt\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(readFile(dir / "Episode 01_corrected.srt"),
              readFile(kData / "expected" / "Episode 01_corrected.srt"));
    EXPECT_EQ(Json::parse(readFile(dir / "report.json")), Json::parse(R"({
        "version": ")" + std::string(SUBROOK_VERSION) + R"(",
        "status": "Saved: Episode 01_corrected.srt",
        "encoding": "UTF-8",
        "entries": 3,
        "profile": "Standard",
        "warnings": [
            {"index": 2, "message": "Start shifted to clear overlap with #1", "critical": false},
            {"index": 3, "message": "Zero/negative duration — set to 1 s", "critical": false}
        ]})"));
}

// A timing line read through a tolerance, and one that could not be read, reach the report.
TEST(CliCorrect, ReportCarriesWhatTheReaderRepairedOrCouldNotRead) {
    // The second timing line has no arrow in any form, so it is not read as timing. It and "Lost
    // timing" stay in the text of cue 1. That is why the report counts one entry and both warnings
    // carry index 1.
    TempDir dir;
    subrook::test::writeFile(dir / "near_miss.srt", "1\n00:00:01,000 - > 00:00:09,000\nFirst\n"
                                                    "00:00:10,000 00:00:11,000\nLost timing\n");
    const CliRun run =
        runCli({"correct", (dir / "near_miss.srt").string(), "-o", (dir / "out.srt").string(),
                "--report", (dir / "report.json").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const Json report = Json::parse(readFile(dir / "report.json"));
    EXPECT_EQ(report["entries"], 1);
    EXPECT_EQ(report["warnings"], Json::parse(R"([
        {"index": 1, "message": "Timing line repaired: “00:00:01,000 - > 00:00:09,000” read as 00:00:01,000 --> 00:00:09,000", "critical": false},
        {"index": 1, "message": "CRITICAL: Unreadable timing line kept as text: “00:00:10,000 00:00:11,000”. Manual edit required.", "critical": true}
    ])"));
}

// Every case writes the subtitle to standard output. An empty out or err in a case means that
// stream is not checked. The frame-rate cases scale each time by source/target. With 25:24, 10 s
// becomes 10×25/24 = 10.4167, which prints as 10,417. With 23.976:25, 12 s becomes 11.50848, which
// prints as 11,508.
TEST(CliCorrect, OptionsMapOntoTheCorrection) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::string err;
    };
    const std::string timing = data("timing.srt");
    // Offset -11 would move the start to -1 s. The output shows it held at 0 with the end at 12-11
    // = 1 s, and one warning is counted. The --no-clean case keeps the tag, the double space, the
    // overlap and the zero-length cue that the first test corrected, and reports no issues.
    const Case cases[] = {
        {{timing},
         "1\n00:00:10,000 --> 00:00:12,000\nTen to twelve.\n",
         "Loaded: timing.srt\n1 entries · No issues\n"},
        {{timing, "--fps", "25:24"}, "1\n00:00:10,417 --> 00:00:12,500\nTen to twelve.\n", ""},
        {{timing, "--fps", "23.976:25"}, "1\n00:00:09,590 --> 00:00:11,508\nTen to twelve.\n", ""},
        {{timing, "--offset", "-1.5"}, "1\n00:00:08,500 --> 00:00:10,500\nTen to twelve.\n", ""},
        {{timing, "--offset=-11"},
         "1\n00:00:00,000 --> 00:00:01,000\nTen to twelve.\n",
         "Loaded: timing.srt\n1 entries · 1 warning\n"},
        {{data("Episode 01.srt"), "--no-clean"},
         "1\n00:00:01,000 --> 00:00:03,000\n<b>Hello</b> there.\n\n"
         "2\n00:00:02,500 --> 00:00:05,000\nSecond  cue\n\n"
         "3\n00:00:07,000 --> 00:00:07,000\nZero\n",
         "Loaded: Episode 01.srt\n3 entries · No issues\n"},
        {{data("long_line.srt"), "--dci", "flat"},
         "1\n00:00:10,000 --> 00:00:14,000\nI told you already that\nI never wanted it anyway\n",
         ""},
        {{data("long_line.srt"), "--dci", "none"},
         "1\n00:00:10,000 --> 00:00:14,000\nI told you already that I never wanted it anyway\n",
         ""},
        {{data("cyrillic_cp866.srt"), "--language", "cyrillic"},
         "1\n00:00:01,000 --> 00:00:03,000\nПривет, мир!\n",
         "Loaded: cyrillic_cp866.srt\nLoaded with Cyrillic encoding.\n1 entries · No issues\n"},
        {{data("not_japanese.srt"), "--language", "Japanese"},
         "1\n00:00:01,000 --> 00:00:03,000\nnaïve café ÿ\n",
         "Loaded: not_japanese.srt\n⚠️ Could not match encoding for Japanese — loaded with "
         "ISO "
         "Latin-1 fallback. Text may be garbled.\n1 entries · No issues\n"},
        // The DOS Cyrillic bytes read with the group's DOS code page: wrong letters, as asked.
        {{data("cyrillic_cp866.srt"), "--language", "Central European"},
         "1\n00:00:01,000 --> 00:00:03,000\nĆÓĘóąÔ, ČĘÓ!\n",
         "Loaded: cyrillic_cp866.srt\nLoaded with Central European encoding.\n"
         "1 entries · No issues\n"},
    };
    for (const Case& c : cases) {
        // The fixed options go first and the case's input and options follow. "-o -" sends the
        // corrected subtitle to standard output, so no file is written next to the fixtures.
        std::vector<std::string> args{"correct", "-o", "-"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Joins the case's arguments so that a failure names the options that produced it.
        std::string trace;
        for (const auto& a : c.args) {
            trace += a + " ";
        }
        SCOPED_TRACE(trace);
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        if (!c.out.empty()) {
            EXPECT_EQ(run.out, c.out);
        }
        if (!c.err.empty()) {
            EXPECT_EQ(run.err, c.err);
        }
    }
}

// notes.txt is an ordinary file, so a path through it fails with "Not a directory". Naming the
// folder itself as the output fails with "Is a directory". Every failure still writes a report,
// whose status is the last error line without its newline.
TEST(CliCorrect, ExitsWithOneWhenTheJobCannotBeDone) {
    TempDir dir;
    std::ofstream(dir / "notes.txt") << "a file, not a folder";
    struct Case {
        std::vector<std::string> args;
        std::string err;
        std::string reportStatus;
    };
    const Case cases[] = {
        {{(dir / "missing.srt").string()}, "Error reading file.\n", "Error reading file."},
        {{data("no_cues.srt")},
         "Loaded: no_cues.srt\nNo subtitles found.\n",
         "No subtitles found."},
        {{data("timing.srt"), "-o", (dir / "notes.txt" / "out.srt").string()},
         "Loaded: timing.srt\n1 entries · No issues\nSave error: Not a directory\n",
         "Save error: Not a directory"},
        {{data("timing.srt"), "-o", dir.path().string()},
         "Loaded: timing.srt\n1 entries · No issues\nSave error: Is a directory\n",
         "Save error: Is a directory"},
    };
    // Every case writes to the same report path, and each run overwrites it before the status is
    // read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        std::vector<std::string> args{"correct", "--report", (dir / "report.json").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.err);
        const Json report = Json::parse(readFile(dir / "report.json"));
        EXPECT_EQ(report["status"], c.reportStatus);
    }
    // Failed runs leave nothing beside the report. The check on kData confirms that the no-cues
    // input was not saved beside itself.
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"notes.txt", "report.json"}));
    EXPECT_FALSE(fs::exists(kData / "no_cues_corrected.srt"));
}

// Forced, hinted or detected: the text that comes out, the status lines, the exit status and
// the encoding the report names.
TEST(CliCorrect, EncodingForcedHintedOrDetected) {
    // Input lines end in CRLF, while every expected output uses plain LF. The files are opened in
    // binary mode so the single-byte text reaches disk unchanged.
    TempDir dir;
    const std::string timing = "1\r\n00:00:01,000 --> 00:00:03,000\r\n";
    // "Доброе утро" in KOI8-R; "สวัสดีครับ" in windows-874; "Việt Nam" in windows-1258.
    std::ofstream(dir / "koi8.srt", std::ios::binary)
        << timing << "\xE4\xCF\xC2\xD2\xCF\xC5 \xD5\xD4\xD2\xCF\r\n";
    std::ofstream(dir / "thai.srt", std::ios::binary)
        << timing << "\xCA\xC7\xD1\xCA\xB4\xD5\xA4\xC3\xD1\xBA\r\n";
    std::ofstream(dir / "viet.srt", std::ios::binary) << timing << "Vi\xEA\xF2t Nam\r\n";
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string err;
        Json encoding;
    };
    const std::string koi8 = (dir / "koi8.srt").string();
    // A null encoding marks a case where the file was never read, so the report names no encoding.
    // With no option, the encoding is detected; --language only hints at which encodings to try.
    const Case cases[] = {
        {{koi8, "--encoding", "KOI8-R"},
         0,
         "1\n00:00:01,000 --> 00:00:03,000\nДоброе утро\n",
         "Loaded: koi8.srt\n1 entries · No issues\n",
         "KOI8-R"},
        // Forced means forced, right or wrong.
        {{koi8, "--encoding", "windows-1251"},
         0,
         "1\n00:00:01,000 --> 00:00:03,000\nдПВТПЕ ХФТП\n",
         "",
         "windows-1251"},
        {{koi8, "--encoding", "UTF-8"},
         1,
         "",
         "Error reading file.\nThe file is not valid UTF-8: it holds bytes that encoding does not "
         "define.\n",
         nullptr},
        {{(dir / "missing.srt").string(), "--encoding", "KOI8-R"},
         1,
         "",
         "Error reading file.\n",
         nullptr},
        {{koi8},
         0,
         "1\n00:00:01,000 --> 00:00:03,000\nДоброе утро\n",
         "Loaded: koi8.srt\n1 entries · No issues\n",
         "KOI8-R"},
        {{(dir / "thai.srt").string(), "--language", "thai"},
         0,
         "1\n00:00:01,000 --> 00:00:03,000\nสวัสดีครับ\n",
         "",
         "windows-874"},
        {{(dir / "viet.srt").string(), "--language", "Vietnamese"},
         0,
         "1\n00:00:01,000 --> 00:00:03,000\nViệt Nam\n",
         "",
         "windows-1258"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"correct", "-o", "-", "--report",
                                      (dir / "report.json").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string trace;
        for (const auto& a : c.args) {
            trace += a + " ";
        }
        SCOPED_TRACE(trace);
        // The report is removed first, so the check below reads this run's report and never one
        // left by an earlier case.
        fs::remove(dir / "report.json");
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.out, c.out);
        // Only some cases pin the status text, and an empty err skips the check. Standard output
        // and the report's encoding are checked for every case.
        if (!c.err.empty()) {
            EXPECT_EQ(run.err, c.err);
        }
        EXPECT_EQ(Json::parse(readFile(dir / "report.json"))["encoding"], c.encoding);
    }
}

// Sets an environment variable for the runs of one test and restores it afterwards.
class ScopedEnv {
public:
    // The old value is copied before setenv, because the string that getenv returned may be
    // overwritten once the variable changes.
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        setenv(name, value.c_str(), 1);
    }
    // Restores the saved value, or removes the variable if it was unset before construction.
    // Copying is deleted so that two objects can never restore the same variable twice.
    ~ScopedEnv() {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object. The string literal used
    // below does.
    const char* m_name;
    // Empty when the variable was not set before construction.
    std::optional<std::string> m_old;
};

// XDG_CONFIG_HOME points at a temporary folder, so a profile named on the command line can be
// found in subrook/profiles there. The LAB case shows lookup ignores case: it finds lab.json and
// reports its "name" field, "Lab". Lab builds on streaming with a 5 CPS limit, which adds
// reading-speed warnings. mine.json is passed by path, and its 2 s first-cue rule yields the final
// warning.
TEST(CliCorrect, ProfileByNameOrFileIsNamedInTheReport) {
    TempDir config;
    fs::create_directories(config / "subrook" / "profiles");
    std::ofstream(config / "subrook" / "profiles" / "lab.json")
        << R"({"name": "Lab", "basedOn": "streaming", "maxReadingSpeed": 5})";
    std::ofstream(config / "mine.json")
        << R"({"name": "Mine", "firstCueNotBefore": {"seconds": 2}})";
    // Must stay alive across every run in the loop, because each child inherits the environment
    // when it starts.
    const ScopedEnv xdg("XDG_CONFIG_HOME", config.path().string());
    struct Case {
        std::vector<std::string> args;
        std::string profile;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {{},
         "Standard",
         {"Start shifted to clear overlap with #1", "Zero/negative duration — set to 1 s"}},
        {{"--profile", "DCP"},
         "DCP",
         {"Start shifted to clear overlap with #1", "Zero/negative duration — set to 1 s",
          "First cue at 1 s — before 4 s"}},
        {{"--profile", "streaming"},
         "Streaming",
         {"Start shifted to clear overlap with #1", "Zero/negative duration — set to 1 s"}},
        {{"--profile", "LAB"},
         "Lab",
         {"Start shifted to clear overlap with #1", "Zero/negative duration — set to 1 s",
          // Rounded, 5.208 would read 5: near the limit the decimals are shown.
          "6 CPS — exceeds 5 CPS limit", "5.208 CPS — exceeds 5 CPS limit"}},
        {{"--profile", (config / "mine.json").string()},
         "Mine",
         {"Start shifted to clear overlap with #1", "Zero/negative duration — set to 1 s",
          "First cue at 1 s — before 2 s"}},
    };
    for (const Case& c : cases) {
        // The subtitle goes to a file and the report goes to standard output. Both cannot use "-"
        // at once, as the bad-arguments test shows.
        std::vector<std::string> args{"correct",  "-o", (config / "out.srt").string(),
                                      "--report", "-",  data("Episode 01.srt")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.profile);
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const Json report = Json::parse(run.out);
        EXPECT_EQ(report["profile"], c.profile);
        std::vector<std::string> messages;
        // Messages are compared in report order, so a change in the order of the warnings fails
        // the case.
        for (const Json& warning : report["warnings"]) {
            messages.push_back(warning["message"]);
        }
        EXPECT_EQ(messages, c.messages);
    }
}

// Runs inside dir so that typo.json and missing.json resolve against it. Each case only checks
// that the message contains a fragment. The two "klingon" cases check different parts of the same
// message.
TEST(Cli, BadArgumentsExitWithTwoAndAMessage) {
    TempDir dir;
    fs::copy_file(kData / "timing.srt", dir / "timing.srt");
    std::ofstream(dir / "typo.json") << "{\n  \"maxLine\": 2\n}\n";
    const std::string input = (dir / "timing.srt").string();
    struct Case {
        std::vector<std::string> args;
        std::string inMessage;
    };
    const Case cases[] = {
        {{}, "subcommand"},
        {{"frobnicate"}, "frobnicate"},
        {{"correct"}, "input"},
        {{"correct", input, "--bogus"}, "--bogus"},
        {{"correct", input, "--fps", "23.98:25"}, "23.976"},
        {{"correct", input, "--fps", "25"}, "SOURCE:TARGET"},
        {{"correct", input, "--dci", "wide"}, "none, full, flat or scope"},
        {{"correct", input, "--language", "klingon"}, "cyrillic"},
        {{"correct", input, "--language", "klingon"}, "vietnamese (\"Vietnamese\")"},
        {{"correct", input, "--encoding", "KOI9"}, "unknown encoding \"KOI9\""},
        {{"correct", input, "--encoding", "KOI8-R", "--language", "cyrillic"}, "--language"},
        {{"correct", input, "--offset", "soon"}, "--offset"},
        {{"correct", input, "--offset", "inf"}, "finite"},
        {{"correct", input, "-o", "-", "--report", "-"}, "standard output"},
        {{"correct", input, "--profile", "broadcast"}, "unknown profile \"broadcast\""},
        {{"correct", input, "--profile", "typo.json"},
         "typo.json, line 2: unknown field \"maxLine\" (did you mean \"maxLines\"?)"},
        {{"correct", input, "--profile", "missing.json"}, "missing.json: no such file"},
        {{"extract", data("Delivery.fcpxml"), "-d", (dir / "missing").string()}, "missing"},
        {{"extract", data("Delivery.fcpxml"), "--list", "--report", "-"}, "standard output"},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const auto& a : c.args) {
            trace += a + " ";
        }
        SCOPED_TRACE(trace);
        const CliRun run = runCli(c.args, dir.path());
        EXPECT_EQ(run.exitCode, 2);
        // An uncaught exception would print a "terminate called" line; this check requires every
        // bad argument to end in an ordinary message instead.
        EXPECT_NE(run.err.find(c.inMessage), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("terminate"), std::string::npos) << run.err;
    }
    // No failed invocation may create or change files in the working folder.
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"timing.srt", "typo.json"}));
}

// The version goes to standard output with nothing else on it. Help from both the top level and
// the correct subcommand exits 0 and mentions correct, and the top-level help also lists extract.
TEST(Cli, VersionAndHelp) {
    const CliRun version = runCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("subrook-cli ") + SUBROOK_VERSION + "\n");

    for (const auto& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"correct", "--help"}}) {
        const CliRun help = runCli(args);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_NE(help.out.find("correct"), std::string::npos) << help.out;
    }
    const CliRun help = runCli({"--help"});
    EXPECT_NE(help.out.find("extract"), std::string::npos) << help.out;
}

// The stderr summary shared by every Delivery.fcpxml run. The five captions are the 2 and 3 cues
// that --list prints, and one caption is counted as not extracted.
const std::string kFoundDelivery = "Found 2 projects · 5 total captions · ⚠️ 1 caption in "
                                   "compound/multicam clips could not be extracted.\n";

// Without -d the files land in the working folder. A relative -d is resolved from the working
// folder, so "../Subtitles" reaches the sibling folder. The status line names only the folder's
// last component followed by "/".
TEST(CliExtract, WritesEveryProjectIntoTheCurrentFolderOrTheOneGiven) {
    TempDir dir;
    fs::create_directories(dir / "cwd");
    fs::create_directories(dir / "Subtitles");
    const std::pair<std::vector<std::string>, fs::path> runs[] = {
        {{"extract", data("Delivery.fcpxml")}, dir / "cwd"},
        {{"extract", data("Delivery.fcpxml"), "-d", "../Subtitles"}, dir / "Subtitles"},
    };
    for (const auto& [args, folder] : runs) {
        SCOPED_TRACE(folder.string());
        const CliRun run = runCli(args, dir / "cwd");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err,
                  kFoundDelivery + "Saved 2 SRT files to " + folder.filename().string() + "/\n");
        EXPECT_EQ(listFolder(folder),
                  (std::vector<std::string>{"Film_23.976p.srt", "Teaser_25p.srt"}));
        EXPECT_EQ(readFile(folder / "Teaser_25p.srt"),
                  readFile(kData / "expected" / "Teaser_25p.srt"));
        EXPECT_EQ(readFile(folder / "Film_23.976p.srt"),
                  readFile(kData / "expected" / "Film_23.976p.srt"));
    }
}

// --list prints one tab-separated line per project: name, frame rate, cue count and file name. The
// summary still goes to stderr, and the folder must stay empty.
TEST(CliExtract, ListsProjectsWithoutWriting) {
    TempDir dir;
    const CliRun run = runCli({"extract", data("Delivery.fcpxml"), "--list"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Teaser\t25\t2\tTeaser_25p.srt\nFilm\t23.976\t3\tFilm_23.976p.srt\n");
    EXPECT_EQ(run.err, kFoundDelivery);
    EXPECT_TRUE(listFolder(dir.path()).empty());
}

// "--report -" prints the JSON to standard output. droppedCaptions matches the one caption in
// kFoundDelivery. language and captionSet are null for these projects, whose captions carry no
// captionFormat role.
TEST(CliExtract, ReportsAsJson) {
    TempDir dir;
    const CliRun run = runCli({"extract", data("Delivery.fcpxml"), "--report", "-"}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Json::parse(run.out), Json::parse(R"({
        "version": ")" + std::string(SUBROOK_VERSION) +
                                                R"(",
        "status": "Saved 2 SRT files to )" + dir.path().filename().string() +
                                                R"(/",
        "level": "event",
        "droppedCaptions": 1,
        "projects": [
            {"name": "Teaser", "fps": "25", "language": null, "captionSet": null, "cues": 2,
             "file": "Teaser_25p.srt"},
            {"name": "Film", "fps": "23.976", "language": null, "captionSet": null, "cues": 3,
             "file": "Film_23.976p.srt"}
        ]})"));
}

TEST(CliExtract, ReportNamesTheCaptionSetOfEachFile) {
    // One project with its Korean captions in two caption formats: two files, one per set.
    TempDir dir;
    // Builds a caption whose role names a caption format and a language, such as
    // "SRT?captionFormat=SRT.ko". One call per format places the same caption in two sets.
    const auto captionIn = [](const std::string& format) {
        return "<caption offset=\"1s\" duration=\"2s\" role=\"" + format +
               "?captionFormat=" + format + ".ko\"><text>Annyeong</text></caption>";
    };
    // frameDuration 100/2500 s is 25 frames per second, which is why the file names carry "_25p".
    // Each set adds its format and language before ".srt".
    subrook::test::writeFile(
        dir / "Sets.fcpxml",
        "<fcpxml version=\"1.11\"><resources><format id=\"r1\" frameDuration=\"100/2500s\"/>"
        "</resources><library><event name=\"E\"><project name=\"Dub\"><sequence "
        "format=\"r1\"><spine><gap offset=\"0s\" duration=\"10s\">" +
            captionIn("SRT") + captionIn("ITT") +
            "</gap></spine></sequence></project></event></library></fcpxml>\n");
    // Combined with --list, the report must go to a file, because standard output already carries
    // the listing.
    const CliRun run = runCli({"extract", (dir / "Sets.fcpxml").string(), "--list", "--report",
                               (dir / "report.json").string()},
                              dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "Found 1 project (2 SRT files) · 2 total captions\n");
    const Json projects = Json::parse(readFile(dir / "report.json"))["projects"];
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0]["captionSet"], "SRT");
    EXPECT_EQ(projects[0]["language"], "ko");
    EXPECT_EQ(projects[0]["file"], "Dub_25p.SRT.ko.srt");
    EXPECT_EQ(projects[1]["captionSet"], "ITT");
    EXPECT_EQ(projects[1]["file"], "Dub_25p.ITT.ko.srt");
}

// A folder occupies the place of Teaser_25p.srt, so that one write fails while Film_23.976p.srt is
// written. A partial save still exits 1. A missing XML file gives the same message as an input
// that is not FCPXML at all.
TEST(CliExtract, ExitsWithOneWhenTheJobCannotBeDone) {
    TempDir dir;
    fs::create_directories(dir / "out" / "Teaser_25p.srt"); // a folder where a file should go
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{data("ProjectOnly.fcpxml")},
         "⚠️ This looks like a project-level XML, not an event-level export. Please export "
         "from "
         "the event level in Final Cut Pro to include all projects.\n"},
        {{(dir / "missing.fcpxml").string()}, "No projects with captions found.\n"},
        {{data("timing.srt")}, "No projects with captions found.\n"},
        {{data("Delivery.fcpxml"), "-d", (dir / "out").string()},
         kFoundDelivery + "Saved 1 SRT file to out/ · ⚠️ 1 could not be written.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        std::vector<std::string> args{"extract"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = runCli(args, dir.path());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.err);
    }
    // Runs in dir leave nothing in it besides "out". Inside "out" are the blocking folder and the
    // one file that could be written.
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"out"});
    EXPECT_EQ(listFolder(dir / "out"),
              (std::vector<std::string>{"Film_23.976p.srt", "Teaser_25p.srt"}));
}

TEST(CliCorrect, ReadsStandardInputAndWritesStandardOutputThroughPipes) {
    TempDir dir;
    // The fixture arrives on standard input through the third argument of runCli. "-" for both
    // input and output means nothing is saved, so there is no "Saved" line. The output must still
    // match the file that the save test expects.
    const CliRun run = runCli({"correct", "-", "-o", "-"}, dir.path(), kData / "Episode 01.srt");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, readFile(kData / "expected" / "Episode 01_corrected.srt"));
    // Reading from a pipe, the status line names the input as "standard input" rather than a file
    // name.
    EXPECT_EQ(run.err, "Loaded: standard input\n3 entries · 2 warnings\n");
    EXPECT_TRUE(listFolder(dir.path()).empty());
}

} // namespace
