#include "app/srt_corrector_view.h"

#include "app/batch_view.h"
#include "app/cue_table.h"
#include "app/dci_info_button.h"
#include "app/drop_support.h"
#include "app/error_bar.h"
#include "app/flow_layout.h"
#include "app/preview_pane.h"
#include "app/qc_report_panel.h"
#include "app/qt_convert.h"
#include "app/style.h"
#include "app/symbols.h"
#include "app/text_view.h"
#include "workflows/batch_summary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace subrook {
namespace {

template <typename Enum, std::size_t N> int indexOf(const std::array<Enum, N>& cases, Enum value) {
    for (std::size_t i = 0; i < N; ++i) {
        if (cases[i] == value) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

QLabel* secondaryLabel(const QString& text, bool caption, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (caption) {
        style::setTextStyle(label, style::TextStyle::caption);
    }
    style::setTextColor(label, style::secondaryText(parent->palette()));
    return label;
}

// A row of its own inside a flow line: the pieces of one option stay together when the line
// wraps.
QWidget* optionGroup(const QString& name, QWidget* parent, int spacing = 8) {
    auto* group = new QWidget(parent);
    group->setObjectName(name);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return group;
}

} // namespace

SRTCorrectorView::SRTCorrectorView(SRTViewModel& vm, QWidget* parent)
    : QWidget(parent), m_vm(vm),
      m_batch(std::make_unique<BatchViewModel>([](std::function<void()> call) {
          // The application outlives every window; a call for a batch that is gone does
          // nothing (the batch checks).
          QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call),
                                    Qt::QueuedConnection);
      })) {
    setObjectName(QStringLiteral("correctorTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(buildErrorBar());
    layout->addWidget(buildHintBox());
    layout->addWidget(buildSettings());

    // The settings stay in view above a batch: they are what every file of it is corrected with.
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("correctorPages"));
    auto* single = new QWidget(m_pages);
    single->setObjectName(QStringLiteral("singleFilePage"));
    auto* singleLayout = new QVBoxLayout(single);
    singleLayout->setContentsMargins(0, 0, 0, 0);
    singleLayout->setSpacing(14);
    singleLayout->addWidget(buildActions());
    singleLayout->addWidget(buildPanes(), 1);
    m_pages->addWidget(single);
    m_batchView = new BatchView(*m_batch, m_vm, m_vm.dialogs(), m_pages);
    connect(m_batchView, &BatchView::backRequested, this, [this] { setBatchShown(false); });
    connect(m_batchView, &BatchView::openRequested, this, &SRTCorrectorView::openFromBatch);
    m_pages->addWidget(m_batchView);
    // A page asks for its room through its size policy alone (see setBatchShown): its layout
    // must not also pin its minimum size.
    singleLayout->setSizeConstraint(QLayout::SetNoConstraint);
    m_batchView->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    m_batchView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored); // hidden: no room
    layout->addWidget(m_pages, 1);
    m_inputPane->installEventFilter(this);
    // Another season dropped onto the list replaces it, as a drop onto the panes would.
    m_batchView->setAcceptDrops(true);
    m_batchView->installEventFilter(this);

    refreshAll();
    m_subscription = m_vm.subscribe([this](SRTViewModel::Field field) { refresh(field); });
    m_batchSubscription = m_batch->subscribe([this](BatchViewModel::Field field) {
        if (field == BatchViewModel::Field::rows) {
            const std::size_t files = m_batch->rows().size();
            m_showBatch->setText(
                QStringLiteral("Batch: %1").arg(toQString(counted(files, "file", "files"))));
            m_showBatch->setVisible(files > 0);
        }
    });
}

SRTCorrectorView::~SRTCorrectorView() {
    // The batch view refers to the batch; it goes first. The batch then waits for the files
    // in flight, which save nothing more.
    delete m_batchView;
}

bool SRTCorrectorView::takeBatchDrag(QEvent* event) {
    // Several items, or one folder, make a batch; onto the batch's own list, anything does. A
    // folder named like a subtitle file is left to the pane, which refuses it: it is far more
    // likely a mistake than a season.
    auto* drag = static_cast<QDropEvent*>(event);
    const std::vector<std::filesystem::path> files = droppedFiles(drag->mimeData());
    std::error_code error;
    const auto isFolder = [&error](const std::filesystem::path& file) {
        return std::filesystem::is_directory(file, error);
    };
    const bool batch =
        isBatchShown() || files.size() > 1 ||
        (files.size() == 1 && isFolder(files.front()) && !SRTViewModel::acceptsDrop(files.front()));
    // Taken when something in it can be corrected; the other items then fail in their rows.
    const bool takes = batch && std::any_of(files.begin(), files.end(), [&](const auto& file) {
                           return isFolder(file) || SRTViewModel::acceptsDrop(file);
                       });
    if (!takes) {
        return false;
    }
    drag->acceptProposedAction();
    if (event->type() == QEvent::DragEnter) {
        emit inputDragHoverChanged(true);
    } else if (event->type() == QEvent::Drop) {
        emit inputDragHoverChanged(false);
        // From the event loop, not inside the drop: the dragging application need not wait.
        QMetaObject::invokeMethod(
            this, [this, files] { openBatch(files); }, Qt::QueuedConnection);
    }
    return true;
}

void SRTCorrectorView::openBatch(std::vector<std::filesystem::path> inputs) {
    m_vm.clearError();
    setBatchShown(true);
    m_batch->open(std::move(inputs));
}

