/*
 * Corrects a batch of SRT files on a worker thread and reports each row back to the owner through
 * post. open lists the dropped paths on a thread and posts the rows. start lists them again with
 * the output folder and corrects every file through an OrderedRunner, posting each row change.
 * Each open or start increments m_generation and makes a fresh Run, and posted callbacks check
 * that generation and the weak alive pointer, so callbacks from an older run or for a destroyed
 * model do nothing. A run must end, with m_running cleared, before another open or start is
 * accepted.
 */
#include "workflows/batch_view_model.h"

#include "workflows/batch_inputs.h"
#include "workflows/batch_summary.h"
#include "workflows/ordered_runner.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace subrook {

namespace fs = std::filesystem;
using Row = BatchViewModel::Row;
using State = BatchViewModel::State;

/// What the threads of one run share with the owner: only the request to stop.
struct BatchViewModel::Run {
    // Set by cancel and by the destructor. work reads it before each file and correctOne reads it
    // after processing, so a file that has been processed is not saved once the run is cancelled.
    std::atomic<bool> cancelled{false};
};

// Copies every setting a correction uses from the tab's view model; applyTo writes them into the
// fresh view model of each batch file before it loads.
CorrectionSettings CorrectionSettings::of(const SRTViewModel& vm) {
    CorrectionSettings settings;
    settings.fixSyntax = vm.fixSyntax();
    settings.useOffset = vm.useOffset();
    settings.timeOffset = vm.timeOffset();
    settings.doFPSConversion = vm.doFPSConversion();
    settings.sourceFPS = vm.sourceFPS();
    settings.targetFPS = vm.targetFPS();
    settings.dciFormat = vm.dciFormat();
    settings.profile = vm.profile();
    return settings;
}

void CorrectionSettings::applyTo(SRTViewModel& vm) const {
    vm.setFixSyntax(fixSyntax);
    vm.setUseOffset(useOffset);
    vm.setTimeOffset(timeOffset);
    vm.setDoFPSConversion(doFPSConversion);
    vm.setSourceFPS(sourceFPS);
    vm.setTargetFPS(targetFPS);
    vm.setDciFormat(dciFormat);
    vm.setProfile(profile);
}

