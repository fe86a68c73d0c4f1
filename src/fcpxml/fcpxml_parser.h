#pragma once

#include "fcpxml/fcp_project.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace subrook {

/// Streams one FCPXML document (or .fcpxmld bundle) and collects each project's captions.
/// One object serves one document.
class FCPXMLParser {
public:
    FCPXMLParser();
    ~FCPXMLParser();
    FCPXMLParser(const FCPXMLParser&) = delete;
    FCPXMLParser& operator=(const FCPXMLParser&) = delete;

    /// Reads the document; never fails. Unreadable or malformed input yields the projects that
    /// were complete before the problem (possibly none).
    std::vector<FCPProject> parse(const std::filesystem::path& url);

    /// "library", "event", "project", or nothing when none of them was met.
    const std::optional<std::string>& detectedLevel() const;
    /// Captions that could not be placed in any project's timeline.
    std::int64_t droppedCaptions() const;

    /// Short frame-rate label for a frame duration in seconds ("23.976", "25", or "%.3g").
    static std::string fpsLabel(double frameDuration);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace subrook
