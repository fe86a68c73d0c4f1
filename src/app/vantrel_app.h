#pragma once

#include "workflows/file_dialogs.h"

#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;

namespace subrook {

class ContentView;
class VantrelApp;

/// One window of the program: a small File menu over a `ContentView` with its own state.
class AppWindow : public QMainWindow {
    Q_OBJECT
public:
    /// `dialogsFactory` makes the window's panels; without one they are Qt file dialogs.
    AppWindow(VantrelApp& app,
              const std::function<std::unique_ptr<FileDialogs>(QWidget*)>& dialogsFactory);
    ~AppWindow() override;

    ContentView* content() const { return m_content; }
    QAction* newWindowAction() const { return m_newWindow; }
    QAction* closeWindowAction() const { return m_closeWindow; }
    QAction* quitAction() const { return m_quit; }

private:
    std::unique_ptr<FileDialogs> m_dialogs;
    ContentView* m_content;
    QAction* m_newWindow;
    QAction* m_closeWindow;
    QAction* m_quit;
};

/// The application: opens one window at launch and another on every New Window, each with its
/// own state. It keeps no state of its own beyond the list of open windows.
class VantrelApp : public QObject {
    Q_OBJECT
public:
    /// Makes the panels of a new window; by default Qt file dialogs modal to that window.
    using DialogsFactory = std::function<std::unique_ptr<FileDialogs>(QWidget* window)>;

    explicit VantrelApp(DialogsFactory dialogsFactory = {}, QObject* parent = nullptr);

    /// Opens the windows for a launch with these arguments (the program name excluded): one
    /// window per document named (.srt, .fcpxml, .fcpxmld), or one empty window. Arguments that
    /// name no such document are reported in `rejected`.
    void start(const QStringList& documents, QStringList* rejected = nullptr);

    /// Opens, shows and returns a new window with a fresh state.
    AppWindow* newWindow();
    /// The open windows, oldest first.
    QList<AppWindow*> windows() const;
    /// Closes every window, which ends the program.
    void quit();

private:
    DialogsFactory m_dialogsFactory;
    QList<QPointer<AppWindow>> m_windows;
};

} // namespace subrook
