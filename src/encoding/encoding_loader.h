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

/// Reads a subtitle file whole and decodes it to UTF-8 with strict converters: a sequence an
/// encoding does not define makes that attempt fail, it is never replaced. Never throws; a path
/// that is not a readable regular file (missing, folder, no permission, device) gives `failed`,
/// and so does a file too large for memory. Line endings are kept. A UTF-8 byte-order mark stays
/// in the text as U+FEFF; a UTF-16 one is consumed by the decoder.
struct EncodingLoader {
    /// Automatic detection over UTF-8, UTF-16 (marked, or unmarked with the zero bytes of mostly
    /// ASCII text), windows-1252, ISO-8859-1, ISO-8859-2; the first decoding in which under one
    /// scalar in a hundred is U+FFFD wins: success, needsHint, or failed (unreadable file).
    static LoadResult load(const std::filesystem::path& url);
    /// With the encodings of `hint`, the first that decodes wins: success, fallback (the
    /// ISO-8859-1 reading), or failed (unreadable file).
    static LoadResult load(const std::filesystem::path& url, LanguageGroup hint);
};

} // namespace subrook
