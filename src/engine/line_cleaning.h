#pragma once

#include <string>

// Internal to the engine.
namespace subrook::cleaning {

/// SRTProcessor::cleanLine applied to `line` itself; a line that needs no repair is left
/// untouched without being copied.
void cleanInPlace(std::string& line);

} // namespace subrook::cleaning
