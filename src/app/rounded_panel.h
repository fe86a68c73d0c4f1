#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>
#include <optional>

namespace subrook {

/// A container that paints a rounded background and outline behind its children: the boxes,
/// drop zones and lists of the window.
class RoundedPanel : public QWidget {
    Q_OBJECT
public:
    explicit RoundedPanel(QWidget* parent = nullptr);

    /// The fill: a palette role (follows the palette) or a fixed colour; none leaves it clear.
    void setFillRole(QPalette::ColorRole role);
    void setFillColor(const QColor& color);
    void setRadius(qreal radius);
    /// The outline, drawn inside the edge; a width of 0 draws none.
    void setOutline(const QColor& color, qreal width, bool dashed = false);

    QColor fillColor() const;
    QColor outlineColor() const { return m_outlineColor; }
    qreal outlineWidth() const { return m_outlineWidth; }
    bool isDashed() const { return m_dashed; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QPalette::ColorRole> m_fillRole;
    std::optional<QColor> m_fillColor;
    qreal m_radius = 6;
    QColor m_outlineColor;
    qreal m_outlineWidth = 0;
    bool m_dashed = false;
};

} // namespace subrook
