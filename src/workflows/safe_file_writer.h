#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace subrook {

/// Replaces a file's content all at once: the bytes go to a temporary file beside the target,
/// are flushed to disk, and the temporary file is renamed over the target. A reader sees the old
/// content or the new one, never a mix, and a failure leaves the old file as it was and no
/// temporary file behind.
struct SafeFileWriter {
    /// Writes `bytes` to `target`. An existing target keeps its permission bits and is refused
    /// when it is not writable; a symbolic link is kept and the file it points to is replaced; a
    /// device or pipe (/dev/null) is written to in place. Returns an empty code on success.
    /// When `unsyncedFolders` is given, the folder holding the renamed file is added to it
    /// instead of being flushed at once, so that a caller saving many files can flush each
    /// folder once with syncFolders() at the end.
    static std::error_code write(const std::filesystem::path& target, std::string_view bytes,
                                 std::vector<std::filesystem::path>* unsyncedFolders = nullptr);

    /// Makes the renames in these folders durable (each folder flushed once). Best effort: the
    /// files' contents are already on disk when write() returns.
    static void syncFolders(const std::vector<std::filesystem::path>& folders);

    /// A one-line, human-readable description of a write error, e.g. "Not a directory".
    static std::string describe(const std::error_code& error);
};

} // namespace subrook
