/*
 * Shows the workflow's output cues as an editable table and turns each cell edit into an undoable
 * cue edit. An edit flows from the delegate's editor into `CueTableModel::setData`, which parses
 * the text into a new `Subtitle` and emits `editRequested` without touching the view model. The
 * pane pushes an `EditCueCommand` for it, and pushing runs `redo`, which hands the cue to
 * `SRTViewModel::editCue`. The view model then reports `editedCue`, the model repaints that row,
 * and the pane refreshes its strip for cut cues. A new output (`outputText`) resets the model and
 * clears the undo stack.
 */
#include "app/cue_table.h"

#include "app/qt_convert.h"
#include "app/style.h"
#include "core/srt_writer.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

namespace subrook {
namespace {

// Lines of a cue joined by newlines; a cue with no lines gives an empty string.
QString joinedLines(const Subtitle& cue) {
    QStringList lines;
    for (const std::string& line : cue.lines) {
        lines << toQString(line);
    }
    return lines.join(QLatin1Char('\n'));
}

// One edit of one cue; undoing puts the cue back as it was.
class EditCueCommand : public QUndoCommand {
public:
    // Holds whole copies of the cue before and after, so undo and redo each write a complete cue
    // back by index. The label is 1-based: row 2 reads "Edit Cue 3".
    EditCueCommand(SRTViewModel& vm, int row, Subtitle before, Subtitle after)
        : m_vm(vm), m_row(row), m_before(std::move(before)), m_after(std::move(after)) {
        setText(QStringLiteral("Edit Cue %1").arg(row + 1));
    }
    // Relies on `m_row` still naming the same cue; the pane clears the stack on every model reset,
    // so a stored row never outlives the cue list it was taken from.
    void undo() override { m_vm.editCue(static_cast<std::size_t>(m_row), m_before); }
    void redo() override { m_vm.editCue(static_cast<std::size_t>(m_row), m_after); }

private:
    SRTViewModel& m_vm;
    int m_row;
    Subtitle m_before;
    Subtitle m_after;
};

// Cue text is edited in a multi-line field: Return starts a new line, as it does in every
// subtitle editor; Ctrl+Return, Tab or leaving the cell keeps the edit, Escape drops it.
class CueTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Only the text column gets a plain-text editor; time cells keep the default line editor.
    // Tab-changes-focus makes Tab leave the field, which ends and keeps the edit instead of typing
    // a tab. The const_cast is needed because this method is const while the filter must be a
    // non-const object.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (index.column() != CueTableModel::textColumn) {
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
        auto* editor = new QPlainTextEdit(parent);
        editor->setObjectName(QStringLiteral("cueTextEditor"));
        editor->setTabChangesFocus(true);
        editor->installEventFilter(const_cast<CueTextDelegate*>(this));
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* text = qobject_cast<QPlainTextEdit*>(editor)) {
            text->setPlainText(index.data(Qt::EditRole).toString());
            // Selected so that typing replaces the whole text, as in a one-line editor.
            text->selectAll();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* text = qobject_cast<QPlainTextEdit*>(editor)) {
            model->setData(index, text->toPlainText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
    // With a line spacing of 15 px, the text editor is at least 60 px high even over a 36 px row.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        QRect rect = option.rect;
        if (index.column() == CueTableModel::textColumn) {
            // Room for a third line while the user rewrites a cue.
            rect.setHeight(std::max(rect.height(), option.fontMetrics.lineSpacing() * 4));
        } else if (index.column() == CueTableModel::timeColumn) {
            // The whole timing line, wider than the column that shows it on two lines.
            rect.setWidth(
                std::max(rect.width(), option.fontMetrics.horizontalAdvance(
                                           QStringLiteral("00:00:00,000 --> 00:00:00,000")) +
                                           16));
        }
        editor->setGeometry(rect);
    }

protected:
    // Ctrl+Return commits and closes here and swallows the key. Plain Return is passed on to the
    // editor so it breaks the line. Every other key, including Tab and Escape, goes to the base
    // filter.
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QPlainTextEdit*>(object);
        if (editor != nullptr && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & Qt::ControlModifier)) {
                emit const_cast<CueTextDelegate*>(this)->commitData(editor);
                emit const_cast<CueTextDelegate*>(this)->closeEditor(editor);
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                return false; // a new line in the editor
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

} // namespace

CueTableModel::CueTableModel(SRTViewModel& vm, QObject* parent)
    : QAbstractTableModel(parent), m_vm(vm) {
    // The callback captures `this`; the destructor drops the subscription explicitly.
    m_subscription = m_vm.subscribe([this](SRTViewModel::Field field) { onField(field); });
}

CueTableModel::~CueTableModel() {
    // Dropped first, so no notification from the view model reaches this model while it is being
    // destroyed.
    m_subscription.reset();
}

void CueTableModel::onField(SRTViewModel::Field field) {
    using F = SRTViewModel::Field;
    // A new output can change the number of cues, so the view is reset and every row is read
    // again.
    if (field == F::outputText) {
        beginResetModel();
        endResetModel();
    } else if (field == F::editedCue) {
        // Only one cue changed, so only its row is repainted, across all columns.
        const int row = static_cast<int>(m_vm.lastEditedCue());
        emit dataChanged(index(row, 0), index(row, columnCount_ - 1));
    }
}

int CueTableModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_vm.outputCues().size());
}

int CueTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

QVariant CueTableModel::data(const QModelIndex& index, int role) const {
    // Guards against a stale index after the cue list shrank.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const auto row = static_cast<std::size_t>(index.row());
    const Subtitle& cue = m_vm.outputCues()[row];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case numberColumn:
            return index.row() + 1;
        // Example: display gives "00:00:01,000\n00:00:03,500" for the fixed two-line row; edit
        // gives "00:00:01,000 --> 00:00:03,500", which `parseTiming` reads back.
        case timeColumn:
            // Start over end in the two lines of a row; edited as the timing line of the file.
            return toQString(SRTWriter::formatTS(cue.startTime)) +
                   (role == Qt::EditRole ? QStringLiteral(" --> ") : QStringLiteral("\n")) +
                   toQString(SRTWriter::formatTS(cue.endTime));
        case textColumn:
            return joinedLines(cue);
        default:
            return {};
        }
    // The number tooltip tells the output position apart from the cue's number in the input file.
    // The text tooltip appears only on cut cues and lists their full original lines.
    case Qt::ToolTipRole:
        if (index.column() == numberColumn) {
            return QStringLiteral("Cue %1 of the output, %2 in the input file")
                .arg(index.row() + 1)
                .arg(m_vm.inputNumber(row));
        }
        if (index.column() == textColumn && m_vm.originalLinesOfCut(row) != nullptr) {
            return QStringLiteral("Cut to fit. Full text:\n") + toQString([&] {
                       std::string all;
                       for (const std::string& line : *m_vm.originalLinesOfCut(row)) {
                           all += (all.empty() ? "" : "\n") + line;
                       }
                       return all;
                   }());
        }
        return {};
    // Text reads from the left; numbers and times line up on the right.
    case Qt::TextAlignmentRole:
        return index.column() == textColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                            : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant CueTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case numberColumn:
        return QStringLiteral("#");
    case timeColumn:
        return QStringLiteral("Start / End");
    case textColumn:
        return QStringLiteral("Text");
    default:
        return {};
    }
}

// The number column is derived from the row, so it is never editable.
Qt::ItemFlags CueTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() != numberColumn) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

// Accepts any number of hour digits, one- or two-digit minutes and seconds up to 59, a comma or a
// dot, one to three millisecond digits, and surrounding blanks. Example: "1:02:03.5" gives 3600 +
// 120 + 3 + 0.5 = 3723.5 seconds.
std::optional<double> CueTableModel::parseTimestamp(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d+):([0-5]?\d):([0-5]?\d)[,.](\d{1,3})\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // Padding on the right makes ".5" half a second (500 ms), not 5 ms.
    const QString millis = match.captured(4).leftJustified(3, QLatin1Char('0'));
    return match.captured(1).toDouble() * 3600 + match.captured(2).toInt() * 60 +
           match.captured(3).toInt() + millis.toInt() / 1000.0;
}

