#include "app/text_view.h"
#include "app_test_support.h"

#include <QClipboard>
#include <QScrollBar>
#include <QTest>

namespace subrook::test {
namespace {

struct LinesCase {
    const char* text;
    std::vector<const char*> lines;
};

TEST(TextViewTest, IndexesLinesAsTheyAreShown) {
    const LinesCase cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\ntwo\n", {"one", "two"}},
        {"one\r\ntwo", {"one", "two"}},
        {"\n\nthree", {"", "", "three"}},
        {"é — ü\n", {"é — ü"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TextView view;
        view.setText(QString::fromUtf8(c.text));
        EXPECT_EQ(view.text(), QString::fromUtf8(c.text));
        ASSERT_EQ(view.lineCount(), static_cast<int>(c.lines.size()));
        for (int i = 0; i < view.lineCount(); ++i) {
            EXPECT_EQ(view.displayedLine(i),
                      QString::fromUtf8(c.lines[static_cast<std::size_t>(i)]));
        }
    }
}

TEST(TextViewTest, HugeLineIsCutWithoutSplittingACharacter) {
    TextView view;
    view.setText(QString(TextView::kMaxDrawnLineLength + 5000, 'x') + "\nnext");
    EXPECT_EQ(view.displayedLine(0).size(), TextView::kMaxDrawnLineLength + 1);
    EXPECT_TRUE(view.displayedLine(0).endsWith(QChar(0x2026)));
    EXPECT_EQ(view.displayedLine(1), "next");

    // A character outside the BMP straddling the cut is left out whole.
    const QString emoji = QString::fromUtf8("😀");
    view.setText(QString(TextView::kMaxDrawnLineLength - 1, 'x') + emoji + "tail");
    const QString shown = view.displayedLine(0);
    EXPECT_EQ(shown.size(), TextView::kMaxDrawnLineLength);
    EXPECT_FALSE(shown.at(shown.size() - 2).isHighSurrogate());
}

TEST(TextViewTest, ScrollsByLinesUpToTheLastScreenful) {
    TextView view;
    view.resize(300, 200);
    view.show();
    QString text;
    for (int i = 1; i <= 1000; ++i) {
        text += QString::number(i) + '\n';
    }
    view.setText(text);
    QScrollBar* bar = view.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 900);
    EXPECT_LT(bar->maximum(), 1000);
    bar->setValue(bar->maximum());
    EXPECT_EQ(view.firstVisibleLine(), bar->maximum());
    // A new text starts at its top again.
    view.setText(QStringLiteral("short"));
    EXPECT_EQ(view.firstVisibleLine(), 0);
    EXPECT_EQ(bar->maximum(), 0);
}

// The input pane is read-only, yet its text must be selectable and copyable: the reflow asks
// for manual edits of cut cues, and the user copies the original text to rewrite it.
TEST(TextViewTest, TextCanBeSelectedAndCopiedButNotChanged) {
    const QString text = QStringLiteral("1\n00:00:01,000 --> 00:00:03,000\nÉcoute et regarde\n");
    TextView view;
    view.resize(500, 300);
    view.setText(text);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QWidget* area = view.viewport();
    QApplication::clipboard()->clear();

    // A drag across the third line selects what it passes over.
    const int lineHeight = QFontMetrics(view.font()).lineSpacing();
    const int y = 8 + lineHeight * 2 + lineHeight / 2;
    const int charWidth = QFontMetrics(view.font()).horizontalAdvance(QLatin1Char('x'));
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(8 + 1, y));
    QTest::mouseMove(area, QPoint(8 + charWidth * 6 + 1, y));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(8 + charWidth * 6 + 1, y));
    EXPECT_EQ(view.selectedText(), QStringLiteral("Écoute"));
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Écoute"));

    // Shift+click on the first line extends it backwards from where it started.
    QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, QPoint(8 + 1, 8 + lineHeight / 2));
    EXPECT_EQ(view.selectionStart(), 0);
    EXPECT_EQ(view.selectionEnd(), text.indexOf(QStringLiteral("Écoute")));

    // A double-click takes a whole timestamp.
    QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(8 + charWidth * 3, 8 + lineHeight + 4));
    EXPECT_EQ(view.selectedText(), QStringLiteral("00:00:01,000"));

    // From the keyboard: Shift+Down takes whole lines from the top of the pane.
    view.setSelection(0, 0);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("1\n00:00:01,000 --> 00:00:03,000\n"));
    QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), QStringLiteral("1\n"));
    QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), text);

    // Ctrl+A, Ctrl+C: all of it, exactly.
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), text);

    // Typing changes nothing; a new text drops the old selection.
    QTest::keyClicks(&view, "xyz");
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(view.text(), text);
    view.setText(QStringLiteral("other"));
    EXPECT_TRUE(view.selectedText().isEmpty());
}

} // namespace
} // namespace subrook::test
