#pragma once

#include "cli/options.h"

namespace subrook::cli {

/// Runs `subrook-cli correct`; returns the exit status.
int runCorrect(const CorrectOptions& options, Console& console);
/// Runs `subrook-cli extract`; returns the exit status.
int runExtract(const ExtractOptions& options, Console& console);

} // namespace subrook::cli
