// Other programs read what the writer produces: ffmpeg and the python3 "srt" module.
#include "core/srt_parser.h"
#include "core/srt_writer.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace subrook {
namespace {

namespace fs = std::filesystem;

// A cue as another program wrote it back. Times are whole milliseconds, so the comparison with the
// cues the writer was given does not depend on how doubles print.
struct ReadCue {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    std::string text; // lines joined with "\n"

    // The defaulted equality compares all three fields, which lets EXPECT_EQ compare whole vectors
    // of read cues.
    friend bool operator==(const ReadCue&, const ReadCue&) = default;
};

// Googletest finds this through argument-dependent lookup, so a failed comparison prints each
// cue's times and quoted text instead of raw bytes.
void PrintTo(const ReadCue& cue, std::ostream* os) {
    *os << "[" << cue.startMs << " .. " << cue.endMs << "] " << ::testing::PrintToString(cue.text);
}

// A status of -1 means popen failed or the child did not exit normally, for example because a
// signal killed it.
struct CommandResult {
    int status = -1;
    std::string out;
};

// Runs the command through the shell and collects everything it writes to standard output.
// Standard error is not captured, so each command redirects it itself.
CommandResult run(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    std::size_t n = 0;
    // fread returns 0 at end of output or on a read error, and either one ends the loop.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.out.append(buffer, n);
    }
    // pclose waits for the shell and returns its raw wait status. Only a normal exit is decoded
    // into an exit code.
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool hasCommand(const std::string& name) {
    // "command -v" exits with 0 only when the name resolves, and its output is discarded. A
    // missing tool therefore skips a test instead of failing it.
    return run("command -v " + name + " >/dev/null 2>&1").status == 0;
}

// The first python3 that has the "srt" module (the Debian package installs it for the system
// interpreter, which need not be the first python3 on PATH).
std::optional<std::string> pythonWithSrt() {
    // The python3 on PATH is tried before the system interpreter. The returned name is placed in
    // later commands as it stands.
    for (const char* python : {"python3", "/usr/bin/python3"}) {
        if (run(std::string(python) + " -c 'import srt' >/dev/null 2>&1").status == 0) {
            return python;
        }
    }
    return std::nullopt;
}

// "H+:MM:SS,mmm" in milliseconds.
std::int64_t readTimestamp(std::string_view text) {
    // The four fields are hours, minutes, seconds and milliseconds. Any non-digit advances to the
    // next field until the fourth, so "01:02:03,004" gives ((1*60+2)*60+3)*1000+4 = 3723004. Hours
    // are unbounded, and "100:00:00,000" gives 360000000.
    std::int64_t fields[4] = {0, 0, 0, 0};
    std::size_t field = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            fields[field] = fields[field] * 10 + (c - '0');
        } else if (field < 3) {
            ++field;
        }
    }
    return ((fields[0] * 60 + fields[1]) * 60 + fields[2]) * 1000 + fields[3];
}

// Cues of an SRT text as another program wrote it back.
std::vector<ReadCue> readSrtOutput(const std::string& srt) {
    // A line holding " --> " opens a cue, and the lines after it are its text until a blank line.
    // Number lines always follow a blank line or start the file, so they are skipped.
    std::vector<ReadCue> cues;
    std::istringstream in(srt);
    std::string line;
    bool inText = false;
    while (std::getline(in, line)) {
        // Dropping a trailing carriage return makes CRLF output read like LF output.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::size_t arrow = line.find(" --> ");
        if (arrow != std::string::npos) {
            cues.push_back(
                {readTimestamp(line.substr(0, arrow)), readTimestamp(line.substr(arrow + 5)), ""});
            inText = true;
        } else if (line.empty()) {
            inText = false;
        } else if (inText) {
            std::string& text = cues.back().text;
            text += (text.empty() ? "" : "\n") + line;
        }
    }
    return cues;
}

// Each test gets its own directory, named by process id and test name, and SetUp writes the shared
// cues into it with the writer before the test body runs.
class InteropTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("subrook_core_interop_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        m_file = m_dir / "written.srt";
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before any program reads it.
        std::ofstream(m_file, std::ios::binary) << SRTWriter::serialize(cues());
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    static const std::vector<Subtitle>& cues() {
        // The times test rounding and large hours. 3599.9996 rounds to 3600000 ms and crosses the
        // hour, 36000.123 is ten hours in, and 442800.5 is 123 hours. The text includes markup,
        // accents, an em dash and digits.
        static const std::vector<Subtitle> list = {
            {1, 1.0, 2.5, {"Hello", "World"}},
            {2, 61.001, 62.999, {"<i>Italic line</i>", "and a plain one"}},
            {3, 3599.9996, 3605.0, {"Cr\u00E8me br\u00FBl\u00E9e \u00E0 l'\u00E9t\u00E9"}},
            {4, 36000.123, 36005.0, {"Ten hours in"}},
            {5, 442800.5, 442801.25, {"\u00C7a va \u2014 d\u00E9j\u00E0 123 heures"}},
        };
        return list;
    }

    static std::vector<ReadCue> expected() {
        std::vector<ReadCue> list;
        for (const Subtitle& cue : cues()) {
            // llround on the product gives the nearest whole millisecond. For example, 61.001*1000
            // rounds to 61001 even if the double falls just below it. The lines are joined the way
            // readSrtOutput joins them.
            ReadCue read{std::llround(cue.startTime * 1000), std::llround(cue.endTime * 1000), ""};
            for (const std::string& line : cue.lines) {
                read.text += (read.text.empty() ? "" : "\n") + line;
            }
            list.push_back(read);
        }
        return list;
    }

    std::string quotedFile() const {
        // Single quotes keep the shell from splitting the path at spaces.
        std::string quoted = "'";
        quoted += m_file.string();
        quoted += "'";
        return quoted;
    }

private:
    fs::path m_dir;
    fs::path m_file;
};

