#pragma once

#include "core/qc_warning.h"
#include "core/subtitle.h"

#include <string_view>
#include <vector>

namespace subrook {

/// Tolerant SRT reader: finds every cue header in the text (an optional number line and a timing
/// line) and takes the text up to the next header as the cue's text.
struct SRTParser {
    /// The form of a well-formed cue, as an expression run with the dot-all option. Every cue of
    /// this form is read exactly as the expression reads it (the tests hold the reader to that);
    /// the reader also reads the near misses that real files contain.
    static constexpr std::string_view pattern =
        R"((\d+)\r?\n(\d{2}:\d{2}:\d{2}[.,]\d{3})\s*-->\s*(\d{2}:\d{2}:\d{2}[.,]\d{3})[^\n]*\n((?:(?!\n?\d+\r?\n\d{2}:\d{2}).)*))";

    /// Start of the warning on a cue whose header was read through a tolerance (a near-miss
    /// timing line, no number line, blanks around the number).
    static constexpr std::string_view kRepairedMessage = "Timing line repaired";
    /// Start of the critical warning on a cue whose text holds a line that looks like a timing
    /// line but cannot be read as one.
    static constexpr std::string_view kUnreadableMessage = "CRITICAL: Unreadable timing line";

    /// Cues in text order, and what the reader had to repair or could not read: one
    /// kRepairedMessage warning per cue read through a tolerance, one kUnreadableMessage warning
    /// per unreadable timing line (on the cue whose text holds it, or for a line before the first
    /// cue, on the first cue).
    struct Result {
        std::vector<Subtitle> cues;
        std::vector<QCWarning> warnings;
    };

    /// Reads the whole text of a file (UTF-8; a leading U+FEFF and any mix of CR LF, CR and LF
    /// are accepted) into cues in text order. Never fails: malformed input yields fewer cues.
    /// Ill-formed UTF-8 is read as U+FFFD (one per maximal ill-formed subpart), so the cues around
    /// it are kept and every line returned is valid UTF-8.
    static Result read(std::string_view text);

    /// The cues of read(), without the warnings.
    static std::vector<Subtitle> parse(std::string_view text);
};

} // namespace subrook
