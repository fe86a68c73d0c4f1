/*
 * Turns command-line arguments into an ordered list of batch inputs, and picks output paths that
 * collide with nothing. planBatch hands each folder argument to Walker, which collects matching
 * files in path order and skips hidden entries, linked folders, the output folder and earlier
 * corrected outputs; meanwhile it narrows a common root over all arguments. A second pass drops
 * inputs reached twice, judged by canonical path, and sets each output folder, mirrored under that
 * root when an output directory is given. OutputNames keeps folded absolute names and the
 * device/inode pairs of inputs, so claim can number a clashing name until it is free.
 */
#include "cli/batch_inputs.h"

#include "workflows/srt_view_model.h"

#include <algorithm>
#include <sys/stat.h>

namespace subrook::cli {
namespace {

namespace fs = std::filesystem;

// Absolute, lexically normal form used wherever two paths are compared or keyed. When fs::absolute
// fails, the path as given is normalised instead, so the result may then stay relative.
fs::path absoluteNormal(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) {
        absolute = path;
    }
    absolute = absolute.lexically_normal();
    // "Season/" normalises to "Season/" with an empty last component; drop it.
    if (absolute.filename().empty() && absolute.has_parent_path() &&
        absolute != absolute.root_path()) {
        // Example: "/media/Season/" becomes "/media/Season", so it compares equal to the same
        // folder written without the slash.
        absolute = absolute.parent_path();
    }
    return absolute;
}

// Compares the folded extension, so "Episode.SRT" and "Episode.Srt" both match ".srt". `extension`
// must therefore be given in lower case.
bool hasExtension(const fs::path& path, std::string_view extension) {
    return foldCase(path.extension().string()) == extension;
}

// Plain files a folder walk takes: .srt for srt, .fcpxml otherwise. A .fcpxmld bundle is a folder
// and is taken in walk instead.
bool takenFromFolder(const fs::path& file, InputKind kind) {
    return kind == InputKind::srt ? hasExtension(file, ".srt") : hasExtension(file, ".fcpxml");
}

// The longest folder both paths lie in.
fs::path commonFolder(const fs::path& a, const fs::path& b) {
    // Compares component by component from the start: "/a/b/c" and "/a/b/d/e" give "/a/b". Paths
    // with no first component in common give an empty path.
    fs::path common;
    for (auto i = a.begin(), j = b.begin(); i != a.end() && j != b.end() && *i == *j; ++i, ++j) {
        common /= *i;
    }
    return common;
}

// Depth-first folder walk that appends into the caller's `found`, so inputs come in argument
// order, then in path order within each folder.
struct Walker {
    InputKind kind;
    std::optional<fs::path> skipFolder; // the output folder, when it lies inside an input
    std::vector<BatchInput>& found;

    void walk(const fs::path& folder) {
        std::error_code ec;
        std::vector<fs::directory_entry> entries;
        // Entries are gathered before anything is taken, because directory_iterator gives no
        // defined order.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            entries.push_back(*it);
        }
        if (ec) {
            // Not one file of the folder may go missing without a word.
            found.push_back({folder, {}, "Error reading folder: " + ec.message()});
            return;
        }
        // Sorting by full path keeps the batch order the same from run to run.
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.path() < b.path(); });
        // All names of the folder, hidden ones included, so isOwnEarlierOutput can find a source
        // beside a corrected file whichever comes first in the walk.
        std::set<std::string> names;
        for (const auto& entry : entries) {
            names.insert(entry.path().filename().string());
        }
        for (const auto& entry : entries) {
            const fs::path& path = entry.path();
            const std::string name = path.filename().string();
            // Hidden entries are the system's and the tools': "._Episode 01.srt" is the
            // AppleDouble shadow a Mac leaves beside every file it copies, binary, not SRT.
            if (name.starts_with('.')) {
                continue;
            }
            std::error_code statusError;
            // is_symlink looks at the link itself while is_directory follows it, so a link to a
            // folder is both and is never walked.
            const bool isLink = entry.is_symlink(statusError);
            const bool isFolder = entry.is_directory(statusError);
            // With fcpxml a .fcpxmld bundle is taken whole and never walked into.
            if (isFolder && isInputDocument(path, kind)) {
                found.push_back({path, {}, {}});
            } else if (isFolder) {
                // A linked folder may lead back up the tree; the output folder holds our own files.
                if (!isLink && !(skipFolder && absoluteNormal(path) == *skipFolder)) {
                    walk(path);
                }
            } else if (takenFromFolder(path, kind) && !isOwnEarlierOutput(name, names)) {
                found.push_back({path, {}, {}});
            }
        }
    }

    // "Episode 01_corrected.srt" beside "Episode 01.srt" was written by an earlier run over the
    // same folder: correcting it again would only add "Episode 01_corrected_corrected.srt".
    bool isOwnEarlierOutput(const std::string& name, const std::set<std::string>& names) const {
        // Only srt batches are checked. The stem is the name less the suffix; the file is skipped
        // when that stem with .srt, .SRT or .Srt lies in the same folder. A corrected file with no
        // such source is taken like any other .srt.
        const std::string_view suffix = SRTViewModel::kCorrectedSuffix;
        if (kind != InputKind::srt || !name.ends_with(suffix)) {
            return false;
        }
        const std::string stem = name.substr(0, name.size() - suffix.size());
        for (const char* extension : {".srt", ".SRT", ".Srt"}) {
            if (names.contains(stem + extension)) {
                return true;
            }
        }
        return false;
    }
};

} // namespace