void SRTCorrectorView::openFromBatch(std::size_t row) {
    if (row >= m_batch->rows().size() || (m_mayDiscard && !m_mayDiscard(false))) {
        return;
    }
    const BatchViewModel::Row& entry = m_batch->rows()[row];
    const bool corrected = entry.state == BatchViewModel::State::corrected;
    // With the options that made its output, so that the panes show what was saved, now to be
    // read beside its cues and fixed by hand.
    if (corrected && m_batch->lastSettings()) {
        m_batch->lastSettings()->applyTo(m_vm);
    }
    const std::filesystem::path source = entry.source;
    setBatchShown(false);
    const SRTViewModel::Outcome loaded = m_vm.handleDrop(source);
    if (corrected && (loaded == SRTViewModel::Outcome::loaded ||
                      loaded == SRTViewModel::Outcome::loadedWithFallback)) {
        m_vm.process();
    }
}

void SRTCorrectorView::setBatchShown(bool shown) {
    const bool changed = shown != isBatchShown();
    m_pages->setCurrentIndex(shown ? 1 : 0);
    // The tab needs the room of the page it shows, not of the larger one: at a large scale on
    // a small screen the batch's buttons stayed below the fold for the panes' sake.
    for (int page = 0; page < m_pages->count(); ++page) {
        const bool current = page == m_pages->currentIndex();
        m_pages->widget(page)->setSizePolicy(
            current ? QSizePolicy::Preferred : QSizePolicy::Ignored,
            current ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    }
    m_pages->updateGeometry();
    if (changed) {
        emit batchShownChanged(shown);
    }
    refresh(SRTViewModel::Field::needsEncodingHint);
    if (shown) {
        m_batchView->table()->setFocus();
    }
}

bool SRTCorrectorView::isBatchShown() const {
    return m_pages->currentIndex() == 1;
}

bool SRTCorrectorView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_settingsBox && event->type() == QEvent::Resize) {
        placeSettingsToggle();
    }
    if (watched == m_batchView && event->type() == QEvent::DragLeave) {
        emit inputDragHoverChanged(false); // the input pane reports its own
    }
    if ((watched == m_inputPane || watched == m_batchView) &&
        (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
         event->type() == QEvent::Drop) &&
        takeBatchDrag(event)) {
        return true;
    }
    if (watched == m_offsetLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_useOffset->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QString SRTCorrectorView::formatOffset(double seconds, const QLocale& locale) {
    return locale.toString(seconds, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> SRTCorrectorView::parseOffset(const QString& text, const QLocale& locale,
                                                    double rate) {
    const QString trimmed = text.trimmed();
    // A timecode as an editor shows it: a programme starting at 01:00:00:00 is the usual case.
    static const QRegularExpression timecode(
        QStringLiteral(R"(^(-?)(\d{1,3}):([0-5]\d):([0-5]\d)[:;](\d{1,3})$)"));
    if (const QRegularExpressionMatch match = timecode.match(trimmed); match.hasMatch()) {
        const int frames = match.captured(5).toInt();
        if (rate <= 0 || frames >= static_cast<int>(std::ceil(rate))) {
            return std::nullopt;
        }
        const double seconds = match.captured(2).toDouble() * 3600 +
                               match.captured(3).toInt() * 60 + match.captured(4).toInt() +
                               frames / rate;
        return match.captured(1).isEmpty() ? seconds : -seconds;
    }
    bool ok = false;
    const double value = locale.toDouble(trimmed, &ok);
    // "inf" and "nan" parse, but would turn every time of the file into nonsense.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString SRTCorrectorView::formatTimecode(double seconds, double rate) {
    const bool negative = seconds < 0;
    const auto frames = static_cast<long long>(std::llround(std::abs(seconds) * rate));
    const auto perSecond = static_cast<long long>(std::ceil(rate));
    const long long whole = frames / perSecond;
    return QStringLiteral("%1%2:%3:%4:%5")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(whole / 3600, 2, 10, QLatin1Char('0'))
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'))
        .arg(frames % perSecond, 2, 10, QLatin1Char('0'));
}

QWidget* SRTCorrectorView::buildErrorBar() {
    // Failures are shown here, in the tab, where the eye is: the header's grey status line was
    // missed by every tester who dropped a folder or a missing file.
    const ErrorBar made =
        makeErrorBar(this, QStringLiteral("errorBar"), QStringLiteral("errorBarText"));
    QFrame* bar = made.bar;
    m_errorText = made.text;
    QHBoxLayout* row = made.row;
    auto* dismiss = new QPushButton(QStringLiteral("Dismiss"), bar);
    dismiss->setObjectName(QStringLiteral("errorBarDismiss"));
    dismiss->setAutoDefault(false);
    dismiss->setToolTip(QStringLiteral("Hide this message"));
    connect(dismiss, &QPushButton::clicked, this, [this] { m_vm.clearError(); });
    row->addWidget(dismiss);
    m_errorBar = bar;
    return bar;
}

QWidget* SRTCorrectorView::buildHintBox() {
    m_hintBox = new QGroupBox(this);
    m_hintBox->setObjectName(QStringLiteral("encodingHintBox"));
    auto* row = new QHBoxLayout(m_hintBox);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(10);
    const int symbolSize = fontMetrics().height();
    QLabel* symbol =
        symbolLabel(Symbol::exclamationTriangleFill, symbolSize, style::orange(), m_hintBox);
    symbol->setObjectName(QStringLiteral("encodingHintSymbol"));
    row->addWidget(symbol);
    auto* text =
        new QLabel(QStringLiteral("Could not detect encoding. Select source language:"), m_hintBox);
    text->setObjectName(QStringLiteral("encodingHintText"));
    row->addWidget(text);

    m_languagePicker = new QComboBox(m_hintBox);
    m_languagePicker->setObjectName(QStringLiteral("languagePicker"));
    m_languagePicker->setFixedWidth(200);
    m_languagePicker->setAccessibleName(QStringLiteral("Source language"));
    for (const LanguageGroup group : LanguageGroup::allCases()) {
        m_languagePicker->addItem(toQString(group.rawValue()));
    }
    connect(m_languagePicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) {
            m_vm.setSelectedLanguage(LanguageGroup::allCases()[static_cast<std::size_t>(index)]);
        }
    });
    row->addWidget(m_languagePicker);

    auto* retry = new QPushButton(QStringLiteral("Retry"), m_hintBox);
    retry->setObjectName(QStringLiteral("retryButton"));
    style::makeProminent(retry);
    connect(retry, &QPushButton::clicked, this, [this] {
        const bool wasChoosing = std::exchange(m_decodingByLanguage, true);
        const SRTViewModel::Outcome outcome = m_vm.retryWithEncodingHint();
        m_decodingByLanguage = wasChoosing;
        if (outcome == SRTViewModel::Outcome::loaded ||
            outcome == SRTViewModel::Outcome::loadedWithFallback) {
            // The text now comes from this group: the picker above the input says so too.
            m_redecodePicker->setCurrentIndex(m_languagePicker->currentIndex());
        }
    });
    row->addWidget(retry);
    row->addStretch(1);
    return m_hintBox;
}

QWidget* SRTCorrectorView::buildSettings() {
    auto* box = new QGroupBox(QStringLiteral("Processing Engine Settings"), this);
    box->setObjectName(QStringLiteral("settingsBox"));
    m_settingsBox = box;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(12);

    // On a short screen the settings give their room to the panes: collapsed, one line says
    // what they are set to. The toggle sits on the box's title line, where it costs no room.
    m_settingsToggle = new QToolButton(box);
    m_settingsToggle->setObjectName(QStringLiteral("settingsToggle"));
    m_settingsToggle->setAutoRaise(true);
    m_settingsToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    style::setTextStyle(m_settingsToggle, style::TextStyle::caption);
    connect(m_settingsToggle, &QToolButton::clicked, this,
            [this] { setSettingsCollapsed(!m_settingsCollapsed); });
    box->installEventFilter(this);
    m_settingsSummary = secondaryLabel(QString(), true, box);
    m_settingsSummary->setObjectName(QStringLiteral("settingsSummary"));
    m_settingsSummary->hide();
    column->addWidget(m_settingsSummary);
    m_settingsBody = new QWidget(box);
    m_settingsBody->setObjectName(QStringLiteral("settingsBody"));
    column->addWidget(m_settingsBody);
    auto* body = new QVBoxLayout(m_settingsBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    QWidget* parent = m_settingsBody;

    // First row: cleaning on the left, the time offset on the right.
    auto* first = new FlowLayout();
    auto* cleaningGroup = new QWidget(parent);
    cleaningGroup->setObjectName(QStringLiteral("cleaningGroup"));
    auto* cleaning = new QVBoxLayout(cleaningGroup);
    cleaning->setContentsMargins(0, 0, 0, 0);
    // "&&": a single ampersand would mark a keyboard mnemonic and not be shown.
    m_fixSyntax = new QCheckBox(QStringLiteral("Clean Syntax && Overlaps"), cleaningGroup);
    m_fixSyntax->setObjectName(QStringLiteral("fixSyntaxCheck"));
    connect(m_fixSyntax, &QCheckBox::toggled, this, [this](bool on) { m_vm.setFixSyntax(on); });
    cleaning->addWidget(m_fixSyntax);
    QLabel* cleaningHint =
        secondaryLabel(QStringLiteral("Repair malformatted syntax, strip tags, fix durations"),
                       true, cleaningGroup);
    cleaningHint->setObjectName(QStringLiteral("fixSyntaxHint"));
    cleaning->addWidget(cleaningHint);
    first->addWidget(cleaningGroup, false);

    QWidget* offsetGroup = optionGroup(QStringLiteral("offsetGroup"), parent);
    auto* offset = static_cast<QHBoxLayout*>(offsetGroup->layout());
    m_useOffset = new QCheckBox(offsetGroup);
    m_useOffset->setObjectName(QStringLiteral("useOffsetCheck"));
    m_useOffset->setAccessibleName(QStringLiteral("Time Offset"));
    connect(m_useOffset, &QCheckBox::toggled, this, [this](bool on) { m_vm.setUseOffset(on); });
    offset->addWidget(m_useOffset);
    auto* offsetLabel = new QLabel(QStringLiteral("Time Offset:"), offsetGroup);
    offsetLabel->setObjectName(QStringLiteral("timeOffsetLabel"));
    // The label belongs to the box before it: a click on it ticks the box, as on a box's own
    // text.
    offsetLabel->installEventFilter(this);
    m_offsetLabel = offsetLabel;
    offset->addWidget(offsetLabel);
    m_offsetField = new QLineEdit(offsetGroup);
    m_offsetField->setObjectName(QStringLiteral("timeOffsetField"));
    m_offsetField->setFixedWidth(72);
    m_offsetField->setPlaceholderText(QStringLiteral("0"));
    m_offsetField->setAccessibleName(QStringLiteral("Time offset in seconds"));
    m_offsetField->setToolTip(
        QStringLiteral("Seconds (3600) or a timecode at the target frame rate (01:00:00:00)"));
    connect(m_offsetField, &QLineEdit::editingFinished, this, &SRTCorrectorView::commitOffsetField);
    offset->addWidget(m_offsetField);
    QLabel* seconds = secondaryLabel(QStringLiteral("sec"), false, offsetGroup);
    seconds->setObjectName(QStringLiteral("timeOffsetUnit"));
    offset->addWidget(seconds);
    // What the field understood, in the other form: seconds typed show as a timecode.
    m_offsetUnderstood = secondaryLabel(QString(), true, offsetGroup);
    m_offsetUnderstood->setObjectName(QStringLiteral("timeOffsetUnderstood"));
    offset->addWidget(m_offsetUnderstood);
    first->addWidget(offsetGroup, true);

    QWidget* presetsGroup = optionGroup(QStringLiteral("presetsGroup"), parent);
    auto* presetsRow = static_cast<QHBoxLayout*>(presetsGroup->layout());
    presetsRow->addWidget(style::verticalDivider(20, presetsGroup));
    QLabel* presetsLabel = secondaryLabel(QStringLiteral("Presets:"), true, presetsGroup);
    presetsLabel->setObjectName(QStringLiteral("presetsLabel"));
    presetsRow->addWidget(presetsLabel);
    auto* presets = new QHBoxLayout();
    presets->setSpacing(4);
    const std::array<QString, 4> titles{QStringLiteral("-10h"), QStringLiteral("-1h"),
                                        QStringLiteral("+1h"), QStringLiteral("+10h")};
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto* button = new QPushButton(titles[i], presetsGroup);
        button->setObjectName(QStringLiteral("preset") + titles[i]);
        button->setAutoDefault(false);
        style::makeSmall(button);
        const double delta = kPresetSeconds[i];
        // Adds to the current value; presses accumulate.
        connect(button, &QPushButton::clicked, this,
                [this, delta] { m_vm.setTimeOffset(m_vm.timeOffset() + delta); });
        presets->addWidget(button);
        m_presets[i] = button;
    }
    presetsRow->addLayout(presets);
    first->addWidget(presetsGroup, false);
    body->addLayout(first);

    body->addWidget(style::horizontalDivider(parent));

    // Second row: frame-rate conversion on the left, the profile and the DCI format on the right.
    auto* second = new FlowLayout();
    m_fpsConversion = new QCheckBox(QStringLiteral("FPS Conversion"), parent);
    m_fpsConversion->setObjectName(QStringLiteral("fpsConversionCheck"));
    connect(m_fpsConversion, &QCheckBox::toggled, this,
            [this](bool on) { m_vm.setDoFPSConversion(on); });
    second->addWidget(m_fpsConversion, false);

    m_fpsPickers = optionGroup(QStringLiteral("fpsPickers"), parent);
    auto* pickers = static_cast<QHBoxLayout*>(m_fpsPickers->layout());
    auto makeRatePicker = [&](const QString& name, const QString& accessible) {
        auto* picker = new QComboBox(m_fpsPickers);
        picker->setObjectName(name);
        picker->setAccessibleName(accessible);
        // At least the width the row was designed with, wider when a label needs it:
        // "23.976 (NTSC film / camera)" was cut at a fixed width.
        picker->setMinimumWidth(180);
        picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        for (const FrameRate rate : FrameRate::allCases()) {
            picker->addItem(toQString(rate.label()));
        }
        return picker;
    };
    m_sourceFPS =
        makeRatePicker(QStringLiteral("sourceFpsPicker"), QStringLiteral("Source frame rate"));
    connect(m_sourceFPS, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) {
            m_vm.setSourceFPS(FrameRate::allCases()[static_cast<std::size_t>(index)]);
        }
    });
    pickers->addWidget(m_sourceFPS);
    const int arrowSize = fontMetrics().height();
    QLabel* arrow =
        symbolLabel(Symbol::arrowRight, arrowSize, style::secondaryText(palette()), m_fpsPickers);
    arrow->setObjectName(QStringLiteral("fpsArrow"));
    pickers->addWidget(arrow);
    m_targetFPS =
        makeRatePicker(QStringLiteral("targetFpsPicker"), QStringLiteral("Target frame rate"));
    connect(m_targetFPS, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) {
            m_vm.setTargetFPS(FrameRate::allCases()[static_cast<std::size_t>(index)]);
        }
    });
    pickers->addWidget(m_targetFPS);
    second->addWidget(m_fpsPickers, false);

    // The rules the file is checked against, beside the format whose lines it must fit.
    QWidget* profileGroup = optionGroup(QStringLiteral("profileGroup"), parent);
    auto* profileRow = static_cast<QHBoxLayout*>(profileGroup->layout());
    auto* profileLabel = new QLabel(QStringLiteral("Profile:"), profileGroup);
    profileLabel->setObjectName(QStringLiteral("profileLabel"));
    profileRow->addWidget(profileLabel);
    m_profilePicker = new QComboBox(profileGroup);
    m_profilePicker->setObjectName(QStringLiteral("profilePicker"));
    m_profilePicker->setAccessibleName(QStringLiteral("QC profile"));
    m_profilePicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    profileLabel->setBuddy(m_profilePicker);
    connect(m_profilePicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        const auto& profiles = m_vm.availableProfiles();
        if (index >= 0 && static_cast<std::size_t>(index) < profiles.size()) {
            m_vm.setProfile(profiles[static_cast<std::size_t>(index)]);
        }
    });
    profileRow->addWidget(m_profilePicker);
    second->addWidget(profileGroup, true);

    QWidget* dci = optionGroup(QStringLiteral("dciGroup"), parent, 4);
    auto* dciLabeled = new QWidget(dci);
    dciLabeled->setObjectName(QStringLiteral("dciPickerGroup"));
    // The width the row was designed with, wider when the longest format name needs it.
    dciLabeled->setMinimumWidth(300);
    auto* dciRow = new QHBoxLayout(dciLabeled);
    dciRow->setContentsMargins(0, 0, 0, 0);
    auto* dciLabel = new QLabel(QStringLiteral("DCI:"), dciLabeled);
    dciLabel->setObjectName(QStringLiteral("dciLabel"));
    dciRow->addWidget(dciLabel);
    m_dciPicker = new QComboBox(dciLabeled);
    m_dciPicker->setObjectName(QStringLiteral("dciPicker"));
    m_dciPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    dciLabel->setBuddy(m_dciPicker);
    for (const DCIFormat format : DCIFormat::allCases()) {
        m_dciPicker->addItem(toQString(format.rawValue()));
    }
    connect(m_dciPicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) {
            m_vm.setDciFormat(DCIFormat::allCases()[static_cast<std::size_t>(index)]);
        }
    });
    dciRow->addWidget(m_dciPicker, 1);
    dci->layout()->addWidget(dciLabeled);
    m_dciInfo = new DCIInfoButton(dci);
    dci->layout()->addWidget(m_dciInfo);
    second->addWidget(dci, false);
    body->addLayout(second);
    setSettingsCollapsed(false);
    return box;
}

