// The FCPXML caption parser on mutated documents (run it with fuzz/fcpxml.dict).
//
// Properties: every project returned has cues numbered 1 … n in time order, each with one or two
// lines that are non-empty and carry no blank or line break at either end; the level is one of
// "library", "event", "project" or nothing; the dropped-caption count is never negative. Entity
// expansion and deep nesting are caught by libFuzzer's memory and time limits.

#include "fcpxml/fcpxml_parser.h"
#include "fuzz_support.h"

#include <cmath>
#include <string>
#include <string_view>

using namespace subrook;
using subrook::fuzz::check;

namespace {

bool trimmedAtEnds(std::string_view line) {
    const auto blankOrBreak = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    return !line.empty() && !blankOrBreak(line.front()) && !blankOrBreak(line.back());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::TempFile file(".fcpxml");
    const auto& path = file.write(std::string_view(reinterpret_cast<const char*>(data), size));

    FCPXMLParser parser;
    const auto projects = parser.parse(path);
    for (const auto& project : projects) {
        check(!project.subtitles.empty(), "only projects with captions are returned", project.name);
        for (std::size_t i = 0; i < project.subtitles.size(); ++i) {
            const Subtitle& cue = project.subtitles[i];
            check(cue.id == static_cast<std::int64_t>(i) + 1, "cues are numbered 1 … n",
                  project.name);
            // A time that overflowed to NaN (inf − inf) sorts last.
            const auto key = [](double t) { return std::isnan(t) ? INFINITY : t; };
            check(i == 0 || key(project.subtitles[i - 1].startTime) <= key(cue.startTime),
                  "cues are in time order", project.name);
            check(!cue.lines.empty() && cue.lines.size() <= 2, "a cue has one or two lines",
                  project.name);
            for (const auto& line : cue.lines) {
                check(trimmedAtEnds(line), "caption lines are trimmed and non-empty", line);
            }
        }
        (void)project.srtFilename();
    }
    const auto& level = parser.detectedLevel();
    check(!level || *level == "library" || *level == "event" || *level == "project",
          "the level is library, event or project", level.value_or(""));
    check(parser.droppedCaptions() >= 0, "the dropped-caption count is never negative");
    return 0;
}