// Only ASCII A–Z are changed; the bytes of UTF-8 letters pass through, so "É" and "é" stay
// different.
std::string foldCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

bool isInputDocument(const fs::path& path, InputKind kind) {
    fs::path p = path;
    if (p.filename().empty() && p.has_parent_path()) {
        p = p.parent_path(); // "Cut.fcpxmld/"
    }
    // Always false for srt, so in an srt batch every folder is walked.
    return kind == InputKind::fcpxml && hasExtension(p, ".fcpxmld");
}

BatchPlan planBatch(const std::vector<std::string>& arguments, InputKind kind, bool recursive,
                    const std::optional<fs::path>& outputDir) {
    BatchPlan plan;
    // Normalised once, so Walker can compare it with each normalised subfolder.
    const std::optional<fs::path> skip =
        outputDir ? std::optional(absoluteNormal(*outputDir)) : std::nullopt;
    std::optional<fs::path> root;
    std::vector<BatchInput> found;
    for (const std::string& argument : arguments) {
        const fs::path path(argument);
        std::error_code ec;
        // A failed is_directory check counts as not a folder, so a missing path is taken as a file
        // and fails in its own turn.
        const bool folder = fs::is_directory(path, ec) && !isInputDocument(path, kind);
        if (folder && !recursive) {
            plan.argumentError = argument + " is a folder; add -r to take the " +
                                 (kind == InputKind::srt ? ".srt" : ".fcpxml and .fcpxmld") +
                                 " files in it";
            return plan;
        }
        // A file's base is its folder, a folder's base is itself. Root narrows to the folder
        // common to all bases: "/m/S1" and "/m/S2/e.srt" give root "/m".
        const fs::path base = folder ? absoluteNormal(path) : absoluteNormal(path).parent_path();
        root = root ? commonFolder(*root, base) : base;
        if (folder) {
            // The walk starts from the path as given, so sources keep the form of their argument.
            Walker{kind, skip, found}.walk(path);
        } else {
            found.push_back({path, {}, {}});
        }
    }

    std::set<std::string> seen;
    for (BatchInput& input : found) {
        std::error_code ec;
        // weakly_canonical resolves links and "..", so "a/../x.srt" and "x.srt" share one
        // identity. When it fails, the normalised absolute path is used instead.
        fs::path identity = fs::weakly_canonical(input.source, ec);
        if (ec) {
            identity = absoluteNormal(input.source);
        }
        // Folder errors skip the duplicate check, so each unreadable folder is reported.
        if (input.folderError.empty() && !seen.insert(identity.string()).second) {
            continue; // named twice, or named and found in a folder
        }
        const fs::path parent = absoluteNormal(input.source).parent_path();
        if (!outputDir) {
            // Without an output directory, each output goes beside its source, in the source's own
            // form.
            input.outputFolder = input.source.parent_path();
        } else {
            // Example: root "/m" and source "/m/S1/e.srt" give "S1", so output goes to
            // outputDir/S1. A source lying directly in root gives "." and goes to outputDir
            // itself.
            const fs::path relative = parent.lexically_relative(*root);
            input.outputFolder =
                relative.empty() || relative == "." ? *outputDir : *outputDir / relative;
        }
        plan.inputs.push_back(std::move(input));
    }
    return plan;
}

OutputNames::OutputNames(const std::vector<fs::path>& inputs) {
    for (const fs::path& input : inputs) {
        // Each input is taken by folded absolute name and, where stat succeeds, also by device and
        // inode. An input stat cannot read, such as a missing one, is taken by name only.
        m_names.insert(foldCase(absoluteNormal(input).string()));
        struct stat info {};
        if (::stat(input.c_str(), &info) == 0) {
            m_ids.emplace(info.st_dev, info.st_ino);
        }
    }
}

bool OutputNames::taken(const fs::path& path) const {
    if (m_names.contains(foldCase(absoluteNormal(path).string()))) {
        return true;
    }
    // Another name of an input: a hard link, or a path through a linked folder.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && m_ids.contains({info.st_dev, info.st_ino});
}

fs::path OutputNames::claim(const fs::path& folder, const std::string& name) {
    const fs::path wanted(name);
    const std::string stem = wanted.stem().string();
    const std::string extension = wanted.extension().string();
    fs::path candidate = folder / name;
    // Example: if "Ep.srt" is taken in the folder, this tries "Ep (2).srt", then "Ep (3).srt",
    // until neither the name nor the file it reaches is taken.
    for (int n = 2; taken(candidate); ++n) {
        candidate = folder / (stem + " (" + std::to_string(n) + ")" + extension);
    }
    // A claimed name is recorded by name only, since its file need not exist yet; a later claim of
    // the same name gets a number.
    m_names.insert(foldCase(absoluteNormal(candidate).string()));
    return candidate;
}

} // namespace subrook::cli
