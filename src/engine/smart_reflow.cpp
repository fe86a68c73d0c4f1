#include "engine/smart_reflow.h"

#include "core/text.h"
#include "core/utf8.h"
#include "engine/grapheme_clusters.h"
#include "engine/italic_tags.h"
#include "engine/line_cleaning.h"
#include "engine/visible_length.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace subrook {

namespace {

using Length = std::int64_t;

constexpr std::string_view kEllipsis = "\u2026";

// True when the visible length of any part of the text is its number of scalar values less the
// bytes of the italic tags in it.
bool scalarsAreVisibleCharacters(std::string_view text) {
    return text.find('\r') == std::string_view::npos && graphemes::scalarsAreClusters(text);
}

bool isLeadByte(char c) {
    return !utf8::isContinuation(static_cast<unsigned char>(c));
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

// True when a well-formed scalar value that is a Prepend character ends at byte `end` (> 0) of
// `text`. Its lead byte is the last non-continuation byte among the four before `end`.
bool prependBefore(std::string_view text, std::size_t end) {
    std::size_t lead = end - 1;
    while (lead > 0 && end - lead < 4 &&
           utf8::isContinuation(static_cast<unsigned char>(text[lead]))) {
        --lead;
    }
    const utf8::Decoded scalar = utf8::decode(text, lead);
    return scalar.valid && lead + scalar.length == end && graphemes::isPrepend(scalar.scalar);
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
    if (scalarsAreVisibleCharacters(text)) {
        // Every scalar is a cluster: a prefix shows its scalars less its complete tags.
        Length visible = 0;
        Length visibleBeforeTag = 0;
        std::size_t tagEnd = 0;
        std::size_t keep = 0;
        for (std::size_t pos = 0; pos < text.size();) {
            std::size_t length = 1;
            while (pos + length < text.size() && !isLeadByte(text[pos + length])) {
                ++length;
            }
            if (pos >= tagEnd && text[pos] == '<') {
                if (const std::size_t tag = italic::tagAt(text, pos)) {
                    tagEnd = pos + tag;
                    visibleBeforeTag = visible;
                }
            }
            const Length next = pos + length == tagEnd ? visibleBeforeTag : visible + 1;
            if (next > limit) {
                break;
            }
            visible = next;
            pos += length;
            keep = pos;
        }
        return keep;
    }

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
        if (g == 0) {
            return 0;
        }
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
        if (visible > limit) {
            break;
        }
        keep = end;
    }
    return keep;
}

} // namespace

namespace reflow {

Outcome apply(std::vector<std::string>& lines, int maxCPL) {
    const Length limit = maxCPL;
    // A text never shows more characters than it has bytes: most cues fit on this count alone.
    std::size_t bytes = lines.empty() ? 0 : lines.size() - 1;
    for (const std::string& line : lines) {
        bytes += line.size();
    }
    if (static_cast<Length>(bytes) <= limit) {
        return Outcome::unchanged;
    }
    thread_local std::string text;
    text.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text.push_back(' ');
        }
        text.append(lines[i]);
    }
    // When every scalar value is a cluster and there is no CR, the visible length of any part of
    // the text is its scalar count less the bytes of its tags: the common case, measured fast.
    std::optional<std::size_t> scalars;
    if (text.find('\r') == std::string::npos) {
        scalars = graphemes::isAscii(text) ? std::optional<std::size_t>(text.size())
                                           : graphemes::scalarCountIfClusters(text);
    }
    const Length total = static_cast<Length>(scalars ? *scalars - italic::tagBytes(text)
                                                     : measure::visibleLength(text));
    if (total <= limit) {
        return Outcome::unchanged;
    }

    // Words are cut at every space, runs of spaces giving empty words; the top line of split i
    // is the text before the i-th space and the bottom line the text after it, exactly the words
    // rejoined with single spaces. So lines are measured in place, never built.
    thread_local std::vector<std::size_t> spaces;
    spaces.clear();
    for (std::size_t pos = text.find(' '); pos != std::string::npos;
         pos = text.find(' ', pos + 1)) {
        spaces.push_back(pos);
    }
    const std::size_t words = spaces.size() + 1;

    Best preferred;
    Best any;
    auto consider = [&](std::size_t split, std::size_t spaceAt, Length top, Length bottom) {
        if (top > limit || bottom > limit) {
            return;
        }
        const Length diff = bottom - top;
        any.offer(spaceAt, diff);
        if (diff >= 0 && words - split >= 2) {
            preferred.offer(spaceAt, diff);
        }
    };

    if (words > 1 && scalars) {
        // The top line of a split is the scalars before its space less the tags among them (a
        // tag never contains a space, so it lies wholly on one side); the bottom line is the rest
        // of the text less the space.
        const bool ascii = *scalars == text.size();
        std::size_t nextTag = text.find('<');
        std::size_t tagBytes = 0;
        std::size_t scanned = 0;
        Length scalarsBefore = 0;
        for (std::size_t i = 0; i < spaces.size(); ++i) {
            const std::size_t spaceAt = spaces[i];
            for (; nextTag < spaceAt; nextTag = text.find('<', nextTag + 1)) {
                tagBytes += italic::tagAt(text, nextTag);
            }
            if (ascii) {
                scalarsBefore = static_cast<Length>(spaceAt);
            } else {
                for (; scanned < spaceAt; ++scanned) {
                    scalarsBefore += isLeadByte(text[scanned]) ? 1 : 0;
                }
            }
            const Length top = scalarsBefore - static_cast<Length>(tagBytes);
            consider(i + 1, spaceAt, top, total - top - 1);
        }
    } else if (words > 1 && total <= 2 * limit + 1) {
        // The text is the top line, a space and the bottom line (no tag contains a space). Its
        // boundaries inside the top line are the top line's own (a boundary depends on nothing
        // after it), those inside the bottom line are the bottom line's own (no rule looks back
        // across a space), and at most two more lie at the space: the text never has more than
        // top + bottom + 1 clusters. Beyond that no split can fit, and measuring every split of
        // a long text, which is quadratic, is skipped.
        const std::string_view view(text);
        std::size_t split = 0;
        for (const std::size_t spaceAt : spaces) {
            ++split;
            consider(split, spaceAt,
                     static_cast<Length>(measure::visibleLength(view.substr(0, spaceAt))),
                     static_cast<Length>(measure::visibleLength(view.substr(spaceAt + 1))));
        }
    }

    // The joined text is a buffer of its own, so the lines can be overwritten now.
    const Best& chosen = preferred.found ? preferred : any;
    if (!chosen.found) {
        lines.resize(1);
        lines[0] = truncateWithEllipsis(text, maxCPL);
        return Outcome::truncated;
    }
    const std::string_view view(text);
    lines.resize(2);
    cleaning::balanceTagsInto(view.substr(0, chosen.space), lines[0]);
    cleaning::balanceTagsInto(view.substr(chosen.space + 1), lines[1]);
    return Outcome::split;
}

std::string truncateWithEllipsis(std::string_view text, int maxCPL) {
    const std::size_t keep = fittingPrefix(text, static_cast<Length>(maxCPL) - 1);
    std::string result(trimWhitespace(text.substr(0, keep)));
    result.append(kEllipsis);
    return result;
}

} // namespace reflow

} // namespace subrook
