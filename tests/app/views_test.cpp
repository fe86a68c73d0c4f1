/*
 * Tests the warnings sheet and the DCI info button through their public accessors and their
 * children looked up by object name. A WarningsView built from a list of QCWarning values exposes
 * a WarningsModel, and the first test reads each row's roles: the critical flag, the "#n" text,
 * the message, the colours, the symbol name and the row id. The next tests grab the shown list and
 * count exact-colour pixels, check the header labels and sizes, and check that 20000 warnings stay
 * model rows rather than widgets. The last test clicks a DCIInfoButton to open and close its
 * popover, reads the popover's table labels, and checks that closing the frame directly clears
 * showPopover.
 */
#include "app/dci_info_button.h"
#include "app/style.h"
#include "app/warnings_view.h"
#include "app_test_support.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <set>

namespace subrook::test {
namespace {

// Exactly one message starts with "CRITICAL"; the others use other capitals or a leading space,
// and the last two are identical on purpose.
std::vector<QCWarning> sampleWarnings() {
    return {
        QCWarning(12, "CRITICAL: Text truncated — could not fit within 42 CPL in 2 lines. Manual "
                      "edit required."),
        QCWarning(7, "Duration < 0.5 s — extended"),
        QCWarning(1234, "Critical in other capitals"),
        QCWarning(3, " CRITICAL with a space before"),
        QCWarning(5, "Start shifted to clear overlap with #4"),
        QCWarning(5, "Start shifted to clear overlap with #4"),
    };
}

// How many pixels of the grabbed widget have exactly this colour.
int pixelsOf(QWidget& widget, const QColor& color) {
    // Converting to RGB32 gives one pixel format to compare against; the match below is exact, so
    // blended edge pixels of another shade are not counted.
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += QColor(image.pixel(x, y)) == color ? 1 : 0;
        }
    }
    return count;
}

// Criticality must come from the message beginning with exactly "CRITICAL", so "Critical …" at
// #1234 and " CRITICAL…" at #3 stay ordinary.
TEST(WarningsViewTest, CriticalOnlyByTheExactPrefix) {
    WarningsView sheet(sampleWarnings());
    const WarningsModel& model = *sheet.model();
    ASSERT_EQ(model.rowCount(), 6);
    // Non-critical rows must use the sheet's own window text colour, read here from its palette
    // rather than fixed.
    const QColor primary = sheet.palette().color(QPalette::WindowText);
    struct Expected {
        bool critical;
        const char* number;
    };
    const Expected expected[] = {{true, "#12"}, {false, "#7"}, {false, "#1234"},
                                 {false, "#3"}, {false, "#5"}, {false, "#5"}};
    std::set<QString> ids;
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        const QModelIndex index = model.index(row);
        EXPECT_EQ(index.data(WarningsModel::CriticalRole).toBool(), expected[row].critical);
        // The index text is "#" followed by the warning's number, e.g. 1234 gives "#1234".
        EXPECT_EQ(index.data(WarningsModel::IndexTextRole).toString(), expected[row].number);
        EXPECT_EQ(index.data(Qt::DisplayRole).toString().toStdString(),
                  sampleWarnings()[static_cast<std::size_t>(row)].message());
        EXPECT_EQ(index.data(Qt::ForegroundRole).value<QColor>(),
                  expected[row].critical ? style::red() : primary);
        EXPECT_EQ(index.data(WarningsModel::SymbolRole).toString(),
                  expected[row].critical ? "xmark.circle.fill" : "exclamationmark.circle.fill");
        EXPECT_EQ(index.data(WarningsModel::SymbolColorRole).value<QColor>(),
                  expected[row].critical ? style::red() : style::blue());
        // Collected into a set, so a repeated id would shrink the count checked after the loop.
        ids.insert(index.data(WarningsModel::IdRole).toString());
    }
    EXPECT_EQ(ids.size(), 6u); // the two identical warnings are still two rows
}

