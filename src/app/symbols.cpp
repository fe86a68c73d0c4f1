/*
 * Maps each Symbol to a design name, two icon-theme names and a widget-style fallback in one
 * constant table, and builds icons and labels from that table. Every lookup goes through entry(),
 * which scans the table. symbolIcon tries the theme names in order and otherwise uses the style's
 * standard icon. The tinted overload and symbolLabel pass that plain icon through tinted(), which
 * repaints each visible pixel in the given colour or in white. symbolLabel also stamps the label
 * with the symbol's name and colour through tagSymbol.
 */
#include "app/symbols.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QWidget>
#include <array>

namespace subrook {
namespace {

// One table row: the enum value it serves, the name stored by tagSymbol, the theme names, and the
// style pixmap used when neither theme name resolves.
struct SymbolEntry {
    Symbol symbol;
    const char* designName;
    /// Freedesktop icon-theme names, tried in order.
    std::array<const char*, 2> themeNames;
    QStyle::StandardPixmap fallback;
};

// The one mapping from the design's symbols to the desktop's icons.
constexpr std::array kSymbols{
    SymbolEntry{
        Symbol::envelope, "envelope", {"mail-message-new", "mail-send"}, QStyle::SP_FileIcon},
    SymbolEntry{Symbol::infoCircle,
                "info.circle",
                {"dialog-information", "help-about"},
                QStyle::SP_MessageBoxInformation},
    SymbolEntry{Symbol::exclamationTriangleFill,
                "exclamationmark.triangle.fill",
                {"dialog-warning", "emblem-important"},
                QStyle::SP_MessageBoxWarning},
    SymbolEntry{Symbol::exclamationTriangle,
                "exclamationmark.triangle",
                {"dialog-warning", "emblem-important"},
                QStyle::SP_MessageBoxWarning},
    SymbolEntry{Symbol::exclamationCircleFill,
                "exclamationmark.circle.fill",
                {"emblem-important", "dialog-information"},
                QStyle::SP_MessageBoxInformation},
    SymbolEntry{Symbol::xmarkCircleFill,
                "xmark.circle.fill",
                {"dialog-error", "process-stop"},
                QStyle::SP_MessageBoxCritical},
    SymbolEntry{Symbol::arrowRight,
                "arrow.right",
                {"go-next", "media-playback-start"},
                QStyle::SP_ArrowForward},
    SymbolEntry{
        Symbol::filmStack, "film.stack", {"video-x-generic", "folder-videos"}, QStyle::SP_DirIcon},
    SymbolEntry{Symbol::appMark,
                "arrow.triangle.2.circlepath.circle.fill",
                {"view-refresh", "system-software-update"},
                QStyle::SP_BrowserReload},
};

// A linear search over the table. A Symbol without a row trips the assertion in debug builds;
// otherwise it yields the first row, envelope.
const SymbolEntry& entry(Symbol symbol) {
    for (const auto& e : kSymbols) {
        if (e.symbol == symbol) {
            return e;
        }
    }
    Q_ASSERT_X(false, "symbols", "every Symbol has a table entry");
    return kSymbols.front();
}

// Recolours an icon the way a tinted symbol looks: its coloured body takes `color`, while its
// neutral parts (the white or black mark inside a badge) turn white, so the mark stays readable.
QPixmap tinted(const QIcon& icon, const QColor& color, int size, qreal dpr) {
    // The pixmap is requested at the logical size and the given ratio. A null pixmap means the
    // icon has nothing to draw, and it is returned as it is.
    const QPixmap source = icon.pixmap(QSize(size, size), dpr);
    if (source.isNull()) {
        return source;
    }
    // Non-premultiplied ARGB32 keeps the colour channels independent of alpha, so each scan line
    // can be read and rewritten as plain QRgb words.
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            if (alpha == 0) {
                continue;
            }
            const QColor pixel = QColor::fromRgb(line[x]);
            // Saturation below 0.25 counts as neutral. White, black and grays have saturation 0,
            // so a white mark inside a red badge stays white while the badge takes `color`.
            const bool neutral = pixel.hslSaturationF() < 0.25f;
            const QColor target = neutral ? QColor(Qt::white) : color;
            // The pixel keeps its own alpha, scaled by the target's alpha: alpha 200 tinted with a
            // colour of alpha 128 gives 200*128/255 = 100 after integer division.
            line[x] =
                qRgba(target.red(), target.green(), target.blue(), alpha * target.alpha() / 255);
        }
    }
    QPixmap result = QPixmap::fromImage(image);
    // fromImage yields ratio 1. Restoring the source ratio keeps a 2x pixmap drawn at the logical
    // size instead of twice as large.
    result.setDevicePixelRatio(source.devicePixelRatio());
    return result;
}

} // namespace

QString symbolName(Symbol symbol) {
    return QString::fromLatin1(entry(symbol).designName);
}

QIcon symbolIcon(Symbol symbol) {
    const SymbolEntry& e = entry(symbol);
    // The first theme name that QIcon::fromTheme resolves wins.
    for (const char* name : e.themeNames) {
        QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
        if (!icon.isNull()) {
            return icon;
        }
    }
    return QApplication::style()->standardIcon(e.fallback);
}

QIcon symbolIcon(Symbol symbol, const QColor& color, int size) {
    const QIcon plain = symbolIcon(symbol);
    QIcon result;
    // Variants at ratio 1 and 2 give sharp output on standard and double-density screens. A null
    // variant is skipped, and if both are null the icon stays empty.
    for (const qreal dpr : {1.0, 2.0}) {
        const QPixmap pixmap = tinted(plain, color, size, dpr);
        if (!pixmap.isNull()) {
            result.addPixmap(pixmap);
        }
    }
    return result;
}

QLabel* symbolLabel(Symbol symbol, int size, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Without a parent there is no widget to ask, so the application-wide ratio is used for the
    // single tinted pixmap.
    const qreal dpr = parent ? parent->devicePixelRatioF() : qApp->devicePixelRatio();
    label->setPixmap(tinted(symbolIcon(symbol), color, size, dpr));
    // The label is fixed at the logical size, so it reserves size×size whatever the pixmap's
    // device pixels are.
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    tagSymbol(label, symbol, color);
    return label;
}

void tagSymbol(QWidget* widget, Symbol symbol, const QColor& color) {
    widget->setProperty("symbol", symbolName(symbol));
    widget->setProperty("symbolColor", color);
}

} // namespace subrook
