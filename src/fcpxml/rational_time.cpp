#include "fcpxml/rational_time.h"

#include "fcpxml/fcp_time.h"

#include <limits>
#include <numeric>
#include <optional>

namespace subrook {

namespace {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

std::optional<std::uint64_t> readDigits(std::string_view s) {
    if (s.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        if (__builtin_mul_overflow(value, 10u, &value) ||
            __builtin_add_overflow(value, static_cast<unsigned>(c - '0'), &value))
            return std::nullopt;
    }
    if (value > static_cast<std::uint64_t>(kMax))
        return std::nullopt;
    return value;
}

UInt128 gcd128(UInt128 a, UInt128 b) {
    while (b != 0) {
        const UInt128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

UInt128 magnitude(Int128 v) {
    return v < 0 ? UInt128(0) - UInt128(v) : UInt128(v);
}

bool fits(Int128 v) {
    return v >= -Int128(kMax) && v <= Int128(kMax);
}

} // namespace

RationalTime::RationalTime(std::int64_t numerator, std::int64_t denominator) {
    if (denominator == 0 || denominator == std::numeric_limits<std::int64_t>::min() ||
        numerator == std::numeric_limits<std::int64_t>::min()) {
        // 0 for no denominator, as FCPTime reads "N/0"; the one value without a negation is only
        // approximated.
        if (denominator != 0)
            *this = fromSeconds(static_cast<double>(numerator) / static_cast<double>(denominator));
        return;
    }
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    m_numerator = numerator;
    m_denominator = denominator;
}

RationalTime RationalTime::fromSeconds(double seconds) {
    RationalTime t;
    t.m_numerator = 0;
    t.m_denominator = 0;
    t.m_approximate = seconds;
    return t;
}

RationalTime RationalTime::parse(std::string_view text) {
    std::string_view body = text;
    if (!body.empty() && body.back() == 's')
        body.remove_suffix(1);
    bool negative = false;
    if (!body.empty() && body.front() == '-') {
        negative = true;
        body.remove_prefix(1);
    }
    const std::size_t slash = body.find('/');
    const auto numerator = readDigits(body.substr(0, slash));
    std::optional<std::uint64_t> denominator = 1;
    if (slash != std::string_view::npos)
        denominator = readDigits(body.substr(slash + 1));
    if (!numerator || !denominator || *denominator == 0)
        return fromSeconds(FCPTime::parse(text));
    const auto n = static_cast<std::int64_t>(*numerator);
    return RationalTime(negative ? -n : n, static_cast<std::int64_t>(*denominator));
}

double RationalTime::seconds() const {
    if (!isExact())
        return m_approximate;
    return static_cast<double>(m_numerator) / static_cast<double>(m_denominator);
}

RationalTime operator+(const RationalTime& a, const RationalTime& b) {
    if (!a.isExact() || !b.isExact())
        return RationalTime::fromSeconds(a.seconds() + b.seconds());
    if (a.m_denominator == b.m_denominator) {
        std::int64_t sum = 0;
        if (!__builtin_add_overflow(a.m_numerator, b.m_numerator, &sum) &&
            sum != std::numeric_limits<std::int64_t>::min())
            return RationalTime(sum, a.m_denominator);
    }
    // Over the least common denominator; 128-bit products cannot overflow for 63-bit operands.
    const std::int64_t g = std::gcd(a.m_denominator, b.m_denominator);
    Int128 denominator = Int128(a.m_denominator / g) * b.m_denominator;
    Int128 numerator = Int128(a.m_numerator) * (b.m_denominator / g) +
                       Int128(b.m_numerator) * (a.m_denominator / g);
    if (!fits(numerator) || !fits(denominator)) {
        const UInt128 common = gcd128(magnitude(numerator), UInt128(denominator));
        if (common > 1) {
            numerator /= Int128(common);
            denominator /= Int128(common);
        }
        if (!fits(numerator) || !fits(denominator))
            return RationalTime::fromSeconds(static_cast<double>(numerator) /
                                             static_cast<double>(denominator));
    }
    const auto n = static_cast<std::int64_t>(numerator);
    const auto d = static_cast<std::int64_t>(denominator);
    const std::int64_t common = std::gcd(n, d);
    return RationalTime(n / common, d / common);
}

RationalTime operator-(const RationalTime& a, const RationalTime& b) {
    if (!b.isExact())
        return RationalTime::fromSeconds(a.seconds() - b.seconds());
    return a + RationalTime(-b.m_numerator, b.m_denominator);
}

} // namespace subrook