namespace {

// The worker lambdas capture this copy by value, so a thread never reads m_inputs.
std::vector<std::string> asArguments(const std::vector<fs::path>& inputs) {
    std::vector<std::string> arguments;
    arguments.reserve(inputs.size());
    for (const fs::path& input : inputs) {
        arguments.push_back(input.string());
    }
    return arguments;
}

// Curly quotation marks around the bare file name, e.g. “Episode 01.srt”, for failure reasons.
std::string quotedName(const fs::path& file) {
    return "\u201C" + file.filename().string() + "\u201D";
}

// Loads, corrects and saves one file with the same workflow as the tab, so that a file gives
// the same output and the same messages in a batch as on its own.
Row correctOne(const BatchInput& input, const fs::path& output, const CorrectionSettings& settings,
               const SRTViewModel::Decoder& decoder, const std::atomic<bool>& cancelled) {
    Row row;
    row.source = input.source;
    // Marks the row failed with the reason and returns a copy, so each early exit is one line; the
    // row keeps its source.
    const auto fail = [&row](std::string reason) {
        row.state = State::failed;
        row.reason = std::move(reason);
        return row;
    };
    // A folder that could not be read has no file behind it: its error becomes the row's reason.
    if (!input.folderError.empty()) {
        return fail(input.folderError);
    }
    // A file named in a drop is taken whatever its kind; one that is not SRT fails here, in
    // its own row, and the others are still done.
    if (!SRTViewModel::acceptsDrop(row.source)) {
        return fail("Cannot open " + quotedName(row.source) +
                    ": only .srt files can be opened here.");
    }
    ScriptedFileDialogs dialogs;
    SRTViewModel vm(dialogs, decoder);
    settings.applyTo(vm);
    const SRTViewModel::Outcome loaded = vm.handleDrop(row.source);
    // needsHint means the encoding needs a language that only a single-file open can ask for.
    if (loaded == SRTViewModel::Outcome::needsHint) {
        return fail("The encoding of " + quotedName(row.source) +
                    " could not be detected: open it on its own to choose its language.");
    }
    // Both loaded outcomes go on; any other outcome fails with the error message, or the status
    // message when there is none.
    if (loaded != SRTViewModel::Outcome::loaded &&
        loaded != SRTViewModel::Outcome::loadedWithFallback) {
        return fail(vm.errorMessage().empty() ? vm.statusMessage() : vm.errorMessage());
    }
    // "is empty" says more than the "no subtitles" the run will answer for the same file.
    const std::string loadProblem = vm.errorMessage();
    if (vm.process() != SRTViewModel::Outcome::processed) {
        return fail(!loadProblem.empty() ? loadProblem : vm.errorMessage());
    }
    // Checked after processing and before saving, so a cancel that arrives mid-file writes nothing
    // for it; the row ends cancelled, not failed.
    if (cancelled) {
        row.state = State::cancelled;
        return row;
    }
    std::error_code ec;
    fs::create_directories(output.parent_path(), ec); // a failure shows in the save's message
    // The save dialog is answered with the claimed output path, so saveFile writes there without
    // asking.
    dialogs.queueAnswer(output);
    if (vm.saveFile() != SRTViewModel::Outcome::saved) {
        return fail(vm.errorMessage().empty() ? vm.statusMessage() : vm.errorMessage());
    }
    row.state = State::corrected;
    row.output = output;
    // entryCount and the report feed detailText and summary; the report's size is the warning
    // count.
    row.entries = vm.entryCount();
    row.report = vm.report();
    return row;
}

// Lists the inputs again (the output folder decides where each output goes), hands the rows to
// `listed`, then corrects every file on `jobs` threads, handing each change of a row to
// `deliver` from the thread that made it. Returns once every file has ended.
void runAll(const std::vector<std::string>& arguments, const std::optional<fs::path>& outputFolder,
            unsigned jobs, const CorrectionSettings& settings, const SRTViewModel::Decoder& decoder,
            const std::atomic<bool>& cancelled, const std::function<void(std::vector<Row>)>& listed,
            const std::function<void(std::size_t, Row)>& deliver) {
    // Plans again with recursion on and the chosen output folder, because the output folder
    // decides where each output goes; these rows replace the ones open listed.
    const BatchPlan plan = planBatch(arguments, InputKind::srt, true, outputFolder);
    std::vector<Row> rows(plan.inputs.size());
    for (std::size_t i = 0; i < plan.inputs.size(); ++i) {
        rows[i].source = plan.inputs.source(i);
    }
    listed(std::move(rows));

    // Protects every input before the runner claims any output, the order OutputNames needs for
    // its sorted ids.
    CorrectedOutputs outputs(plan.inputs);

    OrderedRunner<bool> runner;
    runner.count = plan.inputs.size();
    runner.jobs = jobs;
    // Claims run one at a time in input order, so a numbered name such as " (2)" always goes to
    // the same input; work then takes its path on its own thread.
    runner.start = [&](std::size_t i) { outputs.claim(i); };
    runner.work = [&](std::size_t i) {
        const fs::path output = outputs.take(i);
        const BatchInput input = plan.inputs[i];
        // Once cancelled, each input that reaches work is marked cancelled without being opened;
        // the take above still clears its claim.
        if (cancelled) {
            deliver(i, Row{input.source, {}, State::cancelled, {}, 0, {}});
            return true;
        }
        // The working row goes out first so the view shows progress during the long correctOne.
        deliver(i, Row{input.source, {}, State::working, {}, 0, {}});
        deliver(i, correctOne(input, output, settings, decoder, cancelled));
        return true;
    };
    // A file whose work throws gets a failed row with the message, and the other files go on.
    runner.failure = [&](std::size_t i, const std::string& message) {
        deliver(
            i,
            Row{plan.inputs.source(i), {}, State::failed, "Unexpected failure: " + message, 0, {}});
        return false;
    };
    // Rows reach the owner through deliver, so the runner's results are discarded.
    runner.emit = [](std::size_t, bool&&) {};
    runner.run();
}

} // namespace

BatchViewModel::BatchViewModel(Post post, SRTViewModel::Decoder decoder)
    : m_post(std::move(post)), m_decoder(std::move(decoder)) {}

BatchViewModel::~BatchViewModel() {
    // Cancelling first lets the running batch stop between files, so join does not wait for every
    // remaining file.
    if (m_run) {
        m_run->cancelled = true;
    }
    join();
}

