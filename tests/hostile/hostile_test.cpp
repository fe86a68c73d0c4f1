// Hostile and broken input, end to end: every case runs the real subrook-cli in a child process
// and checks that it ends with a clear status and exit code, keeps what was there, and writes
// nothing outside the place it was asked to write to. Big inputs are generated here, at run time.

#include "workflows/fcpxml_view_model.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <ostream>
#include <poll.h>
#include <random>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct CliRun {
    int exitCode = -1;  ///< -1 when the child did not exit normally
    int signal = 0;     ///< the signal that ended it, if any
    std::string out;    ///< standard output
    std::string err;    ///< standard error
    long maxRssKiB = 0; ///< the child's peak resident memory
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

/// Runs subrook-cli with `args` in `cwd`; `fileSizeLimit` caps the size of any file it writes,
/// as a full disk would (SIGXFSZ ignored, so a write just fails with EFBIG). Its output comes
/// back through pipes, which the limit does not touch.
CliRun runCli(const std::vector<std::string>& args, const fs::path& cwd,
              std::optional<rlim_t> fileSizeLimit = std::nullopt) {
    std::vector<std::string> copies = args;
    std::string program = SUBROOK_CLI;
    std::vector<char*> argv{program.data()};
    for (auto& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    CliRun run;
    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe failed";
        return run;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(outPipe[1], 1) < 0 || ::dup2(errPipe[1], 2) < 0 ||
            ::chdir(cwd.c_str()) != 0) {
            ::_exit(127);
        }
        if (fileSizeLimit) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*fileSizeLimit, *fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                ::_exit(127);
            }
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buffer[65536];
                const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
                if (got > 0) {
                    sinks[i]->append(buffer, static_cast<std::size_t>(got));
                } else {
                    ::close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) {
        ADD_FAILURE() << "could not run " << SUBROOK_CLI;
        return run;
    }
    if (WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    run.maxRssKiB = usage.ru_maxrss;
    return run;
}

/// Every regular file below `root` with its content, paths relative to `root`.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), root).string()] =
                entry.file_size() < (1u << 20) ? readFile(entry.path())
                                               : "size " + std::to_string(entry.file_size());
        } else if (entry.is_directory()) {
            files[fs::relative(entry.path(), root).string() + "/"] = "";
        }
    }
    return files;
}

std::string describe(const CliRun& run) {
    return "exit " + std::to_string(run.exitCode) + ", signal " + std::to_string(run.signal) +
           "\nstderr: " + run.err.substr(0, 2000) + "\nstdout: " + run.out.substr(0, 500);
}

