#pragma once

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

namespace subrook {

/// A row of joined, mutually exclusive segments: exactly one is selected.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    SegmentedControl(const QStringList& titles, QWidget* parent = nullptr);

    int currentIndex() const;
    /// Selects a segment; an index outside the segments is ignored.
    void setCurrentIndex(int index);
    QAbstractButton* segment(int index) const;
    int count() const;

signals:
    /// The user or the program selected another segment.
    void currentIndexChanged(int index);

private:
    QButtonGroup* m_group;
};

} // namespace subrook
