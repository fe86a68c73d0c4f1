#pragma once

#include <cstddef>
#include <string_view>

// Internal to the engine.
namespace subrook::measure {

/// Extended grapheme clusters of `line` after removing the lower-case italic tags "<i>" and
/// "</i>". Bytes that are not valid UTF-8 count like U+FFFD.
std::size_t visibleLength(std::string_view line);

} // namespace subrook::measure
