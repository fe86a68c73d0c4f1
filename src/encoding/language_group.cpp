#include "encoding/language_group.h"

#include <cassert>

namespace subrook {

namespace {

struct GroupEntry {
    std::string_view name;
    // ICU converter names (IANA charset names ICU resolves), in the order tried.
    std::array<const char*, 2> encodings;
};

// Indexed by LanguageGroup::Case; the order is the picker's.
constexpr std::array<GroupEntry, 12> kGroups{{
    {"Western European", {"windows-1252", "ISO-8859-1"}},
    {"Central European", {"IBM852", "ISO-8859-2"}},
    {"Cyrillic", {"IBM866", "windows-1251"}},
    {"Greek", {"windows-1253", nullptr}},
    {"Turkish", {"ISO-8859-9", nullptr}},
    {"Hebrew", {"windows-1255", nullptr}},
    {"Arabic", {"windows-1256", nullptr}},
    {"Baltic", {"ISO-8859-4", nullptr}},
    {"Japanese", {"Shift_JIS", "EUC-JP"}},
    {"Korean", {"EUC-KR", nullptr}},
    {"Chinese (Simplified)", {"GB18030", nullptr}},
    {"Chinese (Traditional)", {"Big5", nullptr}},
}};

const GroupEntry& entry(LanguageGroup::Case c) {
    const auto i = static_cast<std::size_t>(c);
    assert(i < kGroups.size());
    return kGroups[i];
}

} // namespace

const std::array<LanguageGroup, 12>& LanguageGroup::allCases() {
    static constexpr std::array<LanguageGroup, 12> kAll{western,  central, cyrillic, greek,
                                                        turkish,  hebrew,  arabic,   baltic,
                                                        japanese, korean,  chineseS, chineseT};
    return kAll;
}

std::optional<LanguageGroup> LanguageGroup::fromRawValue(std::string_view raw) {
    for (LanguageGroup g : allCases()) {
        if (g.rawValue() == raw)
            return g;
    }
    return std::nullopt;
}

std::string_view LanguageGroup::rawValue() const {
    return entry(m_case).name;
}

std::vector<std::string> LanguageGroup::encodings() const {
    std::vector<std::string> list;
    for (const char* name : entry(m_case).encodings) {
        if (name != nullptr)
            list.emplace_back(name);
    }
    return list;
}

} // namespace subrook
