#pragma once

#include <filesystem>
#include <iosfwd>
#include <system_error>

namespace subrook::cli {

/// Standard input saved whole to a private temporary file, for the loaders, which read files
/// (detection needs every byte anyway). The file goes with the object.
class StandardInputFile {
public:
    explicit StandardInputFile(std::istream& in);
    StandardInputFile(const StandardInputFile&) = delete;
    StandardInputFile& operator=(const StandardInputFile&) = delete;
    ~StandardInputFile();

    /// Empty when it could not be saved; see error().
    const std::filesystem::path& path() const { return m_path; }
    const std::error_code& error() const { return m_error; }

private:
    std::filesystem::path m_path;
    std::error_code m_error;
};

} // namespace subrook::cli
