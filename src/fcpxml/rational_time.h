#pragma once

#include <cstdint>
#include <string_view>

namespace subrook {

/// An FCPXML time kept as an exact fraction of seconds while sums stay within 64 bits, and as a
/// double from the first sum that would not (never undefined behaviour, never a wrong fraction).
class RationalTime {
public:
    /// Zero seconds.
    RationalTime() = default;
    /// numerator/denominator seconds; a denominator of 0 gives 0.
    RationalTime(std::int64_t numerator, std::int64_t denominator);

    /// Reads a time value as FCPTime::parse does (same value for every text); "N/Ds", "Ns" and
    /// the same without "s" stay exact, every other spelling becomes a double.
    static RationalTime parse(std::string_view text);
    /// A time that is only known as a double.
    static RationalTime fromSeconds(double seconds);

    /// The value in seconds, rounded once.
    double seconds() const;
    /// True while the value is an exact fraction.
    bool isExact() const { return m_denominator != 0; }
    std::int64_t numerator() const { return m_numerator; }
    /// 0 when the value is only known as a double.
    std::int64_t denominator() const { return m_denominator; }

    /// Exactly 1 (the scale of every clip that plays at its timeline's speed).
    bool isOne() const { return m_denominator != 0 && m_numerator == m_denominator; }

    friend RationalTime operator+(const RationalTime& a, const RationalTime& b);
    friend RationalTime operator-(const RationalTime& a, const RationalTime& b);
    /// A time scaled by a ratio (or a ratio by a ratio); exact while the product fits.
    friend RationalTime operator*(const RationalTime& a, const RationalTime& b);
    /// a / b as an exact ratio, for a conform ratio of two frame durations; 0 when b is 0.
    static RationalTime ratio(const RationalTime& a, const RationalTime& b);
    /// Exact comparison of two fractions; by their doubles once either is inexact.
    friend bool operator<(const RationalTime& a, const RationalTime& b);
    friend bool operator==(const RationalTime& a, const RationalTime& b);

private:
    std::int64_t m_numerator = 0;
    std::int64_t m_denominator = 1; // > 0 when exact, 0 when only m_approximate is known
    double m_approximate = 0.0;
};

} // namespace subrook
