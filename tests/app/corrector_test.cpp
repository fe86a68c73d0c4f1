/*
 * Tests the subtitle corrector tab the way a user drives it, over a view model whose file dialogs
 * and decoding the test controls. CorrectorTest builds an SRTViewModel from scripted dialogs and a
 * decoder, then shows an SRTCorrectorView on it. Tests find child widgets by object name, click,
 * type, scroll and drop on them, and then check both the widgets and the view model, so the
 * binding is covered in each direction. The decoder lambdas read automaticResult to force the
 * detection outcome and record every hinted language in hintsTried. Drop tests are parameterized
 * over DropCase and must call settle, because a load from a drop is queued.
 */
#include "app/cue_table.h"
#include "app/dci_info_button.h"
#include "app/preview_pane.h"
#include "app/srt_corrector_view.h"
#include "app/text_view.h"
#include "app_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <optional>
#include <vector>

namespace subrook::test {
namespace {

// The corrector tab alone, over a workflow whose decoding the test can steer.
class CorrectorTest : public ::testing::Test {
protected:
    // vm is built from dialogs and decoder(). Members are constructed in declaration order, and
    // tmp, dialogs, automaticResult and hintsTried are all declared before vm, so they exist when
    // it takes them.
    CorrectorTest() : vm(dialogs, decoder()) {
        // The default locale is fixed to US English before the view is built, so the offset field
        // formats numbers predictably, e.g. 7200 shows as "7,200".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        view = std::make_unique<SRTCorrectorView>(vm);
        view->resize(1000, 600);
        view->show();
    }
    ~CorrectorTest() override {
        // The view is destroyed here, while the English locale still holds. Left to member
        // destruction, it would die only after the destructor body had already reset the locale.
        // Reset on an already empty pointer, as after QueuedDropIsDroppedWithTheTab, does nothing.
        view.reset();
        // Restores the C locale so the next test does not inherit English, or the German locale
        // that one test sets.
        QLocale::setDefault(QLocale::c());
    }

    // By default files are read as they are; `automaticResult` forces the automatic outcome.
    SRTViewModel::Decoder decoder() {
        SRTViewModel::Decoder d;
        // The lambdas capture this, so automaticResult is read on each call, not at construction.
        // Setting it, e.g. to LoadResult::needsHint(), makes the view model ask for a language
        // even for a file that would decode.
        d.automatic = [this](const fs::path& url) {
            return automaticResult ? *automaticResult : EncodingLoader::load(url);
        };
        d.hinted = [this](const fs::path& url, LanguageGroup hint) {
            // Each hinted call records its group before loading, so tests can check which language
            // the UI passed and in what order.
            hintsTried.push_back(hint);
            return EncodingLoader::load(url, hint);
        };
        return d;
    }

    template <typename T = QWidget> T& get(const char* name) { return child<T>(view.get(), name); }
    QString paneText(PreviewPane* pane) { return pane->editor()->text(); }
    // A real mouse click toggles checkable buttons and fires their signals as a user's click
    // would.
    void click(const char* name) { QTest::mouseClick(&get<QAbstractButton>(name), Qt::LeftButton); }
    void typeOffset(const QString& text) {
        auto& field = get<QLineEdit>("timeOffsetField");
        field.setText(text);
        // setText alone does not emit editingFinished. Emitting it by hand is what makes the view
        // parse the text and write the view model.
        emit field.editingFinished();
    }

