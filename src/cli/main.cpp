// subrook-cli: the two jobs of the window, scriptable. It drives the same workflow objects with
// scripted panels, so every status line it prints is the one the window would show.

#include "core/text.h"
#include "version.h"
#include "workflows/fcpxml_view_model.h"
#include "workflows/file_dialogs.h"
#include "workflows/safe_file_writer.h"
#include "workflows/srt_view_model.h"

#include <CLI/CLI.hpp>
#include <array>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

using namespace subrook;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;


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

std::optional<LanguageGroup> parseLanguage(std::string_view text) {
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

std::string languageChoices() {
    std::string text;
    for (const auto& [name, group] : kLanguageCaseNames) {
        text += (text.empty() ? "" : ", ") + std::string(name) + " (\"" +
                std::string(LanguageGroup(group).rawValue()) + "\")";
    }
    return text;
}

std::optional<std::pair<FrameRate, FrameRate>> parseFps(std::string_view text) {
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

std::string fpsChoices() {
    std::string text;
    for (FrameRate rate : FrameRate::allCases()) {
        text += (text.empty() ? "" : ", ") + std::string(rate.rawValue());
    }
    return text;
}

constexpr std::array<std::pair<std::string_view, DCIFormat::Case>, 4> kDciNames{{
    {"none", DCIFormat::none},
    {"full", DCIFormat::full},
    {"flat", DCIFormat::flat},
    {"scope", DCIFormat::scope},
}};

std::optional<DCIFormat> parseDci(std::string_view text) {
    for (const auto& [name, format] : kDciNames) {
        if (equalsIgnoringAsciiCase(text, name)) {
            return DCIFormat(format);
        }
    }
    return std::nullopt;
}

void printStatus(const std::string& status) {
    std::cerr << status << '\n' << std::flush;
}

// Writes the JSON report to a file (replaced in one step) or, for "-", to standard output.
bool writeReport(const std::string& destination, const Json& report) {
    const std::string text = report.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    if (destination == "-") {
        std::cout << text << std::flush;
        return static_cast<bool>(std::cout);
    }
    if (const std::error_code error = SafeFileWriter::write(destination, text)) {
        std::cerr << "Report error: " << SafeFileWriter::describe(error) << '\n';
        return false;
    }
    return true;
}

struct CorrectArgs {
    std::string input;
    std::string output;
    bool noClean = false;
    std::optional<double> offset;
    std::string fps;
    std::string dci = "none";
    std::string language;
    std::string report;
};

int runCorrect(const CorrectArgs& args) {
    ScriptedFileDialogs dialogs;
    SRTViewModel vm(dialogs);
    vm.setFixSyntax(!args.noClean);
    if (args.offset) {
        vm.setUseOffset(true);
        vm.setTimeOffset(*args.offset);
    }
    if (!args.fps.empty()) {
        const auto rates = parseFps(args.fps); // validated while parsing the arguments
        vm.setDoFPSConversion(true);
        vm.setSourceFPS(rates->first);
        vm.setTargetFPS(rates->second);
    }
    vm.setDciFormat(*parseDci(args.dci));

    const auto job = [&]() -> int {
        using Status = SRTViewModel::Status;
        vm.handleDrop(args.input);
        printStatus(vm.statusMessage());
        if (vm.statusMessage() == Status::readError) {
            return kFailed;
        }
        if (!args.language.empty()) {
            vm.setSelectedLanguage(*parseLanguage(args.language));
            vm.retryWithEncodingHint();
            printStatus(vm.statusMessage());
            if (vm.statusMessage() == Status::stillFailed) {
                return kFailed;
            }
        } else if (vm.needsEncodingHint()) {
            std::cerr << "Name the language of the subtitles with --language GROUP, for example "
                         "--language cyrillic.\n";
            return kFailed;
        }

        vm.process();
        printStatus(vm.statusMessage());
        if (vm.statusMessage() == Status::noInput || vm.statusMessage() == Status::noSubtitles) {
            return kFailed;
        }

        if (args.output == "-") {
            std::cout << vm.outputText() << std::flush;
            return std::cout ? kDone : kFailed;
        }
        const fs::path input(args.input);
        dialogs.queueAnswer(args.output.empty()
                                ? input.parent_path() / SRTViewModel::proposedOutputName(input)
                                : fs::path(args.output));
        vm.saveFile();
        printStatus(vm.statusMessage());
        return std::string_view(vm.statusMessage()).starts_with(Status::savedPrefix) ? kDone
                                                                                     : kFailed;
    };
    int result = job();

    if (!args.report.empty()) {
        Json warnings = Json::array();
        for (const QCWarning& warning : vm.warnings()) {
            warnings.push_back({{"index", warning.index()},
                                {"message", warning.message()},
                                {"critical", warning.isCritical()}});
        }
        const Json report = {{"status", vm.statusMessage()},
                             {"entries", vm.entryCount()},
                             {"warnings", std::move(warnings)}};
        if (!writeReport(args.report, report) && result == kDone) {
            result = kFailed;
        }
    }
    return result;
}

struct ExtractArgs {
    std::string input;
    std::string dir = ".";
    bool list = false;
    std::string report;
};

// One line per project for --list; a tab or line break in a name would split its line.
std::string listField(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

int runExtract(const ExtractArgs& args) {
    ScriptedFileDialogs dialogs;
    FCPXMLViewModel vm(dialogs);

    const auto job = [&]() -> int {
        vm.handleDrop(args.input);
        printStatus(vm.statusMessage());
        if (vm.projects().empty()) {
            return kFailed; // nothing captioned, or an export level the workflow refuses
        }
        if (args.list) {
            const auto names = FCPXMLViewModel::saveAllFileNames(vm.projects());
            for (std::size_t i = 0; i < names.size(); ++i) {
                const FCPProject& project = vm.projects()[i];
                std::cout << listField(project.name) << '\t' << project.fps << '\t'
                          << project.subtitles.size() << '\t' << listField(names[i]) << '\n';
            }
            std::cout << std::flush;
            return std::cout ? kDone : kFailed;
        }
        dialogs.queueAnswer(fs::absolute(args.dir).lexically_normal());
        vm.saveAll();
        printStatus(vm.statusMessage());
        return std::string_view(vm.statusMessage())
                       .ends_with(FCPXMLViewModel::Status::notWrittenSuffix)
                   ? kFailed
                   : kDone;
    };
    int result = job();

    if (!args.report.empty()) {
        Json projects = Json::array();
        const auto names = FCPXMLViewModel::saveAllFileNames(vm.projects());
        for (std::size_t i = 0; i < names.size(); ++i) {
            const FCPProject& project = vm.projects()[i];
            projects.push_back({{"name", project.name},
                                {"fps", project.fps},
                                {"language", project.language ? Json(*project.language) : Json()},
                                {"cues", project.subtitles.size()},
                                {"file", names[i]}});
        }
        const auto& level = vm.detectedLevel();
        const Json report = {{"status", vm.statusMessage()},
                             {"level", level ? Json(*level) : Json()},
                             {"droppedCaptions", vm.droppedCaptions()},
                             {"projects", std::move(projects)}};
        if (!writeReport(args.report, report) && result == kDone) {
            result = kFailed;
        }
    }
    return result;
}

int run(int argc, char** argv) {
    CLI::App app{"Corrects SRT subtitles and extracts captions from FCPXML event exports.",
                 "subrook-cli"};
    app.set_version_flag("--version", std::string("subrook-cli ") + SUBROOK_VERSION);
    app.footer("Examples:\n"
               "  subrook-cli correct Film.srt --fps 23.976:25 --dci flat --report -\n"
               "  subrook-cli correct Film.srt --language cyrillic -o Film_fixed.srt\n"
               "  subrook-cli extract Cut.fcpxml -d Subtitles\n"
               "Status lines go to standard error. Exit status: 0 done, 1 the job could not be "
               "done,\n2 bad arguments.");
    app.require_subcommand(1);

    CorrectArgs correct;
    CLI::App* correctCmd = app.add_subcommand(
        "correct", "Correct one SRT file and save it (default: NAME_corrected.srt beside it).");
    correctCmd->add_option("input", correct.input, "The SRT file to correct")->required();
    correctCmd->add_option("-o,--output", correct.output,
                           "Where to save the corrected SRT; - writes it to standard output");
    correctCmd->add_flag("--no-clean", correct.noClean,
                         "Leave syntax and timing as they are (no cleaning, no timing repair)");
    correctCmd
        ->add_option("--offset", correct.offset, "Shift every time by SECONDS (negative: earlier)")
        ->type_name("SECONDS")
        ->check(CLI::Validator(
            [](std::string& text) {
                // Text that is no number at all is left to the conversion, which says so.
                char* end = nullptr;
                const double value = std::strtod(text.c_str(), &end);
                const bool number = !text.empty() && end == text.c_str() + text.size();
                return !number || std::isfinite(value)
                           ? std::string()
                           : "offset must be a finite number of seconds (got \"" + text + "\")";
            },
            "", "finite"));
    correctCmd->add_option("--fps", correct.fps, "Convert times from frame rate SOURCE to TARGET")
        ->type_name("SOURCE:TARGET")
        ->check(CLI::Validator(
            [](std::string& text) {
                return parseFps(text) ? std::string()
                                      : "expected SOURCE:TARGET, each one of " + fpsChoices() +
                                            " (got \"" + text + "\")";
            },
            "", "frame rates"));
    correctCmd
        ->add_option("--dci", correct.dci,
                     "Reflow to a DCI characters-per-line limit: none, full (52), flat (42), "
                     "scope (48)")
        ->type_name("none|full|flat|scope")
        ->check(CLI::Validator(
            [](std::string& text) {
                return parseDci(text) ? std::string()
                                      : "expected none, full, flat or scope (got \"" + text + "\")";
            },
            "", "DCI format"));
    correctCmd
        ->add_option("--language", correct.language,
                     "Decode with the encodings of this language group instead of detecting")
        ->type_name("GROUP")
        ->check(CLI::Validator(
            [](std::string& text) {
                return parseLanguage(text)
                           ? std::string()
                           : "unknown language group \"" + text + "\"; one of " + languageChoices();
            },
            "", "language group"));
    correctCmd
        ->add_option("--report", correct.report,
                     "Write a JSON report to FILE; - writes it to standard output")
        ->type_name("FILE.json|-");

    ExtractArgs extract;
    CLI::App* extractCmd = app.add_subcommand(
        "extract", "Save every captioned project of an FCPXML event export as an SRT file.");
    extractCmd->add_option("input", extract.input, "The .fcpxml file or .fcpxmld bundle")
        ->required();
    extractCmd->add_option("-d,--dir", extract.dir, "Folder to write the SRT files into")
        ->type_name("DIR")
        ->check(CLI::ExistingDirectory);
    extractCmd->add_flag("--list", extract.list,
                         "Print name, frame rate, cue count and file name of each project; "
                         "write nothing");
    extractCmd
        ->add_option("--report", extract.report,
                     "Write a JSON report to FILE; - writes it to standard output")
        ->type_name("FILE.json|-");

    try {
        // CLI11 would only say that a command is missing; name the word it did not know.
        if (argc > 1 && argv[1][0] != '-' && argv[1] != correctCmd->get_name() &&
            argv[1] != extractCmd->get_name()) {
            throw CLI::ValidationError("unknown command \"" + std::string(argv[1]) +
                                       "\"; use correct or extract");
        }
        app.parse(argc, argv);
        if (correctCmd->parsed() && correct.output == "-" && correct.report == "-") {
            throw CLI::ValidationError("-o - and --report - cannot both use standard output");
        }
        if (extractCmd->parsed() && extract.list && extract.report == "-") {
            throw CLI::ValidationError("--list and --report - cannot both use standard output");
        }
    } catch (const CLI::Success& e) {
        return app.exit(e); // --help, --version
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kBadArguments;
    }

    return correctCmd->parsed() ? runCorrect(correct) : runExtract(extract);
}

} // namespace

int main(int argc, char** argv) {
    // Whatever goes wrong below ends in one clear line and a failure status, never a trace.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "subrook-cli: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "subrook-cli: unexpected failure\n";
    }
    return kFailed;
}