TEST_F(InteropTest, FfmpegReadsTheSameCuesAndTimes) {
    if (!hasCommand("ffmpeg")) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    // -nostdin keeps ffmpeg off the terminal, and "-f srt -" writes SRT to standard output with
    // errors discarded, so out holds only the converted file.
    const CommandResult result =
        run("ffmpeg -nostdin -v error -i " + quotedFile() + " -f srt - 2>/dev/null");
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(readSrtOutput(result.out), expected());
}

TEST_F(InteropTest, PythonSrtReadsTheSameCuesAndTimes) {
    const std::optional<std::string> python = pythonWithSrt();
    if (!python) {
        GTEST_SKIP() << "python3 with the srt module is not installed";
    }
    // Composes what it parsed, so the same reader checks counts, times and text.
    const std::string script =
        "import srt, sys\n"
        "subs = list(srt.parse(open(sys.argv[1], encoding='utf-8').read()))\n"
        "sys.stdout.write(srt.compose(subs, reindex=False))\n";
    // The script sits inside double quotes, so its single-quoted Python strings pass through the
    // shell unchanged.
    const CommandResult result = run(*python + " -c \"" + script + "\" " + quotedFile());
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(readSrtOutput(result.out), expected());
}

// The real files of the shared fixtures that peers read whole: our reader finds the same cues, at
// the same times, with the same text, as python3-srt does.
TEST(PeerReadingTest, RealFilesReadAsPythonSrtReadsThem) {
    // SUBROOK_SHARED_FIXTURES is a build-time path. Without that folder the test is skipped rather
    // than failed.
    const fs::path folder = fs::path(SUBROOK_SHARED_FIXTURES) / "srt";
    if (!fs::is_directory(folder)) {
        GTEST_SKIP() << "no shared fixtures at " << folder;
    }
    const std::optional<std::string> python = pythonWithSrt();
    if (!python) {
        GTEST_SKIP() << "python3 with the srt module is not installed";
    }
    // One line per cue: start and end in whole milliseconds, then the trimmed non-empty lines
    // joined by " | ".
    const std::string script =
        "import srt, sys\n"
        "for s in srt.parse(open(sys.argv[1], encoding='utf-8-sig').read()):\n"
        "    lines = [l.strip() for l in s.content.split(chr(10)) if l.strip()]\n"
        "    print(round(s.start.total_seconds() * 1000), round(s.end.total_seconds() * 1000),"
        " ' | '.join(lines))\n";
    for (const char* name : {"exo_typical_with_tags.srt", "pysrt_overlapping-dialogues.srt",
                             "pysrt_no-indexes.srt", "astisub_missing-sequence-in.srt",
                             "astisub_example-in.srt", "excerpt_arrow_with_space.srt",
                             "excerpt_two_digit_ms.srt", "lt_gt_in_text.srt", "hour_100.srt"}) {
        SCOPED_TRACE(name);
        const fs::path file = folder / name;
        // The peer decodes with utf-8-sig, so a byte-order mark is dropped before parsing, and it
        // prints one "start end text" line per cue.
        const CommandResult peer = run(*python + " -c \"" + script + "\" '" + file.string() + "'");
        ASSERT_EQ(peer.status, 0) << peer.out;
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string ours;
        // Our side prints the same format. The parser already trims lines and drops blank ones, so
        // joining its lines matches the peer's stripped, non-empty lines.
        for (const Subtitle& cue : SRTParser::parse(text.str())) {
            ours += std::to_string(std::llround(cue.startTime * 1000)) + " " +
                    std::to_string(std::llround(cue.endTime * 1000)) + " ";
            for (std::size_t i = 0; i < cue.lines.size(); ++i) {
                ours += (i > 0 ? " | " : "") + cue.lines[i];
            }
            ours += "\n";
        }
        // Both strings end every cue with a line feed, so this single comparison checks the count,
        // order, times and text of every cue.
        EXPECT_EQ(ours, peer.out);
    }
}

} // namespace
} // namespace subrook