void BatchViewModel::join() {
    // Every new thread is assigned only after this, since assigning to a joinable std::thread
    // terminates the program.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool BatchViewModel::open(std::vector<fs::path> inputs) {
    if (m_running) {
        setErrorMessage("A batch is running: cancel it or let it end before starting another.");
        return false;
    }
    join();
    // Callbacks of earlier runs carry the old number and are dropped.
    const std::uint64_t generation = ++m_generation;
    m_inputs = std::move(inputs);
    m_run = std::make_shared<Run>();
    m_rows.clear();
    m_finished = false;
    m_observers.notify(Field::rows);
    setErrorMessage({});
    setRunning(true);

    // Each posted callback checks this weak copy, so one that runs after the model is gone does
    // nothing.
    const std::weak_ptr<int> alive = m_alive;
    m_thread = std::thread(
        [this, alive, generation, post = m_post, run = m_run, arguments = asArguments(m_inputs)] {
            // Walking a season's folders on a network share takes a while: never on the owner's
            // thread.
            std::vector<Row> rows;
            std::string error;
            try {
                // No output folder here: only the sources are shown, and start plans again.
                const BatchPlan plan = planBatch(arguments, InputKind::srt, true, std::nullopt);
                rows.reserve(plan.inputs.size());
                for (const BatchInput& input : plan.inputs) {
                    Row row;
                    row.source = input.source;
                    if (!input.folderError.empty()) {
                        row.state = State::failed;
                        row.reason = input.folderError;
                    }
                    rows.push_back(std::move(row));
                }
            } catch (const std::exception& e) {
                // A failure while listing shows no rows and becomes the error message.
                rows.clear();
                error = std::string("The files could not be listed: ") + e.what();
            }
            post([this, alive, generation, run, error, rows = std::move(rows)]() mutable {
                // A newer open or start has taken over; it clears running itself.
                if (alive.expired() || generation != m_generation) {
                    return;
                }
                // A listing that arrives after a cancel is not shown, but running still clears.
                if (!run->cancelled) {
                    m_rows = std::move(rows);
                    m_observers.notify(Field::rows);
                    if (!error.empty()) {
                        setErrorMessage(error);
                    } else if (m_rows.empty()) {
                        setErrorMessage("No .srt files found in what was dropped.");
                    }
                }
                setRunning(false);
            });
        });
    return true;
}

bool BatchViewModel::start(const CorrectionSettings& settings) {
    // Needs listed rows and no run in progress.
    if (m_running || m_rows.empty()) {
        return false;
    }
    join();
    const std::uint64_t generation = ++m_generation;
    m_run = std::make_shared<Run>();
    m_lastSettings = settings;
    for (Row& row : m_rows) {
        // Each row starts again as waiting, keeping only its source, so a second start does not
        // show the first run's results.
        row = Row{row.source, {}, State::waiting, {}, 0, {}};
    }
    m_finished = false;
    m_observers.notify(Field::rows);
    setErrorMessage({});
    setRunning(true);

    // m_jobs of 0 means one thread per hardware thread, and at least one, since
    // hardware_concurrency may return 0.
    const unsigned jobs = m_jobs > 0 ? m_jobs : std::max(1U, std::thread::hardware_concurrency());
    const std::weak_ptr<int> alive = m_alive;
    m_thread = std::thread([this, alive, generation, jobs, settings, post = m_post, run = m_run,
                            decoder = m_decoder, outputFolder = m_outputFolder,
                            arguments = asArguments(m_inputs)] {
        const auto deliver = [&](std::size_t index, Row row) {
            post([this, alive, generation, index, row = std::move(row)]() mutable {
                // Only alive is checked here; updateRow drops rows from another generation itself.
                if (!alive.expired()) {
                    updateRow(generation, index, std::move(row));
                }
            });
        };
        const auto listed = [&](std::vector<Row> rows) {
            post([this, alive, generation, rows = std::move(rows)]() mutable {
                if (!alive.expired() && generation == m_generation) {
                    // Replaces the rows shown by open with runAll's own listing, whose indexes
                    // deliver uses.
                    m_rows = std::move(rows);
                    m_observers.notify(Field::rows);
                }
            });
        };
        std::string error;
        try {
            runAll(arguments, outputFolder, jobs, settings, decoder, run->cancelled, listed,
                   deliver);
        } catch (const std::exception& e) {
            // Files in flight have ended (the runner waits for them); the rest were not started.
            error = std::string("The batch stopped: ") + e.what();
        }
        // finishRun then ends every row still waiting or working and clears running.
        post([this, alive, generation, error] {
            if (!alive.expired()) {
                finishRun(generation, error);
            }
        });
    });
    return true;
}

