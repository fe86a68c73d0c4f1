/*
 * Checks SafeFileWriter::write, which returns an error code that is empty on success, against new
 * files, replacements, links, devices, pipes, refused targets and a write cut short by a file-size
 * limit. Each test works in its own TempDir and afterwards inspects contents, permission bits and
 * the folder listing, so a replacement must leave no extra file beside the target. A refused or
 * failed write must leave the target and its folder as they were, and describe must turn the error
 * into readable text.
 */
#include "support/temp_dir.h"
#include "workflows/safe_file_writer.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace subrook {
namespace {

using test::listFolder;
using test::readFile;
using test::TempDir;
using test::writeFile;
namespace fs = std::filesystem;

// Keeps only the permission bits, including setuid, setgid and sticky, by masking off the file
// type. A failed stat is recorded as a test failure and yields 0, because the struct starts
// zeroed.
mode_t permissions(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// umask cannot be read without being set, so it is set to 0 and put back at once. Between the two
// calls, files would be created with no mask.
mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

TEST(SafeFileWriter, NewFileGetsPlainNewFilePermissions) {
    TempDir dir;
    ASSERT_FALSE(SafeFileWriter::write(dir / "new.srt", "text\n"));
    EXPECT_EQ(readFile(dir / "new.srt"), "text\n");
    // A fresh file gets the default 0666 narrowed by the umask; for example, umask 022 gives 0644.
    EXPECT_EQ(permissions(dir / "new.srt"), 0666 & ~currentUmask());
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"new.srt"});
}

TEST(SafeFileWriter, ReplacementKeepsPermissionsAndLeavesNoTemporaryFile) {
    TempDir dir;
    // The old content is longer than the new one, so a leftover tail would show up in the
    // read-back.
    writeFile(dir / "out.srt", "an old and longer content\n");
    // 0640 differs from the usual 0666-minus-umask result, so finding it afterwards shows the mode
    // was carried over rather than made anew.
    fs::permissions(dir / "out.srt", fs::perms(0640));

    ASSERT_FALSE(SafeFileWriter::write(dir / "out.srt", "new\n"));
    EXPECT_EQ(readFile(dir / "out.srt"), "new\n");
    EXPECT_EQ(permissions(dir / "out.srt"), 0640u);
    // Only the target remains, so anything the writer made on the way is gone.
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"out.srt"});
}

TEST(SafeFileWriter, SavingOverALinkReplacesTheLinkedFile) {
    TempDir dir;
    fs::create_directory(dir / "real");
    writeFile(dir / "real" / "film.srt", "old\n");
    // The relative target is resolved against the link's own folder, not the working directory.
    fs::create_symlink("real/film.srt", dir / "relative.srt");
    // This link holds an absolute path to the relative link, so resolving it takes two hops.
    fs::create_symlink(dir / "relative.srt", dir / "chained.srt"); // a link to a link

    ASSERT_FALSE(SafeFileWriter::write(dir / "chained.srt", "new\n"));
    EXPECT_TRUE(fs::is_symlink(dir / "chained.srt"));
    EXPECT_TRUE(fs::is_symlink(dir / "relative.srt"));
    EXPECT_EQ(readFile(dir / "real" / "film.srt"), "new\n");
    // A replacement happens next to the resolved file, so this folder is where a leftover would
    // appear.
    EXPECT_EQ(listFolder(dir / "real"), std::vector<std::string>{"film.srt"});

    // A dangling link is kept too: the file it names comes into being.
    fs::create_symlink("real/later.srt", dir / "dangling.srt");
    ASSERT_FALSE(SafeFileWriter::write(dir / "dangling.srt", "created\n"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.srt"));
    EXPECT_EQ(readFile(dir / "real" / "later.srt"), "created\n");
}

TEST(SafeFileWriter, WritesIntoDevicesAndPipesWithoutReplacingThem) {
    ASSERT_FALSE(SafeFileWriter::write("/dev/null", "discarded\n"));
    // /dev/null must still be the character device, not a regular file put in its place.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    // A pipe reached through the kernel's links, as `--report /dev/stderr` does.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // /proc/self/fd/N is a link to the pipe's write end, so the writer has to follow it and write
    // into the pipe itself.
    const fs::path writeEnd = "/proc/self/fd/" + std::to_string(fds[1]);
    EXPECT_FALSE(SafeFileWriter::write(writeEnd, "through the pipe\n"));
    ::close(fds[1]);
    char buffer[64] = {};
    // At most 63 bytes are read, so the zeroed last byte stays as a terminator.
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer - 1);
    ::close(fds[0]);
    // A failed or empty read (got of 0 or less) gives an empty string, so the check fails instead
    // of building a string from a negative length.
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0),
              "through the pipe\n");
}

