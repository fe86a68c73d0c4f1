#pragma once

#include <cstdint>
#include <filesystem>

namespace subrook::bench {

/// Reads a file with a bare expat reader: the same chunked feeding as the caption parser, with
/// start, end and character-data callbacks that do nothing. The ceiling for any expat-based
/// reader. Returns the number of elements met, or -1 when the file cannot be read or is not
/// well-formed.
std::int64_t readWithEmptyCallbacks(const std::filesystem::path& file);

} // namespace subrook::bench
