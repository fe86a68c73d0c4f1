#pragma once

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

namespace subrook::cli {

/// A file written piece by piece and put in place at the end in one step, for reports that
/// grow with a batch: what is written goes to disk at once instead of waiting in memory.
/// Until commit() the target keeps its old content; a failure or a batch that ends without
/// commit() leaves no temporary file behind. "-" writes to `standardOutput` as it comes; a
/// device or pipe is written in place.
class StreamedFile {
public:
    StreamedFile(const std::string& destination, std::ostream& standardOutput);
    StreamedFile(const StreamedFile&) = delete;
    StreamedFile& operator=(const StreamedFile&) = delete;
    ~StreamedFile();

    /// The first error, if any (opening included); later writes are then ignored.
    const std::error_code& error() const { return m_error; }
    void write(std::string_view bytes);
    /// Flushes and puts the file in place; returns the first error of the whole run.
    std::error_code commit();

private:
    void fail(std::error_code error);

    std::ostream* m_stream = nullptr; // "-"
    std::FILE* m_file = nullptr;
    std::filesystem::path m_target;    // after following links
    std::filesystem::path m_temporary; // empty: writing in place
    std::error_code m_error;
};

} // namespace subrook::cli
