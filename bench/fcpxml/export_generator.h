#pragma once

#include <cstdint>
#include <filesystem>

namespace subrook::bench {

/// Size of a generated event export.
struct ExportShape {
    int projects = 500;
    int clipsPerProject = 40;
    int captionsPerClip = 20;
};

/// What a generated export holds, for checking a parser's result against it.
struct ExportContents {
    std::uint64_t bytes = 0;
    std::int64_t projects = 0;        ///< captioned projects, counting each language of a project
    std::int64_t keptCaptions = 0;    ///< enabled captions on project timelines
    std::int64_t droppedCaptions = 0; ///< enabled captions outside every project
};

/// Writes an event export shaped like the editor's own (asset clips, sync clips with inner clips,
/// secondary storylines, styled multi-line text, two caption languages in some projects, switched
/// off captions, a compound clip) to `file`. The same shape always gives the same bytes.
/// Returns bytes 0 when the file cannot be written.
ExportContents writeEventExport(const std::filesystem::path& file, const ExportShape& shape = {});

} // namespace subrook::bench