TEST(SafeFileWriter, RefusesTargetsItCannotReplaceAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<fs::path(const TempDir&)> prepare;
        std::errc expected;
    };
    // Each case builds its own layout in a fresh TempDir and returns the path to save to. The
    // listing before and after must match, so a refusal may not leave a temporary file behind.
    const Case cases[] = {
        {"target is a folder",
         [](const TempDir& d) {
             fs::create_directory(d / "out.srt");
             writeFile(d / "out.srt" / "keep.txt", "keep");
             return d / "out.srt";
         },
         std::errc::is_a_directory},
        {"parent is a regular file",
         [](const TempDir& d) {
             writeFile(d / "notes.txt", "keep");
             return d / "notes.txt" / "out.srt";
         },
         std::errc::not_a_directory},
        {"parent is missing", [](const TempDir& d) { return d / "missing" / "out.srt"; },
         std::errc::no_such_file_or_directory},
        {"link loop",
         [](const TempDir& d) {
             // The two links point at each other, so resolving them never ends, and the system
             // reports too many link levels.
             fs::create_symlink("b.srt", d / "a.srt");
             fs::create_symlink("a.srt", d / "b.srt");
             return d / "a.srt";
         },
         std::errc::too_many_symbolic_link_levels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path target = c.prepare(dir);
        const auto before = listFolder(dir.path());

        const std::error_code error = SafeFileWriter::write(target, "new\n");
        EXPECT_EQ(error, std::make_error_code(c.expected)) << error.message();
        EXPECT_FALSE(SafeFileWriter::describe(error).empty());
        EXPECT_EQ(listFolder(dir.path()), before);
    }
}

// Lowers the largest file this process may write, the way a full disk stops a write half-way.
class FileSizeLimit {
public:
    // The old limits are kept for the destructor, and only the soft limit is lowered. m_ok records
    // whether lowering worked, because a test relying on the limit must not go on without it.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_ok = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        // Past the limit the kernel sends SIGXFSZ; ignored, the write fails with EFBIG instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    // Puts back the limit and the former SIGXFSZ handler, so later tests in the same binary write
    // normally.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    bool m_ok = false;
    void (*m_oldHandler)(int) = nullptr;
};

TEST(SafeFileWriter, WriteFailingHalfWayLeavesTheOldFileWhole) {
    TempDir dir;
    const std::string old = "1\n00:00:01,000 --> 00:00:02,000\nOld\n";
    writeFile(dir / "film.srt", old);
    const std::string replacement(4096, 'x');

    std::error_code error;
    {
        // 100 bytes is far below the 4096-byte replacement, so the write stops part-way. The
        // enclosing block lifts the limit before the checks below.
        FileSizeLimit limit(100);
        ASSERT_TRUE(limit.ok());
        error = SafeFileWriter::write(dir / "film.srt", replacement);
    }
    EXPECT_EQ(error, std::make_error_code(std::errc::file_too_large));
    EXPECT_EQ(SafeFileWriter::describe(error), "File too large");
    // The old content is whole and the listing shows only the target, so the partly written data
    // never reached film.srt.
    EXPECT_EQ(readFile(dir / "film.srt"), old);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"film.srt"});
}

} // namespace
} // namespace subrook
