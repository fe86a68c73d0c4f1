#include "fcpxml/fcp_time.h"
#include "fcpxml/rational_time.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace subrook {
namespace {

TEST(RationalTime, ReadsEveryTextAsFCPTimeDoes) {
    const char* texts[] = {"1001/30000s",
                           "3600s",
                           "3600",
                           "-1001/30000s",
                           "0s",
                           "1/0s",
                           " 5s",
                           "+5s",
                           "2.5s",
                           "1001 / 30000s",
                           "abc",
                           "",
                           "1/2/3s",
                           "5ss",
                           "99999999999999999999/3s",
                           "7/99999999999999999999s"};
    for (const char* text : texts) {
        SCOPED_TRACE(std::string("text: \"") + text + "\"");
        EXPECT_DOUBLE_EQ(RationalTime::parse(text).seconds(), FCPTime::parse(text));
    }
    EXPECT_TRUE(RationalTime::parse("12347404800/320000s").isExact());
    EXPECT_FALSE(RationalTime::parse("2.5s").isExact());
}

TEST(RationalTime, MapsThroughClipsWithoutRounding) {
    // A caption on a sync clip: clip offset + (caption offset − clip start) − tcStart. In doubles
    // the sum lands next to 5.04; exactly it is 126/25.
    const RationalTime t =
        RationalTime::parse("107851200/30000s") +
        (RationalTime::parse("1070897/25s") - RationalTime::parse("107089700/2500s")) -
        RationalTime::parse("3590s");
    ASSERT_TRUE(t.isExact());
    EXPECT_EQ(t.numerator() * 25, 126 * t.denominator());
    EXPECT_EQ(t.seconds(), 5.04);

    // Numerators above 2^32 with unrelated denominators.
    const RationalTime u = RationalTime::parse("30841597654/720000s") +
                           RationalTime::parse("12347404800/320000s") -
                           RationalTime::parse("1001/24000s");
    ASSERT_TRUE(u.isExact());
    EXPECT_DOUBLE_EQ(u.seconds(), 30841597654.0 / 720000 + 12347404800.0 / 320000 - 1001.0 / 24000);
}

TEST(RationalTime, FallsBackToDoublesWhenAFractionOutgrowsSixtyFourBits) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const struct {
        RationalTime a;
        RationalTime b;
        double sum;
    } cases[] = {
        // Coprime denominators near 2^62: the common denominator needs ~124 bits.
        {RationalTime(1, 4611686018427387847), RationalTime(1, 4611686018427387817),
         1.0 / 4611686018427387847.0 + 1.0 / 4611686018427387817.0},
        // Same denominator, numerators whose sum overflows.
        {RationalTime(kMax, 3), RationalTime(kMax, 3), 2.0 * (static_cast<double>(kMax) / 3.0)},
        {RationalTime(-kMax, 1), RationalTime(-kMax, 1), -2.0 * static_cast<double>(kMax)},
        // Reducible after the 128-bit sum: stays exact.
        {RationalTime(kMax - 1, 2), RationalTime(kMax - 1, 2), static_cast<double>(kMax - 1)},
    };
    for (const auto& c : cases) {
        const RationalTime sum = c.a + c.b;
        EXPECT_NEAR(sum.seconds(), c.sum, std::abs(c.sum) * 1e-12);
    }
    EXPECT_FALSE((cases[0].a + cases[0].b).isExact());
    EXPECT_TRUE((cases[3].a + cases[3].b).isExact());

    // Once inexact, later sums keep going in doubles.
    const RationalTime inexact = cases[0].a + cases[0].b;
    EXPECT_NEAR((inexact + RationalTime(5, 1)).seconds(), 5.0, 1e-12);
    EXPECT_NEAR((RationalTime(5, 1) - inexact).seconds(), 5.0, 1e-12);
}

TEST(RationalTime, ScalesByExactRatiosAndComparesExactly) {
    // A 25p clip conformed into a 24p timeline runs at (1/24) / (1/25) = 25/24.
    const RationalTime conform =
        RationalTime::ratio(RationalTime::parse("100/2400s"), RationalTime::parse("100/2500s"));
    ASSERT_TRUE(conform.isExact());
    EXPECT_EQ(conform.numerator(), 25);
    EXPECT_EQ(conform.denominator(), 24);
    // 23.98 media in a 24p timeline: 1000/1001; 10.01 s of media is exactly 10 s of timeline.
    const RationalTime ntsc =
        RationalTime::ratio(RationalTime(1, 24), RationalTime::parse("1001/24000s"));
    EXPECT_EQ((RationalTime::parse("10010/1000s") * ntsc).seconds(), 10.0);
    EXPECT_EQ((RationalTime::parse("2753/25s") * conform).seconds(), 2753.0 / 24.0);
    EXPECT_TRUE(RationalTime::ratio(RationalTime(1, 1), RationalTime()) == RationalTime());

    const struct {
        RationalTime a;
        RationalTime b;
        bool less;
        bool equal;
    } cases[] = {
        {RationalTime(1, 3), RationalTime(2, 6), false, true},
        {RationalTime(1001, 30000), RationalTime(1, 30), false, false},
        {RationalTime(1, 30), RationalTime(1001, 30000), true, false},
        {RationalTime(-1, 2), RationalTime(0, 1), true, false},
        // Close fractions that doubles cannot tell apart.
        {RationalTime(4611686018427387847, 4611686018427387848), RationalTime(1, 1), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a.seconds()) + " vs " + std::to_string(c.b.seconds()));
        EXPECT_EQ(c.a < c.b, c.less);
        EXPECT_EQ(c.a == c.b, c.equal);
    }

    // Products that outgrow 64 bits become doubles.
    const RationalTime big =
        RationalTime(4611686018427387847, 3) * RationalTime(5, 4611686018427387817);
    EXPECT_FALSE(big.isExact());
    EXPECT_NEAR(big.seconds(), 5.0 / 3.0, 1e-9);
}

} // namespace
} // namespace subrook
