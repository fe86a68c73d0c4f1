/*
 * Runs the correct command. Standard input or a single file goes through runSingle; several inputs
 * or a folder go through runBatch. Each file is handled by a FileJob, which drives SRTViewModel
 * with ScriptedFileDialogs supplying the save destination and a Decoder that applies --encoding,
 * --language or the saved standard-input bytes. runCorrect builds the batch plan first, so
 * argument errors end the run before any file is corrected. runBatch spreads FileJobs over an
 * OrderedRunner and hands each FileResult to a callback that writes the status line, the streamed
 * report entry and the QC CSV rows.
 */
#include "cli/batch_support.h"
#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/report.h"
#include "cli/standard_input.h"
#include "encoding/encoding_loader.h"
#include "workflows/batch_inputs.h"
#include "workflows/file_dialogs.h"
#include "workflows/ordered_runner.h"
#include "workflows/srt_view_model.h"

#include <filesystem>
#include <ostream>
#include <sstream>

namespace subrook::cli {
namespace {

namespace fs = std::filesystem;
using Outcome = SRTViewModel::Outcome;

// Printed once, after the status lines, when any file could not be decoded without a language
// hint.
constexpr std::string_view kLanguageAdvice =
    "Name the language of the subtitles with --language GROUP, for example --language "
    "cyrillic.\n";
// The name the status line gives standard input.
constexpr std::string_view kStandardInputName = "standard input";

// Offset and frame-rate conversion are switched on only when their options are given; syntax
// cleaning is on unless noClean is set.
void applyOptions(const CorrectOptions& options, SRTViewModel& vm) {
    vm.setFixSyntax(!options.noClean);
    if (options.offset) {
        vm.setUseOffset(true);
        vm.setTimeOffset(*options.offset);
    }
    if (options.fps) {
        vm.setDoFPSConversion(true);
        vm.setSourceFPS(options.fps->first);
        vm.setTargetFPS(options.fps->second);
    }
    vm.setDciFormat(options.dci);
    vm.setProfile(options.profile);
}

// The encoding the loaded text was decoded from, for a report; null when none was decoded.
Json encodingJson(const SRTViewModel& vm) {
    return vm.inputEncoding().empty() ? Json(nullptr) : Json(vm.inputEncoding());
}

// Loads, corrects and saves one file; `destination` empty or "-" writes `out`. Every status the
// window would show goes to `status` as it changes.
struct FileJob {
    // Held by reference, so the options must outlive the job.
    const CorrectOptions& options;
    ScriptedFileDialogs dialogs;
    SRTViewModel vm;
    bool neededHint = false;
    bool readFailed = false;
    std::string fallbackStatus; // the warning of a fallback decoding
    std::string processStatus;

    // Options are applied once, before any load, so every step of run uses them.
    FileJob(const CorrectOptions& options, SRTViewModel::Decoder decoder)
        : options(options), vm(dialogs, std::move(decoder)) {
        applyOptions(options, vm);
    }

    bool run(const fs::path& input, const std::string& destination, std::ostream& out) {
        Outcome loaded = vm.handleDrop(input);
        // With --language, the detected result is replaced by a hinted reload in that group,
        // unless the file could not be read at all. Without it, a file that needs a hint stops
        // here and sets neededHint, so the caller can print the advice.
        if (options.language) {
            if (loaded != Outcome::readFailed) {
                vm.setSelectedLanguage(*options.language);
                loaded = vm.retryWithEncodingHint();
            }
        } else if (loaded == Outcome::needsHint) {
            neededHint = true;
            return false;
        }
        if (loaded != Outcome::loaded && loaded != Outcome::loadedWithFallback) {
            // Set only for a read failure, so the caller can tell an undecodable --encoding from
            // other failures.
            readFailed = loaded == Outcome::readFailed;
            return false;
        }
        if (loaded == Outcome::loadedWithFallback) {
            // Taken right after loading, before process() sets a new status message.
            fallbackStatus = vm.statusMessage();
        }
        if (vm.process() != Outcome::processed) {
            return false;
        }
        processStatus = vm.statusMessage();
        // "-" writes the corrected text to `out` and succeeds only while the stream is still good;
        // nothing is saved to disk.
        if (destination == "-") {
            out << vm.outputText() << std::flush;
            return static_cast<bool>(out);
        }
        // The destination reaches saveFile through the scripted dialogs' answer queue.
        dialogs.queueAnswer(fs::path(destination));
        return vm.saveFile() == Outcome::saved;
    }

