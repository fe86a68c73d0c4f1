#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <algorithm>
#include <vector>

class QTextLayout;

namespace subrook {

/// A read-only view of a long plain text, wrapped at the view's width. Setting a text only
/// indexes its lines; only the lines on screen are ever laid out, so a 100 000-cue file shows at
/// once. It scrolls by whole lines of the text. Its text can be selected with the mouse (drag,
/// Shift+click, double-click for a word) and with the keyboard (Ctrl+A; Shift with the arrow,
/// page, Home and End keys takes whole lines), and copied with Ctrl+C or the context menu; it is
/// never changed from the keyboard.
class TextView : public QAbstractScrollArea {
    Q_OBJECT
public:
    /// Longest part of one line that is laid out and drawn; the rest of a longer line is cut off
    /// with an ellipsis so that a file made of one huge line cannot stall the window.
    static constexpr qsizetype kMaxDrawnLineLength = 10000;

    explicit TextView(QWidget* parent = nullptr);

    /// Replaces the text; line breaks are LF (a CR before one is not shown).
    void setText(QString text);
    const QString& text() const { return m_text; }
    /// Shown, in the placeholder colour, while the text is empty.
    void setPlaceholderText(const QString& text);
    const QString& placeholderText() const { return m_placeholder; }
    /// Space around the text, in pixels.
    void setMargin(int margin);

    /// The number of lines of the text (an empty text has none).
    int lineCount() const;
    /// The line shown at the top.
    int firstVisibleLine() const;
    /// Line `index` as drawn (without its line break, cut to kMaxDrawnLineLength).
    QString displayedLine(int index) const;

    /// Scrolls so that line `index` is shown near the top.
    void scrollToLine(int index);
    /// Marks `count` lines from `first` with the selection colour (a count of 0 clears it).
    void setHighlightedLines(int first, int count);
    int highlightedLine() const { return m_highlightCount > 0 ? m_highlightFirst : -1; }

    /// The selected part of the text (offsets into `text()`); empty when nothing is selected.
    QString selectedText() const;
    qsizetype selectionStart() const { return std::min(m_anchor, m_cursor); }
    qsizetype selectionEnd() const { return std::max(m_anchor, m_cursor); }
    /// Selects `length` characters from `start` (clamped to the text).
    void setSelection(qsizetype start, qsizetype length);
    void selectAll();
    /// Puts the selection on the clipboard; nothing happens without one.
    void copy() const;

    /// The offset into `text()` of the character at `point` (viewport coordinates); the end of
    /// the text below the last line.
    qsizetype offsetAt(const QPoint& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    /// Lays out line `index` at `width`; returns its height.
    qreal layoutLine(QTextLayout& layout, int index, qreal width) const;
    qreal textWidth() const;
    /// The line holding character `offset`.
    int lineOf(qsizetype offset) const;
    /// Shift with an arrow, page or Home/End key: moves the selection's free end by whole lines.
    bool extendSelectionByLines(int key);
    void updateScrollRange();

    QString m_text;
    std::vector<qsizetype> m_lineStarts; ///< offset of each line's first character
    QString m_placeholder;
    int m_margin = 8;
    qsizetype m_anchor = 0; ///< where the selection started
    qsizetype m_cursor = 0; ///< where it ends (equal to m_anchor: nothing selected)
    bool m_selecting = false;
    int m_highlightFirst = 0;
    int m_highlightCount = 0;
};

} // namespace subrook
