#include "encoding/encoding_loader.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unicode/ustring.h>
#include <unistd.h>

namespace subrook {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        m_path = fs::temp_directory_path() /
                 ("subrook-encoding-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        fs::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(m_path / "locked.srt", fs::perms::owner_all, ec);
        fs::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return m_path; }

    fs::path write(const std::string& name, std::string_view bytes) const {
        const fs::path file = m_path / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

private:
    fs::path m_path;
};

class EncodingLoaderTest : public ::testing::Test {
protected:
    TempDir dir;
};

// UTF-8 → UTF-16 bytes in the given order, optionally with a byte-order mark.
std::string utf16Bytes(std::string_view utf8, bool littleEndian, bool mark) {
    std::u16string units(utf8.size() + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &length, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status));
    units.resize(static_cast<std::size_t>(length));
    if (mark) {
        units.insert(units.begin(), u'\uFEFF');
    }
    std::string bytes;
    for (char16_t u : units) {
        const char low = static_cast<char>(u & 0xFF);
        const char high = static_cast<char>(u >> 8);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

// The ISO-8859-1 reading of `bytes`: every byte is the code point of the same value.
std::string latin1Reading(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

std::string repeat(std::string_view s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8
// U+FFFD's UTF-8 bytes as windows-1252 reads them: "ï¿½".
constexpr std::string_view kReplacementAs1252 = "\xC3\xAF\xC2\xBF\xC2\xBD";

constexpr std::string_view kSrt = "1\n00:00:01,000 --> 00:00:03,500\nÇa va très bien — 😀\n\n"
                                  "2\n00:00:04,000 --> 00:00:06,000\nDéjà vu, à bientôt !\n";

// A windows-1252 SRT of even length: a plain UTF-16 decoder would take it.
constexpr std::string_view kSrt1252 =
    "1\r\n00:00:01,000 --> 00:00:03,500\r\n\xC7"
    "a va tr\xE8s bien, merci.\r\n\r\n"
    "2\r\n00:00:04,000 --> 00:00:06,000\r\nD\xE9j\xE0 vu \x97 \xE0 bient\xF4t !\r\n";
constexpr std::string_view kSrt1252Text =
    "1\r\n00:00:01,000 --> 00:00:03,500\r\nÇa va très bien, merci.\r\n\r\n"
    "2\r\n00:00:04,000 --> 00:00:06,000\r\nDéjà vu — à bientôt !\r\n";

constexpr std::string_view kChineseSrt = "1\r\n00:00:01,000 --> 00:00:03,000\r\n"
                                         "你好，世界。我们今天一起去最好的地方。\r\n";
constexpr std::string_view kCyrillicSrt = "1\n00:00:01,000 --> 00:00:03,000\n"
                                          "Привет, как дела? Всё хорошо.\n";

// UTF-8 → UTF-32 bytes in the given order, with a byte-order mark.
std::string utf32Bytes(std::string_view utf8, bool littleEndian) {
    std::string bytes =
        littleEndian ? std::string("\xFF\xFE\0\0", 4) : std::string("\0\0\xFE\xFF", 4);
    for (std::size_t pos = 0; pos < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[pos]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            c = (c << 6) | (static_cast<unsigned char>(utf8[pos + i]) & 0x3F);
        }
        pos += length;
        for (int i = 0; i < 4; ++i) {
            const int shift = littleEndian ? 8 * i : 8 * (3 - i);
            bytes += static_cast<char>((c >> shift) & 0xFF);
        }
    }
    return bytes;
}

TEST_F(EncodingLoaderTest, AutomaticDetection) {
    static_assert(kSrt1252.size() % 2 == 0, "the windows-1252 sample must have an even length");
    const std::string oneIn100 = std::string(99, 'x') + std::string(kReplacement);
    const std::string oneIn101 = std::string(100, 'x') + std::string(kReplacement);
    using K = LoadResult::Kind;
    const struct {
        const char* name;
        std::string bytes;
        K kind;
        std::string text;
        const char* encoding;
    } cases[] = {
        {"empty file", "", K::success, "", "UTF-8"},
        {"UTF-8", std::string(kSrt), K::success, std::string(kSrt), "UTF-8"},
        {"UTF-8 mark stays in the text", "\xEF\xBB\xBF" + std::string(kSrt), K::success,
         "\xEF\xBB\xBF" + std::string(kSrt), "UTF-8"},
        // Not UTF-8: surrogate, overlongs, beyond U+10FFFF, truncated, stray continuation byte.
        // Their windows-1252 readings are symbols glued to letters: not Western text either.
        {"UTF-8-encoded surrogate", "a\xED\xA0\x80z", K::needsHint, "", ""},
        {"two-byte overlong", "a\xC0\xAFz", K::needsHint, "", ""},
        {"three-byte overlong", "a\xE0\x80\xAFz", K::needsHint, "", ""},
        {"beyond U+10FFFF", "a\xF4\xA0\x80\x80z", K::needsHint, "", ""},
        {"stray continuation byte", "a\x80z", K::needsHint, "", ""},
        // A lone letter beyond ASCII in Western text is still Western text.
        {"truncated sequence at the end", "Un caf\xE9", K::success, "Un café", "windows-1252"},
        // The same byte after UTF-8 letters: a UTF-8 file cut short inside its last letter.
        {"UTF-8 cut short", "Déjà vu, l'\xC3", K::success, "Déjà vu, l'\uFFFD", "UTF-8"},
        {"UTF-8 cut short after two of four bytes", "Déjà 😀\xF0\x9F", K::success, "Déjà 😀\uFFFD",
         "UTF-8"},
        {"windows-1252 SRT of even length", std::string(kSrt1252), K::success,
         std::string(kSrt1252Text), "windows-1252"},
        {"windows-1252 symbols only", std::string(3001, '\x80'), K::success, repeat("€", 3001),
         "windows-1252"},
        {"UTF-16LE with mark", utf16Bytes(kSrt, true, true), K::success, std::string(kSrt),
         "UTF-16LE"},
        {"UTF-16BE with mark", utf16Bytes(kSrt, false, true), K::success, std::string(kSrt),
         "UTF-16BE"},
        {"UTF-16LE without mark", utf16Bytes(kSrt, true, false), K::success, std::string(kSrt),
         "UTF-16LE"},
        {"UTF-16BE without mark", utf16Bytes(kSrt, false, false), K::success, std::string(kSrt),
         "UTF-16BE"},
        {"Chinese UTF-16LE without mark", utf16Bytes(kChineseSrt, true, false), K::success,
         std::string(kChineseSrt), "UTF-16LE"},
        // Both also pass as UTF-8, with a NUL beside every character.
        {"Cyrillic UTF-16BE without mark", utf16Bytes(kCyrillicSrt, false, false), K::success,
         std::string(kCyrillicSrt), "UTF-16BE"},
        {"ASCII UTF-16LE without mark",
         utf16Bytes("1\n00:00:01,000 --> 00:00:02,000\nHi\n", true, false), K::success,
         "1\n00:00:01,000 --> 00:00:02,000\nHi\n", "UTF-16LE"},
        // Its little-endian mark begins with the UTF-16 one: read as UTF-16 it would be a NUL
        // and then nothing but CJK-looking pairs.
        {"UTF-32LE with mark", utf32Bytes(kSrt, true), K::success, std::string(kSrt), "UTF-32LE"},
        {"UTF-32BE with mark", utf32Bytes(kSrt, false), K::success, std::string(kSrt), "UTF-32BE"},
        // A lone lead surrogate: not UTF-16 despite the mark, and its windows-1252 reading has
        // NUL bytes.
        {"broken UTF-16 with mark", std::string("\xFF\xFEz\0\0\xD8y\0", 8), K::needsHint, "", ""},
        // 1 in 100 is not under one per cent: not trusted as UTF-8, and any legacy reading of
        // valid UTF-8 is garbled.
        {"one replacement character in 100", oneIn100, K::needsHint, "", ""},
        {"one replacement character in 101", oneIn101, K::success, oneIn101, "UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult result = EncodingLoader::load(dir.write("in.srt", c.bytes));
        ASSERT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.encoding, c.encoding);
        EXPECT_FALSE(result.repairedDoubleEncoding);
    }
}

TEST_F(EncodingLoaderTest, EachGroupReadsItsOwnScript) {
    // Bytes written down from the code-page tables (IBM852, IBM866, ISO-8859-9, ISO-8859-4,
    // windows-874, windows-1258 among them).
    const struct {
        LanguageGroup group;
        std::string_view text;
        std::string_view bytes;
    } cases[] = {
        {LanguageGroup::western, "Garçon, déjà 5 € « très » cher !",
         "Gar\xE7on, d\xE9j\xE0 5 \x80 \xAB tr\xE8s \xBB cher !"},
        {LanguageGroup::central, "Příliš žluťoučký kůň úpěl",
         "P\xFD\xA1li\xE7 \xA7lu\x9Cou\x9Fk\xEC k\x85\xE5 \xA3p\xD8l"},
        {LanguageGroup::cyrillic, "Привет, как дела?",
         "\x8F\xE0\xA8\xA2\xA5\xE2, \xAA\xA0\xAA \xA4\xA5\xAB\xA0?"},
        {LanguageGroup::greek, "Καλημέρα κόσμε!",
         "\xCA\xE1\xEB\xE7\xEC\xDD\xF1\xE1 \xEA\xFC\xF3\xEC\xE5!"},
        {LanguageGroup::turkish, "Günaydın, İstanbul: şöğüç",
         "G\xFCnayd\xFDn, \xDDstanbul: \xFE\xF6\xF0\xFC\xE7"},
        {LanguageGroup::hebrew, "שלום עולם", "\xF9\xEC\xE5\xED \xF2\xE5\xEC\xED"},
        {LanguageGroup::arabic, "مرحبا بالعالم",
         "\xE3\xD1\xCD\xC8\xC7 \xC8\xC7\xE1\xDA\xC7\xE1\xE3"},
        {LanguageGroup::baltic, "Rīga, ąžuolas ėjo į ūkį",
         "R\xEFga, \xB1\xBEuolas \xECjo \xE7 \xFEk\xE7"},
        {LanguageGroup::japanese, "こんにちは、世界",
         "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\x81"
         "A\x90\xA2\x8A"
         "E"},
        {LanguageGroup::korean, "안녕하세요, 세계",
         "\xBE\xC8\xB3\xE7\xC7\xCF\xBC\xBC\xBF\xE4, \xBC\xBC\xB0\xE8"},
        {LanguageGroup::chineseS, "你好，世界", "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7"},
        {LanguageGroup::chineseT, "歡迎光臨，世界",
         "\xC5w\xAA\xEF\xA5\xFA\xC1{\xA1"
         "A\xA5@\xAC\xC9"},
        {LanguageGroup::thai, "สวัสดีครับ", "\xCA\xC7\xD1\xCA\xB4\xD5\xA4\xC3\xD1\xBA"},
        // The tone mark follows the vowel as a combining mark; the text comes out composed.
        {LanguageGroup::vietnamese, "Việt Nam, người Việt",
         "Vi\xEA\xF2t Nam, ng\xFD\xF5\xCCi Vi\xEA\xF2t"},
    };
    ASSERT_EQ(std::size(cases), LanguageGroup::allCases().size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group.rawValue());
        const LoadResult result = EncodingLoader::load(dir.write("in.srt", c.bytes), c.group);
        ASSERT_EQ(result.kind, LoadResult::Kind::success);
        EXPECT_EQ(result.text, c.text);
    }
}

// Timings, arrows and line breaks must survive every group unchanged, control characters
// included (a DOS file may end in Ctrl-Z).
TEST_F(EncodingLoaderTest, EveryGroupKeepsAscii) {
    std::string ascii;
    for (int b = 0x01; b <= 0x7F; ++b) {
        ascii += static_cast<char>(b);
    }
    const fs::path file = dir.write("ascii.srt", ascii);
    for (LanguageGroup g : LanguageGroup::allCases()) {
        SCOPED_TRACE(g.rawValue());
        const LoadResult result = EncodingLoader::load(file, g);
        ASSERT_EQ(result.kind, LoadResult::Kind::success);
        EXPECT_EQ(result.text, ascii);
    }
}

// A group's members all decode most bytes; only the most plausible reading is the text. IBM866
// first turned every windows-1251 file into box-drawing characters.
TEST_F(EncodingLoaderTest, HintedPathTakesTheMostPlausibleMemberElseIso88591) {
    const std::string_view neitherJapanese = "1\r\n\x81 \xA1 \r\n";
    const std::string_view hebrewWithUndefinedByte = "\xF9\xEC\xE5\xED \xFF";
    using K = LoadResult::Kind;
    const struct {
        const char* name;
        LanguageGroup group;
        std::string bytes;
        K kind;
        std::string text;
        const char* encoding;
    } cases[] = {
        {"windows-1251", LanguageGroup::cyrillic,
         "\xC4\xEE\xE1\xF0\xEE\xE5 \xF3\xF2\xF0\xEE, \xEC\xE0\xEC\xE0!", K::success,
         "Доброе утро, мама!", "windows-1251"},
        {"KOI8-R", LanguageGroup::cyrillic,
         "\xE4\xCF\xC2\xD2\xCF\xC5 \xD5\xD4\xD2\xCF, \xCD\xC1\xCD\xC1!", K::success,
         "Доброе утро, мама!", "KOI8-R"},
        {"IBM866", LanguageGroup::cyrillic, repeat("\x8F\xE0\xA8\xA2\xA5\xE2 ", 2000), K::success,
         repeat("Привет ", 2000), "IBM866"},
        {"windows-1250", LanguageGroup::central, "Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1",
         K::success, "Zażółć gęślą jaźń", "windows-1250"},
        {"ISO-8859-2", LanguageGroup::central, "Za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1 ja\xBC\xF1",
         K::success, "Zażółć gęślą jaźń", "ISO-8859-2"},
        // Romanian: the same letters in windows-1250 and ISO-8859-2; ties go to the first.
        {"tie", LanguageGroup::central,
         "\xAAi \xFE"
         "ara",
         K::success, "Şi ţara", "windows-1250"},
        {"EUC-JP after Shift_JIS", LanguageGroup::japanese,
         "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xBB\xFA\xCB\xEB\xA4\xC7\xA4\xB9", K::success,
         "日本語の字幕です", "EUC-JP"},
        // The group is the user's word: no repair of text encoded twice on this path.
        {"no repair", LanguageGroup::western, "Caf\xC3\xA9", K::success, "CafÃ©", "windows-1252"},
        {"empty file", LanguageGroup::japanese, "", K::success, "", "Shift_JIS"},
        {"neither Shift_JIS nor EUC-JP", LanguageGroup::japanese, std::string(neitherJapanese),
         K::fallback, latin1Reading(neitherJapanese), "ISO-8859-1"},
        {"undefined in both Hebrew encodings", LanguageGroup::hebrew,
         std::string(hebrewWithUndefinedByte), K::fallback, latin1Reading(hebrewWithUndefinedByte),
         "ISO-8859-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult result = EncodingLoader::load(dir.write("in.srt", c.bytes), c.group);
        ASSERT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.encoding, c.encoding);
    }
}

TEST_F(EncodingLoaderTest, ForcedEncoding) {
    const std::string koi8 = "\xE4\xCF\xC2\xD2\xCF\xC5 \xD5\xD4\xD2\xCF";
    const fs::path file = dir.write("koi8.srt", koi8);
    using K = LoadResult::Kind;
    const struct {
        const char* name;
        std::string_view encoding;
        K kind;
        std::string_view text;
        const char* reported;
    } cases[] = {
        {"the right one", "KOI8-R", K::success, "Доброе утро", "KOI8-R"},
        {"names in any letter case", "koi8-r", K::success, "Доброе утро", "KOI8-R"},
        // Forced means forced: no plausibility test.
        {"a wrong one", "windows-1251", K::success, "дПВТПЕ ХФТП", "windows-1251"},
        {"a name only the conversion library knows", "cp1251", K::success, "дПВТПЕ ХФТП", "cp1251"},
        {"not valid in it", "UTF-8", K::failed, "", ""},
        {"unknown name", "KOI9", K::failed, "", ""},
        {"empty name", "", K::failed, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult result = EncodingLoader::load(file, c.encoding);
        ASSERT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.encoding, c.reported);
    }
    EXPECT_TRUE(EncodingLoader::isKnownEncoding("Big5"));
    EXPECT_TRUE(EncodingLoader::isKnownEncoding("utf-16"));
    EXPECT_FALSE(EncodingLoader::isKnownEncoding("KOI9"));
    EXPECT_EQ(EncodingLoader::load(dir.path() / "missing.srt", "UTF-8").kind, K::failed);
}

// Text that went through a tool that read UTF-8 as windows-1252 and wrote UTF-8 again.
TEST_F(EncodingLoaderTest, TextEncodedTwiceIsRepairedBehindAStrictGuard) {
    const struct {
        const char* name;
        std::string text; // UTF-8 as read from the file
        std::optional<std::string> repaired;
    } cases[] = {
        // "à" is C3 A0, and A0 is the no-break space in windows-1252.
        {"French", "1\nL'Ã©tÃ© dernier, Ã\u00A0NoÃ«l.\n", "1\nL'été dernier, àNoël.\n"},
        // Once a tool has turned that no-break space into a space, the pair is gone.
        {"no-break space lost", "L'Ã©tÃ© dernier, Ã  NoÃ«l.", std::nullopt},
        {"windows-1252 punctuation as second bytes", "Ã‰tÃ© â€” Â« Ã§a Â»", "Été — « ça »"},
        // "Á" is C3 81; 0x81 has no character in windows-1252 and comes back as U+0081.
        {"a byte windows-1252 leaves undefined", "\xC3\x83\xC2\x81rbol", "Árbol"},
        {"Cyrillic encoded twice", "ÐŸÑ€Ð¸Ð²ÐµÑ‚", "Привет"},
        {"mark kept",
         "\xEF\xBB\xBF"
         "Ã©tÃ©",
         "\xEF\xBB\xBF"
         "été"},
        // Guard: all or nothing, and only when the result is clean.
        {"real Portuguese", "NÃO, SENHOR", std::nullopt},
        {"plain ASCII", "Hello", std::nullopt},
        {"right text", "L'été dernier", std::nullopt},
        {"half repaired already", "été et Ã©tÃ©", std::nullopt},
        {"a character beyond windows-1252", "Ã©tÃ© — Привет", std::nullopt},
        {"encoded three times", "ÃƒÂ©tÃƒÂ©", std::nullopt},
        {"symbols only", "Â©", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodingLoader::repairDoubleEncoding(c.text), c.repaired);
        const LoadResult loaded = EncodingLoader::load(dir.write("in.srt", c.text));
        ASSERT_EQ(loaded.kind, LoadResult::Kind::success);
        EXPECT_EQ(loaded.text, c.repaired.value_or(c.text));
        EXPECT_EQ(loaded.repairedDoubleEncoding, c.repaired.has_value());
        EXPECT_EQ(loaded.encoding, "UTF-8");
    }
}

// A large file is judged by a sample of its lines beyond ASCII; the encoding chosen must then
// hold for the whole file, or the file is not taken. The film opens with music cues in ASCII.
TEST_F(EncodingLoaderTest, LargeFileIsJudgedByItsDialogueAndDecodedWhole) {
    std::string srt;
    int n = 1;
    for (; srt.size() < 300 * 1024; ++n) {
        srt += std::to_string(n) + "\r\n00:00:01,000 --> 00:00:02,000\r\n# MUSIC #\r\n\r\n";
    }
    for (; srt.size() < 700 * 1024; ++n) {
        srt += std::to_string(n) + "\r\n00:00:01,000 --> 00:00:02,000\r\n\xC4\xEE\xE1\xF0\xEE\xE5 "
                                   "\xF3\xF2\xF0\xEE! \xCA\xE0\xEA \xE4\xE5\xEB\xE0?\r\n\r\n";
    }
    const LoadResult whole = EncodingLoader::load(dir.write("big.srt", srt));
    ASSERT_EQ(whole.kind, LoadResult::Kind::success);
    EXPECT_EQ(whole.encoding, "windows-1251");
    EXPECT_TRUE(whole.text.starts_with("1\r\n00:00:01,000 --> 00:00:02,000\r\n# MUSIC #\r\n"));
    EXPECT_TRUE(whole.text.ends_with("Доброе утро! Как дела?\r\n\r\n"));

    const LoadResult hinted = EncodingLoader::decode(srt, LanguageGroup::cyrillic);
    ASSERT_EQ(hinted.kind, LoadResult::Kind::success);
    EXPECT_EQ(hinted.encoding, "windows-1251");
    EXPECT_EQ(hinted.text, whole.text);

    // windows-1251 leaves 0x98 undefined; it reads as a control character, which no text has.
    const std::string_view tail = "\xC4\xEE\xE1\xF0\xEE\xE5\x98\r\n";
    EXPECT_EQ(EncodingLoader::load(dir.write("spoiled.srt", srt + std::string(tail))).kind,
              LoadResult::Kind::needsHint);
}

TEST_F(EncodingLoaderTest, UnreadableFilesFailOnBothEntryPoints) {
    const fs::path missing = dir.path() / "missing.srt";
    const fs::path folder = dir.path() / "folder.srt";
    fs::create_directory(folder);
    for (const fs::path& p : {missing, folder}) {
        SCOPED_TRACE(p.filename().string());
        EXPECT_EQ(EncodingLoader::load(p).kind, LoadResult::Kind::failed);
        EXPECT_EQ(EncodingLoader::load(p, LanguageGroup::western).kind, LoadResult::Kind::failed);
    }
}

TEST_F(EncodingLoaderTest, FileWithoutReadPermissionFails) {
    const fs::path locked = dir.write("locked.srt", "1\n");
    fs::permissions(locked, fs::perms::none);
    if (std::ifstream(locked).is_open()) {
        GTEST_SKIP() << "this user reads files without read permission (root)";
    }
    EXPECT_EQ(EncodingLoader::load(locked).kind, LoadResult::Kind::failed);
    EXPECT_EQ(EncodingLoader::load(locked, LanguageGroup::cyrillic).kind, LoadResult::Kind::failed);
}

} // namespace
} // namespace subrook
