#pragma once

#include "encoding/language_group.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace subrook {

/// The outcome of decoding a file.
struct LoadResult {
    enum class Kind { success, fallback, needsHint, failed };

    Kind kind = Kind::failed;
    std::string text; ///< UTF-8; set for success and fallback only
    /// The customary name of the encoding that gave `text` ("UTF-8", "windows-1251", "KOI8-R",
    /// "UTF-16LE", …); empty for needsHint and failed.
    std::string encoding;
    /// The text had been encoded twice (UTF-8 read as windows-1252 and saved as UTF-8 again) and
    /// was repaired; `encoding` is then "UTF-8".
    bool repairedDoubleEncoding = false;

    static LoadResult success(std::string text, std::string encoding = {}) {
        return {Kind::success, std::move(text), std::move(encoding)};
    }
    static LoadResult fallback(std::string text, std::string encoding = "ISO-8859-1") {
        return {Kind::fallback, std::move(text), std::move(encoding)};
    }
    static LoadResult needsHint() { return {Kind::needsHint, {}, {}}; }
    static LoadResult failed() { return {Kind::failed, {}, {}}; }
};

/// Reads a subtitle file whole and decodes it to UTF-8 with strict converters: a sequence an
/// encoding does not define makes that attempt fail, it is never replaced. Never throws; a path
/// that is not a readable regular file (missing, folder, no permission, device) gives `failed`,
/// and so does a file too large for memory. Line endings are kept. A UTF-8 byte-order mark stays
/// in the text as U+FEFF; a UTF-16 or UTF-32 one is consumed.
struct EncodingLoader {
    /// Automatic detection: byte-order marks (UTF-8, UTF-16, UTF-32), strict UTF-8 (repaired when
    /// it was encoded twice), unmarked UTF-16 with the zero bytes of mostly ASCII text, then the
    /// legacy encodings of the language groups where a statistical detector's vote and the
    /// plausibility of the text agree; windows-1252 whenever it reads as plausible Western text.
    /// success, needsHint (no reading is trustworthy: never garbled text), or failed
    /// (unreadable file).
    static LoadResult load(const std::filesystem::path& url);
    /// With the encodings of `hint`: the member whose text reads most plausibly in the group's
    /// languages. success, fallback (no member decodes: the ISO-8859-1 reading), or failed
    /// (unreadable file).
    static LoadResult load(const std::filesystem::path& url, LanguageGroup hint);
    /// With exactly the encoding `name` (see `isKnownEncoding`): success, or failed when the file
    /// is unreadable, the name unknown or the bytes not valid in that encoding.
    static LoadResult load(const std::filesystem::path& url, std::string_view name);

    /// The same three on bytes already in memory (a reading never fails).
    static LoadResult decode(std::string_view bytes);
    static LoadResult decode(std::string_view bytes, LanguageGroup hint);
    static LoadResult decode(std::string_view bytes, std::string_view name);

    /// Whether `name` names an encoding the loader can force: any member of a group, UTF-8,
    /// UTF-16, UTF-16LE/BE, UTF-32, UTF-32LE/BE, or another name the conversion library knows.
    static bool isKnownEncoding(std::string_view name);

    /// The whole text repaired when it was encoded twice, else nothing. Guard: every character
    /// is one windows-1252 byte, those bytes are valid UTF-8 with letters beyond ASCII, and the
    /// result has no such pair left.
    static std::optional<std::string> repairDoubleEncoding(std::string_view text);
};

} // namespace subrook
