#pragma once

#include <cstddef>
#include <string_view>

// The italic tags, the only markup the engine keeps. Internal to the engine.
namespace subrook::italic {

inline constexpr std::string_view kOpen = "<i>";
inline constexpr std::string_view kClose = "</i>";

/// Length of the lower-case italic tag ("<i>" or "</i>") that starts at `pos`, or 0. Occurrences
/// of the two tags never overlap one another, so a left-to-right scan that skips each tag it finds
/// meets exactly the matches of the expression "</?i>".
inline std::size_t tagAt(std::string_view text, std::size_t pos) {
    const std::string_view rest = text.substr(pos);
    if (rest.starts_with(kOpen)) {
        return kOpen.size();
    }
    if (rest.starts_with(kClose)) {
        return kClose.size();
    }
    return 0;
}

/// Total length of the lower-case italic tags in `text`: what removing "</?i>" takes away.
inline std::size_t tagBytes(std::string_view text) {
    std::size_t total = 0;
    for (std::size_t pos = text.find('<'); pos != std::string_view::npos;
         pos = text.find('<', pos + 1)) {
        total += tagAt(text, pos);
    }
    return total;
}

} // namespace subrook::italic
