#pragma once

#include "core/qc_warning.h"
#include "core/subtitle.h"
#include "encoding/encoding_loader.h"
#include "encoding/language_group.h"
#include "engine/processing_options.h"
#include "engine/qc_profile.h"
#include "workflows/cue_checks.h"
#include "workflows/file_dialogs.h"
#include "workflows/observers.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace subrook {

/// State and actions of the Correct SRT tab: load (with encoding detection or a language hint),
/// correct, save. No view code; every outcome is reported in `statusMessage`, never thrown.
/// Belongs to one thread (the window's main thread). `dialogs` must outlive the object.
class SRTViewModel {
public:
    /// The observable fields; subscribers are told which one changed, and only on a real change.
    enum class Field {
        inputURL,
        inputText,
        inputEncoding,
        outputText, // also covers entryCount()
        statusMessage,
        warnings,
        needsEncodingHint,
        selectedLanguage,
        fixSyntax,
        useOffset,
        timeOffset,
        doFPSConversion,
        sourceFPS,
        targetFPS,
        dciFormat,
        errorMessage,   // a failure to show where the eye is, naming the file and the reason
        report,         // a range of report entries replaced (see lastReportChange())
        editedCue,      // one output cue replaced by hand (see lastEditedCue())
        outputModified, // the output has (or no longer has) changes not saved
        profile,
        availableProfiles, // also covers profileErrors()
    };

    /// One row of the QC report: a finding about one cue of the output.
    struct ReportEntry {
        std::size_t cue = 0;          ///< the output cue, counted from 0
        std::int64_t inputNumber = 0; ///< the input number of the cue the finding was raised on
        QCWarning warning;            ///< its message (and the input number as its index)
        bool fromEdit = false;        ///< found by re-checking a cue after an edit
    };

    /// Entries [first, first + removed) of the report were replaced by `inserted` new ones.
    struct ReportChange {
        std::size_t first = 0;
        std::size_t removed = 0;
        std::size_t inserted = 0;
    };

    /// The only extension both panels allow.
    static constexpr std::string_view kExtension = "srt";
    /// Appended to the input's name without its extension to propose the output's name.
    static constexpr std::string_view kCorrectedSuffix = "_corrected.srt";
    /// The QC finding for a file whose UTF-8 text had been read as windows-1252 and saved as
    /// UTF-8 again by another tool, and which the loader repaired.
    static constexpr std::string_view kRepairedWarning =
        "Text was encoded twice (UTF-8 read as windows-1252): repaired.";

    /// The fixed status texts; the others are built from these prefixes.
    struct Status {
        static constexpr std::string_view ready = "Ready";
        static constexpr std::string_view loadedPrefix = "Loaded: ";
        static constexpr std::string_view needsHint =
            "Encoding unknown — select source language and retry.";
        static constexpr std::string_view readError = "Error reading file.";
        static constexpr std::string_view stillFailed = "Still failed — try a different language.";
        static constexpr std::string_view noInput = "No input.";
        static constexpr std::string_view noSubtitles = "No subtitles found.";
        static constexpr std::string_view nothingToSave = "Nothing to save.";
        static constexpr std::string_view savedPrefix = "Saved: ";
        static constexpr std::string_view saveErrorPrefix = "Save error: ";
        static constexpr std::string_view profileErrorPrefix = "Profile not loaded: ";
    };

    /// How files are read and decoded. The default is the encoding loader; tests replace it to
    /// reach outcomes that no file on disk produces (automatic detection needing a hint).
    struct Decoder {
        std::function<LoadResult(const std::filesystem::path&)> automatic =
            [](const std::filesystem::path& url) { return EncodingLoader::load(url); };
        std::function<LoadResult(const std::filesystem::path&, LanguageGroup)> hinted =
            [](const std::filesystem::path& url, LanguageGroup hint) {
                return EncodingLoader::load(url, hint);
            };
    };

    explicit SRTViewModel(FileDialogs& dialogs);
    SRTViewModel(FileDialogs& dialogs, Decoder decoder);
    SRTViewModel(const SRTViewModel&) = delete;
    SRTViewModel& operator=(const SRTViewModel&) = delete;

    /// What an action came to, so that callers decide without reading the status text (which
    /// says the same to a person).
    enum class Outcome {
        loaded,             ///< decoded (automatically or with the language asked for)
        loadedWithFallback, ///< the language's encodings failed; ISO Latin-1 was used
        needsHint,          ///< detection could not decide; a language must be chosen
        readFailed,         ///< the file could not be read or decoded
        processed,          ///< `outputText` and `warnings` hold the new run
        noInput,            ///< nothing was loaded
        noSubtitles,        ///< the text holds no cue
        saved,
        nothingToSave,
        saveFailed,
        cancelled, ///< the user closed a panel; nothing changed
    };

