#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace subrook {

/// Italic, bold and underline of caption text, each -1 where nothing says, else 0 or 1.
struct TextStyle {
    std::int8_t flags[3] = {-1, -1, -1}; ///< italic, bold, underline

    /// True when the style turns any of the three on.
    bool any() const { return flags[0] > 0 || flags[1] > 0 || flags[2] > 0; }
    /// Reads italic, bold or underline ("1" on, anything else off); other attributes are ignored.
    void readAttribute(const char* key, const char* value);
};

/// The text of one caption as the editor writes it (text elements made of styled runs, with
/// style definitions that may follow the text), turned into the lines of one cue. Only the first
/// two text elements with text are kept.
class CaptionText {
public:
    /// Starts a new caption.
    void clear();
    /// A text element starts; false when two lines are kept already (its content is not wanted).
    bool startText(bool onTop);
    /// An element directly inside the text element starts a run; a text-style (when `textStyle`)
    /// carries a style by its "ref" and by attributes of its own.
    void startRun(bool textStyle, const char** atts);
    /// Character data of the text element itself, between its runs.
    void directText(const char* text, std::size_t length) { m_direct.append(text, length); }
    /// Character data inside a run.
    void runText(const char* text, std::size_t length) {
        m_spans[m_spanCount].text.append(text, length);
    }
    /// Ends the text written beside the runs, before a run starts and when the text ends.
    void flushDirectText();
    /// The text element ends.
    void endText();
    /// A style definition inside this caption; it comes before document-wide ones of its id.
    void defineStyle(const std::string& id, const TextStyle& style);
    /// True while no text element has given text.
    bool empty() const { return m_spanCount == 0; }
    /// The cue's lines (one per text element with text): trimmed, without blank inner lines,
    /// styled stretches in <i>, <b>, <u>, a caption at the top starting with {\an8}.
    /// `documentStyles` are the document's definitions that turn a style on, by id.
    std::vector<std::string>
    lines(const std::unordered_map<std::string, TextStyle>& documentStyles) const;

private:
    struct Run {
        std::size_t begin; // into the span's text
        std::string ref;
        TextStyle direct;
    };
    struct Span {
        std::string text;
        std::string_view trimmed; // of text, once the text element has ended
        std::vector<Run> runs;
        std::size_t runCount = 0;
    };

    Run& addRun();
    TextStyle resolve(const Run& run,
                      const std::unordered_map<std::string, TextStyle>& documentStyles) const;
    void buildLine(std::string& out, const Span& span,
                   const std::unordered_map<std::string, TextStyle>& documentStyles) const;

    Span m_spans[2];
    int m_spanCount = 0;
    std::string m_direct; // text of the text element itself since its last run
    bool m_textOnTop = false;
    bool m_onTop = false;
    bool m_styled = false; // a run or a definition of this caption sets a style
    std::vector<std::pair<std::string, TextStyle>> m_styles;
};

} // namespace subrook
