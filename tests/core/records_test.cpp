/*
 * Checks the plain records: a Subtitle's duration and its exact field-by-field equality, and a
 * QCWarning's index, message, critical flag and random version-4 id. The id checks cover the RFC
 * 4122 layout, lowercase canonical text, uniqueness over many warnings, and that a forked child
 * and its parent do not hand out the same next id.
 */
#include "core/qc_warning.h"
#include "core/subtitle.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace subrook {
namespace {

TEST(SubtitleTest, DurationMayBeZeroOrNegative) {
    // The duration is end minus start with no clamping, so 4.0-5.0 gives -1.0. The values are
    // exact in binary, which keeps EXPECT_EQ on doubles exact.
    EXPECT_EQ((Subtitle{1, 5.0, 4.0, {}}).duration(), -1.0);
    EXPECT_EQ((Subtitle{1, 3.25, 3.25, {}}).duration(), 0.0);
    EXPECT_EQ((Subtitle{1, 1.0, 3.5, {"x"}}).duration(), 2.5);
}

TEST(SubtitleTest, EqualityComparesAllFourFieldsExactly) {
    const Subtitle base{7, 1.0, 2.0, {"One", "Two"}};
    EXPECT_EQ(base, (Subtitle{7, 1.0, 2.0, {"One", "Two"}}));
    // Each entry differs from base in exactly one field. The 1e-12 shift shows there is no
    // tolerance, and the order, case and count of lines all matter.
    const Subtitle different[] = {
        {8, 1.0, 2.0, {"One", "Two"}},       {7, 1.0 + 1e-12, 2.0, {"One", "Two"}},
        {7, 1.0, 2.0000001, {"One", "Two"}}, {7, 1.0, 2.0, {"Two", "One"}},
        {7, 1.0, 2.0, {"One", "two"}},       {7, 1.0, 2.0, {"One"}},
        {7, 1.0, 2.0, {"One", "Two", ""}},
    };
    for (const Subtitle& other : different) {
        SCOPED_TRACE(other.id);
        EXPECT_NE(base, other);
    }
}

TEST(QCWarningTest, KeepsIndexAndMessage) {
    // A negative index is kept as given.
    const QCWarning warning(-42, "Start shifted to clear overlap with #3");
    EXPECT_EQ(warning.index(), -42);
    EXPECT_EQ(warning.message(), "Start shifted to clear overlap with #3");
}

TEST(QCWarningTest, EveryWarningGetsItsOwnRandomVersion4Id) {
    const std::regex canonical(
        "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<Uuid> seen;
    for (int i = 0; i < 1000; ++i) {
        const QCWarning warning(3, "Same index, same message");
        const Uuid& id = warning.id();
        // The high nibble of byte 6 holds the version and the top two bits of byte 8 hold the
        // variant, where 0b10 is 2.
        EXPECT_EQ(id[6] >> 4, 4) << "version nibble";
        EXPECT_EQ(id[8] >> 6, 2) << "RFC 4122 variant";
        const std::string text = toString(id);
        // The regex also fixes the 8-4-4-4-12 hyphen layout and lowercase hex.
        ASSERT_TRUE(std::regex_match(text, canonical)) << text;
        // insert reports false as its second value for an id already in the set.
        EXPECT_TRUE(seen.insert(id).second) << "repeated id " << text;
    }
}

// Ids come from a per-thread pool of random bytes; a forked child must not reuse the bytes its
// parent hands out next.
TEST(QCWarningTest, ForkedChildDoesNotRepeatTheParentsNextIds) {
    // Creating a warning first makes the pool hold bytes before the fork, so the child inherits a
    // pool that is already in use.
    const QCWarning before(1, "draws from the pool before the fork");
    (void)before;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const QCWarning inChild(1, "child");
        const ssize_t written = write(fds[1], inChild.id().data(), inChild.id().size());
        // _exit skips the atexit handlers and destructors the child copied from the test process.
        // The exit status reports whether all 16 bytes went into the pipe.
        _exit(written == static_cast<ssize_t>(inChild.id().size()) ? 0 : 1);
    }
    // The parent closes its write end so the read sees end of file if the child dies without
    // writing.
    close(fds[1]);
    Uuid fromChild{};
    ASSERT_EQ(read(fds[0], fromChild.data(), fromChild.size()),
              static_cast<ssize_t>(fromChild.size()));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QCWarning inParent(1, "parent");
    // The first id the parent makes after the fork must differ from the first one the child made.
    EXPECT_NE(inParent.id(), fromChild);
}

TEST(QCWarningTest, ToStringWritesBytesInOrder) {
    // Each byte is written as two lowercase hex digits in array order, with hyphens after bytes 4,
    // 6, 8 and 10.
    const Uuid id = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                     0xf0, 0x0d, 0xba, 0xbe, 0x00, 0x11, 0x22, 0xff};
    EXPECT_EQ(toString(id), "01234567-89ab-cdef-f00d-babe001122ff");
}

// Criticality is a case-sensitive test of the "CRITICAL" prefix with no trimming. The prefix alone
// is enough, so "CRITICALLY short" counts, and a word later in the message does not.
TEST(QCWarningTest, CriticalMeansTheMessageStartsWithCritical) {
    const struct {
        const char* message;
        bool critical;
    } cases[] = {
        {"CRITICAL: Overlap with #3 too tight \u2014 trimmed previous", true},
        {"CRITICAL", true},
        {"CRITICALLY short", true},
        {"Start shifted to clear overlap with #3", false},
        {"Critical: wrong case", false},
        {" CRITICAL: leading blank", false},
        {"CRITICA", false},
        {"", false},
        {"Duration too short \u2014 CRITICAL", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(QCWarning(1, c.message).isCritical(), c.critical);
    }
}

} // namespace
} // namespace subrook
