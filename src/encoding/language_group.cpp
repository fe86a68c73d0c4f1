/*
 * Maps each LanguageGroup case to its command-line case name, display name and customary encoding
 * names through one constant table indexed by the enumeration value. allCases lists the groups in
 * picker order, and fromRawValue scans that list comparing display names. encodings copies the
 * non-null slots of each entry's fixed five-slot array.
 */
#include "encoding/language_group.h"

#include <cassert>

namespace subrook {

namespace {

struct GroupEntry {
    std::string_view caseName;
    // The display name, which rawValue and id return and fromRawValue matches.
    std::string_view name;
    // Customary names, in the order ties are broken; the loader binds them to converters.
    std::array<const char*, 5> encodings;
};

// Indexed by LanguageGroup::Case; the order is the picker's.
constexpr std::array<GroupEntry, 14> kGroups{{
    {"western", "Western European", {"windows-1252", "ISO-8859-1"}},
    {"central", "Central European", {"windows-1250", "ISO-8859-2", "IBM852"}},
    {"cyrillic", "Cyrillic", {"windows-1251", "KOI8-R", "KOI8-U", "IBM866", "ISO-8859-5"}},
    {"greek", "Greek", {"windows-1253", "ISO-8859-7"}},
    {"turkish", "Turkish", {"windows-1254", "ISO-8859-9"}},
    {"hebrew", "Hebrew", {"windows-1255", "ISO-8859-8"}},
    {"arabic", "Arabic", {"windows-1256", "ISO-8859-6"}},
    {"baltic", "Baltic", {"windows-1257", "ISO-8859-13", "ISO-8859-4"}},
    {"japanese", "Japanese", {"Shift_JIS", "EUC-JP"}},
    {"korean", "Korean", {"EUC-KR"}},
    {"chineseS", "Chinese (Simplified)", {"GB18030"}},
    {"chineseT", "Chinese (Traditional)", {"Big5"}},
    {"thai", "Thai", {"windows-874"}},
    {"vietnamese", "Vietnamese", {"windows-1258"}},
}};

const GroupEntry& entry(LanguageGroup::Case c) {
    const auto i = static_cast<std::size_t>(c);
    // Rejects a Case value outside the fourteen enumerators, such as one cast from a raw integer.
    assert(i < kGroups.size());
    return kGroups[i];
}

} // namespace

const std::array<LanguageGroup, 14>& LanguageGroup::allCases() {
    static constexpr std::array<LanguageGroup, 14> kAll{
        western, central,  cyrillic, greek,    turkish,  hebrew, arabic,
        baltic,  japanese, korean,   chineseS, chineseT, thai,   vietnamese};
    return kAll;
}

// Matches display names exactly and case-sensitively, so "cyrillic" finds nothing here; that
// spelling lives in caseName.
std::optional<LanguageGroup> LanguageGroup::fromRawValue(std::string_view raw) {
    for (LanguageGroup g : allCases()) {
        if (g.rawValue() == raw) {
            return g;
        }
    }
    return std::nullopt;
}

std::string_view LanguageGroup::rawValue() const {
    return entry(m_case).name;
}

std::string_view LanguageGroup::caseName() const {
    return entry(m_case).caseName;
}

std::vector<std::string> LanguageGroup::encodings() const {
    std::vector<std::string> list;
    for (const char* name : entry(m_case).encodings) {
        // Slots past the listed names are null from aggregate initialisation; Korean, with one
        // name, yields a one-element list.
        if (name != nullptr) {
            list.emplace_back(name);
        }
    }
    return list;
}

} // namespace subrook
