#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QLabel;
class QWidget;

namespace subrook {

/// The symbols the window shows. Each stands for a system symbol name of the original design and
/// is drawn from the desktop's icon theme, or from the widget style when the theme lacks it.
enum class Symbol {
    envelope,
    infoCircle,
    exclamationTriangleFill,
    exclamationTriangle,
    exclamationCircleFill,
    xmarkCircleFill,
    arrowRight,
    filmStack,
    appMark,
};

/// The symbol's design name, e.g. "exclamationmark.triangle.fill".
QString symbolName(Symbol symbol);
/// The symbol as an icon in its own colours.
QIcon symbolIcon(Symbol symbol);
/// The symbol as an icon drawn entirely in `color` (the look of a tinted system symbol).
QIcon symbolIcon(Symbol symbol, const QColor& color, int size);
/// A label showing the symbol `size` pixels high in `color`. The label carries the properties
/// "symbol" (the design name) and "symbolColor".
QLabel* symbolLabel(Symbol symbol, int size, const QColor& color, QWidget* parent = nullptr);
/// Marks a button or label with the symbol it shows, for tests and screenshots.
void tagSymbol(QWidget* widget, Symbol symbol, const QColor& color);

} // namespace subrook
