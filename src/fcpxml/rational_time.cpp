/*
 * Exact time arithmetic over 64-bit fractions, with a fallback to plain seconds. An exact value
 * keeps its denominator positive. fromSeconds stores a zero numerator and denominator and keeps
 * the seconds in m_approximate. When both operands are exact, each operator works in 128 bits and
 * narrows the result back, reducing by the common divisor where needed. When either operand is
 * approximate, or the result still overflows 64 bits, the result becomes approximate. parse
 * handles short "N/D" spellings itself and hands every other spelling to FCPTime::parse.
 */
#include "fcpxml/rational_time.h"

#include "fcpxml/fcp_time.h"

#include <limits>
#include <numeric>

namespace subrook {

namespace {

// Products of two 64-bit values always fit these types, so the exact paths never overflow before
// they narrow.
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// fits() checks against ±kMax, so int64 min is refused just as the constructor refuses it.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// gcd128(0, d) returns d, so a zero numerator reduces to 0/1.
UInt128 gcd128(UInt128 a, UInt128 b) {
    while (b != 0) {
        const UInt128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Negating in unsigned arithmetic keeps the most negative 128-bit value from overflowing.
UInt128 magnitude(Int128 v) {
    return v < 0 ? UInt128(0) - UInt128(v) : UInt128(v);
}

bool fits(Int128 v) {
    return v >= -Int128(kMax) && v <= Int128(kMax);
}

// numerator/denominator reduced into a RationalTime, or a double when it does not fit 64 bits.
RationalTime fromWide(Int128 numerator, Int128 denominator) {
    if (denominator == 0) {
        return RationalTime();
    }
    // The sign moves to the numerator first, because the denominator is then taken as unsigned.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const UInt128 common = gcd128(magnitude(numerator), UInt128(denominator));
    if (common > 1) {
        numerator /= Int128(common);
        denominator /= Int128(common);
    }
    // A value still too large after reduction loses exactness rather than wrapping.
    if (!fits(numerator) || !fits(denominator)) {
        return RationalTime::fromSeconds(static_cast<double>(numerator) /
                                         static_cast<double>(denominator));
    }
    return RationalTime(static_cast<std::int64_t>(numerator),
                        static_cast<std::int64_t>(denominator));
}

} // namespace

// The constructor never stores int64 min, so code that negates a stored numerator cannot overflow.
RationalTime::RationalTime(std::int64_t numerator, std::int64_t denominator) {
    if (denominator == 0 || denominator == std::numeric_limits<std::int64_t>::min() ||
        numerator == std::numeric_limits<std::int64_t>::min()) {
        // 0 for no denominator, as FCPTime reads "N/0"; the one value without a negation is only
        // approximated.
        if (denominator != 0) {
            *this = fromSeconds(static_cast<double>(numerator) / static_cast<double>(denominator));
        }
        return;
    }
    // For example, (3, -2) is stored as -3/2.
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
    // One pass over "[-]N[/D][s]" with at most 18 digits a piece, which cannot overflow; every
    // other spelling is left to FCPTime.
    constexpr std::ptrdiff_t kMaxDigits = 18;
    const char* p = text.data();
    const char* end = p + text.size();
    // "1001/30000s" becomes "1001/30000" and "5s" becomes "5", which reads as 5/1.
    if (p != end && end[-1] == 's') {
        --end;
    }
    const bool negative = p != end && *p == '-';
    if (negative) {
        ++p;
    }
    const char* digits = p;
    std::int64_t numerator = 0;
    // A 19th digit stops this loop on a digit that is not '/', so the whole text falls back to
    // FCPTime.
    while (p != end && *p >= '0' && *p <= '9' && p - digits < kMaxDigits) {
        numerator = numerator * 10 + (*p++ - '0');
    }
    // An empty digit run, as in "s" or "-", is not exact.
    bool exact = p != digits;
    std::int64_t denominator = 1;
    if (exact && p != end) {
        exact = *p == '/';
        digits = ++p;
        denominator = 0;
        while (p != end && *p >= '0' && *p <= '9' && p - digits < kMaxDigits) {
            denominator = denominator * 10 + (*p++ - '0');
        }
        // "N/0", trailing text and a missing denominator all fall back to FCPTime.
        exact = exact && p != digits && p == end && denominator != 0;
    }
    if (!exact) {
        return fromSeconds(FCPTime::parse(text));
    }
    return RationalTime(negative ? -numerator : numerator, denominator);
}

double RationalTime::seconds() const {
    if (!isExact()) {
        return m_approximate;
    }
    return static_cast<double>(m_numerator) / static_cast<double>(m_denominator);
}

RationalTime operator+(const RationalTime& a, const RationalTime& b) {
    if (!a.isExact() || !b.isExact()) {
        return RationalTime::fromSeconds(a.seconds() + b.seconds());
    }
    // Timescales of one document mostly divide each other (3600/1, 1001/24000, 100/2500): then
    // one numerator is scaled and no common divisor needs to be searched.
    const RationalTime& coarse = a.m_denominator <= b.m_denominator ? a : b;
    const RationalTime& fine = a.m_denominator <= b.m_denominator ? b : a;
    if (fine.m_denominator % coarse.m_denominator == 0) {
        std::int64_t scaled = 0;
        std::int64_t sum = 0;
        if (!__builtin_mul_overflow(coarse.m_numerator, fine.m_denominator / coarse.m_denominator,
                                    &scaled) &&
            !__builtin_add_overflow(scaled, fine.m_numerator, &sum) &&
            sum != std::numeric_limits<std::int64_t>::min()) {
            return RationalTime(sum, fine.m_denominator);
        }
    }
    // Over the least common denominator; 128-bit products cannot overflow for 63-bit operands.
    const std::int64_t g = std::gcd(a.m_denominator, b.m_denominator);
    Int128 denominator = Int128(a.m_denominator / g) * b.m_denominator;
    Int128 numerator = Int128(a.m_numerator) * (b.m_denominator / g) +
                       Int128(b.m_numerator) * (a.m_denominator / g);
    // The 128-bit reduction runs only when the result overflows; otherwise the 64-bit gcd below
    // reduces it.
    if (!fits(numerator) || !fits(denominator)) {
        const UInt128 common = gcd128(magnitude(numerator), UInt128(denominator));
        if (common > 1) {
            numerator /= Int128(common);
            denominator /= Int128(common);
        }
        if (!fits(numerator) || !fits(denominator)) {
            return RationalTime::fromSeconds(static_cast<double>(numerator) /
                                             static_cast<double>(denominator));
        }
    }
    const auto n = static_cast<std::int64_t>(numerator);
    const auto d = static_cast<std::int64_t>(denominator);
    // d is positive, so common is never zero, and a zero sum becomes 0/1.
    const std::int64_t common = std::gcd(n, d);
    return RationalTime(n / common, d / common);
}

RationalTime operator-(const RationalTime& a, const RationalTime& b) {
    if (!b.isExact()) {
        return RationalTime::fromSeconds(a.seconds() - b.seconds());
    }
    return a + RationalTime(-b.m_numerator, b.m_denominator);
}

RationalTime operator*(const RationalTime& a, const RationalTime& b) {
    // A factor of one returns the other operand unchanged, whether it is exact or approximate.
    if (a.isOne()) {
        return b;
    }
    if (b.isOne()) {
        return a;
    }
    if (!a.isExact() || !b.isExact()) {
        return RationalTime::fromSeconds(a.seconds() * b.seconds());
    }
    // 63-bit factors: the 128-bit products cannot overflow.
    return fromWide(Int128(a.m_numerator) * b.m_numerator,
                    Int128(a.m_denominator) * b.m_denominator);
}

// a divided by b, computed as a times the reciprocal of b. An exact zero b produces a zero
// denominator, which fromWide turns into the default value.
RationalTime RationalTime::ratio(const RationalTime& a, const RationalTime& b) {
    if (!a.isExact() || !b.isExact()) {
        const double divisor = b.seconds();
        return divisor == 0.0 ? RationalTime() : fromSeconds(a.seconds() / divisor);
    }
    return fromWide(Int128(a.m_numerator) * b.m_denominator,
                    Int128(a.m_denominator) * b.m_numerator);
}

bool operator<(const RationalTime& a, const RationalTime& b) {
    if (!a.isExact() || !b.isExact()) {
        return a.seconds() < b.seconds();
    }
    // Cross-multiplying is valid because both denominators are positive.
    return Int128(a.m_numerator) * b.m_denominator < Int128(b.m_numerator) * a.m_denominator;
}

bool operator==(const RationalTime& a, const RationalTime& b) {
    if (!a.isExact() || !b.isExact()) {
        return a.seconds() == b.seconds();
    }
    // Comparing cross products makes unreduced results such as 2001/24000 equal to their reduced
    // forms.
    return Int128(a.m_numerator) * b.m_denominator == Int128(b.m_numerator) * a.m_denominator;
}

} // namespace subrook
