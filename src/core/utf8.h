#pragma once

#include <cstddef>
#include <string_view>

/// UTF-8 at the byte level, for the scanners that cannot afford a conversion library per
/// character. Well-formedness follows the Unicode standard (table 3-7): overlong forms,
/// surrogates and values above U+10FFFF are ill-formed, and an ill-formed sequence is measured
/// as its maximal subpart, so a reader that replaces it by U+FFFD replaces exactly what a
/// conforming decoder would.
namespace subrook::utf8 {

/// A trailing byte (10xxxxxx): never the start of a scalar.
constexpr bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

/// The length a well-formed sequence with this lead byte has (1 to 4), or 0 for a byte that
/// cannot lead one (a continuation byte, C0, C1, F5–FF).
constexpr std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

/// One step of decoding: the scalar and its byte length, or, for an ill-formed sequence,
/// `valid == false`, U+FFFD and the length of its maximal subpart (at least 1).
struct Decoded {
    char32_t scalar;
    std::size_t length;
    bool valid;
};

constexpr char32_t kReplacementCharacter = 0xFFFD;

/// Decodes the scalar that starts at byte `pos` (< text.size()) of `text`.
constexpr Decoded decode(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    const std::size_t length = sequenceLength(lead);
    if (length == 1) {
        return {lead, 1, true};
    }
    if (length == 0) {
        return {kReplacementCharacter, 1, false};
    }
    // The second byte's range excludes overlong forms (E0, F0), surrogates (ED) and values
    // beyond U+10FFFF (F4); later bytes are any continuation byte.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead == 0xE0) {
        low = 0xA0;
    } else if (lead == 0xED) {
        high = 0x9F;
    } else if (lead == 0xF0) {
        low = 0x90;
    } else if (lead == 0xF4) {
        high = 0x8F;
    }
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (pos + i >= text.size() || byte(pos + i) < low || byte(pos + i) > high) {
            return {kReplacementCharacter, i, false};
        }
        value = (value << 6) | (byte(pos + i) & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {value, length, true};
}

/// True when the whole text is well-formed UTF-8.
constexpr bool isValid(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const Decoded step = decode(text, pos);
        if (!step.valid) {
            return false;
        }
        pos += step.length;
    }
    return true;
}

/// Appends the UTF-8 form of a scalar value (U+FFFD for a surrogate or a value beyond U+10FFFF).
template <typename String> void append(String& out, char32_t scalar) {
    if ((scalar >= 0xD800 && scalar <= 0xDFFF) || scalar > 0x10FFFF) {
        scalar = kReplacementCharacter;
    }
    if (scalar < 0x80) {
        out.push_back(static_cast<char>(scalar));
    } else if (scalar < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (scalar >> 6)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else if (scalar < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (scalar >> 12)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (scalar >> 18)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    }
}

} // namespace subrook::utf8
