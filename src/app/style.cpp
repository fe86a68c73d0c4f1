#include "app/style.h"

#include <QAbstractScrollArea>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

namespace subrook::style {
namespace {

struct TextMetrics {
    qreal scale;
    QFont::Weight weight;
};

TextMetrics metrics(TextStyle textStyle) {
    switch (textStyle) {
    case TextStyle::body:
        return {1.0, QFont::Normal};
    case TextStyle::caption:
        return {0.85, QFont::Normal};
    case TextStyle::callout:
        return {0.93, QFont::Normal};
    case TextStyle::headline:
        return {1.0, QFont::Bold};
    case TextStyle::title2:
        return {1.4, QFont::Normal};
    case TextStyle::title3:
        return {1.2, QFont::Normal};
    }
    return {1.0, QFont::Normal};
}

} // namespace

QFont font(TextStyle textStyle, const QFont& base) {
    const TextMetrics m = metrics(textStyle);
    QFont result = base;
    if (base.pointSizeF() > 0) {
        result.setPointSizeF(base.pointSizeF() * m.scale);
    } else {
        result.setPixelSize(qRound(base.pixelSize() * m.scale));
    }
    if (m.weight != QFont::Normal) {
        result.setWeight(m.weight);
    }
    return result;
}

QFont monospaced(qreal pointSize) {
    QFont result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    result.setPointSizeF(pointSize);
    return result;
}

QFont monospaced(TextStyle textStyle, const QFont& base) {
    const QFont sized = font(textStyle, base);
    QFont result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    result.setPointSizeF(sized.pointSizeF() > 0 ? sized.pointSizeF() : result.pointSizeF());
    result.setWeight(sized.weight());
    return result;
}

QColor secondaryText(const QPalette& palette) {
    QColor color = palette.color(QPalette::Active, QPalette::WindowText);
    color.setAlphaF(0.55f);
    return color;
}

QColor accent(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::Highlight);
}

QColor red() {
    return QColor(0xE0, 0x2B, 0x27);
}
QColor orange() {
    return QColor(0xF0, 0x8C, 0x00);
}
QColor blue() {
    return QColor(0x0A, 0x6C, 0xE8);
}

QColor gray(qreal opacity) {
    QColor color(0x80, 0x80, 0x80);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QLabel* paneTitle(const QString& text, QWidget* pane) {
    auto* title = new QLabel(text, pane);
    title->setObjectName(QStringLiteral("paneTitle"));
    setTextStyle(title, TextStyle::caption);
    setTextColor(title, secondaryText(pane->palette()));
    return title;
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(QPalette::Active, role, color);
        palette.setColor(QPalette::Inactive, role, color);
    }
    widget->setPalette(palette);
    widget->setProperty("textColor", color);
}

void setTextStyle(QWidget* widget, TextStyle textStyle) {
    widget->setFont(font(textStyle, widget->font()));
}

QFrame* horizontalDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QFrame* verticalDivider(int height, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedHeight(height);
    return line;
}

void makeProminent(QPushButton* button) {
    button->setProperty("prominent", true);
    // A style sheet rather than setDefault(): a default button also steals the Return key.
    // A styled button loses the desktop's focus frame, and an accent-coloured frame would
    // vanish into the accent fill: the focused button gets a thicker ring in the text colour,
    // which stands out against the fill and the window on light and dark palettes alike. The
    // padding shrinks by the ring's extra pixel so that the button does not jump.
    button->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: palette(highlight); color: palette(highlighted-text);"
        " border: 1px solid palette(highlight); border-radius: 5px; padding: 4px 12px; }"
        "QPushButton:focus { border: 2px solid palette(window-text); padding: 3px 11px; }"
        "QPushButton:pressed { background-color: palette(dark); }"
        "QPushButton:disabled { background-color: palette(midlight); color: palette(mid);"
        " border-color: palette(midlight); }"));
}

void showFocusFrame(QAbstractScrollArea* area) {
    // Item views mark only their current cell when focused, which is easy to miss in a long
    // table: the whole frame turns into the ring the text panes draw. The padding keeps the
    // content from moving when the ring thickens.
    area->setStyleSheet(QStringLiteral("%1 { border: 1px solid palette(mid); padding: 1px; }"
                                       "%1:focus { border: 2px solid palette(highlight);"
                                       " padding: 0px; }")
                            .arg(QString::fromLatin1(area->metaObject()->className())));
}

void makeSmall(QPushButton* button) {
    setTextStyle(button, TextStyle::caption);
    button->setProperty("small", true);
    // Push buttons keep a wide minimum for dialog buttons; a small one fits its title.
    const int width = button->fontMetrics().horizontalAdvance(button->text()) + 18;
    button->setFixedWidth(width);
}

} // namespace subrook::style
