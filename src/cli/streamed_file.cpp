/*
 * Sends output to one of three places: the given stream for "-", an existing non-regular file
 * written in place, or a hidden temporary file beside the target that commit() renames over it.
 * The constructor picks the mode and records any opening error. write() appends until the first
 * error. fail() keeps that first error and deletes the temporary file. commit() flushes, syncs and
 * renames. The destructor closes a file that commit() never took and removes any temporary file
 * still named.
 */
#include "cli/streamed_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace subrook::cli {
namespace {

namespace fs = std::filesystem;

std::error_code lastError() {
    return {errno, std::generic_category()};
}

} // namespace

StreamedFile::StreamedFile(const std::string& destination, std::ostream& standardOutput) {
    if (destination == "-") {
        m_stream = &standardOutput;
        return;
    }
    if (destination.empty()) {
        m_error = std::make_error_code(std::errc::no_such_file_or_directory);
        return;
    }
    struct stat existing {};
    const bool exists = ::stat(destination.c_str(), &existing) == 0;
    // A missing destination is allowed and will be created; any other stat failure stops here.
    if (!exists && errno != ENOENT) {
        m_error = lastError();
        return;
    }
    if (exists && S_ISDIR(existing.st_mode)) {
        m_error = std::make_error_code(std::errc::is_a_directory);
        return;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        m_file = std::fopen(destination.c_str(), "w"); // /dev/null, a pipe: never replaced
        if (m_file == nullptr) {
            m_error = lastError();
        }
        return;
    }
    std::error_code ec;
    // A link is kept and the file it names replaced, as saving does.
    m_target = exists ? fs::canonical(destination, ec) : fs::path(destination);
    if (ec) {
        m_error = ec;
        return;
    }
    if (exists && ::access(m_target.c_str(), W_OK) != 0) {
        m_error = lastError();
        return;
    }
    // The temporary file sits in the target's own folder so that the final rename stays on one
    // file system.
    const fs::path folder = m_target.has_parent_path() ? m_target.parent_path() : fs::path(".");
    std::string pattern = (folder / ".subrook-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        m_error = lastError();
        return;
    }
    m_temporary = pattern;
    mode_t mode = 0;
    if (exists) {
        mode = existing.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is set to zero and restored at once; with a
        // mask of 022 a new file gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask; // what a plain new file gets
    }
    // The error is captured before close() can change errno.
    if (::fchmod(fd, mode) != 0 || (m_file = ::fdopen(fd, "w")) == nullptr) {
        fail(lastError());
        ::close(fd);
        return;
    }
}

StreamedFile::~StreamedFile() {
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
    }
}

void StreamedFile::fail(std::error_code error) {
    if (!m_error) {
        m_error = error;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

void StreamedFile::write(std::string_view bytes) {
    if (m_error) {
        return;
    }
    if (m_stream != nullptr) {
        m_stream->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!*m_stream) {
            m_error = std::make_error_code(std::errc::io_error);
        }
    } else if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
        fail(lastError());
    }
}

std::error_code StreamedFile::commit() {
    if (m_stream != nullptr) {
        if (!m_error && !m_stream->flush()) {
            m_error = std::make_error_code(std::errc::io_error);
        }
        return m_error;
    }
    if (m_error) {
        return m_error;
    }
    // Taking the pointer clears m_file, so the destructor never closes this file a second time,
    // whatever happens below.
    std::FILE* file = std::exchange(m_file, nullptr);
    const bool flushed =
        std::fflush(file) == 0 && (m_temporary.empty() || ::fsync(fileno(file)) == 0);
    const std::error_code flushError = flushed ? std::error_code() : lastError();
    // A flush or sync failure outranks a close failure, because its errno was saved before fclose
    // could overwrite it.
    if (std::fclose(file) != 0 || !flushed) {
        fail(flushed ? lastError() : flushError);
        return m_error;
    }
    if (!m_temporary.empty()) {
        if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
            fail(lastError());
            return m_error;
        }
        m_temporary.clear();
    }
    return {};
}

} // namespace subrook::cli
