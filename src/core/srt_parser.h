#pragma once

#include "core/subtitle.h"

#include <string_view>
#include <vector>

namespace subrook {

/// Tolerant SRT reader: finds everything in the text that looks like a cue and skips the rest.
struct SRTParser {
    /// The cue expression, run with the dot-all option.
    static constexpr std::string_view pattern =
        R"((\d+)\r?\n(\d{2}:\d{2}:\d{2}[.,]\d{3})\s*-->\s*(\d{2}:\d{2}:\d{2}[.,]\d{3})[^\n]*\n((?:(?!\n?\d+\r?\n\d{2}:\d{2}).)*))";

    /// Reads the whole text of a file (UTF-8; a leading U+FEFF and any mix of CR LF, CR and LF
    /// are accepted) into cues in text order. Never fails: malformed input yields fewer cues.
    /// Ill-formed UTF-8 is read as U+FFFD (one per maximal ill-formed subpart), so the cues around
    /// it are kept and every line returned is valid UTF-8.
    static std::vector<Subtitle> parse(std::string_view text);
};

} // namespace subrook
