#pragma once

// Word-at-a-time scans over UTF-8 text for the reader, which passes over megabytes of plain ASCII
// looking for the few bytes that need attention. Internal to core.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace subrook::byte_scan {

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHigh = 0x8080808080808080u;

/// High bit set in every byte below `limit` (1..128), and possibly in bytes above the first such
/// byte (a borrow), never below it: the lowest flag is always exact.
constexpr std::uint64_t flagBelow(std::uint64_t word, unsigned limit) {
    return (word - kOnes * limit) & ~word & kHigh;
}

/// High bit set in every byte equal to `value`, with the same guarantee as flagBelow.
constexpr std::uint64_t flagEqual(std::uint64_t word, unsigned char value) {
    return flagBelow(word ^ (kOnes * value), 1);
}

/// First position at or after `pos` whose byte `flags` marks (a word test flagging at least the
/// bytes that `isFlagged` accepts, lowest flag exact), or text.size().
template <typename WordFlags, typename ByteTest>
std::size_t findFlagged(std::string_view text, std::size_t pos, WordFlags flags,
                        ByteTest isFlagged) {
    if constexpr (std::endian::native == std::endian::little) {
        while (pos + 8 <= text.size()) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + pos, sizeof word);
            const std::uint64_t mask = flags(word);
            if (mask != 0) {
                return pos + static_cast<std::size_t>(std::countr_zero(mask)) / 8;
            }
            pos += 8;
        }
    }
    while (pos < text.size() && !isFlagged(static_cast<unsigned char>(text[pos]))) {
        ++pos;
    }
    return pos;
}

/// First byte at or after `pos` that is not printable ASCII (below 0x20 or above 0x7F).
inline std::size_t findNonPrintable(std::string_view text, std::size_t pos) {
    return findFlagged(
        text, pos, [](std::uint64_t w) { return (w & kHigh) | flagBelow(w, 0x20); },
        [](unsigned char b) { return b < 0x20 || b >= 0x80; });
}

/// First byte at or after `pos` that is a CR or not ASCII.
inline std::size_t findCrOrNonAscii(std::string_view text, std::size_t pos) {
    return findFlagged(
        text, pos, [](std::uint64_t w) { return (w & kHigh) | flagEqual(w, '\r'); },
        [](unsigned char b) { return b == '\r' || b >= 0x80; });
}

} // namespace subrook::byte_scan
