#pragma once

#include "core/qc_warning.h"
#include "engine/processing_options.h"
#include "engine/qc_profile.h"
#include "workflows/file_dialogs.h"
#include "workflows/observers.h"
#include "workflows/srt_view_model.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace subrook {

/// The correction options of the Correct SRT tab, as a batch applies them to every file.
struct CorrectionSettings {
    bool fixSyntax = true;
    bool useOffset = false;
    double timeOffset = 0.0;
    bool doFPSConversion = false;
    FrameRate sourceFPS = FrameRate::fps24;
    FrameRate targetFPS = FrameRate::fps25;
    DCIFormat dciFormat = DCIFormat::none;
    QCProfile profile = QCProfile::standard();

    /// The options `vm` would process its own file with.
    static CorrectionSettings of(const SRTViewModel& vm);
    void applyTo(SRTViewModel& vm) const;
};

/// State and actions of the window's batch: many SRT files corrected with one set of options,
/// each saved as NAME_corrected.srt beside its source or under a chosen folder (mirroring the
/// folders under the inputs' common root), never over an input, colliding names numbered
/// " (2)". An output of an earlier run under the same name is replaced (in one step, as every
/// save is), and not taken from a folder as an input: running a season again updates its outputs.
/// No view code.
///
/// Files are corrected on worker threads (one per core by default). Everything observable is
/// changed only on the thread that owns the object (the window's main thread): the workers hand
/// every change to `post`, which must run the call on that thread later and may be called from
/// any thread. Subscribers are therefore always told on the owner's thread.
class BatchViewModel {
public:
    enum class State { waiting, working, corrected, failed, cancelled };

    /// One file of the batch.
    struct Row {
        std::filesystem::path source;
        std::filesystem::path output; ///< the file written; empty unless corrected
        State state = State::waiting;
        /// Why it failed; for a corrected file, a note worth seeing (a fallback decoding).
        std::string reason;
        std::size_t entries = 0; ///< cues in the output
        /// The file's QC report, by output cue, as the tab shows it for one file.
        std::vector<SRTViewModel::ReportEntry> report;
    };

    enum class Field {
        rows,         // the whole list was replaced
        row,          // one row changed (see lastChangedRow())
        running,      // also covers isFinished()
        outputFolder, // where outputs go
        errorMessage, // a batch that could not start, named with the reason
    };

    /// Runs a call later on the owner's thread; callable from any thread.
    using Post = std::function<void(std::function<void()>)>;

    explicit BatchViewModel(Post post, SRTViewModel::Decoder decoder = {});
    /// Stops starting files and waits for those in flight, which write nothing more.
    ~BatchViewModel();
    BatchViewModel(const BatchViewModel&) = delete;
    BatchViewModel& operator=(const BatchViewModel&) = delete;

    Subscription subscribe(Observers<Field>::Callback callback) {
        return m_observers.subscribe(std::move(callback));
    }

    /// Lists the .srt files of `inputs` (files are taken as named, folders walked with their
    /// subfolders) as waiting rows. The walk runs off the owner's thread; the rows arrive with
    /// a `rows` notification. While a batch runs, only says so in `errorMessage`; false then.
    bool open(std::vector<std::filesystem::path> inputs);
    /// Corrects every listed file with `settings`. Ignored (false) while running or with no
    /// file listed.
    bool start(const CorrectionSettings& settings);
    /// Starts no further file; files in flight are not saved. Their rows and every waiting row
    /// end as cancelled.
    void cancel();

    const std::vector<Row>& rows() const { return m_rows; }
    std::size_t lastChangedRow() const { return m_lastChangedRow; }
    /// From open() until its rows are listed, and from start() until every file has ended.
    bool isRunning() const { return m_running; }
    /// Whether the listed files were run (all of them have ended).
    bool isFinished() const { return m_finished; }
    /// Rows that have ended (corrected, failed or cancelled).
    std::size_t endedCount() const;
    /// "240 files · 238 corrected · 2 failed · 1 873 warnings", with "· N cancelled" after the
    /// failures when there are any; counts the rows that have ended so far.
    std::string summary() const;
    const std::string& errorMessage() const { return m_errorMessage; }

    /// Where outputs go: nothing means beside each source.
    const std::optional<std::filesystem::path>& outputFolder() const { return m_outputFolder; }
    /// Ignored while running.
    void setOutputFolder(std::optional<std::filesystem::path> folder);
    /// Asks for the output folder; a cancel changes nothing.
    void chooseOutputFolder(FileDialogs& dialogs);

    /// The options of the last start(), which made the outputs listed; nothing before one.
    const std::optional<CorrectionSettings>& lastSettings() const { return m_lastSettings; }

    /// Files corrected at once; 0 means one per core.
    void setJobs(unsigned jobs) { m_jobs = jobs; }
    /// How files are read; for tests that must hold a file in flight.
    void setDecoder(SRTViewModel::Decoder decoder) { m_decoder = std::move(decoder); }

    /// "Waiting", "Working…", "Corrected", "Failed", "Cancelled".
    static std::string stateText(State state);
    /// What the row came to after its state: "42 cues · 3 warnings → NAME_corrected.srt",
    /// the reason of a failure, "Not saved" for a cancelled file, nothing otherwise.
    static std::string detailText(const Row& row);

private:
    struct Run;
    void finishRun(std::uint64_t generation, const std::string& error);
    void updateRow(std::uint64_t generation, std::size_t index, Row row);
    void setRunning(bool running);
    void setErrorMessage(std::string message);
    void join();

    Post m_post;
    SRTViewModel::Decoder m_decoder;
    Observers<Field> m_observers;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // what posted calls check first
    std::uint64_t m_generation = 0;                          // calls of an older run are dropped
    std::shared_ptr<Run> m_run;
    std::thread m_thread;

    std::vector<std::filesystem::path> m_inputs;
    std::vector<Row> m_rows;
    std::size_t m_lastChangedRow = 0;
    bool m_running = false;
    bool m_finished = false;
    std::string m_errorMessage;
    std::optional<std::filesystem::path> m_outputFolder;
    unsigned m_jobs = 0;
    std::optional<CorrectionSettings> m_lastSettings;
};

} // namespace subrook
