#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace subrook::cli {

struct Console;
using Json = nlohmann::ordered_json;

/// A report object that starts with the tool's version, so a script can tell which program
/// wrote it.
Json newReport();

/// Writes `report` to `destination` (replaced in one step) or, for "-", to standard output.
/// A failure is said on standard error; returns whether the report was written.
bool writeReport(const std::string& destination, const Json& report, Console& console);

} // namespace subrook::cli
