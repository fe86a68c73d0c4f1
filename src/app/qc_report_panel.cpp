/*
 * Shows the workflow's QC report as a filterable table and as a timeline strip, both kept current
 * through the view model's field subscriptions. ReportModel turns report entries into rows and
 * applies each report change as a splice of changed, removed and inserted rows; a wholesale reset
 * is kept for warning and output-text changes. ReportFilter sits between that model and the
 * panel's table and reads only the model's custom roles, so its tests never depend on display text
 * except for word searches. QCReportPanel wires the severity and kind boxes, the search field,
 * copy and export to the filter and view model, and announces the output cue of the row moved to.
 * TimelineStrip caches one reading speed and one worst severity per cue, then paints them folded
 * into pixel columns and maps a click back to the nearest cue start.
 */
#include "app/qc_report_panel.h"

#include "app/qt_convert.h"
#include "app/style.h"
#include "app/symbols.h"
#include "engine/srt_processor.h"
#include "workflows/report_export.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace subrook {

// m_rows starts at the report's present size, so views attached before any notification already
// agree with the model; the subscription callback captures this.
ReportModel::ReportModel(SRTViewModel& vm, QObject* parent)
    : QAbstractTableModel(parent), m_vm(vm), m_rows(static_cast<int>(vm.report().size())) {
    m_subscription = m_vm.subscribe([this](SRTViewModel::Field field) { onField(field); });
}

// Releases the subscription, whose callback captures this, before the members are destroyed.
ReportModel::~ReportModel() {
    m_subscription.reset();
}

// Warning and output-text changes re-read the whole report through a reset; a report change is
// applied as a splice from lastReportChange; every other field is ignored.
void ReportModel::onField(SRTViewModel::Field field) {
    using F = SRTViewModel::Field;
    if (field == F::warnings || field == F::outputText) {
        beginResetModel();
        m_rows = static_cast<int>(m_vm.report().size());
        endResetModel();
        return;
    }
    if (field != F::report) {
        return;
    }
    // The change says that at index first, removed old entries were replaced by inserted new ones.
    const auto& change = m_vm.lastReportChange();
    const int first = static_cast<int>(change.first);
    const int removed = static_cast<int>(change.removed);
    const int inserted = static_cast<int>(change.inserted);
    // Rows both lost and gained are reported as changed, and only the difference is removed or
    // inserted. Example: first 5, removed 3, inserted 1 gives row 5 changed and rows 6 to 7
    // removed, m_rows dropping by 2; removed 1, inserted 4 gives row 5 changed and rows 6 to 8
    // inserted.
    const int common = std::min(removed, inserted);
    if (common > 0) {
        // Every column of those rows is marked, since each column is derived from the same entry.
        emit dataChanged(index(first, 0), index(first + common - 1, columnCount_ - 1));
    }
    // At most one branch runs, because common equals the smaller count. m_rows changes between
    // begin and end, so rowCount agrees with what each view is being told.
    if (removed > common) {
        beginRemoveRows({}, first + common, first + removed - 1);
        m_rows -= removed - common;
        endRemoveRows();
    } else if (inserted > common) {
        beginInsertRows({}, first + common, first + inserted - 1);
        m_rows += inserted - common;
        endInsertRows();
    }
}

// Answers from m_rows, not the report's live size, so views keep the count they were last given
// until the next notification.
int ReportModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int ReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

// A row beyond either the announced count or the report's current size yields an empty variant
// rather than reading past the report.
QVariant ReportModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows ||
        static_cast<std::size_t>(index.row()) >= m_vm.report().size()) {
        return {};
    }
    return entryData(m_vm.report()[static_cast<std::size_t>(index.row())], index.column(), role);
}

