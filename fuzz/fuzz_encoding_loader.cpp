// The encoding loader on random bytes, through a file as the program reads it.
//
// Properties: automatic detection of a readable file ends in success or needsHint (never
// failed, never fallback) and its text is valid UTF-8; bytes that are already valid UTF-8 without
// NUL bytes (which mark unmarked UTF-16), a byte-order mark or U+FFFD come back exactly as they
// are, or repaired when they were encoded twice. The hinted path (group chosen by the first byte)
// ends in success or fallback with valid UTF-8.

#include "encoding/encoding_loader.h"
#include "fuzz_support.h"

#include <optional>
#include <string>
#include <string_view>

using namespace subrook;
using subrook::fuzz::check;

namespace {

const char* kindName(LoadResult::Kind kind) {
    switch (kind) {
    case LoadResult::Kind::success:
        return "success";
    case LoadResult::Kind::fallback:
        return "fallback";
    case LoadResult::Kind::needsHint:
        return "needsHint";
    case LoadResult::Kind::failed:
        return "failed";
    }
    return "?";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::TempFile file(".srt");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto& path = file.write(bytes);

    const LoadResult automatic = EncodingLoader::load(path);
    check(automatic.kind == LoadResult::Kind::success ||
              automatic.kind == LoadResult::Kind::needsHint,
          "automatic detection of a readable file gives success or needsHint",
          kindName(automatic.kind));
    if (automatic.kind == LoadResult::Kind::success) {
        check(fuzz::isValidUtf8(automatic.text), "decoded text is valid UTF-8");
    }
    if (fuzz::isValidUtf8(bytes) && bytes.find('\0') == std::string_view::npos &&
        !bytes.starts_with("\xEF\xBB\xBF") &&
        bytes.find("\xEF\xBF\xBD") == std::string_view::npos) {
        const std::optional<std::string> repaired = EncodingLoader::repairDoubleEncoding(bytes);
        check(automatic.kind == LoadResult::Kind::success &&
                  automatic.text == repaired.value_or(std::string(bytes)) &&
                  automatic.repairedDoubleEncoding == repaired.has_value(),
              "valid UTF-8 is read as UTF-8, byte for byte unless it was encoded twice");
    }
    if (automatic.kind == LoadResult::Kind::success) {
        check(!automatic.encoding.empty(), "a decoded text names its encoding");
        // Detection never takes a reading with the control characters of undefined bytes.
        if (!automatic.encoding.starts_with("UTF-")) {
            const std::string& text = automatic.text;
            for (auto pos = text.find('\xC2'); pos != std::string::npos && pos + 1 < text.size();
                 pos = text.find('\xC2', pos + 1)) {
                const auto next = static_cast<unsigned char>(text[pos + 1]);
                check(next < 0x80 || next > 0x9F, "no C1 control in a legacy reading",
                      automatic.encoding);
            }
        }
    }

    const auto& groups = LanguageGroup::allCases();
    const LanguageGroup hint = groups[size == 0 ? 0 : data[0] % groups.size()];
    const LoadResult hinted = EncodingLoader::load(path, hint);
    check(hinted.kind == LoadResult::Kind::success || hinted.kind == LoadResult::Kind::fallback,
          "the hinted path gives success or fallback", kindName(hinted.kind));
    check(fuzz::isValidUtf8(hinted.text), "hinted text is valid UTF-8", hint.rawValue());
    return 0;
}
