/*
 * Keeps the data behind FrameRate and DCIFormat in constant tables whose rows are indexed by each
 * type's Case value, so every accessor is one array lookup by m_case. The row order must therefore
 * match the enumerator order. fromRawValue goes the other way: it walks allCases and compares raw
 * strings.
 */
#include "engine/processing_options.h"

namespace subrook {

namespace {

// One row per FrameRate case: the raw identity string, frames per second, picker label and the
// exact fraction that ratio() returns.
struct FrameRateRow {
    std::string_view raw;
    double value;
    std::string_view label;
    std::int64_t numerator;
    std::int64_t denominator;
};

// Indexed by FrameRate::Case; the NTSC rates are the exact quotients, not their rounded raw values.
constexpr FrameRateRow kFrameRates[] = {
    {"23.976", 24000.0 / 1001, "23.976 (NTSC film / camera)", 24000, 1001},
    {"24", 24.0, "24.000 (FCP / DCP / cinema)", 24, 1},
    {"25", 25.0, "25 (PAL)", 25, 1},
    {"29.97", 30000.0 / 1001, "29.97 (NTSC drop-frame)", 30000, 1001},
    {"30", 30.0, "30.000", 30, 1},
    {"48", 48.0, "48.000", 48, 1},
    {"50", 50.0, "50 (PAL HFR)", 50, 1},
    {"59.94", 60000.0 / 1001, "59.94 (NTSC HFR)", 60000, 1001},
    {"60", 60.0, "60.000", 60, 1},
};

struct DCIFormatRow {
    std::string_view raw;
    int maxCPL; // 0: no limit
};

// Indexed by DCIFormat::Case. U+00D7 between the dimensions, U+2014 before the limit.
constexpr DCIFormatRow kDCIFormats[] = {
    {"None", 0},
    {"DCI Full (2048\u00D71080) \u2014 52 CPL", 52},
    {"DCI Flat (1998\u00D71080) \u2014 42 CPL", 42},
    {"DCI Scope (2048\u00D7858) \u2014 48 CPL", 48},
};

} // namespace

// Enumerator order, which is also table order, so fromRawValue("25") tests fps23976 and fps24
// before matching fps25.
const std::array<FrameRate, 9>& FrameRate::allCases() {
    static constexpr std::array<FrameRate, 9> kAll = {fps23976, fps24, fps25,   fps2997, fps30,
                                                      fps48,    fps50, fps5994, fps60};
    return kAll;
}

// The comparison is exact and case-sensitive: "23.98" or " 24" yields nothing rather than the
// nearest rate.
std::optional<FrameRate> FrameRate::fromRawValue(std::string_view raw) {
    for (FrameRate rate : allCases()) {
        if (rate.rawValue() == raw) {
            return rate;
        }
    }
    return std::nullopt;
}

std::string_view FrameRate::rawValue() const {
    return kFrameRates[m_case].raw;
}

double FrameRate::value() const {
    return kFrameRates[m_case].value;
}

std::string_view FrameRate::label() const {
    return kFrameRates[m_case].label;
}

// For 29.97 this gives {30000, 1001} rather than the rounded raw value.
FrameRate::Ratio FrameRate::ratio() const {
    return {kFrameRates[m_case].numerator, kFrameRates[m_case].denominator};
}

const std::array<DCIFormat, 4>& DCIFormat::allCases() {
    static constexpr std::array<DCIFormat, 4> kAll = {none, full, flat, scope};
    return kAll;
}

std::optional<DCIFormat> DCIFormat::fromRawValue(std::string_view raw) {
    for (DCIFormat format : allCases()) {
        if (format.rawValue() == raw) {
            return format;
        }
    }
    return std::nullopt;
}

std::string_view DCIFormat::rawValue() const {
    return kDCIFormats[m_case].raw;
}

// The table stores 0 for none, which comes back as an empty optional, so callers see no limit
// rather than a limit of zero. Flat gives 42.
std::optional<int> DCIFormat::maxCPL() const {
    const int limit = kDCIFormats[m_case].maxCPL;
    return limit > 0 ? std::optional<int>(limit) : std::nullopt;
}

} // namespace subrook