// Static, so rows can be rendered from an entry without a model. entry.cue is zero-based and shown
// one higher: cue 11 reads "#12", and an input number of 12 leaves the Input column blank.
QVariant ReportModel::entryData(const SRTViewModel::ReportEntry& entry, int column, int role) {
    const bool critical = entry.warning.isCritical();
    const auto number = static_cast<qlonglong>(entry.cue) + 1;
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case cueColumn:
            return QStringLiteral("#%1").arg(number);
        case inputColumn:
            // Only where the numbers differ: the column stays quiet for a well-numbered file.
            return entry.inputNumber != number ? QStringLiteral("in #%1").arg(entry.inputNumber)
                                               : QString();
        case messageColumn:
            return toQString(entry.warning.message());
        default:
            return {};
        }
    // The tooltip always gives both numbers, and notes when the finding came from checking an
    // edit.
    case Qt::ToolTipRole:
        return QStringLiteral("Output cue %1, cue %2 in the input file%3\n%4")
            .arg(number)
            .arg(entry.inputNumber)
            .arg(entry.fromEdit ? QStringLiteral(" (checked after your edit)") : QString())
            .arg(toQString(entry.warning.message()));
    case Qt::DecorationRole:
        if (column == cueColumn) {
            // Both icons are built once on first use and shared by every row afterwards.
            static const QIcon cross = symbolIcon(Symbol::xmarkCircleFill, style::red(), 32);
            static const QIcon mark = symbolIcon(Symbol::exclamationCircleFill, style::blue(), 32);
            return critical ? cross : mark;
        }
        return {};
    case Qt::ForegroundRole:
        if (column == messageColumn && critical) {
            return style::red();
        }
        return {};
    // Messages align left, the number columns right.
    case Qt::TextAlignmentRole:
        return column == messageColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                       : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // The custom roles carry raw values for the filter and the panel: the zero-based cue, the
    // critical flag, and the kind text from findingKind.
    case CueRole:
        return static_cast<qlonglong>(entry.cue);
    case CriticalRole:
        return critical;
    case KindRole:
        return toQString(findingKind(entry.warning.message()));
    default:
        return {};
    }
}

// Only horizontal display titles are given; the vertical header is hidden by the panel.
QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    return columnTitle(section);
}

QVariant ReportModel::columnTitle(int column) {
    switch (column) {
    case cueColumn:
        return QStringLiteral("Cue");
    case inputColumn:
        return QStringLiteral("Input");
    case messageColumn:
        return QStringLiteral("Finding");
    default:
        return {};
    }
}

// Each setter stores its value and invalidates the filter, so filterAcceptsRow runs again for
// every source row.
void ReportFilter::setSeverity(Severity severity) {
    m_severity = severity;
    invalidateFilter();
}

void ReportFilter::setKind(const QString& kind) {
    m_kind = kind;
    invalidateFilter();
}

// Trimmed, so "  12 " searches as "12", and text of blanks alone matches everything.
void ReportFilter::setSearch(const QString& text) {
    m_search = text.trimmed();
    invalidateFilter();
}

// Every test reads the message-column index through ReportModel's roles. Severity and kind must
// both pass before the search is looked at.
bool ReportFilter::filterAcceptsRow(int row, const QModelIndex& parent) const {
    const QAbstractItemModel* source = sourceModel();
    const QModelIndex message = source->index(row, ReportModel::messageColumn, parent);
    if (m_severity != Severity::all) {
        const bool critical = message.data(ReportModel::CriticalRole).toBool();
        // critical keeps only critical rows and other keeps only non-critical ones, which is the
        // "Warnings" choice in the panel.
        if (critical != (m_severity == Severity::critical)) {
            return false;
        }
    }
    if (!m_kind.isEmpty() && message.data(ReportModel::KindRole).toString() != m_kind) {
        return false;
    }
    if (m_search.isEmpty()) {
        return true;
    }
    // A number finds its cue ("12" or "#12"); other text is looked for in the message.
    QString number = m_search;
    // One leading '#' is dropped for the number test only. "#12" and "12" both keep output cue 12
    // (zero-based 11); "#ab" fails to parse, and the full "#ab" is then searched in the message,
    // case-insensitively.
    if (number.startsWith(QLatin1Char('#'))) {
        number.remove(0, 1);
    }
    bool isNumber = false;
    const qlonglong wanted = number.toLongLong(&isNumber);
    if (isNumber) {
        return message.data(ReportModel::CueRole).toLongLong() + 1 == wanted;
    }
    return message.data(Qt::DisplayRole).toString().contains(m_search, Qt::CaseInsensitive);
}