/// A fresh folder per test: `work` is where the CLI runs, and its siblings must stay untouched.
class Hostile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "subrook-hostile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_work = m_root / "work";
        fs::create_directories(m_work);
        writeFile(m_root / "neighbour.txt", "a file beside the working folder\n");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    const fs::path& root() const { return m_root; }
    const fs::path& work() const { return m_work; }

    /// Runs the CLI and checks that nothing changed outside `work` and that it ended by itself.
    CliRun run(const std::vector<std::string>& args,
               std::optional<rlim_t> fileSizeLimit = std::nullopt) {
        const auto before = outside();
        CliRun result = runCli(args, m_work, fileSizeLimit);
        EXPECT_EQ(result.signal, 0) << describe(result);
        EXPECT_GE(result.exitCode, 0) << describe(result);
        EXPECT_EQ(outside(), before) << "something was written outside the working folder";
        EXPECT_EQ(result.err.find("terminate called"), std::string::npos) << describe(result);
        return result;
    }

    /// Files of the working folder other than the inputs the test put there.
    std::vector<std::string> written(const std::vector<std::string>& inputs) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_work)) {
            const std::string name = entry.path().filename().string();
            if (std::find(inputs.begin(), inputs.end(), name) == inputs.end()) {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::map<std::string, std::string> outside() const {
        auto files = snapshot(m_root);
        std::erase_if(files, [](const auto& f) { return f.first.starts_with("work"); });
        return files;
    }

    fs::path m_root;
    fs::path m_work;
};

std::string randomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

const std::string kCafeSrt = "1\n00:00:01,000 --> 00:00:03,000\nCafé crème\n\n"
                             "2\n00:00:04,000 --> 00:00:06,000\nDéjà vu à l'été\n";

std::string utf16le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// SRT files that cannot be corrected end with exit 1, a status the window would show, and no file.

struct UnusableSrt {
    const char* name;
    std::function<std::string()> bytes;
    const char* status; ///< the last status line the window would show
};

void PrintTo(const UnusableSrt& c, std::ostream* out) {
    *out << c.name;
}

class UnusableSrtFile : public Hostile, public ::testing::WithParamInterface<UnusableSrt> {};

TEST_P(UnusableSrtFile, FailsWithAClearStatusAndWritesNothing) {
    const UnusableSrt& c = GetParam();
    writeFile(work() / "in.srt", c.bytes());
    const CliRun result = run({"correct", "in.srt", "--dci", "flat"});
    EXPECT_EQ(result.exitCode, 1) << describe(result);
    // The status line, followed at most by the command line's advice on what to do.
    EXPECT_NE(result.err.find(std::string(c.status) + "\n"), std::string::npos) << describe(result);
    EXPECT_EQ(written({"in.srt"}), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, UnusableSrtFile,
    ::testing::Values(
        UnusableSrt{"empty", [] { return std::string(); }, "No input."},
        // Random bytes hold NULs, which no text has: not a text file, whatever the language.
        UnusableSrt{"random_binary", [] { return randomBytes(64 * 1024, 7); },
                    "Error reading file."},
        UnusableSrt{"nul_bytes", [] { return std::string(4096, '\0'); }, "Error reading file."},
        // A UTF-16 file cut in the middle of a code unit is not UTF-16; its single-byte reading
        // holds NULs between the digits, which no text has, and no language choice would help.
        UnusableSrt{"truncated_utf16",
                    [] {
                        std::string bytes = utf16le(
                            "1\n00:00:01,000 --> 00:00:03,000\nHello\n\n2\n00:00:04,000 --> ");
                        return bytes.substr(0, bytes.size() - 1);
                    },
                    "Error reading file."}),
    [](const auto& info) { return std::string(info.param.name); });

// A UTF-8 file cut in the middle of a character is still read as UTF-8: every cue is kept, the
// accents stay right, and only the cut character becomes U+FFFD.
TEST_F(Hostile, TruncatedUtf8IsStillCorrectedWithEveryCue) {
    const std::string whole = kCafeSrt;
    const std::size_t cut = whole.rfind("\xC3\xA9") + 1; // inside the last "é"
    writeFile(work() / "in.srt", whole.substr(0, cut));
    const CliRun result = run({"correct", "in.srt", "-o", "out.srt"});
    ASSERT_EQ(result.exitCode, 0) << describe(result);
    const std::string out = readFile(work() / "out.srt");
    EXPECT_NE(out.find("Café crème"), std::string::npos) << out;
    EXPECT_NE(out.find("2\n00:00:04,000 --> 00:00:06,000\nDéjà vu à l'ét\uFFFD"), std::string::npos)
        << out;
}

// ---------------------------------------------------------------------------------------------
// Big inputs.

TEST_F(Hostile, FiftyMegabyteLineIsTruncatedWithACriticalWarning) {
    std::string text = "1\n00:00:01,000 --> 00:00:05,000\n";
    text.reserve(51u << 20);
    for (std::size_t i = 0; text.size() < (50u << 20); ++i) {
        text += (i % 7 == 6) ? ' ' : static_cast<char>('a' + i % 26);
    }
    text += "\n\n2\n00:00:06,000 --> 00:00:08,000\nAfter the long one\n";
    writeFile(work() / "in.srt", text);
    text.clear();
    text.shrink_to_fit();

    const CliRun result =
        run({"correct", "in.srt", "-o", "out.srt", "--dci", "flat", "--report", "report.json"});
    ASSERT_EQ(result.exitCode, 0) << describe(result);
    const std::string out = readFile(work() / "out.srt");
    EXPECT_LT(out.size(), 1000u);
    EXPECT_NE(out.find("\n2\n00:00:06,000 --> 00:00:08,000\nAfter the long one\n"),
              std::string::npos)
        << out;
    EXPECT_NE(readFile(work() / "report.json")
                  .find("CRITICAL: Text truncated — could not fit within 42 CPL in 2 lines."),
              std::string::npos);
}

std::string tinyCues(std::size_t count) {
    std::string text;
    text.reserve(count * 48);
    char buffer[160];
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t ms = i * 340; // a million cues stay below 100 hours
        const auto stamp = [](std::size_t t, char* out) {
            std::snprintf(out, 48, "%02zu:%02zu:%02zu,%03zu", t / 3600000, t / 60000 % 60,
                          t / 1000 % 60, t % 1000);
        };
        char start[48];
        char end[48];
        stamp(ms, start);
        stamp(ms + 300, end);
        const int n = std::snprintf(buffer, sizeof buffer, "%zu\n%s --> %s\nx%zu\n\n", i + 1, start,
                                    end, i % 10);
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// Memory grows with the input, not faster: the child's peak at 1 000 000 cues stays within a
// fixed multiple of the input size (and of the peak at a quarter of the cues).
TEST_F(Hostile, OneMillionTinyCuesUseMemoryLinearInTheInput) {
    long peak[2] = {0, 0};
    std::size_t bytes[2] = {0, 0};
    const std::size_t counts[2] = {250'000, 1'000'000};
    for (int i = 0; i < 2; ++i) {
        const std::string text = tinyCues(counts[i]);
        bytes[i] = text.size();
        writeFile(work() / "in.srt", text);
        // Without cleaning the short cues stay as they are: no warning per cue to keep.
        const CliRun result = run({"correct", "in.srt", "-o", "out.srt", "--no-clean"});
        ASSERT_EQ(result.exitCode, 0) << describe(result);
        EXPECT_TRUE(result.err.ends_with("Saved: out.srt\n")) << describe(result);
        EXPECT_NE(result.err.find(std::to_string(counts[i]) + " entries · No issues"),
                  std::string::npos)
            << describe(result);
        // The same cues written back; only the blank line at the very end goes.
        EXPECT_EQ(fs::file_size(work() / "out.srt"), bytes[i] - 1);
        peak[i] = result.maxRssKiB;
    }
    const double perByte = static_cast<double>(peak[1]) * 1024.0 / static_cast<double>(bytes[1]);
    RecordProperty("peak_bytes_per_input_byte", std::to_string(perByte));
    // AddressSanitizer's shadow memory and quarantine inflate every allocation.
    const double limit = kSanitized ? 60.0 : 15.0;
    EXPECT_LT(perByte, limit) << peak[1] << " KiB for " << bytes[1] << " bytes";
    // Four times the cues may cost at most about four times the memory (plus the fixed start).
    EXPECT_LT(peak[1], 5 * peak[0]) << peak[0] << " KiB, then " << peak[1] << " KiB";
}

// ---------------------------------------------------------------------------------------------
// FCPXML documents.

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string kResources =
    "<resources><format id=\"r1\" frameDuration=\"100/2500s\"/></resources>\n";

std::string caption(const std::string& start, const std::string& text) {
    return "<caption start=\"" + start + "\" duration=\"2s\"><text>" + text + "</text></caption>";
}

std::string eventDocument(const std::string& projectName, const std::string& captions) {
    return kHead + "<fcpxml version=\"1.11\">" + kResources + "<event name=\"E\"><project name=\"" +
           projectName + "\"><sequence format=\"r1\" tcStart=\"0s\"><spine>" + captions +
           "</spine></sequence></project></event></fcpxml>\n";
}

struct UnusableFcpxml {
    const char* name;
    std::function<std::string()> bytes;
};

void PrintTo(const UnusableFcpxml& c, std::ostream* out) {
    *out << c.name;
}

class UnusableFcpxmlFile : public Hostile, public ::testing::WithParamInterface<UnusableFcpxml> {};

TEST_P(UnusableFcpxmlFile, FindsNoProjectAndWritesNothing) {
    writeFile(work() / "in.fcpxml", GetParam().bytes());
    const CliRun result = run({"extract", "in.fcpxml", "-d", "."});
    EXPECT_EQ(result.exitCode, 1) << describe(result);
    EXPECT_EQ(result.err, "No projects with captions found.\n") << describe(result);
    EXPECT_EQ(written({"in.fcpxml"}), std::vector<std::string>{});
    if (kSanitized) {
        return;
    }
    EXPECT_LT(result.maxRssKiB, 200 * 1024) << "a bounded document must not need much memory";
}

std::string entityBomb() {
    std::string doc = kHead + "<!DOCTYPE fcpxml [\n<!ENTITY a0 \"laugh laugh laugh laugh \">\n";
    for (int i = 1; i <= 12; ++i) {
        doc += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) {
            doc += "&a" + std::to_string(i - 1) + ";";
        }
        doc += "\">\n";
    }
    doc += "]>\n";
    const std::string body = eventDocument("Bomb", caption("1s", "&a12;"));
    return doc + body.substr(kHead.size());
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, UnusableFcpxmlFile,
    ::testing::Values(UnusableFcpxml{"empty", [] { return std::string(); }},
                      UnusableFcpxml{"random_binary", [] { return randomBytes(64 * 1024, 11); }},
                      UnusableFcpxml{"entity_expansion_bomb", entityBomb},
                      UnusableFcpxml{"cut_off_mid_element",
                                     [] {
                                         const std::string doc = eventDocument(
                                             "Cut", caption("1s", "Hello") + caption("4s", "Bye"));
                                         return doc.substr(0,
                                                           doc.find("<caption start=\"4s\" dur"));
                                     }},
                      UnusableFcpxml{"truncated_utf16",
                                     [] {
                                         const std::string doc =
                                             utf16le(eventDocument("U", caption("1s", "Hi")));
                                         return doc.substr(0, doc.size() / 2 + 1);
                                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// A document cut off inside its second project keeps the first one.
TEST_F(Hostile, DocumentCutOffMidElementKeepsTheProjectsBeforeTheCut) {
    const std::string first = "<project name=\"One\"><sequence format=\"r1\"><spine>" +
                              caption("1s", "First") + "</spine></sequence></project>";
    const std::string second =
        "<project name=\"Two\"><sequence format=\"r1\"><spine>" + caption("1s", "Second") + "<capt";
    writeFile(work() / "in.fcpxml",
              kHead + "<fcpxml version=\"1.11\">" + kResources + "<event>" + first + second);
    const CliRun result = run({"extract", "in.fcpxml"});
    ASSERT_EQ(result.exitCode, 0) << describe(result);
    EXPECT_EQ(written({"in.fcpxml"}), std::vector<std::string>{"One_25p.srt"});
}

TEST_F(Hostile, NestingOneHundredThousandLevelsDeepIsReadToTheEnd) {
    std::string doc = kHead + "<fcpxml version=\"1.11\">" + kResources +
                      "<event><project name=\"Deep\"><sequence format=\"r1\"><spine>";
    constexpr int kLevels = 100'000;
    for (int i = 0; i < kLevels; ++i) {
        doc += "<spine>";
    }
    doc += caption("1s", "Down here");
    for (int i = 0; i < kLevels; ++i) {
        doc += "</spine>";
    }
    doc += caption("5s", "Back up") + "</spine></sequence></project></event></fcpxml>\n";
    writeFile(work() / "in.fcpxml", doc);
    const CliRun result = run({"extract", "in.fcpxml"});
    ASSERT_EQ(result.exitCode, 0) << describe(result);
    EXPECT_EQ(readFile(work() / "Deep_25p.srt"), "1\n00:00:01,000 --> 00:00:03,000\nDown here\n\n"
                                                 "2\n00:00:05,000 --> 00:00:07,000\nBack up\n");
}

// An external entity naming a local file is never resolved: the file is not even opened, and
// its content appears nowhere.
TEST_F(Hostile, ExternalEntityIsNeverRead) {
    const fs::path secret = root() / "secret.txt";
    const std::string marker = "TOP-SECRET-7f3a9c";
    writeFile(secret, marker + "\n");
    const std::string doc =
        kHead + "<!DOCTYPE fcpxml [\n<!ENTITY xxe SYSTEM \"file://" + secret.string() +
        "\">\n]>\n" +
        eventDocument("Leak", caption("1s", "&xxe;") + caption("4s", "Before &xxe; after"))
            .substr(kHead.size());
    writeFile(work() / "in.fcpxml", doc);

    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch >= 0) {
        ASSERT_GE(::inotify_add_watch(watch, secret.c_str(), IN_OPEN | IN_ACCESS), 0);
    }
    // Straight to the child: the snapshot that run() takes would itself open the file.
    const CliRun result = runCli({"extract", "in.fcpxml", "--report", "report.json"}, work());
    if (watch >= 0) {
        char events[4096];
        const ssize_t got = ::read(watch, events, sizeof events);
        EXPECT_LE(got, 0) << "the entity's file was opened";
        ::close(watch);
    } else {
        GTEST_LOG_(INFO) << "inotify unavailable: only the output is checked";
    }

    EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 1) << describe(result);
    EXPECT_EQ(readFile(secret), marker + "\n");
    EXPECT_EQ(result.out.find(marker), std::string::npos);
    EXPECT_EQ(result.err.find(marker), std::string::npos);
    for (const auto& [name, content] : snapshot(work())) {
        EXPECT_EQ(content.find(marker), std::string::npos) << name;
    }
}

// ---------------------------------------------------------------------------------------------
// Where files go.

TEST_F(Hostile, ProjectNamesCannotLeadOutOfTheChosenFolder) {
    const std::string doc = kHead + "<fcpxml version=\"1.11\">" + kResources + "<event>" +
                            "<project name=\"../../escaped\"><sequence format=\"r1\"><spine>" +
                            caption("1s", "Up") + "</spine></sequence></project>" +
                            "<project name=\"/etc/cron.d/evil\"><sequence format=\"r1\"><spine>" +
                            caption("1s", "Root") + "</spine></sequence></project>" +
                            "<project name=\"..\"><sequence format=\"r1\"><spine>" +
                            caption("1s", "Dots") + "</spine></sequence></project>" +
                            "</event></fcpxml>\n";
    writeFile(work() / "in.fcpxml", doc);
    fs::create_directories(work() / "out");
    const CliRun result = run({"extract", "in.fcpxml", "-d", "out"});
    ASSERT_EQ(result.exitCode, 0) << describe(result);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work() / "out")) {
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected{".._25p.srt", ".._.._escaped_25p.srt",
                                      "_etc_cron.d_evil_25p.srt"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(written({"in.fcpxml", "out"}), std::vector<std::string>{});
}

struct FailedSave {
    const char* name;
    /// Prepares the working folder and returns the CLI arguments.
    std::function<std::vector<std::string>(const fs::path& work)> prepare;
    std::optional<rlim_t> fileSizeLimit;
    const char* statusStart; ///< the beginning of the last status line
};

void PrintTo(const FailedSave& c, std::ostream* out) {
    *out << c.name;
}

class SaveThatCannotSucceed : public Hostile, public ::testing::WithParamInterface<FailedSave> {};

// The old file stays as it was, no temporary file is left behind, and the status says why.
TEST_P(SaveThatCannotSucceed, KeepsTheOldFileAndEndsWithExitOne) {
    const FailedSave& c = GetParam();
    writeFile(work() / "in.srt", tinyCues(2000));
    writeFile(work() / "in.fcpxml",
              eventDocument("Film", caption("1s", "One") + caption("4s", "Two")));
    const auto args = c.prepare(work());
    const auto before = snapshot(work());

    const CliRun result = run(args, c.fileSizeLimit);
    EXPECT_EQ(result.exitCode, 1) << describe(result);
    const std::string lastLine =
        result.err.substr(result.err.rfind('\n', result.err.size() - 2) + 1);
    EXPECT_TRUE(lastLine.starts_with(c.statusStart)) << describe(result);
    EXPECT_EQ(snapshot(work()), before) << "a file was changed or left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, SaveThatCannotSucceed,
    ::testing::Values(
        FailedSave{
            "target_parent_is_a_file",
            [](const fs::path& w) {
                writeFile(w / "blocker", "not a folder\n");
                return std::vector<std::string>{"correct", "in.srt", "-o", "blocker/out.srt"};
            },
            std::nullopt, "Save error: "},
        FailedSave{"target_is_a_folder",
                   [](const fs::path& w) {
                       fs::create_directories(w / "out.srt" / "inside");
                       return std::vector<std::string>{"correct", "in.srt", "-o", "out.srt"};
                   },
                   std::nullopt, "Save error: "},
        FailedSave{"disk_fills_up_during_correct",
                   [](const fs::path& w) {
                       writeFile(w / "out.srt", "the old corrected file\n");
                       return std::vector<std::string>{"correct", "in.srt", "-o", "out.srt"};
                   },
                   rlim_t{4096}, "Save error: "},
        FailedSave{"disk_fills_up_during_extract",
                   [](const fs::path& w) {
                       fs::create_directories(w / "out");
                       writeFile(w / "out" / "Film_25p.srt", "the old extracted file\n");
                       return std::vector<std::string>{"extract", "in.fcpxml", "-d", "out"};
                   },
                   rlim_t{16}, "Saved 0 SRT files to out/ · ⚠️ 1 could not be written."},
        FailedSave{"extract_target_is_a_folder",
                   [](const fs::path& w) {
                       fs::create_directories(w / "out" / "Film_25p.srt");
                       return std::vector<std::string>{"extract", "in.fcpxml", "-d", "out"};
                   },
                   std::nullopt, "Saved 0 SRT files to out/ · ⚠️ 1 could not be written."}),
    [](const auto& info) { return std::string(info.param.name); });

// The file names Save All uses never hold a separator, whatever the project is called.
TEST(HostileNames, SaveAllFileNamesHoldNoSeparator) {
    std::vector<subrook::FCPProject> projects;
    for (const std::string& name :
         {std::string("../x"), std::string("a/b/../../c"), std::string("..\\..\\win"),
          std::string("nul\0in", 6), std::string("/abs")}) {
        projects.push_back({name, "25", {}, std::nullopt});
    }
    for (const auto& name : subrook::FCPXMLViewModel::saveAllFileNames(projects)) {
        SCOPED_TRACE(name);
        EXPECT_EQ(name.find_first_of(std::string("/\\\0", 3)), std::string::npos);
    }
}

} // namespace
