#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QLabel;

class QAbstractScrollArea;
class QFrame;
class QPushButton;
class QWidget;

namespace subrook::style {

/// Text styles of the window, all derived from the application font so they follow the desktop's
/// size settings.
enum class TextStyle { body, caption, callout, headline, title2, title3 };

/// `base` resized (and weighted) for `textStyle`.
QFont font(TextStyle textStyle, const QFont& base);
/// The desktop's fixed-pitch font at `pointSize`, or resized like `textStyle` when not given.
QFont monospaced(qreal pointSize);
QFont monospaced(TextStyle textStyle, const QFont& base);

/// Secondary text: the palette's text colour, faded, so it works on light and dark palettes.
QColor secondaryText(const QPalette& palette);
/// The accent colour of the desktop (the selection highlight).
QColor accent(const QPalette& palette);
/// Fixed signal colours; the desktop palette has no roles for them.
QColor red();
QColor orange();
QColor blue();
/// Gray at `opacity` (0…1), for outlines.
QColor gray(qreal opacity);

/// Sets the colour of `widget`'s text (labels, buttons, editors) and stores it in the property
/// "textColor" so that tests and screenshots can tell which colour a text was given.
void setTextColor(QWidget* widget, const QColor& color);
/// Sets `widget`'s font to `textStyle` of its current font.
void setTextStyle(QWidget* widget, TextStyle textStyle);
/// The small grey title above a pane of the corrector tab, named "paneTitle".
QLabel* paneTitle(const QString& text, QWidget* pane);

/// A thin horizontal or vertical rule.
QFrame* horizontalDivider(QWidget* parent = nullptr);
QFrame* verticalDivider(int height, QWidget* parent = nullptr);

/// The accent-filled look of the one main action of a group.
void makeProminent(QPushButton* button);
/// A frame around `area` that turns into the accent-coloured focus ring while it has the focus.
void showFocusFrame(QAbstractScrollArea* area);
/// The compact look of the preset buttons and the per-row save buttons.
void makeSmall(QPushButton* button);

} // namespace subrook::style
