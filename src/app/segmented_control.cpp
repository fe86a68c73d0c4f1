/*
 * Builds a row of checkable buttons, one per title, held in an exclusive QButtonGroup whose ids
 * are the title indexes, so the group's checked id is the selected index. Style sheets join the
 * buttons visually. The first button is checked before the signal is connected, so that initial
 * selection emits nothing; later checks, from a click or setCurrentIndex, emit
 * currentIndexChanged.
 */
#include "app/segmented_control.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace subrook {

SegmentedControl::SegmentedControl(const QStringList& titles, QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Exclusive: checking one segment unchecks the one before, so at most one is selected.
    m_group->setExclusive(true);
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new QPushButton(titles[i], this);
        button->setCheckable(true);
        button->setObjectName(QStringLiteral("segment%1").arg(i));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const bool first = i == 0;
        // With a single title, first and last are both true: all four corners are rounded and the
        // left border is kept.
        const bool last = i == titles.size() - 1;
        // Joined look: only the outer corners are rounded and the inner edges touch.
        button->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid palette(mid); padding: 3px 8px;"
                           " background: palette(button); %1 %2 }"
                           "QPushButton:checked { background: palette(highlight);"
                           " color: palette(highlighted-text); border-color: palette(highlight); }"
                           // Styled buttons draw no focus frame of their own.
                           "QPushButton:focus { border: 2px solid palette(window-text);"
                           " padding: 2px 7px; }")
                .arg(first ? QStringLiteral("border-top-left-radius: 5px;"
                                            " border-bottom-left-radius: 5px;")
                           : QStringLiteral("border-left: none;"),
                     last ? QStringLiteral("border-top-right-radius: 5px;"
                                           " border-bottom-right-radius: 5px;")
                          : QString()));
        // The id equals the title index, which currentIndex, setCurrentIndex and segment rely on.
        m_group->addButton(button, i);
        layout->addWidget(button);
    }
    // With no titles nothing is checked, and currentIndex returns -1.
    if (!titles.isEmpty()) {
        m_group->button(0)->setChecked(true);
    }
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // idToggled fires for both the button being unchecked and the one being checked; only the
        // newly checked one is reported.
        if (checked) {
            emit currentIndexChanged(id);
        }
    });
}

int SegmentedControl::currentIndex() const {
    return m_group->checkedId();
}

void SegmentedControl::setCurrentIndex(int index) {
    // button() returns null for an index outside the segments, so such a call does nothing.
    if (QAbstractButton* button = m_group->button(index)) {
        button->setChecked(true);
    }
}

QAbstractButton* SegmentedControl::segment(int index) const {
    return m_group->button(index);
}

int SegmentedControl::count() const {
    return static_cast<int>(m_group->buttons().size());
}

} // namespace subrook
