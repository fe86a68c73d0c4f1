#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace subrook {

/// A frame rate between which cue times can be converted. Identity is the raw value.
class FrameRate {
public:
    enum Case : std::uint8_t {
        fps23976,
        fps24,
        fps25,
        fps2997,
        fps30,
        fps48,
        fps50,
        fps5994,
        fps60
    };

    constexpr FrameRate(Case c) : m_case(c) {}

    /// All nine rates in picker order.
    static const std::array<FrameRate, 9>& allCases();
    /// The rate whose raw value is exactly `raw` ("23.976", "24", …), or nothing.
    static std::optional<FrameRate> fromRawValue(std::string_view raw);

    Case kind() const { return m_case; }
    std::string_view rawValue() const;
    std::string_view id() const { return rawValue(); }
    /// Frames per second; the NTSC rates are the exact quotients 24000/1001, 30000/1001,
    /// 60000/1001.
    double value() const;
    /// The picker text, e.g. "25 (PAL)".
    std::string_view label() const;

    /// Frames per second as an exact fraction (24000/1001 for "23.976"), for frame grids that
    /// must not drift over an hour-long programme.
    struct Ratio {
        std::int64_t numerator;
        std::int64_t denominator;
    };
    Ratio ratio() const;

    friend constexpr bool operator==(FrameRate a, FrameRate b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

/// A DCI projection format; its raw value is also its display text.
class DCIFormat {
public:
    enum Case : std::uint8_t { none, full, flat, scope };

    constexpr DCIFormat(Case c) : m_case(c) {}

    static const std::array<DCIFormat, 4>& allCases();
    static std::optional<DCIFormat> fromRawValue(std::string_view raw);

    Case kind() const { return m_case; }
    std::string_view rawValue() const;
    std::string_view id() const { return rawValue(); }
    /// Largest number of visible characters per line; nothing for `none` (no reflow).
    std::optional<int> maxCPL() const;

    friend constexpr bool operator==(DCIFormat a, DCIFormat b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

} // namespace subrook

/// Frame rates and DCI formats hash by their raw value, their identity.
template <> struct std::hash<subrook::FrameRate> {
    std::size_t operator()(subrook::FrameRate rate) const noexcept {
        return std::hash<std::string_view>{}(rate.rawValue());
    }
};

template <> struct std::hash<subrook::DCIFormat> {
    std::size_t operator()(subrook::DCIFormat format) const noexcept {
        return std::hash<std::string_view>{}(format.rawValue());
    }
};
