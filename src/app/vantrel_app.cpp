#include "app/vantrel_app.h"

#include "app/content_view.h"
#include "app/qt_convert.h"
#include "app/qt_file_dialogs.h"
#include "workflows/fcpxml_view_model.h"
#include "workflows/srt_view_model.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <utility>

namespace subrook {

AppWindow::AppWindow(VantrelApp& app,
                     const std::function<std::unique_ptr<FileDialogs>(QWidget*)>& dialogsFactory) {
    setObjectName(QStringLiteral("appWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    if (dialogsFactory) {
        m_dialogs = dialogsFactory(this);
    }
    if (!m_dialogs) {
        m_dialogs = std::make_unique<QtFileDialogs>(this);
    }
    m_content = new ContentView(*m_dialogs, this);
    setCentralWidget(m_content);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    m_newWindow = file->addAction(QStringLiteral("New Window"));
    m_newWindow->setObjectName(QStringLiteral("newWindowAction"));
    m_newWindow->setShortcut(QKeySequence::New);
    connect(m_newWindow, &QAction::triggered, &app, [&app] { app.newWindow(); });
    m_closeWindow = file->addAction(QStringLiteral("Close Window"));
    m_closeWindow->setObjectName(QStringLiteral("closeWindowAction"));
    m_closeWindow->setShortcut(QKeySequence::Close);
    connect(m_closeWindow, &QAction::triggered, this, &QWidget::close);
    file->addSeparator();
    m_quit = file->addAction(QStringLiteral("Quit"));
    m_quit->setObjectName(QStringLiteral("quitAction"));
    m_quit->setShortcut(QKeySequence::Quit);
    m_quit->setMenuRole(QAction::QuitRole);
    connect(m_quit, &QAction::triggered, &app, [&app] { app.quit(); });
}

AppWindow::~AppWindow() {
    // The content's workflows refer to the dialogs; the content goes first.
    delete takeCentralWidget();
}

VantrelApp::VantrelApp(DialogsFactory dialogsFactory, QObject* parent)
    : QObject(parent), m_dialogsFactory(std::move(dialogsFactory)) {}

void VantrelApp::start(const QStringList& documents, QStringList* rejected) {
    bool opened = false;
    for (const QString& document : documents) {
        AppWindow* window = nullptr;
        // Only a document the window can show gets a window of its own.
        const std::filesystem::path path = toPath(document);
        if (SRTViewModel::acceptsDrop(path) || FCPXMLViewModel::acceptsDrop(path)) {
            window = newWindow();
            window->content()->openDocument(path);
            opened = true;
        } else if (rejected != nullptr) {
            rejected->append(document);
        }
    }
    if (!opened) {
        newWindow();
    }
}

AppWindow* VantrelApp::newWindow() {
    auto* window = new AppWindow(*this, m_dialogsFactory);
    m_windows.append(window);
    window->show();
    return window;
}

QList<AppWindow*> VantrelApp::windows() const {
    QList<AppWindow*> open;
    for (const auto& window : m_windows) {
        if (window) {
            open.append(window);
        }
    }
    return open;
}

void VantrelApp::quit() {
    for (AppWindow* window : windows()) {
        window->close();
    }
    QApplication::quit();
}

} // namespace subrook
