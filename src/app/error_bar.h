#pragma once

#include <QString>

class QFrame;
class QHBoxLayout;
class QLabel;
class QWidget;

namespace subrook {

/// The red bar a tab shows a failure in, where the eye is: a cross, the message (plain text,
/// wrapped, selectable), and room at the end of `row` for the tab's own buttons.
struct ErrorBar {
    QFrame* bar = nullptr;
    QHBoxLayout* row = nullptr;
    QLabel* text = nullptr;
};

/// A bar named `name`, its message label named `textName`.
ErrorBar makeErrorBar(QWidget* parent, const QString& name, const QString& textName);

} // namespace subrook
