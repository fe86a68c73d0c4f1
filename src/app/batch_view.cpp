/*
 * Shows a batch of SRT corrections: BatchRowsModel presents the rows of a BatchViewModel as a
 * three-column table, BatchReportModel and BatchReportSheet show the QC findings of one corrected
 * file, and BatchView arranges the table, the destination, the progress bar and the action
 * buttons. BatchView subscribes to the view model, and refresh() dispatches on the changed field.
 * A rows or running change resets the whole table, a row change repaints only that row, and the
 * folder and error fields update their labels. Buttons call back into the view model, and a
 * double-click opens a non-modal report sheet, one at a time.
 */
#include "app/batch_view.h"

#include "app/error_bar.h"
#include "app/qc_report_panel.h"
#include "app/qt_convert.h"
#include "app/style.h"
#include "app/symbols.h"
#include "workflows/batch_summary.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace subrook {

using State = BatchViewModel::State;

// Keeps a reference to the batch instead of a copy, so every call reads the live rows, and the
// view model must outlive this model.
BatchRowsModel::BatchRowsModel(const BatchViewModel& batch, QObject* parent)
    : QAbstractTableModel(parent), m_batch(batch) {}

int BatchRowsModel::rowCount(const QModelIndex& parent) const {
    // Only the invisible root has children, which makes this a flat table.
    return parent.isValid() ? 0 : static_cast<int>(m_batch.rows().size());
}

int BatchRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant BatchRowsModel::data(const QModelIndex& index, int role) const {
    // The bounds check covers a view that asks for a row after the rows shrink and before
    // resetRows reaches it.
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= m_batch.rows().size()) {
        return {};
    }
    const BatchViewModel::Row& row = m_batch.rows()[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case fileColumn:
            return toQString(row.source.filename());
        case stateColumn:
            return toQString(BatchViewModel::stateText(row.state));
        case resultColumn:
            return toQString(BatchViewModel::detailText(row));
        default:
            return {};
        }
    case Qt::ToolTipRole:
        // The file cell shows only the file name, so its tooltip gives the full source path.
        if (index.column() == fileColumn) {
            return toQString(row.source);
        }
        if (row.state == State::corrected) {
            return QStringLiteral("Saved as %1\nDouble-click to see its QC report")
                .arg(toQString(row.output));
        }
        return toQString(BatchViewModel::detailText(row));
    case Qt::ForegroundRole:
        if (index.column() == fileColumn) {
            return {};
        }
        if (row.state == State::failed) {
            return style::red();
        }
        // Waiting and cancelled rows are dimmed with the secondary text colour of a default
        // palette, and corrected rows keep the view's normal colour.
        if (row.state == State::cancelled || row.state == State::waiting) {
            return style::secondaryText(QPalette());
        }
        return {};
    case Qt::DecorationRole:
        if (index.column() != stateColumn) {
            return {};
        }
        if (row.state == State::failed) {
            return symbolIcon(Symbol::xmarkCircleFill, style::red(), 16);
        }
        // A corrected file with no findings gets no icon, so the triangle marks only files whose
        // report has warnings.
        if (row.state == State::corrected && !row.report.empty()) {
            return symbolIcon(Symbol::exclamationTriangle, style::orange(), 16);
        }
        return {};
    default:
        return {};
    }
}

QVariant BatchRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        // Vertical headers and other roles fall back to Qt's defaults.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case fileColumn:
        return QStringLiteral("File");
    case stateColumn:
        return QStringLiteral("State");
    case resultColumn:
        return QStringLiteral("Result");
    default:
        return {};
    }
}

// Nothing changes between begin and end because the rows live in the batch; the reset only makes
// attached views drop their cached rows and read rowCount and data again.
void BatchRowsModel::resetRows() {
    beginResetModel();
    endResetModel();
}

