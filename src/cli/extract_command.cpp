/*
 * Runs the extract command, which turns FCPXML exports into SRT files. One input (a file, a
 * bundle, or "-" for standard input) goes through runSingle, which loads it into an
 * FCPXMLViewModel and then either lists its projects or saves them all into the chosen folder.
 * Several inputs go through runBatch: OrderedRunner loads the documents in parallel in work, and
 * emit lists or saves each one with its index, sharing the folder name sets, counters and report.
 * Status lines go to standard error and listings to standard output. An optional JSON report
 * records level, dropped captions and projects for each input.
 */
#include "cli/batch_support.h"
#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/report.h"
#include "cli/standard_input.h"
#include "workflows/batch_inputs.h"
#include "workflows/fcpxml_view_model.h"
#include "workflows/file_dialogs.h"
#include "workflows/ordered_runner.h"

#include <filesystem>
#include <map>
#include <memory>
#include <ostream>

namespace subrook::cli {
namespace {

namespace fs = std::filesystem;
using Outcome = FCPXMLViewModel::Outcome;

// One line per project for --list; a tab or line break in a name would split its line.
std::string listField(std::string text) {
    // Only tab, line feed and carriage return are replaced, each by one space, so "A\tB" becomes
    // "A B"; every other character stays as it was.
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

// A loaded document: the workflow with its panels, handed from the thread that parsed it to the
// one that saves it.
struct Document {
    // vm is built from *dialogs, so dialogs must be declared first to be constructed first; the
    // heap objects keep one address however often the Document itself is moved.
    std::unique_ptr<ScriptedFileDialogs> dialogs = std::make_unique<ScriptedFileDialogs>();
    std::unique_ptr<FCPXMLViewModel> vm = std::make_unique<FCPXMLViewModel>(*dialogs);
    // Stays noProjects when the input is a folder error or a runner failure, because handleDrop is
    // never called then.
    Outcome loaded = Outcome::noProjects;
    std::string failure; // a folder that could not be read, or an unexpected failure
};

// names[i] is paired with vm.projects()[i], so names must be no longer than the project list; an
// empty names gives an empty array, as for a document that never loaded; a missing language or
// caption set becomes JSON null.
Json projectsJson(const FCPXMLViewModel& vm, const std::vector<std::string>& names) {
    Json projects = Json::array();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const FCPProject& project = vm.projects()[i];
        projects.push_back({{"name", project.name},
                            {"fps", project.fps},
                            {"language", project.language ? Json(*project.language) : Json()},
                            {"captionSet", project.captionSet ? Json(*project.captionSet) : Json()},
                            {"cues", project.subtitles.size()},
                            {"file", names[i]}});
    }
    return projects;
}

void listProjects(const FCPXMLViewModel& vm, const std::vector<std::string>& names,
                  const std::string& prefix, std::ostream& out) {
    // One tab-separated line per file name: name, frame rate, cue count, file name; batch mode
    // passes the input name plus a tab as prefix.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const FCPProject& project = vm.projects()[i];
        out << prefix << listField(project.name) << '\t' << project.fps << '\t'
            << project.subtitles.size() << '\t' << listField(names[i]) << '\n';
    }
    // Flushed so the listing is on standard output before the next status line reaches standard
    // error.
    out << std::flush;
}

int runSingle(const ExtractOptions& options, Console& console) {
    // Declared at function scope so the object whose path() becomes source outlives the load, the
    // save and the report.
    std::optional<StandardInputFile> standardInput;
    fs::path source(options.inputs[0]);
    if (source == "-") {
        standardInput.emplace(console.in);
        if (standardInput->error()) {
            console.err << "Error reading standard input: " << standardInput->error().message()
                        << '\n';
            return kFailed;
        }
        source = standardInput->path();
    }

    ScriptedFileDialogs dialogs;
    FCPXMLViewModel vm(dialogs);
    // Each change of the status message is printed to standard error at once; the returned
    // Subscription is held for the whole function.
    const Subscription status = vm.subscribe([&](FCPXMLViewModel::Field field) {
        if (field == FCPXMLViewModel::Field::statusMessage) {
            console.err << vm.statusMessage() << '\n' << std::flush;
        }
    });

    // Wrapped in a lambda so every early return still reaches the report code below.
    const auto job = [&]() -> int {
        if (vm.handleDrop(source) != Outcome::loaded) {
            return kFailed; // nothing captioned, or an export level the workflow refuses
        }
        if (options.list) {
            // saveAllFileNames works out the names a save would use, so --list shows them without
            // writing anything.
            listProjects(vm, FCPXMLViewModel::saveAllFileNames(vm.projects()), "", console.out);
            return console.out ? kDone : kFailed;
        }
        // Must be queued before saveAll, which takes the folder as its dialog answer; a relative
        // "out/../subs" becomes the absolute, normalized path of "subs" under the current
        // directory.
        dialogs.queueAnswer(fs::absolute(options.dir).lexically_normal());
        return vm.saveAll() == Outcome::saved ? kDone : kFailed;
    };
    int result = job();

    // The report is written even when the job failed; a failed write turns kDone into kFailed,
    // while a failed job stays kFailed either way.
    if (!options.report.empty()) {
        const auto& level = vm.detectedLevel();
        Json report = newReport();
        report["status"] = vm.statusMessage();
        report["level"] = level ? Json(*level) : Json();
        report["droppedCaptions"] = vm.droppedCaptions();
        report["projects"] = projectsJson(vm, FCPXMLViewModel::saveAllFileNames(vm.projects()));
        if (!writeReport(options.report, report, console) && result == kDone) {
            result = kFailed;
        }
    }
    return result;
}

int runBatch(const ExtractOptions& options, const BatchPlan& plan, Console& console) {
    ProgressLine progress(console, plan.inputs.size());
    StreamedReport report(options.report, console);
    // Names given so far in each output folder (by its absolute path): documents that share
    // a folder and a project name must not overwrite each other's files.
    std::map<fs::path, std::set<std::string>> takenNames;
    std::uintmax_t extracted = 0;
    std::uintmax_t failed = 0;
    std::uintmax_t projects = 0;

    // Loading happens in work and saving in emit; Document carries the loaded view model from one
    // to the other.
    OrderedRunner<Document> runner;
    runner.count = plan.inputs.size();
    runner.jobs = options.jobs > 0 ? options.jobs : defaultJobs();
    // Only loads: an input whose folder could not be read keeps that error as its failure and is
    // never passed to handleDrop.
    runner.work = [&](std::size_t i) {
        Document document;
        const BatchInput input = plan.inputs[i];
        if (!input.folderError.empty()) {
            document.failure = input.folderError;
        } else {
            document.loaded = document.vm->handleDrop(input.source);
        }
        return document;
    };
    // Turns a message from the runner into a Document holding only a failure, so emit reports it
    // like a folder error.
    runner.failure = [](std::size_t, const std::string& message) {
        Document document;
        document.failure = "subrook-cli: " + message;
        return document;
    };
    runner.progress = [&](std::size_t finished, std::size_t i) {
        progress.show(finished, plan.inputs.source(i));
    };
    runner.emit = [&](std::size_t i, Document&& document) {
        const BatchInput input = plan.inputs[i];
        const std::string& name = input.source;
        FCPXMLViewModel& vm = *document.vm;
        std::string line = document.failure.empty() ? vm.statusMessage() : document.failure;
        bool done = false;
        std::vector<std::string> names;
        if (document.failure.empty() && document.loaded == Outcome::loaded) {
            // Normalized as in runSingle, so "out" and "./out/" key the same entry of takenNames.
            const fs::path folder = fs::absolute(input.outputFolder).lexically_normal();
            std::set<std::string>& taken = takenNames[folder];
            if (options.list) {
                // Listing reserves its names in taken itself, so later documents for the same
                // folder are shown the names they would get even though nothing is written.
                names = FCPXMLViewModel::saveAllFileNames(vm.projects(), &taken);
                progress.clear();
                listProjects(vm, names, listField(name) + '\t', console.out);
                done = static_cast<bool>(console.out);
            } else {
                // The names are worked out on a copy, so taken is changed only by saveAll; two
                // documents that both hold a project named the same and share a folder thus get
                // different file names.
                std::set<std::string> before = taken;
                names = FCPXMLViewModel::saveAllFileNames(vm.projects(), &before);
                std::error_code ec;
                // The error code is dropped on purpose: if the folder is missing, the save fails
                // and its status says why.
                fs::create_directories(folder, ec); // a failure shows in the save's status
                document.dialogs->queueAnswer(folder);
                done = vm.saveAll(&taken) == Outcome::saved;
                line += " · " + vm.statusMessage();
            }
            // Counted in list and save modes alike, but only for documents that loaded.
            projects += static_cast<std::uintmax_t>(vm.captionedProjects());
        }
        progress.clear();
        console.err << name << ": " << line << '\n' << std::flush;
        (done ? extracted : failed) += 1;
        const auto& level = vm.detectedLevel();
        // The report status is the failure or the latest status only, while the console line in
        // save mode joins the load and save statuses with " · ".
        report.add({{"input", name},
                    {"done", done},
                    {"status", document.failure.empty() ? vm.statusMessage() : document.failure},
                    {"level", level ? Json(*level) : Json()},
                    {"droppedCaptions", vm.droppedCaptions()},
                    {"projects", projectsJson(vm, names)}});
    };
    runner.run();
    progress.clear();

    console.err << counted(plan.inputs.size(), "file", "files") << " · " << groupedNumber(extracted)
                << " extracted · " << groupedNumber(failed) << " failed · "
                << counted(projects, "project", "projects") << '\n'
                << std::flush;
    const Json totals = {{"files", plan.inputs.size()},
                         {"extracted", extracted},
                         {"failed", failed},
                         {"projects", projects}};
    const bool reportWritten = report.finish(totals, console);
    // One failed input, or a report that could not be written, makes the whole batch kFailed.
    return failed == 0 && reportWritten ? kDone : kFailed;
}

} // namespace

int runExtract(const ExtractOptions& options, Console& console) {
    // Standard input skips planning, since "-" names no file or folder.
    if (options.inputs == std::vector<std::string>{"-"}) {
        return runSingle(options, console);
    }
    const BatchPlan plan =
        planBatch(options.inputs, InputKind::fcpxml, options.recursive, fs::path(options.dir));
    if (!plan.argumentError.empty()) {
        console.err << "subrook-cli: " << plan.argumentError << '\n';
        return kBadArguments;
    }
    std::error_code ec;
    const fs::path first(options.inputs[0]);
    // One input runs alone unless it is a plain folder; a path is_directory cannot check gives
    // false, so a missing file also goes to runSingle, where handleDrop reports it; a .fcpxmld
    // bundle is a folder but counts as one document.
    const bool single = options.inputs.size() == 1 &&
                        (!fs::is_directory(first, ec) || isInputDocument(first, InputKind::fcpxml));
    if (single) {
        return runSingle(options, console);
    }
    if (plan.inputs.empty()) {
        console.err << "subrook-cli: no .fcpxml files or .fcpxmld bundles found\n";
        return kFailed;
    }
    return runBatch(options, plan, console);
}

} // namespace subrook::cli
