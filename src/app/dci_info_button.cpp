/*
 * Shows a small information button that opens and closes a popup table of DCI formats, each with
 * its resolution and characters-per-line limit, plus the reflow rule. The popup frame is built on
 * the first open and then reused; each open re-measures it and places it below the button, held
 * inside the window and then the screen. Opening emits showPopoverChanged(true) directly. Every
 * close, whichever way it happens, reaches the button as a Hide event through the event filter
 * installed on the frame, and that filter emits showPopoverChanged(false). The table's texts come
 * from rows(), and the labels all come from the cell helper.
 */
#include "app/dci_info_button.h"

#include "app/style.h"
#include "app/symbols.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace subrook {
namespace {

// Makes one table label. A color of nullopt keeps the palette's text color, and a width of 0
// leaves the width free; the CPL column and the wrapped rule use 0, so they can take whatever room
// is left.
QLabel* cell(const QString& text, const QFont& font, std::optional<QColor> color, int width,
             QWidget* parent, const QString& name) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Plain text keeps the runs of spaces that line up the resolutions.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    if (color) {
        style::setTextColor(label, *color);
    }
    if (width > 0) {
        label->setFixedWidth(width);
    }
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

// A function-local static is built once, on the first call, and then returned by reference, so
// every caller sees the same three rows. The order of the entries is the order in which
// buildPopover lays out the lines.
const std::array<DCIInfoButton::Row, 3>& DCIInfoButton::rows() {
    static const std::array<Row, 3> kRows{{
        {QStringLiteral("DCI Full"), QStringLiteral("2048 × 1080  (1.90:1)"),
         QStringLiteral("52 CPL")},
        {QStringLiteral("DCI Flat"), QStringLiteral("1998 × 1080  (1.85:1)"),
         QStringLiteral("42 CPL")},
        {QStringLiteral("DCI Scope"), QStringLiteral("2048 × 858   (2.39:1)"),
         QStringLiteral("48 CPL")},
    }};
    return kRows;
}

DCIInfoButton::DCIInfoButton(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("dciInfoButton"));
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    const QColor secondary = style::secondaryText(palette());
    setIcon(symbolIcon(Symbol::infoCircle, secondary, 16));
    tagSymbol(this, Symbol::infoCircle, secondary);
    setToolTip(QStringLiteral("DCI Characters Per Line"));
    // Each click flips the current state. Because of WA_NoMouseReplay on the popup, a click on the
    // button while the popup is open only closes it, and this handler then sees a closed popover.
    connect(this, &QToolButton::clicked, this, [this] { setShowPopover(!showPopover()); });
}

void DCIInfoButton::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    // Only the focused state gets the extra ring; otherwise the base painting is left as it is.
    if (!hasFocus()) {
        return;
    }
    // A borderless button draws no focus frame of its own: the ring of the other controls.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    // The rectangle is inset by 1 px so that the 2 px pen is not clipped at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
}

bool DCIInfoButton::showPopover() const {
    // A popover that has been built but is now hidden counts as closed.
    return m_popover != nullptr && m_popover->isVisible();
}

void DCIInfoButton::setShowPopover(bool show) {
    // Asking for the state it already has does nothing and emits nothing, so the signal fires only
    // on real changes.
    if (show == showPopover()) {
        return;
    }
    if (!show) {
        // This line is reached only when showPopover() was true, so m_popover is not null here.
        m_popover->hide(); // the event filter reports the change
        return;
    }
    if (m_popover == nullptr) {
        // The frame is a child of the button and stays after it is hidden; later opens reuse it.
        m_popover = buildPopover();
    }
    // The width is fixed at 400, but the height depends on the content, so the size is settled
    // before the width is read for placement.
    m_popover->adjustSize();
    // Below the button, centred on it, but kept within the window and the screen: the button
    // sits at the window's right edge.
    QPoint topLeft = mapToGlobal(QPoint(width() / 2 - m_popover->width() / 2, height()));
    const QRect windowArea = window()->frameGeometry();
    // The first clamp keeps the right edge inside the window: with frameGeometry().right() = 999,
    // the largest allowed left edge is 1000 − 400 = 600.
    topLeft.setX(std::min(topLeft.x(), windowArea.right() + 1 - m_popover->width()));
    // This runs after the right-edge clamp, so when the window is narrower than the popup, the
    // window's left edge wins.
    topLeft.setX(std::max(topLeft.x(), windowArea.left()));
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // The screen clamp comes last, so the screen's available area overrides the window bounds.
        // In qBound the lower bound is the area's left edge and the upper bound is the area's
        // right edge minus the width.
        topLeft.setX(qBound(area.left(), topLeft.x(), area.right() + 1 - m_popover->width()));
    }
    m_popover->move(topLeft);
    m_popover->show();
    // Only opening emits from here; the closed state is reported by eventFilter.
    emit showPopoverChanged(true);
}

