/*
 * Checks utf8::decode at the edges of well-formedness. A valid sequence yields its scalar and byte
 * length. An invalid one yields U+FFFD with the length of its maximal subpart: 1 for a bad lead
 * byte, longer for a truncated prefix. The tests also cross-check isValid, isContinuation and
 * sequenceLength over all 256 bytes, and round-trip append over every scalar value.
 */
#include "core/utf8.h"

#include <gtest/gtest.h>
#include <string>

namespace subrook {
namespace {

// length is the number of bytes decode consumes from offset 0, and scalar is 0xFFFD whenever valid
// is false.
struct DecodeCase {
    const char* name;
    std::string bytes;
    char32_t scalar;
    std::size_t length;
    bool valid;
};

// The edges of table 3-7 and the maximal-subpart rule (Unicode 15, section 3.9).
const DecodeCase kDecodeCases[] = {
    {"ascii", "A", U'A', 1, true},
    {"nul", std::string(1, '\0'), 0, 1, true},
    {"smallest two-byte", "\xC2\x80", 0x80, 2, true},
    {"largest two-byte", "\xDF\xBF", 0x7FF, 2, true},
    {"overlong two-byte lead", "\xC0\xAF", 0xFFFD, 1, false},
    {"smallest three-byte", "\xE0\xA0\x80", 0x800, 3, true},
    {"overlong three-byte", "\xE0\x9F\xBF", 0xFFFD, 1, false},
    {"last before surrogates", "\xED\x9F\xBF", 0xD7FF, 3, true},
    {"surrogate", "\xED\xA0\x80", 0xFFFD, 1, false},
    {"largest three-byte", "\xEF\xBF\xBF", 0xFFFF, 3, true},
    {"smallest four-byte", "\xF0\x90\x80\x80", 0x10000, 4, true},
    {"overlong four-byte", "\xF0\x8F\xBF\xBF", 0xFFFD, 1, false},
    {"largest scalar", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 1, false},
    {"lead F5", "\xF5\x80\x80\x80", 0xFFFD, 1, false},
    {"lone continuation", "\x80", 0xFFFD, 1, false},
    {"truncated three-byte keeps its subpart", "\xE2\x82", 0xFFFD, 2, false},
    {"truncated four-byte before ASCII",
     "\xF0\x9F\x98"
     "A",
     0xFFFD, 3, false},
};

TEST(Utf8, DecodesTheEdgesOfWellFormedness) {
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.name);
        const utf8::Decoded d = utf8::decode(c.bytes, 0);
        EXPECT_EQ(d.scalar, c.scalar);
        EXPECT_EQ(d.length, c.length);
        EXPECT_EQ(d.valid, c.valid);
        // isValid holds only if the single sequence is valid and spans the whole string. For
        // example, the truncated four-byte case consumes 3 of its 4 bytes, so isValid is false.
        EXPECT_EQ(utf8::isValid(c.bytes), c.valid && c.length == c.bytes.size());
    }
}

TEST(Utf8, SequenceLengthAndContinuationAgreeWithDecode) {
    for (unsigned b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const auto byte = static_cast<unsigned char>(b);
        EXPECT_EQ(utf8::isContinuation(byte), b >= 0x80 && b <= 0xBF);
        // Only bytes that sequenceLength rejects as leads are decoded alone, and each must come
        // back invalid.
        if (utf8::sequenceLength(byte) == 0) {
            EXPECT_FALSE(utf8::decode(std::string(1, static_cast<char>(b)), 0).valid);
        }
    }
}

TEST(Utf8, AppendRoundTripsEveryScalar) {
    // Surrogates D800 to DFFF are skipped because they are not scalar values, and they are checked
    // separately below.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        std::string s;
        utf8::append(s, c);
        const utf8::Decoded d = utf8::decode(s, 0);
        // ASSERT ends the loop at the first bad scalar and prints it in hex, instead of reporting
        // up to about a million failures.
        ASSERT_TRUE(d.valid && d.scalar == c && d.length == s.size())
            << std::hex << static_cast<unsigned>(c);
    }
    std::string surrogate;
    // A surrogate cannot be encoded, so append writes EF BF BD, the UTF-8 form of U+FFFD.
    utf8::append(surrogate, 0xD800);
    EXPECT_EQ(surrogate, "\xEF\xBF\xBD");
}

} // namespace
} // namespace subrook