void SRTCorrectorView::setSettingsCollapsed(bool collapsed) {
    m_settingsCollapsed = collapsed;
    m_settingsBody->setVisible(!collapsed);
    m_settingsSummary->setVisible(collapsed);
    m_settingsToggle->setText(collapsed ? QStringLiteral("Show") : QStringLiteral("Hide"));
    m_settingsToggle->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
    m_settingsToggle->setToolTip(collapsed ? QStringLiteral("Show the processing settings")
                                           : QStringLiteral("Hide the processing settings to "
                                                            "give the panes more room"));
    m_settingsToggle->adjustSize();
    placeSettingsToggle();
    updateSettingsSummary();
}

void SRTCorrectorView::placeSettingsToggle() {
    // Right-aligned on the title line, above the frame.
    const QSize size = m_settingsToggle->sizeHint();
    const int titleHeight = m_settingsBox->fontMetrics().height();
    m_settingsToggle->setGeometry(QRect(QPoint(m_settingsBox->width() - size.width() - 4,
                                               std::max(0, (titleHeight - size.height()) / 2)),
                                        size));
    m_settingsToggle->raise();
}

void SRTCorrectorView::updateSettingsSummary() {
    if (!m_settingsCollapsed) {
        return;
    }
    QStringList parts;
    parts << (m_vm.fixSyntax() ? QStringLiteral("Cleaning on") : QStringLiteral("Cleaning off"));
    if (m_vm.useOffset()) {
        parts << QStringLiteral("Offset ") + m_offsetField->text() + QStringLiteral(" s");
    }
    if (m_vm.doFPSConversion()) {
        parts << toQString(m_vm.sourceFPS().rawValue()) + QStringLiteral(" → ") +
                     toQString(m_vm.targetFPS().rawValue()) + QStringLiteral(" fps");
    }
    parts << QStringLiteral("Profile: ") + toQString(m_vm.profile().name);
    parts << QStringLiteral("DCI: ") + toQString(m_vm.dciFormat().rawValue());
    m_settingsSummary->setText(parts.join(QStringLiteral(" · ")));
}