// An ordinary row shows blue (its symbol colour) and no red; a critical row uses red for both text
// and symbol, so no blue appears at all.
TEST(WarningsViewTest, SheetPaintsRedOnlyForCriticalRows) {
    const QColor red = style::red();
    const QColor blue = style::blue();
    WarningsView ordinary({QCWarning(7, "Duration < 0.5 s — extended")});
    ordinary.resize(420, 300);
    ordinary.show();
    EXPECT_EQ(pixelsOf(*ordinary.list(), red), 0);
    EXPECT_GT(pixelsOf(*ordinary.list(), blue), 0);

    WarningsView critical({QCWarning(2, "CRITICAL: Overlap with #1 too tight — trimmed previous")});
    critical.resize(420, 300);
    critical.show();
    EXPECT_GT(pixelsOf(*critical.list(), red), 0);
    EXPECT_EQ(pixelsOf(*critical.list(), blue), 0);
}

TEST(WarningsViewTest, HeaderAndSize) {
    WarningsView sheet(sampleWarnings());
    EXPECT_EQ(child<QLabel>(&sheet, "warningsTitle").text(), "QC Report");
    EXPECT_EQ(child<QPushButton>(&sheet, "warningsCloseButton").text(), "Close");
    EXPECT_EQ(sheet.minimumSize(), QSize(420, 300));
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
}

// 20000 rows alongside fewer than 50 child widgets shows the list draws its rows from the model
// instead of creating a widget for each warning.
TEST(WarningsViewTest, LongListsStayAModelNotWidgets) {
    std::vector<QCWarning> many;
    for (int i = 0; i < 20000; ++i) {
        many.emplace_back(i, "Duration < 0.5 s — extended");
    }
    WarningsView sheet(std::move(many));
    sheet.resize(420, 300);
    sheet.show();
    EXPECT_EQ(sheet.model()->rowCount(), 20000);
    EXPECT_LT(sheet.findChildren<QWidget*>().size(), 50);
}

TEST(DCIInfoButtonTest, TogglesAPopoverWithTheFixedTable) {
    QWidget window;
    window.resize(400, 200);
    auto* button = new DCIInfoButton(&window);
    button->move(20, 20);
    window.show();
    EXPECT_EQ(button->property("symbol"), "info.circle");
    EXPECT_TRUE(button->autoRaise());
    EXPECT_FALSE(button->showPopover());

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->showPopover());
    QFrame* popover = button->popover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    // Comparing the popover's y() with the button's bottom edge mapped to global coordinates
    // treats the popover's position as a screen position below the button.
    EXPECT_EQ(popover->width(), 400);
    EXPECT_GE(popover->y(), button->mapToGlobal(QPoint(0, button->height())).y());

    EXPECT_EQ(child<QLabel>(popover, "dciPopoverTitle").text(), "DCI Characters Per Line");
    EXPECT_EQ(child<QLabel>(popover, "dciHeaderFormat").text(), "Format");
    EXPECT_EQ(child<QLabel>(popover, "dciHeaderFormat").width(), 100);
    EXPECT_EQ(child<QLabel>(popover, "dciHeaderResolution").text(), "Resolution");
    EXPECT_EQ(child<QLabel>(popover, "dciHeaderResolution").width(), 200);
    EXPECT_EQ(child<QLabel>(popover, "dciHeaderCpl").text(), "CPL");
    // Labels sharing one object name are collected in findChildren order, and the expected lists
    // below depend on that order matching the table rows.
    auto texts = [popover](const char* name) {
        QStringList result;
        for (const QLabel* label : popover->findChildren<QLabel*>(QString::fromLatin1(name))) {
            result << label->text();
        }
        return result;
    };
    EXPECT_EQ(texts("dciFormat"), QStringList({"DCI Full", "DCI Flat", "DCI Scope"}));
    EXPECT_EQ(texts("dciResolution"), QStringList({QStringLiteral("2048 × 1080  (1.90:1)"),
                                                   QStringLiteral("1998 × 1080  (1.85:1)"),
                                                   QStringLiteral("2048 × 858   (2.39:1)")}));
    EXPECT_EQ(texts("dciCpl"), QStringList({"52 CPL", "42 CPL", "48 CPL"}));
    const QLabel& rule = child<QLabel>(popover, "dciRule");
    EXPECT_EQ(rule.text(), "Subtitles are reflowed to max 2 lines, the bottom line is always kept "
                           "longer, at least 2 words are moved to the bottom line.");
    EXPECT_TRUE(rule.wordWrap());

    // A second click hides the popover, and a third shows it again before close() is checked.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->showPopover());
    EXPECT_FALSE(popover->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->showPopover());
    popover->close(); // as a click outside does
    EXPECT_FALSE(button->showPopover());
}

} // namespace
} // namespace subrook::test