// Every widget, the model and the filter are children of this panel and go with it.
QCReportPanel::QCReportPanel(SRTViewModel& vm, QWidget* parent)
    : QWidget(parent), m_vm(vm), m_model(new ReportModel(vm, this)),
      m_filter(new ReportFilter(this)), m_table(new QTableView(this)), m_count(new QLabel(this)),
      m_severity(new QComboBox(this)), m_kind(new QComboBox(this)), m_search(new QLineEdit(this)) {
    setObjectName(QStringLiteral("qcReportPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* header = new QHBoxLayout();
    auto* title = new QLabel(QStringLiteral("QC Report"), this);
    title->setObjectName(QStringLiteral("reportTitle"));
    style::setTextStyle(title, style::TextStyle::headline);
    header->addWidget(title);
    m_count->setObjectName(QStringLiteral("reportCount"));
    style::setTextStyle(m_count, style::TextStyle::caption);
    style::setTextColor(m_count, style::secondaryText(palette()));
    header->addWidget(m_count, 1);
    auto* hide = new QPushButton(QStringLiteral("Hide"), this);
    hide->setObjectName(QStringLiteral("hideReportButton"));
    hide->setAutoDefault(false);
    hide->setToolTip(QStringLiteral("Hide the QC report (the warning count shows it again)"));
    // Hide only forwards the click as hideRequested; the panel does not hide itself.
    connect(hide, &QPushButton::clicked, this, &QCReportPanel::hideRequested);
    header->addWidget(hide);
    layout->addLayout(header);

    auto* filters = new QHBoxLayout();
    m_severity->setObjectName(QStringLiteral("severityFilter"));
    m_severity->addItems(
        {QStringLiteral("All"), QStringLiteral("Critical"), QStringLiteral("Warnings")});
    m_severity->setToolTip(QStringLiteral("Show findings of one severity"));
    m_severity->setAccessibleName(QStringLiteral("Severity"));
    // The box index maps straight onto Severity: 0 all, 1 critical, 2 other. A -1 from a cleared
    // box is raised to 0, which shows everything. The count is refreshed after each filter change.
    connect(m_severity, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_filter->setSeverity(static_cast<ReportFilter::Severity>(std::max(0, i)));
        updateCount();
    });
    filters->addWidget(m_severity);
    m_kind->setObjectName(QStringLiteral("kindFilter"));
    m_kind->addItem(QStringLiteral("All kinds"));
    // The filter compares the KindRole text with the chosen item's text exactly, so an entry here
    // keeps rows only when findingKind returns that same string.
    for (const char* kind : {"Reading speed", "Duration", "Overlap and gap", "Merged", "Cut to fit",
                             "Line length", "Offset", "Other"}) {
        m_kind->addItem(QString::fromUtf8(kind));
    }
    m_kind->setToolTip(QStringLiteral("Show findings of one kind"));
    m_kind->setAccessibleName(QStringLiteral("Kind"));
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Index 0, "All kinds", sets an empty kind, which keeps every kind.
        m_filter->setKind(i <= 0 ? QString() : m_kind->itemText(i));
        updateCount();
    });
    filters->addWidget(m_kind);
    m_search->setObjectName(QStringLiteral("reportSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search findings or #cue"));
    m_search->setClearButtonEnabled(true);
    m_search->setToolTip(QStringLiteral("Words of a finding, or a cue number"));
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter->setSearch(text);
        updateCount();
    });
    filters->addWidget(m_search, 1);
    layout->addLayout(filters);

    // The filter gets its source before the table gets the filter, so the table starts with the
    // full report.
    m_filter->setSourceModel(m_model);
    m_table->setTabKeyNavigation(false); // Tab moves on to the next control
    style::showFocusFrame(m_table);
    m_table->setObjectName(QStringLiteral("reportTable"));
    m_table->setModel(m_filter);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->setShowGrid(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows keep one fixed height of a line plus 6 pixels, whatever their content.
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().lineSpacing() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Widths follow the width of a digit: at 8 pixels the cue column is 72 pixels wide, the input
    // column 56.
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    m_table->setColumnWidth(ReportModel::cueColumn, digit * 6 + 24);
    m_table->setColumnWidth(ReportModel::inputColumn, digit * 7);
    m_table->setAccessibleName(QStringLiteral("QC findings"));
    m_table->setToolTip(QStringLiteral("Click a finding to show its cue in both panes"));
    // currentRowChanged follows keyboard moves; clicked also announces a click on the row that is
    // already current, which changes no current row.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) {
                    // The proxy index forwards CueRole to its source row, so the signal carries
                    // the output cue, not the position in the filtered table.
                    emit cueActivated(current.data(ReportModel::CueRole).toInt());
                }
            });
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        emit cueActivated(index.data(ReportModel::CueRole).toInt());
    });
    // With a widget shortcut, the copy key acts only while the table has focus.
    auto* copy = new QAction(QStringLiteral("Copy"), m_table);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, &QCReportPanel::copySelection);
    m_table->addAction(copy);
    layout->addWidget(m_table, 1);

    auto* actions = new QHBoxLayout();
    auto* copyButton = new QPushButton(QStringLiteral("Copy"), this);
    copyButton->setObjectName(QStringLiteral("copyReportButton"));
    copyButton->setAutoDefault(false);
    copyButton->setToolTip(QStringLiteral("Copy the selected findings (Ctrl+C)"));
    connect(copyButton, &QPushButton::clicked, this, &QCReportPanel::copySelection);
    actions->addWidget(copyButton);
    auto* exportButton = new QPushButton(QStringLiteral("Export…"), this);
    exportButton->setObjectName(QStringLiteral("exportReportButton"));
    exportButton->setAutoDefault(false);
    exportButton->setToolTip(QStringLiteral("Save the report as CSV or as an HTML page"));
    // Exporting is left to the view model.
    connect(exportButton, &QPushButton::clicked, this, [this] { m_vm.exportReport(); });
    actions->addWidget(exportButton);
    actions->addStretch(1);
    layout->addLayout(actions);

    // These cover report changes arriving through the model; changes to the filter settings
    // recount in their own handlers.
    connect(m_filter, &QAbstractItemModel::modelReset, this, &QCReportPanel::updateCount);
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, &QCReportPanel::updateCount);
    connect(m_filter, &QAbstractItemModel::rowsRemoved, this, &QCReportPanel::updateCount);
    updateCount();
}

