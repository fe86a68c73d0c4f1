#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace subrook {

/// The panels a workflow may ask for. Each call is modal: it returns once the user has answered.
/// Extensions are given lower case and without the dot ("srt", "fcpxml"); nothing means the user
/// cancelled or the panel gave no path.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    /// One existing file (or .fcpxmld bundle) to open, of one of the allowed extensions.
    virtual std::optional<std::filesystem::path>
    chooseFileToOpen(const std::vector<std::string>& allowedExtensions) = 0;

    /// Existing files to open together, of the allowed extensions; nothing when cancelled. By
    /// default a panel for one file.
    virtual std::vector<std::filesystem::path>
    chooseFilesToOpen(const std::vector<std::string>& allowedExtensions) {
        if (auto file = chooseFileToOpen(allowedExtensions)) {
            return {std::move(*file)};
        }
        return {};
    }

    /// Where to save one file; `proposedName` is the file name offered (may be empty: no proposal).
    virtual std::optional<std::filesystem::path>
    chooseSaveLocation(const std::vector<std::string>& allowedExtensions,
                       const std::string& proposedName) = 0;

    /// One folder; `prompt` is the title of the confirm button.
    virtual std::optional<std::filesystem::path> chooseFolder(const std::string& prompt) = 0;
};

/// Answers panels from a queue filled in advance and records every request, so tests and the
/// command-line tool can drive a workflow without a window. An empty queue answers "cancelled".
class ScriptedFileDialogs : public FileDialogs {
public:
    enum class Kind { open, save, folder };

    /// One request as a workflow made it.
    struct Call {
        Kind kind = Kind::open;
        std::vector<std::string> allowedExtensions; ///< open and save
        std::string proposedName;                   ///< save
        std::string prompt;                         ///< folder
    };

    /// Queues the answer to the next request, whatever its kind; nothing stands for a cancel.
    void queueAnswer(std::optional<std::filesystem::path> answer) {
        m_answers.push_back(std::move(answer));
    }
    /// Queues the answer to the next request for several files; without one, that request
    /// takes the next answer of the other queue as a one-file answer.
    void queueFilesAnswer(std::vector<std::filesystem::path> files) {
        m_filesAnswers.push_back(std::move(files));
    }
    /// Answers not yet taken.
    std::size_t pendingAnswers() const { return m_answers.size(); }
    /// Every request made so far, oldest first.
    const std::vector<Call>& calls() const { return m_calls; }

    std::optional<std::filesystem::path>
    chooseFileToOpen(const std::vector<std::string>& allowedExtensions) override {
        m_calls.push_back({Kind::open, allowedExtensions, {}, {}});
        return nextAnswer();
    }

    std::vector<std::filesystem::path>
    chooseFilesToOpen(const std::vector<std::string>& allowedExtensions) override {
        if (m_filesAnswers.empty()) {
            return FileDialogs::chooseFilesToOpen(allowedExtensions);
        }
        m_calls.push_back({Kind::open, allowedExtensions, {}, {}});
        auto files = std::move(m_filesAnswers.front());
        m_filesAnswers.pop_front();
        return files;
    }

    std::optional<std::filesystem::path>
    chooseSaveLocation(const std::vector<std::string>& allowedExtensions,
                       const std::string& proposedName) override {
        m_calls.push_back({Kind::save, allowedExtensions, proposedName, {}});
        return nextAnswer();
    }

    std::optional<std::filesystem::path> chooseFolder(const std::string& prompt) override {
        m_calls.push_back({Kind::folder, {}, {}, prompt});
        return nextAnswer();
    }

private:
    std::optional<std::filesystem::path> nextAnswer() {
        if (m_answers.empty()) {
            return std::nullopt;
        }
        auto answer = std::move(m_answers.front());
        m_answers.pop_front();
        return answer;
    }

    std::deque<std::optional<std::filesystem::path>> m_answers;
    std::deque<std::vector<std::filesystem::path>> m_filesAnswers;
    std::vector<Call> m_calls;
};

} // namespace subrook
