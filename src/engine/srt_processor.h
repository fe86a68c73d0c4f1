#pragma once

#include "core/qc_warning.h"
#include "core/subtitle.h"
#include "engine/processing_options.h"
#include "engine/qc_profile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace subrook {

/// Everything `SRTProcessor::process` is asked to do besides the cues themselves. A value made
/// with no arguments switches every pass off but renumbering and the checks of the profile.
struct ProcessingOptions {
    bool fixSyntax = false;                    ///< cleaning and timing repair
    bool useOffset = false;                    ///< with a non-zero timeOffset, shift every time
    double timeOffset = 0.0;                   ///< seconds, negative moves cues earlier
    std::optional<FrameRate> sourceFPS;        ///< conversion needs both rates, and different ones
    std::optional<FrameRate> targetFPS;        ///< also the rate frames are counted at
    DCIFormat dciFormat = DCIFormat::none;     ///< reflow limit unless the profile sets its own
    QCProfile profile = QCProfile::standard(); ///< the rules checked and repaired to
};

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

    /// Runs the correction passes in their fixed order: clean (fixSyntax), frame-rate conversion
    /// (both rates present and different), offset (useOffset and a non-zero offset), timing repair
    /// (fixSyntax), reading speed, DCI reflow (a format with a limit), renumbering 1 … n, with the
    /// "Standard" profile. Warnings carry the input numbers of their cues. Never fails; times are
    /// seconds.
    static Result process(std::vector<Subtitle> raw, bool fixSyntax, bool useOffset,
                          double timeOffset, std::optional<FrameRate> sourceFPS,
                          std::optional<FrameRate> targetFPS, DCIFormat dciFormat);
    /// The same passes with the options given as one value, and those the profile adds: snapping
    /// to the frame grid (before the timing repair), the timing checks (after it), the text checks
    /// (after the reflow). A profile's characters per line replace the DCI format's.
    static Result process(std::vector<Subtitle> raw, const ProcessingOptions& options);

    /// Turns the "\\h" escape into a space, decodes the fixed entities, removes brace blocks and
    /// every tag ("<", an optional "/", a letter, up to ">") but <i>/</i> (normalised to lower
    /// case), drops control characters, collapses double spaces and trims. "<" and ">" that are
    /// not markup stay. A "\\N" escape is a line break: the pieces are cleaned as lines and joined
    /// by a space (the pipeline splits the cue's lines there instead).
    static std::string cleanLine(std::string_view line);
    /// Adds one missing "<i>" in front or "</i>" at the end when the counts differ.
    static std::string balanceTags(std::string_view line);
    /// Extended grapheme clusters after removing the lower-case italic tags "<i>" and "</i>".
    /// Bytes that are not valid UTF-8 count like U+FFFD.
    static std::size_t visLen(std::string_view line);

    /// Re-breaks a cue into at most two lines of at most `maxCPL` visible characters, or cuts it
    /// to one line ending in "…" when that is impossible. Lines that fit together come back
    /// unchanged. Meant for `maxCPL` ≥ 1; a smaller limit cuts every text that does not fit to "…".
    static ReflowResult smartReflow(const std::vector<std::string>& lines, int maxCPL);
    /// Takes the text cluster by cluster while its visible length stays within maxCPL − 1 (up to
    /// the first cluster that does not fit), trims whitespace and appends "…". Tags are not
    /// balanced: a tag cut in the middle stays as plain text.
    static std::string truncateWithEllipsis(std::string_view text, int maxCPL);

    /// SRTWriter::serialize: the SRT text of the cues, LF line endings, numbers as given.
    static std::string serialize(const std::vector<Subtitle>& subtitles);
    /// SRTWriter::formatTS: "HH:MM:SS,mmm" for a time in seconds.
    static std::string formatTS(double seconds);
};

} // namespace subrook
