#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace subrook {

/// "1 873": digits grouped by three with a space, as the batch summary shows counts.
std::string groupedNumber(std::uintmax_t value);
/// "1 file", "240 files".
std::string counted(std::uintmax_t value, std::string_view singular, std::string_view plural);

} // namespace subrook
