/*
 * Loads a Final Cut Pro XML export through FCPXMLParser, keeps the projects it yields, and writes
 * each project's captions as an SRT file through SafeFileWriter, reporting each outcome in the
 * status message. load() refuses a document whose detected level is anything other than "event",
 * then reports the counts of projects, files and dropped captions. saveAll() asks for a folder,
 * builds case-insensitively unique names, may ask whether to replace files already there, writes
 * every project, and syncs the touched folders once at the end. The three setters notify observers
 * only when the value actually changes.
 */
#include "workflows/fcpxml_view_model.h"

#include "core/srt_writer.h"
#include "fcpxml/fcpxml_parser.h"
#include "workflows/safe_file_writer.h"

#include <set>
#include <utility>

namespace subrook {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string>& srtExtensions() {
    static const std::vector<std::string> extensions{"srt"};
    return extensions;
}

// Only A–Z are lowered; UTF-8 bytes of other letters stay as they are, so "É.srt" and "é.srt"
// count as different names.
std::string asciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return text;
}

// Field-by-field equality, so setProjects() sends no notification when a reload yields the same
// projects.
bool sameProjects(const std::vector<FCPProject>& a, const std::vector<FCPProject>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].fps != b[i].fps || a[i].language != b[i].language ||
            a[i].captionSet != b[i].captionSet || a[i].subtitles != b[i].subtitles) {
            return false;
        }
    }
    return true;
}

// A project name is free text from the document: "/" or "\" in it would make the file land in
// another folder (or fail), so they, and NUL, become "_".
std::string safeFileName(std::string name) {
    for (char& c : name) {
        if (c == '/' || c == '\\' || c == '\0') {
            c = '_';
        }
    }
    // Even after replacement, an empty name, "." or ".." would name the folder itself or its
    // parent, so it becomes a single underscore.
    if (name.empty() || name == "." || name == "..") {
        name.assign(1, '_');
    }
    return name;
}

// Any count other than 1, zero included, takes the plural: "0 captions", "1 caption", "2
// captions".
std::string plural(std::int64_t count) {
    return count == 1 ? "" : "s";
}

std::string droppedSuffix(std::int64_t dropped) {
    return " · ⚠️ " + std::to_string(dropped) + " caption" + plural(dropped) +
           " in compound/multicam clips could not be extracted.";
}

// The name the user sees for a chosen folder: its last component, also when the path ends in "/".
std::string folderName(const fs::path& folder) {
    fs::path normal = folder.lexically_normal();
    // For "/media/Reels/" the normalised path has an empty filename, so its parent "/media/Reels"
    // gives "Reels". The root "/" is kept as it is and, having no filename, falls back to its full
    // string.
    if (normal.filename().empty() && normal.has_parent_path() && normal != normal.root_path()) {
        normal = normal.parent_path();
    }
    std::string name = normal.filename().string();
    return name.empty() ? normal.string() : name;
}

} // namespace

FCPXMLViewModel::FCPXMLViewModel(FileDialogs& dialogs) : m_dialogs(dialogs) {}

const std::vector<std::string>& FCPXMLViewModel::openExtensions() {
    static const std::vector<std::string> extensions{"fcpxml", "fcpxmld"};
    return extensions;
}

void FCPXMLViewModel::setIsDroppingFile(bool value) {
    if (m_isDroppingFile != value) {
        m_isDroppingFile = value;
        m_observers.notify(Field::isDroppingFile);
    }
}

void FCPXMLViewModel::setStatusMessage(std::string value) {
    if (m_statusMessage != value) {
        m_statusMessage = std::move(value);
        m_observers.notify(Field::statusMessage);
    }
}

void FCPXMLViewModel::setProjects(std::vector<FCPProject> value) {
    if (!sameProjects(m_projects, value)) {
        m_projects = std::move(value);
        m_observers.notify(Field::projects);
    }
}

FCPXMLViewModel::Outcome FCPXMLViewModel::openFile() {
    if (auto url = m_dialogs.chooseFileToOpen(openExtensions())) {
        return load(*url);
    }
    return Outcome::cancelled;
}

FCPXMLViewModel::Outcome FCPXMLViewModel::handleDrop(const fs::path& url) {
    return load(url);
}