bool DCIInfoButton::eventFilter(QObject* watched, QEvent* event) {
    // A popup also closes itself on a click outside it; the button follows.
    if (watched == m_popover && event->type() == QEvent::Hide) {
        emit showPopoverChanged(false);
    }
    // The base result is passed on, so the event is never swallowed here.
    return QToolButton::eventFilter(watched, event);
}

QFrame* DCIInfoButton::buildPopover() {
    // As a Qt::Popup the frame is its own top-level window that closes on an outside click.
    // Because its parent is the button, the frame is deleted together with the button.
    auto* popover = new QFrame(this, Qt::Popup);
    popover->setObjectName(QStringLiteral("dciPopover"));
    popover->setFrameShape(QFrame::StyledPanel);
    // A click on the button while open should only close the popover, not reopen it.
    popover->setAttribute(Qt::WA_NoMouseReplay);
    popover->setFixedWidth(400);
    // This installs the filter that turns the frame's Hide events into showPopoverChanged(false).
    popover->installEventFilter(this);

    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);

    QFont title = style::font(style::TextStyle::title3, font());
    title.setBold(true);
    layout->addWidget(cell(QStringLiteral("DCI Characters Per Line"), title, std::nullopt, 0,
                           popover, QStringLiteral("dciPopoverTitle")));
    layout->addWidget(style::horizontalDivider(popover));

    const QFont callout = style::font(style::TextStyle::callout, font());
    QFont calloutBold = callout;
    calloutBold.setBold(true);
    QFont mono = style::monospaced(style::TextStyle::callout, font());
    mono.setBold(true);
    const QColor secondary = style::secondaryText(palette());

    auto* table = new QWidget(popover);
    table->setObjectName(QStringLiteral("dciTable"));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(8);
    // The fixed widths of 100 and 200 keep the header and data columns aligned. The third column
    // gets no fixed width and stretches instead.
    grid->addWidget(cell(QStringLiteral("Format"), calloutBold, secondary, 100, table,
                         QStringLiteral("dciHeaderFormat")),
                    0, 0);
    grid->addWidget(cell(QStringLiteral("Resolution"), calloutBold, secondary, 200, table,
                         QStringLiteral("dciHeaderResolution")),
                    0, 1);
    grid->addWidget(cell(QStringLiteral("CPL"), calloutBold, secondary, 0, table,
                         QStringLiteral("dciHeaderCpl")),
                    0, 2);
    // The divider spans all three columns in grid row 1.
    grid->addWidget(style::horizontalDivider(table), 1, 0, 1, 3);
    // Grid row 0 holds the headers and row 1 the divider, so the data lines start at 2. The three
    // rows fill grid rows 2 to 4.
    int line = 2;
    for (const Row& row : rows()) {
        grid->addWidget(
            cell(row.format, callout, std::nullopt, 100, table, QStringLiteral("dciFormat")), line,
            0);
        grid->addWidget(
            cell(row.resolution, callout, secondary, 200, table, QStringLiteral("dciResolution")),
            line, 1);
        // The CPL figures use a bold monospaced font, so the digits line up from row to row.
        grid->addWidget(cell(row.cpl, mono, std::nullopt, 0, table, QStringLiteral("dciCpl")), line,
                        2);
        ++line;
    }
    // The CPL column takes any width the fixed 400 px popup has left over.
    grid->setColumnStretch(2, 1);
    layout->addWidget(table);
    layout->addWidget(style::horizontalDivider(popover));

    auto* rule = cell(QStringLiteral("Subtitles are reflowed to max 2 lines, the bottom line is "
                                     "always kept longer, at least 2 words are moved to the "
                                     "bottom line."),
                      callout, secondary, 0, popover, QStringLiteral("dciRule"));
    // Word wrap lets the long sentence break inside the fixed popup width, because cell() gave
    // this label no width of its own.
    rule->setWordWrap(true);
    layout->addWidget(rule);
    return popover;
}

} // namespace subrook
