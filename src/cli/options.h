#pragma once

#include "encoding/language_group.h"
#include "engine/processing_options.h"
#include "engine/qc_profile.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace subrook::cli {

struct Console;

/// `subrook-cli correct`: every option of the command, as given.
struct CorrectOptions {
    std::vector<std::string> inputs; ///< files and folders; "-" alone: standard input
    bool recursive = false;
    std::string output;    ///< one input only; empty: beside the input; "-": standard output
    std::string outputDir; ///< empty: beside each input
    unsigned jobs = 0;     ///< 0: one per core
    bool noClean = false;
    std::optional<double> offset;
    std::optional<std::pair<FrameRate, FrameRate>> fps;
    DCIFormat dci = DCIFormat::none;
    std::optional<LanguageGroup> language;
    QCProfile profile = QCProfile::standard(); ///< --profile, read and checked
    std::string report;                        ///< empty: none; "-": standard output
    std::string qcCsv;                         ///< empty: none; "-": standard output
};

/// `subrook-cli extract`: every option of the command, as given.
struct ExtractOptions {
    std::vector<std::string> inputs;
    bool recursive = false;
    std::string dir = ".";
    unsigned jobs = 0;
    bool list = false;
    std::string report;
};

/// What the command line asks for, or the exit status when it is answered already (help,
/// version, bad arguments: the message is written).
using ParsedCommand = std::variant<CorrectOptions, ExtractOptions, int>;

/// Every option of the tool is declared here, in one place.
ParsedCommand parseArguments(const std::vector<std::string>& args, Console& console);

/// The files worked on at once without -j: one per core.
unsigned defaultJobs();

/// A language group by display name ("Central European") or case name ("central"), any case.
std::optional<LanguageGroup> parseLanguage(std::string_view text);
/// "SOURCE:TARGET" frame rates by their raw values ("23.976:25").
std::optional<std::pair<FrameRate, FrameRate>> parseFps(std::string_view text);
/// none, full, flat or scope, any case.
std::optional<DCIFormat> parseDci(std::string_view text);

} // namespace subrook::cli
