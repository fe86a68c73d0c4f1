#include "workflows/batch_inputs.h"

#include "workflows/srt_view_model.h"

#include <algorithm>
#include <sys/stat.h>

namespace subrook {
namespace {

namespace fs = std::filesystem;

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
        absolute = absolute.parent_path();
    }
    return absolute;
}

bool hasExtension(const fs::path& path, std::string_view extension) {
    return foldCase(path.extension().string()) == extension;
}

bool takenFromFolder(const fs::path& file, InputKind kind) {
    return kind == InputKind::srt ? hasExtension(file, ".srt") : hasExtension(file, ".fcpxml");
}

// The longest folder both paths lie in.
fs::path commonFolder(const fs::path& a, const fs::path& b) {
    fs::path common;
    for (auto i = a.begin(), j = b.begin(); i != a.end() && j != b.end() && *i == *j; ++i, ++j) {
        common /= *i;
    }
    return common;
}

struct Walker {
    InputKind kind;
    std::optional<fs::path> skipFolder; // the output folder, when it lies inside an input
    BatchInputList& found;

    void walk(const fs::path& folder) {
        // Names and kinds only: a season folder may hold thousands of entries.
        struct Entry {
            std::string name;
            bool isFolder = false;
            bool isLink = false;
        };
        std::error_code ec;
        std::vector<Entry> entries;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code statusError;
            entries.push_back({it->path().filename().string(), it->is_directory(statusError),
                               it->is_symlink(statusError)});
        }
        if (ec) {
            // Not one file of the folder may go missing without a word.
            found.add(folder.string(), "Error reading folder: " + ec.message());
            return;
        }
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
        const auto present = [&](const std::string& name) {
            return std::binary_search(
                entries.begin(), entries.end(), Entry{name},
                [](const Entry& a, const Entry& b) { return a.name < b.name; });
        };
        for (const Entry& entry : entries) {
            // Hidden entries are the system's and the tools': "._Episode 01.srt" is the
            // AppleDouble shadow a Mac leaves beside every file it copies, binary, not SRT.
            if (entry.name.starts_with('.')) {
                continue;
            }
            const fs::path path = folder / entry.name;
            if (entry.isFolder && isInputDocument(path, kind)) {
                found.add(path.string());
            } else if (entry.isFolder) {
                // A linked folder may lead back up the tree; the output folder holds our own files.
                if (!entry.isLink && !(skipFolder && absoluteNormal(path) == *skipFolder)) {
                    walk(path);
                }
            } else if (takenFromFolder(path, kind) && !isOwnEarlierOutput(entry.name, present)) {
                found.add(path.string());
            }
        }
    }

    // "Episode 01_corrected.srt" beside "Episode 01.srt" was written by an earlier run over the
    // same folder: correcting it again would only add "Episode 01_corrected_corrected.srt".
    template <typename Present>
    bool isOwnEarlierOutput(const std::string& name, const Present& present) const {
        const std::string_view suffix = SRTViewModel::kCorrectedSuffix;
        if (kind != InputKind::srt || !name.ends_with(suffix)) {
            return false;
        }
        const std::string stem = name.substr(0, name.size() - suffix.size());
        for (const char* extension : {".srt", ".SRT", ".Srt"}) {
            if (present(stem + extension)) {
                return true;
            }
        }
        return false;
    }
};

} // namespace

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
    return kind == InputKind::fcpxml && hasExtension(p, ".fcpxmld");
}

BatchInput BatchInputList::operator[](std::size_t i) const {
    const auto error = m_errors.find(i);
    return {std::string(source(i)), m_folderOf.empty() ? std::string() : m_folders[m_folderOf[i]],
            error == m_errors.end() ? std::string() : error->second};
}

std::string_view BatchInputList::source(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : m_ends[i - 1];
    return std::string_view(m_sources).substr(begin, m_ends[i] - begin);
}

