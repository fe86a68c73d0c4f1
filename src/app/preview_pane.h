#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>

class QLabel;
class QMimeData;

namespace subrook {

class RoundedPanel;
class TextView;

/// A titled, read-only text pane of the corrector tab. Optionally a drop target for one file.
class PreviewPane : public QWidget {
    Q_OBJECT
public:
    /// Decides whether a dropped file is taken, and takes it.
    struct DropTarget {
        std::function<bool(const std::filesystem::path&)> accepts;
        std::function<void(const std::filesystem::path&)> load;
    };

    PreviewPane(const QString& title, QWidget* parent = nullptr);

    /// Makes the pane a drop target: drags carrying a file URL are taken, and the first dropped
    /// file that `target.accepts` is handed to `target.load` from the event loop. A pane without a
    /// target refuses every drop.
    void setDropTarget(DropTarget target);
    bool isDropTarget() const { return static_cast<bool>(m_dropTarget.load); }

    /// Replaces the shown text (UTF-8); an empty text shows "(empty)".
    void setText(const std::string& utf8);
    /// The accent outline shown while a file is dragged over the pane.
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }

    TextView* editor() const { return m_editor; }
    QLabel* titleLabel() const { return m_title; }
    RoundedPanel* frame() const { return m_frame; }

signals:
    /// A file drag entered (true) or left, ended or dropped (false). Only for drop targets.
    void dragHoverChanged(bool hovering);
    /// A file this pane does not take was dragged onto it.
    void dropRefused(const std::filesystem::path& file);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateOutline();
    bool wouldTake(const QMimeData* mime) const;

    QLabel* m_title;
    RoundedPanel* m_frame;
    TextView* m_editor;
    DropTarget m_dropTarget;
    bool m_highlighted = false;
};

} // namespace subrook
