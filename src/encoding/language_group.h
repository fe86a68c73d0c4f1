#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace subrook {

/// A source-language group: the legacy encodings customary for subtitles in those languages.
/// The raw value is the display name ("Western European", …).
class LanguageGroup {
public:
    enum Case : std::uint8_t {
        western,
        central,
        cyrillic,
        greek,
        turkish,
        hebrew,
        arabic,
        baltic,
        japanese,
        korean,
        chineseS,
        chineseT,
        thai,
        vietnamese
    };

    constexpr LanguageGroup(Case c) : m_case(c) {}

    /// All fourteen groups in picker order.
    static const std::array<LanguageGroup, 14>& allCases();
    /// The group whose display name is exactly `raw`, or nothing.
    static std::optional<LanguageGroup> fromRawValue(std::string_view raw);

    Case kind() const { return m_case; }
    std::string_view rawValue() const;
    std::string_view id() const { return rawValue(); }
    /// The case name (`cyrillic`, `chineseS`, …), as the command line accepts it.
    std::string_view caseName() const;
    /// The group's encodings by their customary names ("windows-1251", "KOI8-R", …), the most
    /// widespread first: ties between members that read the bytes alike go to the earlier one.
    /// Never empty.
    std::vector<std::string> encodings() const;

    friend constexpr bool operator==(LanguageGroup a, LanguageGroup b) {
        return a.m_case == b.m_case;
    }

private:
    Case m_case;
};

} // namespace subrook

/// Groups hash as their plain enumeration value.
template <> struct std::hash<subrook::LanguageGroup> {
    std::size_t operator()(subrook::LanguageGroup g) const noexcept {
        return std::hash<int>{}(static_cast<int>(g.kind()));
    }
};
