#pragma once

#include "core/qc_warning.h"
#include "encoding/encoding_loader.h"
#include "encoding/language_group.h"
#include "engine/processing_options.h"
#include "engine/qc_profile.h"
#include "workflows/file_dialogs.h"
#include "workflows/observers.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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
        profile,
        availableProfiles, // also covers profileErrors()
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
    /// The corrected SRT text of the last run (UTF-8, LF, no byte-order mark).
    const std::string& outputText() const { return m_outputText; }
    /// The number of cues in `outputText`.
    std::size_t entryCount() const { return m_entryCount; }
    const std::string& statusMessage() const { return m_statusMessage; }
    /// The warnings of the last run, in pipeline order; a repair of text that had been encoded
    /// twice comes first, under cue number 0 (it concerns the whole file).
    const std::vector<QCWarning>& warnings() const { return m_warnings; }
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

    /// Asks for one .srt file and loads it; a cancel changes nothing.
    Outcome openFile();
    /// Loads a dropped file; the caller has checked the extension.
    Outcome handleDrop(const std::filesystem::path& url);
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
    /// Asks where to save (proposing NAME_corrected.srt) and replaces that file with
    /// `outputText` in one step; a failed write leaves any earlier file intact.
    Outcome saveFile();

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

    FileDialogs& m_dialogs;
    Decoder m_decoder;
    Observers<Field> m_observers;

    std::optional<std::filesystem::path> m_inputURL;
    std::string m_inputText;
    std::string m_inputEncoding;
    bool m_inputRepaired = false; // the text had been encoded twice and was repaired
    std::string m_outputText;
    std::size_t m_entryCount = 0;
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
