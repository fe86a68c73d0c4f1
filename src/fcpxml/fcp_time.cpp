#include "fcpxml/fcp_time.h"

#include "core/text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <system_error>

namespace subrook {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whole-text decimal reading: [+-]? (D+ (. D*)? | . D+) ([eE] [+-]? D+)?. Nothing else is a
// number, so the spellings a C library reader also takes ("inf", "nan", "0x1p3") are refused: an
// export never writes them and a time of infinity would only travel on into the written file.
std::optional<double> readDecimal(std::string_view s) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t mantissaBegin = i;
    std::size_t intDigits = 0;
    std::size_t fracDigits = 0;
    // Decimal magnitude of the first non-zero digit (digits before the point count up from 1,
    // zeros after the point count down): tells overflow from underflow when the value is out of
    // range.
    std::optional<std::int64_t> firstNonZero;
    for (; i < s.size() && isDigit(s[i]); ++i) {
        ++intDigits;
        if (!firstNonZero && s[i] != '0') {
            firstNonZero = 0;
        }
        if (firstNonZero) {
            ++*firstNonZero;
        }
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        std::int64_t position = 0;
        for (; i < s.size() && isDigit(s[i]); ++i) {
            ++fracDigits;
            --position;
            if (!firstNonZero && s[i] != '0') {
                firstNonZero = position + 1;
            }
        }
    }
    if (intDigits == 0 && fracDigits == 0) {
        return std::nullopt;
    }
    std::int64_t exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            negativeExponent = s[i] == '-';
            ++i;
        }
        const std::size_t exponentBegin = i;
        for (; i < s.size() && isDigit(s[i]); ++i) {
            if (exponent < 1'000'000'000) { // saturate: far beyond any double exponent already
                exponent = exponent * 10 + (s[i] - '0');
            }
        }
        if (i == exponentBegin) {
            return std::nullopt;
        }
        if (negativeExponent) {
            exponent = -exponent;
        }
    }
    if (i != s.size()) {
        return std::nullopt;
    }

    double value = 0.0;
    const char* first = s.data() + mantissaBegin;
    const char* last = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        if (firstNonZero && *firstNonZero + exponent > 0) {
            return std::nullopt; // beyond the double range
        }
        value = 0.0;
    } else if (ec != std::errc() || ptr != last) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

} // namespace

double FCPTime::parse(std::string_view text) {
    if (!text.empty() && text.back() == 's') {
        text.remove_suffix(1);
    }

    const std::size_t slash = text.find('/');
    if (slash != std::string_view::npos && text.find('/', slash + 1) == std::string_view::npos) {
        const auto numerator = readDecimal(trimWhitespace(text.substr(0, slash)));
        const auto denominator = readDecimal(trimWhitespace(text.substr(slash + 1)));
        if (numerator && denominator && *denominator != 0.0) {
            return *numerator / *denominator;
        }
    }
    return readDecimal(trimWhitespace(text)).value_or(0.0);
}

} // namespace subrook