    /// Callbacks run synchronously after the field has its new value, until the returned
    /// subscription goes.
    Subscription subscribe(Observers<Field>::Callback callback) {
        return m_observers.subscribe(std::move(callback));
    }

    /// The file last opened or dropped, also when it could not be read.
    const std::optional<std::filesystem::path>& inputURL() const { return m_inputURL; }
    /// The decoded input (UTF-8).
    const std::string& inputText() const { return m_inputText; }
    /// The name of the encoding `inputText` was decoded from ("UTF-8", "windows-1251",
    /// "ISO-8859-1" after a fallback, …); empty until a file has been decoded. Changes together
    /// with `inputText`.
    const std::string& inputEncoding() const { return m_inputEncoding; }
    /// The corrected SRT text of the last run with the edits since (UTF-8, LF, no byte-order
    /// mark): what Save writes.
    const std::string& outputText() const;
    /// The number of cues in `outputText`.
    std::size_t entryCount() const { return m_entryCount; }
    const std::string& statusMessage() const { return m_statusMessage; }
    /// "1 warning", "3 warnings": the count as the status line and the window's report button
    /// both say it.
    static std::string warningCountText(std::size_t count);
    /// The warnings of the last run, in pipeline order; a repair of text that had been encoded
    /// twice comes first, under cue number 0 (it concerns the whole file).
    const std::vector<QCWarning>& warnings() const { return m_warnings; }
    /// The cues of `outputText`, as edited since the last run.
    const std::vector<Subtitle>& outputCues() const { return m_outputCues; }
    /// The number cue `index` of the output had in the input file.
    std::int64_t inputNumber(std::size_t index) const {
        return index < m_inputNumbers.size() ? m_inputNumbers[index] : 0;
    }
    /// The position (from 0) among the input's cues of the cue that became output cue `index`.
    std::size_t inputPosition(std::size_t index) const {
        return index < m_inputPositions.size() ? m_inputPositions[index] : index;
    }
    /// The full text of a cue the run cut to fit (lines as read, cleaned when cleaning is on);
    /// nothing for a cue that was not cut.
    const std::vector<std::string>* originalLinesOfCut(std::size_t index) const;
    /// The QC report: the findings of the last run and of every edit since, by output cue.
    const std::vector<ReportEntry>& report() const { return m_report; }
    /// The report entries of cue `index`, as [first, last) positions in `report()`.
    std::pair<std::size_t, std::size_t> reportRangeOf(std::size_t index) const;
    const ReportChange& lastReportChange() const { return m_lastReportChange; }
    std::size_t lastEditedCue() const { return m_lastEditedCue; }
    /// Whether the output holds a run or edits that were not saved.
    bool isOutputModified() const { return m_outputModified; }
    /// The last failure, "" when there is none. Every load, run and save starts without one.
    const std::string& errorMessage() const { return m_errorMessage; }
    void clearError() { setErrorMessage({}); }

    /// Replaces output cue `index` (its number stays), re-checks it and the cue after it, and
    /// updates the report. The whole correction is not run again. Ignored out of range.
    void editCue(std::size_t index, Subtitle cue);
    /// The limits edits are checked against, from the current options.
    CueCheckLimits checkLimits() const;

    /// True while the language picker and the retry button must be offered.
    bool needsEncodingHint() const { return m_needsEncodingHint; }

    LanguageGroup selectedLanguage() const { return m_selectedLanguage; }
    bool fixSyntax() const { return m_fixSyntax; }
    bool useOffset() const { return m_useOffset; }
    /// Seconds, added to every time when `useOffset` is on.
    double timeOffset() const { return m_timeOffset; }
    bool doFPSConversion() const { return m_doFPSConversion; }
    FrameRate sourceFPS() const { return m_sourceFPS; }
    FrameRate targetFPS() const { return m_targetFPS; }
    DCIFormat dciFormat() const { return m_dciFormat; }
    /// The rules the file is checked and corrected against; "Standard" until chosen.
    const QCProfile& profile() const { return m_profile; }
    /// What the profile picker offers: the built-in profiles, then the user's own in file-name
    /// order. Each entry's `limitsText()` is its tooltip.
    const std::vector<QCProfile>& availableProfiles() const { return m_availableProfiles; }
    /// One message per user profile file that could not be read (file, line and field).
    const std::vector<std::string>& profileErrors() const { return m_profileErrors; }

