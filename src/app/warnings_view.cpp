/*
 * Shows the QC findings in a window-modal dialog: a header with a title and a Close button above a
 * list view fed by WarningsModel and drawn by WarningRowDelegate. WarningsModel turns each
 * QCWarning into item roles: the message for display and tool tip, red text and a cross icon for
 * critical findings, a blue exclamation icon otherwise, a "#n" cue label, and extra roles for
 * criticality, symbol name, symbol colour and id. A finding counts as critical when its message
 * starts with CRITICAL. The delegate lays each row out as icon, right-aligned number column and
 * word-wrapped message, and measures in sizeHint with the same padding, symbol size and column
 * widths it paints with.
 */
#include "app/warnings_view.h"

#include "app/qt_convert.h"
#include "app/style.h"
#include "app/symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>
#include <utility>

namespace subrook {
namespace {

// This is the fixed pixel width of the number column, independent of how long the label is.
constexpr int kNumberWidth = 44;
constexpr int kGap = 8;
// This space below each row is added in sizeHint and trimmed off the painted rect, so it stays
// blank.
constexpr int kRowSpacing = 4;

// Paints one row: symbol, right-aligned cue number, wrapped message, all aligned at the top.
class WarningRowDelegate : public QStyledItemDelegate {
public:
    // The delegate is parented to the view and keeps a raw pointer to it for the viewport width
    // and the style.
    WarningRowDelegate(QListView* view, QFont caption, QFont mono, QColor secondary)
        : QStyledItemDelegate(view), m_view(view), m_caption(std::move(caption)),
          m_mono(std::move(mono)), m_secondary(std::move(secondary)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const Geometry g = geometry(option.rect.width());
        // option.rect includes the trailing kRowSpacing from sizeHint; trimming it keeps the
        // content within the measured height.
        const QRect row = option.rect.adjusted(g.padding, 0, -g.padding, -kRowSpacing);
        painter->save();
        const QIcon symbol = index.data(Qt::DecorationRole).value<QIcon>();
        // The icon is a square as tall as one caption line.
        symbol.paint(painter, QRect(row.left(), row.top(), g.symbol, g.symbol));

        painter->setFont(m_mono);
        painter->setPen(m_secondary);
        // The number column starts after the symbol and one gap. With a 16-pixel line it spans
        // left+24 to left+67.
        const QRect number(row.left() + g.symbol + kGap, row.top(), kNumberWidth, row.height());
        painter->drawText(number, Qt::AlignRight | Qt::AlignTop,
                          index.data(WarningsModel::IndexTextRole).toString());

        painter->setFont(m_caption);
        painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
        // The message starts one gap past the number column's last pixel, at left+76 in the
        // example above.
        const int left = number.right() + 1 + kGap;
        const QRect message(left, row.top(), row.right() + 1 - left, row.height());
        painter->drawText(message, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        // The width comes from the viewport, not from the option, because each row spans the
        // viewport.
        const int width = m_view->viewport()->width();
        const Geometry g = geometry(width);
        // Example: a 400-pixel viewport with 12-pixel padding and a 16-pixel symbol gives
        // 400−24−16−44−16 = 300; the width never drops below 40.
        const int messageWidth =
            std::max(40, width - 2 * g.padding - g.symbol - kNumberWidth - 2 * kGap);
        // A bounding box 2^20 pixels tall lets the wrapped text grow as far down as it needs; only
        // the resulting height is used.
        const QRect text = QFontMetrics(m_caption).boundingRect(
            QRect(0, 0, messageWidth, 1 << 20), Qt::AlignLeft | Qt::TextWordWrap,
            index.data(Qt::DisplayRole).toString());
        // A row is at least as tall as the icon and one number line, even for a short message.
        const int height = std::max({text.height(), g.symbol, QFontMetrics(m_mono).height()});
        return {width, height + kRowSpacing};
    }

private:
    struct Geometry {
        int padding;
        int symbol;
    };
    // The width argument is unused: padding comes from the style's left layout margin, and the
    // symbol size from the caption font's line height.
    Geometry geometry(int) const {
        return {m_view->style()->pixelMetric(QStyle::PM_LayoutLeftMargin),
                QFontMetrics(m_caption).height()};
    }

    QListView* m_view;
    QFont m_caption;
    QFont m_mono;
    QColor m_secondary;
};

} // namespace

WarningsModel::WarningsModel(std::vector<QCWarning> warnings, QColor primaryText, QObject* parent)
    : QAbstractListModel(parent), m_warnings(std::move(warnings)),
      m_primaryText(std::move(primaryText)) {}

int WarningsModel::rowCount(const QModelIndex& parent) const {
    // The model is a flat list: only the invalid root index has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_warnings.size());
}

QVariant WarningsModel::data(const QModelIndex& index, int role) const {
    // Invalid or out-of-range indexes get an empty QVariant.
    if (!index.isValid() || index.row() < 0 ||
        static_cast<std::size_t>(index.row()) >= m_warnings.size()) {
        return {};
    }
    const QCWarning& warning = m_warnings[static_cast<std::size_t>(index.row())];
    const bool critical = WarningsView::isCritical(warning);
    const Symbol symbol = critical ? Symbol::xmarkCircleFill : Symbol::exclamationCircleFill;
    const QColor symbolColor = critical ? style::red() : style::blue();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return toQString(warning.message());
    case Qt::ForegroundRole:
        return critical ? style::red() : m_primaryText;
    case Qt::DecorationRole: {
        // Two icons serve every row; make each once.
        static const QIcon cross = symbolIcon(Symbol::xmarkCircleFill, style::red(), 32);
        static const QIcon exclamation =
            symbolIcon(Symbol::exclamationCircleFill, style::blue(), 32);
        return critical ? cross : exclamation;
    }
    case IndexTextRole:
        // Example: a warning for cue 12 shows "#12".
        return QStringLiteral("#%1").arg(warning.index());
    case CriticalRole:
        return critical;
    case SymbolRole:
        return symbolName(symbol);
    case SymbolColorRole:
        return symbolColor;
    case IdRole:
        return toQString(toString(warning.id()));
    default:
        return {};
    }
}

bool WarningsView::isCritical(const QCWarning& warning) {
    // Criticality comes from the message text, not from the warning id.
    return std::string_view(warning.message()).starts_with("CRITICAL");
}

WarningsView::WarningsView(std::vector<QCWarning> warnings, QWidget* parent)
    : QDialog(parent),
      m_model(new WarningsModel(std::move(warnings), palette().color(QPalette::WindowText), this)),
      m_list(new QListView(this)) {
    setObjectName(QStringLiteral("warningsView"));
    setWindowTitle(QStringLiteral("QC Report"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(420, 300);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The header uses the same margin metric as the delegate's rows, so the header and the list
    // text line up.
    const int padding = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    auto* header = new QHBoxLayout();
    header->setContentsMargins(padding, padding, padding, padding);
    auto* title = new QLabel(QStringLiteral("QC Report"), this);
    title->setObjectName(QStringLiteral("warningsTitle"));
    style::setTextStyle(title, style::TextStyle::headline);
    header->addWidget(title);
    header->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("warningsCloseButton"));
    // Close does not become the default button when it takes focus.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(close);
    layout->addLayout(header);
    layout->addWidget(style::horizontalDivider(this));

    m_list->setObjectName(QStringLiteral("warningsList"));
    m_list->setFrameShape(QFrame::NoFrame);
    // The rows are for reading only: no selection, focus or editing.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // There is no horizontal bar; messages wrap to the viewport width instead.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Row heights depend on the width (messages wrap): lay out again on every resize, in
    // batches so a long list does not stall the sheet.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setLayoutMode(QListView::Batched);
    // Each row's height is asked of the delegate separately, since wrapped messages differ in
    // height.
    m_list->setUniformItemSizes(false);
    m_list->setWordWrap(true);
    m_list->setContentsMargins(0, 8, 0, 8);
    QPalette listPalette = m_list->palette();
    // The list's base is painted in the window colour, so it blends into the dialog.
    listPalette.setColor(QPalette::Base, palette().color(QPalette::Window));
    m_list->setPalette(listPalette);
    m_list->setItemDelegate(new WarningRowDelegate(
        m_list, style::font(style::TextStyle::caption, font()),
        style::monospaced(style::TextStyle::caption, font()), style::secondaryText(palette())));
    // Last, once the list is set up: each setting above would otherwise lay the rows out anew.
    m_list->setModel(m_model);
    // Stretch 1 gives all of the dialog's extra height to the list.
    layout->addWidget(m_list, 1);
}

} // namespace subrook