    TempDir tmp;
    // Each answer queued with queueAnswer is returned by the next open or save dialog the code
    // under test shows.
    ScriptedFileDialogs dialogs;
    // Empty means real detection through EncodingLoader::load.
    std::optional<LoadResult> automaticResult;
    std::vector<LanguageGroup> hintsTried;
    SRTViewModel vm;
    // Held by pointer so a test can destroy the tab early while vm lives on.
    std::unique_ptr<SRTCorrectorView> view;
};

TEST_F(CorrectorTest, InitialControlsShowTheWorkflowDefaults) {
    EXPECT_FALSE(get("encodingHintBox").isVisible());
    EXPECT_EQ(get<QGroupBox>("settingsBox").title(), "Processing Engine Settings");
    // "&&" is how a check box shows one ampersand.
    EXPECT_EQ(get<QCheckBox>("fixSyntaxCheck").text(), "Clean Syntax && Overlaps");
    EXPECT_TRUE(get<QCheckBox>("fixSyntaxCheck").isChecked());
    EXPECT_EQ(get<QLabel>("fixSyntaxHint").text(),
              "Repair malformatted syntax, strip tags, fix durations");
    EXPECT_FALSE(get<QCheckBox>("useOffsetCheck").isChecked());
    EXPECT_TRUE(get<QCheckBox>("useOffsetCheck").text().isEmpty());
    EXPECT_EQ(get<QLabel>("timeOffsetLabel").text(), "Time Offset:");
    EXPECT_EQ(get<QLineEdit>("timeOffsetField").text(), "0");
    EXPECT_EQ(get<QLineEdit>("timeOffsetField").placeholderText(), "0");
    EXPECT_EQ(get<QLineEdit>("timeOffsetField").width(), 72);
    EXPECT_EQ(get<QLabel>("timeOffsetUnit").text(), "sec");
    EXPECT_EQ(get<QLabel>("presetsLabel").text(), "Presets:");
    // Each preset's label is its object name without the leading "preset": e.g. mid(6) of
    // "preset+10h" gives "+10h".
    for (const char* preset : {"preset-10h", "preset-1h", "preset+1h", "preset+10h"}) {
        SCOPED_TRACE(preset);
        EXPECT_EQ(get<QPushButton>(preset).text(), QString::fromLatin1(preset).mid(6));
    }
    EXPECT_EQ(get<QCheckBox>("fpsConversionCheck").text(), "FPS Conversion");
    EXPECT_FALSE(get<QCheckBox>("fpsConversionCheck").isChecked());
    EXPECT_FALSE(get("fpsPickers").isVisible());
    EXPECT_EQ(get<QLabel>("dciLabel").text(), "DCI:");
    EXPECT_GE(get("dciPickerGroup").width(), 300);
    EXPECT_TRUE(get<DCIInfoButton>("dciInfoButton").isVisible());

    EXPECT_EQ(get<QPushButton>("openSrtButton").text(), "Open SRT…");
    EXPECT_EQ(get<QPushButton>("processButton").text(), "Process");
    EXPECT_EQ(get<QPushButton>("saveOutputButton").text(), "Save Output…");
    EXPECT_FALSE(get("warningCountButton").isVisible());

    EXPECT_EQ(view->inputPane()->titleLabel()->text(), "Input  (drag SRT here)");
    EXPECT_EQ(view->outputPane()->titleLabel()->text(), "Output");
    TextView* text = view->inputPane()->editor();
    EXPECT_TRUE(text->text().isEmpty());
    EXPECT_EQ(text->placeholderText(), "(empty)");
    // The placeholder uses the same colour as the pane title's textColor property.
    EXPECT_EQ(text->palette().color(QPalette::PlaceholderText),
              view->inputPane()->titleLabel()->property("textColor").value<QColor>());
    EXPECT_TRUE(QFontInfo(text->font()).fixedPitch());
    EXPECT_EQ(text->font().pointSizeF(), 11);
    EXPECT_EQ(view->outputPane()->model()->rowCount(), 0);
    EXPECT_TRUE(QFontInfo(view->outputPane()->table()->font()).fixedPitch());
    // The two panes share the width equally while the report is hidden.
    EXPECT_FALSE(view->isReportVisible());
    // Allows one pixel for an odd width that cannot split evenly.
    EXPECT_LE(std::abs(view->inputPane()->width() - view->outputPane()->width()), 1);
}

TEST_F(CorrectorTest, PickersListEveryCaseInDeclarationOrder) {
    // Collects a combo box's item labels in row order.
    auto texts = [](const QComboBox& box) {
        QStringList items;
        for (int i = 0; i < box.count(); ++i) {
            items << box.itemText(i);
        }
        return items;
    };
    QStringList languages, rates, formats;
    for (const LanguageGroup g : LanguageGroup::allCases()) {
        languages << toQString(g.rawValue());
    }
    for (const FrameRate r : FrameRate::allCases()) {
        rates << toQString(r.label());
    }
    for (const DCIFormat f : DCIFormat::allCases()) {
        formats << toQString(f.rawValue());
    }
    EXPECT_EQ(texts(get<QComboBox>("languagePicker")), languages);
    EXPECT_EQ(texts(get<QComboBox>("sourceFpsPicker")), rates);
    EXPECT_EQ(texts(get<QComboBox>("targetFpsPicker")), rates);
    EXPECT_EQ(texts(get<QComboBox>("dciPicker")), formats);
    // Defaults: Western European, 24 fps to 25 fps, and no DCI format.
    EXPECT_EQ(get<QComboBox>("languagePicker").currentText(), "Western European");
    EXPECT_EQ(get<QComboBox>("sourceFpsPicker").currentText(),
              toQString(FrameRate(FrameRate::fps24).label()));
    EXPECT_EQ(get<QComboBox>("targetFpsPicker").currentText(),
              toQString(FrameRate(FrameRate::fps25).label()));
    EXPECT_EQ(get<QComboBox>("dciPicker").currentText(),
              toQString(DCIFormat(DCIFormat::none).rawValue()));
}

// Widget-to-view-model direction: each control writes its field at once, with no separate apply
// step.
TEST_F(CorrectorTest, ControlsWriteTheirFields) {
    click("fixSyntaxCheck");
    EXPECT_FALSE(vm.fixSyntax());
    click("useOffsetCheck");
    EXPECT_TRUE(vm.useOffset());
    click("fpsConversionCheck");
    EXPECT_TRUE(vm.doFPSConversion());
    get<QComboBox>("sourceFpsPicker").setCurrentIndex(0);
    // Picker row i maps to allCases()[i], so picker order and enum declaration order must stay
    // aligned.
    EXPECT_EQ(vm.sourceFPS(), FrameRate::allCases()[0]);
    get<QComboBox>("targetFpsPicker").setCurrentIndex(8);
    EXPECT_EQ(vm.targetFPS(), FrameRate::allCases()[8]);
    get<QComboBox>("dciPicker").setCurrentIndex(2);
    EXPECT_EQ(vm.dciFormat(), DCIFormat::allCases()[2]);
    get<QComboBox>("languagePicker").setCurrentIndex(8);
    EXPECT_EQ(vm.selectedLanguage(), LanguageGroup::allCases()[8]);
    // "12.5" parses because the fixture's default locale is English.
    typeOffset("12.5");
    EXPECT_EQ(vm.timeOffset(), 12.5);
}

// View-model-to-widget direction: setters alone redraw the controls, with no event sent by the
// test.
TEST_F(CorrectorTest, FieldsRedrawTheirControls) {
    vm.setFixSyntax(false);
    vm.setUseOffset(true);
    vm.setTimeOffset(-1.25);
    vm.setDoFPSConversion(true);
    vm.setSourceFPS(FrameRate::fps2997);
    vm.setTargetFPS(FrameRate::fps50);
    vm.setDciFormat(DCIFormat::scope);
    vm.setSelectedLanguage(LanguageGroup::cyrillic);

    EXPECT_FALSE(get<QCheckBox>("fixSyntaxCheck").isChecked());
    EXPECT_TRUE(get<QCheckBox>("useOffsetCheck").isChecked());
    EXPECT_EQ(get<QLineEdit>("timeOffsetField").text(), "-1.25");
    EXPECT_TRUE(get<QCheckBox>("fpsConversionCheck").isChecked());
    EXPECT_EQ(get<QComboBox>("sourceFpsPicker").currentText(),
              toQString(FrameRate(FrameRate::fps2997).label()));
    EXPECT_EQ(get<QComboBox>("targetFpsPicker").currentText(),
              toQString(FrameRate(FrameRate::fps50).label()));
    EXPECT_EQ(get<QComboBox>("dciPicker").currentText(),
              toQString(DCIFormat(DCIFormat::scope).rawValue()));
    EXPECT_EQ(get<QComboBox>("languagePicker").currentText(), "Cyrillic");
}

TEST_F(CorrectorTest, OffsetControlsFollowTheCheckBoxAndKeepTheirValue) {
    // useOffset is off by default, so the field and all four presets start disabled.
    EXPECT_FALSE(get("timeOffsetField").isEnabled());
    for (const char* preset : {"preset-10h", "preset-1h", "preset+1h", "preset+10h"}) {
        EXPECT_FALSE(get(preset).isEnabled()) << preset;
    }
    click("useOffsetCheck");
    EXPECT_TRUE(get("timeOffsetField").isEnabled());
    // A preset adds to the current offset instead of replacing it: two +1h from 0 give 7200
    // seconds, shown with a group separator.
    click("preset+1h");
    click("preset+1h");
    EXPECT_EQ(vm.timeOffset(), 7200);
    EXPECT_EQ(get<QLineEdit>("timeOffsetField").text(), "7,200");
    // 7200 − 36000 = −28800.
    click("preset-10h");
    EXPECT_EQ(vm.timeOffset(), -28800);
    EXPECT_EQ(get<QLineEdit>("timeOffsetField").text(), "-28,800");
    click("preset-1h");
    // −28800 − 3600 + 36000 = 3600.
    click("preset+10h");
    EXPECT_EQ(vm.timeOffset(), 3600);

    // Turning the offset off disables its controls but keeps both the value and the text.
    click("useOffsetCheck");
    EXPECT_FALSE(get("timeOffsetField").isEnabled());
    EXPECT_FALSE(get("preset+1h").isEnabled());
    EXPECT_EQ(vm.timeOffset(), 3600);
    EXPECT_EQ(get<QLineEdit>("timeOffsetField").text(), "3,600");
}

TEST_F(CorrectorTest, OffsetFieldReadsAndWritesTheCurrentLocale) {
    // The locale changes after the view was built, so the field has to consult the default locale
    // each time it formats and parses.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    vm.setUseOffset(true);
    vm.setTimeOffset(1.5);
    EXPECT_EQ(get<QLineEdit>("timeOffsetField").text(), "1,5");
    typeOffset("2,25");
    EXPECT_EQ(vm.timeOffset(), 2.25);
    // Text that is not a finite number keeps the value, and the field shows it again.
    for (const char* bad : {"abc", "inf", "nan", "1e999"}) {
        SCOPED_TRACE(bad);
        typeOffset(bad);
        EXPECT_EQ(vm.timeOffset(), 2.25);
        EXPECT_EQ(get<QLineEdit>("timeOffsetField").text(), "2,25");
    }
}

TEST_F(CorrectorTest, FrameRatePickersShowOnlyWhileConversionIsOn) {
    // The pickers are hidden until conversion is switched on.
    click("fpsConversionCheck");
    EXPECT_TRUE(get("fpsPickers").isVisible());
    // The designed width, or wider where a rate's label needs it: never cut.
    for (const char* picker : {"sourceFpsPicker", "targetFpsPicker"}) {
        EXPECT_GE(get(picker).width(), 180) << picker;
        EXPECT_GE(get(picker).width(), get(picker).sizeHint().width()) << picker;
    }
    EXPECT_EQ(get("fpsArrow").property("symbol"), "arrow.right");
    // A choice made while the pickers show must survive hiding and showing them again, both in vm
    // and in the combo box.
    get<QComboBox>("sourceFpsPicker").setCurrentIndex(0);
    click("fpsConversionCheck");
    EXPECT_FALSE(get("fpsPickers").isVisible());
    EXPECT_EQ(vm.sourceFPS(), FrameRate::allCases()[0]);
    click("fpsConversionCheck");
    EXPECT_EQ(get<QComboBox>("sourceFpsPicker").currentIndex(), 0);
}

TEST_F(CorrectorTest, ProcessNeedsInputAndSaveNeedsOutput) {
    // With no input, neither Process nor Save can be used.
    EXPECT_FALSE(get("processButton").isEnabled());
    EXPECT_FALSE(get("saveOutputButton").isEnabled());
    // The scripted open dialog returns this file when the Open button is clicked.
    dialogs.queueAnswer(testData("one_warning.srt"));
    click("openSrtButton");
    EXPECT_FALSE(paneText(view->inputPane()).isEmpty());
    EXPECT_TRUE(get("processButton").isEnabled());
    EXPECT_FALSE(get("saveOutputButton").isEnabled());
    click("processButton");
    // The output table has one row per output cue.
    EXPECT_EQ(view->outputPane()->model()->rowCount(), static_cast<int>(vm.outputCues().size()));
    EXPECT_TRUE(get("saveOutputButton").isEnabled());

    dialogs.queueAnswer(tmp / "out.srt");
    click("saveOutputButton");
    // The saved file holds exactly the view model's output text.
    EXPECT_EQ(readFile(tmp / "out.srt"), vm.outputText());
}

TEST_F(CorrectorTest, WarningCountButtonShowsTheNumberOfWarnings) {
    auto& button = get<QPushButton>("warningCountButton");
    struct Case {
        const char* file;
        const char* title;
    };
    // The same tab is reused. Opening the second file replaces the first, and the count and its
    // plural follow: "1 warning", then "3 warnings".
    for (const Case c :
         {Case{"one_warning.srt", "1 warning"}, Case{"three_warnings.srt", "3 warnings"}}) {
        SCOPED_TRACE(c.file);
        dialogs.queueAnswer(testData(c.file));
        click("openSrtButton");
        click("processButton");
        EXPECT_TRUE(button.isVisible());
        EXPECT_EQ(button.text(), c.title);
    }
    EXPECT_EQ(button.property("symbol"), "exclamationmark.triangle");

    writeFile(tmp / "clean.srt", kCleanSrt);
    dialogs.queueAnswer(tmp / "clean.srt");
    click("openSrtButton");
    click("processButton");
    // The status message is printed if the clean file unexpectedly produces warnings.
    ASSERT_TRUE(vm.warnings().empty()) << vm.statusMessage();
    EXPECT_FALSE(button.isVisible());
}

// Turns the mouse wheel over `widget` by `notches` (positive: down the text).
void wheel(QWidget* widget, int notches) {
    // The event is placed at the widget's centre, in both local and global coordinates.
    const QPointF at = QRectF(widget->rect()).center();
    // A y angle delta of −120 per notch is one standard wheel step each way, and negative y
    // scrolls down. The pixel delta is left empty.
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

TEST_F(CorrectorTest, PanesScrollTogetherUntilTheUserUnlinksThem) {
    // Four input lines a cue (number, times, text, blank); the output keeps every cue.
    std::string srt;
    // Times stay strictly increasing: i/50 picks the minute, 10 to 15, and i%50 the second, 10 to
    // 59. E.g. i = 51 gives 00:11:11,000 --> 00:11:11,800.
    for (int i = 0; i < 300; ++i) {
        const std::string second = std::to_string(10 + i % 50);
        srt += std::to_string(i + 1) + "\n00:" + std::to_string(10 + i / 50) + ":" + second +
               ",000 --> 00:" + std::to_string(10 + i / 50) + ":" + second + ",800\nLine " +
               std::to_string(i + 1) + "\n\n";
    }
    writeFile(tmp / "long.srt", srt);
    dialogs.queueAnswer(tmp / "long.srt");
    click("openSrtButton");
    click("processButton");
    // Processing must keep all 300 cues, or the line-to-row mapping below would not hold.
    ASSERT_EQ(vm.outputCues().size(), 300u);
    auto& together = get<QCheckBox>("scrollTogetherCheck");
    EXPECT_EQ(together.text(), "Scroll panes together");
    EXPECT_TRUE(together.isChecked());
    TextView* input = view->inputPane()->editor();
    QTableView* output = view->outputPane()->table();

    // The input scrolled by the wheel and by the keyboard: the output shows the same cue.
    wheel(input->viewport(), 20);
    ASSERT_GT(input->firstVisibleLine(), 8);
    EXPECT_EQ(output->rowAt(0), input->firstVisibleLine() / 4);
    input->setFocus();
    // PageDown covers keyboard scrolling as well as the wheel.
    QTest::keyClick(input, Qt::Key_PageDown);
    EXPECT_EQ(output->rowAt(0), input->firstVisibleLine() / 4);

    // The output scrolled: the input shows the cue's number line at the top.
    wheel(output->viewport(), 10);
    const int row = output->rowAt(0);
    EXPECT_EQ(input->firstVisibleLine(), 4 * row);

    // A click on a cue lines the input up with it and leaves the output where it is.
    const QRect third = output->visualRect(output->model()->index(row + 2, 2));
    QTest::mouseClick(output->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(output->rowAt(0), row);
    // The clicked cue's number line is highlighted in the input, and the output does not scroll.
    EXPECT_EQ(input->highlightedLine(), 4 * (row + 2));

    // Unlinked, each pane scrolls alone.
    QTest::mouseClick(&together, Qt::LeftButton);
    EXPECT_FALSE(view->scrollsTogether());
    const int outputTop = output->rowAt(0);
    const int inputTop = input->firstVisibleLine();
    wheel(input->viewport(), 20);
    const int inputMoved = input->firstVisibleLine();
    EXPECT_GT(inputMoved, inputTop);
    EXPECT_EQ(output->rowAt(0), outputTop);
    wheel(output->viewport(), 10);
    EXPECT_GT(output->rowAt(0), outputTop);
    EXPECT_EQ(input->firstVisibleLine(), inputMoved);
}

TEST_F(CorrectorTest, HintBoxComesAndGoesWithTheWorkflow) {
    writeFile(tmp / "legacy.srt", kCleanSrt);
    // Forces the needs-hint outcome, so the box appears even though the file would decode.
    automaticResult = LoadResult::needsHint();
    dialogs.queueAnswer(tmp / "legacy.srt");
    click("openSrtButton");
    ASSERT_TRUE(vm.needsEncodingHint());
    auto& box = get<QGroupBox>("encodingHintBox");
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(box.title().isEmpty());
    EXPECT_EQ(get<QLabel>("encodingHintText").text(),
              "Could not detect encoding. Select source language:");
    EXPECT_EQ(get("encodingHintSymbol").property("symbol"), "exclamationmark.triangle.fill");
    EXPECT_EQ(get("languagePicker").width(), 200);
    EXPECT_EQ(get<QPushButton>("retryButton").text(), "Retry");
    // The box stands above the settings.
    EXPECT_LT(box.y(), get("settingsBox").y());

    // Setting the text selects that item, which writes the view model's language before Retry
    // reads it.
    get<QComboBox>("languagePicker").setCurrentText("Japanese");
    click("retryButton");
    // Retry makes exactly one hinted call, with the chosen group.
    ASSERT_EQ(hintsTried.size(), 1u);
    EXPECT_EQ(hintsTried.front(), LanguageGroup::japanese);
    EXPECT_EQ(vm.statusMessage(), "Loaded with Japanese encoding.");
    EXPECT_FALSE(box.isVisible());
    // Compared as std::string against kCleanSrt, since the file held exactly that text.
    EXPECT_EQ(paneText(view->inputPane()).toStdString(), kCleanSrt);
}

// A person picks `item` from the closed `box`: opens its list with a click, clicks the row.
void chooseFromList(QComboBox& box, const QString& item) {
    // A click on a closed combo box opens its list in a separate popup window. The wait ensures
    // that window is shown before positions in it are used.
    QTest::mouseClick(&box, Qt::LeftButton);
    QAbstractItemView* list = box.view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const int row = box.findText(item);
    ASSERT_GE(row, 0) << item.toStdString();
    // The popup shares the box's model, so the row from findText indexes it at modelColumn.
    const QModelIndex index = list->model()->index(row, box.modelColumn());
    // Scrolls the row into view so its visual rectangle is inside the viewport.
    list->scrollTo(index);
    // The list ignores a release that follows its opening within a double-click interval.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    // The popup window closes once a row is chosen.
    EXPECT_TRUE(QTest::qWaitFor([list] { return !list->window()->isVisible(); }));
}

TEST_F(CorrectorTest, EncodingIsShownAndAnyLanguageCanBeChosenAfterLoad) {
    auto& encoding = get<QLabel>("inputEncodingLabel");
    auto& picker = get<QComboBox>("redecodePicker");
    // Nothing to decode yet.
    EXPECT_EQ(encoding.text(), "—");
    EXPECT_FALSE(picker.isEnabled());

    // One short Russian line in windows-1251: too little text for detection to be sure.
    const std::string russian = "1\n00:00:01,000 --> 00:00:03,000\n"
                                "\xC4\xEE\xE1\xF0\xEE\xE5 \xF3\xF2\xF0\xEE!\n";
    writeFile(tmp / "short_ru.srt", russian);
    dialogs.queueAnswer(tmp / "short_ru.srt");
    click("openSrtButton");
    // On so little text detection may or may not ask for a hint, so both outcomes are allowed, and
    // the label is checked only when no hint was asked.
    const bool detectionAsked = vm.needsEncodingHint();
    EXPECT_EQ(get("encodingHintBox").isVisible(), detectionAsked);
    if (!detectionAsked) {
        // Whatever was chosen is named, and the garbled text, if any, is what the user sees.
        EXPECT_EQ(encoding.text(), toQString(vm.inputEncoding()));
        EXPECT_FALSE(encoding.text().isEmpty());
    }
    EXPECT_TRUE(picker.isEnabled());
    // After a load the picker shows no selection, index −1, so its placeholder is visible.
    EXPECT_EQ(picker.currentIndex(), -1);
    EXPECT_EQ(picker.placeholderText(), "Re-decode as…");

    // Choosing Cyrillic goes through decoder.hinted and replaces the input text with its
    // windows-1251 reading.
    chooseFromList(picker, QStringLiteral("Cyrillic"));
    ASSERT_FALSE(hintsTried.empty());
    EXPECT_EQ(hintsTried.back(), LanguageGroup::cyrillic);
    EXPECT_EQ(paneText(view->inputPane()),
              QStringLiteral("1\n00:00:01,000 --> 00:00:03,000\nДоброе утро!\n"));
    EXPECT_EQ(encoding.text(), "windows-1251");
    EXPECT_EQ(picker.currentText(), "Cyrillic");
    EXPECT_EQ(vm.statusMessage(), "Loaded with Cyrillic encoding.");
    EXPECT_FALSE(get("encodingHintBox").isVisible());

    // The wrong group on purpose: the original bytes are read again, not the shown text, and
    // the label follows.
    chooseFromList(picker, QStringLiteral("Greek"));
    EXPECT_EQ(hintsTried.back(), LanguageGroup::greek);
    EXPECT_EQ(encoding.text(), toQString(vm.inputEncoding()));
    EXPECT_NE(encoding.text(), "windows-1251");
    EXPECT_NE(paneText(view->inputPane()),
              QStringLiteral("1\n00:00:01,000 --> 00:00:03,000\nДоброе утро!\n"));
    // Going back to Cyrillic restores the exact text, which holds only if the file's bytes are
    // reread each time.
    chooseFromList(picker, QStringLiteral("Cyrillic"));
    EXPECT_EQ(encoding.text(), "windows-1251");
    EXPECT_EQ(paneText(view->inputPane()),
              QStringLiteral("1\n00:00:01,000 --> 00:00:03,000\nДоброе утро!\n"));

    // A new file starts again from automatic detection.
    writeFile(tmp / "plain.srt", std::string(kCleanSrt));
    dialogs.queueAnswer(tmp / "plain.srt");
    click("openSrtButton");
    // The re-decode picker returns to no selection for a new file.
    EXPECT_EQ(picker.currentIndex(), -1);
    EXPECT_EQ(encoding.text(), toQString(vm.inputEncoding()));
    EXPECT_FALSE(vm.inputEncoding().empty());
}

TEST_F(CorrectorTest, LanguageChosenAboveTheInputAnswersTheHintBox) {
    // Detection gave up: the hint box asks, and the picker beside the encoding answers it too.
    writeFile(tmp / "legacy_ru.srt", "1\n00:00:01,000 --> 00:00:03,000\n"
                                     "\xCA\xE0\xEA \xE4\xE5\xEB\xE0?\n");
    automaticResult = LoadResult::needsHint();
    dialogs.queueAnswer(tmp / "legacy_ru.srt");
    click("openSrtButton");
    ASSERT_TRUE(get("encodingHintBox").isVisible());
    // While the hint box is open, no encoding has been chosen, so the label shows the dash.
    EXPECT_EQ(get<QLabel>("inputEncodingLabel").text(), "—");
    ASSERT_TRUE(get("redecodePicker").isEnabled());

    // The re-decode picker answers the open question: the box closes and the hint box's own
    // languagePicker follows to Cyrillic.
    chooseFromList(get<QComboBox>("redecodePicker"), QStringLiteral("Cyrillic"));
    EXPECT_FALSE(get("encodingHintBox").isVisible());
    EXPECT_EQ(get<QComboBox>("languagePicker").currentText(), "Cyrillic");
    EXPECT_EQ(get<QLabel>("inputEncodingLabel").text(), "windows-1251");
    EXPECT_EQ(paneText(view->inputPane()),
              QStringLiteral("1\n00:00:01,000 --> 00:00:03,000\nКак дела?\n"));
}

// One drop scenario: which files are dragged, onto which pane, and what should load.
struct DropCase {
    const char* name;
    std::vector<const char*> files; ///< dropped, in drag order
    // True drops on the output pane instead of the input pane.
    bool onOutputPane;
    const char* loaded; ///< the file expected in the input, or null
};

// Lets GoogleTest print a case by its name in failure messages.
void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

// The corrector fixture, run once for each DropCase.
class CorrectorDropTest : public CorrectorTest, public ::testing::WithParamInterface<DropCase> {};

// Drops of several files open a batch: see batch_test.cpp.
TEST_P(CorrectorDropTest, DropLoadsOneSrtFileOnTheInputPane) {
    const DropCase& c = GetParam();
    QList<QUrl> urls;
    for (const char* file : c.files) {
        // Each file holds kCleanSrt plus its own name, so the loaded text shows which file was
        // read.
        writeFile(tmp / file, std::string(kCleanSrt) + "\n" + file + "\n");
        urls.append(QUrl::fromLocalFile(toQString(tmp / file)));
    }
    // Both panes are cast to QWidget* so the conditional has one type.
    QWidget* target = c.onOutputPane ? static_cast<QWidget*>(view->outputPane())
                                     : static_cast<QWidget*>(view->inputPane());
    // A drop that will not load is refused while it is dragged, not taken and then ignored.
    const bool accepted = drop(target, urls);
    EXPECT_EQ(accepted, c.loaded != nullptr);
    // The load is queued: nothing has happened inside the drop event itself.
    EXPECT_TRUE(vm.inputText().empty());
    // Runs the queued events, so the load from the drop happens now.
    settle();
    if (c.loaded == nullptr) {
        // A refused drop leaves no input, the "Ready" status and no input URL.
        EXPECT_TRUE(vm.inputText().empty());
        EXPECT_EQ(vm.statusMessage(), "Ready");
        EXPECT_FALSE(vm.inputURL().has_value());
    } else {
        EXPECT_EQ(vm.statusMessage(), std::string("Loaded: ") + c.loaded);
        EXPECT_EQ(paneText(view->inputPane()).toStdString(),
                  std::string(kCleanSrt) + "\n" + c.loaded + "\n");
    }
}

// The extension is matched without regard to case ("Film.SRT" loads), other extensions are
// refused, and the output pane refuses even an SRT file. The last lambda turns each case's name
// into the test name suffix.
INSTANTIATE_TEST_SUITE_P(
    Drops, CorrectorDropTest,
    ::testing::Values(DropCase{"UpperCaseExtension", {"Film.SRT"}, false, "Film.SRT"},
                      DropCase{"OtherExtension", {"notes.txt"}, false, nullptr},
                      DropCase{"OutputPane", {"Film.srt"}, true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CorrectorTest, DragsWithoutAFileUrlAreNotTaken) {
    // Only local file URLs are taken: an https URL and an empty list are both refused on drag
    // entry.
    EXPECT_FALSE(dragEnter(view->inputPane(), {QUrl("https://example.org/film.srt")}));
    EXPECT_FALSE(dragEnter(view->inputPane(), {}));
    // Even when dropped anyway, the https URL loads nothing.
    drop(view->inputPane(), {QUrl("https://example.org/film.srt")});
    settle();
    EXPECT_EQ(vm.statusMessage(), "Ready");
}

// Destroying the tab before the queued load runs cancels it, so vm never gets the file's text.
TEST_F(CorrectorTest, QueuedDropIsDroppedWithTheTab) {
    writeFile(tmp / "film.srt", kCleanSrt);
    drop(view->inputPane(), fileUrls({tmp / "film.srt"}));
    view.reset();
    settle();
    EXPECT_TRUE(vm.inputText().empty());
}

} // namespace
} // namespace subrook::test
