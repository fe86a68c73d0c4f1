#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace subrook {

/// What a batch takes from a folder.
enum class InputKind {
    srt,    ///< .srt files
    fcpxml, ///< .fcpxml files and .fcpxmld bundles (a bundle is one input, not walked)
};

/// One input of a batch, in the order the batch reports it.
struct BatchInput {
    std::string source;       ///< as given, or the folder as given joined with its path
    std::string outputFolder; ///< where its output goes
    std::string folderError;  ///< a folder that could not be read: no source
};

/// The inputs of a batch, held for its whole run in a few bytes more than their names: a
/// season of 2 000 files must not need more memory than one of 200 (a path object costs several
/// allocations per component, and source and output folders repeat, so each is kept once).
class BatchInputList {
public:
    std::size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    /// A copy of input `i`.
    BatchInput operator[](std::size_t i) const;
    std::string source(std::size_t i) const;

    /// Adds `folder` followed by `name`; `folder` is empty or ends with a separator.
    void add(std::string_view folder, std::string_view name, std::string folderError = {});
    void add(std::string_view source, std::string folderError = {}) {
        add({}, source, std::move(folderError));
    }
    void setOutputFolder(std::size_t i, const std::string& folder);

    class Iterator {
    public:
        using value_type = BatchInput;
        using difference_type = std::ptrdiff_t;
        Iterator(const BatchInputList* list, std::size_t i) : m_list(list), m_i(i) {}
        BatchInput operator*() const { return (*m_list)[m_i]; }
        Iterator& operator++() {
            ++m_i;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_i == other.m_i; }

    private:
        const BatchInputList* m_list;
        std::size_t m_i;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

private:
    // Files of one folder come one after the other: the last folder is nearly always the one.
    static std::uint32_t indexOf(std::vector<std::string>& folders, std::string_view folder);

    std::string m_names;             // every name, one after the other
    std::vector<std::size_t> m_ends; // where each name ends in m_names
    std::vector<std::uint32_t> m_sourceFolderOf;
    std::vector<std::string> m_sourceFolders; // the distinct source folders
    std::vector<std::uint32_t> m_folderOf;
    std::vector<std::string> m_folders; // the distinct output folders
    std::map<std::size_t, std::string> m_errors;
};

/// The inputs of a batch, or why the arguments cannot make one.
struct BatchPlan {
    BatchInputList inputs;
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
    /// Marks an input as taken.
    void protect(const std::filesystem::path& input);
    /// `folder` / `name`, numbered when taken; the result is taken from now on.
    std::filesystem::path claim(const std::filesystem::path& folder, const std::string& name);

private:
    bool taken(const std::filesystem::path& path);

    // Hashes of absolute, case-folded paths, one per input and output of the batch, in an
    // open-addressed table: eight bytes a name where a node set costs thirty-two. Two paths
    // that share a hash only cost a needless " (2)"; equal paths always match.
    class HashSet {
    public:
        void insert(std::uint64_t hash);
        bool contains(std::uint64_t hash) const;

    private:
        std::size_t slotOf(std::uint64_t hash) const;
        std::vector<std::uint64_t> m_slots; // 0: empty
        std::size_t m_count = 0;
    };
    HashSet m_names;
    // (device, inode) of the inputs, sorted when first searched: inputs are all protected
    // before the first output is claimed.
    std::vector<std::pair<std::uintmax_t, std::uintmax_t>> m_ids;
    bool m_idsSorted = true;
};

/// The corrected files of a batch of SRT inputs: each input's NAME_corrected.srt in its output
/// folder, claimed in input order as the runner takes the input (so that "Episode 01_corrected
/// (2).srt" always belongs to the same input, whatever order the files finish in) and handed to
/// the thread that corrects it. Every input is protected from the start.
class CorrectedOutputs {
public:
    explicit CorrectedOutputs(const BatchInputList& inputs);
    /// Claims input `i`'s output; nothing for a folder that could not be read. One at a time.
    void claim(std::size_t i);
    /// The output claimed for input `i`, from any thread; empty when there is none.
    std::filesystem::path take(std::size_t i);

private:
    const BatchInputList& m_inputs;
    OutputNames m_names;
    std::mutex m_mutex;
    std::map<std::size_t, std::filesystem::path> m_claimed; // only the inputs in flight
};

} // namespace subrook
