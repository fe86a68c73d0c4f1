#include "engine/line_cleaning.h"

#include "core/text.h"
#include "engine/italic_tags.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

namespace subrook {

namespace cleaning {

namespace {

constexpr std::size_t npos = std::string::npos;

struct Entity {
    std::string_view text;
    std::string_view replacement;
};

// Applied row by row, each on the result of the one before: "&amp;lt;" thus becomes "<".
constexpr std::array<Entity, 7> kEntities = {{
    {"&amp;", "&"},
    {"&lt;", "<"},
    {"&gt;", ">"},
    {"&apos;", "'"},
    {"&#39;", "'"},
    {"&quot;", "\""},
    {"&nbsp;", " "},
}};

// Stand-ins for the italic tags while every other tag is stripped: U+00A7, O or C, U+00A7.
constexpr std::string_view kOpenPlaceholder = "\u00A7O\u00A7";
constexpr std::string_view kClosePlaceholder = "\u00A7C\u00A7";
constexpr std::string_view kSectionSign = "\u00A7";

// Exact, case-sensitive replacement of every occurrence of `from`, left to right and without
// overlaps; the replacement text is never searched again.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    std::size_t pos = s.find(from);
    if (pos == npos) {
        return;
    }
    if (to.size() <= from.size()) {
        // Shrinking: compact in place, the write position never passes the read position.
        std::size_t write = pos;
        std::size_t read = pos;
        while (pos != npos) {
            std::memmove(s.data() + write, s.data() + read, pos - read);
            write += pos - read;
            std::memcpy(s.data() + write, to.data(), to.size());
            write += to.size();
            read = pos + from.size();
            pos = s.find(from, read);
        }
        std::memmove(s.data() + write, s.data() + read, s.size() - read);
        write += s.size() - read;
        s.resize(write);
        return;
    }
    std::string out;
    out.reserve(s.size() + s.size() / 2);
    std::size_t read = 0;
    while (pos != npos) {
        out.append(s, read, pos - read);
        out.append(to);
        read = pos + from.size();
        pos = s.find(from, read);
    }
    out.append(s, read);
    s.swap(out);
}

// \{[^}]*\}: override blocks such as {\an8}, empty braces included, removed left to right. Once
// an opening brace has no closing one after it, no later one has either.
void removeBraceBlocks(std::string& s) {
    std::size_t write = 0;
    std::size_t read = 0;
    while (read < s.size()) {
        if (s[read] == '{') {
            const std::size_t end = s.find('}', read + 1);
            if (end == npos) {
                break;
            }
            read = end + 1;
            continue;
        }
        s[write++] = s[read++];
    }
    std::memmove(s.data() + write, s.data() + read, s.size() - read);
    s.resize(write + (s.size() - read));
}

bool isLetterI(char c) {
    return c == 'i' || c == 'I';
}

// Replaces "<i>" by the opening and "</i>" by the closing placeholder, ignoring the case of the
// letter. Doing both in one pass equals doing them one after the other: the two tags cannot
// overlap, and the placeholders contain none of the tags' characters.
void protectItalics(std::string& s) {
    std::string out;
    out.reserve(s.size() + 8);
    std::size_t read = 0;
    for (std::size_t pos = s.find('<'); pos != npos; pos = s.find('<', pos)) {
        const std::string_view rest = std::string_view(s).substr(pos);
        std::string_view placeholder;
        std::size_t length = 0;
        if (rest.size() >= 3 && isLetterI(rest[1]) && rest[2] == '>') {
            placeholder = kOpenPlaceholder;
            length = 3;
        } else if (rest.size() >= 4 && rest[1] == '/' && isLetterI(rest[2]) && rest[3] == '>') {
            placeholder = kClosePlaceholder;
            length = 4;
        } else {
            ++pos;
            continue;
        }
        out.append(s, read, pos - read);
        out.append(placeholder);
        pos += length;
        read = pos;
    }
    if (read == 0 && out.empty()) {
        return;
    }
    out.append(s, read);
    s.swap(out);
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Removes what looks like markup: "<", an optional "/", a letter, and everything up to the next
// ">" (<font color="red">, <b>, </u>). A "<" or ">" in dialogue stays: "If x < 10 and y > 3 we
// win." and "2<3,5>1" are text, not a tag, in the files that showed it.
void stripTags(std::string& s) {
    std::size_t write = 0;
    std::size_t read = 0;
    while (read < s.size()) {
        if (s[read] == '<') {
            const std::size_t letter =
                read + 1 < s.size() && s[read + 1] == '/' ? read + 2 : read + 1;
            if (letter < s.size() && isAsciiLetter(s[letter])) {
                const std::size_t end = s.find('>', letter + 1);
                if (end == npos) {
                    break; // no later "<" has a ">" after it either
                }
                read = end + 1;
                continue;
            }
        }
        s[write++] = s[read++];
    }
    std::memmove(s.data() + write, s.data() + read, s.size() - read);
    s.resize(write + (s.size() - read));
}

// The line-break escapes that converters from styled formats leave in SRT text: "\\N" is a line
// break, "\\h" a hard space.
constexpr std::string_view kBreakEscape = "\\N";
constexpr std::string_view kSpaceEscape = "\\h";

// Drops every scalar below U+0020 (in UTF-8 these are exactly the bytes below 0x20), then turns
// every run of spaces into one space, which is where repeatedly replacing "  " by " " ends.
void dropControlsAndCollapseSpaces(std::string& s) {
    // Most lines have neither; finding that out without writing is cheaper.
    std::size_t first = 0;
    for (char previous = 0; first < s.size(); previous = s[first++]) {
        const char c = s[first];
        if (static_cast<unsigned char>(c) < 0x20 || (c == ' ' && previous == ' ')) {
            break;
        }
    }
    if (first == s.size()) {
        return;
    }
    std::size_t write = first;
    for (std::size_t read = first; read < s.size(); ++read) {
        const char c = s[read];
        if (static_cast<unsigned char>(c) < 0x20) {
            continue;
        }
        if (c == ' ' && write > 0 && s[write - 1] == ' ') {
            continue;
        }
        s[write++] = c;
    }
    s.resize(write);
}

void trimInPlace(std::string& s) {
    const std::string_view kept = trimWhitespace(s);
    const std::size_t begin = static_cast<std::size_t>(kept.data() - s.data());
    s.erase(begin + kept.size());
    s.erase(0, begin);
}

// True when no step can change the line: it has none of the characters the steps look for (0xC2
// starts U+00A7 as well as the no-break space), no two spaces in a row and no whitespace at either
// end. Most lines of a file are like this, and one pass over them is all they cost.
bool isClean(std::string_view line) {
    static constexpr auto kSpecial = [] {
        std::array<bool, 256> special{};
        for (std::size_t b = 0; b < 0x20; ++b) {
            special[b] = true;
        }
        special['&'] = special['{'] = special['<'] = special['\\'] = special[0xC2] = true;
        return special;
    }();
    char previous = 0;
    for (const char c : line) {
        if (kSpecial[static_cast<unsigned char>(c)] || (c == ' ' && previous == ' ')) {
            return false;
        }
        previous = c;
    }
    return trimWhitespace(line).size() == line.size();
}

// Every step on the whole line, and the escapes last, once markup and controls are gone, so that
// none is left that their removal brought together ("\\{x}N"): "\\h" becomes a space, and at each
// "\\N" the line is cut into `pieces`, each collapsed and trimmed as a line of its own (some may
// end up empty). Without a "\\N", `pieces` is left empty and `line` holds the result.
void cleanPieces(std::string& line, std::vector<std::string>& pieces) {
    pieces.clear();
    if (line.find('&') != npos) {
        for (const Entity& entity : kEntities) {
            replaceAll(line, entity.text, entity.replacement);
        }
    }
    if (line.find('{') != npos) {
        removeBraceBlocks(line);
    }
    if (line.find('<') != npos) {
        protectItalics(line);
        stripTags(line);
    }
    if (line.find(kSectionSign) != npos) {
        // In this order: in "§C§O§" only the opening placeholder is found.
        replaceAll(line, kOpenPlaceholder, italic::kOpen);
        replaceAll(line, kClosePlaceholder, italic::kClose);
    }
    dropControlsAndCollapseSpaces(line);
    if (line.find('\\') != npos) {
        replaceAll(line, kSpaceEscape, " ");
        if (line.find(kBreakEscape) != npos) {
            std::size_t start = 0;
            for (std::size_t escape = line.find(kBreakEscape);;
                 escape = line.find(kBreakEscape, start)) {
                std::string piece = line.substr(start, escape == npos ? npos : escape - start);
                dropControlsAndCollapseSpaces(piece);
                trimInPlace(piece);
                pieces.push_back(std::move(piece));
                if (escape == npos) {
                    break;
                }
                start = escape + kBreakEscape.size();
            }
            return;
        }
        dropControlsAndCollapseSpaces(line); // the spaces of "\\h"
    }
    trimInPlace(line);
}

} // namespace

void cleanInPlace(std::string& line) {
    if (isClean(line)) {
        return;
    }
    std::vector<std::string> pieces;
    cleanPieces(line, pieces);
    if (pieces.empty()) {
        return;
    }
    // A line cannot hold a break: the pieces are joined by a space.
    line.clear();
    for (const std::string& piece : pieces) {
        if (piece.empty()) {
            continue;
        }
        if (!line.empty()) {
            line.push_back(' ');
        }
        line.append(piece);
    }
}

void cleanLines(std::vector<std::string>& lines) {
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < lines.size();) {
        if (isClean(lines[i])) {
            ++i;
            continue;
        }
        cleanPieces(lines[i], pieces);
        if (pieces.empty()) {
            ++i;
            continue;
        }
        const auto at = lines.begin() + static_cast<std::ptrdiff_t>(i);
        *at = std::move(pieces.front());
        lines.insert(at + 1, std::make_move_iterator(pieces.begin() + 1),
                     std::make_move_iterator(pieces.end()));
        i += pieces.size();
    }
    std::erase_if(lines, [](const std::string& line) { return line.empty(); });
}

void balanceTagsInto(std::string_view line, std::string& out) {
    auto countOf = [line](std::string_view tag) {
        std::size_t n = 0;
        for (std::size_t pos = line.find(tag); pos != std::string_view::npos;
             pos = line.find(tag, pos + tag.size())) {
            ++n;
        }
        return n;
    };
    const std::size_t opening = countOf(italic::kOpen);
    const std::size_t closing = countOf(italic::kClose);
    out.clear();
    if (opening < closing) {
        out.append(italic::kOpen);
    }
    out.append(line);
    if (closing < opening) {
        out.append(italic::kClose);
    }
}

} // namespace cleaning

} // namespace subrook
