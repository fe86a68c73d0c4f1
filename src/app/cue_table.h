#pragma once

#include "workflows/srt_view_model.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <optional>

class QAction;
class QLabel;
class QPushButton;
class QTableView;
class QUndoStack;

namespace subrook {

/// The output's cues as rows (number, start, end, text) over the workflow, editable per cell.
/// An edit is not written at once: it is handed to `editRequested`, so the pane can make it
/// undoable.
class CueTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { numberColumn, timeColumn, textColumn, columnCount_ };

    explicit CueTableModel(SRTViewModel& vm, QObject* parent = nullptr);
    ~CueTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// The time takes an SRT timing line, "HH:MM:SS,mmm --> HH:MM:SS,mmm" (a dot before the
    /// milliseconds too); the text takes lines separated by line breaks. Anything else is refused
    /// and changes nothing.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    /// "HH:MM:SS,mmm" or "HH:MM:SS.mmm", hours of any length; nothing for other text.
    static std::optional<double> parseTimestamp(const QString& text);
    /// "START --> END" as two times in seconds; nothing for other text.
    static std::optional<std::pair<double, double>> parseTiming(const QString& text);

signals:
    void editRequested(int row, const subrook::Subtitle& before, const subrook::Subtitle& after);

private:
    void onField(SRTViewModel::Field field);

    SRTViewModel& m_vm;
    Subscription m_subscription;
};

/// The output pane: the corrected cues, editable in place with undo and redo. For a cue the
/// run cut to fit, its full text is one click away.
class CueTablePane : public QWidget {
    Q_OBJECT
public:
    explicit CueTablePane(SRTViewModel& vm, QWidget* parent = nullptr);

    QTableView* table() const { return m_table; }
    CueTableModel* model() const { return m_model; }
    QUndoStack* undoStack() const { return m_undo; }
    QAction* undoAction() const { return m_undoAction; }
    QAction* redoAction() const { return m_redoAction; }
    QLabel* titleLabel() const { return m_title; }
    /// Selects cue `row` (from 0) and scrolls to it.
    void selectCue(int row);
    /// The selected cue, or -1.
    int currentCue() const;

signals:
    /// The user moved to another cue of the output (from 0).
    void cueSelected(int row);

private:
    void updateCutStrip();

    SRTViewModel& m_vm;
    CueTableModel* m_model;
    QTableView* m_table;
    QUndoStack* m_undo;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    QLabel* m_title;
    QWidget* m_cutStrip;
    QLabel* m_cutText;
    QPushButton* m_restore;
};

} // namespace subrook
