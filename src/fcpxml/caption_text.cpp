#include "fcpxml/caption_text.h"

#include "core/text.h"

#include <algorithm>
#include <cstring>

namespace subrook {

namespace {

constexpr const char* kTopPlacement = "{\\an8}";
// A caption defines the few styles of its runs; a crafted one with thousands would make every
// run search them all.
constexpr std::size_t kMaxCaptionStyles = 256;

bool isAsciiBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

// Copies a trimmed span, leaving out inner lines that hold nothing: an empty line inside a cue
// would end the cue early in the SRT file written from it.
void assignSpan(std::string& out, std::string_view text) {
    out.clear();
    out.reserve(text.size());
    if (text.find('\n') == std::string_view::npos) {
        out.assign(text);
        return;
    }
    std::size_t pos = 0;
    for (;;) {
        const std::size_t newline = text.find('\n', pos);
        const std::string_view line = text.substr(pos, newline - pos);
        if (!trimWhitespaceAndNewlines(line).empty()) {
            if (!out.empty()) {
                out += '\n';
            }
            out.append(line);
        }
        if (newline == std::string_view::npos) {
            return;
        }
        pos = newline + 1;
    }
}

} // namespace

// The editor writes many attributes beside these (font, fontSize, fontColor …), told apart by
// their first letter.
void TextStyle::readAttribute(const char* key, const char* value) {
    int flag = -1;
    if (key[0] == 'i' && std::strcmp(key, "italic") == 0) {
        flag = 0;
    } else if (key[0] == 'b' && std::strcmp(key, "bold") == 0) {
        flag = 1;
    } else if (key[0] == 'u' && std::strcmp(key, "underline") == 0) {
        flag = 2;
    }
    if (flag >= 0) {
        flags[flag] = value[0] == '1' && value[1] == '\0' ? 1 : 0;
    }
}

void CaptionText::clear() {
    m_spanCount = 0;
    m_onTop = false;
    m_styled = false;
    m_styles.clear();
}

bool CaptionText::startText(bool onTop) {
    if (m_spanCount >= 2) {
        return false;
    }
    m_textOnTop = onTop;
    Span& span = m_spans[m_spanCount];
    span.text.clear();
    span.runCount = 0;
    m_direct.clear();
    return true;
}

CaptionText::Run& CaptionText::addRun() {
    Span& span = m_spans[m_spanCount];
    if (span.runCount == span.runs.size()) {
        span.runs.emplace_back();
    }
    Run& run = span.runs[span.runCount++];
    run.begin = span.text.size();
    run.ref.clear();
    run.direct = TextStyle();
    return run;
}

void CaptionText::startRun(bool textStyle, const char** atts) {
    Run& run = addRun();
    if (!textStyle) {
        return;
    }
    for (; *atts; atts += 2) {
        if (std::strcmp(atts[0], "ref") == 0) {
            run.ref = atts[1];
        } else {
            run.direct.readAttribute(atts[0], atts[1]);
        }
    }
    m_styled = m_styled || run.direct.flags[0] >= 0 || run.direct.flags[1] >= 0 ||
               run.direct.flags[2] >= 0;
}

// The editor writes a caption's text as styled runs, each on its own indented line, and puts
// the caption's own line breaks inside the runs. Between the runs, a stretch of only white space
// and line breaks is the document's layout, not text: "Did you " and "really" must not become
// two indented lines. Anything else written beside the runs is text, a plain run of its own.
void CaptionText::flushDirectText() {
    if (m_direct.empty()) {
        return;
    }
    bool layout = m_direct.find('\n') != std::string::npos;
    // The layout is plain ASCII indentation; anything else takes the full test.
    for (const char c : m_direct) {
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
            layout = layout && trimWhitespaceAndNewlines(m_direct).empty();
            break;
        }
    }
    if (!layout) {
        addRun();
        m_spans[m_spanCount].text += m_direct;
    }
    m_direct.clear();
}

void CaptionText::endText() {
    flushDirectText();
    Span& span = m_spans[m_spanCount];
    span.trimmed = trimWhitespaceAndNewlines(span.text);
    if (span.trimmed.empty()) {
        return;
    }
    if (m_spanCount == 0) {
        m_onTop = m_textOnTop;
    }
    ++m_spanCount;
}

void CaptionText::defineStyle(const std::string& id, const TextStyle& style) {
    if (m_styles.size() >= kMaxCaptionStyles) {
        return;
    }
    m_styles.emplace_back(id, style);
    m_styled = m_styled || style.any();
}

