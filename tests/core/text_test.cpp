#include "core/text.h"

#include <gtest/gtest.h>
#include <string>

namespace subrook {
namespace {

TEST(TextTest, WhitespaceIsSpaceSeparatorsAndTabOnly) {
    for (const char32_t c : {U'\t', U' ', U'\u00A0', U'\u1680', U'\u2000', U'\u200A', U'\u202F',
                             U'\u205F', U'\u3000'}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_TRUE(isWhitespace(c));
    }
    // Line breaks, format characters and the byte-order mark are not whitespace.
    for (const char32_t c : {U'\n', U'\r', U'\v', U'\u0085', U'\u2028', U'\u200B', U'\uFEFF',
                             U'\u180E', U'\u2060', U'a', U'\u200C'}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_FALSE(isWhitespace(c));
    }
}

TEST(TextTest, LineTerminators) {
    for (const char32_t c : {U'\n', U'\v', U'\f', U'\r', U'\u0085', U'\u2028', U'\u2029'}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_TRUE(isLineTerminator(c));
    }
    for (const char32_t c : {U'\t', U' ', U'\u0009', U'\u000E', U'\u0084', U'\u2027', U'\u202A'}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_FALSE(isLineTerminator(c));
    }
}

struct TrimCase {
    std::string input;
    std::string trimmed;      // trimWhitespace
    std::string trimmedLines; // trimWhitespaceAndNewlines
};

TEST(TextTest, TrimmingBothEnds) {
    const TrimCase cases[] = {
        {"", "", ""},
        {" \t ", "", ""},
        {"plain", "plain", "plain"},
        {" \tinner  spaces stay\t ", "inner  spaces stay", "inner  spaces stay"},
        {"\u00A0\u3000wide\u2003\u202F", "wide", "wide"},
        // A character of two, three or four bytes that ends the text is decoded whole.
        {"no-break\u00A0", "no-break", "no-break"},
        {"ideographic\u3000", "ideographic", "ideographic"},
        {"x\u00A0\u2029", "x\u00A0\u2029", "x"},
        {"\nline\r\n", "\nline\r\n", "line"},
        {" \u2028 x \u2029 ", "\u2028 x \u2029", "x"},
        {"\u200Bzero width\u200B", "\u200Bzero width\u200B", "\u200Bzero width\u200B"},
        {" caf\u00E9 ", "caf\u00E9", "caf\u00E9"},
        // Invalid bytes are never whitespace, so trimming stops at them and keeps them.
        {" \xFF x \xC2", "\xFF x \xC2", "\xFF x \xC2"},
        {"\xA0 x", "\xA0 x", "\xA0 x"},
        // A lone continuation byte after a space must not be read as part of a character.
        {"x \x80", "x \x80", "x \x80"},
    };
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(trimWhitespace(c.input), c.trimmed);
        EXPECT_EQ(trimWhitespaceAndNewlines(c.input), c.trimmedLines);
    }
}

TEST(TextTest, EqualsIgnoringAsciiCaseFoldsOnlyAsciiLetters) {
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    const Case cases[] = {
        {"srt", "SRT", true},
        {"FcpXmlD", "fcpxmld", true},
        {"", "", true},
        {"srt", "srt ", false},
        {"srt", "sr", false},
        {"[", "{", false},
        {"\u00C9", "\u00E9", false},
        {"@", "`", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
        EXPECT_EQ(equalsIgnoringAsciiCase(c.a, c.b), c.equal);
    }
}

} // namespace
} // namespace subrook
