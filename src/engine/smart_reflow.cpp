#include "engine/smart_reflow.h"

#include "core/text.h"
#include "engine/grapheme_clusters.h"
#include "engine/italic_tags.h"
#include "engine/srt_processor.h"

#include <cstdint>
#include <string_view>
#include <unicode/utf8.h>

namespace subrook {

namespace {

using Length = std::int64_t;

constexpr std::string_view kEllipsis = "\u2026";

bool isAsciiWithoutCR(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\r')
            return false;
    }
    return true;
}

// The best split met so far among the candidates of one pool.
struct Best {
    bool found = false;
    std::size_t space = 0; ///< byte offset of the space between the top and the bottom line
    Length absDiff = 0;

    void offer(std::size_t spaceAt, Length diff) {
        const Length a = diff < 0 ? -diff : diff;
        // Strictly smaller only: on a tie the split met first (fewer top words) stays.
        if (!found || a < absDiff) {
            found = true;
            space = spaceAt;
            absDiff = a;
        }
    }
};

// True when the scalar value that ends at byte `end` (> 0) of `text` is a Prepend character.
bool prependBefore(std::string_view text, std::size_t end) {
    const std::size_t from = end >= 4 ? end - 4 : 0;
    const std::string_view tail = text.substr(from, end - from);
    std::int32_t i = static_cast<std::int32_t>(tail.size());
    UChar32 c = 0;
    U8_PREV(reinterpret_cast<const std::uint8_t*>(tail.data()), 0, i, c);
    return c >= 0 && graphemes::isPrepend(static_cast<char32_t>(c));
}

// Length in bytes of the longest prefix of `text` made of whole clusters whose visible length,
// and that of every shorter such prefix, is at most `limit` — the walk of truncateWithEllipsis.
//
// Measuring each prefix from scratch would be quadratic in a text of many italic tags (they count
// nothing, so the walk goes on through them). Instead every prefix is measured from the text G
// with all tags removed, segmented once:
//  - Removing tags from a prefix removes exactly the tags of the whole text that end inside it.
//    When the prefix ends in the middle of a tag, that tag's first characters R ("<", "</", "<i",
//    "</i") stay as plain text after the stripped part G[0, g).
//  - A cluster boundary at offset p depends only on the characters before p and the one at p, so
//    G[0, g) has one cluster more than G has boundaries strictly inside (0, g).
//  - The ASCII characters of R are one cluster each, except that the first joins a Prepend
//    character ending G[0, g).
std::size_t fittingPrefix(std::string_view text, Length limit) {
    struct Tag {
        std::size_t start;
        std::size_t length;
    };
    std::vector<Tag> tags;
    std::string stripped;
    stripped.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        if (const std::size_t tag = text[pos] == '<' ? italic::tagAt(text, pos) : 0) {
            tags.push_back({pos, tag});
            pos += tag;
            continue;
        }
        stripped.push_back(text[pos++]);
    }
    std::vector<std::size_t> strippedBounds;
    graphemes::boundaries(stripped, strippedBounds);
    std::vector<std::size_t> textBounds;
    graphemes::boundaries(text, textBounds);

    std::size_t nextBound = 1;  // strippedBounds[0] is 0
    Length innerBoundaries = 0; // boundaries of G inside (0, g) for the last g asked, g never falls
    auto strippedPrefixLength = [&](std::size_t g) -> Length {
        if (g == 0)
            return 0;
        while (nextBound < strippedBounds.size() && strippedBounds[nextBound] < g) {
            ++innerBoundaries;
            ++nextBound;
        }
        return 1 + innerBoundaries;
    };

    std::size_t tagIndex = 0;
    std::size_t tagBytesBefore = 0; // bytes of the tags that end at or before the current offset
    std::size_t keep = 0;
    for (std::size_t k = 1; k < textBounds.size(); ++k) {
        const std::size_t end = textBounds[k];
        while (tagIndex < tags.size() && tags[tagIndex].start + tags[tagIndex].length <= end) {
            tagBytesBefore += tags[tagIndex].length;
            ++tagIndex;
        }
        Length visible = 0;
        if (tagIndex < tags.size() && tags[tagIndex].start < end) {
            const std::size_t g = tags[tagIndex].start - tagBytesBefore;
            const Length partial = static_cast<Length>(end - tags[tagIndex].start);
            const bool joins = g > 0 && prependBefore(stripped, g);
            visible = strippedPrefixLength(g) + partial - (joins ? 1 : 0);
        } else {
            visible = strippedPrefixLength(end - tagBytesBefore);
        }
        if (visible > limit)
            break;
        keep = end;
    }
    return keep;
}

} // namespace

