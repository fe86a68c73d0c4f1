#pragma once

#include "core/subtitle.h"

#include <string>
#include <vector>

namespace subrook {

/// Writes cues as SRT text: UTF-8, LF line endings, no byte-order mark, numbers as given.
struct SRTWriter {
    /// The whole file text; an empty list gives "\n".
    static std::string serialize(const std::vector<Subtitle>& subtitles);

    /// "HH:MM:SS,mmm" for a time in seconds. Negative and NaN give 0; times whose millisecond
    /// count does not fit a signed 64-bit integer (infinity included) give the largest timestamp.
    static std::string formatTS(double seconds);
};

} // namespace subrook
