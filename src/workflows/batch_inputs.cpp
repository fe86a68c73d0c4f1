#include "workflows/batch_inputs.h"

#include "workflows/srt_view_model.h"

#include <algorithm>
#include <functional>
#include <set>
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

// `folder` as the beginning of the paths of its entries: as given, ending with a separator.
std::string folderPrefix(const fs::path& folder) {
    std::string prefix = folder.string();
    if (!prefix.empty() && prefix.back() != '/' &&
        prefix.back() != static_cast<char>(fs::path::preferred_separator)) {
        prefix += static_cast<char>(fs::path::preferred_separator);
    }
    return prefix;
}

// The entries of one folder sorted by name, in one buffer: a season folder may hold thousands
// of entries, and a string and a path object for each would cost more than the names.
class FolderListing {
public:
    struct Entry {
        std::uint32_t begin = 0;
        std::uint32_t size = 0;
        bool isFolder = false;
        bool isLink = false;
    };

    explicit FolderListing(const fs::path& folder, std::error_code& ec) {
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code statusError;
            const std::string name = it->path().filename().string();
            m_entries.push_back({static_cast<std::uint32_t>(m_names.size()),
                                 static_cast<std::uint32_t>(name.size()),
                                 it->is_directory(statusError), it->is_symlink(statusError)});
            m_names += name;
        }
        std::sort(m_entries.begin(), m_entries.end(),
                  [this](const Entry& a, const Entry& b) { return name(a) < name(b); });
    }

    const std::vector<Entry>& entries() const { return m_entries; }
    std::string_view name(const Entry& entry) const {
        return std::string_view(m_names).substr(entry.begin, entry.size);
    }
    bool contains(std::string_view wanted) const {
        return std::binary_search(
            m_entries.begin(), m_entries.end(), wanted,
            [this](const auto& a, const auto& b) { return nameOf(a) < nameOf(b); });
    }

private:
    std::string_view nameOf(const Entry& entry) const { return name(entry); }
    std::string_view nameOf(std::string_view text) const { return text; }

    std::string m_names;
    std::vector<Entry> m_entries;
};

// Walks folders and hands every file to take, as a folder prefix and a name, in path order.
struct Walker {
    InputKind kind;
    std::optional<fs::path> skipFolder; // the output folder, when it lies inside an input
    std::function<void(std::string_view folder, std::string_view name, std::string error)> take;

    void walk(const fs::path& folder) {
        std::error_code ec;
        const FolderListing listing(folder, ec);
        if (ec) {
            // Not one file of the folder may go missing without a word.
            take({}, folder.string(), "Error reading folder: " + ec.message());
            return;
        }
        const std::string prefix = folderPrefix(folder);
        for (const FolderListing::Entry& entry : listing.entries()) {
            const std::string_view name = listing.name(entry);
            // Hidden entries are the system's and the tools': "._Episode 01.srt" is the
            // AppleDouble shadow a Mac leaves beside every file it copies, binary, not SRT.
            if (name.starts_with('.')) {
                continue;
            }
            if (entry.isFolder) {
                const fs::path path = folder / name;
                if (isInputDocument(path, kind)) {
                    take(prefix, name, {});
                } else if (!entry.isLink && !(skipFolder && absoluteNormal(path) == *skipFolder)) {
                    // A linked folder may lead back up the tree; the output folder holds our
                    // own files.
                    walk(path);
                }
            } else if (takenFromFolder(fs::path(name), kind) &&
                       !isOwnEarlierOutput(name, listing)) {
                take(prefix, name, {});
            }
        }
    }

