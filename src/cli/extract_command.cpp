#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/report.h"
#include "workflows/fcpxml_view_model.h"
#include "workflows/file_dialogs.h"

#include <filesystem>
#include <ostream>

namespace subrook::cli {
namespace {

namespace fs = std::filesystem;
using Outcome = FCPXMLViewModel::Outcome;

// One line per project for --list; a tab or line break in a name would split its line.
std::string listField(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

} // namespace

int runExtract(const ExtractOptions& options, Console& console) {
    ScriptedFileDialogs dialogs;
    FCPXMLViewModel vm(dialogs);
    const Subscription status = vm.subscribe([&](FCPXMLViewModel::Field field) {
        if (field == FCPXMLViewModel::Field::statusMessage) {
            console.err << vm.statusMessage() << '\n' << std::flush;
        }
    });

    const auto job = [&]() -> int {
        if (vm.handleDrop(options.input) != Outcome::loaded) {
            return kFailed; // nothing captioned, or an export level the workflow refuses
        }
        if (options.list) {
            const auto names = FCPXMLViewModel::saveAllFileNames(vm.projects());
            for (std::size_t i = 0; i < names.size(); ++i) {
                const FCPProject& project = vm.projects()[i];
                console.out << listField(project.name) << '\t' << project.fps << '\t'
                            << project.subtitles.size() << '\t' << listField(names[i]) << '\n';
            }
            console.out << std::flush;
            return console.out ? kDone : kFailed;
        }
        dialogs.queueAnswer(fs::absolute(options.dir).lexically_normal());
        return vm.saveAll() == Outcome::saved ? kDone : kFailed;
    };
    int result = job();

    if (!options.report.empty()) {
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
        Json report = newReport();
        report["status"] = vm.statusMessage();
        report["level"] = level ? Json(*level) : Json();
        report["droppedCaptions"] = vm.droppedCaptions();
        report["projects"] = std::move(projects);
        if (!writeReport(options.report, report, console) && result == kDone) {
            result = kFailed;
        }
    }
    return result;
}

} // namespace subrook::cli
