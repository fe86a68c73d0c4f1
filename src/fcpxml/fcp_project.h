#pragma once

#include "core/subtitle.h"

#include <optional>
#include <string>
#include <vector>

namespace subrook {

/// One captioned project (or one caption language of it) extracted from an FCPXML document.
struct FCPProject {
    std::string name;
    std::string fps; ///< frame-rate label, e.g. "23.976", "25"
    std::vector<Subtitle> subtitles;
    /// Caption language (e.g. "de-DE") when the project holds captions of several languages.
    std::optional<std::string> language;

    /// name + "_" + fps + "p.srt", or name + "_" + fps + "p." + language + ".srt".
    /// The name is used as stored; making it safe as a file name is the writer's job.
    std::string srtFilename() const;
};

} // namespace subrook
