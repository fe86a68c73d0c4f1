#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace subrook::cli {

/// Exit statuses of subrook-cli.
enum ExitStatus : int {
    kDone = 0,         ///< every file was done
    kFailed = 1,       ///< a job (or one file of a batch) could not be done
    kBadArguments = 2, ///< nothing was done
};

/// Where the tool reads and writes: the process's streams, or strings in a test.
struct Console {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    /// Whether `err` is a terminal a person watches (the progress line is drawn only then).
    bool errIsTerminal = false;
};

/// Runs subrook-cli with `args` (args[0] is the program name) and returns its exit status.
/// Never throws: whatever goes wrong ends in one line on `console.err` and `kFailed`.
int run(const std::vector<std::string>& args, Console& console);

} // namespace subrook::cli
