#include "cli/cli.h"

#include "cli/commands.h"
#include "cli/options.h"

#include <exception>
#include <ostream>

namespace subrook::cli {

int run(const std::vector<std::string>& args, Console& console) {
    // Whatever goes wrong below ends in one clear line and a failure status, never a trace.
    try {
        const ParsedCommand command = parseArguments(args, console);
        if (const auto* correct = std::get_if<CorrectOptions>(&command)) {
            return runCorrect(*correct, console);
        }
        if (const auto* extract = std::get_if<ExtractOptions>(&command)) {
            return runExtract(*extract, console);
        }
        return std::get<int>(command);
    } catch (const std::exception& e) {
        console.err << "subrook-cli: " << e.what() << '\n';
    } catch (...) {
        console.err << "subrook-cli: unexpected failure\n";
    }
    return kFailed;
}

} // namespace subrook::cli
