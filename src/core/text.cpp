#include "core/text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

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
        return c >= 0x2000 && c <= 0x200A;
    }
}

bool isLineTerminator(char32_t c) {
    return (c >= 0x000A && c <= 0x000D) || c == 0x0085 || c == 0x2028 || c == 0x2029;
}

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes the scalar that starts at `pos`; sets `len` to its byte length (1 for an invalid byte).
char32_t decodeAt(std::string_view s, std::size_t pos, std::size_t& len) {
    const auto b0 = static_cast<std::uint8_t>(s[pos]);
    len = 1;
    if (b0 < 0x80)
        return b0;
    std::size_t need = 0;
    char32_t c = 0;
    if ((b0 & 0xE0) == 0xC0) {
        need = 1;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        need = 2;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        need = 3;
        c = b0 & 0x07;
    } else
        return kInvalid;
    if (pos + need >= s.size())
        return kInvalid;
    for (std::size_t i = 1; i <= need; ++i) {
        const auto b = static_cast<std::uint8_t>(s[pos + i]);
        if ((b & 0xC0) != 0x80)
            return kInvalid;
        c = (c << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (c < kMinimum[need] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return kInvalid; // overlong forms and surrogates are not text
    len = need + 1;
    return c;
}

// Start of the scalar that ends just before `end` (end > 0).
std::size_t previousStart(std::string_view s, std::size_t end) {
    std::size_t p = end - 1;
    std::size_t steps = 0;
    while (p > 0 && steps < 3 && (static_cast<std::uint8_t>(s[p]) & 0xC0) == 0x80) {
        --p;
        ++steps;
    }
    return p;
}

template <typename Pred> std::string_view trimIf(std::string_view s, Pred strip) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t len = 0;
        const char32_t c = decodeAt(s, begin, len);
        if (c == kInvalid || !strip(c))
            break;
        begin += len;
    }
    std::size_t end = s.size();
    while (end > begin) {
        const std::size_t start = previousStart(s, end);
        std::size_t len = 0;
        const char32_t c = decodeAt(s, start, len);
        if (c == kInvalid || start + len != end || !strip(c))
            break;
        end = start;
    }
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
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace subrook