// Splits at the first arrow. If the arrow is missing or either side fails to parse, the whole
// timing is rejected.
std::optional<std::pair<double, double>> CueTableModel::parseTiming(const QString& text) {
    const qsizetype arrow = text.indexOf(QStringLiteral("-->"));
    if (arrow < 0) {
        return std::nullopt;
    }
    const auto start = parseTimestamp(text.left(arrow));
    const auto end = parseTimestamp(text.mid(arrow + 3));
    if (!start || !end) {
        return std::nullopt;
    }
    return std::pair{*start, *end};
}

// Never changes the cue itself: it only emits `editRequested`, and the undo command applies the
// change. Returning false, whether for an unparsable timing, another column or an unchanged cue,
// drops the edit and leaves no undo entry.
bool CueTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount()) {
        return false;
    }
    const Subtitle& before = m_vm.outputCues()[static_cast<std::size_t>(index.row())];
    Subtitle after = before;
    const QString text = value.toString();
    switch (index.column()) {
    case timeColumn: {
        const auto timing = parseTiming(text);
        if (!timing) {
            return false;
        }
        after.startTime = timing->first;
        after.endTime = timing->second;
        break;
    }
    case textColumn: {
        after.lines.clear();
        // Windows line ends become single newlines before splitting, so no stray carriage return
        // stays in a line.
        QString normalised = text;
        normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // Blank lines would end the cue in the written file: they are left out.
        for (const QString& line : normalised.split(QLatin1Char('\n'))) {
            // Whitespace-only lines are dropped too, while kept lines keep their own spaces. "A\n
            // \nB" gives two lines.
            if (!line.trimmed().isEmpty()) {
                after.lines.push_back(line.toStdString());
            }
        }
        break;
    }
    default:
        return false;
    }
    if (after == before) {
        return false;
    }
    emit editRequested(index.row(), before, after);
    return true;
}

