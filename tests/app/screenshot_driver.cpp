// Drives the real window over the example files and saves pictures of its states, for
// scripts/screenshots. Not a test: it asserts nothing, it only shows.

#include "app/content_view.h"
#include "app/dci_info_button.h"
#include "app/fcpxml_extractor_view.h"
#include "app/qt_convert.h"
#include "app/srt_corrector_view.h"
#include "app/vantrel_app.h"
#include "workflows/file_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextStream>
#include <memory>
#include <vector>

namespace {

using subrook::AppWindow;
using subrook::ScriptedFileDialogs;

// Lets the X server draw what was shown, then returns.
void letItPaint() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(60);
    }
}

// The screen area of `window` (frame included), so sheets and popups over it are in the picture.
bool saveScreen(const QWidget& window, const QString& path, int extraHeight = 0) {
    letItPaint();
    QRect area = window.frameGeometry();
    area.setHeight(area.height() + extraHeight);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(),
                                                                      area.width(), area.height());
    const bool ok = shot.save(path);
    QTextStream(stdout) << (ok ? "saved " : "FAILED ") << path << '\n';
    return ok;
}

template <typename T> T& find(const QObject* root, const char* name) {
    T* found = root->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        QTextStream(stderr) << "no widget named " << name << '\n';
        std::exit(2);
    }
    return *found;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Subrook"));
    const QStringList args = QApplication::arguments();
    if (args.size() != 3) {
        QTextStream(stderr) << "usage: subrook_screenshots EXAMPLES_DIR OUTPUT_DIR\n";
        return 2;
    }
    const QDir examples(args[1]);
    const QDir out(args[2]);
    QDir().mkpath(out.path());

    std::vector<ScriptedFileDialogs*> dialogs;
    subrook::VantrelApp app([&dialogs](QWidget*) {
        auto scripted = std::make_unique<ScriptedFileDialogs>();
        dialogs.push_back(scripted.get());
        return scripted;
    });
    app.start({});
    AppWindow* window = app.windows().front();
    window->move(40, 30);
    window->resize(1120, 780);
    if (!QTest::qWaitForWindowExposed(window)) {
        QTextStream(stderr) << "the window was never shown\n";
        return 1;
    }
    subrook::ContentView* content = window->content();
    bool ok = saveScreen(*window, out.filePath(QStringLiteral("0-new-window.png")));

    // Correct SRT: open the legacy example, reflow for DCI Flat, run.
    dialogs.front()->queueAnswer(
        subrook::toPath(examples.filePath(QStringLiteral("malformed_legacy_windows-1252.srt"))));
    QTest::mouseClick(&find<QPushButton>(content, "openSrtButton"), Qt::LeftButton);
    find<QComboBox>(content, "dciPicker").setCurrentIndex(2);
    QTest::mouseClick(&find<QPushButton>(content, "processButton"), Qt::LeftButton);
    ok &= saveScreen(*window, out.filePath(QStringLiteral("1-correct-srt.png")));

    QTest::mouseClick(&find<QPushButton>(content, "warningCountButton"), Qt::LeftButton);
    ok &= saveScreen(*window, out.filePath(QStringLiteral("2-qc-report.png")));
    content->setShowWarnings(false);

    auto& info = find<subrook::DCIInfoButton>(content, "dciInfoButton");
    QTest::mouseClick(&info, Qt::LeftButton);
    ok &= saveScreen(*window, out.filePath(QStringLiteral("3-dci-popover.png")));
    info.setShowPopover(false);

    QTest::mouseClick(&find<QPushButton>(content, "aboutButton"), Qt::LeftButton);
    ok &= saveScreen(*window, out.filePath(QStringLiteral("4-about.png")));
    content->setShowAbout(false);

    // Extract from FCPXML: open the event export.
    content->setSelectedTab(1);
    dialogs.front()->queueAnswer(
        subrook::toPath(examples.filePath(QStringLiteral("event_export.fcpxml"))));
    QTest::mouseClick(&find<QPushButton>(content->extractorView(), "openFcpxmlButton"),
                      Qt::LeftButton);
    ok &= saveScreen(*window, out.filePath(QStringLiteral("5-extract-fcpxml.png")));

    window->close();
    return ok ? 0 : 1;
}
