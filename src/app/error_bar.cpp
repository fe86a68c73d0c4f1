/*
 * Builds the tinted error bar that tabs use to show a failure. The caller gets back the frame, its
 * row layout and the message label, fills in the text itself, and may add buttons to the end of
 * the row.
 */
#include "app/error_bar.h"

#include "app/style.h"
#include "app/symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace subrook {

ErrorBar makeErrorBar(QWidget* parent, const QString& name, const QString& textName) {
    ErrorBar made;
    made.bar = new QFrame(parent);
    made.bar->setObjectName(name);
    made.bar->setFrameShape(QFrame::StyledPanel);
    made.bar->setAutoFillBackground(true);
    QPalette tint = made.bar->palette();
    QColor background = style::red();
    // The red at 14% opacity becomes the Window role, which autoFillBackground paints behind the
    // row.
    background.setAlphaF(0.14);
    tint.setColor(QPalette::Window, background);
    made.bar->setPalette(tint);
    made.row = new QHBoxLayout(made.bar);
    made.row->setContentsMargins(8, 6, 8, 6);
    made.row->setSpacing(10);
    // The cross is sized to the parent's line height, so it matches one line of the message.
    QLabel* symbol = symbolLabel(Symbol::xmarkCircleFill, parent->fontMetrics().height(),
                                 style::red(), made.bar);
    symbol->setObjectName(name + QStringLiteral("Symbol"));
    made.row->addWidget(symbol);
    made.text = new QLabel(made.bar);
    made.text->setObjectName(textName);
    // Plain text shows the message exactly as given, even when it contains markup characters.
    made.text->setTextFormat(Qt::PlainText);
    made.text->setWordWrap(true);
    made.text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A stretch of 1 gives the message all the spare width, so buttons the caller adds later sit
    // at the right end.
    made.row->addWidget(made.text, 1);
    return made;
}

} // namespace subrook
