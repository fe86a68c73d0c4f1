#include "workflows/srt_view_model.h"

#include "core/srt_parser.h"
#include "core/srt_writer.h"
#include "core/text.h"
#include "engine/qc_profile_file.h"
#include "engine/srt_processor.h"
#include "workflows/safe_file_writer.h"

#include <iterator>
#include <utility>

namespace subrook {
namespace {

const std::vector<std::string>& srtExtensions() {
    static const std::vector<std::string> extensions{std::string(SRTViewModel::kExtension)};
    return extensions;
}

// Writes `value` into `field` and reports whether it changed, so that only real changes notify.
template <typename T> bool assign(T& field, T value) {
    if (field == value) {
        return false;
    }
    field = std::move(value);
    return true;
}

} // namespace

SRTViewModel::SRTViewModel(FileDialogs& dialogs) : SRTViewModel(dialogs, Decoder{}) {}

SRTViewModel::SRTViewModel(FileDialogs& dialogs, Decoder decoder)
    : m_dialogs(dialogs), m_decoder(std::move(decoder)) {}

void SRTViewModel::setStatusMessage(std::string value) {
    if (assign(m_statusMessage, std::move(value))) {
        m_observers.notify(Field::statusMessage);
    }
}

void SRTViewModel::setInputText(std::string value) {
    if (assign(m_inputText, std::move(value))) {
        m_observers.notify(Field::inputText);
    }
}

void SRTViewModel::setInput(LoadResult result) {
    m_inputRepaired = result.repairedDoubleEncoding;
    setInputText(std::move(result.text));
    if (assign(m_inputEncoding, std::move(result.encoding))) {
        m_observers.notify(Field::inputEncoding);
    }
}

void SRTViewModel::setNeedsEncodingHint(bool value) {
    if (assign(m_needsEncodingHint, value)) {
        m_observers.notify(Field::needsEncodingHint);
    }
}

void SRTViewModel::setSelectedLanguage(LanguageGroup value) {
    if (assign(m_selectedLanguage, value)) {
        m_observers.notify(Field::selectedLanguage);
    }
}

void SRTViewModel::setFixSyntax(bool value) {
    if (assign(m_fixSyntax, value)) {
        m_observers.notify(Field::fixSyntax);
    }
}

void SRTViewModel::setUseOffset(bool value) {
    if (assign(m_useOffset, value)) {
        m_observers.notify(Field::useOffset);
    }
}

void SRTViewModel::setTimeOffset(double value) {
    if (assign(m_timeOffset, value)) {
        m_observers.notify(Field::timeOffset);
    }
}

void SRTViewModel::setDoFPSConversion(bool value) {
    if (assign(m_doFPSConversion, value)) {
        m_observers.notify(Field::doFPSConversion);
    }
}

void SRTViewModel::setSourceFPS(FrameRate value) {
    if (assign(m_sourceFPS, value)) {
        m_observers.notify(Field::sourceFPS);
    }
}

void SRTViewModel::setTargetFPS(FrameRate value) {
    if (assign(m_targetFPS, value)) {
        m_observers.notify(Field::targetFPS);
    }
}

void SRTViewModel::setDciFormat(DCIFormat value) {
    if (assign(m_dciFormat, value)) {
        m_observers.notify(Field::dciFormat);
    }
}

void SRTViewModel::setProfile(QCProfile value) {
    if (assign(m_profile, std::move(value))) {
        m_observers.notify(Field::profile);
    }
}

bool SRTViewModel::selectProfile(std::string_view id) {
    for (const QCProfile& profile : m_availableProfiles) {
        if (equalsIgnoringAsciiCase(profile.id, id)) {
            setProfile(profile);
            return true;
        }
    }
    return false;
}

void SRTViewModel::loadUserProfiles(const std::filesystem::path& folder) {
    QCProfileFile::Folder read = QCProfileFile::readFolder(folder);
    std::vector<QCProfile> available = QCProfile::builtIns();
    for (QCProfile& profile : read.profiles) {
        available.push_back(std::move(profile));
    }
    const bool changed = !(available == m_availableProfiles && read.errors == m_profileErrors);
    m_availableProfiles = std::move(available);
    m_profileErrors = std::move(read.errors);
    if (changed) {
        m_observers.notify(Field::availableProfiles);
    }
    if (!m_profileErrors.empty()) {
        std::string status(Status::profileErrorPrefix);
        status += m_profileErrors.front();
        if (m_profileErrors.size() > 1) {
            status += " (and " + std::to_string(m_profileErrors.size() - 1) + " more)";
        }
        setStatusMessage(std::move(status));
    }
}

SRTViewModel::Outcome SRTViewModel::openFile() {
    if (auto url = m_dialogs.chooseFileToOpen(srtExtensions())) {
        return loadFrom(*url);
    }
    return Outcome::cancelled;
}

SRTViewModel::Outcome SRTViewModel::handleDrop(const std::filesystem::path& url) {
    return loadFrom(url);
}

SRTViewModel::Outcome SRTViewModel::loadFrom(const std::filesystem::path& url) {
    // The retry needs the file even when it could not be decoded, so it is kept first.
    if (assign(m_inputURL, std::optional(url))) {
        m_observers.notify(Field::inputURL);
    }
    LoadResult result = m_decoder.automatic(url);
    switch (result.kind) {
    case LoadResult::Kind::success:
        setInput(std::move(result));
        setNeedsEncodingHint(false);
        setStatusMessage(std::string(Status::loadedPrefix) + url.filename().string());
        return Outcome::loaded;
    case LoadResult::Kind::needsHint:
        setNeedsEncodingHint(true);
        setStatusMessage(std::string(Status::needsHint));
        return Outcome::needsHint;
    case LoadResult::Kind::fallback: // automatic detection never falls back
    case LoadResult::Kind::failed:
        break;
    }
    setStatusMessage(std::string(Status::readError));
    return Outcome::readFailed;
}

SRTViewModel::Outcome SRTViewModel::retryWithEncodingHint() {
    if (!m_inputURL) {
        return Outcome::readFailed;
    }
    LoadResult result = m_decoder.hinted(*m_inputURL, m_selectedLanguage);
    const std::string group(m_selectedLanguage.rawValue());
    switch (result.kind) {
    case LoadResult::Kind::success:
        setInput(std::move(result));
        setNeedsEncodingHint(false);
        setStatusMessage("Loaded with " + group + " encoding.");
        return Outcome::loaded;
    case LoadResult::Kind::fallback:
        setInput(std::move(result));
        setNeedsEncodingHint(false);
        setStatusMessage("⚠️ Could not match encoding for " + group +
                         " — loaded with ISO Latin-1 fallback. Text may be garbled.");
        return Outcome::loadedWithFallback;
    case LoadResult::Kind::needsHint:
    case LoadResult::Kind::failed:
        break;
    }
    setStatusMessage(std::string(Status::stillFailed));
    return Outcome::readFailed;
}

SRTViewModel::Outcome SRTViewModel::decodeWithLanguage(LanguageGroup language) {
    setSelectedLanguage(language);
    return retryWithEncodingHint();
}

SRTViewModel::Outcome SRTViewModel::process() {
    if (m_inputText.empty()) {
        setStatusMessage(std::string(Status::noInput));
        return Outcome::noInput;
    }
    SRTParser::Result read = SRTParser::read(m_inputText);
    std::vector<Subtitle>& cues = read.cues;
    if (cues.empty()) {
        setStatusMessage(std::string(Status::noSubtitles));
        return Outcome::noSubtitles;
    }
    std::optional<FrameRate> source;
    std::optional<FrameRate> target;
    if (m_doFPSConversion) {
        source = m_sourceFPS;
        target = m_targetFPS;
    }
    ProcessingOptions options;
    options.fixSyntax = m_fixSyntax;
    options.useOffset = m_useOffset;
    options.timeOffset = m_timeOffset;
    options.sourceFPS = source;
    options.targetFPS = target;
    options.dciFormat = m_dciFormat;
    options.profile = m_profile;
    SRTProcessor::Result result = SRTProcessor::process(std::move(cues), options);

    m_entryCount = result.subtitles.size();
    if (assign(m_outputText, SRTWriter::serialize(result.subtitles))) {
        m_observers.notify(Field::outputText);
    }
    // What the reader repaired or could not read comes first: it is about the input file.
    std::vector<QCWarning> warnings = std::move(read.warnings);
    warnings.insert(warnings.end(), std::make_move_iterator(result.warnings.begin()),
                    std::make_move_iterator(result.warnings.end()));
    // Warnings have no equality (each has its own id): a new run is a change unless both are empty.
    // A repair of text that had been encoded twice concerns the whole file: first of all.
    if (m_inputRepaired) {
        warnings.insert(warnings.begin(), QCWarning(0, std::string(kRepairedWarning)));
    }
    const bool warningsChanged = !(m_warnings.empty() && warnings.empty());
    m_warnings = std::move(warnings);
    if (warningsChanged) {
        m_observers.notify(Field::warnings);
    }

    std::string status = std::to_string(m_entryCount) + " entries · ";
    status += m_warnings.empty() ? std::string("No issues")
                                 : std::to_string(m_warnings.size()) + " warning(s)";
    setStatusMessage(std::move(status));
    return Outcome::processed;
}

SRTViewModel::Outcome SRTViewModel::saveFile() {
    if (m_outputText.empty()) {
        setStatusMessage(std::string(Status::nothingToSave));
        return Outcome::nothingToSave;
    }
    const std::string proposed = m_inputURL ? proposedOutputName(*m_inputURL) : std::string();
    const auto target = m_dialogs.chooseSaveLocation(srtExtensions(), proposed);
    if (!target) {
        return Outcome::cancelled;
    }
    if (const std::error_code error = SafeFileWriter::write(*target, m_outputText)) {
        setStatusMessage(std::string(Status::saveErrorPrefix) + SafeFileWriter::describe(error));
        return Outcome::saveFailed;
    }
    setStatusMessage(std::string(Status::savedPrefix) + target->filename().string());
    return Outcome::saved;
}

bool SRTViewModel::acceptsDrop(const std::filesystem::path& url) {
    const std::string extension = url.extension().string();
    return extension.size() > 1 && equalsIgnoringAsciiCase(extension.substr(1), kExtension);
}

std::string SRTViewModel::proposedOutputName(const std::filesystem::path& input) {
    return input.stem().string() + std::string(kCorrectedSuffix);
}

} // namespace subrook
