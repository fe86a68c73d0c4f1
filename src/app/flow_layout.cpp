/*
 * Lays items out in wrapping lines. addItem appends each item with a false flag in
 * m_startsTrailing, and takeAt removes item and flag together, so the two stay parallel. arrange
 * is the one walk used both to measure (heightForWidth) and to place (setGeometry). An item that
 * no longer fits starts a new line. Items are centred vertically in their line, and the first
 * flagged item that does not start its line is shifted right by the line's free width. sizeHint
 * assumes a single line, and minimumSize assumes the widest item.
 */
#include "app/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace subrook {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), m_horizontalSpacing(horizontalSpacing), m_verticalSpacing(verticalSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items; taking each from the front deletes them and clears the flags as well.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::addWidget(QWidget* widget, bool startsTrailingGroup) {
    QLayout::addWidget(widget);
    // QLayout::addWidget ends in addItem, which pushed a false flag, so back() is this widget's
    // flag.
    m_startsTrailing.back() = startsTrailingGroup;
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
    m_startsTrailing.push_back(false);
}

int FlowLayout::count() const {
    return static_cast<int>(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) {
        return nullptr;
    }
    // Erasing the flag at the same index keeps m_startsTrailing parallel to m_items.
    m_startsTrailing.erase(m_startsTrailing.begin() + index);
    return m_items.takeAt(index);
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return {};
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    // arrange wraps by the width alone and counts the height down from the top, so the zero height
    // here does not matter.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    // The widest single item: anything narrower would cut it.
    QSize size;
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty()) {
            size = size.expandedTo(item->minimumSize().expandedTo(item->sizeHint()));
        }
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
    // Everything on one line.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        width += (width > 0 ? m_horizontalSpacing : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    struct Placed {
        QLayoutItem* item;
        QSize size;
        bool trailing;
    };
    std::vector<Placed> line;
    int y = area.y();
    auto finishLine = [&] {
        if (line.empty()) {
            return;
        }
        int lineHeight = 0;
        int used = 0;
        for (const Placed& placed : line) {
            lineHeight = std::max(lineHeight, placed.size.height());
            used += (used > 0 ? m_horizontalSpacing : 0) + placed.size.width();
        }
        if (apply) {
            // Clamped at zero, so a line holding one item wider than the area is never shifted
            // left.
            const int free = std::max(0, area.width() - used);
            int x = area.x();
            bool pushed = false;
            for (const Placed& placed : line) {
                // A flagged item at the line's start is not pushed, and only the first push
                // happens; later items follow it. For example, with width 400, items 100 and 80,
                // spacing 12 and the second flagged: used is 192 and free is 208, so the second
                // sits at 100+12+208=320 and ends at 400.
                if (placed.trailing && !pushed && x > area.x()) {
                    x += free;
                    pushed = true;
                }
                const int top = y + (lineHeight - placed.size.height()) / 2;
                placed.item->setGeometry(QRect(QPoint(x, top), placed.size));
                x += placed.size.width() + m_horizontalSpacing;
            }
        }
        y += lineHeight + m_verticalSpacing;
        line.clear();
    };
    int lineWidth = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        QLayoutItem* item = m_items[i];
        if (item->isEmpty()) {
            continue;
        }
        // Never narrower than the item's hint (that is what cuts a picker's text), never wider
        // than the line.
        QSize size = item->sizeHint().expandedTo(item->minimumSize());
        // max(1, …) keeps the width positive when the area has no width.
        size.setWidth(std::min(size.width(), std::max(1, area.width())));
        const int needed = (line.empty() ? 0 : m_horizontalSpacing) + size.width();
        // The first item of a line is always placed, even when too wide, so every item lands on
        // some line.
        if (!line.empty() && lineWidth + needed > area.width()) {
            finishLine();
            lineWidth = 0;
        }
        lineWidth += (line.empty() ? 0 : m_horizontalSpacing) + size.width();
        line.push_back({item, size, m_startsTrailing[static_cast<std::size_t>(i)]});
    }
    finishLine();
    // The spacing added after the last line is taken back. For example, two 30-high lines with
    // spacing 8 advance y by 76, giving 68. With no visible items, y never moves and nothing is
    // subtracted.
    const int used = y - area.y() - (y > area.y() ? m_verticalSpacing : 0);
    const QMargins margins = contentsMargins();
    return used + margins.top() + margins.bottom();
}

} // namespace subrook
