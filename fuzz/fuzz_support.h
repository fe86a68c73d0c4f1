#pragma once

// Helpers shared by the fuzz targets: a failed property aborts with a message (libFuzzer then
// saves the input as a crash artifact), and file-based readers get their bytes through a file.

#include "core/utf8.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace subrook::fuzz {

/// Reports a broken property and aborts, so the input is kept as a reproducer.
[[noreturn]] inline void fail(std::string_view property, std::string_view detail = {}) {
    std::fprintf(stderr, "PROPERTY FAILED: %.*s\n%.*s\n", static_cast<int>(property.size()),
                 property.data(), static_cast<int>(detail.size()), detail.data());
    std::abort();
}

inline void check(bool holds, std::string_view property, std::string_view detail = {}) {
    if (!holds) {
        fail(property, detail);
    }
}

/// Decodes the next scalar of UTF-8 `text` at `pos`; false on an ill-formed sequence
/// (overlong forms, surrogates and values above U+10FFFF are ill-formed).
inline bool nextScalar(std::string_view text, std::size_t& pos, char32_t& out) {
    const utf8::Decoded step = utf8::decode(text, pos);
    if (!step.valid) {
        return false;
    }
    out = step.scalar;
    pos += step.length;
    return true;
}

inline bool isValidUtf8(std::string_view text) {
    return utf8::isValid(text);
}

/// A file holding the current input, in memory-backed /dev/shm when present; removed on exit.
class TempFile {
public:
    explicit TempFile(std::string_view extension) {
        std::error_code ec;
        std::filesystem::path dir = "/dev/shm";
        if (!std::filesystem::is_directory(dir, ec)) {
            dir = std::filesystem::temp_directory_path(ec);
        }
        m_path = dir / ("subrook-fuzz-" + std::to_string(::getpid()) + std::string(extension));
    }
    ~TempFile() {
        std::error_code ec;
        std::filesystem::remove(m_path, ec);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::filesystem::path& write(std::string_view bytes) {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            fail("the fuzz input could be written to a temporary file", m_path.string());
        }
        return m_path;
    }

private:
    std::filesystem::path m_path;
};

} // namespace subrook::fuzz
