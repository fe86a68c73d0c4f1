/*
 * Checks the two picker enumerations, frame rates and DCI formats, against fixed tables. For each
 * case the tests check its position in allCases, its raw value, which is also its id, and its
 * numeric value or line limit. They also check that fromRawValue gives the same case back for the
 * exact raw text and nothing for any other text.
 */
#include "engine/processing_options.h"

#include <gtest/gtest.h>
#include <string>

namespace subrook {
namespace {

// One expected frame rate: the case, the raw text used for both id and lookup, the exact rate and
// the label shown in the picker.
struct FrameRateRow {
    FrameRate::Case kind;
    std::string raw;
    double value;
    std::string label;
};

// In picker order.
const FrameRateRow kFrameRates[] = {
    {FrameRate::fps23976, "23.976", 24000.0 / 1001.0, "23.976 (NTSC film / camera)"},
    {FrameRate::fps24, "24", 24.0, "24.000 (FCP / DCP / cinema)"},
    {FrameRate::fps25, "25", 25.0, "25 (PAL)"},
    {FrameRate::fps2997, "29.97", 30000.0 / 1001.0, "29.97 (NTSC drop-frame)"},
    {FrameRate::fps30, "30", 30.0, "30.000"},
    {FrameRate::fps48, "48", 48.0, "48.000"},
    {FrameRate::fps50, "50", 50.0, "50 (PAL HFR)"},
    {FrameRate::fps5994, "59.94", 60000.0 / 1001.0, "59.94 (NTSC HFR)"},
    {FrameRate::fps60, "60", 60.0, "60.000"},
};

TEST(FrameRateTest, TableInPickerOrder) {
    const auto& all = FrameRate::allCases();
    ASSERT_EQ(all.size(), std::size(kFrameRates));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const FrameRateRow& row = kFrameRates[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(all[i].kind(), row.kind);
        EXPECT_EQ(all[i].rawValue(), row.raw);
        EXPECT_EQ(all[i].id(), row.raw);
        // Exact equality is required, so the NTSC rates must equal the quotients 24000/1001,
        // 30000/1001 and 60000/1001 to the last bit.
        EXPECT_EQ(all[i].value(), row.value); // exact, not the rounded raw value
        EXPECT_EQ(all[i].label(), row.label);
        ASSERT_TRUE(FrameRate::fromRawValue(row.raw).has_value());
        EXPECT_EQ(*FrameRate::fromRawValue(row.raw), all[i]);
    }
    // 30000/1001 is 29.97002997…, so the rounded raw text 29.97 is never the value used for
    // timing.
    EXPECT_NE(FrameRate(FrameRate::fps2997).value(), 29.97);
    EXPECT_EQ(FrameRate(FrameRate::fps2997).value(), 29.97002997002997);
}

// Near misses are refused: a rounded rate, an added ".0", surrounding spaces, a decimal comma, a
// label or an empty text.
TEST(FrameRateTest, OnlyExactRawValuesConstruct) {
    for (const char* text : {"23.98", "24.0", "", "25 (PAL)", " 24", "24 ", "23,976", "NTSC"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(FrameRate::fromRawValue(text).has_value());
    }
}

TEST(DCIFormatTest, TableAndLimits) {
    struct Row {
        DCIFormat::Case kind;
        std::string raw;
        std::optional<int> maxCPL;
    };
    // Spelled with escapes so that the multiplication sign and the em dash cannot be mistyped.
    const Row rows[] = {
        {DCIFormat::none, "None", std::nullopt},
        {DCIFormat::full, "DCI Full (2048\u00D71080) \u2014 52 CPL", 52},
        {DCIFormat::flat, "DCI Flat (1998\u00D71080) \u2014 42 CPL", 42},
        {DCIFormat::scope, "DCI Scope (2048\u00D7858) \u2014 48 CPL", 48},
    };
    const auto& all = DCIFormat::allCases();
    ASSERT_EQ(all.size(), std::size(rows));
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(rows[i].raw);
        EXPECT_EQ(all[i].kind(), rows[i].kind);
        EXPECT_EQ(all[i].rawValue(), rows[i].raw);
        EXPECT_EQ(all[i].id(), rows[i].raw);
        // None carries no characters-per-line limit, so its optional is empty.
        EXPECT_EQ(all[i].maxCPL(), rows[i].maxCPL);
        EXPECT_EQ(DCIFormat::fromRawValue(rows[i].raw), all[i]);
    }
    // Lookup is case-sensitive and character-exact, so an ASCII "x" or a hyphen in place of the
    // multiplication sign or em dash does not match.
    for (const char* text : {"none", "", "DCI Flat (1998x1080) - 42 CPL", "DCI Flat", "flat"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(DCIFormat::fromRawValue(text).has_value());
    }
}

} // namespace
} // namespace subrook
