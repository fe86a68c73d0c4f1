/*
 * Implements a read-only text pane that scrolls by whole lines. setText indexes line starts once.
 * layoutLine then lays out a single line on demand, and paintEvent, offsetAt and updateScrollRange
 * each call it only for the lines they need, starting from the scroll bar's value, which is the
 * index of the top line. The selection is a pair of character offsets, anchor and cursor. The
 * mouse handlers, setSelection and extendSelectionByLines change it, and paintEvent draws it per
 * line as a format range. updateScrollRange must run after any change to the line count, margin,
 * size or font, so that the bar's maximum and page step match the laid-out text.
 */
#include "app/text_view.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <utility>

namespace subrook {

// Lines wrap, so horizontal scrolling is off. The scroll value is a line index, so a single step
// of 1 makes each arrow-key step move by exactly one line.
TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus); // the keyboard scrolls it
    verticalScrollBar()->setSingleStep(1);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setCursor(Qt::IBeamCursor);
}

void TextView::setText(QString text) {
    m_text = std::move(text);
    m_lineStarts.clear();
    if (!m_text.isEmpty()) {
        m_lineStarts.push_back(0);
        const QStringView all(m_text);
        // For "a\nb\n" the loop records starts 0, 2 and 4. Start 4 equals the size and is dropped
        // below, so two lines remain. An empty text leaves no starts, and that is the state in
        // which the placeholder is drawn.
        for (qsizetype at = all.indexOf(u'\n'); at >= 0; at = all.indexOf(u'\n', at + 1)) {
            m_lineStarts.push_back(at + 1);
        }
        // A final line break ends the last line; it does not start another.
        if (m_lineStarts.back() == m_text.size()) {
            m_lineStarts.pop_back();
        }
    }
    // Resetting scroll, highlight and selection keeps old offsets from pointing past the end of
    // the new text.
    verticalScrollBar()->setValue(0);
    m_highlightCount = 0;
    m_anchor = 0;
    m_cursor = 0;
    updateScrollRange();
    viewport()->update();
}

void TextView::setPlaceholderText(const QString& text) {
    m_placeholder = text;
    viewport()->update();
}

void TextView::setMargin(int margin) {
    m_margin = margin;
    updateScrollRange();
    viewport()->update();
}

int TextView::lineCount() const {
    return static_cast<int>(m_lineStarts.size());
}

int TextView::firstVisibleLine() const {
    return verticalScrollBar()->value();
}

QString TextView::displayedLine(int index) const {
    const auto i = static_cast<std::size_t>(index);
    const qsizetype start = m_lineStarts[i];
    // The next line's start minus one is this line's break, so end excludes it. The last line runs
    // to the text end and may still hold the final break, which is stripped below.
    qsizetype end = i + 1 < m_lineStarts.size() ? m_lineStarts[i + 1] - 1 : m_text.size();
    if (end > start && m_text[end - 1] == u'\n') {
        --end; // the final line break of the text
    }
    // Dropping the CR before a break keeps CRLF text from showing a stray character.
    if (end > start && m_text[end - 1] == u'\r') {
        --end;
    }
    // Precondition: index lies in [0, lineCount()), since it is not checked against the index.
    if (end - start <= kMaxDrawnLineLength) {
        return m_text.mid(start, end - start);
    }
    qsizetype cut = kMaxDrawnLineLength;
    // If the 10000th unit is a high surrogate, it is dropped with its pair, so 9999 units come
    // before the ellipsis.
    if (m_text[start + cut - 1].isHighSurrogate()) {
        --cut; // never half a character
    }
    return m_text.mid(start, cut) + QChar(0x2026);
}

void TextView::scrollToLine(int index) {
    // Two lines of context above: the eye finds the line without looking at the very top.
    verticalScrollBar()->setValue(std::max(0, index - 2));
}

void TextView::setHighlightedLines(int first, int count) {
    m_highlightFirst = first;
    // `first` is kept as given. A negative count becomes zero, which makes highlightedLine()
    // return -1.
    m_highlightCount = std::max(0, count);
    viewport()->update();
}

