#include "engine/grapheme_clusters.h"

#include "core/utf8.h"

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

namespace subrook::graphemes {

namespace {

// Creating a character break iterator loads and compiles rule data (tens of microseconds), far
// more than counting a subtitle line. One prototype is built once; every thread works on its own
// clone because an iterator carries its position and text.
icu::BreakIterator* threadIterator() {
    static const std::unique_ptr<icu::BreakIterator> prototype = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            it.reset();
        }
        return it;
    }();
    thread_local const std::unique_ptr<icu::BreakIterator> mine(prototype ? prototype->clone()
                                                                          : nullptr);
    return mine.get();
}

// In ASCII text every character is a cluster of its own except LF after CR: no ASCII character
// is Extend, SpacingMark, ZWJ, Prepend, Hangul or a regional indicator.
template <typename Visit> void asciiBoundaries(std::string_view text, Visit visit) {
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (!(text[i - 1] == '\r' && text[i] == '\n')) {
            visit(i);
        }
    }
}

// Boundaries of text for which scalarsAreClusters holds: before every scalar but LF after CR.
template <typename Visit> void scalarStartBoundaries(std::string_view text, Visit visit) {
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (!utf8::isContinuation(static_cast<unsigned char>(text[i])) &&
            !(text[i - 1] == '\r' && text[i] == '\n')) {
            visit(i);
        }
    }
}

// A scalar of Grapheme_Cluster_Break Other or Control (CR and LF included) joins nothing by
// itself: every rule that keeps two scalars together needs a combining mark, ZWJ, SpacingMark,
// Prepend, Hangul jamo or regional indicator on one side (and the conjunct rule for Indic scripts
// needs a virama, which is Extend). So text made only of such scalars breaks before every scalar,
// CR LF aside.
bool standsAloneByProperty(UChar32 c) {
    switch (u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_OTHER:
    case U_GCB_CONTROL:
    case U_GCB_CR:
    case U_GCB_LF:
        return true;
    default:
        return false;
    }
}

// The property of the Basic Multilingual Plane read once into a bit table (8 KB, about a
// millisecond), since the per-character lookup shows in files of accented dialogue.
bool standsAlone(UChar32 c) {
    using Table = std::array<std::uint64_t, 0x10000 / 64>;
    static const Table table = [] {
        Table bits{};
        for (UChar32 cp = 0; cp < 0x10000; ++cp) {
            if (standsAloneByProperty(cp)) {
                bits[static_cast<std::size_t>(cp) / 64] |= std::uint64_t{1} << (cp % 64);
            }
        }
        return bits;
    }();
    if (c < 0x10000) {
        return (table[static_cast<std::size_t>(c) / 64] >> (c % 64)) & 1;
    }
    return standsAloneByProperty(c);
}

// Without ICU data (never on a proper installation) the best remaining answer is one cluster per
// scalar value; a bad byte counts as one.
template <typename Visit> void scalarBoundaries(std::string_view text, Visit visit) {
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (!utf8::isContinuation(static_cast<unsigned char>(text[i]))) {
            visit(i);
        }
    }
}

template <typename Visit> void icuBoundaries(std::string_view text, Visit visit) {
    icu::BreakIterator* it = threadIterator();
    // The iterator reports positions as 32-bit integers.
    if (it == nullptr || text.size() > static_cast<std::size_t>(INT32_MAX)) {
        scalarBoundaries(text, visit);
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    utext_openUTF8(&ut, text.data(), static_cast<std::int64_t>(text.size()), &status);
    it->setText(&ut, status);
    if (U_FAILURE(status)) {
        utext_close(&ut);
        scalarBoundaries(text, visit);
        return;
    }
    it->first();
    for (std::int32_t pos = it->next(); pos != icu::BreakIterator::DONE; pos = it->next()) {
        if (static_cast<std::size_t>(pos) < text.size()) {
            visit(static_cast<std::size_t>(pos));
        }
    }
    utext_close(&ut);
}

// Calls visit(offset) for every boundary strictly inside the text, in ascending order.
template <typename Visit> void innerBoundaries(std::string_view text, Visit visit) {
    if (isAscii(text)) {
        asciiBoundaries(text, visit);
    } else if (scalarsAreClusters(text)) {
        scalarStartBoundaries(text, visit);
    } else {
        icuBoundaries(text, visit);
    }
}

} // namespace

std::size_t count(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    std::size_t n = 1;
    innerBoundaries(text, [&n](std::size_t) { ++n; });
    return n;
}

void boundaries(std::string_view text, std::vector<std::size_t>& out) {
    out.clear();
    if (text.empty()) {
        return;
    }
    out.push_back(0);
    innerBoundaries(text, [&out](std::size_t pos) { out.push_back(pos); });
    out.push_back(text.size());
}

bool isAscii(std::string_view text) {
    // No early exit: the loop vectorises, and subtitle lines are short.
    unsigned char seen = 0;
    for (const char c : text) {
        seen |= static_cast<unsigned char>(c);
    }
    return seen < 0x80;
}

std::optional<std::size_t> scalarCountIfClusters(std::string_view text) {
    std::size_t scalars = 0;
    for (std::size_t i = 0; i < text.size(); ++scalars) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const utf8::Decoded step = utf8::decode(text, i);
        if (!step.valid || !standsAlone(static_cast<UChar32>(step.scalar))) {
            return std::nullopt; // bad bytes are left to the iterator, which reads U+FFFD
        }
        i += step.length;
    }
    return scalars;
}

bool scalarsAreClusters(std::string_view text) {
    return scalarCountIfClusters(text).has_value();
}

bool isPrepend(char32_t c) {
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK) ==
           U_GCB_PREPEND;
}

} // namespace subrook::graphemes
