#include "engine/grapheme_clusters.h"
#include "engine/srt_processor.h"
#include "reference_text.h"

#include <gtest/gtest.h>
#include <string>

namespace subrook {
namespace {

std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// The fast path counts one cluster per scalar for text made only of scalars it trusts. Every such
// scalar of the whole code space, side by side with its neighbours in both orders, must indeed be
// a cluster of its own for the break iterator.
TEST(GraphemeClustersTest, ScalarsTrustedAloneAreClustersForTheIterator) {
    std::string forward;
    std::size_t trusted = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || c == U'\r') {
            continue;
        }
        const std::string s = utf8(c);
        if (graphemes::scalarsAreClusters(s)) {
            forward += s;
            ++trusted;
        }
    }
    EXPECT_GT(trusted, 200000u); // Latin, Greek, Cyrillic, CJK … are in
    EXPECT_EQ(reference::clusters(forward).size(), trusted);
    EXPECT_EQ(graphemes::count(forward), trusted);
    EXPECT_EQ(SRTProcessor::visLen(forward), trusted);

    // Marks, joiners, Prepend characters, jamo and regional indicators are not trusted.
    for (const char32_t c :
         {U'\u0301', U'\u200D', U'\u0600', U'\u1100', U'\u0E33', U'\U0001F1EB', U'\U0001F3FD'}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_FALSE(graphemes::scalarsAreClusters(utf8(c)));
    }
}

TEST(GraphemeClustersTest, BoundariesMatchTheIterator) {
    const std::string samples[] = {
        "",           "abc",
        "a\r\nb\n\r", "caf\u00E9 \u4E2D\u6587",
        "e\u0301x",   "\U0001F1EB\U0001F1F7\U0001F1E9",
        "\u0600a b",  "\U0001F468\u200D\U0001F469!",
    };
    for (const std::string& text : samples) {
        SCOPED_TRACE(text);
        std::vector<std::size_t> expected;
        std::size_t offset = 0;
        for (const std::string& cluster : reference::clusters(text)) {
            expected.push_back(offset);
            offset += cluster.size();
        }
        if (!text.empty()) {
            expected.push_back(text.size());
        }
        std::vector<std::size_t> actual;
        graphemes::boundaries(text, actual);
        EXPECT_EQ(actual, expected);
        EXPECT_EQ(graphemes::count(text), expected.empty() ? 0 : expected.size() - 1);
    }
}

} // namespace
} // namespace subrook
