#pragma once

#include "fcpxml/fcp_project.h"
#include "workflows/file_dialogs.h"
#include "workflows/observers.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace subrook {

/// State and actions of the Extract from FCPXML tab: load a document, save every captioned
/// project into a folder or one project under a chosen name. No view code; every outcome is
/// reported in `statusMessage`, never thrown. Belongs to one thread. `dialogs` must outlive it.
class FCPXMLViewModel {
public:
    /// The observable fields; subscribers are told which one changed, and only on a real change.
    enum class Field { projects, statusMessage, isDroppingFile };

    /// The extensions the open panel allows, in this order.
    static const std::vector<std::string>& openExtensions();
    /// The prompt (confirm-button title) of the folder panel of Save All.
    static constexpr std::string_view kSaveAllPrompt = "Save SRTs here";

    struct Status {
        static constexpr std::string_view noFile = "No file loaded.";
        static constexpr std::string_view noProjects = "No projects with captions found.";
        static constexpr std::string_view saveErrorPrefix = "Save error: ";
        /// Ends the Save All status when some files could not be written (after " · ⚠️ " + K).
        static constexpr std::string_view notWrittenSuffix = " could not be written.";
    };

    explicit FCPXMLViewModel(FileDialogs& dialogs);
    FCPXMLViewModel(const FCPXMLViewModel&) = delete;
    FCPXMLViewModel& operator=(const FCPXMLViewModel&) = delete;

    /// What an action came to, so that callers decide without reading the status text.
    enum class Outcome {
        loaded,        ///< at least one captioned project
        noProjects,    ///< unreadable, not FCPXML, or nothing captioned
        refusedLevel,  ///< a library or project export: only event exports are taken
        saved,         ///< every file written
        partlySaved,   ///< some files (perhaps all) could not be written
        nothingToSave, ///< no project loaded
        saveFailed,    ///< the one file of saveSingle could not be written
        cancelled,     ///< the user closed a panel; nothing changed
    };

    /// The answer to "some of these files already exist" before Save All writes anything.
    enum class ReplaceAnswer {
        replace,  ///< write over the existing files
        keepBoth, ///< keep them; the new files are numbered " (2)", " (3)" … before ".srt"
        cancel,   ///< write nothing
    };
    /// Asked once per Save All, and only when some of its files exist: `existing` lists the
    /// names of those files in `folder` (in project order), `total` is how many files it writes.
    using ReplaceQuestion =
        std::function<ReplaceAnswer(const std::filesystem::path& folder,
                                    const std::vector<std::string>& existing, std::size_t total)>;
    /// Without a question (the command-line tool), Save All replaces existing files.
    void setReplaceQuestion(ReplaceQuestion question) { m_replaceQuestion = std::move(question); }

    /// Callbacks run synchronously after the field has its new value, until the returned
    /// subscription goes.
    Subscription subscribe(Observers<Field>::Callback callback) {
        return m_observers.subscribe(std::move(callback));
    }

    /// The captioned projects of the last document loaded, in document order.
    const std::vector<FCPProject>& projects() const { return m_projects; }
    const std::string& statusMessage() const { return m_statusMessage; }
    /// True while a dragged item hovers over the drop zone; written by the view only.
    bool isDroppingFile() const { return m_isDroppingFile; }
    void setIsDroppingFile(bool value);

    /// Export level of the last document ("library", "event", "project"), nothing when it had
    /// none or nothing was loaded. Not observable: it changes together with `projects`.
    const std::optional<std::string>& detectedLevel() const { return m_detectedLevel; }
    /// Captions of the last document that sat outside every project timeline.
    std::int64_t droppedCaptions() const { return m_droppedCaptions; }
    /// Captioned projects of the last document: one project whose captions make several files
    /// (several languages or caption sets) counts once, while `projects` holds each file.
    std::int64_t captionedProjects() const { return m_captionedProjects; }

    /// Asks for one .fcpxml file or .fcpxmld bundle and loads it; a cancel changes nothing.
    Outcome openFile();
    /// Loads a dropped document; the caller has checked the extension.
    Outcome handleDrop(const std::filesystem::path& url);
    /// Asks for a folder and writes every project there under `saveAllFileNames`. With
    /// `takenNames` (see there), earlier saves of a batch into the same folder are not
    /// overwritten. When files of those names exist, the replace question (if any) decides:
    /// replace them, number the new files past every name in the folder, or stop (`cancelled`).
    Outcome saveAll(std::set<std::string>* takenNames = nullptr);
    /// Asks where to save `project` (proposing its `srtFilename`) and writes it there.
    Outcome saveSingle(const FCPProject& project);

    /// Whether a dropped path has an extension the tab accepts ("fcpxml" or "fcpxmld", any case).
    static bool acceptsDrop(const std::filesystem::path& url);
    /// The file names Save All uses for `projects`, in the same order: each `srtFilename` with
    /// "/", "\\" and NUL made "_" (so nothing lands outside the folder), and a later duplicate
    /// (ignoring ASCII letter case) numbered " (2)", " (3)" … before its ".srt". A name in
    /// `takenNames` (ASCII lower case) counts as taken before the first project, and every name
    /// given is added to it.
    static std::vector<std::string> saveAllFileNames(const std::vector<FCPProject>& projects,
                                                     std::set<std::string>* takenNames = nullptr);

private:
    Outcome load(const std::filesystem::path& url);
    void setStatusMessage(std::string value);
    void setProjects(std::vector<FCPProject> value);

    FileDialogs& m_dialogs;
    Observers<Field> m_observers;
    ReplaceQuestion m_replaceQuestion;

    std::vector<FCPProject> m_projects;
    std::string m_statusMessage{Status::noFile};
    bool m_isDroppingFile = false;
    std::optional<std::string> m_detectedLevel;
    std::int64_t m_droppedCaptions = 0;
    std::int64_t m_captionedProjects = 0;
};

} // namespace subrook