// Plural follows the total: shown 2 of 3 reads "2 of 3 findings", a single finding reads "1
// finding", and an empty report reads "0 findings".
void QCReportPanel::updateCount() {
    const int shown = m_filter->rowCount();
    const int all = m_model->rowCount();
    // As the warning count reads: "1 finding", "3 findings", "2 of 3 findings".
    const QString counted = all == 1 ? QStringLiteral("finding") : QStringLiteral("findings");
    m_count->setText(shown == all ? QStringLiteral("%1 %2").arg(all).arg(counted)
                                  : QStringLiteral("%1 of %2 %3").arg(shown).arg(all).arg(counted));
}

// selectedRows gives one message-column index per fully selected row; with none selected, every
// row the filter shows is taken.
QString QCReportPanel::selectedText() const {
    QModelIndexList rows = m_table->selectionModel()->selectedRows(ReportModel::messageColumn);
    if (rows.isEmpty()) {
        for (int row = 0; row < m_filter->rowCount(); ++row) {
            rows << m_filter->index(row, ReportModel::messageColumn);
        }
    }
    // Sorted by table row, because the selection keeps the order in which rows were picked. Each
    // line reads "#12<TAB>message"; no rows give an empty string.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex& index : rows) {
        lines << QStringLiteral("#%1\t%2")
                     .arg(index.data(ReportModel::CueRole).toLongLong() + 1)
                     .arg(index.data(Qt::DisplayRole).toString());
    }
    return lines.join(QLatin1Char('\n'));
}

void QCReportPanel::copySelection() {
    QApplication::clipboard()->setText(selectedText());
}