    Json warningsJson() const {
        // Same shape as the warnings of a batch report entry.
        Json warnings = Json::array();
        for (const QCWarning& warning : vm.warnings()) {
            warnings.push_back({{"index", warning.index()},
                                {"message", warning.message()},
                                {"critical", warning.isCritical()}});
        }
        return warnings;
    }
};

// How a job decodes: by detection, or with exactly the encoding named by --encoding. For
// standard input (`file`), whatever the name, the bytes saved from it.
SRTViewModel::Decoder decoderFor(const CorrectOptions& options,
                                 const std::optional<fs::path>& file = std::nullopt) {
    SRTViewModel::Decoder decoder;
    // --encoding is captured by value, and an empty value means detection. A set `file` replaces
    // whatever path the view model passes, so standard input is read from its saved copy.
    decoder.automatic = [file, encoding = options.encoding](const fs::path& url) {
        const fs::path& source = file ? *file : url;
        return encoding.empty() ? EncodingLoader::load(source)
                                : EncodingLoader::load(source, encoding);
    };
    // The hinted decoder ignores --encoding and decodes by language group only.
    decoder.hinted = [file](const fs::path& url, LanguageGroup hint) {
        return EncodingLoader::load(file ? *file : url, hint);
    };
    return decoder;
}

int runSingle(const CorrectOptions& options, const std::string& input, Console& console) {
    std::optional<StandardInputFile> standardInput;
    SRTViewModel::Decoder decoder = decoderFor(options);
    fs::path source(input);
    // Standard input is saved first; the job then loads that copy while status lines call it
    // "standard input".
    if (input == "-") {
        standardInput.emplace(console.in);
        if (standardInput->error()) {
            console.err << "Error reading standard input: " << standardInput->error().message()
                        << '\n';
            return kFailed;
        }
        decoder = decoderFor(options, standardInput->path());
        source = kStandardInputName;
    }

    std::string destination = options.output;
    // Output names are checked only when both input and output are files, since a stream cannot
    // overwrite the input.
    if (input != "-" && destination != "-") {
        OutputNames names;
        names.protect(source);
        if (destination.empty()) {
            const fs::path folder =
                options.outputDir.empty() ? source.parent_path() : fs::path(options.outputDir);
            // Without -o, the proposed name goes beside the source or into -d, numbered when it is
            // taken.
            destination = names.claim(folder, SRTViewModel::proposedOutputName(source)).string();
        } else if (names.claim(fs::path(destination).parent_path(),
                               fs::path(destination).filename().string()) != destination) {
            // An -o that claim returns numbered is already taken, so the run is refused rather
            // than writing under another name.
            console.err << "subrook-cli: -o " << destination
                        << " is the input itself; it is never overwritten\n";
            return kBadArguments;
        }
    }

    FileJob job(options, std::move(decoder));
    // Every status change is echoed to standard error while the job runs.
    const Subscription status = job.vm.subscribe([&](SRTViewModel::Field field) {
        if (field == SRTViewModel::Field::statusMessage) {
            console.err << job.vm.statusMessage() << '\n' << std::flush;
        }
    });
    int result = job.run(source, destination, console.out) ? kDone : kFailed;
    if (job.neededHint) {
        console.err << kLanguageAdvice;
    }
    std::error_code ec;
    // Only an explicit --encoding with an input that exists adds this line, so a missing file
    // keeps just its status.
    if (job.readFailed && !options.encoding.empty() &&
        (standardInput || fs::is_regular_file(source, ec))) {
        console.err << "The file is not valid " << options.encoding
                    << ": it holds bytes that encoding does not define.\n";
    }

    if (!options.report.empty()) {
        Json report = newReport();
        report["status"] = job.vm.statusMessage();
        report["encoding"] = encodingJson(job.vm);
        report["entries"] = job.vm.entryCount();
        report["profile"] = job.vm.profile().name;
        report["warnings"] = job.warningsJson();
        // A failed report turns kDone into kFailed; a file failure stays as it was.
        if (!writeReport(options.report, report, console) && result == kDone) {
            result = kFailed;
        }
    }
    if (!options.qcCsv.empty()) {
        // The rows are written after the single file, through the same CSV writer a batch streams
        // with.
        StreamedCsv csv(options.qcCsv, console);
        for (const QCWarning& warning : job.vm.warnings()) {
            csv.addRow(source.string(), warning.index(), warning.message(), warning.isCritical());
        }
        if (!csv.finish(console) && result == kDone) {
            result = kFailed;
        }
    }
    return result;
}

// What one file of a batch came to; the corrected text itself is saved and gone.
struct FileResult {
    bool done = false;
    bool neededHint = false;
    std::string fallbackStatus; // the warning of a fallback decoding
    std::string processStatus;
    std::string line;   // the status line, after the file's name
    std::string status; // the workflow's last status
    Json encoding;      // the encoding the text was decoded from, or null
    std::size_t entries = 0;
    std::vector<QCWarning> warnings;
    std::string output; // the file written
};

FileResult correctInBatch(const CorrectOptions& options, const BatchInput& input,
                          const fs::path& output) {
    FileResult result;
    // An unreadable folder becomes a failed result carrying its message, and no job runs.
    if (!input.folderError.empty()) {
        result.line = result.status = input.folderError;
        return result;
    }
    // Each file gets its own FileJob and view model, so concurrent jobs share only the options.
    FileJob job(options, decoderFor(options));
    std::error_code ec;
    fs::create_directories(output.parent_path(), ec); // a failure shows in the save's status
    std::ostringstream unused;                        // a batch never writes standard output
    result.done = job.run(input.source, output.string(), unused);
    result.neededHint = job.neededHint;
    result.status = job.vm.statusMessage();
    result.encoding = encodingJson(job.vm);
    if (result.done) {
        // What the file came to and where it went; a fallback decoding stays in view.
        result.line = job.fallbackStatus.empty() ? std::string() : job.fallbackStatus + " · ";
        result.line += job.processStatus + " · " + result.status;
        result.entries = job.vm.entryCount();
        result.warnings = job.vm.warnings();
        result.output = output.string();
    } else {
        // On failure, the line is the workflow's last status alone.
        result.line = result.status;
    }
    return result;
}

int runBatch(const CorrectOptions& options, const BatchPlan& plan, Console& console) {
    CorrectedOutputs outputs(plan.inputs);

    ProgressLine progress(console, plan.inputs.size());
    // The profile name goes into the report's opening fields, before the files.
    StreamedReport report(options.report, console, {{"profile", options.profile.name}});
    StreamedCsv csv(options.qcCsv, console);
    std::uintmax_t corrected = 0;
    std::uintmax_t failed = 0;
    std::uintmax_t warnings = 0;
    bool anyNeededHint = false;

    OrderedRunner<FileResult> runner;
    runner.count = plan.inputs.size();
    // Zero or a negative --jobs falls back to defaultJobs().
    runner.jobs = options.jobs > 0 ? options.jobs : defaultJobs();
    runner.start = [&](std::size_t i) { outputs.claim(i); };
    runner.work = [&](std::size_t i) {
        const std::string output = outputs.take(i).string();
        return correctInBatch(options, plan.inputs[i], output);
    };
    // A job that failed with a message becomes a failed FileResult carrying that message.
    runner.failure = [](std::size_t, const std::string& message) {
        FileResult result;
        result.line = result.status = "subrook-cli: " + message;
        return result;
    };
    runner.progress = [&](std::size_t finished, std::size_t i) {
        progress.show(finished, plan.inputs.source(i));
    };
    runner.emit = [&](std::size_t i, FileResult&& result) {
        const std::string name(plan.inputs.source(i));
        // The progress line is cleared before each status line, so the two never share a row.
        progress.clear();
        console.err << name << ": " << result.line << '\n' << std::flush;
        (result.done ? corrected : failed) += 1;
        warnings += result.warnings.size();
        anyNeededHint = anyNeededHint || result.neededHint;
        for (const QCWarning& warning : result.warnings) {
            csv.addRow(name, warning.index(), warning.message(), warning.isCritical());
        }
        if (report.active()) {
            // "output" is null for a failed file; the warnings list matches the single-file
            // report.
            Json entry = {{"input", name},
                          {"output", result.done ? Json(result.output) : Json()},
                          {"done", result.done},
                          {"status", result.status},
                          {"encoding", result.encoding},
                          {"entries", result.entries},
                          {"warnings", Json::array()}};
            for (const QCWarning& warning : result.warnings) {
                entry["warnings"].push_back({{"index", warning.index()},
                                             {"message", warning.message()},
                                             {"critical", warning.isCritical()}});
            }
            report.add(entry);
        }
    };
    runner.run();
    // Cleared again in case progress drew the line after the last status line.
    progress.clear();

    if (anyNeededHint) {
        console.err << kLanguageAdvice;
    }
    console.err << correctionSummary(plan.inputs.size(), corrected, failed, warnings) << '\n'
                << std::flush;
    const Json totals = {{"files", plan.inputs.size()},
                         {"corrected", corrected},
                         {"failed", failed},
                         {"warnings", warnings}};
    // Both are finished even when one fails, so each failure is reported.
    const bool reportWritten = report.finish(totals, console);
    const bool csvWritten = csv.finish(console);
    // Any failed file, or a report or CSV that could not be put in place, fails the run.
    return failed == 0 && reportWritten && csvWritten ? kDone : kFailed;
}

} // namespace

int runCorrect(const CorrectOptions& options, Console& console) {
    // Only a lone "-" reads standard input; a "-" among other inputs is planned as a file path.
    if (options.inputs == std::vector<std::string>{"-"}) {
        return runSingle(options, "-", console);
    }
    const std::optional<fs::path> outputDir =
        options.outputDir.empty() ? std::nullopt : std::optional(fs::path(options.outputDir));
    // The plan is built first, so a folder given without -r is refused before any file is read.
    const BatchPlan plan = planBatch(options.inputs, InputKind::srt, options.recursive, outputDir);
    if (!plan.argumentError.empty()) {
        console.err << "subrook-cli: " << plan.argumentError << '\n';
        return kBadArguments;
    }
    std::error_code ec;
    // A single argument that is not a folder runs alone, even when it does not exist, so it fails
    // with its own message and may take -o.
    const bool single = options.inputs.size() == 1 && !fs::is_directory(options.inputs[0], ec);
    if (single) {
        return runSingle(options, options.inputs[0], console);
    }
    if (!options.output.empty()) {
        console.err << "subrook-cli: -o takes one input file; use -d DIR for several\n";
        return kBadArguments;
    }
    // Folders with no .srt file leave nothing to do, which counts as a failure rather than bad
    // arguments.
    if (plan.inputs.empty()) {
        console.err << "subrook-cli: no .srt files found\n";
        return kFailed;
    }
    return runBatch(options, plan, console);
}

} // namespace subrook::cli