QWidget* SRTCorrectorView::buildActions() {
    auto* actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("actionRow"));
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto* open = new QPushButton(QStringLiteral("Open SRT…"), actions);
    open->setObjectName(QStringLiteral("openSrtButton"));
    open->setAutoDefault(false);
    open->setToolTip(QStringLiteral("Open an SRT file (Ctrl+O)"));
    connect(open, &QPushButton::clicked, this, &SRTCorrectorView::openFile);
    row->addWidget(open);
    // The way back to a batch's list once a file of it, or another file, is shown on its own.
    m_showBatch = new QPushButton(actions);
    m_showBatch->setObjectName(QStringLiteral("showBatchButton"));
    m_showBatch->setAutoDefault(false);
    m_showBatch->setToolTip(QStringLiteral("Back to the list of the batch"));
    m_showBatch->hide();
    connect(m_showBatch, &QPushButton::clicked, this, [this] { setBatchShown(true); });
    row->addWidget(m_showBatch);

    m_process = new QPushButton(QStringLiteral("Process"), actions);
    m_process->setObjectName(QStringLiteral("processButton"));
    style::makeProminent(m_process);
    m_process->setToolTip(QStringLiteral("Correct the input with these settings"));
    connect(m_process, &QPushButton::clicked, this, [this] {
        if (!m_mayDiscard || m_mayDiscard(true)) {
            m_vm.process();
        }
    });
    row->addWidget(m_process);

    m_save = new QPushButton(QStringLiteral("Save Output…"), actions);
    m_save->setObjectName(QStringLiteral("saveOutputButton"));
    m_save->setAutoDefault(false);
    m_save->setToolTip(QStringLiteral("Save the output as shown (Ctrl+Shift+S)"));
    connect(m_save, &QPushButton::clicked, this, [this] { m_vm.saveFile(); });
    row->addWidget(m_save);
    row->addStretch(1);

    m_warningCount = new QPushButton(actions);
    m_warningCount->setObjectName(QStringLiteral("warningCountButton"));
    m_warningCount->setAutoDefault(false);
    m_warningCount->setIcon(symbolIcon(Symbol::exclamationTriangle, style::blue(), 16));
    tagSymbol(m_warningCount, Symbol::exclamationTriangle, style::blue());
    style::setTextColor(m_warningCount, style::blue());
    connect(m_warningCount, &QPushButton::clicked, this, &SRTCorrectorView::warningsRequested);
    row->addWidget(m_warningCount);
    return actions;
}

