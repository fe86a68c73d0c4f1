#include "core/qc_warning.h"
#include "core/subtitle.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <string>

namespace subrook {
namespace {

TEST(SubtitleTest, DurationMayBeZeroOrNegative) {
    EXPECT_EQ((Subtitle{1, 5.0, 4.0, {}}).duration(), -1.0);
    EXPECT_EQ((Subtitle{1, 3.25, 3.25, {}}).duration(), 0.0);
    EXPECT_EQ((Subtitle{1, 1.0, 3.5, {"x"}}).duration(), 2.5);
}

TEST(SubtitleTest, EqualityComparesAllFourFieldsExactly) {
    const Subtitle base{7, 1.0, 2.0, {"One", "Two"}};
    EXPECT_EQ(base, (Subtitle{7, 1.0, 2.0, {"One", "Two"}}));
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
        EXPECT_EQ(id[6] >> 4, 4) << "version nibble";
        EXPECT_EQ(id[8] >> 6, 2) << "RFC 4122 variant";
        const std::string text = toString(id);
        ASSERT_TRUE(std::regex_match(text, canonical)) << text;
        EXPECT_TRUE(seen.insert(id).second) << "repeated id " << text;
    }
}

TEST(QCWarningTest, ToStringWritesBytesInOrder) {
    const Uuid id = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                     0xf0, 0x0d, 0xba, 0xbe, 0x00, 0x11, 0x22, 0xff};
    EXPECT_EQ(toString(id), "01234567-89ab-cdef-f00d-babe001122ff");
}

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
