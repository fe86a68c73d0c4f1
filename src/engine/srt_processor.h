#pragma once

#include "core/qc_warning.h"
#include "core/subtitle.h"
#include "engine/processing_options.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace subrook {

/// The correction engine: pure, stateless operations on cues and lines (all text UTF-8).
struct SRTProcessor {
    struct Result {
        std::vector<Subtitle> subtitles; ///< corrected, numbered 1 … n
        std::vector<QCWarning> warnings; ///< in the order raised
    };

    struct ReflowResult {
        std::vector<std::string> lines;
        bool truncated = false; ///< the text was cut to one line ending in "…"
    };

    /// Runs the correction passes in their fixed order: clean, frame-rate conversion, offset,
    /// timing repair, reading speed, DCI reflow, renumbering. Never fails.
    static Result process(std::vector<Subtitle> raw, bool fixSyntax, bool useOffset,
                          double timeOffset, std::optional<FrameRate> sourceFPS,
                          std::optional<FrameRate> targetFPS, DCIFormat dciFormat);

    /// Decodes the fixed entities, removes brace blocks and every tag but <i>/</i> (normalised to
    /// lower case), drops control characters, collapses double spaces and trims.
    static std::string cleanLine(std::string_view line);
    /// Adds one missing "<i>" in front or "</i>" at the end when the counts differ.
    static std::string balanceTags(std::string_view line);
    /// Extended grapheme clusters after removing lower-case italic tags.
    static std::size_t visLen(std::string_view line);

    /// Re-breaks a cue into at most two lines of at most `maxCPL` visible characters, or cuts it
    /// to one line ending in "…" when that is impossible. `maxCPL` is at least 1.
    static ReflowResult smartReflow(const std::vector<std::string>& lines, int maxCPL);
    /// The longest whole-grapheme prefix of at most maxCPL − 1 visible characters, trimmed, + "…".
    static std::string truncateWithEllipsis(std::string_view text, int maxCPL);

    static std::string serialize(const std::vector<Subtitle>& subtitles);
    static std::string formatTS(double seconds);
};

} // namespace subrook
