#pragma once

#include <QLayout>
#include <QList>
#include <vector>

namespace subrook {

/// Lays its widgets out left to right and starts a new line when the next one does not fit, so a
/// row of options stays whole on a wide window and wraps instead of being cut or pushing the
/// window wider on a narrow one (a 1440×900 screen at scale 2 leaves 720 points). A widget added
/// as the start of the trailing group takes the line's free space before it: the group sits at
/// the right edge, as in a row with a stretch, while the line has room for it.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 12,
                        int verticalSpacing = 8);
    ~FlowLayout() override;

    /// Adds `widget`; with `startsTrailingGroup`, it and the widgets after it on its line are
    /// pushed to the right edge.
    void addWidget(QWidget* widget, bool startsTrailingGroup);
    using QLayout::addWidget;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    /// Places the items in `rect` (only measures with `apply` false); returns the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    std::vector<bool> m_startsTrailing; ///< parallel to m_items
    int m_horizontalSpacing;
    int m_verticalSpacing;
};

} // namespace subrook
