#pragma once

#include "workflows/srt_view_model.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace subrook {

/// The QC report's rows over the workflow: output cue, input cue (where it differs) and message.
/// Follows the workflow's report entry by entry, so an edit in a 100 000-cue file touches only
/// the rows of the cues it changed.
class ReportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { cueColumn, inputColumn, messageColumn, columnCount_ };
    enum Role { CueRole = Qt::UserRole + 1, CriticalRole, KindRole };

    explicit ReportModel(SRTViewModel& vm, QObject* parent = nullptr);
    ~ReportModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    /// What a row of `entry` shows in `column` for `role`; also the batch's report of one file.
    static QVariant entryData(const SRTViewModel::ReportEntry& entry, int column, int role);
    /// "Cue", "Input", "Finding".
    static QVariant columnTitle(int column);

private:
    void onField(SRTViewModel::Field field);

    SRTViewModel& m_vm;
    Subscription m_subscription;
    int m_rows = 0; // what the views were last told
};

/// Keeps the rows of one severity, one kind and those matching a search text.
class ReportFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    enum class Severity { all, critical, other };
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setSeverity(Severity severity);
    void setKind(const QString& kind); ///< "" keeps every kind
    void setSearch(const QString& text);

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

private:
    Severity m_severity = Severity::all;
    QString m_kind;
    QString m_search;
};

/// The QC report beside the panes: filters, search, the rows, copy and export. Moving to a row
/// (click or keyboard) tells which output cue it concerns.
class QCReportPanel : public QWidget {
    Q_OBJECT
public:
    explicit QCReportPanel(SRTViewModel& vm, QWidget* parent = nullptr);

    QTableView* table() const { return m_table; }
    ReportFilter* filter() const { return m_filter; }
    /// The selected rows as text, one line per row: "#cue<TAB>message".
    QString selectedText() const;
    /// Copies the selected rows (all shown rows when none is selected) to the clipboard.
    void copySelection();

signals:
    void cueActivated(int cue);
    void hideRequested();

private:
    void updateCount();

    SRTViewModel& m_vm;
    ReportModel* m_model;
    ReportFilter* m_filter;
    QTableView* m_table;
    QLabel* m_count;
    QComboBox* m_severity;
    QComboBox* m_kind;
    QLineEdit* m_search;
};

/// The whole file at a glance: one mark per cue across the running time, coloured by its worst
/// finding, and each cue's reading speed drawn against the limit. A click jumps to the cue there.
class TimelineStrip : public QWidget {
    Q_OBJECT
public:
    explicit TimelineStrip(SRTViewModel& vm, QWidget* parent = nullptr);
    ~TimelineStrip() override;

    /// The output cue drawn at `x` (the nearest start), or -1 without cues.
    int cueAt(int x) const;
    /// Severity per cue: 0 none, 1 warning, 2 critical.
    const std::vector<std::uint8_t>& severities() const { return m_severity; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void cueClicked(int cue);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void rebuild();
    void rebuildSeverities();
    double speedOf(std::size_t cue) const;
    double xOf(double seconds) const;

    SRTViewModel& m_vm;
    Subscription m_subscription;
    std::vector<std::uint8_t> m_severity;
    std::vector<float> m_speed;
    double m_begin = 0.0;
    double m_end = 1.0;
};

} // namespace subrook
