/*
 * Declares every option of the correct and extract commands with CLI11, checks the combinations
 * CLI11 cannot express, and turns the accepted texts into typed CorrectOptions or ExtractOptions.
 * parseFps, parseDci and parseLanguage do the text conversions, and both the validators and the
 * final conversion call them, so any text that passes a check also converts. Help, version and
 * argument errors end as an int exit status instead of options.
 */
#include "cli/options.h"

#include "cli/cli.h"
#include "core/text.h"
#include "engine/qc_profile_file.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <thread>

namespace subrook::cli {
namespace {

// The names the code gives the groups; scripts may prefer them to display names with spaces.
constexpr std::array<std::pair<std::string_view, LanguageGroup::Case>, 12> kLanguageCaseNames{{
    {"western", LanguageGroup::western},
    {"central", LanguageGroup::central},
    {"cyrillic", LanguageGroup::cyrillic},
    {"greek", LanguageGroup::greek},
    {"turkish", LanguageGroup::turkish},
    {"hebrew", LanguageGroup::hebrew},
    {"arabic", LanguageGroup::arabic},
    {"baltic", LanguageGroup::baltic},
    {"japanese", LanguageGroup::japanese},
    {"korean", LanguageGroup::korean},
    {"chineseS", LanguageGroup::chineseS},
    {"chineseT", LanguageGroup::chineseT},
}};

// Matched without regard to ASCII case by parseDci; these four names are the only accepted texts.
constexpr std::array<std::pair<std::string_view, DCIFormat::Case>, 4> kDciNames{{
    {"none", DCIFormat::none},
    {"full", DCIFormat::full},
    {"flat", DCIFormat::flat},
    {"scope", DCIFormat::scope},
}};

// Builds the choice list for the --language error: each case name followed by its display name in
// quotes, joined with ", ".
std::string languageChoices() {
    std::string text;
    for (const auto& [name, group] : kLanguageCaseNames) {
        text += (text.empty() ? "" : ", ") + std::string(name) + " (\"" +
                std::string(LanguageGroup(group).rawValue()) + "\")";
    }
    return text;
}

// The raw values of every frame rate in allCases order, joined with ", ", for the --fps error
// text.
std::string fpsChoices() {
    std::string text;
    for (FrameRate rate : FrameRate::allCases()) {
        text += (text.empty() ? "" : ", ") + std::string(rate.rawValue());
    }
    return text;
}

// A check for CLI11 from a function that answers an error text (empty: fine).
template <typename F> CLI::Validator check(F&& describeError, const char* name) {
    return CLI::Validator(std::forward<F>(describeError), "", name);
}

// Shared by both commands; CLI::PositiveNumber keeps -j 0 from being given, so 0 can only mean the
// default of one job per core.
void addBatchOptions(CLI::App& command, bool& recursive, unsigned& jobs, const char* taken) {
    command.add_flag("-r,--recursive", recursive,
                     std::string("Walk folders given as inputs, taking their ") + taken + " files");
    command
        .add_option("-j,--jobs", jobs,
                    "Files to work on at once (default: one per core, " +
                        std::to_string(defaultJobs()) + " here)")
        ->type_name("N")
        ->check(CLI::PositiveNumber);
}

// "-" must be the whole input list; "- -" is rejected too, since the size check sees two inputs.
void checkStandardInput(const std::vector<std::string>& inputs) {
    if (inputs.size() > 1 && std::find(inputs.begin(), inputs.end(), "-") != inputs.end()) {
        throw CLI::ValidationError("- (standard input) must be the only input");
    }
}

// Runs after CLI11 has parsed, for combinations single options cannot check.
void checkCorrect(const CorrectOptions& correct) {
    checkStandardInput(correct.inputs);
    const bool fromStandardInput = correct.inputs == std::vector<std::string>{"-"};
    if (fromStandardInput && correct.output.empty()) {
        throw CLI::ValidationError(
            "standard input needs -o FILE, or -o - to write standard output");
    }
    if (!correct.output.empty() && !correct.outputDir.empty()) {
        throw CLI::ValidationError("-o and -d cannot be used together");
    }
    if (!correct.output.empty() && correct.inputs.size() > 1) {
        throw CLI::ValidationError("-o takes one input; use -d DIR for several");
    }
    // Only one output may use standard output: first remembers the earliest "-" in this order, so
    // "-o - --qc-csv -" fails with "-o - and --qc-csv - cannot both use standard output".
    const std::pair<const std::string&, const char*> outputs[] = {
        {correct.output, "-o -"}, {correct.report, "--report -"}, {correct.qcCsv, "--qc-csv -"}};
    const char* first = nullptr;
    for (const auto& [value, name] : outputs) {
        if (value == "-" && first != nullptr) {
            throw CLI::ValidationError(std::string(first) + " and " + name +
                                       " cannot both use standard output");
        }
        if (value == "-") {
            first = name;
        }
    }
}

} // namespace

unsigned defaultJobs() {
    // hardware_concurrency may answer 0 when the core count is unknown; the max makes that 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

std::optional<LanguageGroup> parseLanguage(std::string_view text) {
    // Display names are tried first, then the case names of kLanguageCaseNames, both ignoring
    // ASCII case.
    for (LanguageGroup group : LanguageGroup::allCases()) {
        if (equalsIgnoringAsciiCase(text, group.rawValue())) {
            return group;
        }
    }
    for (const auto& [name, group] : kLanguageCaseNames) {
        if (equalsIgnoringAsciiCase(text, name)) {
            return LanguageGroup(group);
        }
    }
    return std::nullopt;
}

std::optional<std::pair<FrameRate, FrameRate>> parseFps(std::string_view text) {
    // Split at the first colon: "23.976:25" gives the pair, "25" without a colon gives nullopt,
    // and either side that is not a raw frame rate value fails the whole text.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const auto source = FrameRate::fromRawValue(text.substr(0, colon));
    const auto target = FrameRate::fromRawValue(text.substr(colon + 1));
    if (!source || !target) {
        return std::nullopt;
    }
    return std::pair{*source, *target};
}

std::optional<DCIFormat> parseDci(std::string_view text) {
    for (const auto& [name, format] : kDciNames) {
        if (equalsIgnoringAsciiCase(text, name)) {
            return DCIFormat(format);
        }
    }
    return std::nullopt;
}

ParsedCommand parseArguments(const std::vector<std::string>& args, Console& console) {
    CLI::App app{"Corrects SRT subtitles and extracts captions from FCPXML event exports.",
                 "subrook-cli"};
    app.set_version_flag("--version", std::string("subrook-cli ") + SUBROOK_VERSION);
    app.footer("Examples:\n"
               "  subrook-cli correct Film.srt --fps 23.976:25 --dci flat --report -\n"
               "  subrook-cli correct Film.srt --language cyrillic -o Film_fixed.srt\n"
               "  subrook-cli correct Film.srt --profile dcp --dci flat --report report.json\n"
               "  subrook-cli extract Cut.fcpxml -d Subtitles\n"
               "Status lines go to standard error. Exit status: 0 done, 1 the job could not be "
               "done,\n2 bad arguments.");
    // Exactly one of correct or extract must be given.
    app.require_subcommand(1);

    CorrectOptions correct;
    std::string fps;
    // Defaults to "none", so the conversion at the end always has a text that parseDci accepts.
    std::string dci = "none";
    std::string language;
    std::string profile;
    CLI::App* correctCmd = app.add_subcommand(
        "correct", "Correct SRT files and save them (default: NAME_corrected.srt beside each).");
    correctCmd
        ->add_option("inputs", correct.inputs,
                     "SRT files, folders (with -r), or - for standard input (with -o)")
        ->required();
    addBatchOptions(*correctCmd, correct.recursive, correct.jobs, ".srt");
    correctCmd->add_option("-o,--output", correct.output,
                           "Where to save the corrected SRT of one input; - writes it to "
                           "standard output");
    correctCmd
        ->add_option("-d,--dir", correct.outputDir,
                     "Folder to save into, mirroring the folders under the inputs' common root")
        ->type_name("DIR")
        ->check(CLI::ExistingDirectory);
    correctCmd->add_flag("--no-clean", correct.noClean,
                         "Leave syntax and timing as they are (no cleaning, no timing repair)");
    correctCmd
        ->add_option("--offset", correct.offset, "Shift every time by SECONDS (negative: earlier)")
        ->type_name("SECONDS")
        ->check(check(
            [](std::string& text) {
                // Text that is no number at all is left to the conversion, which says so.
                char* end = nullptr;
                const double value = std::strtod(text.c_str(), &end);
                // A number must use up the whole text; "inf", "nan" and an overflowing "1e999" are
                // numbers strtod turns into non-finite values and are rejected here, while "12s"
                // is not used up and is left to the conversion.
                const bool number = !text.empty() && end == text.c_str() + text.size();
                return !number || std::isfinite(value)
                           ? std::string()
                           : "offset must be a finite number of seconds (got \"" + text + "\")";
            },
            "finite"));
    correctCmd->add_option("--fps", fps, "Convert times from frame rate SOURCE to TARGET")
        ->type_name("SOURCE:TARGET")
        ->check(check(
            [](std::string& text) {
                // The same parser as the final conversion, so a text accepted here always yields a
                // value there.
                return parseFps(text) ? std::string()
                                      : "expected SOURCE:TARGET, each one of " + fpsChoices() +
                                            " (got \"" + text + "\")";
            },
            "frame rates"));
    correctCmd
        ->add_option("--dci", dci,
                     "Reflow to a DCI characters-per-line limit: none, full (52), flat (42), "
                     "scope (48)")
        ->type_name("none|full|flat|scope")
        ->check(check(
            [](std::string& text) {
                return parseDci(text) ? std::string()
                                      : "expected none, full, flat or scope (got \"" + text + "\")";
            },
            "DCI format"));
    correctCmd
        ->add_option("--language", language,
                     "Decode with the encodings of this language group instead of detecting")
        ->type_name("GROUP")
        ->check(check(
            [](std::string& text) {
                return parseLanguage(text)
                           ? std::string()
                           : "unknown language group \"" + text + "\"; one of " + languageChoices();
            },
            "language group"));
    // No validator: the profile is resolved after parsing, once the command is known to be
    // correct.
    correctCmd
        ->add_option("--profile", profile,
                     "Check and correct to a QC profile: standard (default), dcp, streaming, one "
                     "of your own in ~/.config/subrook/profiles, or a FILE.json")
        ->type_name("NAME|FILE.json");
    correctCmd
        ->add_option("--report", correct.report,
                     "Write a JSON report to FILE; - writes it to standard output")
        ->type_name("FILE.json|-");
    correctCmd
        ->add_option("--qc-csv", correct.qcCsv,
                     "Write every warning as a row of a CSV file for a spreadsheet; - writes it "
                     "to standard output")
        ->type_name("FILE.csv|-");

    ExtractOptions extract;
    CLI::App* extractCmd = app.add_subcommand(
        "extract", "Save every captioned project of FCPXML event exports as SRT files.");
    extractCmd
        ->add_option("inputs", extract.inputs,
                     ".fcpxml files, .fcpxmld bundles, folders (with -r), or - for standard input")
        ->required();
    addBatchOptions(*extractCmd, extract.recursive, extract.jobs, ".fcpxml and .fcpxmld");
    extractCmd
        ->add_option("-d,--dir", extract.dir,
                     "Folder to write the SRT files into (default: the current one), mirroring "
                     "the folders under the inputs' common root")
        ->type_name("DIR")
        ->check(CLI::ExistingDirectory);
    extractCmd->add_flag("--list", extract.list,
                         "Print name, frame rate, cue count and file name of each project; "
                         "write nothing");
    extractCmd
        ->add_option("--report", extract.report,
                     "Write a JSON report to FILE; - writes it to standard output")
        ->type_name("FILE.json|-");

    // The pointers point into args, which outlives the parse and is not changed while they are in
    // use.
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    try {
        // CLI11 would only say that a command is missing; name the word it did not know.
        if (args.size() > 1 && !args[1].starts_with('-') && args[1] != correctCmd->get_name() &&
            args[1] != extractCmd->get_name()) {
            // A first word such as "corect" is named in the error; words starting with '-', such
            // as --help or --version, are left to CLI11.
            throw CLI::ValidationError("unknown command \"" + args[1] +
                                       "\"; use correct or extract");
        }
        app.parse(static_cast<int>(argv.size()), argv.data());
        if (correctCmd->parsed()) {
            checkCorrect(correct);
        }
        // Only a given --profile is read, resolved against the user's profile folder; a failure
        // becomes a ValidationError and so exit status kBadArguments.
        if (correctCmd->parsed() && !profile.empty()) {
            ProfileReadResult read = QCProfileFile::resolve(profile, QCProfileFile::userFolder());
            if (!read.profile) {
                throw CLI::ValidationError("--profile: " + read.error);
            }
            correct.profile = std::move(*read.profile);
        }
        if (extractCmd->parsed()) {
            checkStandardInput(extract.inputs);
            // --list prints to standard output, so a report there as well would mix the two.
            if (extract.list && extract.report == "-") {
                throw CLI::ValidationError("--list and --report - cannot both use standard output");
            }
        }
    } catch (const CLI::Success& e) {
        // Help and version text are written and CLI11's status for them is returned.
        return app.exit(e, console.out, console.err); // --help, --version
    } catch (const CLI::ParseError& e) {
        // The message is written, but the status returned is always kBadArguments, whatever
        // CLI11's own exit code is.
        app.exit(e, console.out, console.err);
        return kBadArguments;
    }

    if (extractCmd->parsed()) {
        // Extract options need no conversion and are returned as given.
        return extract;
    }
    // The checks above have accepted these texts.
    correct.fps = fps.empty() ? std::nullopt : parseFps(fps);
    // The "none" default or a validated text, so parseDci always answers a value here.
    correct.dci = *parseDci(dci);
    // No --language means nullopt, leaving the encoding to be detected.
    correct.language = language.empty() ? std::nullopt : parseLanguage(language);
    return correct;
}

} // namespace subrook::cli
