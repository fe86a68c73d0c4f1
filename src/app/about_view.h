#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace subrook {

/// The About sheet: product name, tagline, version, the maker's credits and web site. Closed by
/// its Close button or Ctrl+Escape; Escape alone does not close it.
class AboutView : public QDialog {
    Q_OBJECT
public:
    explicit AboutView(QWidget* parent = nullptr);

    QPushButton* closeButton() const { return m_close; }
    QLabel* websiteLink() const { return m_website; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* m_close;
    QLabel* m_website;
};

} // namespace subrook