TextStyle
CaptionText::resolve(const Run& run,
                     const std::unordered_map<std::string, TextStyle>& documentStyles) const {
    TextStyle style;
    if (!run.ref.empty()) {
        bool local = false;
        for (const auto& def : m_styles) {
            if (def.first == run.ref) {
                style = def.second;
                local = true;
            }
        }
        if (!local && !documentStyles.empty()) {
            const auto found = documentStyles.find(run.ref);
            if (found != documentStyles.end()) {
                style = found->second;
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (run.direct.flags[i] >= 0) {
            style.flags[i] = run.direct.flags[i];
        }
    }
    return style;
}

std::vector<std::string>
CaptionText::lines(const std::unordered_map<std::string, TextStyle>& documentStyles) const {
    std::vector<std::string> result(static_cast<std::size_t>(m_spanCount));
    for (int i = 0; i < m_spanCount; ++i) {
        buildLine(result[static_cast<std::size_t>(i)], m_spans[i], documentStyles);
    }
    // A caption the editor shows at the top of the picture; SRT readers take the position from
    // this override at the start of the cue.
    if (m_onTop && !result.empty()) {
        result.front().insert(0, kTopPlacement);
    }
    return result;
}

// The span's text, trimmed and without blank inner lines, with its italic, bold and underlined
// stretches in tags. Tags close at the end of every line and open again on the next, so that each
// line of the cue stands on its own for the programs that read it line by line.
void CaptionText::buildLine(
    std::string& out, const Span& span,
    const std::unordered_map<std::string, TextStyle>& documentStyles) const {
    const std::string_view text = span.text;
    const std::string_view trimmed = span.trimmed;
    // Most captions carry no style at all: then nothing needs resolving.
    if (!m_styled && documentStyles.empty()) {
        assignSpan(out, trimmed);
        return;
    }
    bool styled = false;
    TextStyle styles[16];
    std::vector<TextStyle> many;
    TextStyle* runStyles = styles;
    if (span.runCount > 16) {
        many.resize(span.runCount);
        runStyles = many.data();
    }
    for (std::size_t i = 0; i < span.runCount; ++i) {
        runStyles[i] = resolve(span.runs[i], documentStyles);
        styled = styled || runStyles[i].any();
    }
    if (!styled) {
        assignSpan(out, trimmed);
        return;
    }
    static constexpr const char* kOpen[3] = {"<i>", "<b>", "<u>"};
    static constexpr const char* kClose[3] = {"</i>", "</b>", "</u>"};
    static constexpr int kOrder[3] = {1, 0, 2}; // <b><i><u>
    // Whether a style is exactly the set of open tags.
    const auto sameStyle = [](const TextStyle& style, const int* open, int openCount) {
        int on = 0;
        for (int flag = 0; flag < 3; ++flag) {
            on += style.flags[flag] > 0 ? 1 : 0;
        }
        if (on != openCount) {
            return false;
        }
        for (int k = 0; k < openCount; ++k) {
            if (style.flags[open[k]] <= 0) {
                return false;
            }
        }
        return true;
    };
    out.clear();
    const std::size_t lo = static_cast<std::size_t>(trimmed.data() - text.data());
    const std::size_t hi = lo + trimmed.size();
    std::size_t lineStart = lo;
    while (lineStart <= hi) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos || lineEnd > hi) {
            lineEnd = hi;
        }
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        if (!trimWhitespaceAndNewlines(line).empty()) {
            if (!out.empty()) {
                out += '\n';
            }
            int open[3];
            int openCount = 0;
            std::size_t pos = lineStart;
            std::size_t run = 0;
            while (pos < lineEnd) {
                // The run that holds pos, and where it ends.
                while (run + 1 < span.runCount && span.runs[run + 1].begin <= pos) {
                    ++run;
                }
                std::size_t runEnd = run + 1 < span.runCount ? span.runs[run + 1].begin : hi;
                runEnd = std::min(runEnd, lineEnd);
                const std::string_view piece = text.substr(pos, runEnd - pos);
                // Blanks between two words of one style stay inside its tags: "<i>a b</i>",
                // not "<i>a</i> <i>b</i>".
                const bool bridge = openCount > 0 && runEnd < lineEnd && isAsciiBlank(piece) &&
                                    run + 1 < span.runCount &&
                                    sameStyle(runStyles[run + 1], open, openCount);
                if (!bridge) {
                    const TextStyle& want = runStyles[run];
                    int keep = 0;
                    while (keep < openCount && want.flags[open[keep]] > 0) {
                        ++keep;
                    }
                    while (openCount > keep) {
                        out += kClose[open[--openCount]];
                    }
                    for (const int flag : kOrder) {
                        if (want.flags[flag] <= 0) {
                            continue;
                        }
                        bool already = false;
                        for (int k = 0; k < openCount; ++k) {
                            already = already || open[k] == flag;
                        }
                        if (!already) {
                            out += kOpen[flag];
                            open[openCount++] = flag;
                        }
                    }
                }
                out.append(piece);
                pos = runEnd;
            }
            while (openCount > 0) {
                out += kClose[open[--openCount]];
            }
        }
        lineStart = lineEnd + 1;
    }
}

} // namespace subrook
