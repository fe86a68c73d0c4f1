/*
 * Builds the FCPXML extraction tab: an information box, a drop zone, a status row, and a list of
 * projects or an empty filler in its place. All state lives in the view model m_vm. User actions
 * (open, drop, hover, save all, save one) call its methods, and each change it reports comes back
 * through the subscription into refresh, which updates only the widgets for that field. When
 * saving would overwrite files, the view model calls back into the view for a decision: the view
 * builds a message box, shows it through m_presentQuestion, and turns the clicked button into a
 * ReplaceAnswer.
 */
#include "app/fcpxml_extractor_view.h"

#include "app/drop_support.h"
#include "app/qt_convert.h"
#include "app/rounded_panel.h"
#include "app/style.h"
#include "app/symbols.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <utility>

namespace subrook {
namespace {

// The dashed drop zone. It reports hovering and hands the first dropped file onward.
class DropZone : public RoundedPanel {
public:
    // The zone itself keeps no state. It reports hovering to m_hover and passes accepted files to
    // m_load; both callbacks are supplied by the view.
    DropZone(std::function<void(bool)> hover,
             std::function<void(const std::filesystem::path&)> load, QWidget* parent)
        : RoundedPanel(parent), m_hover(std::move(hover)), m_load(std::move(load)) {
        setAcceptDrops(true);
    }

protected:
    // A drag is taken only when its first item is a local file; anything else leaves the zone
    // unhighlighted.
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (!carriesFileUrl(event->mimeData())) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        m_hover(true);
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        // The check runs again on every move, so the proposed action stays accepted for the whole
        // drag.
        if (carriesFileUrl(event->mimeData())) {
            event->acceptProposedAction();
        } else {
            event->ignore();
        }
    }
    void dragLeaveEvent(QDragLeaveEvent* event) override {
        // Hovering is reset when the drag leaves without a drop, which returns the outline to
        // gray.
        m_hover(false);
        event->accept();
    }
    void dropEvent(QDropEvent* event) override {
        // Hovering is cleared before anything is scheduled, so the outline resets even when the
        // file is refused.
        m_hover(false);
        // Taken at once; a file of another kind is then ignored without a word.
        event->acceptProposedAction();
        // The result is not used. A refused file, or a drop whose first item is not a local file,
        // just does nothing, and an accepted one is loaded later from the event loop with this
        // zone as context.
        scheduleDroppedFile(
            event->mimeData(), this,
            [](const std::filesystem::path& file) { return FCPXMLViewModel::acceptsDrop(file); },
            m_load);
    }

private:
    std::function<void(bool)> m_hover;
    std::function<void(const std::filesystem::path&)> m_load;
};

// Plain text format keeps project and file names from being read as rich text.
QLabel* plainLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

const QString& FCPXMLExtractorView::informationText() {
    // The asterisks and backticks are Markdown; buildInformation sets the label to MarkdownText so
    // they show as bold and code.
    static const QString kText = QStringLiteral(
        "Open an **event-level** FCPXML or FCPXMLD that contains all projects needing SRT "
        "extraction. Each project's captions are extracted separately. The frame rate is read "
        "from each project's sequence and appended to the filename — e.g. `MyFilm_25p.srt`.");
    return kText;
}

QString FCPXMLExtractorView::withoutWarningSigns(const QString& status) {
    QString result = status;
    // Every "⚠️ " (the sign followed by a space) is removed, wherever it appears. For example, "⚠️
    // No captions" becomes "No captions". A sign with no space after it is left in place.
    return result.remove(QStringLiteral("⚠️ "));
}

FCPXMLExtractorView::FCPXMLExtractorView(FileDialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_vm(dialogs),
      m_presentQuestion([](QMessageBox& question) { question.exec(); }) {
    setObjectName(QStringLiteral("extractorTab"));
    m_vm.setReplaceQuestion([this](const std::filesystem::path& folder,
                                   const std::vector<std::string>& existing, std::size_t total) {
        // The unique_ptr deletes the box when the callback returns. The answer is read from the
        // box before that, which is why replaceAnswer runs while the box is still alive.
        const std::unique_ptr<QMessageBox> question(
            buildReplaceQuestion(folder, existing, total, this));
        m_presentQuestion(*question);
        return replaceAnswer(*question);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(buildInformation());
    layout->addWidget(buildDropZone());
    layout->addWidget(buildStatusRow());
    // The project list and the filler both have stretch 1, but refresh shows exactly one of them.
    // The filler takes the free space when there are no projects.
    layout->addWidget(buildProjectList(), 1);
    m_filler = new QWidget(this);
    m_filler->setObjectName(QStringLiteral("extractorFiller"));
    m_filler->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(m_filler, 1);

    // Every field is refreshed once before subscribing, so the widgets match the view model's
    // state at construction.
    for (const auto field :
         {FCPXMLViewModel::Field::projects, FCPXMLViewModel::Field::statusMessage,
          FCPXMLViewModel::Field::isDroppingFile}) {
        refresh(field);
    }
    m_subscription = m_vm.subscribe([this](FCPXMLViewModel::Field field) { refresh(field); });
}

QMessageBox* FCPXMLExtractorView::buildReplaceQuestion(const std::filesystem::path& folder,
                                                       const std::vector<std::string>& existing,
                                                       std::size_t total, QWidget* parent) {
    std::filesystem::path shown = folder;
    // A path with a trailing separator has an empty filename, so its parent is used to get a
    // readable folder name.
    if (shown.filename().empty() && shown.has_parent_path()) {
        shown = shown.parent_path(); // "Subtitles/" names the folder "Subtitles"
    }
    const QString folderName = toQString(shown.filename());
    QString text;
    // One existing file names it directly. If all of them exist, for example 3 of 3, the message
    // says "All 3". Otherwise, for example 2 of 5, it says "2 of the 5". With one file of one, the
    // first branch wins.
    if (existing.size() == 1) {
        text = QStringLiteral("“%1” already exists in “%2”.")
                   .arg(toQString(existing.front()), folderName);
    } else if (existing.size() == total) {
        text = QStringLiteral("All %1 SRT files already exist in “%2”.")
                   .arg(existing.size())
                   .arg(folderName);
    } else {
        text = QStringLiteral("%1 of the %2 SRT files already exist in “%3”.")
                   .arg(existing.size())
                   .arg(total)
                   .arg(folderName);
    }
    // A long list would push the buttons off the screen: the first names, then how many more.
    constexpr std::size_t kListed = 8;
    QStringList names;
    // At most 8 names are listed. With 11 existing files, for example, the first 8 are shown
    // followed by "… and 3 more".
    for (std::size_t i = 0; i < existing.size() && i < kListed; ++i) {
        names.append(toQString(existing[i]));
    }
    if (existing.size() > kListed) {
        names.append(QStringLiteral("… and %1 more").arg(existing.size() - kListed));
    }
    auto* question =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Replace Existing Files?"), text,
                        QMessageBox::NoButton, parent);
    question->setObjectName(QStringLiteral("replaceQuestion"));
    // Window modality blocks only the window this tab is in, not the whole application.
    question->setWindowModality(Qt::WindowModal);
    question->setInformativeText(
        names.join(QLatin1Char('\n')) +
        QStringLiteral("\n\nReplace writes over them. Keep Both saves the new files under "
                       "numbered names, such as “Name (2).srt”."));
    QPushButton* replace =
        question->addButton(QStringLiteral("Replace"), QMessageBox::DestructiveRole);
    replace->setObjectName(QStringLiteral("replaceButton"));
    QPushButton* keepBoth =
        question->addButton(QStringLiteral("Keep Both"), QMessageBox::AcceptRole);
    keepBoth->setObjectName(QStringLiteral("keepBothButton"));
    QPushButton* cancel = question->addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Return never destroys work; Escape writes nothing.
    question->setDefaultButton(keepBoth);
    question->setEscapeButton(cancel);
    return question;
}

// Buttons are matched by their object names, so any box built by buildReplaceQuestion can be read.
// A box closed without a button, or with Cancel, gives cancel.
FCPXMLViewModel::ReplaceAnswer FCPXMLExtractorView::replaceAnswer(const QMessageBox& question) {
    const QAbstractButton* clicked = question.clickedButton();
    if (clicked != nullptr && clicked->objectName() == QLatin1String("replaceButton")) {
        return FCPXMLViewModel::ReplaceAnswer::replace;
    }
    if (clicked != nullptr && clicked->objectName() == QLatin1String("keepBothButton")) {
        return FCPXMLViewModel::ReplaceAnswer::keepBoth;
    }
    return FCPXMLViewModel::ReplaceAnswer::cancel;
}

QWidget* FCPXMLExtractorView::buildInformation() {
    auto* box = new RoundedPanel(this);
    box->setObjectName(QStringLiteral("extractorInfo"));
    box->setFillRole(QPalette::AlternateBase);
    box->setRadius(6);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    const QColor secondary = style::secondaryText(palette());
    // The symbol is one text line high and aligned to the top, so it stays beside the first line
    // of the wrapped text.
    QLabel* symbol = symbolLabel(Symbol::infoCircle, fontMetrics().height(), secondary, box);
    symbol->setObjectName(QStringLiteral("extractorInfoSymbol"));
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto* text = new QLabel(box);
    text->setObjectName(QStringLiteral("extractorInfoText"));
    text->setTextFormat(Qt::MarkdownText);
    text->setText(informationText());
    text->setWordWrap(true);
    style::setTextColor(text, secondary);
    row->addWidget(text, 1, Qt::AlignTop);
    // Its height follows the width through the wrapped text. A fixed policy would make its
    // minimum the text's height at the label's narrow preferred width, three times the real
    // one at a large scale, and the page would scroll with room to spare.
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return box;
}

QWidget* FCPXMLExtractorView::buildDropZone() {
    // Hover and drop go straight to the view model. The hover change comes back as isDroppingFile,
    // and refresh then redraws the outline.
    m_dropZone =
        new DropZone([this](bool hovering) { m_vm.setIsDroppingFile(hovering); },
                     [this](const std::filesystem::path& file) { m_vm.handleDrop(file); }, this);
    m_dropZone->setObjectName(QStringLiteral("dropZone"));
    // The zone keeps its height of 110 px; the project list and filler absorb changes in window
    // height.
    m_dropZone->setFixedHeight(110);
    m_dropZone->setFillRole(QPalette::Base);
    m_dropZone->setRadius(8);
    auto* column = new QVBoxLayout(m_dropZone);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignCenter);
    const QColor secondary = style::secondaryText(palette());
    QLabel* symbol = symbolLabel(Symbol::filmStack, 28, secondary, m_dropZone);
    symbol->setObjectName(QStringLiteral("dropZoneSymbol"));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    QLabel* text = plainLabel(QStringLiteral("Drop FCPXML / FCPXMLD here"),
                              QStringLiteral("dropZoneText"), m_dropZone);
    style::setTextColor(text, secondary);
    column->addWidget(text, 0, Qt::AlignHCenter);
    auto* open = new QPushButton(QStringLiteral("Open File…"), m_dropZone);
    open->setObjectName(QStringLiteral("openFcpxmlButton"));
    // With autoDefault off, pressing Return elsewhere in the tab does not trigger this button.
    open->setAutoDefault(false);
    connect(open, &QPushButton::clicked, this, [this] { m_vm.openFile(); });
    column->addWidget(open, 0, Qt::AlignHCenter);
    return m_dropZone;
}

QWidget* FCPXMLExtractorView::buildStatusRow() {
    auto* statusRow = new QWidget(this);
    statusRow->setObjectName(QStringLiteral("extractorStatusRow"));
    auto* row = new QHBoxLayout(statusRow);
    row->setContentsMargins(0, 0, 0, 0);

    m_warningBox = new RoundedPanel(statusRow);
    m_warningBox->setObjectName(QStringLiteral("extractorWarningBox"));
    QColor fill = style::orange();
    // A 10% orange fill with a 30% orange outline gives a light orange warning box.
    fill.setAlphaF(0.1f);
    QColor outline = style::orange();
    outline.setAlphaF(0.3f);
    m_warningBox->setFillColor(fill);
    m_warningBox->setOutline(outline, 1);
    m_warningBox->setRadius(6);
    auto* warningRow = new QHBoxLayout(m_warningBox);
    warningRow->setContentsMargins(10, 10, 10, 10);
    warningRow->setSpacing(8);
    QLabel* symbol = symbolLabel(Symbol::exclamationTriangleFill, fontMetrics().height(),
                                 style::orange(), m_warningBox);
    symbol->setObjectName(QStringLiteral("extractorWarningSymbol"));
    warningRow->addWidget(symbol, 0, Qt::AlignTop);
    m_warningText = plainLabel(QString(), QStringLiteral("extractorWarningText"), m_warningBox);
    style::setTextStyle(m_warningText, style::TextStyle::callout);
    m_warningText->setWordWrap(true);
    warningRow->addWidget(m_warningText, 1);
    // The warning box and the plain status share the row at equal stretch, but refresh makes only
    // one of them visible at a time.
    m_warningBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(m_warningBox, 1);

    m_status = plainLabel(QString(), QStringLiteral("extractorStatus"), statusRow);
    style::setTextStyle(m_status, style::TextStyle::caption);
    style::setTextColor(m_status, style::secondaryText(palette()));
    m_status->setWordWrap(true);
    row->addWidget(m_status, 1);

    // Save All is shown only while there are projects; refresh controls this.
    m_saveAll = new QPushButton(QStringLiteral("Save All SRTs…"), statusRow);
    m_saveAll->setObjectName(QStringLiteral("saveAllButton"));
    style::makeProminent(m_saveAll);
    connect(m_saveAll, &QPushButton::clicked, this, [this] { m_vm.saveAll(); });
    row->addWidget(m_saveAll, 0, Qt::AlignVCenter);
    return statusRow;
}

QWidget* FCPXMLExtractorView::buildProjectList() {
    m_list = new QScrollArea(this);
    m_list->setObjectName(QStringLiteral("projectList"));
    // Because the content is resized with the viewport and the horizontal bar is off, rows follow
    // the list's width and never scroll sideways.
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_list);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    // The outline wraps the rows only; the free space below stays plain.
    auto* outlined = new RoundedPanel(content);
    outlined->setObjectName(QStringLiteral("projectRows"));
    outlined->setOutline(style::gray(0.2), 1);
    outlined->setRadius(6);
    auto* outer = new QVBoxLayout(outlined);
    // The 1 px margin keeps the rows inside the panel's 1 px outline.
    outer->setContentsMargins(1, 1, 1, 1);
    m_rows = new QWidget(outlined);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(1);
    outer->addWidget(m_rows);
    contentLayout->addWidget(outlined);
    // The stretch below the outlined panel keeps a short list at the top, with the outline fitting
    // only the rows.
    contentLayout->addStretch(1);
    m_list->setWidget(content);
    return m_list;
}

void FCPXMLExtractorView::rebuildRows() {
    // takeAt(0) is repeated until it returns null. Deleting each row widget also deletes its child
    // labels, its button and the button's connection.
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QColor secondary = style::secondaryText(palette());
    const QFont caption = style::font(style::TextStyle::caption, font());
    const auto& projects = m_vm.projects();
    for (std::size_t i = 0; i < projects.size(); ++i) {
        const FCPProject& project = projects[i];
        auto* row = new QWidget(m_rows);
        row->setObjectName(QStringLiteral("projectRow"));
        row->setAutoFillBackground(true);
        // Rows 1, 3, 5 … on the text background, rows 2, 4, 6 … on the control background.
        const QPalette::ColorRole background =
            i % 2 == 0 ? QPalette::Base : QPalette::AlternateBase;
        row->setBackgroundRole(background);
        // The chosen role is also stored as a dynamic property, so it can be read back by name.
        row->setProperty("backgroundRole", static_cast<int>(background));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(12, 8, 12, 8);

        auto* left = new QVBoxLayout();
        left->setSpacing(2);
        QLabel* name = plainLabel(toQString(project.name), QStringLiteral("projectName"), row);
        QFont medium = name->font();
        // Medium weight sets the project name off from the caption-sized details below it.
        medium.setWeight(QFont::Medium);
        name->setFont(medium);
        left->addWidget(name);
        auto* details = new QHBoxLayout();
        details->setSpacing(8);
        QLabel* count =
            plainLabel(QString::number(project.subtitles.size()) + QStringLiteral(" subtitles"),
                       QStringLiteral("projectCount"), row);
        count->setFont(caption);
        style::setTextColor(count, secondary);
        details->addWidget(count);
        QLabel* dot = plainLabel(QStringLiteral("·"), QStringLiteral("projectDot"), row);
        style::setTextColor(dot, secondary);
        details->addWidget(dot);
        QLabel* fps = plainLabel(toQString(project.fps) + QStringLiteral(" fps"),
                                 QStringLiteral("projectFps"), row);
        fps->setFont(style::monospaced(style::TextStyle::caption, font()));
        style::setTextColor(fps, style::blue());
        details->addWidget(fps);
        details->addStretch(1);
        left->addLayout(details);
        layout->addLayout(left);
        layout->addStretch(1);

        QLabel* file =
            plainLabel(toQString(project.srtFilename()), QStringLiteral("projectFilename"), row);
        file->setFont(caption);
        style::setTextColor(file, secondary);
        layout->addWidget(file);
        auto* save = new QPushButton(QStringLiteral("Save…"), row);
        save->setObjectName(QStringLiteral("projectSaveButton"));
        save->setAutoDefault(false);
        style::makeSmall(save);
        // By position: the rows are rebuilt whenever the list changes.
        connect(save, &QPushButton::clicked, this, [this, i] {
            if (i < m_vm.projects().size()) {
                m_vm.saveSingle(m_vm.projects()[i]);
            }
        });
        layout->addWidget(save);
        m_rowsLayout->addWidget(row);
    }
}

void FCPXMLExtractorView::refresh(FCPXMLViewModel::Field field) {
    switch (field) {
    case FCPXMLViewModel::Field::projects: {
        // Whether there are any projects decides the visibility of the list, the filler and Save
        // All together.
        const bool any = !m_vm.projects().empty();
        rebuildRows();
        m_list->setVisible(any);
        m_filler->setVisible(!any);
        m_saveAll->setVisible(any);
        break;
    }
    case FCPXMLViewModel::Field::statusMessage: {
        const QString status = toQString(m_vm.statusMessage());
        // A status that starts with the warning sign goes to the orange box with its signs
        // removed; any other status goes to the caption label. For example, "⚠️ No projects found"
        // is shown in the box as "No projects found".
        const bool warning = status.startsWith(QStringLiteral("⚠️"));
        m_warningText->setText(warning ? withoutWarningSigns(status) : QString());
        m_status->setText(warning ? QString() : status);
        m_warningBox->setVisible(warning);
        m_status->setVisible(!warning);
        break;
    }
    case FCPXMLViewModel::Field::isDroppingFile:
        // While a drag hovers, the zone has an accent outline 2 px wide; otherwise it has a light
        // gray outline 1 px wide.
        if (m_vm.isDroppingFile()) {
            m_dropZone->setOutline(style::accent(palette()), 2, true);
        } else {
            m_dropZone->setOutline(style::gray(0.35), 1, true);
        }
        break;
    }
}

} // namespace subrook