QWidget* SRTCorrectorView::buildPanes() {
    auto* panes = new QWidget(this);
    panes->setObjectName(QStringLiteral("previewPanes"));
    auto* column = new QVBoxLayout(panes);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* splitter = new QSplitter(Qt::Horizontal, panes);
    m_splitter = splitter;
    splitter->setObjectName(QStringLiteral("paneSplitter"));
    splitter->setChildrenCollapsible(false);
    // The panes are what the tab is for: however short the screen, they keep room for a few
    // cues (the window scrolls before they shrink further).
    splitter->setMinimumHeight(QFontMetrics(style::monospaced(11)).lineSpacing() * 8);
    // Two spaces after "Input", as the title has always read.
    m_inputPane = new PreviewPane(QStringLiteral("Input  (drag SRT here)"), splitter);
    m_inputPane->setObjectName(QStringLiteral("inputPane"));
    m_inputPane->setToolTip(QStringLiteral("The file as read. Drop an .srt file here to open it."));
    m_inputPane->setDropTarget({[](const std::filesystem::path& file) {
                                    std::error_code error;
                                    // A folder named like a subtitle file is refused while it is
                                    // still being dragged.
                                    return SRTViewModel::acceptsDrop(file) &&
                                           !std::filesystem::is_directory(file, error);
                                },
                                [this](const std::filesystem::path& file) {
                                    if (!m_mayDiscard || m_mayDiscard(false)) {
                                        m_vm.handleDrop(file);
                                    }
                                }});
    connect(m_inputPane, &PreviewPane::dragHoverChanged, this,
            &SRTCorrectorView::inputDragHoverChanged);
    connect(m_inputPane, &PreviewPane::dropRefused, this,
            [this](const std::filesystem::path& file) { m_vm.refuseDrop(file); });
    m_outputPane = new CueTablePane(m_vm, splitter);
    m_outputPane->setObjectName(QStringLiteral("outputPane"));
    connect(m_outputPane, &CueTablePane::cueSelected, this, &SRTCorrectorView::markInputCue);
    m_report = new QCReportPanel(m_vm, splitter);
    connect(m_report, &QCReportPanel::cueActivated, this, &SRTCorrectorView::showCue);
    connect(m_report, &QCReportPanel::hideRequested, this, [this] {
        setReportVisible(false);
        emit reportHidden();
    });
    m_report->hide();
    splitter->addWidget(m_inputPane);
    splitter->addWidget(m_outputPane);
    splitter->addWidget(m_report);
    // Equal shares of the width for the two panes and the report.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 3);
    splitter->setSizes({1000, 1000, 1000});
    column->addWidget(buildEncodingRow(panes));
    column->addWidget(splitter, 1);

    connect(m_inputPane->editor()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SRTCorrectorView::followInput);
    connect(m_outputPane->table()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SRTCorrectorView::followOutput);
    m_timeline = new TimelineStrip(m_vm, panes);
    connect(m_timeline, &TimelineStrip::cueClicked, this, &SRTCorrectorView::showCue);
    column->addWidget(m_timeline);
    return panes;
}