    // The options are the user's: the actions read them and never write them.
    void setSelectedLanguage(LanguageGroup value);
    void setFixSyntax(bool value);
    void setUseOffset(bool value);
    void setTimeOffset(double value);
    void setDoFPSConversion(bool value);
    void setSourceFPS(FrameRate value);
    void setTargetFPS(FrameRate value);
    void setDciFormat(DCIFormat value);
    void setProfile(QCProfile value);
    /// Chooses the available profile with this id (any letter case); false when there is none.
    bool selectProfile(std::string_view id);
    /// Reads the user's profiles from `folder` (see QCProfileFile) and offers them after the
    /// built-in ones. A file that cannot be read is left out and named in `profileErrors` and in
    /// the status line. The chosen profile stays chosen.
    void loadUserProfiles(const std::filesystem::path& folder);

    /// The panels this workflow asks with; a view that asks for more (several files to open in
    /// a batch, an output folder) asks with the same ones.
    FileDialogs& dialogs() const { return m_dialogs; }

    /// Asks for one .srt file and loads it; a cancel changes nothing.
    Outcome openFile();
    /// Loads a dropped file; the caller has checked the extension.
    Outcome handleDrop(const std::filesystem::path& url);
    /// Says why a file dragged onto the input cannot be dropped there; loads nothing.
    void refuseDrop(const std::filesystem::path& url);
    /// Decodes `inputURL` again with the encodings of `selectedLanguage`; without a file it
    /// changes nothing and answers `readFailed`. Never `needsHint`: a failure is `readFailed`.
    /// Available after every load, not only after detection asked for a language.
    Outcome retryWithEncodingHint();
    /// Chooses `language` and decodes `inputURL` again with it at once: the language picker's
    /// action. Same outcomes as `retryWithEncodingHint`.
    Outcome decodeWithLanguage(LanguageGroup language);
    /// Reads `inputText` into cues, corrects them with the current options, and replaces
    /// `outputText` and `warnings`.
    Outcome process();
    /// Writes the output to the file it was last saved to; asks as `saveFile` the first time.
    Outcome save();
    /// Whether any output cue was edited by hand since the last run.
    bool hasEdits() const;
    /// Asks where to save (proposing NAME_corrected.srt) and replaces that file with
    /// `outputText` in one step; a failed write leaves any earlier file intact.
    Outcome saveFile();

    /// Asks where to save the QC report (proposing NAME_qc.csv) and writes it as an HTML page
    /// when the chosen name ends in .html or .htm, as CSV otherwise.
    Outcome exportReport();

    /// Whether a dropped path has the extension the tab accepts ("srt" in any letter case).
    static bool acceptsDrop(const std::filesystem::path& url);
    /// The file name proposed for saving the corrected text of `input`.
    static std::string proposedOutputName(const std::filesystem::path& input);

private:
    Outcome loadFrom(const std::filesystem::path& url);
    void setStatusMessage(std::string value);
    void setInputText(std::string value);
    void setInput(LoadResult result);
    void setNeedsEncodingHint(bool value);
    void setErrorMessage(std::string value);
    void setOutputModified(bool value);
    void clearOutput();
    Outcome writeOutput(const std::filesystem::path& target);
    void buildReport(std::vector<QCWarning> pipelineWarnings, const std::vector<std::size_t>& cues);
    void recheck(std::size_t firstCue, std::size_t lastCue);

    FileDialogs& m_dialogs;
    Decoder m_decoder;
    Observers<Field> m_observers;

    std::optional<std::filesystem::path> m_inputURL;
    std::string m_inputText;
    std::string m_inputEncoding;
    bool m_inputRepaired = false; // the text had been encoded twice and was repaired
    mutable std::string m_outputText;
    mutable bool m_outputTextStale = false; // an edit since the text was last written
    std::size_t m_entryCount = 0;
    std::vector<Subtitle> m_outputCues;
    std::vector<std::int64_t> m_inputNumbers;
    std::vector<std::size_t> m_inputPositions;
    std::vector<std::pair<std::size_t, std::vector<std::string>>> m_cutOriginals; // by cue
    std::vector<ReportEntry> m_report;
    std::vector<bool> m_edited;
    ReportChange m_lastReportChange;
    std::size_t m_lastEditedCue = 0;
    bool m_outputModified = false;
    std::optional<std::filesystem::path> m_savedURL; // where this output was last saved
    std::string m_errorMessage;
    std::string m_statusMessage{Status::ready};
    std::vector<QCWarning> m_warnings;
    bool m_needsEncodingHint = false;
    LanguageGroup m_selectedLanguage = LanguageGroup::western;
    bool m_fixSyntax = true;
    bool m_useOffset = false;
    double m_timeOffset = 0.0;
    bool m_doFPSConversion = false;
    FrameRate m_sourceFPS = FrameRate::fps24;
    FrameRate m_targetFPS = FrameRate::fps25;
    DCIFormat m_dciFormat = DCIFormat::none;
    QCProfile m_profile = QCProfile::standard();
    std::vector<QCProfile> m_availableProfiles = QCProfile::builtIns();
    std::vector<std::string> m_profileErrors;
};

} // namespace subrook