QString TextView::selectedText() const {
    return m_text.mid(selectionStart(), selectionEnd() - selectionStart());
}

void TextView::setSelection(qsizetype start, qsizetype length) {
    // The cursor is clamped to at least the anchor, so a negative length collapses to an empty
    // selection: setSelection(5, -3) gives anchor 5 and cursor 5.
    m_anchor = std::clamp<qsizetype>(start, 0, m_text.size());
    m_cursor = std::clamp<qsizetype>(start + length, m_anchor, m_text.size());
    viewport()->update();
}

void TextView::selectAll() {
    setSelection(0, m_text.size());
}

void TextView::copy() const {
    if (selectionEnd() > selectionStart()) {
        QGuiApplication::clipboard()->setText(selectedText());
    }
}

// Walks down from the top visible line, summing laid-out heights until the point's y falls inside
// a line; the last line takes any point lower down. Within the hit line, y picks the wrapped
// visual line and xToCursor gives a column in the displayed string.
qsizetype TextView::offsetAt(const QPoint& point) const {
    if (m_lineStarts.empty()) {
        return 0;
    }
    const qreal width = textWidth();
    qreal y = m_margin;
    QTextLayout layout;
    for (int i = firstVisibleLine(); i < lineCount(); ++i) {
        const qreal height = layoutLine(layout, i, width);
        if (point.y() < y + height || i + 1 == lineCount()) {
            if (point.y() >= y + height) {
                return m_text.size(); // below the last line
            }
            const qsizetype start = m_lineStarts[static_cast<std::size_t>(i)];
            // The visual line under the point, then the character under it.
            int column = 0;
            for (int k = 0; k < layout.lineCount(); ++k) {
                const QTextLine line = layout.lineAt(k);
                if (point.y() < y + line.y() + line.height() || k + 1 == layout.lineCount()) {
                    // Lines are drawn starting at the margin, so x is shifted into layout
                    // coordinates.
                    column = line.xToCursor(point.x() - m_margin);
                    break;
                }
            }
            // A line cut with an ellipsis has no character behind the ellipsis.
            const qsizetype shown = std::min<qsizetype>(column, kMaxDrawnLineLength);
            // lineEnd is the position of the line break, so a click right of a short line lands
            // before its break, not after it.
            const qsizetype lineEnd = static_cast<std::size_t>(i) + 1 < m_lineStarts.size()
                                          ? m_lineStarts[static_cast<std::size_t>(i) + 1] - 1
                                          : m_text.size();
            return std::min(start + shown, lineEnd);
        }
        y += height;
    }
    return m_text.size();
}

void TextView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const qsizetype at = offsetAt(event->position().toPoint());
    // Shift+click extends the selection, as in every text view.
    if (!event->modifiers().testFlag(Qt::ShiftModifier)) {
        m_anchor = at;
    }
    m_cursor = at;
    m_selecting = true;
    viewport()->update();
}

void TextView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_selecting) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    // Dragging past the top or the bottom scrolls on, one line at a time.
    QScrollBar* bar = verticalScrollBar();
    // This scrolls one line per move event while the pointer is outside the viewport, so the speed
    // follows the pointer's motion; there is no timer.
    if (point.y() < 0) {
        bar->setValue(bar->value() - 1);
    } else if (point.y() > viewport()->height()) {
        bar->setValue(bar->value() + 1);
    }
    m_cursor = offsetAt(point);
    viewport()->update();
}

void TextView::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_selecting || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_selecting = false;
    // The X11 habit: a selection can be pasted with the middle button.
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Only platforms with a selection clipboard, such as X11, get the copy here.
    if (clipboard->supportsSelection() && selectionEnd() > selectionStart()) {
        clipboard->setText(selectedText(), QClipboard::Selection);
    }
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    // The word under the pointer: letters, digits and the characters of a timestamp.
    auto inWord = [this](qsizetype at) {
        const QChar c = m_text[at];
        return c.isLetterOrNumber() || c == u'_' || c == u':' || c == u',';
    };
    // offsetAt may return the text size; both loops check their bounds before calling inWord, so
    // it only ever sees valid indices.
    qsizetype start = offsetAt(event->position().toPoint());
    qsizetype end = start;
    while (start > 0 && inWord(start - 1)) {
        --start;
    }
    while (end < m_text.size() && inWord(end)) {
        ++end;
    }
    setSelection(start, end - start);
    // Clearing the flag keeps a later move event from treating the pointer as a drag and moving
    // the cursor.
    m_selecting = false;
}