FCPXMLViewModel::Outcome FCPXMLViewModel::load(const fs::path& url) {
    std::vector<FCPProject> found;
    {
        // The parser lives only inside this block; its level, dropped-caption count and
        // captioned-project count are copied out before it goes away.
        FCPXMLParser parser;
        found = parser.parse(url);
        m_detectedLevel = parser.detectedLevel();
        m_droppedCaptions = parser.droppedCaptions();
        m_captionedProjects = parser.captionedProjects();
    }

    // A document with no detected level is accepted like an event-level one. For a refused one,
    // the list and the captioned count are cleared so nothing from the refused file stays shown.
    if (m_detectedLevel && *m_detectedLevel != "event") {
        const std::string level =
            *m_detectedLevel == "project" ? std::string("project-level") : *m_detectedLevel;
        setProjects({});
        m_captionedProjects = 0;
        setStatusMessage("⚠️ This looks like a " + level +
                         " XML, not an event-level export. Please export from the event level "
                         "in Final Cut Pro to include all projects.");
        return Outcome::refusedLevel;
    }

    setProjects(std::move(found));
    if (m_projects.empty()) {
        // Every caption of the document was among those that could not be placed: saying only
        // that there are none would hide them.
        std::string status(Status::noProjects);
        if (m_droppedCaptions > 0) {
            status += droppedSuffix(m_droppedCaptions);
        }
        setStatusMessage(std::move(status));
        return Outcome::noProjects;
    }

    // fileCount counts SRT files (one per FCPProject entry), while m_captionedProjects counts
    // projects as the parser reported them; the two differ when a project has several languages or
    // caption sets.
    const auto fileCount = static_cast<std::int64_t>(m_projects.size());
    std::int64_t captionCount = 0;
    for (const FCPProject& project : m_projects) {
        captionCount += static_cast<std::int64_t>(project.subtitles.size());
    }
    // A project whose captions come in several languages or caption sets is still one project;
    // the files it makes are said beside it: "Found 1 project (2 SRT files) · 4 total captions".
    std::string status =
        "Found " + std::to_string(m_captionedProjects) + " project" + plural(m_captionedProjects);
    if (fileCount != m_captionedProjects) {
        status += " (" + std::to_string(fileCount) + " SRT file" + plural(fileCount) + ")";
    }
    status += " · " + std::to_string(captionCount) + " total captions";
    if (m_droppedCaptions > 0) {
        status += droppedSuffix(m_droppedCaptions);
    }
    setStatusMessage(std::move(status));
    return Outcome::loaded;
}

// takenNames, when given, holds lower-cased names already used (for example by earlier saves) and
// is extended with the names chosen here.
FCPXMLViewModel::Outcome FCPXMLViewModel::saveAll(std::set<std::string>* takenNames) {
    if (m_projects.empty()) {
        return Outcome::nothingToSave;
    }
    const auto folder = m_dialogs.chooseFolder(std::string(kSaveAllPrompt));
    if (!folder) {
        return Outcome::cancelled;
    }
    // Copied before the first saveAllFileNames() call, because that call writes its new names back
    // into takenNames, and Keep Both must start again from the earlier set.
    const std::set<std::string> takenBefore =
        takenNames != nullptr ? *takenNames : std::set<std::string>();
    std::vector<std::string> names = saveAllFileNames(m_projects, takenNames);
    // With no replace question set, files already in the folder are overwritten without asking.
    if (m_replaceQuestion) {
        std::vector<std::string> existing;
        for (const std::string& name : names) {
            std::error_code error;
            // A dangling link or a folder of that name is in the way as much as a file.
            if (fs::exists(fs::symlink_status(*folder / name, error))) {
                existing.push_back(name);
            }
        }
        if (!existing.empty()) {
            switch (m_replaceQuestion(*folder, existing, names.size())) {
            case ReplaceAnswer::cancel:
                return Outcome::cancelled;
            case ReplaceAnswer::keepBoth: {
                // Every name already in the folder is taken, so a numbered name never lands on
                // "Reel_25p (2).srt" left there by an earlier Keep Both.
                std::set<std::string> taken = takenBefore;
                std::error_code error;
                // An error while listing ends the walk; the names gathered up to then still count.
                // They are lower-cased to match how saveAllFileNames() compares names.
                for (fs::directory_iterator it(*folder, error), end; !error && it != end;
                     it.increment(error)) {
                    taken.insert(asciiLower(it->path().filename().string()));
                }
                names = saveAllFileNames(m_projects, &taken);
                if (takenNames != nullptr) {
                    *takenNames = std::move(taken);
                }
                break;
            }
            case ReplaceAnswer::replace:
                break;
            }
        }
    }
    std::int64_t written = 0;
    std::int64_t failed = 0;
    std::vector<std::filesystem::path> unsyncedFolders;
    for (std::size_t i = 0; i < m_projects.size(); ++i) {
        const std::string text = SRTWriter::serialize(m_projects[i].subtitles);
        // write() returns an error_code that is true on failure. The folders it could not sync are
        // collected and synced together once every file is written.
        if (SafeFileWriter::write(*folder / names[i], text, &unsyncedFolders)) {
            ++failed;
        } else {
            ++written;
        }
    }
    SafeFileWriter::syncFolders(unsyncedFolders);
    std::string status = "Saved " + std::to_string(written) + " SRT file" + plural(written) +
                         " to " + folderName(*folder) + "/";
    if (failed > 0) {
        status += " · ⚠️ " + std::to_string(failed) + std::string(Status::notWrittenSuffix);
    }
    setStatusMessage(std::move(status));
    // Any failure gives partlySaved, even when no file at all was written.
    return failed > 0 ? Outcome::partlySaved : Outcome::saved;
}

