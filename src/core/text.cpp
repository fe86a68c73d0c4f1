/*
 * Trims UTF-8 text by decoding whole scalars at each end and testing them against the whitespace
 * and line-terminator sets, and compares names ignoring ASCII case.
 */
#include "core/text.h"

#include "core/utf8.h"

#include <algorithm>
#include <cstddef>

namespace subrook {

bool isWhitespace(char32_t c) {
    switch (c) {
    case 0x0009:
    case 0x0020:
    case 0x00A0:
    case 0x1680:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        // Together with the cases above, this range completes category Zs.
        return c >= 0x2000 && c <= 0x200A;
    }
}

bool isLineTerminator(char32_t c) {
    return (c >= 0x000A && c <= 0x000D) || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

namespace {

// Start of the scalar that ends just before `end` (end > 0).
std::size_t previousStart(std::string_view s, std::size_t end) {
    // Steps back over at most three continuation bytes, the most a well-formed scalar has.
    std::size_t p = end - 1;
    std::size_t steps = 0;
    while (p > 0 && steps < 3 && utf8::isContinuation(static_cast<unsigned char>(s[p]))) {
        --p;
        ++steps;
    }
    return p;
}

template <typename Pred> std::string_view trimIf(std::string_view s, Pred strip) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        const utf8::Decoded step = utf8::decode(s, begin);
        if (!step.valid || !strip(step.scalar)) {
            break;
        }
        begin += step.length;
    }
    std::size_t end = s.size();
    while (end > begin) {
        const std::size_t start = previousStart(s, end);
        const utf8::Decoded step = utf8::decode(s, start);
        // The decoded scalar must end exactly at `end`: for "a" followed by a stray 0x80, the
        // start found is "a", its length 1 falls short, so trimming stops.
        if (!step.valid || start + step.length != end || !strip(step.scalar)) {
            break;
        }
        end = start;
    }
    // Both loops stop at the first ill-formed byte, so `begin` never passes `end`.
    return s.substr(begin, end - begin);
}

} // namespace

std::string_view trimWhitespace(std::string_view text) {
    return trimIf(text, [](char32_t c) { return isWhitespace(c); });
}

std::string_view trimWhitespaceAndNewlines(std::string_view text) {
    return trimIf(text, [](char32_t c) { return isWhitespace(c) || isLineTerminator(c); });
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    // The size test comes first because std::equal reads as many bytes of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace subrook
