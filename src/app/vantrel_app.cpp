/*
 * Builds each top-level window around a ContentView set inside a scroll area, adds the File, Edit,
 * View and Help menus, and keeps the window in step with its SRTViewModel through one
 * subscription. Through that subscription, the title and unsaved mark follow the input file and
 * output state, the save actions follow the output cues, and each option change is written to
 * QSettings. The same QSettings store carries the processing options, the scroll-together choice,
 * the recent-files list and the window geometry between runs. Loss of unsaved output is guarded by
 * mayDiscardOutput, which the corrector's discard guard, Open Recent and closeEvent all call.
 * VantrelApp creates the windows, tracks them through guarded pointers, and quits by closing each
 * window in turn.
 */
#include "app/vantrel_app.h"

#include "app/content_view.h"
#include "app/cue_table.h"
#include "app/qt_convert.h"
#include "app/qt_file_dialogs.h"
#include "app/srt_corrector_view.h"
#include "engine/qc_profile_file.h"
#include "workflows/batch_view_model.h"
#include "workflows/fcpxml_view_model.h"
#include "workflows/srt_view_model.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

namespace subrook {

namespace {

// Upper bound kept by rememberRecentFile: the eleventh distinct path pushes the oldest one off the
// end of the list.
constexpr int kMaxRecentFiles = 10;

// The processing options are the user's habits: kept between runs under these keys.
const char* const kFixSyntax = "options/fixSyntax";
const char* const kUseOffset = "options/useOffset";
const char* const kTimeOffset = "options/timeOffset";
const char* const kFpsConversion = "options/fpsConversion";
const char* const kSourceFps = "options/sourceFps";
const char* const kTargetFps = "options/targetFps";
const char* const kDciFormat = "options/dciFormat";
const char* const kProfile = "options/profile";
// This key sits under a separate view group and is written as soon as the corrector view reports a
// change, not through saveOptions.
const char* const kScrollTogether = "view/scrollPanesTogether";

// The box is modal to this window only, so other windows stay usable. The caller maps Save and
// Discard and treats any other result as cancel.
QMessageBox::StandardButton askAboutUnsaved(AppWindow& window) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Unsaved Output"),
                    QStringLiteral("The corrected subtitles have not been saved."),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &window);
    box.setInformativeText(QStringLiteral("Save them before they are closed?"));
    box.setDefaultButton(QMessageBox::Save);
    box.setWindowModality(Qt::WindowModal);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

AppWindow::AppWindow(VantrelApp& app,
                     const std::function<std::unique_ptr<FileDialogs>(QWidget*)>& dialogsFactory) {
    setObjectName(QStringLiteral("appWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The factory may be absent or may return null; either way the window falls back to Qt's
    // dialogs below.
    if (dialogsFactory) {
        m_dialogs = dialogsFactory(this);
    }
    if (!m_dialogs) {
        auto qtDialogs = std::make_unique<QtFileDialogs>(this);
        // m_qtDialogs is set only in this fallback, so the start folder is moved only on Qt's own
        // dialogs; injected dialogs leave it null.
        m_qtDialogs = qtDialogs.get();
        m_dialogs = std::move(qtDialogs);
    }
    // ContentView takes the dialogs by reference, so m_dialogs must outlive it; the destructor
    // deletes the content first for that reason.
    m_content = new ContentView(*m_dialogs, this);
    // On a small screen or at a large scale factor (1440×900 at 2× leaves 720×450 points) the
    // content scrolls inside the window instead of pushing the window off the screen.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("contentScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Not a stop of its own on the way round the controls: it only ever holds the content.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(m_content);
    setCentralWidget(scroll);
    // The filter lets the window recompute its minimum size whenever the content asks for a
    // relayout (see eventFilter).
    m_content->installEventFilter(this);
    // The default question maps the box's answer onto Unsaved; setUnsavedQuestion can replace it.
    m_askUnsaved = [](AppWindow& window) {
        switch (askAboutUnsaved(window)) {
        case QMessageBox::Save:
            return Unsaved::save;
        case QMessageBox::Discard:
            return Unsaved::discard;
        default:
            return Unsaved::cancel;
        }
    };
    // Returns true only when Stop and Close was clicked; Keep Running, Escape or closing the box
    // all keep both the batch and the window.
    m_askStopBatch = [](AppWindow& window) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Batch running"),
                        QStringLiteral("A batch is still correcting files. Stop it and close the "
                                       "window?"),
                        QMessageBox::NoButton, &window);
        box.setInformativeText(QStringLiteral(
            "Files already corrected stay saved; files being corrected are not saved."));
        QPushButton* stop =
            box.addButton(QStringLiteral("Stop and Close"), QMessageBox::DestructiveRole);
        box.setDefaultButton(
            box.addButton(QStringLiteral("Keep Running"), QMessageBox::RejectRole));
        box.setWindowModality(Qt::WindowModal);
        box.exec();
        return box.clickedButton() == stop;
    };
    // The menus refer to m_content, so they are built after it. buildMenus also sets the save
    // actions' enabled state from the current output.
    buildMenus(app);
    // The user's own profiles, from their configuration folder; a bad file is named in the
    // status line and left out.
    if (const auto folder = QCProfileFile::userFolder()) {
        m_content->viewModel().loadUserProfiles(*folder);
    }
    // The options are restored before the subscription below exists, so setting them here triggers
    // no saveOptions writes from this window.
    restoreSettings();
    SRTViewModel& vm = m_content->viewModel();
    connect(m_content->correctorView(), &SRTCorrectorView::scrollTogetherChanged, this,
            [](bool together) { QSettings().setValue(kScrollTogether, together); });
    // Work in progress is asked about before a new file or run replaces it.
    m_content->correctorView()->setDiscardGuard([this](bool rerun) {
        // On a rerun, output with no user edits is replaced without a question. Loading a new file
        // always goes through mayDiscardOutput, which itself passes when nothing is modified.
        return rerun ? !m_content->viewModel().hasEdits() || mayDiscardOutput()
                     : mayDiscardOutput();
    });
    // The subscription is dropped first in the destructor, so no notification reaches a window
    // that is being torn down.
    m_subscription = vm.subscribe([this](SRTViewModel::Field field) {
        using F = SRTViewModel::Field;
        SRTViewModel& model = m_content->viewModel();
        switch (field) {
        case F::inputURL:
            updateTitle();
            if (m_qtDialogs != nullptr && model.inputURL()) {
                // Dialogs open beside the file being worked on.
                m_qtDialogs->setStartFolder(toQString(model.inputURL()->parent_path()));
            }
            break;
        case F::statusMessage:
            // Every successful load, automatic or with a language, says "Loaded…".
            if (model.inputURL() && model.statusMessage().starts_with("Loaded")) {
                rememberRecentFile(toQString(*model.inputURL()));
            }
            break;
        case F::outputModified:
            // Qt shows the "[*]" placeholder in the title only while windowModified is true.
            setWindowModified(model.isOutputModified());
            break;
        case F::outputText:
            updateSaveActions();
            break;
        case F::fixSyntax:
        case F::useOffset:
        case F::timeOffset:
        case F::doFPSConversion:
        case F::sourceFPS:
        case F::targetFPS:
        case F::dciFormat:
        case F::profile:
            // Any one option change rewrites the whole set of stored options, not just the field
            // that changed.
            saveOptions();
            break;
        default:
            break;
        }
    });
    // The subscription reacts only to later inputURL changes, so the initial title is set here.
    updateTitle();
    // newWindow also connects fitToScreen to the window's screen changes, so the fit is redone
    // when the window moves.
    fitToScreen();
}

void AppWindow::fitToScreen() {
    // With no screen there is nothing to fit, and the window keeps its size.
    if (const QScreen* display = screen()) {
        fitToArea(display->availableGeometry().size());
    }
}

void AppWindow::fitToArea(const QSize& screenArea) {
    // Room for the window frame and the menu bar, which the available area does not exclude.
    const QSize available = screenArea - QSize(16, 48);
    const QSize wanted = ContentView::kMinimumSize;
    // Only the height decides compact mode; a screen that is narrow but tall keeps full spacing.
    const bool shortScreen = available.height() < wanted.height();
    if (shortScreen) {
        // A short screen (1440×900 at scale 2 leaves 720×450 points): the settings fold into
        // their summary line so that the panes keep a height worth reading.
        m_content->correctorView()->setSettingsCollapsed(true);
    }
    m_content->setCompact(shortScreen);
    // The content goes down to what its layout needs (its option rows wrap) and scrolls below
    // that, rather than overlapping controls. A fixed minimum here would also count the
    // scroll bar's width twice and scroll sideways for one bar's worth; its layout keeps the
    // minimum up to date instead, as the page shown changes (the batch's list needs less room
    // than the panes).
    m_content->setMinimumSize(QSize(0, 0));
    // This is stored for updateMinimumSize, which runs again on every content relayout.
    m_available = available;
    updateMinimumSize();
    // This step only shrinks the window. boundedTo caps each dimension on its own: in a 704×402
    // area, 900×700 becomes 704×402 and 600×700 becomes 600×402.
    if (width() > available.width() || height() > available.height()) {
        resize(size().boundedTo(available));
    }
}

// The window's minimum: the content's designed size, taller when what it shows (the settings
// with their rate row, the encoding line) needs more at that width, so that the smallest window
// shows all of it; never more than the screen's room, where the content scrolls instead.
void AppWindow::updateMinimumSize() {
    // The size stays invalid until fitToArea has run once, so layout requests that arrive earlier
    // leave the minimum alone.
    if (!m_available.isValid()) {
        return;
    }
    const QSize wanted = ContentView::kMinimumSize;
    // When the screen is narrower than the designed width, the height is measured at that narrower
    // width, where wrapping rows need more height.
    const int width = std::min(wanted.width(), m_available.width());
    const int needed = m_content->hasHeightForWidth() ? m_content->heightForWidth(width)
                                                      : m_content->minimumSizeHint().height();
    // The width stays at the designed width here; the boundedTo below brings it within the
    // screen's room.
    const QSize content(wanted.width(), std::max(wanted.height(), needed));
    // The menu bar's height is added because this minimum applies to the whole main window, not
    // just its central widget.
    const QSize minimum =
        (content + QSize(0, menuBar()->sizeHint().height())).boundedTo(m_available);
    // Skipping an unchanged value avoids resetting the window's minimum on every layout request
    // from the content.
    if (minimum != minimumSize()) {
        setMinimumSize(minimum);
    }
}

bool AppWindow::eventFilter(QObject* watched, QEvent* event) {
    // The filter only observes: every event, including this one, is passed on unchanged.
    if (watched == m_content && event->type() == QEvent::LayoutRequest) {
        updateMinimumSize();
    }
    return QMainWindow::eventFilter(watched, event);
}

AppWindow::~AppWindow() {
    // Dropping the subscription first stops model notifications from calling into a half-destroyed
    // window.
    m_subscription.reset();
    // The content's workflows refer to the dialogs; the content (in its scroll area) goes first.
    delete takeCentralWidget();
}

void AppWindow::buildMenus(VantrelApp& app) {
    SRTViewModel& vm = m_content->viewModel();
    SRTCorrectorView* corrector = m_content->correctorView();
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    m_newWindow = file->addAction(QStringLiteral("New Window"));
    m_newWindow->setObjectName(QStringLiteral("newWindowAction"));
    m_newWindow->setShortcut(QKeySequence::New);
    // New Window goes through the application, with app as the connection's context, so each new
    // window gets its own state.
    connect(m_newWindow, &QAction::triggered, &app, [&app] { app.newWindow(); });
    m_open = file->addAction(QStringLiteral("&Open SRT…"));
    m_open->setObjectName(QStringLiteral("openAction"));
    m_open->setShortcut(QKeySequence::Open);
    connect(m_open, &QAction::triggered, this, [this] {
        // Tab 0 is shown first, so the corrector's open panel is not hidden behind another tab.
        m_content->setSelectedTab(0);
        m_content->correctorView()->openFile();
    });
    m_recent = file->addMenu(QStringLiteral("Open &Recent"));
    m_recent->setObjectName(QStringLiteral("recentMenu"));
    // The menu is rebuilt each time it opens, so files remembered since then by any window appear,
    // because the list lives in QSettings.
    connect(m_recent, &QMenu::aboutToShow, this, &AppWindow::fillRecentMenu);
    // Filling it once now gives the menu its entries before it is first opened.
    fillRecentMenu();
    file->addSeparator();
    m_save = file->addAction(QStringLiteral("&Save"));
    m_save->setObjectName(QStringLiteral("saveAction"));
    m_save->setShortcut(QKeySequence::Save);
    connect(m_save, &QAction::triggered, this, [&vm] { vm.save(); });
    m_saveAs = file->addAction(QStringLiteral("Save &As…"));
    m_saveAs->setObjectName(QStringLiteral("saveAsAction"));
    m_saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(m_saveAs, &QAction::triggered, this, [&vm] { vm.saveFile(); });
    QAction* exportReport = file->addAction(QStringLiteral("Export QC Report…"));
    exportReport->setObjectName(QStringLiteral("exportReportAction"));
    connect(exportReport, &QAction::triggered, this, [&vm] { vm.exportReport(); });
    file->addSeparator();
    m_closeWindow = file->addAction(QStringLiteral("Close Window"));
    m_closeWindow->setObjectName(QStringLiteral("closeWindowAction"));
    m_closeWindow->setShortcut(QKeySequence::Close);
    // Close goes through close(), so closeEvent's batch and unsaved-output questions apply.
    connect(m_closeWindow, &QAction::triggered, this, &QWidget::close);
    m_quit = file->addAction(QStringLiteral("Quit"));
    m_quit->setObjectName(QStringLiteral("quitAction"));
    m_quit->setShortcut(QKeySequence::Quit);
    // QuitRole and AboutRole let Qt move these actions into the application menu on platforms that
    // have one.
    m_quit->setMenuRole(QAction::QuitRole);
    // Quit closes every window through VantrelApp::quit, not just this one.
    connect(m_quit, &QAction::triggered, &app, [&app] { app.quit(); });

    // This runs only after m_save and m_saveAs exist, since updateSaveActions dereferences both.
    updateSaveActions();

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    // Edit reuses the output pane's own undo and redo actions, so their enabled state follows that
    // pane.
    edit->addAction(corrector->outputPane()->undoAction());
    edit->addAction(corrector->outputPane()->redoAction());

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    QAction* report = view->addAction(QStringLiteral("QC Report"));
    report->setObjectName(QStringLiteral("showReportAction"));
    report->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    connect(report, &QAction::triggered, this,
            [this] { m_content->setShowWarnings(!m_content->showWarnings()); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* guide = help->addAction(QStringLiteral("User Guide"));
    guide->setObjectName(QStringLiteral("guideAction"));
    guide->setShortcut(QKeySequence::HelpContents);
    connect(guide, &QAction::triggered, this, &AppWindow::showGuide);
    QAction* feedback = help->addAction(QStringLiteral("Send Feedback…"));
    feedback->setObjectName(QStringLiteral("feedbackAction"));
    // The action is hidden rather than disabled when the content has no feedback address.
    feedback->setVisible(m_content->hasFeedbackAddress());
    connect(feedback, &QAction::triggered, m_content, &ContentView::sendFeedback);
    QAction* about = help->addAction(QStringLiteral("About Subrook"));
    about->setObjectName(QStringLiteral("aboutAction"));
    about->setMenuRole(QAction::AboutRole);
    connect(about, &QAction::triggered, this, [this] { m_content->setShowAbout(true); });
}

// Save is there only for an output of the file shown.
void AppWindow::updateSaveActions() {
    // Both actions are enabled whenever the output holds at least one cue.
    const bool output = !m_content->viewModel().outputCues().empty();
    m_save->setEnabled(output);
    m_saveAs->setEnabled(output);
}

void AppWindow::updateTitle() {
    const auto& url = m_content->viewModel().inputURL();
    // "[*]" is where Qt puts the unsaved mark.
    setWindowTitle(url ? toQString(url->filename()) + QStringLiteral("[*] — Subrook")
                       : QStringLiteral("Subrook[*]"));
    // An empty path clears the window's file association when no input is open.
    setWindowFilePath(url ? toQString(*url) : QString());
}

bool AppWindow::mayDiscardOutput() {
    SRTViewModel& vm = m_content->viewModel();
    // Unmodified output passes without asking.
    if (!vm.isOutputModified()) {
        return true;
    }
    switch (m_askUnsaved(*this)) {
    case Unsaved::save:
        // Only a save that reports saved lets the caller go on; any other outcome keeps the output
        // and stops the caller.
        return vm.save() == SRTViewModel::Outcome::saved;
    case Unsaved::discard:
        return true;
    case Unsaved::cancel:
        return false;
    }
    // This line is reached only with a value outside the three enumerators, and it is treated like
    // cancel.
    return false;
}

void AppWindow::closeEvent(QCloseEvent* event) {
    BatchViewModel& batch = m_content->correctorView()->batch();
    // The batch question comes first; declining it ignores the close before the unsaved-output
    // question is asked.
    if (batch.isRunning() && !m_askStopBatch(*this)) {
        event->ignore();
        return;
    }
    // If the user agreed to stop the batch but then cancels here, the batch keeps running, because
    // cancel is called only below.
    if (!mayDiscardOutput()) {
        event->ignore();
        return;
    }
    // No further file starts; the window's teardown waits for the files in flight, which are
    // not saved.
    batch.cancel();
    // Geometry is saved only on an accepted close; restoreSettings reads it back in each new
    // window.
    QSettings().setValue(QStringLiteral("window/geometry"), saveGeometry());
    event->accept();
}

QStringList AppWindow::recentFiles() {
    return QSettings().value(QStringLiteral("recentFiles")).toStringList();
}

void AppWindow::rememberRecentFile(const QString& path) {
    QStringList files = recentFiles();
    // Example: with [b, a, c], remembering a gives [a, b, c]. A path moves to the front instead of
    // appearing twice.
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kMaxRecentFiles) {
        files.removeLast();
    }
    // The list is written straight to QSettings and shared by every window.
    QSettings().setValue(QStringLiteral("recentFiles"), files);
}

void AppWindow::fillRecentMenu() {
    // clear() deletes the old actions, and their connections go with them, so entries never pile
    // up across openings.
    m_recent->clear();
    const QStringList files = recentFiles();
    for (const QString& path : files) {
        QAction* action = m_recent->addAction(QFileInfo(path).fileName());
        action->setToolTip(path);
        action->setStatusTip(path);
        // path is captured by value, so each entry keeps its own file even after the stored list
        // changes.
        connect(action, &QAction::triggered, this, [this, path] { openRecent(path); });
    }
    if (files.isEmpty()) {
        m_recent->addAction(QStringLiteral("No Recent Files"))->setEnabled(false);
        return;
    }
    m_recent->addSeparator();
    connect(m_recent->addAction(QStringLiteral("Clear Menu")), &QAction::triggered, this,
            [] { QSettings().remove(QStringLiteral("recentFiles")); });
}

void AppWindow::openRecent(const QString& path) {
    // The user is asked before unsaved output is replaced; cancelling keeps the current document.
    if (!mayDiscardOutput()) {
        return;
    }
    // A file moved or deleted since shows its reason in the tab, as any other.
    m_content->openDocument(toPath(path));
}

void AppWindow::restoreSettings() {
    QSettings settings;
    // A missing key gives an empty byte array, which restoreGeometry rejects, so the window keeps
    // its default size.
    restoreGeometry(settings.value(QStringLiteral("window/geometry")).toByteArray());
    SRTViewModel& vm = m_content->viewModel();
    // Each option falls back to the view model's current value, so a first run keeps the model's
    // defaults.
    vm.setFixSyntax(settings.value(kFixSyntax, vm.fixSyntax()).toBool());
    vm.setUseOffset(settings.value(kUseOffset, vm.useOffset()).toBool());
    bool ok = false;
    const double offset = settings.value(kTimeOffset, vm.timeOffset()).toDouble(&ok);
    // A stored value that is not a number, or is NaN or infinite, leaves the offset as it was.
    if (ok && std::isfinite(offset)) {
        vm.setTimeOffset(offset);
    }
    vm.setDoFPSConversion(settings.value(kFpsConversion, vm.doFPSConversion()).toBool());
    // Rates and the DCI format are stored as raw-value strings; a missing or unrecognised one
    // yields no value, and the current setting stays.
    if (const auto rate =
            FrameRate::fromRawValue(settings.value(kSourceFps).toString().toStdString())) {
        vm.setSourceFPS(*rate);
    }
    if (const auto rate =
            FrameRate::fromRawValue(settings.value(kTargetFps).toString().toStdString())) {
        vm.setTargetFPS(*rate);
    }
    if (const auto format =
            DCIFormat::fromRawValue(settings.value(kDciFormat).toString().toStdString())) {
        vm.setDciFormat(*format);
    }
    // With no stored profile, the id "standard" is selected.
    vm.selectProfile(settings.value(kProfile, QStringLiteral("standard")).toString().toStdString());
    m_content->correctorView()->setScrollTogether(settings.value(kScrollTogether, true).toBool());
}

// This mirrors restoreSettings key for key, except the geometry, which only closeEvent saves.
void AppWindow::saveOptions() const {
    const SRTViewModel& vm = m_content->viewModel();
    QSettings settings;
    settings.setValue(kFixSyntax, vm.fixSyntax());
    settings.setValue(kUseOffset, vm.useOffset());
    settings.setValue(kTimeOffset, vm.timeOffset());
    settings.setValue(kFpsConversion, vm.doFPSConversion());
    settings.setValue(kSourceFps, toQString(vm.sourceFPS().rawValue()));
    settings.setValue(kTargetFps, toQString(vm.targetFPS().rawValue()));
    settings.setValue(kDciFormat, toQString(vm.dciFormat().rawValue()));
    // The profile is stored by its id, the same form selectProfile reads back.
    settings.setValue(kProfile, toQString(vm.profile().id));
}

void AppWindow::showGuide() {
    // The guide is heap-allocated and non-modal so it can stay open beside the window.
    // WA_DeleteOnClose frees it, and each call opens another box.
    auto* guide =
        new QMessageBox(QMessageBox::Information, QStringLiteral("Subrook User Guide"),
                        QStringLiteral("Correcting SRT subtitles"), QMessageBox::Close, this);
    guide->setObjectName(QStringLiteral("userGuide"));
    guide->setAttribute(Qt::WA_DeleteOnClose);
    guide->setInformativeText(QStringLiteral(
        "1. Open an .srt file (Ctrl+O) or drop it on the input pane. If its encoding cannot be "
        "detected, choose the language and press Retry.\n"
        "2. Choose the settings: cleaning, a time offset, a frame-rate conversion, the DCI "
        "format whose line length the text must fit.\n"
        "3. Press Process. The output pane lists the corrected cues; the warning count opens "
        "the QC report beside the panes (Ctrl+R).\n"
        "4. Click a finding to see its cue in both panes. Double-click a cue's time or text "
        "(or press F2) to fix it; Ctrl+Return keeps a text edit, Ctrl+Z undoes. A cue cut to "
        "fit shows its full text and a button that restores it.\n"
        "5. Save (Ctrl+S) writes what the output pane shows. Export the report as CSV or HTML "
        "from the report or the File menu.\n\n"
        "Many files at once: drop several .srt files or a folder on the input pane, or choose "
        "several in Open. The list corrects them all with the settings above, beside their "
        "sources or into a folder you choose, never over an original; double-click a file for "
        "its QC report. Escape or Cancel stops the batch.\n\n"
        "Extract from FCPXML: open or drop an FCPXML export; every captioned project becomes "
        "one SRT file."));
    guide->setWindowModality(Qt::NonModal);
    guide->show();
}

VantrelApp::VantrelApp(DialogsFactory dialogsFactory, QObject* parent)
    : QObject(parent), m_dialogsFactory(std::move(dialogsFactory)) {}

void VantrelApp::start(const QStringList& documents, QStringList* rejected) {
    bool opened = false;
    for (const QString& document : documents) {
        AppWindow* window = nullptr;
        // Only a document the window can show gets a window of its own.
        const std::filesystem::path path = toPath(document);
        // A path that either view model accepts gets a window; anything else goes into rejected
        // when the caller passed a list.
        if (SRTViewModel::acceptsDrop(path) || FCPXMLViewModel::acceptsDrop(path)) {
            window = newWindow();
            window->content()->openDocument(path);
            opened = true;
        } else if (rejected != nullptr) {
            rejected->append(document);
        }
    }
    // If nothing was opened, including for an empty list, one empty window is shown.
    if (!opened) {
        newWindow();
    }
}

AppWindow* VantrelApp::newWindow() {
    // The window deletes itself on close through WA_DeleteOnClose; its QPointer in m_windows then
    // turns null instead of dangling.
    auto* window = new AppWindow(*this, m_dialogsFactory);
    m_windows.append(window);
    window->show();
    // windowHandle exists once the window is shown, so the screen connection is made after show().
    if (QWindow* handle = window->windowHandle()) {
        connect(handle, &QWindow::screenChanged, window, &AppWindow::fitToScreen);
    }
    return window;
}

QList<AppWindow*> VantrelApp::windows() const {
    QList<AppWindow*> open;
    for (const auto& window : m_windows) {
        // Entries of closed windows are null and stay in m_windows; only this returned copy leaves
        // them out.
        if (window) {
            open.append(window);
        }
    }
    return open;
}

void VantrelApp::quit() {
    // The loop runs over a copy of the open windows taken before any window closes.
    for (AppWindow* window : windows()) {
        // A window whose user chose to keep unsaved output stops the quit.
        if (!window->close()) {
            return;
        }
    }
    // This is reached only when every window accepted its close.
    QApplication::quit();
}

} // namespace subrook