// New output text rebuilds span, speeds and severities; warning and report changes rebuild
// severities only; an edited cue recomputes just its speed and repaints.
TimelineStrip::TimelineStrip(SRTViewModel& vm, QWidget* parent) : QWidget(parent), m_vm(vm) {
    setObjectName(QStringLiteral("timelineStrip"));
    setToolTip(QStringLiteral("The whole file: one mark per cue, red for a critical finding, blue "
                              "for a warning; the bars show reading speed against the limit. "
                              "Click to go to a cue."));
    setAccessibleName(QStringLiteral("Timeline"));
    setCursor(Qt::PointingHandCursor);
    m_subscription = m_vm.subscribe([this](SRTViewModel::Field field) {
        using F = SRTViewModel::Field;
        if (field == F::outputText) {
            rebuild();
        } else if (field == F::warnings) {
            rebuildSeverities();
        } else if (field == F::editedCue) {
            const std::size_t cue = m_vm.lastEditedCue();
            // An edited index beyond the cached speeds is left out of the cache.
            if (cue < m_speed.size()) {
                m_speed[cue] = static_cast<float>(speedOf(cue));
            }
            update();
        } else if (field == F::report) {
            rebuildSeverities();
        }
    });
    rebuild();
}

TimelineStrip::~TimelineStrip() {
    m_subscription.reset();
}

QSize TimelineStrip::sizeHint() const {
    // Both hints are given in text heights, three preferred and two at least.
    return {400, fontMetrics().height() * 3};
}

QSize TimelineStrip::minimumSizeHint() const {
    return {100, fontMetrics().height() * 2};
}

// Visible length of the lines joined without separators, per unit of the cue's duration: 42 over
// 3.0 gives 14. A zero or negative duration counts as speed 0.
double TimelineStrip::speedOf(std::size_t cue) const {
    const Subtitle& s = m_vm.outputCues()[cue];
    std::string joined;
    for (const std::string& line : s.lines) {
        joined += line;
    }
    const double duration = s.duration();
    return duration > 0 ? static_cast<double>(SRTProcessor::visLen(joined)) / duration : 0.0;
}

// The span runs from the earliest start to the latest end. With no cues it stays 0 to 1, and a
// span of zero length is widened by 1, so xOf and cueAt never divide by zero.
void TimelineStrip::rebuild() {
    const auto& cues = m_vm.outputCues();
    m_speed.resize(cues.size());
    m_begin = 0.0;
    m_end = 1.0;
    if (!cues.empty()) {
        m_begin = cues.front().startTime;
        m_end = cues.front().endTime;
        for (std::size_t i = 0; i < cues.size(); ++i) {
            m_begin = std::min(m_begin, cues[i].startTime);
            m_end = std::max(m_end, cues[i].endTime);
            m_speed[i] = static_cast<float>(speedOf(i));
        }
        if (m_end <= m_begin) {
            m_end = m_begin + 1.0;
        }
    }
    rebuildSeverities();
}

// Incremental would be possible, but a pass over the report is a fraction of a millisecond per
// 10 000 findings, and it stays right whatever changed.
void TimelineStrip::rebuildSeverities() {
    // Each cue keeps its worst finding: 0 none, 1 warning, 2 critical. Entries whose cue lies
    // beyond the current cues are skipped.
    m_severity.assign(m_vm.outputCues().size(), 0);
    for (const auto& entry : m_vm.report()) {
        if (entry.cue < m_severity.size()) {
            const std::uint8_t level = entry.warning.isCritical() ? 2 : 1;
            m_severity[entry.cue] = std::max(m_severity[entry.cue], level);
        }
    }
    update();
}

// Maps the span onto pixels 0 to width-1; a span of 0 to 100 on a widget 201 pixels wide puts 50
// at x 100. The max keeps a 0 or 1 pixel wide widget from scaling to nothing or below.
double TimelineStrip::xOf(double seconds) const {
    return (seconds - m_begin) / (m_end - m_begin) * std::max(1, width() - 1);
}

