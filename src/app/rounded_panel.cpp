/*
 * Paints a rounded-rectangle background and an optional outline behind a container's children. The
 * fill comes either from a palette role, read at paint time so it follows palette changes, or from
 * a fixed colour, and setting one clears the other. Each setter schedules a repaint through
 * update(), and paintEvent fills and strokes the same path.
 */
#include "app/rounded_panel.h"

#include <QPainter>
#include <QPainterPath>

namespace subrook {

RoundedPanel::RoundedPanel(QWidget* parent) : QWidget(parent) {}

void RoundedPanel::setFillRole(QPalette::ColorRole role) {
    m_fillRole = role;
    m_fillColor.reset();
    update();
}

void RoundedPanel::setFillColor(const QColor& color) {
    m_fillColor = color;
    m_fillRole.reset();
    update();
}

void RoundedPanel::setRadius(qreal radius) {
    m_radius = radius;
    update();
}

void RoundedPanel::setOutline(const QColor& color, qreal width, bool dashed) {
    // Nothing changed: skipping update() avoids a needless repaint.
    if (color == m_outlineColor && width == m_outlineWidth && dashed == m_dashed) {
        return;
    }
    m_outlineColor = color;
    m_outlineWidth = width;
    m_dashed = dashed;
    update();
}

QColor RoundedPanel::fillColor() const {
    if (m_fillRole) {
        return palette().color(*m_fillRole);
    }
    // Neither a role nor a colour was set: the transparent fill leaves the background clear.
    return m_fillColor.value_or(QColor(Qt::transparent));
}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the pen so the whole outline lies inside the widget.
    const qreal inset = m_outlineWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(box, m_radius, m_radius);
    painter.fillPath(path, fillColor());
    if (m_outlineWidth > 0) {
        QPen pen(m_outlineColor, m_outlineWidth);
        // For example, a width of 2 gives the pattern {3, 3}, that is 6 px dashes and 6 px gaps.
        if (m_dashed) {
            // Dash and gap of 6 px whatever the width (the pattern counts in pen widths).
            pen.setDashPattern({6 / m_outlineWidth, 6 / m_outlineWidth});
        }
        painter.setPen(pen);
        painter.drawPath(path);
    }
}

} // namespace subrook
