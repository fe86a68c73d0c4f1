/*
 * Copies a whole input stream into a new file under TMPDIR, or /tmp when that is unset or empty,
 * so that code which reads files can open it. The constructor does all the work. On any failure it
 * keeps the first error, unlinks the partial file and leaves the path empty. The destructor
 * unlinks a file that was kept.
 */
#include "cli/standard_input.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <istream>
#include <string>
#include <unistd.h>

namespace subrook::cli {

StandardInputFile::StandardInputFile(std::istream& in) {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                          "/subrook-stdin-XXXXXX";
    const int fd = ::mkstemp(pattern.data()); // readable by its owner only
    if (fd < 0) {
        m_error = {errno, std::generic_category()};
        return;
    }
    m_path = pattern;
    std::array<char, 1 << 16> buffer;
    // gcount() also covers the short last read that ends the loop, so the final partial chunk is
    // still written.
    while (in) {
        in.read(buffer.data(), buffer.size());
        const char* data = buffer.data();
        auto left = static_cast<std::size_t>(in.gcount());
        while (left > 0) {
            const ssize_t n = ::write(fd, data, left);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                m_error = {errno, std::generic_category()};
                break;
            }
            data += n;
            left -= static_cast<std::size_t>(n);
        }
        if (m_error) {
            break;
        }
    }
    if (::close(fd) != 0 && !m_error) {
        m_error = {errno, std::generic_category()};
    }
    if (in.bad() && !m_error) {
        m_error = std::make_error_code(std::errc::io_error);
    }
    if (m_error) {
        ::unlink(m_path.c_str());
        m_path.clear();
    }
}

StandardInputFile::~StandardInputFile() {
    if (!m_path.empty()) {
        ::unlink(m_path.c_str());
    }
}

} // namespace subrook::cli
