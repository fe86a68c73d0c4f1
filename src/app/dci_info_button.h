#pragma once

#include <QString>
#include <QToolButton>
#include <array>

class QFrame;

namespace subrook {

/// The information button beside the "DCI:" picker. It toggles a popover below itself with the
/// characters-per-line limit of each DCI format and the reflow rule. It reads no workflow state.
class DCIInfoButton : public QToolButton {
    Q_OBJECT
public:
    /// One line of the popover's table.
    struct Row {
        QString format;
        QString resolution;
        QString cpl;
    };
    /// The table, fixed texts in display order.
    static const std::array<Row, 3>& rows();

    explicit DCIInfoButton(QWidget* parent = nullptr);

    /// Whether the popover is open.
    bool showPopover() const;
    void setShowPopover(bool show);
    /// The popover window (exists while open, and after until the next toggle).
    QFrame* popover() const { return m_popover; }

signals:
    void showPopoverChanged(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFrame* buildPopover();

    QFrame* m_popover = nullptr;
};

} // namespace subrook
