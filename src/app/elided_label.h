#pragma once

#include <QWidget>

namespace subrook {

/// One line of text that is cut short with an ellipsis when it does not fit; it never asks for
/// more width than it is given, so a long status cannot widen the window.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    /// The full text, also when less of it is shown.
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    /// The text as drawn at the current width.
    QString displayedText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace subrook
