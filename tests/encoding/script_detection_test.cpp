// Subtitle dialogue in every script of the language groups, encoded in every encoding of its
// group: what automatic detection makes of it, and what the group makes of it.
#include "encoding/encoding_loader.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unicode/ucnv.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <vector>

namespace subrook {
namespace {

namespace fs = std::filesystem;

// One language's four subtitle lines, one per cue, with the group whose members the hinted path is
// expected to read them with.
struct Dialogue {
    const char* language;
    LanguageGroup group;
    std::string_view lines[4];
};

// Searched by language name in dialogue(). Every language named in kScriptCases must have an entry
// here, or that case runs on the first entry's text.
constexpr Dialogue kDialogues[] = {
    // Nothing beyond ASCII but the punctuation a word processor puts in.
    {"English",
     LanguageGroup::western,
     {"“Where were you last night?” — “Out.”", "You said you’d call… I waited until midnight.",
      "I know. It won’t happen again, I promise.", "That’s what you said last time."}},
    {"French",
     LanguageGroup::western,
     {"Où étais-tu hier soir ? Je t'ai attendu jusqu'à minuit.",
      "Désolé, j'étais chez ma sœur. Elle a eu un problème avec sa voiture.",
      "Tu aurais pu m'appeler, quand même. J'étais très inquiète.",
      "Je sais. Ça ne se reproduira plus, c'est promis."}},
    {"German",
     LanguageGroup::western,
     {"Können Sie mir sagen, wo der Bahnhof ist?",
      "Natürlich. Gehen Sie geradeaus bis zur großen Brücke.",
      "Danach links, und dann sehen Sie ihn schon.", "Vielen Dank! Sie sind sehr freundlich."}},
    {"Spanish",
     LanguageGroup::western,
     {"¿Qué haces aquí tan temprano, señor García?",
      "No podía dormir. Mañana es el juicio y estoy nervioso.",
      "¡Tranquilo! Todo saldrá bien, ya lo verá.", "Ojalá tenga razón, Inés."}},
    {"Portuguese",
     LanguageGroup::western,
     {"Não sei o que você quer dizer com isso.",
      "Quero dizer que a situação é mais complicada do que parece.",
      "Então explique-me, por favor. Não tenho tempo a perder.",
      "Está bem. Mas sente-se primeiro, João."}},
    {"Polish",
     LanguageGroup::central,
     {"Gdzie byłeś wczoraj wieczorem? Czekałam do północy.",
      "Przepraszam, musiałem zostać dłużej w pracy.",
      "Mogłeś chociaż zadzwonić. Bardzo się martwiłam.",
      "Wiem, źle zrobiłem. Następnym razem dam ci znać."}},
    {"Czech",
     LanguageGroup::central,
     {"Kde jsi byl včera večer? Čekala jsem do půlnoci.", "Promiň, musel jsem zůstat déle v práci.",
      "Mohl jsi mi aspoň zavolat. Měla jsem strach.", "Já vím, příště ti dám vědět. Slibuju."}},
    {"Hungarian",
     LanguageGroup::central,
     {"Hol voltál tegnap este? Éjfélig vártalak.",
      "Bocsáss meg, tovább kellett maradnom a munkahelyemen.",
      "Legalább felhívhattál volna. Nagyon aggódtam érted.",
      "Tudom, hibáztam. Legközelebb szólok időben."}},
    {"Russian",
     LanguageGroup::cyrillic,
     {"Доброе утро! Ты уже позавтракал?", "Нет ещё. Я только что проснулся.",
      "Поторопись, мы опаздываем на поезд.", "Сейчас, сейчас. Дай мне пять минут."}},
    {"Ukrainian",
     LanguageGroup::cyrillic,
     {"Доброго ранку! Ти вже снідав?", "Ще ні. Я щойно прокинувся.",
      "Поспішай, ми запізнюємося на потяг.", "Зараз, зараз. Дай мені п'ять хвилин."}},
    {"Serbian",
     LanguageGroup::cyrillic,
     {"Добро јутро! Јеси ли већ доручковао?", "Још нисам. Управо сам се пробудио.",
      "Пожури, каснимо на воз.", "Одмах, одмах. Дај ми пет минута."}},
    {"Greek",
     LanguageGroup::greek,
     {"Καλημέρα! Έφαγες πρωινό;", "Όχι ακόμα. Μόλις ξύπνησα.", "Βιάσου, θα χάσουμε το τρένο.",
      "Άσε με πέντε λεπτά, σε παρακαλώ."}},
    {"Turkish",
     LanguageGroup::turkish,
     {"Günaydın! Kahvaltı yaptın mı?", "Henüz değil. Şimdi uyandım.",
      "Acele et, trene geç kalıyoruz.", "Tamam, tamam. Bana beş dakika ver, İlker."}},
    {"Hebrew",
     LanguageGroup::hebrew,
     {"בוקר טוב! כבר אכלת ארוחת בוקר?", "עוד לא. רק עכשיו התעוררתי.", "תמהר, אנחנו מאחרים לרכבת.",
      "רגע, רגע. תן לי חמש דקות."}},
    {"Arabic",
     LanguageGroup::arabic,
     {"صباح الخير! هل تناولت الفطور؟", "ليس بعد. لقد استيقظت للتو.", "أسرع، سنتأخر عن القطار.",
      "حسنا، حسنا. أعطني خمس دقائق."}},
    {"Lithuanian",
     LanguageGroup::baltic,
     {"Labas rytas! Ar jau pavalgei pusryčius?", "Dar ne. Ką tik pabudau.",
      "Paskubėk, mes vėluojame į traukinį.", "Gerai, gerai. Duok man penkias minutes."}},
    {"Latvian",
     LanguageGroup::baltic,
     {"Labrīt! Vai tu jau paēdi brokastis?", "Vēl ne. Es tikko pamodos.",
      "Pasteidzies, mēs kavējam vilcienu.", "Labi, labi. Dod man piecas minūtes."}},
    {"Japanese",
     LanguageGroup::japanese,
     {"おはよう！もう朝ご飯を食べた？", "まだだよ。今起きたところなんだ。",
      "急いで、電車に遅れちゃうよ。", "わかった、わかった。五分だけ待って。"}},
    {"Korean",
     LanguageGroup::korean,
     {"좋은 아침! 벌써 아침 먹었어?", "아직. 방금 일어났어.", "서둘러, 기차 놓치겠어.",
      "알았어, 알았어. 오 분만 기다려 줘."}},
    {"Chinese (Simplified)",
     LanguageGroup::chineseS,
     {"早上好！你已经吃过早饭了吗？", "还没有。我刚刚才起床。", "快点，我们要赶不上火车了。",
      "好的，好的。再给我五分钟。"}},
    {"Chinese (Traditional)",
     LanguageGroup::chineseT,
     {"早安！你已經吃過早餐了嗎？", "還沒有。我剛剛才起床。", "快點，我們要趕不上火車了。",
      "好的，好的。再給我五分鐘。"}},
    {"Thai",
     LanguageGroup::thai,
     {"อรุณสวัสดิ์! กินข้าวเช้าหรือยัง", "ยังเลย เพิ่งตื่นนอนเมื่อกี้นี้เอง", "รีบหน่อยนะ เราจะไปขึ้นรถไฟไม่ทันแล้ว",
      "เดี๋ยวก่อน ขอเวลาห้านาทีนะ"}},
    {"Vietnamese",
     LanguageGroup::vietnamese,
     {"Chào buổi sáng! Anh đã ăn sáng chưa?", "Chưa. Tôi vừa mới thức dậy.",
      "Nhanh lên, chúng ta sẽ lỡ chuyến tàu mất.", "Được rồi, được rồi. Cho tôi năm phút nữa."}},
};

// The const char* is turned into a string_view for the comparison, so names match by content, not
// by pointer.
const Dialogue& dialogue(std::string_view language) {
    for (const Dialogue& d : kDialogues) {
        if (d.language == language) {
            return d;
        }
    }
    // A miss records a non-fatal failure and returns the first entry, so the calling test keeps
    // running on English text rather than crashing.
    ADD_FAILURE() << "no dialogue in " << language;
    return kDialogues[0];
}

// Four cues with Windows line endings, as subtitle editors write them.
std::string srtOf(const Dialogue& d) {
    // Cue i runs from i*3+1 to i*3+3.5 seconds. For i = 2 that gives "00:00:07,000 -->
    // 00:00:09,500". A blank CRLF line separates cues, and the text ends with one CRLF after the
    // last line.
    std::string srt;
    for (int i = 0; i < 4; ++i) {
        // The timing line is 29 characters, well under the 64 bytes here.
        char timing[64];
        std::snprintf(timing, sizeof timing, "00:00:%02d,000 --> 00:00:%02d,500", i * 3 + 1,
                      i * 3 + 3);
        if (i > 0) {
            srt += "\r\n";
        }
        srt += std::to_string(i + 1) + "\r\n" + timing + "\r\n" + std::string(d.lines[i]) + "\r\n";
    }
    return srt;
}

// Each UTF-8 byte yields at most one UTF-16 unit (a four-byte sequence becomes two units), so
// utf8.size() + 1 units are enough for the output.
std::u16string toUtf16(std::string_view utf8) {
    std::u16string units(utf8.size() + 1, u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &length, utf8.data(),
                  static_cast<int32_t>(utf8.size()), &status);
    // On a conversion error the result is empty rather than partly filled.
    units.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return units;
}

// Strict encoding of `units`, or nothing when a character has no bytes in `encoding`.
std::optional<std::string> encodeUnits(std::u16string_view units, const char* encoding) {
    // The caller supplies UTF-16 units. The bytes come back only if every character maps.
    UErrorCode status = U_ZERO_ERROR;
    // The unique_ptr closes the converter on every return path. If ucnv_open fails, status is
    // checked right after.
    std::unique_ptr<UConverter, void (*)(UConverter*)> cnv(ucnv_open(encoding, &status),
                                                           ucnv_close);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // The STOP callback makes an unmappable character end the conversion with a failing status
    // instead of writing a substitute byte, which is what makes this encoding strict.
    ucnv_setFromUCallBack(cnv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // The buffer gets four bytes per unit plus slack. An overflow would come back as a failing
    // status and so as nullopt, never as cut-short bytes.
    std::string out(units.size() * 4 + 16, '\0');
    const int32_t length =
        ucnv_fromUChars(cnv.get(), out.data(), static_cast<int32_t>(out.size()), units.data(),
                        static_cast<int32_t>(units.size()), &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // ucnv_fromUChars returns the number of bytes written; the buffer is trimmed to that.
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// Text in `encoding` as a Windows program writes it. windows-1258 has the Vietnamese vowels
// with one mark only; the tone goes after them as a combining mark ("ế" = "ê" + U+0301).
std::string encodeAs(std::string_view utf8, const char* encoding) {
    // Windows line endings and all other ASCII pass through every encoding used here unchanged.
    const std::u16string units = toUtf16(utf8);
    // Every encoding except windows-1258 is encoded in one strict pass. A character it cannot hold
    // fails the test, and the result is then an empty string.
    if (std::string_view(encoding) != "windows-1258") {
        std::optional<std::string> bytes = encodeUnits(units, encoding);
        EXPECT_TRUE(bytes.has_value()) << "dialogue not encodable in " << encoding;
        return bytes.value_or(std::string());
    }
    // For windows-1258, each UTF-16 unit is encoded on its own. Letters with a single byte in the
    // code page stay one byte. Only the rest are split.
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    std::string out;
    for (const char16_t unit : units) {
        const std::u16string one(1, unit);
        if (std::optional<std::string> bytes = encodeUnits(one, encoding)) {
            out += *bytes;
            continue;
        }
        // NFD splits the letter into its base and marks. For example, "ế" becomes e, U+0302 and
        // U+0301, giving n = 3.
        UChar parts[8];
        const int32_t n =
            unorm2_normalize(nfd, reinterpret_cast<const UChar*>(one.data()), 1, parts, 8, &status);
        bool done = false;
        // Base letter with one of its marks precomposed, the other mark combining.
        for (int32_t keep = 1; keep < n && !done; ++keep) {
            UChar pair[2] = {parts[0], parts[keep]};
            UChar composed[4];
            const int32_t m = unorm2_normalize(nfc, pair, 2, composed, 4, &status);
            std::u16string rest;
            for (int32_t i = 1; i < n; ++i) {
                if (i != keep) {
                    rest += static_cast<char16_t>(parts[i]);
                }
            }
            const auto head = encodeUnits(
                std::u16string_view(reinterpret_cast<char16_t*>(composed), m), encoding);
            const auto tail = encodeUnits(rest, encoding);
            // m == 1 requires the base and kept mark to compose into a single unit. Both halves
            // must also have bytes in the code page before the pair is used.
            if (m == 1 && head && tail) {
                out += *head + *tail;
                done = true;
            }
        }
        // If no pairing works, the full decomposition (base then every mark) is encoded. A letter
        // that still does not map is a test failure.
        if (!done) {
            const auto all =
                encodeUnits(std::u16string_view(reinterpret_cast<char16_t*>(parts), n), encoding);
            EXPECT_TRUE(all.has_value()) << "dialogue not encodable in windows-1258";
            out += all.value_or(std::string());
        }
    }
    return out;
}

// right: detection returned success with exactly the written text. asks: detection returned
// needsHint.
enum class Auto { right, asks };

// One file to build: which dialogue, the encoding its bytes are written in, and the outcome
// automatic detection must give. Where two members decode the bytes to the same text, the reported
// name may be the other member, as the ISO-8859-1 rows reporting windows-1252 show.
struct ScriptCase {
    const char* language;
    const char* encoding; // as the file is written
    Auto automatic;       // what detection gives today: right text or a request for the language
    const char* detected; // the encoding it names when right
};

// Measured with the detector and plausibility rules of this program; a case may move from
// `asks` to `right`, never to garbled text.
constexpr ScriptCase kScriptCases[] = {
    {"English", "windows-1252", Auto::right, "windows-1252"},
    {"French", "windows-1252", Auto::right, "windows-1252"},
    {"German", "windows-1252", Auto::right, "windows-1252"},
    {"German", "ISO-8859-1", Auto::right, "windows-1252"},
    {"Spanish", "windows-1252", Auto::right, "windows-1252"},
    {"Spanish", "ISO-8859-1", Auto::right, "windows-1252"},
    {"Portuguese", "windows-1252", Auto::right, "windows-1252"},
    {"Portuguese", "ISO-8859-1", Auto::right, "windows-1252"},
    {"Polish", "windows-1250", Auto::right, "windows-1250"},
    {"Polish", "ISO-8859-2", Auto::right, "ISO-8859-2"},
    {"Polish", "IBM852", Auto::right, "IBM852"},
    {"Czech", "windows-1250", Auto::right, "windows-1250"},
    {"Czech", "ISO-8859-2", Auto::right, "ISO-8859-2"},
    {"Czech", "IBM852", Auto::right, "IBM852"},
    {"Hungarian", "windows-1250", Auto::right, "windows-1250"},
    {"Hungarian", "ISO-8859-2", Auto::right, "windows-1250"},
    {"Hungarian", "IBM852", Auto::right, "IBM852"},
    {"Russian", "windows-1251", Auto::right, "windows-1251"},
    {"Russian", "KOI8-R", Auto::right, "KOI8-R"},
    {"Russian", "KOI8-U", Auto::right, "KOI8-R"},
    {"Russian", "IBM866", Auto::right, "IBM866"},
    {"Russian", "ISO-8859-5", Auto::right, "ISO-8859-5"},
    {"Ukrainian", "windows-1251", Auto::right, "windows-1251"},
    {"Ukrainian", "KOI8-U", Auto::right, "KOI8-U"},
    {"Serbian", "windows-1251", Auto::right, "windows-1251"},
    {"Serbian", "ISO-8859-5", Auto::right, "ISO-8859-5"},
    {"Greek", "windows-1253", Auto::right, "windows-1253"},
    {"Greek", "ISO-8859-7", Auto::right, "ISO-8859-7"},
    {"Turkish", "windows-1254", Auto::right, "windows-1254"},
    {"Turkish", "ISO-8859-9", Auto::right, "windows-1254"},
    {"Hebrew", "windows-1255", Auto::right, "windows-1255"},
    {"Hebrew", "ISO-8859-8", Auto::right, "windows-1255"},
    {"Arabic", "windows-1256", Auto::right, "windows-1256"},
    {"Arabic", "ISO-8859-6", Auto::right, "ISO-8859-6"},
    {"Lithuanian", "windows-1257", Auto::right, "windows-1257"},
    {"Lithuanian", "ISO-8859-13", Auto::right, "windows-1257"},
    {"Lithuanian", "ISO-8859-4", Auto::right, "ISO-8859-4"},
    {"Latvian", "windows-1257", Auto::asks, ""},
    {"Latvian", "ISO-8859-13", Auto::asks, ""},
    {"Latvian", "ISO-8859-4", Auto::right, "ISO-8859-4"},
    {"Japanese", "Shift_JIS", Auto::right, "Shift_JIS"},
    {"Japanese", "EUC-JP", Auto::right, "EUC-JP"},
    {"Korean", "EUC-KR", Auto::right, "EUC-KR"},
    {"Chinese (Simplified)", "GB18030", Auto::right, "GB18030"},
    {"Chinese (Traditional)", "Big5", Auto::right, "Big5"},
    {"Thai", "windows-874", Auto::right, "windows-874"},
    {"Vietnamese", "windows-1258", Auto::right, "windows-1258"},
};

// For each row, the dialogue becomes an SRT in the row's encoding. Both entry points of decode are
// then checked against it, and a markdown row is printed for reading.
TEST(ScriptDetection, EveryScriptInEveryEncodingOfItsGroup) {
    // The printed table is informational. No assertion depends on it.
    std::printf("| Language | Written as | Automatic | Group |\n|---|---|---|---|\n");
    for (const ScriptCase& c : kScriptCases) {
        const Dialogue& d = dialogue(c.language);
        SCOPED_TRACE(std::string(c.language) + " in " + c.encoding);
        const std::string text = srtOf(d);
        const std::string bytes = encodeAs(text, c.encoding);
        // Every dialogue carries non-ASCII characters, English included through its curly quotes
        // and dashes. Unchanged bytes would let plain UTF-8 reading pass for detection.
        ASSERT_NE(bytes, text) << "the encoding must change the bytes";

        // decode works on bytes in memory, so no file is written here.
        const LoadResult automatic = EncodingLoader::decode(bytes);
        // Only success or needsHint is acceptable from detection. A fallback or failed result
        // stops the case.
        ASSERT_TRUE(automatic.kind == LoadResult::Kind::success ||
                    automatic.kind == LoadResult::Kind::needsHint);
        // A success must reproduce the text exactly. Wrong text labelled as success is the one
        // outcome the table never allows.
        if (automatic.kind == LoadResult::Kind::success) {
            EXPECT_EQ(automatic.text, text) << "garbled text reported as success";
        }
        // The outcome must equal the table's entry in both directions. A case that starts
        // succeeding also fails here until its row is changed to right.
        EXPECT_EQ(automatic.kind == LoadResult::Kind::success ? Auto::right : Auto::asks,
                  c.automatic);
        // The reported name is checked only for rows expected to succeed. needsHint carries no
        // name worth comparing.
        if (c.automatic == Auto::right) {
            EXPECT_EQ(automatic.encoding, c.detected);
        }

        // With the dialogue's group as the hint, every encoding of that group must decode to the
        // exact text.
        const LoadResult hinted = EncodingLoader::decode(bytes, d.group);
        ASSERT_EQ(hinted.kind, LoadResult::Kind::success);
        EXPECT_EQ(hinted.text, text);

        // The temporaries built for the "right, …" strings live until the end of this full
        // expression, so their c_str() pointers stay valid while printf runs.
        std::printf(
            "| %s | %s | %s | %s |\n", c.language, c.encoding,
            automatic.kind == LoadResult::Kind::success
                ? (automatic.text == text ? ("right, " + automatic.encoding).c_str() : "GARBLED")
                : "asks for the language",
            hinted.text == text ? ("right, " + hinted.encoding).c_str() : "WRONG");
    }
}

// One cue of a word or two: too little for statistics, so detection often asks, but what it
// takes must be right. Each case was garbled by an earlier rule: Polish read as Western
// ("Dziêkujê"), Czech as Vietnamese ("Dobrư den."), Chinese as Japanese ("ﾐｻﾐｻ", "仍仍").
TEST(ScriptDetection, ShortFilesGiveTheRightTextOrAsk) {
    // One line each: the text, the encoding it is written in, the group that must read it, and
    // what detection must give.
    const struct {
        std::string_view line;
        const char* encoding;
        LanguageGroup group;
        Auto automatic;
    } cases[] = {
        {"Да.", "windows-1251", LanguageGroup::cyrillic, Auto::right},
        {"Ну и что?", "windows-1251", LanguageGroup::cyrillic, Auto::right},
        {"Ευχαριστώ!", "windows-1253", LanguageGroup::greek, Auto::right},
        {"Dobrý den.", "windows-1250", LanguageGroup::central, Auto::asks},
        {"Dziękuję.", "windows-1250", LanguageGroup::central, Auto::asks},
        {"Köszönöm.", "windows-1250", LanguageGroup::central, Auto::right},
        {"Teşekkürler.", "windows-1254", LanguageGroup::turkish, Auto::asks},
        {"Ačiū.", "windows-1257", LanguageGroup::baltic, Auto::asks},
        {"תודה.", "windows-1255", LanguageGroup::hebrew, Auto::right},
        {"شكرا.", "windows-1256", LanguageGroup::arabic, Auto::asks},
        {"ありがとう。", "Shift_JIS", LanguageGroup::japanese, Auto::right},
        {"감사합니다.", "EUC-KR", LanguageGroup::korean, Auto::right},
        {"谢谢。", "GB18030", LanguageGroup::chineseS, Auto::asks},
        {"謝謝。", "Big5", LanguageGroup::chineseT, Auto::asks},
        {"ขอบคุณ", "windows-874", LanguageGroup::thai, Auto::right},
        {"Cảm ơn.", "windows-1258", LanguageGroup::vietnamese, Auto::right},
    };
    // The same three checks as the long-dialogue test, on a single cue of one or two words.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " in " + c.encoding);
        // A one-cue SRT ending with CRLF, in the same layout srtOf produces.
        const std::string text =
            "1\r\n00:00:01,000 --> 00:00:02,000\r\n" + std::string(c.line) + "\r\n";
        const std::string bytes = encodeAs(text, c.encoding);
        // Detection is held to the table both ways, like the dialogue test, so a short case that
        // starts to succeed fails until its entry is changed.
        const LoadResult automatic = EncodingLoader::decode(bytes);
        ASSERT_TRUE(automatic.kind == LoadResult::Kind::success ||
                    automatic.kind == LoadResult::Kind::needsHint);
        if (automatic.kind == LoadResult::Kind::success) {
            EXPECT_EQ(automatic.text, text) << "garbled text reported as success";
        }
        EXPECT_EQ(automatic.kind == LoadResult::Kind::success ? Auto::right : Auto::asks,
                  c.automatic);
        // The hinted path must still get even these few bytes exactly right.
        const LoadResult hinted = EncodingLoader::decode(bytes, c.group);
        ASSERT_EQ(hinted.kind, LoadResult::Kind::success);
        EXPECT_EQ(hinted.text, text);
    }
}

// Every encoding of every group is covered by the table above.
TEST(ScriptDetection, TableCoversEveryMemberOfEveryGroup) {
    // Each member of each group must be the written encoding of at least one row whose dialogue
    // belongs to that same group. A member reached only through another group's language does not
    // count.
    for (LanguageGroup g : LanguageGroup::allCases()) {
        for (const std::string& member : g.encodings()) {
            bool covered = false;
            for (const ScriptCase& c : kScriptCases) {
                // The const char* is compared with the std::string member by content. dialogue()
                // is called for every row, so an unknown language name also shows up as a failure
                // here.
                covered = covered || (c.encoding == member && dialogue(c.language).group == g);
            }
            EXPECT_TRUE(covered) << g.rawValue() << ": " << member;
        }
    }
}

// Reads the whole file in binary mode so CR bytes survive. It returns nullopt when the file cannot
// be opened.
std::optional<std::string> readFixture(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The letter tables of a media player's test files: nine cues each carrying the same line of a
// script's letters. Detection may ask for the language on them (they are not sentences); the
// right group must give every letter.
TEST(ScriptDetection, RealLetterTables) {
    // SUBROOK_SHARED_FIXTURES is a path supplied at build time. When the folder is absent the test
    // is skipped, not failed.
    const fs::path folder = fs::path(SUBROOK_SHARED_FIXTURES) / "srt";
    if (!fs::exists(folder)) {
        GTEST_SKIP() << "no shared fixtures at " << folder;
    }
    // The encoding expected is the member name the hinted path reports. It may differ from the
    // name in the file: the gb2312 file must report GB18030, and the cp-949 file EUC-KR.
    const struct {
        const char* file;
        LanguageGroup group;
        const char* encoding;
        std::string_view letters;
    } cases[] = {
        {"juvo_windows-1250.srt", LanguageGroup::central, "windows-1250",
         "Ąą Ćć Ęę Łł Ńń Óó Śś Źź Żż"},
        {"juvo_windows-1251.srt", LanguageGroup::cyrillic, "windows-1251",
         "Жж Зз Кк Лл Ыы Чч Щщ Ъъ Ыы Юю Яя"},
        {"juvo_windows-1253.srt", LanguageGroup::greek, "windows-1253",
         "Άά Αα Ββ Γγ Δδ Εε Ζζ Ηη Θθ Ιι Κκ Λλ Ξξ Ψψ Ωω ώ"},
        {"juvo_windows-1254.srt", LanguageGroup::turkish, "windows-1254",
         "Çç Ğğ Öö Üü Şş ¡ ¿ § µ ¾"},
        {"juvo_windows-1255.srt", LanguageGroup::hebrew, "windows-1255",
         "₪ װױ  אבג דהוז חטיכ ל ר ¡ ¿ § µ ¾ ¥"},
        {"juvo_windows-1256.srt", LanguageGroup::arabic, "windows-1256",
         "علاء ديه القط، والقط هو علاء"},
        {"juvo_windows-1257.srt", LanguageGroup::baltic, "windows-1257",
         "Ąą Įį Āā Ćć Čč Ģģ Ķķ Ļļ Ńń Ņņ Õõ Ųų Øø Ææ µ ß"},
        {"juvo_windows-1258.srt", LanguageGroup::vietnamese, "windows-1258",
         "Àà Áá Ââ Ææ Çç Đđ Èè Ïï Ăă Ññ Ơơ Øø Ưư ₫ £ €"},
        {"juvo_windows-874.srt", LanguageGroup::thai, "windows-874",
         "กข ฃค ฅฆ งจ ฉช ซฌ ฑฒ ดต าโ ใไ ๅๆ ๏ ๚ ๛"},
        {"juvo_big5.srt", LanguageGroup::chineseT, "Big5", "她有一隻貓。貓有皮毛"},
        {"juvo_gb2312.srt", LanguageGroup::chineseS, "GB18030", "她有一只猫.猫的皮毛有"},
        {"juvo_cp-949.srt", LanguageGroup::korean, "EUC-KR",
         "그녀는 고양이가. 고양이 모피를 가지고"},
    };
    std::printf("| File | Automatic | Group |\n|---|---|---|\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::optional<std::string> bytes = readFixture(folder / c.file);
        ASSERT_TRUE(bytes.has_value());

        // The hinted path is checked first, and its text is later the reference for the automatic
        // result.
        const LoadResult hinted = EncodingLoader::decode(*bytes, c.group);
        ASSERT_EQ(hinted.kind, LoadResult::Kind::success);
        EXPECT_EQ(hinted.encoding, c.encoding);
        // The text is split on LF only, so the CR left at each line end is removed before the
        // ends_with test.
        std::size_t cues = 0;
        std::size_t lettersLines = 0;
        std::istringstream lines(hinted.text);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            // A bool converted to size_t adds 0 or 1, counting timing lines and lines that end
            // with the letter row.
            cues += static_cast<std::size_t>(line.find(" --> ") != std::string::npos);
            lettersLines += static_cast<std::size_t>(line.ends_with(c.letters));
        }
        // Every fixture has nine cues, and each must carry the full letter row.
        EXPECT_EQ(cues, 9U);
        EXPECT_EQ(lettersLines, 9U) << hinted.text;

        // Detection may ask for the language, but a success must equal the hinted text.
        const LoadResult automatic = EncodingLoader::decode(*bytes);
        ASSERT_TRUE(automatic.kind == LoadResult::Kind::success ||
                    automatic.kind == LoadResult::Kind::needsHint);
        if (automatic.kind == LoadResult::Kind::success) {
            EXPECT_EQ(automatic.text, hinted.text) << "garbled text reported as success";
        }
        std::printf("| %s | %s | right, %s |\n", c.file,
                    automatic.kind == LoadResult::Kind::success
                        ? ("right, " + automatic.encoding).c_str()
                        : "asks for the language",
                    hinted.encoding.c_str());
    }
}

// A real UTF-32LE subtitle with a byte-order mark, loaded from its path. The test is skipped when
// the shared fixtures are not present.
TEST(ScriptDetection, RealUtf32FileWithByteOrderMark) {
    const fs::path file = fs::path(SUBROOK_SHARED_FIXTURES) / "srt" / "pysrt_bom-utf-32-le.srt";
    if (!fs::exists(file)) {
        GTEST_SKIP() << "no shared fixtures";
    }
    const LoadResult result = EncodingLoader::load(file);
    ASSERT_EQ(result.kind, LoadResult::Kind::success);
    // The reported name carries the byte order the mark announced.
    EXPECT_EQ(result.encoding, "UTF-32LE");
    // On failure, the first 80 characters are printed to show what was decoded.
    EXPECT_TRUE(result.text.starts_with("1\n00:00:06,500 --> 00:00:09,000\nAbout 2 months ago"))
        << result.text.substr(0, 80);
    std::size_t cues = 0;
    // Each search starts one past the last match, so every " --> " is counted once. The file holds
    // seven cues.
    for (auto pos = result.text.find(" --> "); pos != std::string::npos;
         pos = result.text.find(" --> ", pos + 1)) {
        ++cues;
    }
    EXPECT_EQ(cues, 7U);
}

} // namespace
} // namespace subrook
