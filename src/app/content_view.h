#pragma once

#include "workflows/file_dialogs.h"
#include "workflows/srt_view_model.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

class QFrame;
class QPushButton;
class QVBoxLayout;

namespace subrook {

class AboutView;
class ElidedLabel;
class FCPXMLExtractorView;
class SegmentedControl;
class SRTCorrectorView;

/// The whole content of one window: the header (title, the SRT workflow's status, Feedback and
/// About), the tab choice and the selected tab. It owns the window's `SRTViewModel` for its
/// whole life, so the Correct SRT tab keeps its state across tab switches; the extractor tab is
/// created each time it is selected. `dialogs` must outlive the view.
class ContentView : public QWidget {
    Q_OBJECT
public:
    /// The smallest size the window keeps where the screen has room for it, in pixels; on a
    /// smaller screen the option rows wrap and the content scrolls below its layout's minimum.
    static constexpr QSize kMinimumSize{880, 640};

    explicit ContentView(FileDialogs& dialogs, QWidget* parent = nullptr);
    ~ContentView() override;

    SRTViewModel& viewModel() { return *m_vm; }

    /// 0 shows Correct SRT, anything else Extract from FCPXML.
    int selectedTab() const { return m_selectedTab; }
    void setSelectedTab(int tab);
    /// Whether the QC report is shown beside the panes.
    bool showWarnings() const { return m_showWarnings; }
    void setShowWarnings(bool show);
    /// Whether a file drag hovers over the input pane.
    bool isDroppingFile() const { return m_isDroppingFile; }
    void setIsDroppingFile(bool dropping);
    /// Whether the About sheet is presented.
    bool showAbout() const { return m_showAbout; }
    void setShowAbout(bool show);

    /// Tighter spacing and no header rule, for a short screen.
    void setCompact(bool compact);

    /// Loads a document named on the command line into the tab for its kind: .srt into Correct
    /// SRT, .fcpxml / .fcpxmld into Extract from FCPXML (any letter case). Returns false, and
    /// changes nothing, for any other file.
    bool openDocument(const std::filesystem::path& file);

    /// Whether the build has an address for feedback mail (otherwise Feedback is not offered).
    bool hasFeedbackAddress() const { return !m_feedbackAddress.isEmpty(); }
    /// Hands a feedback mail to the desktop's mail program; when there is none, says so in a
    /// message that shows the address for writing by hand.
    void sendFeedback();
    /// Replaces the desktop's link opener (tests stand in for a desktop with or without a mail
    /// program); it returns whether a program took the link.
    void setUrlOpener(std::function<bool(const QUrl&)> open) { m_openUrl = std::move(open); }

    SRTCorrectorView* correctorView() const { return m_corrector; }
    /// The extractor tab once it was first selected (it keeps its work while hidden), else null.
    FCPXMLExtractorView* extractorView() const { return m_extractor; }
    /// The sheets while they are presented, otherwise null.
    AboutView* aboutSheet() const;

private:
    QWidget* buildHeader();
    static void letReturnPressButtons(QWidget* root);
    /// The header's status line: the batch's summary while its list is shown, else the file's.
    void refreshStatus();

    FileDialogs& m_dialogs;
    std::unique_ptr<SRTViewModel> m_vm;
    Subscription m_statusSubscription;
    Subscription m_batchStatusSubscription;

    QString m_feedbackAddress; ///< as the build had it when the window opened
    std::function<bool(const QUrl&)> m_openUrl;

    int m_selectedTab = 0;
    bool m_showWarnings = false;
    bool m_isDroppingFile = false;
    bool m_showAbout = false;

    ElidedLabel* m_status = nullptr;
    QFrame* m_headerDivider = nullptr;
    SegmentedControl* m_tabChoice = nullptr;
    QVBoxLayout* m_tabLayout = nullptr;
    SRTCorrectorView* m_corrector = nullptr;
    FCPXMLExtractorView* m_extractor = nullptr;
    QPointer<AboutView> m_aboutSheet;
};

} // namespace subrook