CueTablePane::CueTablePane(SRTViewModel& vm, QWidget* parent)
    : QWidget(parent), m_vm(vm), m_model(new CueTableModel(vm, this)),
      m_table(new QTableView(this)), m_undo(new QUndoStack(this)),
      m_title(style::paneTitle(QStringLiteral("Output"), this)), m_cutStrip(new QWidget(this)),
      m_cutText(new QLabel(m_cutStrip)),
      m_restore(new QPushButton(QStringLiteral("Restore Full Text"), m_cutStrip)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_title);

    m_table->setObjectName(QStringLiteral("cueTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new CueTextDelegate(m_table));
    m_table->setFont(style::monospaced(11));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_table->setWordWrap(true);
    m_table->setAlternatingRowColors(true);
    // Tab leaves the table for the next control, as in every other pane; the arrow keys move
    // between cells. Otherwise a keyboard user tabs through every cell and never gets out.
    m_table->setTabKeyNavigation(false);
    style::showFocusFrame(m_table);
    m_table->verticalHeader()->hide();
    // Fixed row heights (two lines of text): the view never measures 100 000 rows.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Two text lines plus 6 px: with a 14 px line spacing, every row is 34 px.
    m_table->verticalHeader()->setDefaultSectionSize(
        QFontMetrics(m_table->font()).lineSpacing() * 2 + 6);
    QHeaderView* columns = m_table->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setStretchLastSection(true);
    // Widths in digits of the monospaced font. The time column fits one timestamp per line (12
    // characters) with room to spare.
    const int digit = QFontMetrics(m_table->font()).horizontalAdvance(QLatin1Char('0'));
    m_table->setColumnWidth(CueTableModel::numberColumn, digit * 7);
    m_table->setColumnWidth(CueTableModel::timeColumn, digit * 14);
    m_table->setAccessibleName(QStringLiteral("Output cues"));
    m_table->setToolTip(QStringLiteral(
        "The corrected cues. Double-click or press F2 to edit a time or a text; Ctrl+Z undoes."));
    layout->addWidget(m_table, 1);

    m_cutStrip->setObjectName(QStringLiteral("cutStrip"));
    auto* strip = new QHBoxLayout(m_cutStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    m_cutText->setObjectName(QStringLiteral("cutText"));
    m_cutText->setWordWrap(true);
    m_cutText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    style::setTextColor(m_cutText, style::red());
    strip->addWidget(m_cutText, 1);
    m_restore->setObjectName(QStringLiteral("restoreFullTextButton"));
    m_restore->setToolTip(
        QStringLiteral("Put the cue's full text back, to rewrite it so that it fits"));
    strip->addWidget(m_restore);
    layout->addWidget(m_cutStrip);
    // Stays hidden until the current row is a cue that was cut to fit.
    m_cutStrip->hide();

    // Undo and redo while the focus is anywhere in the pane; the window's Edit menu shows the same.
    m_undoAction = m_undo->createUndoAction(this, QStringLiteral("Undo"));
    m_undoAction->setShortcut(QKeySequence::Undo);
    // The shortcuts fire only while the focus is inside this pane, so other panes keep Ctrl+Z for
    // themselves.
    m_undoAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_undoAction);
    m_redoAction = m_undo->createRedoAction(this, QStringLiteral("Redo"));
    // Both habits: Ctrl+Shift+Z (GNOME, KDE, macOS) and Ctrl+Y (Windows).
    m_redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    m_redoAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_redoAction);

    connect(m_model, &CueTableModel::editRequested, this,
            [this](int row, const Subtitle& before, const Subtitle& after) {
                // Pushing runs the command's redo at once, and that is what applies the edit to
                // the view model.
                m_undo->push(new EditCueCommand(m_vm, row, before, after));
            });
    // After a reset the stored rows would point into a different cue list, so their undo history
    // goes.
    connect(m_model, &QAbstractItemModel::modelReset, m_undo, &QUndoStack::clear);
    connect(m_model, &QAbstractItemModel::modelReset, this, &CueTablePane::updateCutStrip);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &CueTablePane::updateCutStrip);
    // The strip follows the current row; `cueSelected` is emitted only when a row is current.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                updateCutStrip();
                if (current.isValid()) {
                    emit cueSelected(current.row());
                }
            });
    // Puts the original lines back as one undoable edit, if they differ, and then opens the text
    // editor on that cue. Without a current row or a cut cue, nothing happens.
    connect(m_restore, &QPushButton::clicked, this, [this] {
        const int row = currentCue();
        const auto* original =
            row >= 0 ? m_vm.originalLinesOfCut(static_cast<std::size_t>(row)) : nullptr;
        if (original == nullptr) {
            return;
        }
        const Subtitle& before = m_vm.outputCues()[static_cast<std::size_t>(row)];
        Subtitle after = before;
        after.lines = *original;
        if (!(after == before)) {
            m_undo->push(new EditCueCommand(m_vm, row, before, after));
        }
        m_table->setCurrentIndex(m_model->index(row, CueTableModel::textColumn));
        m_table->edit(m_table->currentIndex());
    });
}

int CueTablePane::currentCue() const {
    const QModelIndex current = m_table->currentIndex();
    // -1 when no cell is current, as on an empty table.
    return current.isValid() ? current.row() : -1;
}

// Rows out of range are ignored. The text cell becomes current and is scrolled to the middle of
// the view.
void CueTablePane::selectCue(int row) {
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    const QModelIndex target = m_model->index(row, CueTableModel::textColumn);
    m_table->setCurrentIndex(target);
    m_table->scrollTo(target, QAbstractItemView::PositionAtCenter);
}

// Unlike the tooltip, the strip joins the original lines with spaces, so they fit on one wrapping
// label.
void CueTablePane::updateCutStrip() {
    const int row = currentCue();
    const auto* original =
        row >= 0 ? m_vm.originalLinesOfCut(static_cast<std::size_t>(row)) : nullptr;
    if (original == nullptr) {
        m_cutStrip->hide();
        return;
    }
    QStringList lines;
    for (const std::string& line : *original) {
        lines << toQString(line);
    }
    m_cutText->setText(QStringLiteral("Cut to fit. Full text: ") + lines.join(QLatin1Char(' ')));
    m_cutStrip->show();
}

} // namespace subrook
