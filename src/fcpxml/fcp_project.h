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
    /// Caption language (e.g. "de-DE") when the project's captions make several files.
    std::optional<std::string> language;
    /// The caption set (e.g. "SRT", "ITT") when the project holds several sets of one language.
    std::optional<std::string> captionSet = std::nullopt;

    /// name + "_" + fps + "p", then "." + captionSet and "." + language where present, then
    /// ".srt": "Film_25p.srt", "Film_25p.de-DE.srt", "Film_25p.ITT.ko.srt".
    /// The name is used as stored; making it safe as a file name is the writer's job.
    std::string srtFilename() const;
};

} // namespace subrook
