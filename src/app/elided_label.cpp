/*
 * Draws one line of text that is cut with a trailing ellipsis to fit the current width, with the
 * full text kept and also shown as the tooltip.
 */
#include "app/elided_label.h"

#include <QPainter>

namespace subrook {

ElidedLabel::ElidedLabel(QWidget* parent) : QWidget(parent) {
    // An Ignored horizontal policy, together with a zero minimum width, lets layouts give the
    // label less width than its text needs.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    setToolTip(m_text);
    // The size hint depends on the text, so the layout has to be asked to recompute.
    updateGeometry();
    update();
}

QString ElidedLabel::displayedText() const {
    // One line, whatever the text holds (a file name may contain a line break).
    QString line = m_text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    // The elision is worked out at paint time from the current contents width, so resizing changes
    // what is shown without calling setText again.
    return fontMetrics().elidedText(line, Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // Right alignment puts text that fits at the right edge; text that does not fit keeps its
    // start and loses its end.
    painter.drawText(contentsRect(), Qt::AlignRight | Qt::AlignVCenter, displayedText());
}

} // namespace subrook
