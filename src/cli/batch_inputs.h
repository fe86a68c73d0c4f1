#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace subrook::cli {

/// What a batch takes from a folder.
enum class InputKind {
    srt,    ///< .srt files
    fcpxml, ///< .fcpxml files and .fcpxmld bundles (a bundle is one input, not walked)
};

/// One input of a batch, in the order the batch reports it.
struct BatchInput {
    std::filesystem::path source;       ///< as given, or the folder as given joined with its path
    std::filesystem::path outputFolder; ///< where its output goes
    std::string folderError;            ///< a folder that could not be read: no source
};

/// The inputs of a batch, or why the arguments cannot make one.
struct BatchPlan {
    std::vector<BatchInput> inputs;
    std::string argumentError;
};

/// Expands `arguments` in order: a file named is always taken, even one that does not exist
/// (it fails in its turn); a folder is walked only with `recursive`, taking the files of
/// `kind` sorted by path. Output goes beside each source, or with `outputDir` into it,
/// mirroring the folders under the common root of the inputs. A file reached twice is taken
/// once.
BatchPlan planBatch(const std::vector<std::string>& arguments, InputKind kind, bool recursive,
                    const std::optional<std::filesystem::path>& outputDir);

/// Whether `path` names an input as a whole rather than a folder to walk.
bool isInputDocument(const std::filesystem::path& path, InputKind kind);

/// ASCII lower case: names that differ only so are one file on a case-insensitive disk.
std::string foldCase(std::string text);

/// Picks output paths that collide with nothing taken so far: names are compared without
/// letter case, every input counts as taken (an input is never overwritten, under any of its
/// names), and a collision is numbered " (2)", " (3)" … before the extension, as Save All does.
class OutputNames {
public:
    /// Marks `inputs` as taken.
    explicit OutputNames(const std::vector<std::filesystem::path>& inputs);
    /// `folder` / `name`, numbered when taken; the result is taken from now on.
    std::filesystem::path claim(const std::filesystem::path& folder, const std::string& name);

private:
    bool taken(const std::filesystem::path& path) const;

    std::set<std::string> m_names;                             // absolute, folded
    std::set<std::pair<std::uintmax_t, std::uintmax_t>> m_ids; // (device, inode) of inputs
};

} // namespace subrook::cli
