#include "encoding/encoding_loader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

namespace subrook {

namespace {

namespace fs = std::filesystem;

// Whole-file read. Only regular files are read: a folder is an error, and a FIFO or a device
// could block or never end.
std::optional<std::string> readWhole(const fs::path& url) {
    std::error_code ec;
    if (!fs::is_regular_file(url, ec) || ec)
        return std::nullopt;
    const std::uintmax_t size = fs::file_size(url, ec);
    if (ec)
        return std::nullopt;
    std::ifstream in(url, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // The file may have grown since its size was taken: read on to its end.
    std::array<char, 1 << 16> chunk{};
    while (in) {
        in.read(chunk.data(), chunk.size());
        bytes.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad())
        return std::nullopt;
    return bytes;
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openStrict(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter cnv(ucnv_open(name, &status));
    if (U_FAILURE(status))
        return nullptr;
    // Strict in both directions: an illegal, truncated or unmapped sequence ends the attempt
    // with an error instead of being replaced.
    ucnv_setToUCallBack(cnv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(cnv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return nullptr;
    return cnv;
}

// ICU's tables for the IBM PC code pages (IBM852, IBM866) and for Shift_JIS follow IBM's
// control-code layout and decode 0x1A, 0x1C and 0x7F as U+001C, U+007F and U+001A. The code
// pages themselves, like ASCII, mean U+001A, U+001C and U+007F; a DOS-era file ending in
// Ctrl-Z (0x1A) must not come back with a different control character.
bool usesIbmControlLayout(std::string_view converter) {
    return converter == "IBM852" || converter == "IBM866" || converter == "Shift_JIS";
}

void restoreAsciiControls(std::string& text) {
    for (char& c : text) {
        switch (c) {
        case 0x1C:
            c = 0x1A;
            break;
        case 0x7F:
            c = 0x1C;
            break;
        case 0x1A:
            c = 0x7F;
            break;
        default:
            break;
        }
    }
}

// Decodes all of `bytes` with the named ICU converter into UTF-8, or nothing when the converter
// cannot be opened or meets a sequence it does not define.
std::optional<std::string> decode(std::string_view bytes, const char* converter) {
    Converter source = openStrict(converter);
    Converter utf8 = openStrict("UTF-8");
    if (!source || !utf8)
        return std::nullopt;

    // Room for most texts in one pass: single-byte Latin text grows by a few per cent in UTF-8,
    // CJK double-byte text by half. The buffer doubles when that is not enough.
    std::string out(bytes.size() + bytes.size() / 2 + 64, '\0');
    char* target = out.data();
    const char* src = bytes.data();
    const char* const srcLimit = bytes.data() + bytes.size();
    std::array<UChar, 1 << 14> pivot{};
    UChar* pivotSource = pivot.data();
    UChar* pivotTarget = pivot.data();
    bool reset = true;
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        ucnv_convertEx(utf8.get(), source.get(), &target, out.data() + out.size(), &src, srcLimit,
                       pivot.data(), &pivotSource, &pivotTarget, pivot.data() + pivot.size(), reset,
                       /*flush=*/true, &status);
        reset = false;
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            const auto used = static_cast<std::size_t>(target - out.data());
            out.resize(out.size() * 2);
            target = out.data() + used;
            continue;
        }
        if (U_FAILURE(status))
            return std::nullopt;
        break;
    }
    out.resize(static_cast<std::size_t>(target - out.data()));
    if (usesIbmControlLayout(converter))
        restoreAsciiControls(out);
    return out;
}

bool hasUtf16ByteOrderMark(std::string_view bytes) {
    return bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                                 (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
}

enum class ByteOrder { none, little, big };

// The byte order that unmarked UTF-16 shows, if any. Any decoder accepts almost every even-length
// byte string as UTF-16, so a windows-1252 SRT with an even number of bytes would come back as
// CJK-looking text without a single replacement character. Real SRT text is largely ASCII (cue
// numbers, timings, "-->", line breaks), whose characters are `xx 00` pairs in little-endian and
// `00 xx` in big-endian, while single-byte text holds no zero bytes at all. So a byte order is
// taken only when at least a quarter of the pairs show its pattern and the opposite pattern is
// under a quarter as frequent. Chinese or Cyrillic UTF-16 subtitles still show 40 % or more of
// such pairs through their numbers, timings and spaces; a file of only CJK text without a mark
// has none and fails.
ByteOrder unmarkedUtf16Order(std::string_view bytes) {
    if (bytes.empty() || bytes.size() % 2 != 0)
        return ByteOrder::none;
    std::size_t little = 0; // `xx 00`
    std::size_t big = 0;    // `00 xx`
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t pairs = bytes.size() / 2;
    for (std::size_t i = 0; i < pairs; ++i) {
        const unsigned char first = p[2 * i];
        const unsigned char second = p[2 * i + 1];
        little += static_cast<std::size_t>(first != 0 && second == 0);
        big += static_cast<std::size_t>(first == 0 && second != 0);
    }
    if (little * 4 >= pairs && big * 4 < little)
        return ByteOrder::little;
    if (big * 4 >= pairs && little * 4 < big)
        return ByteOrder::big;
    return ByteOrder::none;
}

// What the automatic list looks at before choosing converters, gathered in one pass.
struct Sniff {
    bool utf16Mark = false;
    ByteOrder unmarkedUtf16 = ByteOrder::none;
};

Sniff sniff(std::string_view bytes) {
    Sniff s;
    s.utf16Mark = hasUtf16ByteOrderMark(bytes);
    if (!s.utf16Mark)
        s.unmarkedUtf16 = unmarkedUtf16Order(bytes);
    return s;
}

// One entry of the automatic list: picks the converter to try for these bytes, or declines.
using ConverterChoice = const char* (*)(const Sniff& sniff);

// UTF-8, unless the bytes show the pattern of unmarked UTF-16. UTF-16 text whose bytes all stay
// below 0x80 (ASCII, most of Cyrillic) is also valid UTF-8, one NUL beside every character, and
// would never reach the UTF-16 entries otherwise. UTF-8 subtitles hold no NUL bytes.
const char* utf8Choice(const Sniff& s) {
    return s.unmarkedUtf16 == ByteOrder::none ? "UTF-8" : nullptr;
}

// "Unicode": UTF-16 with a byte-order mark in either order, or unmarked little-endian UTF-16.
// ICU's generic UTF-16 converter takes the order from the mark and drops the mark itself, so
// such text starts without U+FEFF (a UTF-8 mark, by contrast, stays in the text as U+FEFF).
const char* unicodeChoice(const Sniff& s) {
    if (s.utf16Mark)
        return "UTF-16";
    return s.unmarkedUtf16 == ByteOrder::little ? "UTF-16LE" : nullptr;
}

// "UTF-16": unmarked big-endian UTF-16. Marked text was already tried by the entry before with
// the same converter, which gave the only answer it can give.
const char* utf16Choice(const Sniff& s) {
    return s.unmarkedUtf16 == ByteOrder::big ? "UTF-16BE" : nullptr;
}

const std::array<ConverterChoice, 6>& autoEncodings() {
    // Built once; initialisation of a function-local static is thread-safe.
    static const std::array<ConverterChoice, 6> kList{
        utf8Choice,
        unicodeChoice,
        utf16Choice,
        [](const Sniff&) -> const char* { return "windows-1252"; },
        [](const Sniff&) -> const char* { return "ISO-8859-1"; },
        [](const Sniff&) -> const char* { return "ISO-8859-2"; },
    };
    return kList;
}

// Accepts text in which fewer than one scalar in a hundred is U+FFFD. `text` is valid UTF-8.
bool looksValid(std::string_view text) {
    std::size_t scalars = 0;
    for (const char c : text)
        scalars += static_cast<std::size_t>((static_cast<unsigned char>(c) & 0xC0) != 0x80);
    std::size_t replacements = 0;
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    for (auto pos = text.find(kReplacement); pos != std::string_view::npos;
         pos = text.find(kReplacement, pos + kReplacement.size()))
        ++replacements;
    const double total = scalars == 0 ? 1.0 : static_cast<double>(scalars);
    return static_cast<double>(replacements) / total < 0.01;
}

} // namespace

LoadResult EncodingLoader::load(const fs::path& url) {
    try {
        const std::optional<std::string> bytes = readWhole(url);
        if (!bytes)
            return LoadResult::failed();
        const Sniff s = sniff(*bytes);
        for (const ConverterChoice choose : autoEncodings()) {
            const char* converter = choose(s);
            if (converter == nullptr)
                continue;
            std::optional<std::string> text = decode(*bytes, converter);
            if (text && looksValid(*text))
                return LoadResult::success(std::move(*text));
        }
        return LoadResult::needsHint();
    } catch (const std::exception&) {
        // Out of memory for a huge file, above all: the file could not be read.
        return LoadResult::failed();
    }
}

LoadResult EncodingLoader::load(const fs::path& url, LanguageGroup hint) {
    try {
        const std::optional<std::string> bytes = readWhole(url);
        if (!bytes)
            return LoadResult::failed();
        for (const std::string& converter : hint.encodings()) {
            if (std::optional<std::string> text = decode(*bytes, converter.c_str()))
                return LoadResult::success(std::move(*text));
        }
        if (std::optional<std::string> text = decode(*bytes, "ISO-8859-1"))
            return LoadResult::fallback(std::move(*text));
        return LoadResult::failed();
    } catch (const std::exception&) {
        return LoadResult::failed();
    }
}

} // namespace subrook