void BatchViewModel::cancel() {
    // Only sets the flag; the worker stops taking files and finishRun ends the run.
    if (m_running && m_run) {
        m_run->cancelled = true;
    }
}

void BatchViewModel::updateRow(std::uint64_t generation, std::size_t index, Row row) {
    // The index check guards against rows replaced by a listing of another size.
    if (generation != m_generation || index >= m_rows.size()) {
        return;
    }
    m_rows[index] = std::move(row);
    // Field::row observers read m_lastChangedRow to learn which row changed.
    m_lastChangedRow = index;
    m_observers.notify(Field::row);
}

void BatchViewModel::finishRun(std::uint64_t generation, const std::string& error) {
    if (generation != m_generation) {
        return;
    }
    setErrorMessage(error);
    // Rows never reached, after a cancel or an exception, end as cancelled, so endedCount reaches
    // the total.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].state == State::waiting || m_rows[i].state == State::working) {
            updateRow(generation, i, Row{m_rows[i].source, {}, State::cancelled, {}, 0, {}});
        }
    }
    m_finished = true;
    setRunning(false);
}

void BatchViewModel::setRunning(bool running) {
    if (m_running != running) {
        m_running = running;
        m_observers.notify(Field::running);
    }
}

void BatchViewModel::setErrorMessage(std::string message) {
    if (m_errorMessage != message) {
        m_errorMessage = std::move(message);
        m_observers.notify(Field::errorMessage);
    }
}

void BatchViewModel::setOutputFolder(std::optional<fs::path> folder) {
    // The output folder is fixed while a run is on, since start captures its own copy.
    if (m_running || m_outputFolder == folder) {
        return;
    }
    m_outputFolder = std::move(folder);
    m_observers.notify(Field::outputFolder);
}

void BatchViewModel::chooseOutputFolder(FileDialogs& dialogs) {
    if (m_running) {
        return;
    }
    // A dialog that returns no folder leaves the choice unchanged.
    if (auto folder = dialogs.chooseFolder("Choose")) {
        setOutputFolder(std::move(folder));
    }
}

std::size_t BatchViewModel::endedCount() const {
    // Corrected, failed and cancelled rows count as ended.
    return static_cast<std::size_t>(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) {
        return r.state != State::waiting && r.state != State::working;
    }));
}

std::string BatchViewModel::summary() const {
    std::uintmax_t corrected = 0;
    std::uintmax_t failed = 0;
    std::uintmax_t cancelled = 0;
    std::uintmax_t warnings = 0;
    for (const Row& row : m_rows) {
        corrected += row.state == State::corrected ? 1 : 0;
        failed += row.state == State::failed ? 1 : 0;
        cancelled += row.state == State::cancelled ? 1 : 0;
        // Failed rows return before their report is set, so they add no warnings. Two corrected
        // rows with 3 and 2 warnings and one failed row give "3 files · 2 corrected · 1 failed · 5
        // warnings".
        warnings += row.report.size();
    }
    return correctionSummary(m_rows.size(), corrected, failed, warnings, cancelled);
}

std::string BatchViewModel::stateText(State state) {
    switch (state) {
    case State::waiting:
        return "Waiting";
    case State::working:
        return "Working\u2026";
    case State::corrected:
        return "Corrected";
    case State::failed:
        return "Failed";
    case State::cancelled:
        return "Cancelled";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

std::string BatchViewModel::detailText(const Row& row) {
    switch (row.state) {
    case State::corrected:
        // For example "120 cues · 1 warning → Episode 01_corrected.srt"; waiting and working rows
        // have no detail.
        return counted(row.entries, "cue", "cues") + " · " +
               counted(row.report.size(), "warning", "warnings") + " \u2192 " +
               row.output.filename().string();
    case State::failed:
        return row.reason;
    case State::cancelled:
        return "Not saved";
    case State::waiting:
    case State::working:
        break;
    }
    return {};
}

} // namespace subrook
