#pragma once

#include "encoding/language_group.h"

#include <string_view>

namespace subrook {

/// How much a decoded text reads like real text in the languages of one group.
struct Plausibility {
    /// The text passes: its letters come from the group's script (for Latin groups, from the
    /// alphabet of one of its languages), no control or unassigned characters, no symbols inside
    /// words, case patterns of real words.
    bool plausible = false;
    /// Per letter, higher is better; compares readings of the same bytes, also across groups.
    double score = 0.0;
    /// Letters beyond ASCII that the assessment rests on.
    std::size_t letters = 0;
};

/// Assesses `text` (valid UTF-8) as text of `group`. Never throws.
Plausibility assessText(std::string_view text, LanguageGroup group);

} // namespace subrook