QWidget* SRTCorrectorView::buildEncodingRow(QWidget* parent) {
    // Detection can be confidently wrong on short files (a one-line Russian file read as Latin
    // text is the classic case), so the encoding it chose is always shown and can always be
    // overruled, not only when it gave up.
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("encodingRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* caption = secondaryLabel(QStringLiteral("Encoding:"), true, row);
    caption->setObjectName(QStringLiteral("inputEncodingCaption"));
    layout->addWidget(caption);
    m_inputEncoding = new QLabel(row);
    m_inputEncoding->setObjectName(QStringLiteral("inputEncodingLabel"));
    m_inputEncoding->setTextFormat(Qt::PlainText);
    m_inputEncoding->setTextInteractionFlags(Qt::TextSelectableByMouse);
    style::setTextStyle(m_inputEncoding, style::TextStyle::caption);
    m_inputEncoding->setToolTip(QStringLiteral("The encoding the input was decoded from"));
    layout->addWidget(m_inputEncoding);
    layout->addSpacing(8);

    m_redecodePicker = new QComboBox(row);
    m_redecodePicker->setObjectName(QStringLiteral("redecodePicker"));
    m_redecodePicker->setAccessibleName(QStringLiteral("Re-decode as language"));
    m_redecodePicker->setToolTip(
        QStringLiteral("Read the file again with the encodings of this language"));
    m_redecodePicker->setPlaceholderText(QStringLiteral("Re-decode as…"));
    m_redecodePicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const LanguageGroup group : LanguageGroup::allCases()) {
        m_redecodePicker->addItem(toQString(group.rawValue()));
    }
    m_redecodePicker->setCurrentIndex(-1);
    // `activated`, not `currentIndexChanged`: choosing the group already shown decodes again
    // too, which is what a user who changed the file on disk expects.
    connect(m_redecodePicker, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) {
            const bool wasChoosing = std::exchange(m_decodingByLanguage, true);
            m_vm.decodeWithLanguage(LanguageGroup::allCases()[static_cast<std::size_t>(index)]);
            m_decodingByLanguage = wasChoosing;
        }
    });
    layout->addWidget(m_redecodePicker);
    layout->addStretch(1);

    // Input and output side by side are compared cue by cue: scrolled together, the cue read
    // on the left stays beside what it became on the right.
    m_scrollTogether = new QCheckBox(QStringLiteral("Scroll panes together"), row);
    m_scrollTogether->setObjectName(QStringLiteral("scrollTogetherCheck"));
    m_scrollTogether->setChecked(true);
    m_scrollTogether->setToolTip(
        QStringLiteral("Keep the input and the output at the same cue while scrolling either"));
    style::setTextStyle(m_scrollTogether, style::TextStyle::caption);
    connect(m_scrollTogether, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            followOutput(); // line the input up with what the output shows
        }
        emit scrollTogetherChanged(on);
    });
    layout->addWidget(m_scrollTogether);
    return row;
}

