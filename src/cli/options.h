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
    std::string input;
    std::string output; ///< empty: beside the input; "-": standard output
    bool noClean = false;
    std::optional<double> offset;
    std::optional<std::pair<FrameRate, FrameRate>> fps;
    DCIFormat dci = DCIFormat::none;
    std::optional<LanguageGroup> language;
    QCProfile profile = QCProfile::standard(); ///< --profile, read and checked
    std::string report;                        ///< empty: none; "-": standard output
};

/// `subrook-cli extract`: every option of the command, as given.
struct ExtractOptions {
    std::string input;
    std::string dir = ".";
    bool list = false;
    std::string report;
};

/// What the command line asks for, or the exit status when it is answered already (help,
/// version, bad arguments: the message is written).
using ParsedCommand = std::variant<CorrectOptions, ExtractOptions, int>;

/// Every option of the tool is declared here, in one place.
ParsedCommand parseArguments(const std::vector<std::string>& args, Console& console);

/// A language group by display name ("Central European") or case name ("central"), any case.
std::optional<LanguageGroup> parseLanguage(std::string_view text);
/// "SOURCE:TARGET" frame rates by their raw values ("23.976:25").
std::optional<std::pair<FrameRate, FrameRate>> parseFps(std::string_view text);
/// none, full, flat or scope, any case.
std::optional<DCIFormat> parseDci(std::string_view text);

} // namespace subrook::cli
