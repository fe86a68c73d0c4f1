#include "app/content_view.h"

#include "app/about_view.h"
#include "app/elided_label.h"
#include "app/fcpxml_extractor_view.h"
#include "app/feedback.h"
#include "app/qt_convert.h"
#include "app/segmented_control.h"
#include "app/srt_corrector_view.h"
#include "app/style.h"
#include "app/symbols.h"
#include "workflows/batch_view_model.h"
#include "workflows/fcpxml_view_model.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace subrook {

ContentView::ContentView(FileDialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_dialogs(dialogs), m_vm(std::make_unique<SRTViewModel>(dialogs)),
      m_feedbackAddress(MakerInfo::feedbackAddress()),
      m_openUrl([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    setObjectName(QStringLiteral("contentView"));

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(14);
    layout->addWidget(buildHeader());
    m_headerDivider = style::horizontalDivider(this);
    layout->addWidget(m_headerDivider);

    m_tabChoice = new SegmentedControl(
        {QStringLiteral("Correct SRT"), QStringLiteral("Extract from FCPXML")}, this);
    m_tabChoice->setObjectName(QStringLiteral("tabChoice"));
    m_tabChoice->setFixedWidth(320);
    m_tabChoice->setAccessibleName(QStringLiteral("Tab"));
    connect(m_tabChoice, &SegmentedControl::currentIndexChanged, this,
            &ContentView::setSelectedTab);
    layout->addWidget(m_tabChoice, 0, Qt::AlignLeft);

    auto* tabHost = new QWidget(this);
    tabHost->setObjectName(QStringLiteral("tabHost"));
    m_tabLayout = new QVBoxLayout(tabHost);
    m_tabLayout->setContentsMargins(0, 0, 0, 0);
    m_corrector = new SRTCorrectorView(*m_vm, tabHost);
    connect(m_corrector, &SRTCorrectorView::warningsRequested, this,
            [this] { setShowWarnings(!m_showWarnings); });
    connect(m_corrector, &SRTCorrectorView::reportHidden, this, [this] { setShowWarnings(false); });
    connect(m_corrector, &SRTCorrectorView::inputDragHoverChanged, this,
            &ContentView::setIsDroppingFile);
    connect(m_corrector, &SRTCorrectorView::batchShownChanged, this, [this] { refreshStatus(); });
    m_batchStatusSubscription =
        m_corrector->batch().subscribe([this](BatchViewModel::Field) { refreshStatus(); });
    m_tabLayout->addWidget(m_corrector);
    layout->addWidget(tabHost, 1);
    letReturnPressButtons(this);

    refreshStatus();
    m_statusSubscription = m_vm->subscribe([this](SRTViewModel::Field field) {
        if (field == SRTViewModel::Field::statusMessage) {
            refreshStatus();
        } else if (field == SRTViewModel::Field::warnings && m_vm->warnings().empty()) {
            // The report belongs to the warning-count button and goes with it.
            setShowWarnings(false);
        }
    });
}

void ContentView::refreshStatus() {
    // The header speaks of what the tab shows: a batch's progress while its list is up, not
    // the message of a single file loaded before it.
    if (m_corrector->isBatchShown()) {
        const BatchViewModel& batch = m_corrector->batch();
        m_status->setText(batch.isRunning() || batch.isFinished() ? toQString(batch.summary())
                                                                  : QString());
    } else {
        m_status->setText(toQString(m_vm->statusMessage()));
    }
}

void ContentView::letReturnPressButtons(QWidget* root) {
    // Return presses the focused button, as Space does; outside a dialog Qt does that only for
    // buttons marked auto-default.
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        button->setAutoDefault(true);
    }
}

ContentView::~ContentView() {
    // The tabs hold on to the view models; they go first.
    delete m_extractor;
    delete m_corrector;
}

AboutView* ContentView::aboutSheet() const {
    return m_aboutSheet;
}

QWidget* ContentView::buildHeader() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);

    auto* title = new QLabel(QStringLiteral("DCI compliance / adjustments for SRT"), header);
    title->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = style::font(style::TextStyle::title2, font());
    titleFont.setBold(true);
    title->setFont(titleFont);
    row->addWidget(title);

    // Takes the free space between title and buttons and draws its text at the right end.
    m_status = new ElidedLabel(header);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    style::setTextStyle(m_status, style::TextStyle::caption);
    style::setTextColor(m_status, style::secondaryText(palette()));
    row->addWidget(m_status, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    auto* feedback =
        new QPushButton(symbolIcon(Symbol::envelope), QStringLiteral("Feedback"), header);
    feedback->setObjectName(QStringLiteral("feedbackButton"));
    feedback->setAutoDefault(false);
    feedback->setToolTip(QStringLiteral("Write to the makers with your mail program"));
    tagSymbol(feedback, Symbol::envelope, palette().color(QPalette::ButtonText));
    // A build without a feedback address has nobody to write to.
    feedback->setVisible(hasFeedbackAddress());
    connect(feedback, &QPushButton::clicked, this, &ContentView::sendFeedback);
    buttons->addWidget(feedback);
    auto* about = new QPushButton(symbolIcon(Symbol::infoCircle), QStringLiteral("About"), header);
    about->setObjectName(QStringLiteral("aboutButton"));
    about->setAutoDefault(false);
    tagSymbol(about, Symbol::infoCircle, palette().color(QPalette::ButtonText));
    connect(about, &QPushButton::clicked, this, [this] { setShowAbout(true); });
    buttons->addWidget(about);
    row->addLayout(buttons);
    return header;
}

