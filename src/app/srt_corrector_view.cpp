#include "app/srt_corrector_view.h"

#include "app/dci_info_button.h"
#include "app/preview_pane.h"
#include "app/qt_convert.h"
#include "app/style.h"
#include "app/symbols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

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

} // namespace

SRTCorrectorView::SRTCorrectorView(SRTViewModel& vm, QWidget* parent) : QWidget(parent), m_vm(vm) {
    setObjectName(QStringLiteral("correctorTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(buildHintBox());
    layout->addWidget(buildSettings());
    layout->addWidget(buildActions());
    layout->addWidget(buildPanes(), 1);

    refreshAll();
    m_subscription = m_vm.subscribe([this](SRTViewModel::Field field) { refresh(field); });
}

SRTCorrectorView::~SRTCorrectorView() = default;

QString SRTCorrectorView::warningCountTitle(std::size_t count) {
    return QString::number(count) + QStringLiteral(" warning") +
           (count == 1 ? QString() : QStringLiteral("s"));
}

QString SRTCorrectorView::formatOffset(double seconds, const QLocale& locale) {
    return locale.toString(seconds, 'f', QLocale::FloatingPointShortest);
}

std::optional<double> SRTCorrectorView::parseOffset(const QString& text, const QLocale& locale) {
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    // "inf" and "nan" parse, but would turn every time of the file into nonsense.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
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
    connect(retry, &QPushButton::clicked, this, [this] { m_vm.retryWithEncodingHint(); });
    row->addWidget(retry);
    row->addStretch(1);
    return m_hintBox;
}

QWidget* SRTCorrectorView::buildSettings() {
    auto* box = new QGroupBox(QStringLiteral("Processing Engine Settings"), this);
    box->setObjectName(QStringLiteral("settingsBox"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(12);

    // First row: cleaning on the left, the time offset on the right.
    auto* first = new QHBoxLayout();
    first->setSpacing(12);
    auto* cleaning = new QVBoxLayout();
    // "&&": a single ampersand would mark a keyboard mnemonic and not be shown.
    m_fixSyntax = new QCheckBox(QStringLiteral("Clean Syntax && Overlaps"), box);
    m_fixSyntax->setObjectName(QStringLiteral("fixSyntaxCheck"));
    connect(m_fixSyntax, &QCheckBox::toggled, this, [this](bool on) { m_vm.setFixSyntax(on); });
    cleaning->addWidget(m_fixSyntax);
    QLabel* cleaningHint = secondaryLabel(
        QStringLiteral("Repair malformatted syntax, strip tags, fix durations"), true, box);
    cleaningHint->setObjectName(QStringLiteral("fixSyntaxHint"));
    cleaning->addWidget(cleaningHint);
    first->addLayout(cleaning);
    first->addStretch(1);

    auto* offset = new QHBoxLayout();
    offset->setSpacing(8);
    m_useOffset = new QCheckBox(box);
    m_useOffset->setObjectName(QStringLiteral("useOffsetCheck"));
    m_useOffset->setAccessibleName(QStringLiteral("Time Offset"));
    connect(m_useOffset, &QCheckBox::toggled, this, [this](bool on) { m_vm.setUseOffset(on); });
    offset->addWidget(m_useOffset);
    auto* offsetLabel = new QLabel(QStringLiteral("Time Offset:"), box);
    offsetLabel->setObjectName(QStringLiteral("timeOffsetLabel"));
    offset->addWidget(offsetLabel);
    m_offsetField = new QLineEdit(box);
    m_offsetField->setObjectName(QStringLiteral("timeOffsetField"));
    m_offsetField->setFixedWidth(72);
    m_offsetField->setPlaceholderText(QStringLiteral("0"));
    m_offsetField->setAccessibleName(QStringLiteral("Time offset in seconds"));
    connect(m_offsetField, &QLineEdit::editingFinished, this, &SRTCorrectorView::commitOffsetField);
    offset->addWidget(m_offsetField);
    QLabel* seconds = secondaryLabel(QStringLiteral("sec"), false, box);
    seconds->setObjectName(QStringLiteral("timeOffsetUnit"));
    offset->addWidget(seconds);
    offset->addWidget(style::verticalDivider(20, box));
    QLabel* presetsLabel = secondaryLabel(QStringLiteral("Presets:"), true, box);
    presetsLabel->setObjectName(QStringLiteral("presetsLabel"));
    offset->addWidget(presetsLabel);
    auto* presets = new QHBoxLayout();
    presets->setSpacing(4);
    const std::array<QString, 4> titles{QStringLiteral("-10h"), QStringLiteral("-1h"),
                                        QStringLiteral("+1h"), QStringLiteral("+10h")};
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto* button = new QPushButton(titles[i], box);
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
    offset->addLayout(presets);
    first->addLayout(offset);
    column->addLayout(first);

    column->addWidget(style::horizontalDivider(box));

    // Second row: frame-rate conversion on the left, the DCI format on the right.
    auto* second = new QHBoxLayout();
    m_fpsConversion = new QCheckBox(QStringLiteral("FPS Conversion"), box);
    m_fpsConversion->setObjectName(QStringLiteral("fpsConversionCheck"));
    connect(m_fpsConversion, &QCheckBox::toggled, this,
            [this](bool on) { m_vm.setDoFPSConversion(on); });
    second->addWidget(m_fpsConversion);

    m_fpsPickers = new QWidget(box);
    m_fpsPickers->setObjectName(QStringLiteral("fpsPickers"));
    auto* pickers = new QHBoxLayout(m_fpsPickers);
    pickers->setContentsMargins(0, 0, 0, 0);
    pickers->setSpacing(8);
    auto makeRatePicker = [&](const QString& name, const QString& accessible) {
        auto* picker = new QComboBox(m_fpsPickers);
        picker->setObjectName(name);
        picker->setAccessibleName(accessible);
        picker->setFixedWidth(180);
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
    second->addWidget(m_fpsPickers);
    second->addStretch(1);

    auto* dci = new QHBoxLayout();
    dci->setSpacing(4);
    auto* dciLabeled = new QWidget(box);
    dciLabeled->setObjectName(QStringLiteral("dciPickerGroup"));
    dciLabeled->setFixedWidth(300);
    auto* dciRow = new QHBoxLayout(dciLabeled);
    dciRow->setContentsMargins(0, 0, 0, 0);
    auto* dciLabel = new QLabel(QStringLiteral("DCI:"), dciLabeled);
    dciLabel->setObjectName(QStringLiteral("dciLabel"));
    dciRow->addWidget(dciLabel);
    m_dciPicker = new QComboBox(dciLabeled);
    m_dciPicker->setObjectName(QStringLiteral("dciPicker"));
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
    dci->addWidget(dciLabeled);
    m_dciInfo = new DCIInfoButton(box);
    dci->addWidget(m_dciInfo);
    second->addLayout(dci);
    column->addLayout(second);
    return box;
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
    connect(open, &QPushButton::clicked, this, [this] { m_vm.openFile(); });
    row->addWidget(open);

    m_process = new QPushButton(QStringLiteral("Process"), actions);
    m_process->setObjectName(QStringLiteral("processButton"));
    style::makeProminent(m_process);
    connect(m_process, &QPushButton::clicked, this, [this] { m_vm.process(); });
    row->addWidget(m_process);

    m_save = new QPushButton(QStringLiteral("Save Output…"), actions);
    m_save->setObjectName(QStringLiteral("saveOutputButton"));
    m_save->setAutoDefault(false);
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
    auto* row = new QHBoxLayout(panes);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Two spaces after "Input", as the title has always read.
    m_inputPane = new PreviewPane(QStringLiteral("Input  (drag SRT here)"), panes);
    m_inputPane->setObjectName(QStringLiteral("inputPane"));
    m_inputPane->setDropTarget(
        {[](const std::filesystem::path& file) { return SRTViewModel::acceptsDrop(file); },
         [this](const std::filesystem::path& file) { m_vm.handleDrop(file); }});
    connect(m_inputPane, &PreviewPane::dragHoverChanged, this,
            &SRTCorrectorView::inputDragHoverChanged);
    m_outputPane = new PreviewPane(QStringLiteral("Output"), panes);
    m_outputPane->setObjectName(QStringLiteral("outputPane"));
    // Equal shares of the width; both fill the height the window leaves them.
    row->addWidget(m_inputPane, 1);
    row->addWidget(m_outputPane, 1);
    return panes;
}

void SRTCorrectorView::setInputHighlighted(bool highlighted) {
    m_inputPane->setHighlighted(highlighted);
}

void SRTCorrectorView::commitOffsetField() {
    if (const auto value = parseOffset(m_offsetField->text(), QLocale())) {
        m_vm.setTimeOffset(*value);
    }
    // Shown again from the model: text that did not parse gives way to the kept value.
    refresh(SRTViewModel::Field::timeOffset);
}

void SRTCorrectorView::refreshAll() {
    using F = SRTViewModel::Field;
    for (const F field : {F::inputText, F::outputText, F::warnings, F::needsEncodingHint,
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
        break;
    case F::outputText:
        m_outputPane->setText(m_vm.outputText());
        m_save->setEnabled(!m_vm.outputText().empty());
        break;
    case F::warnings:
        m_warningCount->setText(warningCountTitle(m_vm.warnings().size()));
        m_warningCount->setVisible(!m_vm.warnings().empty());
        break;
    case F::needsEncodingHint:
        m_hintBox->setVisible(m_vm.needsEncodingHint());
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
        m_offsetField->setText(formatOffset(m_vm.timeOffset(), QLocale()));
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
    case F::targetFPS: {
        const QSignalBlocker block(m_targetFPS);
        m_targetFPS->setCurrentIndex(indexOf(FrameRate::allCases(), m_vm.targetFPS()));
        break;
    }
    case F::dciFormat: {
        const QSignalBlocker block(m_dciPicker);
        m_dciPicker->setCurrentIndex(indexOf(DCIFormat::allCases(), m_vm.dciFormat()));
        break;
    }
    case F::inputURL:
    case F::statusMessage:
        break; // not shown by the tab (the window's header shows the status)
    case F::profile:
    case F::availableProfiles:
        break; // no profile picker in this tab yet
    }
}

} // namespace subrook