void SRTCorrectorView::setScrollTogether(bool together) {
    m_scrollTogether->setChecked(together);
}

bool SRTCorrectorView::scrollsTogether() const {
    return m_scrollTogether->isChecked();
}

void SRTCorrectorView::indexOutputForInput() {
    // Each input cue's output cue; a cue that went (merged or dropped) follows the output cue
    // before it, so scrolling past it does not jump.
    m_outputForInput.assign(m_timingLines.size(), -1);
    const int rows = static_cast<int>(m_vm.outputCues().size());
    for (int row = 0; row < rows; ++row) {
        const std::size_t position = m_vm.inputPosition(static_cast<std::size_t>(row));
        if (position < m_outputForInput.size() && m_outputForInput[position] < 0) {
            m_outputForInput[position] = row;
        }
    }
    int last = 0;
    for (int& row : m_outputForInput) {
        row = row < 0 ? last : row;
        last = row;
    }
}

void SRTCorrectorView::followInput() {
    if (!scrollsTogether() || m_syncingScroll || m_outputForInput.empty()) {
        return;
    }
    // The cue whose number line or text is at the top of the input.
    const int top = m_inputPane->editor()->firstVisibleLine();
    const auto after = std::upper_bound(m_timingLines.begin(), m_timingLines.end(), top + 1);
    const auto position =
        static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, after - m_timingLines.begin() - 1));
    const int row = m_outputForInput[std::min(position, m_outputForInput.size() - 1)];
    m_syncingScroll = true;
    QTableView* table = m_outputPane->table();
    table->scrollTo(table->model()->index(row, 0), QAbstractItemView::PositionAtTop);
    m_syncingScroll = false;
}

void SRTCorrectorView::followOutput() {
    if (!scrollsTogether() || m_syncingScroll || m_timingLines.empty()) {
        return;
    }
    QTableView* table = m_outputPane->table();
    const int row = table->rowAt(0);
    if (row < 0) {
        return;
    }
    const std::size_t position = m_vm.inputPosition(static_cast<std::size_t>(row));
    if (position >= m_timingLines.size()) {
        return;
    }
    m_syncingScroll = true;
    // The cue's number line at the top, as the output shows the cue's row at the top.
    m_inputPane->editor()->verticalScrollBar()->setValue(std::max(0, m_timingLines[position] - 1));
    m_syncingScroll = false;
}

void SRTCorrectorView::openFile() {
    if (m_mayDiscard && !m_mayDiscard(false)) {
        return;
    }
    std::vector<std::filesystem::path> files =
        m_vm.dialogs().chooseFilesToOpen({std::string(SRTViewModel::kExtension)});
    if (files.size() > 1) {
        openBatch(std::move(files));
    } else if (files.size() == 1) {
        setBatchShown(false);
        m_vm.handleDrop(files.front());
    }
}

void SRTCorrectorView::setReportVisible(bool visible) {
    if (visible == isReportVisible()) {
        return;
    }
    m_report->setVisible(visible);
    const int total = m_splitter->width();
    if (visible) {
        // The output keeps the largest share: it is where the user edits.
        m_splitter->setSizes({total * 3 / 10, total * 4 / 10, total * 3 / 10});
    } else {
        m_splitter->setSizes({total / 2, total / 2, 0});
    }
}

bool SRTCorrectorView::isReportVisible() const {
    return !m_report->isHidden();
}

void SRTCorrectorView::showCue(int cue) {
    m_outputPane->selectCue(cue);
    markInputCue(cue);
}

void SRTCorrectorView::indexTimingLines() {
    m_timingLines.clear();
    const QStringView text(m_inputPane->editor()->text());
    const QStringView arrow(u"-->");
    int line = 0;
    qsizetype counted = 0; // newlines before this offset are in `line`
    for (qsizetype at = text.indexOf(arrow); at >= 0;) {
        line += static_cast<int>(text.mid(counted, at - counted).count(u'\n'));
        counted = at;
        m_timingLines.push_back(line);
        const qsizetype end = text.indexOf(u'\n', at);
        if (end < 0) {
            break;
        }
        at = text.indexOf(arrow, end);
    }
}

void SRTCorrectorView::markInputCue(int cue) {
    TextView* input = m_inputPane->editor();
    const std::size_t position = m_vm.inputPosition(static_cast<std::size_t>(std::max(0, cue)));
    if (cue < 0 || position >= m_timingLines.size()) {
        input->setHighlightedLines(0, 0);
        return;
    }
    // The number line above the timing line, down to the blank line that ends the cue.
    const int timing = m_timingLines[position];
    const int first = std::max(0, timing - 1);
    int last = timing;
    while (last + 1 < input->lineCount() && !input->displayedLine(last + 1).trimmed().isEmpty()) {
        ++last;
    }
    input->setHighlightedLines(first, last - first + 1);
    // The output already shows the cue where the user picked it: it must not jump to the top.
    m_syncingScroll = true;
    input->scrollToLine(first);
    m_syncingScroll = false;
}

void SRTCorrectorView::setInputHighlighted(bool highlighted) {
    m_inputPane->setHighlighted(highlighted);
}

void SRTCorrectorView::commitOffsetField() {
    if (const auto value =
            parseOffset(m_offsetField->text(), QLocale(), m_vm.targetFPS().value())) {
        m_vm.setTimeOffset(*value);
    }
    // Shown again from the model: text that did not parse gives way to the kept value.
    refresh(SRTViewModel::Field::timeOffset);
}

void SRTCorrectorView::refreshAll() {
    using F = SRTViewModel::Field;
    for (const F field : {F::availableProfiles, F::inputURL, F::inputText, F::inputEncoding,
                          F::outputText, F::warnings, F::errorMessage, F::needsEncodingHint,
                          F::selectedLanguage, F::fixSyntax, F::useOffset, F::timeOffset,
                          F::doFPSConversion, F::sourceFPS, F::targetFPS, F::dciFormat}) {
        refresh(field);
    }
}

