#include "encoding/encoding_loader.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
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
    if (mark)
        units.insert(units.begin(), u'\uFEFF');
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
    for (std::size_t i = 0; i < n; ++i)
        out += s;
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

TEST_F(EncodingLoaderTest, AutomaticDetection) {
    static_assert(kSrt1252.size() % 2 == 0, "the windows-1252 sample must have an even length");
    const std::string oneIn100 = std::string(99, 'x') + std::string(kReplacement);
    const std::string oneIn101 = std::string(100, 'x') + std::string(kReplacement);
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"empty file", "", ""},
        {"UTF-8", std::string(kSrt), std::string(kSrt)},
        {"UTF-8 mark stays in the text", "\xEF\xBB\xBF" + std::string(kSrt),
         "\xEF\xBB\xBF" + std::string(kSrt)},
        // Not UTF-8: surrogate, overlongs, beyond U+10FFFF, truncated, stray continuation byte.
        // Each goes on to windows-1252.
        {"UTF-8-encoded surrogate", "a\xED\xA0\x80z", "aí\u00A0€z"},
        {"two-byte overlong", "a\xC0\xAFz", "aÀ¯z"},
        {"three-byte overlong", "a\xE0\x80\xAFz", "aà€¯z"},
        {"beyond U+10FFFF", "a\xF4\xA0\x80\x80z", "aô\u00A0€€z"},
        {"truncated sequence at the end", "ab\xC3", "abÃ"},
        {"stray continuation byte", "a\x80z", "a€z"},
        {"windows-1252 SRT of even length", std::string(kSrt1252), std::string(kSrt1252Text)},
        {"windows-1252 text three times longer in UTF-8", std::string(3001, '\x80'),
         repeat("€", 3001)},
        {"UTF-16LE with mark", utf16Bytes(kSrt, true, true), std::string(kSrt)},
        {"UTF-16BE with mark", utf16Bytes(kSrt, false, true), std::string(kSrt)},
        {"UTF-16LE without mark", utf16Bytes(kSrt, true, false), std::string(kSrt)},
        {"UTF-16BE without mark", utf16Bytes(kSrt, false, false), std::string(kSrt)},
        {"Chinese UTF-16LE without mark", utf16Bytes(kChineseSrt, true, false),
         std::string(kChineseSrt)},
        // Both also pass as UTF-8, with a NUL beside every character.
        {"Cyrillic UTF-16BE without mark", utf16Bytes(kCyrillicSrt, false, false),
         std::string(kCyrillicSrt)},
        {"ASCII UTF-16LE without mark",
         utf16Bytes("1\n00:00:01,000 --> 00:00:02,000\nHi\n", true, false),
         "1\n00:00:01,000 --> 00:00:02,000\nHi\n"},
        // A lone lead surrogate: not UTF-16 despite the mark.
        {"broken UTF-16 with mark", std::string("\xFF\xFEz\0\0\xD8y\0", 8),
         std::string("ÿþz\0\0Øy\0", 11)},
        // 1 in 100 is not under one per cent: not UTF-8, read as windows-1252.
        {"one replacement character in 100", oneIn100,
         std::string(99, 'x') + std::string(kReplacementAs1252)},
        {"one replacement character in 101", oneIn101, oneIn101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult result = EncodingLoader::load(dir.write("in.srt", c.bytes));
        ASSERT_EQ(result.kind, LoadResult::Kind::success);
        EXPECT_EQ(result.text, c.text);
    }
}

TEST_F(EncodingLoaderTest, EachGroupReadsItsOwnScript) {
    // Bytes in each group's first encoding, written down from the code-page tables.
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
    for (int b = 0x01; b <= 0x7F; ++b)
        ascii += static_cast<char>(b);
    const fs::path file = dir.write("ascii.srt", ascii);
    for (LanguageGroup g : LanguageGroup::allCases()) {
        SCOPED_TRACE(g.rawValue());
        const LoadResult result = EncodingLoader::load(file, g);
        ASSERT_EQ(result.kind, LoadResult::Kind::success);
        EXPECT_EQ(result.text, ascii);
    }
}

TEST_F(EncodingLoaderTest, HintedPathTakesTheFirstEncodingThatDecodesElseIso88591) {
    const std::string_view neitherJapanese = "1\r\n\x81 \xA1 \r\n";
    const std::string_view hebrewWithUndefinedByte = "\xF9\xEC\xE5\xED \xFF";
    const struct {
        const char* name;
        LanguageGroup group;
        std::string bytes;
        LoadResult::Kind kind;
        std::string text;
    } cases[] = {
        // IBM852 has no 0xAA, so the second encoding reads it.
        {"ISO-8859-2 after IBM852", LanguageGroup::central,
         "\xAAi \xFE"
         "ara",
         LoadResult::Kind::success, "Şi ţara"},
        {"EUC-JP after Shift_JIS", LanguageGroup::japanese,
         "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xBB\xFA\xCB\xEB\xA4\xC7\xA4\xB9",
         LoadResult::Kind::success, "日本語の字幕です"},
        // No validity test here: UTF-8 read as windows-1252 is accepted as it is.
        {"first decoding wins", LanguageGroup::western, "Caf\xC3\xA9", LoadResult::Kind::success,
         "CafÃ©"},
        {"text twice as long in UTF-8", LanguageGroup::cyrillic,
         repeat("\x8F\xE0\xA8\xA2\xA5\xE2 ", 2000), LoadResult::Kind::success,
         repeat("Привет ", 2000)},
        {"empty file", LanguageGroup::japanese, "", LoadResult::Kind::success, ""},
        {"neither Shift_JIS nor EUC-JP", LanguageGroup::japanese, std::string(neitherJapanese),
         LoadResult::Kind::fallback, latin1Reading(neitherJapanese)},
        {"undefined in windows-1255", LanguageGroup::hebrew, std::string(hebrewWithUndefinedByte),
         LoadResult::Kind::fallback, latin1Reading(hebrewWithUndefinedByte)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadResult result = EncodingLoader::load(dir.write("in.srt", c.bytes), c.group);
        ASSERT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.text, c.text);
    }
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
    if (std::ifstream(locked).is_open())
        GTEST_SKIP() << "this user reads files without read permission (root)";
    EXPECT_EQ(EncodingLoader::load(locked).kind, LoadResult::Kind::failed);
    EXPECT_EQ(EncodingLoader::load(locked, LanguageGroup::cyrillic).kind, LoadResult::Kind::failed);
}

} // namespace
} // namespace subrook
