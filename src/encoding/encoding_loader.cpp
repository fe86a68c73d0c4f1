#include "encoding/encoding_loader.h"

#include "core/utf8.h"
#include "encoding/text_plausibility.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <uchardet.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ucsdet.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <vector>

namespace subrook {

namespace {

namespace fs = std::filesystem;

// Whole-file read. Only regular files are read: a folder is an error, and a FIFO or a device
// could block or never end.
std::optional<std::string> readWhole(const fs::path& url) {
    std::error_code ec;
    if (!fs::is_regular_file(url, ec) || ec) {
        return std::nullopt;
    }
    const std::uintmax_t size = fs::file_size(url, ec);
    if (ec) {
        return std::nullopt;
    }
    std::ifstream in(url, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    // The file may have grown since its size was taken: read on to its end.
    std::array<char, 1 << 16> chunk{};
    while (in) {
        in.read(chunk.data(), chunk.size());
        bytes.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openStrict(const char* name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter cnv(ucnv_open(name, &status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    // Strict in both directions: an illegal, truncated or unmapped sequence ends the attempt
    // with an error instead of being replaced.
    ucnv_setToUCallBack(cnv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(cnv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    return cnv;
}

// How each customary name is decoded. ICU's tables for the IBM PC code pages (IBM852, IBM866)
// and for Shift_JIS follow IBM's control-code layout and decode 0x1A, 0x1C and 0x7F as U+001C,
// U+007F and U+001A. The code pages themselves, like ASCII, mean U+001A, U+001C and U+007F; a
// DOS-era file ending in Ctrl-Z (0x1A) must not come back with a different control character.
struct Codec {
    std::string_view name; // as reported and accepted
    const char* converter; // ICU converter
    bool ibmControls = false;
    bool composes = false; // windows-1258 writes tone marks as combining characters
};

// Shift_JIS as Windows writes it (CP932, ICU's Shift_JIS), EUC-KR with the Unified Hangul
// Code extension that Windows writes under that name (CP949), Big5 with the Hong Kong
// extension (which includes what CP950 adds).
constexpr Codec kCodecs[] = {
    {"windows-1252", "windows-1252"},
    {"ISO-8859-1", "ISO-8859-1"},
    {"windows-1250", "windows-1250"},
    {"ISO-8859-2", "ISO-8859-2"},
    {"IBM852", "IBM852", true},
    {"windows-1251", "windows-1251"},
    {"KOI8-R", "KOI8-R"},
    {"KOI8-U", "KOI8-U"},
    {"IBM866", "IBM866", true},
    {"ISO-8859-5", "ISO-8859-5"},
    {"windows-1253", "windows-1253"},
    {"ISO-8859-7", "ISO-8859-7"},
    {"windows-1254", "windows-1254"},
    {"ISO-8859-9", "ISO-8859-9"},
    {"windows-1255", "windows-1255"},
    {"ISO-8859-8", "ISO-8859-8"},
    {"windows-1256", "windows-1256"},
    {"ISO-8859-6", "ISO-8859-6"},
    {"windows-1257", "windows-1257"},
    {"ISO-8859-13", "ISO-8859-13"},
    {"ISO-8859-4", "ISO-8859-4"},
    {"Shift_JIS", "ibm-943_P15A-2003", true},
    {"EUC-JP", "EUC-JP"},
    {"EUC-KR", "windows-949"},
    {"GB18030", "GB18030"},
    {"Big5", "Big5-HKSCS"},
    {"windows-874", "windows-874"},
    {"windows-1258", "windows-1258", false, true},
    {"UTF-8", "UTF-8"},
    {"UTF-16LE", "UTF-16LE"},
    {"UTF-16BE", "UTF-16BE"},
    {"UTF-32LE", "UTF-32LE"},
    {"UTF-32BE", "UTF-32BE"},
};

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

const Codec* findCodec(std::string_view name) {
    for (const Codec& codec : kCodecs) {
        if (sameNameIgnoringCase(codec.name, name)) {
            return &codec;
        }
    }
    return nullptr;
}

const Codec& codecFor(std::string_view name) {
    const Codec* codec = findCodec(name);
    // Every group member has an entry; a missing one is a broken table.
    if (codec == nullptr) {
        std::terminate();
    }
    return *codec;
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

// UTF-8 → UTF-16 → NFC → UTF-8. Vietnamese windows-1258 text comes out as base letters with
// combining tone marks ("ê" + U+0301); the precomposed form ("ế") is what fonts, search and the
// reading-speed count expect.
std::optional<std::string> composed(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status) || text.size() > INT32_MAX / 2) {
        return std::nullopt;
    }
    std::vector<UChar> units(text.size() + 1);
    int32_t length = 0;
    u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &length, text.data(),
                  static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    std::vector<UChar> normal(static_cast<std::size_t>(length) + 1);
    const int32_t normalLength = unorm2_normalize(nfc, units.data(), length, normal.data(),
                                                  static_cast<int32_t>(normal.size()), &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    std::string out(static_cast<std::size_t>(normalLength) * 3, '\0');
    int32_t outLength = 0;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &outLength, normal.data(),
                normalLength, &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(outLength));
    return out;
}

// Decodes all of `bytes` with the named ICU converter into UTF-8, or nothing when the converter
// cannot be opened or meets a sequence it does not define.
std::optional<std::string> convert(std::string_view bytes, const char* converter) {
    Converter source = openStrict(converter);
    Converter utf8 = openStrict("UTF-8");
    if (!source || !utf8) {
        return std::nullopt;
    }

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
        if (U_FAILURE(status)) {
            return std::nullopt;
        }
        break;
    }
    out.resize(static_cast<std::size_t>(target - out.data()));
    return out;
}

// A single-byte code page as a table from byte to UTF-8, read once from the converter: a 10 MB
// file then decodes in one pass over a lookup instead of through the converter's pivot.
struct ByteTable {
    std::array<std::array<char, 4>, 256> utf8{};
    std::array<std::uint8_t, 256> length{}; // 0: the byte is undefined
};

std::optional<ByteTable> makeByteTable(const char* converter) {
    Converter probe = openStrict(converter);
    if (!probe || ucnv_getMaxCharSize(probe.get()) != 1 || ucnv_getMinCharSize(probe.get()) != 1) {
        return std::nullopt;
    }
    ByteTable table;
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        if (std::optional<std::string> one = convert(std::string_view(&byte, 1), converter)) {
            if (one->size() > 4) {
                return std::nullopt;
            }
            std::copy(one->begin(), one->end(), table.utf8[static_cast<std::size_t>(b)].begin());
            table.length[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(one->size());
        }
    }
    return table;
}

const ByteTable* byteTableFor(const Codec& codec) {
    // Built once for every codec of the list; initialisation of a local static is thread-safe.
    static const auto kTables = [] {
        std::vector<std::pair<const Codec*, std::optional<ByteTable>>> tables;
        for (const Codec& c : kCodecs) {
            tables.emplace_back(&c, makeByteTable(c.converter));
        }
        return tables;
    }();
    for (const auto& [c, table] : kTables) {
        if (c == &codec) {
            return table ? &*table : nullptr;
        }
    }
    return nullptr;
}

std::optional<std::string> decodeWithTable(std::string_view bytes, const ByteTable& table) {
    std::size_t size = 0;
    for (const char c : bytes) {
        const std::uint8_t n = table.length[static_cast<unsigned char>(c)];
        if (n == 0) {
            return std::nullopt;
        }
        size += n;
    }
    std::string out(size, '\0');
    char* target = out.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        const std::uint8_t n = table.length[b];
        std::memcpy(target, table.utf8[b].data(), n);
        target += n;
    }
    return out;
}

std::optional<std::string> decodeAs(std::string_view bytes, const Codec& codec) {
    const ByteTable* table = byteTableFor(codec);
    std::optional<std::string> text =
        table != nullptr ? decodeWithTable(bytes, *table) : convert(bytes, codec.converter);
    if (!text) {
        return std::nullopt;
    }
    if (codec.ibmControls) {
        restoreAsciiControls(*text);
    }
    if (codec.composes) {
        return composed(*text);
    }
    return text;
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
    if (bytes.empty() || bytes.size() % 2 != 0) {
        return ByteOrder::none;
    }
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
    if (little * 4 >= pairs && big * 4 < little) {
        return ByteOrder::little;
    }
    if (big * 4 >= pairs && little * 4 < big) {
        return ByteOrder::big;
    }
    return ByteOrder::none;
}

// Accepts text in which fewer than one scalar in a hundred is U+FFFD. `text` is valid UTF-8.
bool looksValid(std::string_view text) {
    std::size_t scalars = 0;
    for (const char c : text) {
        scalars += static_cast<std::size_t>(!utf8::isContinuation(static_cast<unsigned char>(c)));
    }
    std::size_t replacements = 0;
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    for (auto pos = text.find(kReplacement); pos != std::string_view::npos;
         pos = text.find(kReplacement, pos + kReplacement.size())) {
        ++replacements;
    }
    const double total = scalars == 0 ? 1.0 : static_cast<double>(scalars);
    return static_cast<double>(replacements) / total < 0.01;
}

// The byte windows-1252 writes for each of U+0080–U+02FF and the punctuation beyond, or -1.
// U+0081, U+008D, U+008F, U+0090 and U+009D stand for the five bytes windows-1252 leaves
// undefined: tools that decode windows-1252 without a table gap keep them as those controls,
// and they are the second bytes of "Á", "Í", "Ï", "Ð" and "Ý" in UTF-8.
int windows1252Byte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<int>(c);
    }
    static constexpr std::array<char16_t, 32> kHigh{
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == c) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

// A UTF-8 lead byte followed by a continuation byte, both as windows-1252 characters: "Ã©".
bool hasTellTalePair(std::string_view text) {
    int previous = -1;
    for (std::size_t pos = 0; pos < text.size();) {
        const utf8::Decoded d = utf8::decode(text, pos);
        pos += d.length;
        const int byte = windows1252Byte(d.scalar);
        if (previous >= 0xC2 && previous <= 0xF4 && byte >= 0x80 && byte <= 0xBF) {
            return true;
        }
        previous = byte;
    }
    return false;
}

// The group a detector's answer votes for. Detectors name a close relative as often as the
// encoding itself (windows-1251 as MacCyrillic, KOI8-U as KOI8-R, Lithuanian ISO-8859-4 as
// ISO-8859-10), so every name of a script counts, also those outside the groups.
std::optional<LanguageGroup> groupOfDetectorAnswer(std::string_view answer) {
    static constexpr std::pair<std::string_view, LanguageGroup::Case> kVotes[] = {
        {"WINDOWS-1252", LanguageGroup::western},
        {"ISO-8859-1", LanguageGroup::western},
        {"ISO-8859-15", LanguageGroup::western},
        {"WINDOWS-1250", LanguageGroup::central},
        {"ISO-8859-2", LanguageGroup::central},
        {"IBM852", LanguageGroup::central},
        {"MAC-CENTRALEUROPE", LanguageGroup::central},
        {"ISO-8859-16", LanguageGroup::central},
        {"WINDOWS-1251", LanguageGroup::cyrillic},
        {"KOI8-R", LanguageGroup::cyrillic},
        {"KOI8-U", LanguageGroup::cyrillic},
        {"IBM866", LanguageGroup::cyrillic},
        {"ISO-8859-5", LanguageGroup::cyrillic},
        {"IBM855", LanguageGroup::cyrillic},
        {"MAC-CYRILLIC", LanguageGroup::cyrillic},
        {"WINDOWS-1253", LanguageGroup::greek},
        {"ISO-8859-7", LanguageGroup::greek},
        {"WINDOWS-1254", LanguageGroup::turkish},
        {"ISO-8859-9", LanguageGroup::turkish},
        {"ISO-8859-3", LanguageGroup::turkish},
        {"WINDOWS-1255", LanguageGroup::hebrew},
        {"ISO-8859-8", LanguageGroup::hebrew},
        {"ISO-8859-8-I", LanguageGroup::hebrew},
        {"WINDOWS-1256", LanguageGroup::arabic},
        {"ISO-8859-6", LanguageGroup::arabic},
        {"WINDOWS-1257", LanguageGroup::baltic},
        {"ISO-8859-13", LanguageGroup::baltic},
        {"ISO-8859-4", LanguageGroup::baltic},
        {"ISO-8859-10", LanguageGroup::baltic},
        {"SHIFT_JIS", LanguageGroup::japanese},
        {"EUC-JP", LanguageGroup::japanese},
        {"EUC-KR", LanguageGroup::korean},
        {"UHC", LanguageGroup::korean},
        {"JOHAB", LanguageGroup::korean},
        {"GB18030", LanguageGroup::chineseS},
        {"GB2312", LanguageGroup::chineseS},
        {"GBK", LanguageGroup::chineseS},
        {"BIG5", LanguageGroup::chineseT},
        {"EUC-TW", LanguageGroup::chineseT},
        {"TIS-620", LanguageGroup::thai},
        {"WINDOWS-874", LanguageGroup::thai},
        {"ISO-8859-11", LanguageGroup::thai},
        {"WINDOWS-1258", LanguageGroup::vietnamese},
    };
    for (const auto& [name, group] : kVotes) {
        if (sameNameIgnoringCase(name, answer)) {
            return LanguageGroup(group);
        }
    }
    return std::nullopt;
}

std::optional<LanguageGroup> uchardetVote(std::string_view bytes) {
    uchardet_t detector = uchardet_new();
    if (detector == nullptr) {
        return std::nullopt;
    }
    std::optional<LanguageGroup> vote;
    if (uchardet_handle_data(detector, bytes.data(), bytes.size()) == 0) {
        uchardet_data_end(detector);
        if (const char* answer = uchardet_get_charset(detector)) {
            vote = groupOfDetectorAnswer(answer);
        }
    }
    uchardet_delete(detector);
    return vote;
}

// ICU's detector, asked when the first has no answer in our groups (it gives none on short
// files or letter tables). Its best answer that names a group, if it is at all confident.
std::optional<LanguageGroup> icuVote(std::string_view bytes) {
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector* detector = ucsdet_open(&status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    std::optional<LanguageGroup> vote;
    ucsdet_setText(detector, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    int32_t count = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector, &count, &status);
    for (int32_t i = 0; U_SUCCESS(status) && i < count && !vote; ++i) {
        const int32_t confidence = ucsdet_getConfidence(matches[i], &status);
        const char* name = ucsdet_getName(matches[i], &status);
        if (U_FAILURE(status) || confidence < 10) {
            break;
        }
        vote = groupOfDetectorAnswer(name);
    }
    ucsdet_close(detector);
    return vote;
}

// U+0080–U+009F in UTF-8: C2 80 to C2 9F.
bool hasC1Control(std::string_view text) {
    for (auto pos = text.find('\xC2'); pos != std::string_view::npos && pos + 1 < text.size();
         pos = text.find('\xC2', pos + 1)) {
        const auto next = static_cast<unsigned char>(text[pos + 1]);
        if (next >= 0x80 && next <= 0x9F) {
            return true;
        }
    }
    return false;
}

struct Reading {
    LanguageGroup group = LanguageGroup::western;
    const Codec* codec = nullptr;
    std::string text;
    Plausibility plausibility;
};

// The members of `group` that decode `bytes`, the most plausible reading first; ties keep the
// order of the group's list.
std::vector<Reading> rankedReadings(std::string_view bytes, LanguageGroup group) {
    std::vector<Reading> readings;
    for (const std::string& name : group.encodings()) {
        const Codec& codec = codecFor(name);
        if (std::optional<std::string> text = decodeAs(bytes, codec)) {
            const Plausibility p = assessText(*text, group);
            readings.push_back(Reading{group, &codec, std::move(*text), p});
        }
    }
    std::stable_sort(readings.begin(), readings.end(), [](const Reading& a, const Reading& b) {
        if (a.plausibility.plausible != b.plausibility.plausible) {
            return a.plausibility.plausible;
        }
        return a.plausibility.score > b.plausibility.score;
    });
    return readings;
}

// The member of `group` whose reading of `bytes` is most plausible. Nothing when no member
// decodes the bytes.
std::optional<Reading> bestReading(std::string_view bytes, LanguageGroup group) {
    std::vector<Reading> readings = rankedReadings(bytes, group);
    if (readings.empty()) {
        return std::nullopt;
    }
    return std::move(readings.front());
}

// Detection judges a large file by a sample; the chosen encoding then decodes it all. The
// sample is made of whole lines that hold bytes beyond ASCII, 64 KiB of them (a thousand cues
// of dialogue): a film whose first ten minutes are music cues and credits in ASCII still gets
// judged by its dialogue. Whole lines, because no legacy encoding of the groups uses the line
// feed as the second byte of a pair.
constexpr std::size_t kSampleBytes = 64 * 1024;

std::string sampleOf(std::string_view bytes) {
    std::string sample;
    for (std::size_t pos = 0; pos < bytes.size() && sample.size() < kSampleBytes;) {
        std::size_t end = bytes.find('\n', pos);
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        const std::string_view line = bytes.substr(pos, end - pos);
        if (std::any_of(line.begin(), line.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            sample += line;
        }
        pos = end;
    }
    return sample;
}

bool isLatinSingleByteGroup(LanguageGroup group) {
    switch (group.kind()) {
    case LanguageGroup::western:
    case LanguageGroup::central:
    case LanguageGroup::turkish:
    case LanguageGroup::baltic:
    case LanguageGroup::vietnamese:
        return true;
    default:
        return false;
    }
}

// Under this many letters beyond ASCII, alphabets cannot tell the Latin code pages apart: a
// line or two reads well in several of them (Latvian "Vēl ne" is Czech-looking "Všl ne" in
// IBM852, Lithuanian "Paskubėk" Latvian-looking "Paskubģk" in windows-1257), and detectors
// vote wrongly on them. Whole dialogues have more letters and a clear winner.
constexpr std::size_t kFewLetters = 16;

// Whether a text of few letters reads as well, and differently, in another Latin code page.
bool readsAnotherWayAsWell(std::string_view sample, const Reading& chosen,
                           std::optional<LanguageGroup> vote) {
    if (chosen.plausibility.letters >= kFewLetters || !isLatinSingleByteGroup(chosen.group)) {
        return false;
    }
    const auto rivals = [&](const Reading& r) {
        return r.codec != chosen.codec && r.plausibility.plausible && r.text != chosen.text &&
               (r.plausibility.score > chosen.plausibility.score ||
                (r.plausibility.score == chosen.plausibility.score &&
                 r.plausibility.letters >= chosen.plausibility.letters));
    };
    for (LanguageGroup g : LanguageGroup::allCases()) {
        if (!isLatinSingleByteGroup(g) || (vote && g == *vote && !(g == chosen.group))) {
            continue;
        }
        for (const Reading& r : rankedReadings(sample, g)) {
            if (rivals(r)) {
                return true;
            }
        }
    }
    return false;
}

LoadResult decodeLegacy(std::string_view bytes) {
    const bool whole = bytes.size() <= kSampleBytes;
    const std::string sampled = whole ? std::string() : sampleOf(bytes);
    const std::string_view sample = whole ? bytes : std::string_view(sampled);
    std::optional<LanguageGroup> vote = uchardetVote(sample);
    if (!vote) {
        vote = icuVote(sample);
    }

    std::optional<Reading> chosen;
    std::optional<Reading> western = bestReading(sample, LanguageGroup::western);
    if (western && !western->plausibility.plausible) {
        western.reset();
    }
    // Western text stays windows-1252 unless the voted group reads the bytes better: a
    // Hungarian windows-1250 file reads as Western with "õ" for "ő", but better as Hungarian.
    if (vote && !(*vote == LanguageGroup::western)) {
        std::optional<Reading> other = bestReading(sample, *vote);
        // Equally good readings happen on short files. The one that makes letters of more of
        // the bytes wins ("naïve café ÿ" over "naďve café ˙"): bytes beyond ASCII in subtitles
        // are letters far more often than symbols. Otherwise neither can be trusted and the
        // user is asked: Polish "Dziękuję" reads as Western "Dziêkujê", and one detector takes
        // Czech "Dobrý den." for Vietnamese "Dobrư den.".
        if (other && other->plausibility.plausible) {
            const bool tie = western && other->plausibility.score == western->plausibility.score;
            if (!western || other->plausibility.score > western->plausibility.score ||
                (tie && other->plausibility.letters > western->plausibility.letters)) {
                chosen = std::move(other);
            } else if (tie && other->plausibility.letters == western->plausibility.letters &&
                       other->text != western->text) {
                return LoadResult::needsHint();
            }
        }
    }
    if (!chosen) {
        chosen = std::move(western);
    }
    if (!chosen || readsAnotherWayAsWell(sample, *chosen, vote)) {
        return LoadResult::needsHint();
    }
    if (whole) {
        return LoadResult::success(std::move(chosen->text), std::string(chosen->codec->name));
    }
    // The rest of the file must decode too, and without the control characters that a code
    // page's undefined bytes turn into.
    std::optional<std::string> text = decodeAs(bytes, *chosen->codec);
    if (!text || hasC1Control(*text)) {
        return LoadResult::needsHint();
    }
    return LoadResult::success(std::move(*text), std::string(chosen->codec->name));
}

// The length of an incomplete UTF-8 sequence at the very end of `bytes` (1 to 3), else 0.
std::size_t truncatedTail(std::string_view bytes) {
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if (utf8::isContinuation(byte)) {
            continue;
        }
        const std::size_t length = utf8::sequenceLength(byte);
        if (length <= back) {
            return 0;
        }
        // The lead and its continuation bytes must be a prefix of a well-formed sequence.
        const utf8::Decoded d = utf8::decode(bytes, bytes.size() - back);
        return !d.valid && d.length == back ? back : 0;
    }
    return 0;
}

// Strict UTF-8 is the bytes themselves once they are known to be well-formed.
std::optional<std::string> wellFormedUtf8(std::string_view bytes) {
    if (!utf8::isValid(bytes)) {
        return std::nullopt;
    }
    return std::string(bytes);
}

LoadResult decodeUtf8(std::string_view bytes) {
    std::optional<std::string> text = wellFormedUtf8(bytes);
    bool cutShort = false;
    // A file cut short inside its last character (an interrupted copy or download) is still
    // UTF-8 when the rest of it holds UTF-8 letters beyond ASCII: only that character is lost,
    // and it becomes U+FFFD. Read as windows-1252 every such letter would be garbled instead.
    // Without such letters before it, a last byte like 0xE9 is a windows-1252 "é".
    if (!text) {
        if (const std::size_t tail = truncatedTail(bytes); tail > 0) {
            const std::string_view rest = bytes.substr(0, bytes.size() - tail);
            const bool beyondAscii = std::any_of(rest.begin(), rest.end(), [](char c) {
                return static_cast<unsigned char>(c) >= 0x80;
            });
            if (beyondAscii) {
                text = wellFormedUtf8(rest);
                cutShort = true;
            }
        }
    }
    if (!text || !looksValid(*text)) {
        return LoadResult::needsHint();
    }
    // The lost character does not count against the text's share of U+FFFD.
    if (cutShort) {
        *text += "\xEF\xBF\xBD";
    }
    if (std::optional<std::string> repaired = EncodingLoader::repairDoubleEncoding(*text)) {
        LoadResult result = LoadResult::success(std::move(*repaired), "UTF-8");
        result.repairedDoubleEncoding = true;
        return result;
    }
    return LoadResult::success(std::move(*text), "UTF-8");
}

LoadResult decodeAutomatic(std::string_view bytes) {
    // UTF-32 before UTF-16: its little-endian mark begins with the UTF-16 one.
    if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4))) {
        if (std::optional<std::string> text = convert(bytes.substr(4), "UTF-32LE")) {
            return LoadResult::success(std::move(*text), "UTF-32LE");
        }
    } else if (bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
        if (std::optional<std::string> text = convert(bytes.substr(4), "UTF-32BE")) {
            return LoadResult::success(std::move(*text), "UTF-32BE");
        }
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        LoadResult result = decodeUtf8(bytes);
        if (result.kind == LoadResult::Kind::success) {
            return result;
        }
    } else if (hasUtf16ByteOrderMark(bytes)) {
        const bool little = bytes[0] == '\xFF';
        if (std::optional<std::string> text =
                convert(bytes.substr(2), little ? "UTF-16LE" : "UTF-16BE")) {
            if (looksValid(*text)) {
                return LoadResult::success(std::move(*text), little ? "UTF-16LE" : "UTF-16BE");
            }
        }
    }
    // UTF-16 text whose bytes all stay below 0x80 (ASCII, most of Cyrillic) is also valid UTF-8,
    // one NUL beside every character; UTF-8 subtitles hold no NUL bytes.
    const ByteOrder order = unmarkedUtf16Order(bytes);
    if (order == ByteOrder::none) {
        LoadResult result = decodeUtf8(bytes);
        if (result.kind == LoadResult::Kind::success) {
            return result;
        }
        // Valid UTF-8 that is too full of U+FFFD to trust: any legacy reading of it shows the
        // replacement character's own bytes as "ï¿½".
        if (utf8::isValid(bytes)) {
            return LoadResult::needsHint();
        }
    } else {
        const char* name = order == ByteOrder::little ? "UTF-16LE" : "UTF-16BE";
        if (std::optional<std::string> text = convert(bytes, name)) {
            if (looksValid(*text)) {
                return LoadResult::success(std::move(*text), name);
            }
        }
    }
    return decodeLegacy(bytes);
}

template <typename Decode> LoadResult loadFile(const fs::path& url, Decode decode) {
    try {
        const std::optional<std::string> bytes = readWhole(url);
        if (!bytes) {
            return LoadResult::failed();
        }
        return decode(*bytes);
    } catch (const std::exception&) {
        // Out of memory for a huge file, above all: the file could not be read.
        return LoadResult::failed();
    }
}

} // namespace

LoadResult EncodingLoader::decode(std::string_view bytes) {
    try {
        return decodeAutomatic(bytes);
    } catch (const std::exception&) {
        return LoadResult::failed();
    }
}

LoadResult EncodingLoader::decode(std::string_view bytes, LanguageGroup hint) {
    try {
        if (bytes.size() <= kSampleBytes) {
            if (std::optional<Reading> best = bestReading(bytes, hint)) {
                return LoadResult::success(std::move(best->text), std::string(best->codec->name));
            }
        } else {
            // Members ranked on a sample; the first that decodes the whole file wins.
            const std::string sample = sampleOf(bytes);
            const std::vector<Reading> ranked = rankedReadings(
                sample.empty() ? bytes.substr(0, kSampleBytes) : std::string_view(sample), hint);
            for (const Reading& reading : ranked) {
                if (std::optional<std::string> text = decodeAs(bytes, *reading.codec)) {
                    return LoadResult::success(std::move(*text), std::string(reading.codec->name));
                }
            }
        }
        if (std::optional<std::string> text = convert(bytes, "ISO-8859-1")) {
            return LoadResult::fallback(std::move(*text));
        }
        return LoadResult::failed();
    } catch (const std::exception&) {
        return LoadResult::failed();
    }
}

LoadResult EncodingLoader::decode(std::string_view bytes, std::string_view name) {
    try {
        if (const Codec* codec = findCodec(name)) {
            if (std::optional<std::string> text = decodeAs(bytes, *codec)) {
                return LoadResult::success(std::move(*text), std::string(codec->name));
            }
            return LoadResult::failed();
        }
        if (!isKnownEncoding(name)) {
            return LoadResult::failed();
        }
        const std::string converter(name);
        if (std::optional<std::string> text = convert(bytes, converter.c_str())) {
            return LoadResult::success(std::move(*text), converter);
        }
        return LoadResult::failed();
    } catch (const std::exception&) {
        return LoadResult::failed();
    }
}

bool EncodingLoader::isKnownEncoding(std::string_view name) {
    if (findCodec(name) != nullptr) {
        return true;
    }
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        return false;
    }
    const std::string converter(name);
    UErrorCode status = U_ZERO_ERROR;
    Converter cnv(ucnv_open(converter.c_str(), &status));
    return U_SUCCESS(status) && cnv != nullptr;
}

std::optional<std::string> EncodingLoader::repairDoubleEncoding(std::string_view text) {
    // A UTF-8 byte-order mark in front stays as it is.
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    const bool marked = text.starts_with(kMark);
    const std::string_view body = marked ? text.substr(kMark.size()) : text;
    std::string bytes;
    bool beyondAscii = false;
    // Continuation bytes still owed by the last lead byte: right text fails at its first
    // letter beyond ASCII ("é" gives a lead byte followed by ASCII), long before its end.
    std::size_t owed = 0;
    for (std::size_t pos = 0; pos < body.size();) {
        const utf8::Decoded d = utf8::decode(body, pos);
        pos += d.length;
        const int byte = d.valid ? windows1252Byte(d.scalar) : -1;
        if (byte < 0) {
            return std::nullopt;
        }
        const auto b = static_cast<unsigned char>(byte);
        if (owed > 0) {
            if (!utf8::isContinuation(b)) {
                return std::nullopt;
            }
            --owed;
        } else if (b >= 0x80) {
            const std::size_t length = utf8::sequenceLength(b);
            if (length < 2) {
                return std::nullopt;
            }
            owed = length - 1;
            beyondAscii = true;
        }
        bytes += static_cast<char>(byte);
    }
    if (!beyondAscii || owed > 0 || !utf8::isValid(bytes)) {
        return std::nullopt;
    }
    bool letterBeyondAscii = false;
    for (std::size_t pos = 0; pos < bytes.size() && !letterBeyondAscii;) {
        const utf8::Decoded d = utf8::decode(bytes, pos);
        pos += d.length;
        letterBeyondAscii = d.scalar >= 0x80 && u_isalpha(static_cast<UChar32>(d.scalar));
    }
    if (!letterBeyondAscii || hasTellTalePair(bytes)) {
        return std::nullopt;
    }
    return marked ? std::string(kMark) + bytes : bytes;
}

LoadResult EncodingLoader::load(const fs::path& url) {
    return loadFile(url, [](std::string_view bytes) { return decodeAutomatic(bytes); });
}

LoadResult EncodingLoader::load(const fs::path& url, LanguageGroup hint) {
    return loadFile(url, [hint](std::string_view bytes) { return decode(bytes, hint); });
}

LoadResult EncodingLoader::load(const fs::path& url, std::string_view name) {
    return loadFile(url, [name](std::string_view bytes) { return decode(bytes, name); });
}

} // namespace subrook