void SRTCorrectorView::refresh(SRTViewModel::Field field) {
    using F = SRTViewModel::Field;
    switch (field) {
    case F::inputText:
        // Only here: re-setting a long text is the one costly redraw of the tab.
        m_inputPane->setText(m_vm.inputText());
        m_process->setEnabled(!m_vm.inputText().empty());
        indexTimingLines();
        indexOutputForInput();
        if (!m_decodingByLanguage) {
            // A new file, or the same one changed on disk, was decoded automatically: the
            // picker no longer names the group the text came from.
            m_redecodePicker->setCurrentIndex(-1);
        }
        break;
    case F::outputText:
        m_save->setEnabled(!m_vm.outputCues().empty());
        m_timeline->setVisible(!m_vm.outputCues().empty());
        indexOutputForInput();
        break;
    case F::warnings:
    case F::report:
        // The report's length, which edits change, so that the button and the status agree.
        m_warningCount->setText(toQString(SRTViewModel::warningCountText(m_vm.report().size())));
        m_warningCount->setVisible(!m_vm.report().empty() || isReportVisible());
        break;
    case F::errorMessage:
        m_errorText->setText(toQString(m_vm.errorMessage()));
        m_errorBar->setVisible(!m_vm.errorMessage().empty());
        break;
    case F::needsEncodingHint:
        // The language picker is about the single file, not the batch.
        m_hintBox->setVisible(m_vm.needsEncodingHint() && !isBatchShown());
        break;
    case F::inputEncoding:
        m_inputEncoding->setText(m_vm.inputEncoding().empty() ? QStringLiteral("—")
                                                              : toQString(m_vm.inputEncoding()));
        break;
    case F::inputURL:
        m_redecodePicker->setEnabled(m_vm.inputURL().has_value());
        // A file loaded from anywhere (Open Recent, the command line) is shown at once.
        if (isBatchShown()) {
            setBatchShown(false);
        }
        break;
    case F::selectedLanguage: {
        const QSignalBlocker block(m_languagePicker);
        m_languagePicker->setCurrentIndex(
            indexOf(LanguageGroup::allCases(), m_vm.selectedLanguage()));
        break;
    }
    case F::fixSyntax: {
        const QSignalBlocker block(m_fixSyntax);
        m_fixSyntax->setChecked(m_vm.fixSyntax());
        break;
    }
    case F::useOffset: {
        const QSignalBlocker block(m_useOffset);
        m_useOffset->setChecked(m_vm.useOffset());
        m_offsetField->setEnabled(m_vm.useOffset());
        for (QPushButton* preset : m_presets) {
            preset->setEnabled(m_vm.useOffset());
        }
        break;
    }
    case F::timeOffset:
    case F::targetFPS:
        if (field == F::targetFPS) {
            const QSignalBlocker block(m_targetFPS);
            m_targetFPS->setCurrentIndex(indexOf(FrameRate::allCases(), m_vm.targetFPS()));
        }
        m_offsetField->setText(formatOffset(m_vm.timeOffset(), QLocale()));
        m_offsetUnderstood->setText(QStringLiteral("= ") +
                                    formatTimecode(m_vm.timeOffset(), m_vm.targetFPS().value()));
        m_offsetUnderstood->setToolTip(
            QStringLiteral("The offset as a timecode at %1 fps")
                .arg(
                    QString::fromUtf8(m_vm.targetFPS().rawValue().data(),
                                      static_cast<qsizetype>(m_vm.targetFPS().rawValue().size()))));
        break;
    case F::doFPSConversion: {
        const QSignalBlocker block(m_fpsConversion);
        m_fpsConversion->setChecked(m_vm.doFPSConversion());
        m_fpsPickers->setVisible(m_vm.doFPSConversion());
        break;
    }
    case F::sourceFPS: {
        const QSignalBlocker block(m_sourceFPS);
        m_sourceFPS->setCurrentIndex(indexOf(FrameRate::allCases(), m_vm.sourceFPS()));
        break;
    }
    case F::dciFormat: {
        const QSignalBlocker block(m_dciPicker);
        m_dciPicker->setCurrentIndex(indexOf(DCIFormat::allCases(), m_vm.dciFormat()));
        break;
    }
    case F::availableProfiles: {
        const QSignalBlocker block(m_profilePicker);
        m_profilePicker->clear();
        for (const QCProfile& profile : m_vm.availableProfiles()) {
            m_profilePicker->addItem(toQString(profile.name));
            // Each profile's limits, one rule a line, where the user chooses it.
            m_profilePicker->setItemData(m_profilePicker->count() - 1,
                                         toQString(profile.name + "\n" + profile.limitsText()),
                                         Qt::ToolTipRole);
        }
        refresh(F::profile);
        break;
    }
    case F::profile: {
        const QSignalBlocker block(m_profilePicker);
        const auto& profiles = m_vm.availableProfiles();
        for (std::size_t i = 0; i < profiles.size(); ++i) {
            if (profiles[i].id == m_vm.profile().id) {
                m_profilePicker->setCurrentIndex(static_cast<int>(i));
            }
        }
        m_profilePicker->setToolTip(
            QStringLiteral("The rules the output is checked against:\n") +
            toQString(m_vm.profile().name + "\n" + m_vm.profile().limitsText()));
        break;
    }
    case F::statusMessage:
    case F::editedCue:
    case F::outputModified:
        break; // not shown by the tab (the window's header shows the status)
    }
    updateSettingsSummary();
}

} // namespace subrook