namespace reflow {

Outcome apply(const std::vector<std::string>& lines, int maxCPL, std::vector<std::string>& out) {
    const Length limit = maxCPL;
    thread_local std::string text;
    text.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text.push_back(' ');
        text.append(lines[i]);
    }
    const Length total = static_cast<Length>(SRTProcessor::visLen(text));
    if (total <= limit)
        return Outcome::unchanged;

    // Words are cut at every space, runs of spaces giving empty words; the top line of split i
    // is the text before the i-th space and the bottom line the text after it, exactly the words
    // rejoined with single spaces. So lines are measured in place, never built.
    thread_local std::vector<std::size_t> spaces;
    spaces.clear();
    for (std::size_t pos = text.find(' '); pos != std::string::npos; pos = text.find(' ', pos + 1))
        spaces.push_back(pos);
    const std::size_t words = spaces.size() + 1;

    Best preferred;
    Best any;
    auto consider = [&](std::size_t split, std::size_t spaceAt, Length top, Length bottom) {
        if (top > limit || bottom > limit)
            return;
        const Length diff = bottom - top;
        any.offer(spaceAt, diff);
        if (diff >= 0 && words - split >= 2)
            preferred.offer(spaceAt, diff);
    };

    if (words > 1 && isAsciiWithoutCR(text)) {
        // One character, one cluster; a tag never contains a space, so it lies wholly on one
        // side of every split.
        std::size_t tagBytes = 0;
        std::size_t split = 0;
        thread_local std::vector<std::size_t> tagBytesBefore;
        tagBytesBefore.clear();
        for (std::size_t pos = 0; pos < text.size();) {
            if (const std::size_t tag = text[pos] == '<' ? italic::tagAt(text, pos) : 0) {
                tagBytes += tag;
                pos += tag;
                continue;
            }
            if (text[pos] == ' ')
                tagBytesBefore.push_back(tagBytes);
            ++pos;
        }
        for (const std::size_t spaceAt : spaces) {
            const std::size_t before = tagBytesBefore[split++];
            const Length top = static_cast<Length>(spaceAt - before);
            const Length bottom =
                static_cast<Length>(text.size() - spaceAt - 1 - (tagBytes - before));
            consider(split, spaceAt, top, bottom);
        }
    } else if (words > 1 && total <= 2 * limit + 1) {
        // The text is the top line, a space and the bottom line, and a space separates the
        // clusters on its two sides except for what it can absorb itself, so the text never has
        // more than top + bottom + 1 clusters. Above that no split can fit, and measuring every
        // split of a long text (quadratic) is skipped.
        const std::string_view view(text);
        std::size_t split = 0;
        for (const std::size_t spaceAt : spaces) {
            ++split;
            consider(split, spaceAt,
                     static_cast<Length>(SRTProcessor::visLen(view.substr(0, spaceAt))),
                     static_cast<Length>(SRTProcessor::visLen(view.substr(spaceAt + 1))));
        }
    }

    const Best& chosen = preferred.found ? preferred : any;
    out.clear();
    if (!chosen.found) {
        out.push_back(SRTProcessor::truncateWithEllipsis(text, maxCPL));
        return Outcome::truncated;
    }
    const std::string_view view(text);
    out.push_back(SRTProcessor::balanceTags(view.substr(0, chosen.space)));
    out.push_back(SRTProcessor::balanceTags(view.substr(chosen.space + 1)));
    return Outcome::split;
}

} // namespace reflow

SRTProcessor::ReflowResult SRTProcessor::smartReflow(const std::vector<std::string>& lines,
                                                     int maxCPL) {
    ReflowResult result;
    const reflow::Outcome outcome = reflow::apply(lines, maxCPL, result.lines);
    if (outcome == reflow::Outcome::unchanged)
        result.lines = lines;
    result.truncated = outcome == reflow::Outcome::truncated;
    return result;
}

std::string SRTProcessor::truncateWithEllipsis(std::string_view text, int maxCPL) {
    const std::size_t keep = fittingPrefix(text, static_cast<Length>(maxCPL) - 1);
    std::string result(trimWhitespace(text.substr(0, keep)));
    result.append(kEllipsis);
    return result;
}

} // namespace subrook
