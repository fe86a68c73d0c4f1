#include "app/text_view.h"
#include "app_test_support.h"

#include <QScrollBar>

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

} // namespace
} // namespace subrook::test