void TextView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // The shortcuts appear in the menu; the keys themselves reach copy and selectAll through
    // keyPressEvent.
    QAction* copyAction = menu.addAction(QStringLiteral("Copy"), this, &TextView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(selectionEnd() > selectionStart());
    QAction* all = menu.addAction(QStringLiteral("Select All"), this, &TextView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(!m_text.isEmpty());
    menu.exec(event->globalPos());
}

void TextView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    // extendSelectionByLines handles only Shift with a line key. Shift with any other key, or with
    // an empty text, falls through to scrolling.
    if (event->modifiers().testFlag(Qt::ShiftModifier) && extendSelectionByLines(event->key())) {
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    // Home and End as in every text view, with or without Ctrl: this view scrolls only.
    if (event->key() == Qt::Key_Home) {
        bar->setValue(bar->minimum());
        return;
    }
    if (event->key() == Qt::Key_End) {
        bar->setValue(bar->maximum());
        return;
    }
    // The remaining keys, such as the arrows and Page Up and Down, go to the base class, which
    // moves the scroll bar by its steps.
    QAbstractScrollArea::keyPressEvent(event);
}

int TextView::lineOf(qsizetype offset) const {
    const auto after = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
    return std::max(0, static_cast<int>(after - m_lineStarts.begin()) - 1);
}

bool TextView::extendSelectionByLines(int key) {
    if (m_lineStarts.empty()) {
        return false;
    }
    // The page step is the number of lines that fit in the view, as set by updateScrollRange.
    const int page = verticalScrollBar()->pageStep();
    int step = 0;
    switch (key) {
    case Qt::Key_Down:
        step = 1;
        break;
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_PageDown:
        step = page;
        break;
    case Qt::Key_PageUp:
        step = -page;
        break;
    case Qt::Key_Home:
        step = -lineCount();
        break;
    case Qt::Key_End:
        step = lineCount();
        break;
    default:
        return false;
    }
    // Without a selection, whole lines are taken from the top of the pane: the keyboard way to
    // take a cue's text, as a drag over it is the mouse's.
    if (m_anchor == m_cursor) {
        m_anchor = m_lineStarts[static_cast<std::size_t>(firstVisibleLine())];
        m_cursor = m_anchor;
    }
    const int line = lineOf(m_cursor) + (m_cursor == m_text.size() ? 1 : 0) + step;
    m_cursor = line >= lineCount() ? m_text.size()
                                   : m_lineStarts[static_cast<std::size_t>(std::max(0, line))];
    // The moving end stays on screen.
    const int shown = lineOf(m_cursor);
    QScrollBar* bar = verticalScrollBar();
    // These two branches keep the cursor's line within [value, value + page).
    if (shown < bar->value()) {
        bar->setValue(shown);
    } else if (shown >= bar->value() + page) {
        bar->setValue(shown - page + 1);
    }
    viewport()->update();
    return true;
}

void TextView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Repainting draws or removes the focus ring that paintEvent draws from hasFocus().
    viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

QSize TextView::sizeHint() const {
    return {400, 300};
}

QSize TextView::minimumSizeHint() const {
    return {100, 60};
}

qreal TextView::textWidth() const {
    // The width is at least 10 pixels, so a tiny viewport never gets a zero or negative line
    // width.
    return std::max(10, viewport()->width() - 2 * m_margin);
}

// The caller's layout is reused across lines, and each call replaces its text, so the caller must
// use it before the next call. Visual lines are stacked at the font's line spacing, not at each
// line's own height, so heights sum predictably.
qreal TextView::layoutLine(QTextLayout& layout, int index, qreal width) const {
    layout.setText(displayedLine(index));
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const qreal lineSpacing = QFontMetricsF(font()).lineSpacing();
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += lineSpacing;
    }
    layout.endLayout();
    // An empty line still takes one line of space.
    return std::max(height, lineSpacing);
}

