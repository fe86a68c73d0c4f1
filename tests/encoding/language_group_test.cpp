#include "encoding/language_group.h"

#include <gtest/gtest.h>
#include <string_view>
#include <unicode/ucnv.h>
#include <unordered_set>

namespace subrook {
namespace {

struct GroupCase {
    LanguageGroup group;
    std::string_view name;
    std::size_t encodingCount;
};

// Picker order, display names and list lengths as the program promises them.
constexpr GroupCase kGroups[] = {
    {LanguageGroup::western, "Western European", 2},
    {LanguageGroup::central, "Central European", 2},
    {LanguageGroup::cyrillic, "Cyrillic", 2},
    {LanguageGroup::greek, "Greek", 1},
    {LanguageGroup::turkish, "Turkish", 1},
    {LanguageGroup::hebrew, "Hebrew", 1},
    {LanguageGroup::arabic, "Arabic", 1},
    {LanguageGroup::baltic, "Baltic", 1},
    {LanguageGroup::japanese, "Japanese", 2},
    {LanguageGroup::korean, "Korean", 1},
    {LanguageGroup::chineseS, "Chinese (Simplified)", 1},
    {LanguageGroup::chineseT, "Chinese (Traditional)", 1},
};

TEST(LanguageGroup, AllCasesInPickerOrderWithDisplayNamesThatRoundTrip) {
    const auto& all = LanguageGroup::allCases();
    ASSERT_EQ(all.size(), std::size(kGroups));
    std::unordered_set<LanguageGroup> distinct;
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(kGroups[i].name);
        EXPECT_TRUE(all[i] == kGroups[i].group);
        EXPECT_EQ(all[i].rawValue(), kGroups[i].name);
        EXPECT_EQ(all[i].id(), kGroups[i].name);
        EXPECT_EQ(all[i].encodings().size(), kGroups[i].encodingCount);
        const auto parsed = LanguageGroup::fromRawValue(kGroups[i].name);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_TRUE(*parsed == kGroups[i].group);
        distinct.insert(all[i]);
    }
    EXPECT_EQ(distinct.size(), all.size());
}

TEST(LanguageGroup, FromRawValueIsExact) {
    for (std::string_view raw :
         {"", "western european", "Western european", " Greek", "Greek ", "Chinese", "chineseS"}) {
        SCOPED_TRACE(raw);
        EXPECT_FALSE(LanguageGroup::fromRawValue(raw).has_value());
    }
}

// A misspelt or unknown converter name would make every attempt with it fail silently.
TEST(LanguageGroup, EveryEncodingOpensAsAnIcuConverter) {
    for (LanguageGroup g : LanguageGroup::allCases()) {
        for (const std::string& name : g.encodings()) {
            SCOPED_TRACE(std::string(g.rawValue()) + ": " + name);
            UErrorCode status = U_ZERO_ERROR;
            UConverter* cnv = ucnv_open(name.c_str(), &status);
            EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
            EXPECT_NE(cnv, nullptr);
            ucnv_close(cnv);
        }
    }
}

} // namespace
} // namespace subrook