void BatchInputList::add(std::string_view source, std::string folderError) {
    m_sources.append(source);
    m_ends.push_back(m_sources.size());
    if (!folderError.empty()) {
        m_errors.emplace(m_ends.size() - 1, std::move(folderError));
    }
}

void BatchInputList::setOutputFolder(std::size_t i, const std::string& folder) {
    m_folderOf.resize(size());
    // Files of one folder come one after the other: the last folder is nearly always the one.
    std::size_t index = m_folders.size();
    if (!m_folders.empty() && m_folders.back() == folder) {
        index = m_folders.size() - 1;
    } else {
        const auto known = std::find(m_folders.begin(), m_folders.end(), folder);
        index = static_cast<std::size_t>(known - m_folders.begin());
        if (known == m_folders.end()) {
            m_folders.push_back(folder);
        }
    }
    m_folderOf[i] = static_cast<std::uint32_t>(index);
}

BatchPlan planBatch(const std::vector<std::string>& arguments, InputKind kind, bool recursive,
                    const std::optional<fs::path>& outputDir) {
    BatchPlan plan;
    const std::optional<fs::path> skip =
        outputDir ? std::optional(absoluteNormal(*outputDir)) : std::nullopt;
    std::optional<fs::path> root;
    BatchInputList found;
    for (const std::string& argument : arguments) {
        const fs::path path(argument);
        std::error_code ec;
        const bool folder = fs::is_directory(path, ec) && !isInputDocument(path, kind);
        if (folder && !recursive) {
            plan.argumentError = argument + " is a folder; add -r to take the " +
                                 (kind == InputKind::srt ? ".srt" : ".fcpxml and .fcpxmld") +
                                 " files in it";
            return plan;
        }
        const fs::path base = folder ? absoluteNormal(path) : absoluteNormal(path).parent_path();
        root = root ? commonFolder(*root, base) : base;
        if (folder) {
            Walker{kind, skip, found}.walk(path);
        } else {
            found.add(argument);
        }
    }

    // One argument can reach a file only once (links to folders are not followed); several
    // may overlap: a file named and found in a folder, or named twice.
    std::set<std::string> seen;
    const bool overlapPossible = arguments.size() > 1;
    std::string lastParent;
    std::string lastFolder;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const BatchInput input = found[i];
        if (overlapPossible && input.folderError.empty()) {
            std::error_code ec;
            fs::path identity = fs::weakly_canonical(input.source, ec);
            if (ec) {
                identity = absoluteNormal(input.source);
            }
            if (!seen.insert(identity.string()).second) {
                continue;
            }
        }
        const std::size_t index = plan.inputs.size();
        plan.inputs.add(input.source, input.folderError);
        const std::string parentText = fs::path(input.source).parent_path().string();
        if (index > 0 && parentText == lastParent) {
            plan.inputs.setOutputFolder(index, lastFolder);
            continue;
        }
        if (!outputDir) {
            lastFolder = parentText;
        } else {
            const fs::path relative =
                absoluteNormal(input.source).parent_path().lexically_relative(*root);
            lastFolder =
                (relative.empty() || relative == "." ? *outputDir : *outputDir / relative).string();
        }
        lastParent = parentText;
        plan.inputs.setOutputFolder(index, lastFolder);
    }
    return plan;
}

namespace {
std::size_t nameKey(const fs::path& path) {
    return std::hash<std::string>{}(foldCase(absoluteNormal(path).string()));
}
} // namespace

void OutputNames::protect(const fs::path& input) {
    m_names.insert(nameKey(input));
    struct stat info {};
    if (::stat(input.c_str(), &info) == 0) {
        m_ids.emplace(info.st_dev, info.st_ino);
    }
}

bool OutputNames::taken(const fs::path& path) const {
    if (m_names.contains(nameKey(path))) {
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
    for (int n = 2; taken(candidate); ++n) {
        candidate = folder / (stem + " (" + std::to_string(n) + ")" + extension);
    }
    m_names.insert(nameKey(candidate));
    return candidate;
}

} // namespace subrook