    // "Episode 01_corrected.srt" beside "Episode 01.srt" was written by an earlier run over the
    // same folder: correcting it again would only add "Episode 01_corrected_corrected.srt".
    bool isOwnEarlierOutput(std::string_view name, const FolderListing& listing) const {
        const std::string_view suffix = SRTViewModel::kCorrectedSuffix;
        if (kind != InputKind::srt || !name.ends_with(suffix)) {
            return false;
        }
        const std::string stem(name.substr(0, name.size() - suffix.size()));
        for (const char* extension : {".srt", ".SRT", ".Srt"}) {
            if (listing.contains(stem + extension)) {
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
    return {source(i), m_folderOf.empty() ? std::string() : m_folders[m_folderOf[i]],
            error == m_errors.end() ? std::string() : error->second};
}

std::string BatchInputList::source(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : m_ends[i - 1];
    std::string text = m_sourceFolders[m_sourceFolderOf[i]];
    text += std::string_view(m_names).substr(begin, m_ends[i] - begin);
    return text;
}

std::uint32_t BatchInputList::indexOf(std::vector<std::string>& folders, std::string_view folder) {
    if (!folders.empty() && folders.back() == folder) {
        return static_cast<std::uint32_t>(folders.size() - 1);
    }
    const auto known = std::find(folders.begin(), folders.end(), folder);
    if (known != folders.end()) {
        return static_cast<std::uint32_t>(known - folders.begin());
    }
    folders.emplace_back(folder);
    return static_cast<std::uint32_t>(folders.size() - 1);
}

void BatchInputList::add(std::string_view folder, std::string_view name, std::string folderError) {
    m_sourceFolderOf.push_back(indexOf(m_sourceFolders, folder));
    m_names.append(name);
    m_ends.push_back(m_names.size());
    if (!folderError.empty()) {
        m_errors.emplace(m_ends.size() - 1, std::move(folderError));
    }
}

void BatchInputList::setOutputFolder(std::size_t i, const std::string& folder) {
    m_folderOf.resize(size());
    m_folderOf[i] = indexOf(m_folders, folder);
}

BatchPlan planBatch(const std::vector<std::string>& arguments, InputKind kind, bool recursive,
                    const std::optional<fs::path>& outputDir) {
    BatchPlan plan;
    // The common root comes from the arguments alone, so that every file found can be given
    // its output folder as it is found, without a second list of the whole batch.
    std::vector<bool> isFolder;
    std::optional<fs::path> root;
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
        isFolder.push_back(folder);
    }

    // One argument can reach a file only once (links to folders are not followed); several
    // may overlap: a file named and found in a folder, or named twice.
    std::set<std::string> seen;
    const bool overlapPossible = arguments.size() > 1;
    std::string lastParent;
    std::string lastFolder;
    const auto take = [&](std::string_view folder, std::string_view name, std::string error) {
        std::string source(folder);
        source += name;
        if (overlapPossible && error.empty()) {
            std::error_code ec;
            fs::path identity = fs::weakly_canonical(source, ec);
            if (ec) {
                identity = absoluteNormal(source);
            }
            if (!seen.insert(identity.string()).second) {
                return;
            }
        }
        const std::size_t index = plan.inputs.size();
        plan.inputs.add(folder, name, std::move(error));
        std::string parentText = fs::path(source).parent_path().string();
        if (index == 0 || parentText != lastParent) {
            if (!outputDir) {
                lastFolder = parentText;
            } else {
                const fs::path relative =
                    absoluteNormal(source).parent_path().lexically_relative(*root);
                lastFolder =
                    (relative.empty() || relative == "." ? *outputDir : *outputDir / relative)
                        .string();
            }
            lastParent = std::move(parentText);
        }
        plan.inputs.setOutputFolder(index, lastFolder);
    };

    const std::optional<fs::path> skip =
        outputDir ? std::optional(absoluteNormal(*outputDir)) : std::nullopt;
    for (std::size_t a = 0; a < arguments.size(); ++a) {
        if (isFolder[a]) {
            Walker{kind, skip, take}.walk(arguments[a]);
        } else {
            take({}, arguments[a], {});
        }
    }
    return plan;
}

namespace {
std::size_t nameKey(const fs::path& path) {
    return std::hash<std::string>{}(foldCase(absoluteNormal(path).string()));
}
} // namespace

void OutputNames::HashSet::insert(std::uint64_t hash) {
    hash = hash == 0 ? 1 : hash;
    if ((m_count + 1) * 2 > m_slots.size()) {
        std::vector<std::uint64_t> old(std::max<std::size_t>(m_slots.size() * 2, 64), 0);
        old.swap(m_slots);
        for (const std::uint64_t kept : old) {
            if (kept != 0) {
                m_slots[slotOf(kept)] = kept;
            }
        }
    }
    std::uint64_t& slot = m_slots[slotOf(hash)];
    if (slot == 0) {
        slot = hash;
        ++m_count;
    }
}

bool OutputNames::HashSet::contains(std::uint64_t hash) const {
    hash = hash == 0 ? 1 : hash;
    return !m_slots.empty() && m_slots[slotOf(hash)] == hash;
}

// The slot holding `hash`, or the empty one where it belongs (the table is never full).
std::size_t OutputNames::HashSet::slotOf(std::uint64_t hash) const {
    const std::size_t mask = m_slots.size() - 1;
    // std::hash of a string is already mixed; the low bits pick the slot.
    std::size_t slot = static_cast<std::size_t>(hash) & mask;
    while (m_slots[slot] != 0 && m_slots[slot] != hash) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

void OutputNames::protect(const fs::path& input) {
    m_names.insert(nameKey(input));
    struct stat info {};
    if (::stat(input.c_str(), &info) == 0) {
        m_ids.emplace_back(info.st_dev, info.st_ino);
        m_idsSorted = false;
    }
}

bool OutputNames::taken(const fs::path& path) {
    if (m_names.contains(nameKey(path))) {
        return true;
    }
    // Another name of an input: a hard link, or a path through a linked folder.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return false;
    }
    if (!m_idsSorted) {
        std::sort(m_ids.begin(), m_ids.end());
        m_idsSorted = true;
    }
    return std::binary_search(m_ids.begin(), m_ids.end(),
                              std::pair<std::uintmax_t, std::uintmax_t>(info.st_dev, info.st_ino));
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

CorrectedOutputs::CorrectedOutputs(const BatchInputList& inputs) : m_inputs(inputs) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        m_names.protect(inputs.source(i));
    }
}

void CorrectedOutputs::claim(std::size_t i) {
    const BatchInput input = m_inputs[i];
    fs::path output;
    if (input.folderError.empty()) {
        output = m_names.claim(input.outputFolder, SRTViewModel::proposedOutputName(input.source));
    }
    const std::lock_guard lock(m_mutex);
    m_claimed[i] = std::move(output);
}

fs::path CorrectedOutputs::take(std::size_t i) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_claimed.find(i);
    if (found == m_claimed.end()) {
        return {};
    }
    fs::path output = std::move(found->second);
    m_claimed.erase(found);
    return output;
}

} // namespace subrook
