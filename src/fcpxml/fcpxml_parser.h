#pragma once

#include "fcpxml/fcp_project.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace subrook {

/// Streams one FCPXML document (or .fcpxmld bundle) and collects each project's captions where
/// they play: through the clips that hold them (speed conforms, audition picks, compound and
/// multicam clips), one file per caption set, cues in time order. One object serves one document.
class FCPXMLParser {
public:
    FCPXMLParser();
    ~FCPXMLParser();
    FCPXMLParser(const FCPXMLParser&) = delete;
    FCPXMLParser& operator=(const FCPXMLParser&) = delete;

    /// Reads the document; never fails. Unreadable or malformed input yields the projects that
    /// were complete before the problem (possibly none). A path ending in ".fcpxmld" (exact case)
    /// is a bundle: its NAME.fcpxml is read, else its Info.fcpxml. The file is read in chunks,
    /// so memory does not grow with its size beyond the captions kept; no DTD or external entity
    /// is ever loaded.
    std::vector<FCPProject> parse(const std::filesystem::path& url);

    /// "library" when the document holds more than one event, otherwise the first of "event"
    /// and "project" met; nothing when none of them was met.
    const std::optional<std::string>& detectedLevel() const;
    /// Enabled captions that could not be placed in any project's timeline: outside every
    /// timeline, in compound or multicam clips that no project plays (or that are never
    /// defined), or beyond the bound on captions multiplied by nested compound clips. Captions
    /// of an audition's inactive picks and of a multicam's unshown angles are not counted: they
    /// are alternatives, not lost; nor are captions in clips switched off (enabled="0"), which
    /// do not play.
    std::int64_t droppedCaptions() const;
    /// Projects that yielded captions. A project whose captions make several files (several
    /// languages or caption sets) is one project, and several of the returned records.
    std::int64_t captionedProjects() const;

    /// Short frame-rate label for a frame duration in seconds ("23.976", "25", or "%.3g").
    static std::string fpsLabel(double frameDuration);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace subrook
