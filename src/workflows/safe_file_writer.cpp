#include "workflows/safe_file_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace subrook {
namespace {

namespace fs = std::filesystem;

std::error_code lastError() {
    return {errno, std::generic_category()};
}

// Follows symbolic links to the file they finally name, so that saving over a link replaces the
// linked file and keeps the link. A dangling link yields the path it points to: the file is
// created there, as a plain write through the link would.
std::error_code resolveLinks(fs::path& path) {
    // Same bound as the kernel's own loop detection (ELOOP after 40 links).
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(path, ec);
        if (ec && ec != std::errc::no_such_file_or_directory) {
            return ec;
        }
        if (!fs::is_symlink(status)) {
            return {};
        }
        fs::path next = fs::read_symlink(path, ec);
        if (ec) {
            return ec;
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return std::make_error_code(std::errc::too_many_symbolic_link_levels);
}

// A name no other file in the folder is likely to have; O_EXCL settles any collision.
std::string temporaryName() {
    // One generator per thread: a batch saves files from several threads at once.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, ".subrook-%016llx.tmp",
                  static_cast<unsigned long long>(generator()));
    return buffer;
}

std::error_code writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

std::error_code writeInPlace(const fs::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        return lastError();
    }
    std::error_code ec = writeAll(fd, bytes);
    if (::close(fd) != 0 && !ec) {
        ec = lastError();
    }
    return ec;
}

} // namespace

std::error_code SafeFileWriter::write(const fs::path& target, std::string_view bytes,
                                      std::vector<fs::path>* unsyncedFolders) {
    if (target.empty()) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }

    // stat() follows every link, also the kernel's own (/dev/stderr → /proc/self/fd/2 → a pipe).
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) {
        return lastError(); // e.g. a parent that is a regular file, or a loop of links
    }
    if (exists && S_ISDIR(existing.st_mode)) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or a pipe (/dev/null, /dev/stdout, a FIFO) is written to, never replaced:
        // renaming over it would swap the device for a file.
        return writeInPlace(target, bytes);
    }

    fs::path path = target;
    if (std::error_code ec = resolveLinks(path)) {
        return ec;
    }
    if (exists && ::access(path.c_str(), W_OK) != 0) {
        // A plain write would be refused here; renaming over a file the user may not write
        // must not be the way around that.
        return lastError();
    }

    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder / temporaryName();
        // 0666 less the umask is what a plain new file gets.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return lastError();
        }
    }
    if (fd < 0) {
        return std::make_error_code(std::errc::file_exists);
    }

    auto fail = [&](std::error_code ec) {
        if (fd >= 0) {
            ::close(fd);
        }
        ::unlink(temporary.c_str());
        return ec;
    };

    if (exists) {
        // Owner first: changing it may clear set-id bits, which the mode then restores.
        // Only a privileged process may change the owner; anyone else keeps their own.
        if (::fchown(fd, existing.st_uid, existing.st_gid) != 0 && errno != EPERM) {
            return fail(lastError());
        }
        if (::fchmod(fd, existing.st_mode & 07777) != 0) {
            return fail(lastError());
        }
    }
    if (std::error_code ec = writeAll(fd, bytes)) {
        return fail(ec);
    }
    if (::fsync(fd) != 0) {
        return fail(lastError());
    }
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) {
        return fail(lastError());
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        return fail(lastError());
    }
    if (unsyncedFolders != nullptr) {
        unsyncedFolders->push_back(folder);
    } else {
        syncFolders({folder});
    }
    return {};
}

void SafeFileWriter::syncFolders(const std::vector<fs::path>& folders) {
    // Makes the renames durable; the new contents are already safe, so a failure here is not a
    // failed save. Saving a few hundred projects into one folder flushes it once, not per file.
    std::vector<fs::path> unique = folders;
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    for (const fs::path& folder : unique) {
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
}

std::string SafeFileWriter::describe(const std::error_code& error) {
    std::string text = error.message();
    if (text.empty()) {
        text = "Unknown error " + std::to_string(error.value());
    }
    return text;
}

} // namespace subrook