void ContentView::sendFeedback() {
    const QString& address = m_feedbackAddress;
    QString text;
    switch (Feedback::send(address, m_openUrl)) {
    case Feedback::Sent::handedOver:
    case Feedback::Sent::noAddress:
        return;
    case Feedback::Sent::invalidLink:
        text = QStringLiteral("The feedback address of this build does not form a mail link: %1")
                   .arg(address);
        break;
    case Feedback::Sent::noMailProgram:
        text = Feedback::noMailProgramText(address);
        break;
    }
    // Not a dead end: the address can be selected and copied, to write from anywhere.
    auto* box = new QMessageBox(QMessageBox::Information, Feedback::noMailProgramTitle(), text,
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("noMailProgramMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

void ContentView::setCompact(bool compact) {
    // Every line of height counts on a short screen; the panes get what the spacing gave up.
    const int spacing = compact ? 6 : 14;
    layout()->setSpacing(spacing);
    m_headerDivider->setVisible(!compact);
    m_corrector->layout()->setSpacing(spacing);
}

void ContentView::setSelectedTab(int tab) {
    if (tab == m_selectedTab) {
        return;
    }
    m_selectedTab = tab;
    m_tabChoice->setCurrentIndex(tab == 0 ? 0 : 1);
    const bool corrector = tab == 0;
    if (corrector) {
        // The extractor keeps its list while hidden: a user who looks at the other tab and comes
        // back expects to find the projects where they were.
        setIsDroppingFile(false);
    } else if (m_extractor == nullptr) {
        m_extractor = new FCPXMLExtractorView(m_dialogs, m_tabLayout->parentWidget());
        m_tabLayout->addWidget(m_extractor);
        letReturnPressButtons(m_extractor);
    }
    m_corrector->setVisible(corrector);
    if (m_extractor != nullptr) {
        m_extractor->setVisible(!corrector);
    }
}

void ContentView::setShowWarnings(bool show) {
    if (show == m_showWarnings) {
        return;
    }
    m_showWarnings = show;
    // Beside the panes, not over them: the user reads a finding and looks at its cue at once.
    m_corrector->setReportVisible(show);
}

void ContentView::setIsDroppingFile(bool dropping) {
    if (dropping == m_isDroppingFile) {
        return;
    }
    m_isDroppingFile = dropping;
    m_corrector->setInputHighlighted(dropping);
}

void ContentView::setShowAbout(bool show) {
    if (show == m_showAbout) {
        return;
    }
    m_showAbout = show;
    if (!show) {
        if (m_aboutSheet) {
            m_aboutSheet->done(QDialog::Accepted);
        }
        return;
    }
    m_aboutSheet = new AboutView(this);
    m_aboutSheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_aboutSheet, &QDialog::finished, this, [this] { setShowAbout(false); });
    m_aboutSheet->open();
}

bool ContentView::openDocument(const std::filesystem::path& file) {
    if (SRTViewModel::acceptsDrop(file)) {
        setSelectedTab(0);
        m_vm->handleDrop(file);
        return true;
    }
    if (FCPXMLViewModel::acceptsDrop(file)) {
        setSelectedTab(1);
        m_extractor->viewModel().handleDrop(file);
        return true;
    }
    return false;
}

} // namespace subrook
