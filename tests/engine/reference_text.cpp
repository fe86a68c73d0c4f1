/*
 * Reference versions of the text rules, built from general tools instead of hand-written scans.
 * Patterns use a PCRE2 replace-all, literal replacements use plain find-and-append, and grapheme
 * clusters come from an ICU character break iterator. visLen counts clusters after removing
 * lower-case italic tags. cleanLine chains replacements in a fixed order. truncateWithEllipsis and
 * smartReflow build each candidate string and measure it again with visLen, and
 * SRTProcessor::balanceTags produces the final split lines. A failure in PCRE2 or ICU throws
 * std::runtime_error instead of returning a result.
 */
#include "reference_text.h"

#include "core/text.h"
#include "engine/srt_processor.h"

// Must come before pcre2.h so that the unsuffixed names select the 8-bit code-unit API.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <cstdint>
#include <memory>
#include <pcre2.h>
#include <stdexcept>
#include <unicode/ubrk.h>
#include <unicode/utext.h>

namespace subrook::reference {

namespace {

// Replace-all with PCRE2 in UTF + UCP mode, the project's regular-expression engine.
std::string substitute(const std::string& subject, const char* pattern, const std::string& with,
                       std::uint32_t extraOptions = 0) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    // The compiled pattern is freed on every exit, including the throws below.
    std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                      PCRE2_UTF | PCRE2_UCP | extraOptions, &error, &offset, nullptr),
        &pcre2_code_free);
    if (!code) {
        throw std::runtime_error("reference pattern does not compile");
    }
    // A first guess at the output size. If it is too small, the loop retries with the size PCRE2
    // reports.
    std::string out(subject.size() * 2 + 64, '\0');
    for (;;) {
        PCRE2_SIZE length = out.size();
        // OVERFLOW_LENGTH makes a short buffer return NOMEMORY and store the needed size in
        // length. LITERAL inserts the replacement verbatim, so "$" in it has no special meaning.
        const int rc = pcre2_substitute(
            code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
            PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_LITERAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH,
            nullptr, nullptr, reinterpret_cast<PCRE2_SPTR>(with.data()), with.size(),
            reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
        if (rc == PCRE2_ERROR_NOMEMORY) {
            out.resize(length);
            continue;
        }
        if (rc < 0) {
            throw std::runtime_error("reference substitution failed");
        }
        // On success, length excludes the terminating zero PCRE2 writes, so this resize drops that
        // zero.
        out.resize(length);
        return out;
    }
}

// Replaces non-overlapping matches from left to right, resuming after each replacement. For
// example, replacing "aa" with "a" in "aaa" gives "aa".
std::string replaceLiteral(const std::string& subject, const std::string& from,
                           const std::string& to) {
    std::string out;
    std::size_t read = 0;
    for (std::size_t pos = subject.find(from); pos != std::string::npos;
         pos = subject.find(from, read)) {
        out.append(subject, read, pos - read);
        out.append(to);
        read = pos + from.size();
    }
    out.append(subject, read);
    return out;
}

} // namespace

std::vector<std::string> clusters(std::string_view text) {
    std::vector<std::string> result;
    UErrorCode status = U_ZERO_ERROR;
    // Each call opens a fresh text and break iterator. A failure in any of the three calls is
    // carried in status to the single check below.
    UText* ut =
        utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status);
    UBreakIterator* it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    ubrk_setUText(it, ut, &status);
    if (U_FAILURE(status)) {
        throw std::runtime_error("ICU break iterator unavailable");
    }
    std::int32_t start = ubrk_first(it);
    // Each boundary closes one cluster. Empty text gives no clusters because the first ubrk_next
    // already returns DONE.
    for (std::int32_t end = ubrk_next(it); end != UBRK_DONE; end = ubrk_next(it)) {
        result.emplace_back(
            text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
        start = end;
    }
    ubrk_close(it);
    utext_close(ut);
    return result;
}

std::size_t visLen(std::string_view line) {
    // Only exact lower-case "<i>" and "</i>" are removed, so "<I>" still counts as four clusters.
    return clusters(substitute(std::string(line), "</?i>", "")).size();
}