FCPXMLViewModel::Outcome FCPXMLViewModel::saveSingle(const FCPProject& project) {
    // The proposal is the name Save All would use, so a "/" in it cannot turn into a sub-folder.
    const auto target =
        m_dialogs.chooseSaveLocation(srtExtensions(), safeFileName(project.srtFilename()));
    if (!target) {
        return Outcome::cancelled;
    }
    if (const std::error_code error =
            SafeFileWriter::write(*target, SRTWriter::serialize(project.subtitles))) {
        setStatusMessage(std::string(Status::saveErrorPrefix) + SafeFileWriter::describe(error));
        return Outcome::saveFailed;
    }
    setStatusMessage("Saved " + target->filename().string());
    return Outcome::saved;
}

bool FCPXMLViewModel::acceptsDrop(const fs::path& url) {
    fs::path path = url;
    // A bundle dropped as "Cut.fcpxmld/" has an empty filename; its parent supplies the extension.
    // The extension is compared in lower case, so ".FCPXML" is accepted too.
    if (path.filename().empty() && path.has_parent_path()) {
        path = path.parent_path(); // a bundle folder given as "Cut.fcpxmld/"
    }
    const std::string extension = asciiLower(path.extension().string());
    return extension == ".fcpxml" || extension == ".fcpxmld";
}

// Example with nothing taken: two projects both named "Reel.srt" give "Reel.srt", then "Reel
// (2).srt". A name that does not end in ".srt" gets the number at its end: "Reel (2)". The number
// increases until the lower-cased name is free.
std::vector<std::string> FCPXMLViewModel::saveAllFileNames(const std::vector<FCPProject>& projects,
                                                           std::set<std::string>* takenNames) {
    static constexpr std::string_view kSuffix = ".srt";
    std::vector<std::string> names;
    names.reserve(projects.size());
    // Compared without letter case: on a case-insensitive disk "A.srt" and "a.srt" are one file.
    std::set<std::string> taken = takenNames != nullptr ? *takenNames : std::set<std::string>();
    for (const FCPProject& project : projects) {
        const std::string name = safeFileName(project.srtFilename());
        std::string unique = name;
        if (taken.contains(asciiLower(unique))) {
            const bool hasSuffix = std::string_view(name).ends_with(kSuffix);
            const std::string stem =
                hasSuffix ? name.substr(0, name.size() - kSuffix.size()) : name;
            const std::string suffix = hasSuffix ? std::string(kSuffix) : std::string();
            for (int n = 2; taken.contains(asciiLower(unique)); ++n) {
                unique = stem + " (" + std::to_string(n) + ")" + suffix;
            }
        }
        taken.insert(asciiLower(unique));
        names.push_back(std::move(unique));
    }
    if (takenNames != nullptr) {
        *takenNames = std::move(taken);
    }
    return names;
}

} // namespace subrook
