#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/report.h"
#include "workflows/file_dialogs.h"
#include "workflows/srt_view_model.h"

#include <filesystem>
#include <ostream>

namespace subrook::cli {
namespace {

namespace fs = std::filesystem;
using Outcome = SRTViewModel::Outcome;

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

} // namespace

int runCorrect(const CorrectOptions& options, Console& console) {
    ScriptedFileDialogs dialogs;
    SRTViewModel vm(dialogs);
    applyOptions(options, vm);
    // Every status line the window would show, as it changes.
    const Subscription status = vm.subscribe([&](SRTViewModel::Field field) {
        if (field == SRTViewModel::Field::statusMessage) {
            console.err << vm.statusMessage() << '\n' << std::flush;
        }
    });

    const auto job = [&]() -> int {
        Outcome loaded = vm.handleDrop(options.input);
        if (options.language) {
            if (loaded != Outcome::readFailed) {
                vm.setSelectedLanguage(*options.language);
                loaded = vm.retryWithEncodingHint();
            }
        } else if (loaded == Outcome::needsHint) {
            console.err << "Name the language of the subtitles with --language GROUP, for "
                           "example --language cyrillic.\n";
            return kFailed;
        }
        if (loaded != Outcome::loaded && loaded != Outcome::loadedWithFallback) {
            return kFailed;
        }
        if (vm.process() != Outcome::processed) {
            return kFailed;
        }
        if (options.output == "-") {
            console.out << vm.outputText() << std::flush;
            return console.out ? kDone : kFailed;
        }
        const fs::path input(options.input);
        dialogs.queueAnswer(options.output.empty()
                                ? input.parent_path() / SRTViewModel::proposedOutputName(input)
                                : fs::path(options.output));
        return vm.saveFile() == Outcome::saved ? kDone : kFailed;
    };
    int result = job();

    if (!options.report.empty()) {
        Json warnings = Json::array();
        for (const QCWarning& warning : vm.warnings()) {
            warnings.push_back({{"index", warning.index()},
                                {"message", warning.message()},
                                {"critical", warning.isCritical()}});
        }
        Json report = newReport();
        report["status"] = vm.statusMessage();
        report["entries"] = vm.entryCount();
        report["profile"] = vm.profile().name;
        report["warnings"] = std::move(warnings);
        if (!writeReport(options.report, report, console) && result == kDone) {
            result = kFailed;
        }
    }
    return result;
}

} // namespace subrook::cli
