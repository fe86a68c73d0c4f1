/*
 * Checks LanguageGroup against a table kept in picker order. allCases must match kGroups position
 * by position, and each group's raw value, id, case name and encoding list must equal its row.
 * fromRawValue must give back the same group for each display name and nothing for any near miss.
 * The std::unordered_set of groups compiles only because a std::hash specialisation exists for
 * LanguageGroup.
 */
#include "encoding/language_group.h"

#include <gtest/gtest.h>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace subrook {
namespace {

// One row of expectations; `encodings` is compared with == against the group's list, so the order
// of the members counts as well as their names.
struct GroupCase {
    LanguageGroup group;
    std::string_view name;
    std::string_view caseName;
    std::vector<std::string> encodings;
};

// Picker order, display names and members as the program promises them: the most widespread
// member first, for it wins when members read the bytes alike.
const GroupCase kGroups[] = {
    {LanguageGroup::western, "Western European", "western", {"windows-1252", "ISO-8859-1"}},
    {LanguageGroup::central,
     "Central European",
     "central",
     {"windows-1250", "ISO-8859-2", "IBM852"}},
    {LanguageGroup::cyrillic,
     "Cyrillic",
     "cyrillic",
     {"windows-1251", "KOI8-R", "KOI8-U", "IBM866", "ISO-8859-5"}},
    {LanguageGroup::greek, "Greek", "greek", {"windows-1253", "ISO-8859-7"}},
    {LanguageGroup::turkish, "Turkish", "turkish", {"windows-1254", "ISO-8859-9"}},
    {LanguageGroup::hebrew, "Hebrew", "hebrew", {"windows-1255", "ISO-8859-8"}},
    {LanguageGroup::arabic, "Arabic", "arabic", {"windows-1256", "ISO-8859-6"}},
    {LanguageGroup::baltic, "Baltic", "baltic", {"windows-1257", "ISO-8859-13", "ISO-8859-4"}},
    {LanguageGroup::japanese, "Japanese", "japanese", {"Shift_JIS", "EUC-JP"}},
    {LanguageGroup::korean, "Korean", "korean", {"EUC-KR"}},
    {LanguageGroup::chineseS, "Chinese (Simplified)", "chineseS", {"GB18030"}},
    {LanguageGroup::chineseT, "Chinese (Traditional)", "chineseT", {"Big5"}},
    {LanguageGroup::thai, "Thai", "thai", {"windows-874"}},
    {LanguageGroup::vietnamese, "Vietnamese", "vietnamese", {"windows-1258"}},
};

TEST(LanguageGroup, AllCasesInPickerOrderWithDisplayNamesThatRoundTrip) {
    const auto& all = LanguageGroup::allCases();
    // The sizes are checked first, so indexing kGroups with positions taken from allCases stays in
    // range.
    ASSERT_EQ(all.size(), std::size(kGroups));
    std::unordered_set<LanguageGroup> distinct;
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(kGroups[i].name);
        EXPECT_TRUE(all[i] == kGroups[i].group);
        EXPECT_EQ(all[i].rawValue(), kGroups[i].name);
        // id() is expected to equal the display name, the same string rawValue() returns.
        EXPECT_EQ(all[i].id(), kGroups[i].name);
        EXPECT_EQ(all[i].caseName(), kGroups[i].caseName);
        EXPECT_EQ(all[i].encodings(), kGroups[i].encodings);
        const auto parsed = LanguageGroup::fromRawValue(kGroups[i].name);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_TRUE(*parsed == kGroups[i].group);
        distinct.insert(all[i]);
    }
    // Any two groups that compared equal would collapse into one set entry and make this count
    // fall short.
    EXPECT_EQ(distinct.size(), all.size());
}

// Letter case, a leading or trailing space, the case name "chineseS" and the bare prefix "Chinese"
// are all rejected. Only the exact display name parses.
TEST(LanguageGroup, FromRawValueIsExact) {
    for (std::string_view raw :
         {"", "western european", "Western european", " Greek", "Greek ", "Chinese", "chineseS"}) {
        SCOPED_TRACE(raw);
        EXPECT_FALSE(LanguageGroup::fromRawValue(raw).has_value());
    }
}

} // namespace
} // namespace subrook
