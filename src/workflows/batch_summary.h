#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace subrook {

/// "1 873": digits grouped by three with a space, as the batch summary shows counts.
std::string groupedNumber(std::uintmax_t value);
/// "1 file", "240 files".
std::string counted(std::uintmax_t value, std::string_view singular, std::string_view plural);

/// The last line of a batch of corrections, in the window and on the command line alike:
/// "240 files · 238 corrected · 2 failed · 1 873 warnings", with "· N cancelled" after the
/// failures when any file was cancelled.
std::string correctionSummary(std::uintmax_t files, std::uintmax_t corrected, std::uintmax_t failed,
                              std::uintmax_t warnings, std::uintmax_t cancelled = 0);

} // namespace subrook
