/*
 * Tests for the helpers that assemble a feedback mailto link: the percent-encoding of a query
 * component, the fixed subject and body, the whole link as text and as a QUrl, the
 * operating-system line, and an address that forms no URL. Every call is to a static Feedback
 * member, so no window is needed.
 */
#include "app/feedback.h"

#include <gtest/gtest.h>

namespace subrook::test {
namespace {

struct EncodeCase {
    const char* text;
    const char* encoded;
};

TEST(FeedbackTest, EncodesExactlyWhatAUrlQueryCannotHold) {
    // Letters, digits, the unreserved marks, the sub-delimiters and ':', '@', '/', '?' pass
    // through; everything else is escaped once per UTF-8 byte, so the em dash gives three escapes
    // and an empty string stays empty.
    const EncodeCase cases[] = {
        {"abcXYZ019-._~", "abcXYZ019-._~"},
        {"!$&'()*+,;=:@/?", "!$&'()*+,;=:@/?"}, // sub-delims and the query's extras stay
        {" ", "%20"},
        {"\n", "%0A"},
        {"—", "%E2%80%94"},
        {"é", "%C3%A9"},
        {"#%[]\"<>\\^`{|}", "%23%25%5B%5D%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"Debian GNU/Linux 12 (bookworm)", "Debian%20GNU/Linux%2012%20(bookworm)"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // Names the row in a failure, since all rows share one test.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Feedback::encodeQueryComponent(QString::fromUtf8(c.text)).toStdString(),
                  c.encoded);
    }
}

TEST(FeedbackTest, LinkCarriesTheFixedSubjectAndBody) {
    EXPECT_EQ(Feedback::subject(), "Subrook — Feedback");
    EXPECT_EQ(Feedback::body("Linux: Debian GNU/Linux 12 (bookworm)"),
              "Please describe your issue or request below:\n\n---\n\nApp Version: 1.0\n"
              "Linux: Debian GNU/Linux 12 (bookworm)");

    const QString link =
        Feedback::linkText("help@example.org", "macOS: Version 14.6 (Build 23G80)");
    EXPECT_EQ(link.toStdString(),
              "mailto:help@example.org?subject=Subrook%20%E2%80%94%20Feedback"
              "&body=Please%20describe%20your%20issue%20or%20request%20below:%0A%0A---%0A%0A"
              "App%20Version:%201.0%0AmacOS:%20Version%2014.6%20(Build%2023G80)");
    const QUrl url = Feedback::link("help@example.org", "macOS: Version 14.6 (Build 23G80)");
    ASSERT_TRUE(url.isValid());
    // Both forms must match exactly, so QUrl changes no escape of the text link.
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), link);
}

TEST(FeedbackTest, OperatingSystemLineNamesTheRunningSystem) {
    const QString line = Feedback::operatingSystemLine();
#if defined(Q_OS_LINUX)
    EXPECT_TRUE(line.startsWith("Linux: ")) << line.toStdString();
#elif defined(Q_OS_MACOS)
    EXPECT_TRUE(line.startsWith("macOS: ")) << line.toStdString();
#endif
    EXPECT_FALSE(line.endsWith('\n'));
}

TEST(FeedbackTest, AddressThatFormsNoUrlGivesNoLink) {
    EXPECT_FALSE(Feedback::link("help desk@example.org", "Linux: x").isValid());
}

} // namespace
} // namespace subrook::test