void TextView::updateScrollRange() {
    QScrollBar* bar = verticalScrollBar();
    const int count = lineCount();
    if (count == 0) {
        bar->setRange(0, 0);
        return;
    }
    // The last position shows the end of the text at the bottom: count how many of the last
    // lines fit, laying out only those.
    const qreal available = viewport()->height() - 2 * m_margin;
    const qreal width = textWidth();
    qreal used = 0;
    int fitting = 0;
    QTextLayout layout;
    for (int i = count - 1; i >= 0; --i) {
        used += layoutLine(layout, i, width);
        if (used > available) {
            break;
        }
        ++fitting;
    }
    // The minimum of 1 still lets the last line reach the top when it alone is taller than the
    // view.
    bar->setRange(0, std::max(0, count - std::max(fitting, 1)));
    const qreal lineSpacing = QFontMetricsF(font()).lineSpacing();
    // The page step counts unwrapped lines: 300 px at 20 px spacing gives 15.
    bar->setPageStep(std::max(1, static_cast<int>(available / lineSpacing)));
}

void TextView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setFont(font());
    const QRectF area =
        QRectF(viewport()->rect()).adjusted(m_margin, m_margin, -m_margin, -m_margin);
    if (m_lineStarts.empty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, m_placeholder);
        return;
    }
    painter.setPen(palette().color(QPalette::Text));
    const qreal width = textWidth();
    qreal y = area.top();
    QTextLayout layout;
    QColor highlight = palette().color(QPalette::Highlight);
    highlight.setAlphaF(0.25);
    // The loop stops once y passes the bottom, so only the lines on screen are laid out; the line
    // that crosses the bottom edge is clipped.
    for (int i = firstVisibleLine(); i < lineCount() && y < area.bottom(); ++i) {
        const qreal height = layoutLine(layout, i, width);
        if (i >= m_highlightFirst && i < m_highlightFirst + m_highlightCount) {
            // The highlight band spans the full viewport width, margins included.
            painter.fillRect(QRectF(0, y, viewport()->width(), height), highlight);
        }
        QList<QTextLayout::FormatRange> selection;
        const qsizetype lineStart = m_lineStarts[static_cast<std::size_t>(i)];
        // from and to are offsets within the line. to is capped at the displayed text, so the
        // break and anything past an ellipsis are never painted. With the line at 10 and the
        // selection at 12..15, they are 2 and 5; a selection ending before 10 gives to ≤ from, and
        // nothing is added.
        const qsizetype from = std::max(selectionStart(), lineStart) - lineStart;
        const qsizetype to = std::min<qsizetype>(selectionEnd() - lineStart, layout.text().size());
        if (to > from) {
            QTextLayout::FormatRange range;
            range.start = static_cast<int>(from);
            range.length = static_cast<int>(to - from);
            range.format.setBackground(palette().brush(QPalette::Highlight));
            range.format.setForeground(palette().brush(QPalette::HighlightedText));
            selection.append(range);
        }
        layout.draw(&painter, QPointF(area.left(), y), selection);
        y += height;
    }
    if (hasFocus()) {
        // The focus ring: the pane takes keys, and shows it.
        QPen ring(palette().color(QPalette::Highlight), 2);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        // The inset of 1 keeps the 2 px pen inside the viewport.
        painter.drawRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1));
    }
}

void TextView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new width changes the wrapping, and a new height changes how many last lines fit.
    updateScrollRange();
}

void TextView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateScrollRange();
        viewport()->update();
    }
}

void TextView::scrollContentsBy(int, int) {
    // The scroll value is a line index, not a pixel offset, so nothing is shifted; the repaint
    // draws from the new firstVisibleLine().
    viewport()->update();
}

} // namespace subrook
