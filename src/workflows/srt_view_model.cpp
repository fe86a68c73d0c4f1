#include "workflows/srt_view_model.h"

#include "core/srt_parser.h"
#include "core/srt_writer.h"
#include "core/text.h"
#include "engine/line_cleaning.h"
#include "engine/qc_profile_file.h"
#include "engine/srt_processor.h"
#include "workflows/report_export.h"
#include "workflows/safe_file_writer.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>
#include <unordered_map>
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

// “NAME”, as every error names its file.
std::string quoted(const std::filesystem::path& url) {
    return "\u201C" + url.filename().string() + "\u201D";
}

// Why a path cannot be loaded before any byte is decoded, or "" when it may be. Each case is one
// a user met: a folder or a missing file dropped from a stale file-manager window, an empty file
// left by a failed export.
std::string unreadableReason(const std::filesystem::path& url) {
    std::error_code error;
    const auto status = std::filesystem::status(url, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return "the file does not exist";
    }
    if (error) {
        return error.message();
    }
    if (std::filesystem::is_directory(status)) {
        return "it is a folder, not a file";
    }
    if (!std::filesystem::is_regular_file(status)) {
        return "it is not a regular file";
    }
    if (std::filesystem::file_size(url, error) == 0 && !error) {
        return "the file is empty";
    }
    return {};
}

// Decoded text with NUL characters came from a binary file (an image or a video renamed .srt):
// no subtitle file holds one.
bool looksBinary(const std::string& text) {
    return text.find('\0') != std::string::npos;
}

