#pragma once

#include "workflows/srt_view_model.h"

#include <QLocale>
#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;

namespace subrook {

class BatchView;
class BatchViewModel;
class CueTablePane;
class DCIInfoButton;
class PreviewPane;
class QCReportPanel;
class TimelineStrip;

/// The Correct SRT tab: the engine's options, open / process / save, the warning count and the
/// input and output side by side. Every control is bound to a field of the window's
/// `SRTViewModel`; the tab keeps no state of its own. The view model must outlive the tab.
class SRTCorrectorView : public QWidget {
    Q_OBJECT
public:
    /// Seconds added by the preset buttons "-10h", "-1h", "+1h", "+10h", in that order.
    static constexpr std::array<double, 4> kPresetSeconds{-36000, -3600, 3600, 36000};

    explicit SRTCorrectorView(SRTViewModel& vm, QWidget* parent = nullptr);
    ~SRTCorrectorView() override;

    /// `seconds` as the offset field shows it in `locale` (shortest exact form, no exponent).
    static QString formatOffset(double seconds, const QLocale& locale);
    /// The offset typed in `locale`: seconds, or a timecode "HH:MM:SS:FF" counted at `rate`
    /// frames per second (a leading "-" for a negative offset); nothing for anything else.
    static std::optional<double> parseOffset(const QString& text, const QLocale& locale,
                                             double rate = 25.0);
    /// `seconds` as a timecode "HH:MM:SS:FF" at `rate`, with a "-" when negative.
    static QString formatTimecode(double seconds, double rate);

    /// Outlines the input pane while a file is dragged over it.
    void setInputHighlighted(bool highlighted);

    PreviewPane* inputPane() const { return m_inputPane; }
    CueTablePane* outputPane() const { return m_outputPane; }
    QCReportPanel* reportPanel() const { return m_report; }
    TimelineStrip* timeline() const { return m_timeline; }
    QPushButton* warningCountButton() const { return m_warningCount; }
    QWidget* errorBar() const { return m_errorBar; }

    /// Asked before a load replaces the output (`rerun` false) or a run replaces edited cues
    /// (`rerun` true); false keeps the output. Without a guard nothing is asked.
    void setDiscardGuard(std::function<bool(bool rerun)> guard) { m_mayDiscard = std::move(guard); }
    /// Open SRT…: asks about unsaved output first, then for the file; choosing several files
    /// opens them as a batch.
    void openFile();

    /// Lists `inputs` (files and folders) in the batch view and shows it; the files are
    /// corrected when the user starts the batch.
    void openBatch(std::vector<std::filesystem::path> inputs);
    /// Shows the batch (true) or the single file's panes (false).
    void setBatchShown(bool shown);
    bool isBatchShown() const;
    BatchViewModel& batch() const { return *m_batch; }
    BatchView* batchView() const { return m_batchView; }

    /// Shows or hides the QC report beside the panes.
    void setReportVisible(bool visible);
    bool isReportVisible() const;
    /// Shows output cue `cue` in both panes: selected in the output, marked in the input.
    void showCue(int cue);

    /// Whether scrolling either pane scrolls the other to the same cue (on at first).
    void setScrollTogether(bool together);
    bool scrollsTogether() const;

    /// Folds the processing settings into one summary line (and back), leaving their room to
    /// the panes on a short screen.
    void setSettingsCollapsed(bool collapsed);
    bool isSettingsCollapsed() const { return m_settingsCollapsed; }

signals:
    /// The warning-count button was pressed: the window presents the QC report.
    void warningsRequested();
    /// A file drag entered (true) or left (false) the input pane.
    void inputDragHoverChanged(bool hovering);
    /// The report was hidden from inside it.
    void reportHidden();
    /// The user switched "Scroll panes together" on or off.
    void scrollTogetherChanged(bool together);
    /// The batch list (true) or the single file's panes (false) came into view.
    void batchShownChanged(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildErrorBar();
    QWidget* buildHintBox();
    QWidget* buildSettings();
    void indexOutputForInput();
    void followInput();
    void followOutput();
    void placeSettingsToggle();
    void updateSettingsSummary();
    QWidget* buildActions();
    QWidget* buildPanes();
    QWidget* buildEncodingRow(QWidget* parent);
    void refresh(SRTViewModel::Field field);
    void refreshAll();
    void commitOffsetField();
    void markInputCue(int cue);
    void indexTimingLines();

    bool takeBatchDrag(QEvent* event);
    void openFromBatch(std::size_t row);

    SRTViewModel& m_vm;
    std::unique_ptr<BatchViewModel> m_batch;
    std::function<bool(bool)> m_mayDiscard;
    Subscription m_subscription;

    QGroupBox* m_hintBox = nullptr;
    QComboBox* m_languagePicker = nullptr;
    QCheckBox* m_fixSyntax = nullptr;
    QCheckBox* m_useOffset = nullptr;
    QLineEdit* m_offsetField = nullptr;
    QLabel* m_offsetLabel = nullptr;
    QLabel* m_offsetUnderstood = nullptr;
    std::array<QPushButton*, 4> m_presets{};
    QCheckBox* m_fpsConversion = nullptr;
    QWidget* m_fpsPickers = nullptr;
    QGroupBox* m_settingsBox = nullptr;
    QWidget* m_settingsBody = nullptr;
    QLabel* m_settingsSummary = nullptr;
    QToolButton* m_settingsToggle = nullptr;
    bool m_settingsCollapsed = false;
    QCheckBox* m_scrollTogether = nullptr;
    std::vector<int> m_outputForInput; ///< output row of each input cue position
    bool m_syncingScroll = false;
    QComboBox* m_sourceFPS = nullptr;
    QComboBox* m_targetFPS = nullptr;
    QComboBox* m_dciPicker = nullptr;
    QComboBox* m_profilePicker = nullptr;
    DCIInfoButton* m_dciInfo = nullptr;
    QPushButton* m_process = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_warningCount = nullptr;
    QLabel* m_inputEncoding = nullptr;
    QComboBox* m_redecodePicker = nullptr;
    PreviewPane* m_inputPane = nullptr;
    CueTablePane* m_outputPane = nullptr;
    QCReportPanel* m_report = nullptr;
    QSplitter* m_splitter = nullptr;
    TimelineStrip* m_timeline = nullptr;
    QWidget* m_errorBar = nullptr;
    QLabel* m_errorText = nullptr;
    QStackedWidget* m_pages = nullptr; // the single file's actions and panes, or the batch
    QPushButton* m_showBatch = nullptr;
    Subscription m_batchSubscription;
    BatchView* m_batchView = nullptr;
    bool m_decodingByLanguage = false; // while a chosen language decodes the file again
    std::vector<int> m_timingLines;    // lines of the input holding "-->", for marking a cue
};

} // namespace subrook