std::string cleanLine(std::string_view line) {
    std::string s(line);
    // Entities are decoded first, so "&lt;i&gt;" becomes "<i>" and is then treated as a real tag
    // by the steps that follow.
    s = replaceLiteral(s, "&amp;", "&");
    s = replaceLiteral(s, "&lt;", "<");
    s = replaceLiteral(s, "&gt;", ">");
    s = replaceLiteral(s, "&apos;", "'");
    s = replaceLiteral(s, "&#39;", "'");
    s = replaceLiteral(s, "&quot;", "\"");
    s = replaceLiteral(s, "&nbsp;", " ");
    s = substitute(s, "\\{[^}]*\\}", "");
    // Italic tags in either case are turned into placeholders so that the generic tag removal two
    // lines below spares them. They are then restored as lower-case tags, so "<I>" comes out as
    // "<i>".
    s = substitute(s, "<i>", "\u00A7O\u00A7", PCRE2_CASELESS);
    s = substitute(s, "</i>", "\u00A7C\u00A7", PCRE2_CASELESS);
    s = substitute(s, "</?[A-Za-z][^>]*>", "");
    s = replaceLiteral(s, "\u00A7O\u00A7", "<i>");
    s = replaceLiteral(s, "\u00A7C\u00A7", "</i>");
    // Removes every control character from U+0000 to U+001F, including tab, CR and LF.
    s = substitute(s, "[\\x{0}-\\x{1F}]", "");
    // The escapes last: "\\h" is a space, "\\N" a line break; the pieces between breaks are
    // collapsed and trimmed as lines, and those left with text are joined by a space.
    s = replaceLiteral(s, "\\h", " ");
    std::string joined;
    std::size_t start = 0;
    for (std::size_t escape = s.find("\\N");; escape = s.find("\\N", start)) {
        std::string piece =
            s.substr(start, escape == std::string::npos ? std::string::npos : escape - start);
        // Repeats until no double space remains, because one pass over four spaces leaves two.
        while (piece.find("  ") != std::string::npos) {
            piece = replaceLiteral(piece, "  ", " ");
        }
        const std::string_view trimmed = trimWhitespace(piece);
        if (!trimmed.empty()) {
            joined += (joined.empty() ? "" : " ") + std::string(trimmed);
        }
        if (escape == std::string::npos) {
            break;
        }
        // Skips the two characters of "\\N".
        start = escape + 2;
    }
    return joined;
}

std::string truncateWithEllipsis(std::string_view text, int maxCPL) {
    std::string line;
    for (const std::string& c : clusters(text)) {
        // Each candidate line is measured whole. A cluster is kept only if the result stays within
        // maxCPL - 1, which leaves one place for the ellipsis; with maxCPL 1, nothing is kept. The
        // subtraction is done in long long so it stays exact even for the lowest int.
        if (static_cast<long long>(visLen(line + c)) > static_cast<long long>(maxCPL) - 1) {
            break;
        }
        line += c;
    }
    // Trailing whitespace is trimmed before the ellipsis, so "ab cdefg" at limit 4 becomes "ab…".
    return std::string(trimWhitespace(line)) + "\u2026";
}

Reflow smartReflow(const std::vector<std::string>& lines, int maxCPL) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += (i > 0 ? " " : "") + lines[i];
    }
    // If the joined text fits, the original lines are returned as they are, even when there are
    // several.
    if (static_cast<long long>(visLen(text)) <= maxCPL) {
        return {lines, false};
    }
    // Splits on each single space, so a run of spaces gives empty words. Joining with one space
    // restores the original spacing.
    std::vector<std::string> words(1);
    for (const char c : text) {
        if (c == ' ') {
            words.emplace_back();
        } else {
            words.back() += c;
        }
    }
    if (words.size() == 1) {
        return {{truncateWithEllipsis(text, maxCPL)}, true};
    }
    auto join = [&words](std::size_t from, std::size_t to) {
        std::string s;
        for (std::size_t i = from; i < to; ++i) {
            s += (i > from ? " " : "") + words[i];
        }
        return s;
    };
    struct Candidate {
        std::size_t split;
        long long diff;
    };
    std::vector<Candidate> candidates;
    // Every split point with both halves within maxCPL is a candidate. diff is the bottom length
    // minus the top length.
    for (std::size_t i = 1; i < words.size(); ++i) {
        const long long top = static_cast<long long>(visLen(join(0, i)));
        const long long bottom = static_cast<long long>(visLen(join(i, words.size())));
        if (top <= maxCPL && bottom <= maxCPL) {
            candidates.push_back({i, bottom - top});
        }
    }
    std::vector<Candidate> pool;
    for (const Candidate& c : candidates) {
        // The preferred candidates have a bottom line at least as long as the top and keep at
        // least two words on the bottom. If there are none, every fitting candidate competes.
        if (c.diff >= 0 && words.size() - c.split >= 2) {
            pool.push_back(c);
        }
    }
    if (pool.empty()) {
        pool = candidates;
    }
    if (pool.empty()) {
        return {{truncateWithEllipsis(text, maxCPL)}, true};
    }
    Candidate best = pool.front();
    for (const Candidate& c : pool) {
        // The comparison is strict, so on a tie the earliest split wins.
        if (std::llabs(c.diff) < std::llabs(best.diff)) {
            best = c;
        }
    }
    // Each half goes through balanceTags, so an italic span cut by the split is closed on the top
    // line and reopened on the bottom.
    return {{SRTProcessor::balanceTags(join(0, best.split)),
             SRTProcessor::balanceTags(join(best.split, words.size()))},
            false};
}

} // namespace subrook::reference