void BatchRowsModel::rowChanged(std::size_t row) {
    const int r = static_cast<int>(row);
    // Covers every column of the one row, from 0 to kColumns minus 1, so the state, the result,
    // the icon and the colours all repaint.
    emit dataChanged(index(r, 0), index(r, kColumns - 1));
}

// One set of columns: the report's cells come from the window's own QC report.
static_assert(int{BatchReportModel::cueColumn} == int{ReportModel::cueColumn} &&
              int{BatchReportModel::inputColumn} == int{ReportModel::inputColumn} &&
              int{BatchReportModel::messageColumn} == int{ReportModel::messageColumn} &&
              int{BatchReportModel::kColumns} == int{ReportModel::columnCount_});

// Owns its own copy of the findings, moved in, so an open sheet stays valid when the batch's rows
// change or reset later.
BatchReportModel::BatchReportModel(std::vector<SRTViewModel::ReportEntry> entries, QObject* parent)
    : QAbstractTableModel(parent), m_entries(std::move(entries)) {}

int BatchReportModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int BatchReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant BatchReportModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= m_entries.size()) {
        return {};
    }
    // Numbered as the saved file numbers its cues; the input's number only where it differs.
    return ReportModel::entryData(m_entries[static_cast<std::size_t>(index.row())], index.column(),
                                  role);
}

QVariant BatchReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // Titles come from ReportModel, so the batch sheet and the single-file report label their
    // columns alike.
    return ReportModel::columnTitle(section);
}

