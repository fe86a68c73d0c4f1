#pragma once

#include "encoding/language_group.h"

#include <filesystem>
#include <string>
#include <utility>

namespace subrook {

/// The outcome of decoding a file.
struct LoadResult {
    enum class Kind { success, fallback, needsHint, failed };

    Kind kind = Kind::failed;
    std::string text; ///< UTF-8; set for success and fallback only

    static LoadResult success(std::string text) { return {Kind::success, std::move(text)}; }
    static LoadResult fallback(std::string text) { return {Kind::fallback, std::move(text)}; }
    static LoadResult needsHint() { return {Kind::needsHint, {}}; }
    static LoadResult failed() { return {Kind::failed, {}}; }
};

/// Reads a subtitle file whole and decodes it to UTF-8. Never throws.
struct EncodingLoader {
    /// Automatic detection: success, needsHint, or failed (unreadable file).
    static LoadResult load(const std::filesystem::path& url);
    /// With the encodings of `hint`: success, fallback (ISO-8859-1 reading), or failed.
    static LoadResult load(const std::filesystem::path& url, LanguageGroup hint);
};

} // namespace subrook
