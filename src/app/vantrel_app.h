#pragma once

#include "workflows/file_dialogs.h"
#include "workflows/observers.h"

#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace subrook {

class ContentView;
class QtFileDialogs;
class VantrelApp;

/// One window of the program: the menus over a `ContentView` with its own state. The title names
/// the file and marks output not saved; closing with such output asks first.
class AppWindow : public QMainWindow {
    Q_OBJECT
public:
    /// The answer to "save the output before it goes?".
    enum class Unsaved { save, discard, cancel };
    /// Asks the user about unsaved output; by default a message box modal to the window.
    using UnsavedQuestion = std::function<Unsaved(AppWindow&)>;

    /// `dialogsFactory` makes the window's panels; without one they are Qt file dialogs.
    AppWindow(VantrelApp& app,
              const std::function<std::unique_ptr<FileDialogs>(QWidget*)>& dialogsFactory);
    ~AppWindow() override;

    ContentView* content() const { return m_content; }
    QAction* newWindowAction() const { return m_newWindow; }
    QAction* closeWindowAction() const { return m_closeWindow; }
    QAction* quitAction() const { return m_quit; }
    QAction* openAction() const { return m_open; }
    QAction* saveAction() const { return m_save; }
    QAction* saveAsAction() const { return m_saveAs; }
    QMenu* recentMenu() const { return m_recent; }

    /// Replaces the question asked before unsaved output is lost (tests answer it themselves).
    void setUnsavedQuestion(UnsavedQuestion question) { m_askUnsaved = std::move(question); }
    /// Asks whether to stop a running batch and close; true stops it. By default a message box
    /// modal to the window.
    using StopBatchQuestion = std::function<bool(AppWindow&)>;
    void setStopBatchQuestion(StopBatchQuestion question) { m_askStopBatch = std::move(question); }
    /// Keeps the window's minimum size (and its size) within the screen it is on.
    void fitToScreen();
    /// The same for a screen whose available area is `screenArea` (in device-independent
    /// pixels): on a short one the settings fold and the spacing tightens.
    void fitToArea(const QSize& screenArea);
    /// Asks about unsaved output if there is any; false when the user chose to keep it.
    bool mayDiscardOutput();

    /// The files opened most recently, newest first (kept between runs).
    static QStringList recentFiles();
    static void rememberRecentFile(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus(VantrelApp& app);
    void updateMinimumSize();
    void updateTitle();
    void updateSaveActions();
    void fillRecentMenu();
    void openRecent(const QString& path);
    void restoreSettings();
    void saveOptions() const;
    void showGuide();

    std::unique_ptr<FileDialogs> m_dialogs;
    QtFileDialogs* m_qtDialogs = nullptr; // the same object when the panels are Qt's
    ContentView* m_content;
    QSize m_available; // the screen's room for the window, frame and menu bar included
    QAction* m_newWindow = nullptr;
    QAction* m_closeWindow = nullptr;
    QAction* m_quit = nullptr;
    QAction* m_open = nullptr;
    QAction* m_save = nullptr;
    QAction* m_saveAs = nullptr;
    QMenu* m_recent = nullptr;
    UnsavedQuestion m_askUnsaved;
    StopBatchQuestion m_askStopBatch;
    Subscription m_subscription;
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
