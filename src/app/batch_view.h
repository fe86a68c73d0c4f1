#pragma once

#include "workflows/batch_view_model.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace subrook {

/// The rows of a batch: file, state, result. A model rather than one widget per row: a season
/// folder can hold hundreds of files.
class BatchRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { fileColumn, stateColumn, resultColumn, kColumns };

    BatchRowsModel(const BatchViewModel& batch, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    /// Display: the file name, the state, the result; ToolTip: the full paths and the whole
    /// reason; Foreground: red for a failure, faded for a cancelled file.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void resetRows();
    void rowChanged(std::size_t row);

private:
    const BatchViewModel& m_batch;
};

/// The findings of one file of a batch, as the tab's QC report shows them: output cue, the input
/// cue where it differs, and the message (critical ones in red).
class BatchReportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The columns of the window's QC report.
    enum Column { cueColumn, inputColumn, messageColumn, kColumns };

    BatchReportModel(std::vector<SRTViewModel::ReportEntry> entries, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<SRTViewModel::ReportEntry> m_entries;
};

/// The QC report of one corrected file of a batch, in a window of its own beside the list: the
/// user goes on through the files with it open. Escape or Close closes it.
class BatchReportSheet : public QDialog {
    Q_OBJECT
public:
    BatchReportSheet(const BatchViewModel::Row& row, QWidget* parent = nullptr);

    QTableView* table() const { return m_table; }

private:
    QTableView* m_table;
};

/// The Correct SRT tab's view of a batch: the files with their state, where the outputs go,
/// a progress bar with the summary, Cancel, and each corrected file's QC report. The options
/// of the tab above it apply to every file. `vm` (the tab's workflow, for its options), the
/// batch and `dialogs` must outlive the view.
class BatchView : public QWidget {
    Q_OBJECT
public:
    BatchView(BatchViewModel& batch, const SRTViewModel& vm, FileDialogs& dialogs,
              QWidget* parent = nullptr);

    QTableView* table() const { return m_table; }
    /// The QC report of a row while it is shown, else null.
    BatchReportSheet* reportSheet() const { return m_report; }
    /// Opens the QC report of `row` when it was corrected.
    void showReport(int row);

signals:
    /// "Single File" was pressed: the tab shows its panes again.
    void backRequested();
    /// "Open in Tab" was pressed on `row`: the tab loads that file on its own.
    void openRequested(std::size_t row);

private:
    void refresh(BatchViewModel::Field field);
    void refreshProgress();
    void refreshButtons();

    BatchViewModel& m_batch;
    const SRTViewModel& m_vm;
    FileDialogs& m_dialogs;
    Subscription m_subscription;
    BatchRowsModel* m_rows = nullptr;

    QLabel* m_title = nullptr;
    QLabel* m_destination = nullptr;
    QPushButton* m_chooseFolder = nullptr;
    QPushButton* m_besideSources = nullptr;
    QWidget* m_errorBar = nullptr;
    QLabel* m_errorText = nullptr;
    QTableView* m_table = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_showReport = nullptr;
    QPushButton* m_openInTab = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_start = nullptr;
    QPointer<BatchReportSheet> m_report;
};

} // namespace subrook