int TimelineStrip::cueAt(int x) const {
    const auto& cues = m_vm.outputCues();
    if (cues.empty()) {
        return -1;
    }
    // The inverse of xOf.
    const double seconds = m_begin + (m_end - m_begin) * x / std::max(1, width() - 1);
    // Cues are in time order after a run; the nearest start wins.
    const auto it = std::lower_bound(cues.begin(), cues.end(), seconds,
                                     [](const Subtitle& s, double t) { return s.startTime < t; });
    std::size_t index = static_cast<std::size_t>(it - cues.begin());
    if (index == cues.size() ||
        (index > 0 && seconds - cues[index - 1].startTime < cues[index].startTime - seconds)) {
        index = index == 0 ? 0 : index - 1;
    }
    return static_cast<int>(index);
}

// Background and frame are drawn before the empty check, so an empty file still shows its outline.
// Speed bars fill the upper half and marks the lower half.
void TimelineStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(style::gray(0.3));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const auto& cues = m_vm.outputCues();
    if (cues.empty()) {
        return;
    }
    const int markTop = height() / 2;
    const int barBottom = markTop - 2;
    const double limit = m_vm.checkLimits().maxReadingSpeed;
    // Per pixel column: the fastest cue and the worst finding, so 100 000 cues draw as fast as
    // a hundred and a single red cue is never hidden by its neighbours.
    const int columns = std::max(1, width());
    // -1 marks a column no cue covers; any covering cue raises it to at least 0, so cues without a
    // finding still get a neutral mark.
    std::vector<float> speed(static_cast<std::size_t>(columns), 0.0f);
    std::vector<std::int8_t> worst(static_cast<std::size_t>(columns), -1);
    for (std::size_t i = 0; i < cues.size(); ++i) {
        // A cue covers every column from its start to its end; clamping to at least from gives
        // even a very short cue one column.
        const int from = std::clamp(static_cast<int>(xOf(cues[i].startTime)), 0, columns - 1);
        const int to = std::clamp(static_cast<int>(xOf(cues[i].endTime)), from, columns - 1);
        for (int x = from; x <= to; ++x) {
            auto& s = speed[static_cast<std::size_t>(x)];
            s = std::max(s, m_speed[i]);
            auto& w = worst[static_cast<std::size_t>(x)];
            w = std::max<std::int8_t>(w, static_cast<std::int8_t>(m_severity[i]));
        }
    }
    // With a height of 60, barBottom is 28 and a limit of 17 gives a scale of 26/34: a cue at the
    // limit draws 13 pixels, one at 40 is capped at 34 and draws 26.
    const double scale = (barBottom - 2) / (2.0 * limit); // twice the limit fills the bar area
    const QColor neutral = style::secondaryText(palette());
    for (int x = 0; x < columns; ++x) {
        const auto i = static_cast<std::size_t>(x);
        if (worst[i] < 0) {
            continue;
        }
        // Red for critical, blue for a warning, the secondary text colour for a cue without
        // finding.
        const QColor mark = worst[i] == 2 ? style::red() : worst[i] == 1 ? style::blue() : neutral;
        painter.fillRect(QRect(x, markTop + 2, 1, height() - markTop - 4), mark);
        const int bar = static_cast<int>(std::min<double>(speed[i], 2.0 * limit) * scale);
        // Bars above the limit are orange, and every bar is drawn partly transparent.
        QColor fill = speed[i] > limit ? style::orange() : neutral;
        fill.setAlphaF(0.6);
        painter.fillRect(QRect(x, barBottom - bar, 1, bar), fill);
    }
    // The limit, dashed across the speed bars.
    QPen dashed(style::orange(), 1, Qt::DashLine);
    painter.setPen(dashed);
    // The dashed line sits at the limit's height, halfway up the bar area.
    const int limitY = barBottom - static_cast<int>(limit * scale);
    painter.drawLine(0, limitY, width(), limitY);
}

void TimelineStrip::mousePressEvent(QMouseEvent* event) {
    // Any press maps to the nearest cue start; nothing is sent only when there are no cues.
    const int cue = cueAt(static_cast<int>(event->position().x()));
    if (cue >= 0) {
        emit cueClicked(cue);
    }
}

} // namespace subrook
