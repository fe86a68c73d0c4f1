#pragma once

#include "core/qc_warning.h"

#include <QAbstractListModel>
#include <QDialog>
#include <vector>

class QListView;

namespace subrook {

/// The rows of the QC report. A model rather than one widget per row: a long file can give tens
/// of thousands of warnings, and the sheet must still open at once.
class WarningsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        /// "#" + the cue number.
        IndexTextRole = Qt::UserRole + 1,
        /// Whether the row is a critical finding (bool).
        CriticalRole,
        /// The design name of the row's symbol (QString).
        SymbolRole,
        /// The colour of the row's symbol (QColor).
        SymbolColorRole,
        /// The warning's id in text form, unique per row.
        IdRole,
    };

    WarningsModel(std::vector<QCWarning> warnings, QColor primaryText, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    /// Display: the message as stored; Foreground: red for critical, the primary text colour
    /// otherwise; Decoration: the tinted symbol; plus the roles above.
    QVariant data(const QModelIndex& index, int role) const override;

    const std::vector<QCWarning>& warnings() const { return m_warnings; }

private:
    std::vector<QCWarning> m_warnings;
    QColor m_primaryText;
};

/// The QC report: a sheet listing the warnings of a correction run, one row per warning, critical
/// findings (a message beginning with "CRITICAL") in red. It only shows; it changes nothing.
class WarningsView : public QDialog {
    Q_OBJECT
public:
    /// Whether a warning counts as critical: its message begins with "CRITICAL", case-sensitive.
    static bool isCritical(const QCWarning& warning);

    explicit WarningsView(std::vector<QCWarning> warnings, QWidget* parent = nullptr);

    WarningsModel* model() const { return m_model; }
    QListView* list() const { return m_list; }

private:
    WarningsModel* m_model;
    QListView* m_list;
};

} // namespace subrook