BatchReportSheet::BatchReportSheet(const BatchViewModel::Row& row, QWidget* parent)
    : QDialog(parent), m_table(new QTableView(this)) {
    setObjectName(QStringLiteral("batchReportSheet"));
    // The same title serves as both the window title and the heading inside the sheet.
    const QString title = QStringLiteral("QC Report — %1").arg(toQString(row.source.filename()));
    setWindowTitle(title);
    setMinimumSize(520, 320);
    resize(640, 420);

    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout();
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("batchReportTitle"));
    heading->setTextFormat(Qt::PlainText);
    style::setTextStyle(heading, style::TextStyle::headline);
    header->addWidget(heading, 1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("batchReportCloseButton"));
    close->setAutoDefault(false);
    close->setToolTip(QStringLiteral("Close this report (Escape)"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(close);
    layout->addLayout(header);
    // The line below the heading pairs the count of findings, worded by counted(), with the saved
    // output path, and it is selectable so the path can be copied.
    auto* saved = new QLabel(QStringLiteral("%1 · saved as %2")
                                 .arg(toQString(counted(row.report.size(), "warning", "warnings")),
                                      toQString(row.output)),
                             this);
    saved->setObjectName(QStringLiteral("batchReportSaved"));
    saved->setTextFormat(Qt::PlainText);
    saved->setTextInteractionFlags(Qt::TextSelectableByMouse);
    style::setTextStyle(saved, style::TextStyle::caption);
    style::setTextColor(saved, style::secondaryText(palette()));
    layout->addWidget(saved);

    m_table->setObjectName(QStringLiteral("batchReportTable"));
    // The model is parented to the sheet, so it is deleted together with the sheet.
    m_table->setModel(new BatchReportModel(row.report, this));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(true);
    m_table->verticalHeader()->hide();
    // The cue and input number columns shrink to their contents, and the last column stretches
    // over the remaining width for the message text.
    m_table->horizontalHeader()->setSectionResizeMode(BatchReportModel::cueColumn,
                                                      QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(BatchReportModel::inputColumn,
                                                      QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setAccessibleName(QStringLiteral("Findings"));
    layout->addWidget(m_table, 1);
    // Not modal: the user goes on through the list with the report open.
    setWindowModality(Qt::NonModal);
}

// Holds references to the batch, the single-file view model and the file dialogs, so all three
// must outlive this widget.
BatchView::BatchView(BatchViewModel& batch, const SRTViewModel& vm, FileDialogs& dialogs,
                     QWidget* parent)
    : QWidget(parent), m_batch(batch), m_vm(vm), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("batchView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout();
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("batchTitle"));
    style::setTextStyle(m_title, style::TextStyle::headline);
    header->addWidget(m_title);
    header->addStretch(1);
    auto* back = new QPushButton(QStringLiteral("Single File"), this);
    back->setObjectName(QStringLiteral("batchBackButton"));
    back->setToolTip(QStringLiteral("Back to the input and output of one file; the batch keeps "
                                    "its list"));
    connect(back, &QPushButton::clicked, this, &BatchView::backRequested);
    header->addWidget(back);
    layout->addLayout(header);

    auto* destination = new QHBoxLayout();
    destination->setSpacing(8);
    auto* saveTo = new QLabel(QStringLiteral("Save to:"), this);
    destination->addWidget(saveTo);
    m_destination = new QLabel(this);
    m_destination->setObjectName(QStringLiteral("batchDestination"));
    m_destination->setTextFormat(Qt::PlainText);
    m_destination->setTextInteractionFlags(Qt::TextSelectableByMouse);
    destination->addWidget(m_destination, 1);
    m_chooseFolder = new QPushButton(QStringLiteral("Choose Folder…"), this);
    m_chooseFolder->setObjectName(QStringLiteral("batchChooseFolderButton"));
    m_chooseFolder->setToolTip(QStringLiteral(
        "Save every output into one folder, keeping the subfolders of what was dropped"));
    // The view model opens the folder picker itself through the dialogs it is given and reports
    // the choice back through its outputFolder notification.
    connect(m_chooseFolder, &QPushButton::clicked, this,
            [this] { m_batch.chooseOutputFolder(m_dialogs); });
    destination->addWidget(m_chooseFolder);
    m_besideSources = new QPushButton(QStringLiteral("Beside Sources"), this);
    m_besideSources->setObjectName(QStringLiteral("batchBesideSourcesButton"));
    m_besideSources->setToolTip(QStringLiteral("Save each output beside its source file"));
    // Clearing the folder to nullopt means each output is saved beside its own source.
    connect(m_besideSources, &QPushButton::clicked, this,
            [this] { m_batch.setOutputFolder(std::nullopt); });
    destination->addWidget(m_besideSources);
    layout->addLayout(destination);

    const ErrorBar made =
        makeErrorBar(this, QStringLiteral("batchErrorBar"), QStringLiteral("batchErrorText"));
    QFrame* bar = made.bar;
    m_errorText = made.text;
    m_errorBar = bar;
    layout->addWidget(bar);

    m_rows = new BatchRowsModel(m_batch, this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("batchTable"));
    // The model must be set before selectionModel() is used below, because the table creates the
    // selection model that belongs to it in setModel.
    m_table->setModel(m_rows);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(BatchRowsModel::fileColumn,
                                                      QHeaderView::Interactive);
    m_table->horizontalHeader()->setSectionResizeMode(BatchRowsModel::stateColumn,
                                                      QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(BatchRowsModel::fileColumn, 260);
    m_table->setToolTip(QStringLiteral("Double-click a corrected file to see its QC report"));
    m_table->setAccessibleName(QStringLiteral("Files of the batch"));
    // Activation by double-click or Enter routes through showReport, which ignores rows that are
    // not corrected.
    connect(m_table, &QTableView::activated, this,
            [this](const QModelIndex& index) { showReport(index.row()); });
    // Which buttons are enabled depends on the current row, so they are rechecked each time the
    // current row moves.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { refreshButtons(); });
    layout->addWidget(m_table, 1);

    auto* progressRow = new QHBoxLayout();
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("batchProgress"));
    // Shows the finished count against the total, for example 3 of 10.
    m_progress->setFormat(QStringLiteral("%v of %m"));
    m_progress->setToolTip(QStringLiteral("Files done, failed or cancelled, of the batch"));
    progressRow->addWidget(m_progress, 1);
    layout->addLayout(progressRow);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("batchSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_summary);

    auto* actions = new QHBoxLayout();
    m_showReport = new QPushButton(QStringLiteral("Show QC Report"), this);
    m_showReport->setObjectName(QStringLiteral("batchReportButton"));
    m_showReport->setIcon(symbolIcon(Symbol::exclamationTriangle, style::blue(), 16));
    m_showReport->setToolTip(QStringLiteral("The QC report of the selected file"));
    connect(m_showReport, &QPushButton::clicked, this,
            [this] { showReport(m_table->currentIndex().row()); });
    actions->addWidget(m_showReport);
    m_openInTab = new QPushButton(QStringLiteral("Open in Tab"), this);
    m_openInTab->setObjectName(QStringLiteral("batchOpenButton"));
    m_openInTab->setToolTip(
        QStringLiteral("Open the selected file on its own: a corrected file is corrected again "
                       "with the batch's settings, to fix it by hand beside its report; a "
                       "failed one shows why, with the choice of language where that helps"));
    connect(m_openInTab, &QPushButton::clicked, this, [this] {
        // currentIndex().row() is -1 when nothing is current, and the check drops that case as
        // well as a row index past the end.
        const int row = m_table->currentIndex().row();
        if (row >= 0 && static_cast<std::size_t>(row) < m_batch.rows().size()) {
            emit openRequested(static_cast<std::size_t>(row));
        }
    });
    actions->addWidget(m_openInTab);
    actions->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("batchCancelButton"));
    m_cancel->setToolTip(
        QStringLiteral("Start no further file; files being corrected are not saved (Escape)"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_batch.cancel(); });
    actions->addWidget(m_cancel);
    m_start = new QPushButton(this);
    m_start->setObjectName(QStringLiteral("batchStartButton"));
    style::makeProminent(m_start);
    m_start->setToolTip(QStringLiteral("Correct every file with the settings above"));
    // The settings are read from the single-file view model each time Start is pressed, so every
    // file of the run uses the values shown at that moment.
    connect(m_start, &QPushButton::clicked, this,
            [this] { m_batch.start(CorrectionSettings::of(m_vm)); });
    actions->addWidget(m_start);
    layout->addLayout(actions);

    // Escape stops a running batch, as it stops any long task.
    auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcut fires only while focus is inside this view, so Escape elsewhere in the window
    // does not cancel the batch.
    stop->setContext(Qt::WidgetWithChildrenShortcut);
    connect(stop, &QShortcut::activated, this, [this] { m_batch.cancel(); });

    // Each change notification carries the field that changed, and refresh updates only the
    // widgets that depend on it.
    m_subscription = m_batch.subscribe([this](BatchViewModel::Field field) { refresh(field); });
    // The initial pass fills every widget before any notification arrives; the single-row field is
    // left out because the rows refresh already covers every row.
    for (const auto field :
         {BatchViewModel::Field::rows, BatchViewModel::Field::running,
          BatchViewModel::Field::outputFolder, BatchViewModel::Field::errorMessage}) {
        refresh(field);
    }
}

// Ignores a row of -1, an out-of-range row and any row that is not corrected, so only rows with a
// saved output and a report open a sheet.
void BatchView::showReport(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= m_batch.rows().size()) {
        return;
    }
    const BatchViewModel::Row& entry = m_batch.rows()[static_cast<std::size_t>(row)];
    if (entry.state != State::corrected) {
        return;
    }
    // Only one sheet is open at a time: the previous one is closed first, and because of
    // WA_DeleteOnClose the close also deletes it.
    if (m_report) {
        m_report->close();
    }
    m_report = new BatchReportSheet(entry, this);
    m_report->setAttribute(Qt::WA_DeleteOnClose);
    m_report->show();
}

void BatchView::refresh(BatchViewModel::Field field) {
    using F = BatchViewModel::Field;
    switch (field) {
    case F::rows:
        m_rows->resetRows();
        // Empty rows while the batch runs means the file search is still going, so the title says
        // it is looking instead of saying 0 files.
        m_title->setText(
            m_batch.rows().empty() && m_batch.isRunning()
                ? QStringLiteral("Batch: looking for SRT files…")
                : QStringLiteral("Batch: %1")
                      .arg(toQString(counted(m_batch.rows().size(), "file", "files"))));
        refreshProgress();
        refreshButtons();
        break;
    case F::row:
        // Depends on the view model setting lastChangedRow before it notifies, so only that one
        // row is repainted instead of resetting the table.
        m_rows->rowChanged(m_batch.lastChangedRow());
        refreshProgress();
        refreshButtons();
        break;
    case F::running:
        // A start or stop changes the title, the progress and which buttons are enabled, so it
        // reuses the full rows refresh.
        refresh(F::rows);
        break;
    case F::outputFolder:
        m_destination->setText(m_batch.outputFolder() ? toQString(*m_batch.outputFolder())
                                                      : QStringLiteral("beside each source file"));
        // The Beside Sources button is shown only when a folder is chosen, since without one the
        // outputs already go beside their sources.
        m_besideSources->setVisible(m_batch.outputFolder().has_value());
        break;
    case F::errorMessage:
        m_errorText->setText(toQString(m_batch.errorMessage()));
        // The error bar is shown only while the message is non-empty.
        m_errorBar->setVisible(!m_batch.errorMessage().empty());
        break;
    }
}

void BatchView::refreshProgress() {
    const auto total = static_cast<int>(m_batch.rows().size());
    // Keeps the maximum at least 1, because a range of 0 to 0 turns QProgressBar into a busy
    // indicator; with no rows the bar is hidden anyway.
    m_progress->setMaximum(std::max(total, 1));
    m_progress->setValue(static_cast<int>(m_batch.endedCount()));
    m_progress->setVisible(total > 0);
    const auto& rows = m_batch.rows();
    // The batch counts as started once it has finished or any row has left the waiting state, and
    // until then the summary shows a hint about the settings instead of the result counts.
    const bool started = m_batch.isFinished() ||
                         std::any_of(rows.begin(), rows.end(), [](const BatchViewModel::Row& row) {
                             return row.state != State::waiting;
                         });
    if (total == 0) {
        m_summary->clear();
    } else if (!started) {
        m_summary->setText(QStringLiteral("The settings above apply to every file. Nothing is "
                                          "saved before you press Correct."));
    } else {
        m_summary->setText(toQString(m_batch.summary()));
    }
}

void BatchView::refreshButtons() {
    const bool running = m_batch.isRunning();
    const std::size_t count = m_batch.rows().size();
    // With 3 rows the button reads Correct followed by counted(3, "File", "Files"); with no rows
    // it falls back to the generic label.
    m_start->setText(
        count == 0 ? QStringLiteral("Correct Files")
                   : QStringLiteral("Correct %1").arg(toQString(counted(count, "File", "Files"))));
    m_start->setEnabled(!running && count > 0);
    m_cancel->setEnabled(running && count > 0);
    // The destination is locked while a batch runs, so the output folder cannot change in the
    // middle of a run.
    m_chooseFolder->setEnabled(!running);
    m_besideSources->setEnabled(!running);
    const int current = m_table->currentIndex().row();
    // Only files that reached an end state can open in a tab: a corrected file opens to be
    // corrected again and a failed file opens to show its error.
    const bool ended =
        current >= 0 && static_cast<std::size_t>(current) < count &&
        (m_batch.rows()[static_cast<std::size_t>(current)].state == State::corrected ||
         m_batch.rows()[static_cast<std::size_t>(current)].state == State::failed);
    m_openInTab->setEnabled(ended);
    // Enabled only for corrected rows, the same rule showReport applies, so the button never does
    // nothing when pressed.
    m_showReport->setEnabled(current >= 0 && static_cast<std::size_t>(current) < count &&
                             m_batch.rows()[static_cast<std::size_t>(current)].state ==
                                 State::corrected);
}

} // namespace subrook