// No encoding fitted the bytes. When the first 64 KiB hold a NUL byte (which no text in a
// single-byte or multi-byte code page has, and marked or detected UTF-16/32 has been tried), the
// file is an image, an archive or a program, and choosing a language would not help.
bool startsLikeBinary(const std::filesystem::path& url) {
    std::ifstream in(url, std::ios::binary);
    std::string head(64 * 1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return looksBinary(head);
}

// The engine's findings name cues by the numbers it was given ("Merged with #12"). The run gives
// it each cue's position, which is unique even when the file's own numbers repeat or are missing;
// this puts the file's numbers back into the text.
std::string withInputNumbers(const std::string& message, const std::vector<std::int64_t>& numbers) {
    std::string out;
    out.reserve(message.size());
    for (std::size_t i = 0; i < message.size(); ++i) {
        out.push_back(message[i]);
        if (message[i] != '#') {
            continue;
        }
        std::size_t end = i + 1;
        while (end < message.size() && message[end] >= '0' && message[end] <= '9') {
            ++end;
        }
        std::size_t position = 0;
        const auto [ptr, ec] =
            std::from_chars(message.data() + i + 1, message.data() + end, position);
        if (ec == std::errc() && ptr == message.data() + end && position >= 1 &&
            position <= numbers.size()) {
            out += std::to_string(numbers[position - 1]);
            i = end - 1;
        }
    }
    return out;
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

void SRTViewModel::setErrorMessage(std::string value) {
    if (assign(m_errorMessage, std::move(value))) {
        m_observers.notify(Field::errorMessage);
    }
}

void SRTViewModel::setOutputModified(bool value) {
    if (assign(m_outputModified, value)) {
        m_observers.notify(Field::outputModified);
    }
}

const std::string& SRTViewModel::outputText() const {
    if (m_outputTextStale) {
        m_outputText = SRTWriter::serialize(m_outputCues);
        m_outputTextStale = false;
    }
    return m_outputText;
}

const std::vector<std::string>* SRTViewModel::originalLinesOfCut(std::size_t index) const {
    const auto it =
        std::lower_bound(m_cutOriginals.begin(), m_cutOriginals.end(), index,
                         [](const auto& entry, std::size_t cue) { return entry.first < cue; });
    return it != m_cutOriginals.end() && it->first == index ? &it->second : nullptr;
}

std::pair<std::size_t, std::size_t> SRTViewModel::reportRangeOf(std::size_t index) const {
    const auto lower =
        std::lower_bound(m_report.begin(), m_report.end(), index,
                         [](const ReportEntry& entry, std::size_t cue) { return entry.cue < cue; });
    const auto upper =
        std::upper_bound(lower, m_report.end(), index,
                         [](std::size_t cue, const ReportEntry& entry) { return cue < entry.cue; });
    return {static_cast<std::size_t>(lower - m_report.begin()),
            static_cast<std::size_t>(upper - m_report.begin())};
}

// The output of another file (or of no file) must never stay beside the file shown: it was
// saved under the new file's name once.
void SRTViewModel::clearOutput() {
    m_entryCount = 0;
    m_outputCues.clear();
    m_inputNumbers.clear();
    m_inputPositions.clear();
    m_cutOriginals.clear();
    m_edited.clear();
    m_savedURL.reset();
    m_outputTextStale = false;
    if (assign(m_outputText, std::string())) {
        m_observers.notify(Field::outputText);
    }
    const bool hadWarnings = !m_warnings.empty() || !m_report.empty();
    m_warnings.clear();
    m_report.clear();
    if (hadWarnings) {
        m_observers.notify(Field::warnings);
    }
    setOutputModified(false);
}

CueCheckLimits SRTViewModel::checkLimits() const {
    // An edited cue is held to the rules of the profile the run used, at the rate it counts in.
    CueCheckLimits limits;
    const QCProfile& p = m_profile;
    const FrameRate rate =
        p.evaluationRate(m_doFPSConversion ? std::optional(m_targetFPS) : std::nullopt);
    limits.maxReadingSpeed = p.maxReadingSpeed.value_or(std::numeric_limits<double>::infinity());
    limits.speedLimitName = (p.readingSpeedGuide.empty() ? "" : p.readingSpeedGuide + " ") +
                            formatLimit(limits.maxReadingSpeed) + " CPS limit";
    limits.minDuration = p.minDuration.secondsAt(rate);
    limits.minGap = p.minGap.secondsAt(rate);
    limits.maxCPL = p.cplWarning          ? p.cplWarning
                    : p.charactersPerLine ? p.charactersPerLine
                                          : m_dciFormat.maxCPL();
    limits.maxLines = static_cast<std::size_t>(p.maxLines.value_or(2));
    return limits;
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

void SRTViewModel::refuseDrop(const std::filesystem::path& url) {
    std::error_code error;
    if (std::filesystem::is_directory(url, error)) {
        setErrorMessage("Cannot open " + quoted(url) + ": it is a folder, not an .srt file.");
        return;
    }
    const std::string extension = url.extension().string();
    if (equalsIgnoringAsciiCase(extension, ".fcpxml") ||
        equalsIgnoringAsciiCase(extension, ".fcpxmld")) {
        setErrorMessage("Cannot open " + quoted(url) +
                        " here: use the Extract from FCPXML tab for FCPXML files.");
        return;
    }
    setErrorMessage("Cannot open " + quoted(url) + ": only .srt files can be opened here.");
}

SRTViewModel::Outcome SRTViewModel::loadFrom(const std::filesystem::path& url) {
    // The retry needs the file even when it could not be decoded, so it is kept first.
    if (assign(m_inputURL, std::optional(url))) {
        m_observers.notify(Field::inputURL);
    }
    clearOutput();
    setErrorMessage({});
    const auto fail = [&](const std::string& reason) {
        setInput(LoadResult::failed());
        setNeedsEncodingHint(false);
        setStatusMessage(std::string(Status::readError));
        setErrorMessage("Could not open " + quoted(url) + ": " + reason + ".");
    };
    LoadResult result = m_decoder.automatic(url);
    switch (result.kind) {
    case LoadResult::Kind::success:
        if (looksBinary(result.text)) {
            fail("it is not a text file");
            return Outcome::readFailed;
        }
        setInput(std::move(result));
        setNeedsEncodingHint(false);
        setStatusMessage(std::string(Status::loadedPrefix) + url.filename().string());
        if (m_inputText.empty()) {
            setErrorMessage(quoted(url) + " is empty.");
        } else if (m_inputText.find("-->") == std::string::npos) {
            // Every cue has a timing line; text without one will not give a single cue.
            setErrorMessage(quoted(url) + " contains no subtitles.");
        }
        return Outcome::loaded;
    case LoadResult::Kind::needsHint:
        if (startsLikeBinary(url)) {
            fail("it is not a text file");
            return Outcome::readFailed;
        }
        setInput(LoadResult::needsHint());
        setNeedsEncodingHint(true);
        setStatusMessage(std::string(Status::needsHint));
        return Outcome::needsHint;
    case LoadResult::Kind::fallback: // automatic detection never falls back
    case LoadResult::Kind::failed:
        break;
    }
    const std::string reason = unreadableReason(url);
    fail(reason.empty() ? "it could not be read" : reason);
    return Outcome::readFailed;
}

SRTViewModel::Outcome SRTViewModel::retryWithEncodingHint() {
    if (!m_inputURL) {
        return Outcome::readFailed;
    }
    clearOutput();
    setErrorMessage({});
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
    setErrorMessage({});
    if (m_inputText.empty()) {
        setStatusMessage(std::string(Status::noInput));
        return Outcome::noInput;
    }
    SRTParser::Result read = SRTParser::read(m_inputText);
    std::vector<Subtitle>& cues = read.cues;
    if (cues.empty()) {
        clearOutput();
        setStatusMessage(std::string(Status::noSubtitles));
        if (m_inputURL) {
            setErrorMessage("No subtitles found in " + quoted(*m_inputURL) + ".");
        }
        return Outcome::noSubtitles;
    }
    std::optional<FrameRate> source;
    std::optional<FrameRate> target;
    if (m_doFPSConversion) {
        source = m_sourceFPS;
        target = m_targetFPS;
    }

    // The engine is given each cue's position as its number, so that its findings tell which
    // cue they concern even in a file whose numbers repeat; the file's numbers are kept here.
    const std::size_t count = cues.size();
    std::vector<std::int64_t> numbers(count);
    std::vector<std::vector<std::string>> texts(count);
    std::vector<char> survives(count, 1);
    // A cut cue keeps its text from before the reflow: copied only when a format may cut.
    const bool keepTexts = m_dciFormat.maxCPL().has_value() || m_profile.charactersPerLine;
    std::string scratch;
    for (std::size_t i = 0; i < count; ++i) {
        numbers[i] = cues[i].id;
        cues[i].id = static_cast<std::int64_t>(i) + 1;
        if (keepTexts) {
            texts[i] = cues[i].lines;
            if (m_fixSyntax) {
                for (std::string& line : texts[i]) {
                    cleaning::cleanInPlace(line);
                }
                std::erase_if(texts[i], [](const std::string& line) { return line.empty(); });
                survives[i] = texts[i].empty() ? 0 : 1;
            }
        } else if (m_fixSyntax) {
            // Cleaning drops a cue left without text; clean a copy to know which.
            survives[i] = 0;
            for (const std::string& line : cues[i].lines) {
                scratch = line;
                cleaning::cleanInPlace(scratch);
                if (!scratch.empty()) {
                    survives[i] = 1;
                    break;
                }
            }
        }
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
    for (const QCWarning& warning : result.warnings) {
        // A merged duplicate is dropped; its finding names it.
        if (warning.message().starts_with("Merged with #") && warning.index() >= 1 &&
            static_cast<std::size_t>(warning.index()) <= count) {
            survives[static_cast<std::size_t>(warning.index()) - 1] = 0;
        }
    }
    // Output cue of each position: the survivors keep their order; a dropped cue belongs to the
    // survivor before it (the one a duplicate was merged into).
    std::vector<std::size_t> outputOf(count);
    std::size_t survivors = 0;
    m_inputNumbers.clear();
    m_inputNumbers.reserve(result.subtitles.size());
    m_inputPositions.clear();
    m_inputPositions.reserve(result.subtitles.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (survives[i]) {
            ++survivors;
            m_inputNumbers.push_back(numbers[i]);
            m_inputPositions.push_back(i);
        }
        outputOf[i] = survivors > 0 ? survivors - 1 : 0;
    }
    const bool mapped = survivors == result.subtitles.size();
    if (!mapped) {
        // Only if the engine's rules changed under us: the numbers then stay unmapped.
        m_inputPositions.clear();
        m_inputNumbers.assign(result.subtitles.size(), 0);
        for (std::size_t i = 0; i < m_inputNumbers.size(); ++i) {
            m_inputNumbers[i] = static_cast<std::int64_t>(i) + 1;
        }
    }

    std::vector<QCWarning> warnings;
    std::vector<std::size_t> warningCues;
    warnings.reserve(read.warnings.size() + result.warnings.size() + 1);
    warningCues.reserve(warnings.capacity());
    m_cutOriginals.clear();
    const std::size_t outputCount = result.subtitles.size();
    // A repair of the decoding comes first of all: it is about the whole file.
    if (m_inputRepaired) {
        warnings.emplace_back(0, std::string(kRepairedWarning));
        warningCues.push_back(0);
    }
    // What the reader repaired or could not read comes first: it is about the input file. It
    // names cues by the file's numbers; each goes to the first output cue of that number.
    if (!read.warnings.empty()) {
        std::unordered_map<std::int64_t, std::size_t> cueOfNumber;
        for (std::size_t cue = m_inputNumbers.size(); cue-- > 0;) {
            cueOfNumber[m_inputNumbers[cue]] = cue;
        }
        for (QCWarning& warning : read.warnings) {
            const auto found = cueOfNumber.find(warning.index());
            warningCues.push_back(found != cueOfNumber.end() ? found->second : 0);
            warnings.push_back(std::move(warning));
        }
    }
    for (const QCWarning& warning : result.warnings) {
        const auto position = static_cast<std::size_t>(warning.index());
        const bool known = position >= 1 && position <= count;
        const std::size_t cue = known && mapped
                                    ? outputOf[position - 1]
                                    : std::min(known ? position - 1 : 0, outputCount - 1);
        if (known && warning.message().starts_with("CRITICAL: Text truncated")) {
            m_cutOriginals.emplace_back(cue, std::move(texts[position - 1]));
        }
        warnings.emplace_back(known ? numbers[position - 1] : warning.index(),
                              withInputNumbers(warning.message(), numbers));
        warningCues.push_back(cue);
    }
    std::sort(m_cutOriginals.begin(), m_cutOriginals.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    m_entryCount = outputCount;
    m_outputCues = std::move(result.subtitles);
    m_edited.assign(m_outputCues.size(), false);
    m_outputTextStale = false;
    m_outputText = SRTWriter::serialize(m_outputCues);
    m_observers.notify(Field::outputText);
    // Warnings have no equality (each has its own id): a new run is a change unless both are empty.
    const bool warningsChanged = !(m_report.empty() && warnings.empty());
    buildReport(std::move(warnings), warningCues);
    if (warningsChanged) {
        m_observers.notify(Field::warnings);
    }
    setOutputModified(true);

    std::string status = std::to_string(m_entryCount) + " entries · ";
    status += m_report.empty() ? std::string("No issues") : warningCountText(m_report.size());
    setStatusMessage(std::move(status));
    return Outcome::processed;
}

std::string SRTViewModel::warningCountText(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " warning" : " warnings");
}

void SRTViewModel::buildReport(std::vector<QCWarning> pipelineWarnings,
                               const std::vector<std::size_t>& cues) {
    m_report.clear();
    m_report.reserve(pipelineWarnings.size());
    for (std::size_t i = 0; i < pipelineWarnings.size(); ++i) {
        // The input number of the cue the finding was raised on: for a merged duplicate, the
        // cue that went, though its finding now belongs to the cue it went into.
        m_report.push_back({cues[i], pipelineWarnings[i].index(), pipelineWarnings[i], false});
    }
    // By cue, and within a cue in the order the run raised them.
    std::stable_sort(m_report.begin(), m_report.end(),
                     [](const ReportEntry& a, const ReportEntry& b) { return a.cue < b.cue; });
    m_warnings = std::move(pipelineWarnings);
}

void SRTViewModel::recheck(std::size_t firstCue, std::size_t lastCue) {
    const CueCheckLimits limits = checkLimits();
    const std::size_t first = reportRangeOf(firstCue).first;
    const std::size_t last = reportRangeOf(lastCue).second;
    std::vector<ReportEntry> replacement;
    for (std::size_t cue = firstCue; cue <= lastCue; ++cue) {
        const auto [from, to] = reportRangeOf(cue);
        if (m_edited[cue]) {
            // An edited cue is described by its checks alone: what the run said is history.
            for (std::string& finding : checkCue(m_outputCues, cue, limits)) {
                replacement.push_back(
                    {cue, inputNumber(cue), QCWarning(inputNumber(cue), std::move(finding)), true});
            }
            continue;
        }
        // A cue not edited keeps the run's findings; only its gap to an edited neighbour is
        // checked again.
        for (std::size_t i = from; i < to; ++i) {
            if (!m_report[i].fromEdit) {
                replacement.push_back(m_report[i]);
            }
        }
        if (auto gap = checkGapBefore(m_outputCues, cue, limits)) {
            replacement.push_back(
                {cue, inputNumber(cue), QCWarning(inputNumber(cue), std::move(*gap)), true});
        }
    }
    m_lastReportChange = {first, last - first, replacement.size()};
    const auto at = m_report.erase(m_report.begin() + static_cast<std::ptrdiff_t>(first),
                                   m_report.begin() + static_cast<std::ptrdiff_t>(last));
    m_report.insert(at, std::make_move_iterator(replacement.begin()),
                    std::make_move_iterator(replacement.end()));
    m_observers.notify(Field::report);
}

void SRTViewModel::editCue(std::size_t index, Subtitle cue) {
    if (index >= m_outputCues.size()) {
        return;
    }
    cue.id = static_cast<std::int64_t>(index) + 1;
    if (cue == m_outputCues[index]) {
        return;
    }
    m_outputCues[index] = std::move(cue);
    m_edited[index] = true;
    m_outputTextStale = true;
    m_lastEditedCue = index;
    m_observers.notify(Field::editedCue);
    recheck(index, std::min(index + 1, m_outputCues.size() - 1));
    setOutputModified(true);
    std::string status = std::to_string(m_entryCount) + " entries · ";
    status += m_report.empty() ? std::string("No issues") : warningCountText(m_report.size());
    setStatusMessage(std::move(status));
}

SRTViewModel::Outcome SRTViewModel::saveFile() {
    setErrorMessage({});
    if (m_outputCues.empty()) {
        setStatusMessage(std::string(Status::nothingToSave));
        return Outcome::nothingToSave;
    }
    const std::string proposed = m_inputURL ? proposedOutputName(*m_inputURL) : std::string();
    const auto target = m_dialogs.chooseSaveLocation(srtExtensions(), proposed);
    if (!target) {
        return Outcome::cancelled;
    }
    return writeOutput(*target);
}

SRTViewModel::Outcome SRTViewModel::writeOutput(const std::filesystem::path& target) {
    if (const std::error_code error = SafeFileWriter::write(target, outputText())) {
        setStatusMessage(std::string(Status::saveErrorPrefix) + SafeFileWriter::describe(error));
        setErrorMessage("Could not save " + quoted(target) + ": " +
                        SafeFileWriter::describe(error) + ".");
        return Outcome::saveFailed;
    }
    m_savedURL = target;
    setOutputModified(false);
    setStatusMessage(std::string(Status::savedPrefix) + target.filename().string());
    return Outcome::saved;
}

SRTViewModel::Outcome SRTViewModel::save() {
    if (!m_savedURL || m_outputCues.empty()) {
        return saveFile();
    }
    setErrorMessage({});
    return writeOutput(*m_savedURL);
}

bool SRTViewModel::hasEdits() const {
    return std::find(m_edited.begin(), m_edited.end(), true) != m_edited.end();
}

SRTViewModel::Outcome SRTViewModel::exportReport() {
    setErrorMessage({});
    if (m_outputCues.empty()) {
        setStatusMessage(std::string(Status::nothingToSave));
        return Outcome::nothingToSave;
    }
    static const std::vector<std::string> kinds{"csv", "html"};
    const std::string stem = m_inputURL ? m_inputURL->stem().string() : std::string("report");
    const auto target = m_dialogs.chooseSaveLocation(kinds, stem + "_qc.csv");
    if (!target) {
        return Outcome::cancelled;
    }
    const std::string extension = target->extension().string();
    const bool html =
        equalsIgnoringAsciiCase(extension, ".html") || equalsIgnoringAsciiCase(extension, ".htm");
    const std::string name = m_inputURL ? m_inputURL->filename().string() : std::string();
    const std::string text = html ? reportHtml(m_report, name) : reportCsv(m_report);
    if (const std::error_code error = SafeFileWriter::write(*target, text)) {
        setStatusMessage(std::string(Status::saveErrorPrefix) + SafeFileWriter::describe(error));
        setErrorMessage("Could not save " + quoted(*target) + ": " +
                        SafeFileWriter::describe(error) + ".");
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
