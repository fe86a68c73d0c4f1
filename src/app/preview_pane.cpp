#include "app/preview_pane.h"

#include "app/drop_support.h"
#include "app/qt_convert.h"
#include "app/rounded_panel.h"
#include "app/style.h"
#include "app/text_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

namespace subrook {

PreviewPane::PreviewPane(const QString& title, QWidget* parent)
    : QWidget(parent), m_title(style::paneTitle(title, this)), m_frame(new RoundedPanel(this)),
      m_editor(new TextView(m_frame)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    layout->addWidget(m_title);

    m_frame->setObjectName(QStringLiteral("paneFrame"));
    m_frame->setFillRole(QPalette::Base);
    m_frame->setRadius(6);
    auto* frameLayout = new QVBoxLayout(m_frame);
    // Room for the 2 px outline, so the text never covers it.
    frameLayout->setContentsMargins(2, 2, 2, 2);
    frameLayout->addWidget(m_editor);
    layout->addWidget(m_frame, 1);

    m_editor->setObjectName(QStringLiteral("paneText"));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(style::monospaced(11));
    m_editor->setMargin(8);
    m_editor->setPlaceholderText(QStringLiteral("(empty)"));
    // The frame paints the background with its rounded corners; the view stays clear.
    QPalette clear = m_editor->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    clear.setColor(QPalette::PlaceholderText, style::secondaryText(palette()));
    m_editor->setPalette(clear);
    m_editor->viewport()->setAutoFillBackground(false);
    // Drops are the pane's business.
    m_editor->setAcceptDrops(false);
    m_editor->viewport()->setAcceptDrops(false);

    setAcceptDrops(false);
    updateOutline();
}

void PreviewPane::setDropTarget(DropTarget target) {
    m_dropTarget = std::move(target);
    setAcceptDrops(isDropTarget());
}

void PreviewPane::setText(const std::string& utf8) {
    m_editor->setText(toQString(utf8));
}

void PreviewPane::setHighlighted(bool highlighted) {
    if (highlighted == m_highlighted) {
        return;
    }
    m_highlighted = highlighted;
    updateOutline();
}

void PreviewPane::updateOutline() {
    if (m_highlighted) {
        m_frame->setOutline(style::accent(palette()), 2);
    } else {
        m_frame->setOutline(style::gray(0.3), 1);
    }
}

void PreviewPane::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        updateOutline();
    }
    QWidget::changeEvent(event);
}

bool PreviewPane::wouldTake(const QMimeData* mime) const {
    if (!isDropTarget()) {
        return false;
    }
    // Decided while the file is dragged: a pane that lights up and then ignores the drop (an
    // FCPXML on the SRT pane did) leaves the user guessing.
    const auto file = firstDroppedFile(mime);
    return file && m_dropTarget.accepts(*file);
}

void PreviewPane::dragEnterEvent(QDragEnterEvent* event) {
    if (!wouldTake(event->mimeData())) {
        if (isDropTarget()) {
            if (const auto file = firstDroppedFile(event->mimeData())) {
                emit dropRefused(*file);
            }
        }
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit dragHoverChanged(true);
}

void PreviewPane::dragMoveEvent(QDragMoveEvent* event) {
    if (wouldTake(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void PreviewPane::dragLeaveEvent(QDragLeaveEvent* event) {
    if (isDropTarget()) {
        emit dragHoverChanged(false);
    }
    event->accept();
}

void PreviewPane::dropEvent(QDropEvent* event) {
    if (!isDropTarget()) {
        event->ignore();
        return;
    }
    emit dragHoverChanged(false);
    // Taken at once; a file of another kind is then ignored without a word.
    event->acceptProposedAction();
    scheduleDroppedFile(event->mimeData(), this, m_dropTarget.accepts, m_dropTarget.load);
}

} // namespace subrook
