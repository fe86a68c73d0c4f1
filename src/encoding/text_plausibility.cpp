#include "encoding/text_plausibility.h"

#include "core/utf8.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <utility>

namespace subrook {

namespace {

// The letters beyond ASCII of the languages written in each Latin-script group, lower case.
// A reading is judged against the single language that explains most of its letters: Czech read
// as windows-1252 gives ø ì ù ò è í á é ý š ž, every one a Western letter, but no Western
// language uses them together. Cyrillic likewise: windows-1251 read as ISO-8859-5 mixes
// Russian "ы" with Serbian "ћ".
struct Alphabet {
    LanguageGroup::Case group;
    std::string_view letters; // UTF-8
};

constexpr std::array<Alphabet, 31> kAlphabets{{
    {LanguageGroup::western, "àâæçéèêëîïôœùûüÿ"},  // French
    {LanguageGroup::western, "äöüßé"},             // German
    {LanguageGroup::western, "áéíóúüñ"},           // Spanish
    {LanguageGroup::western, "áàâãçéêíóôõú"},      // Portuguese
    {LanguageGroup::western, "àèéìíîòóùú"},        // Italian
    {LanguageGroup::western, "àçéèíïòóúü"},        // Catalan
    {LanguageGroup::western, "áéèëïóöüê"},         // Dutch
    {LanguageGroup::western, "æøåéóô"},            // Danish, Norwegian
    {LanguageGroup::western, "åäöéü"},             // Swedish, Finnish
    {LanguageGroup::western, "áéíóúýþæöð"},        // Icelandic
    {LanguageGroup::central, "ąćęłńóśźż"},         // Polish
    {LanguageGroup::central, "áčďéěíňóřšťúůýž"},   // Czech
    {LanguageGroup::central, "áäčďéíĺľňóôŕšťúýž"}, // Slovak
    {LanguageGroup::central, "áéíóöőúüű"},         // Hungarian
    {LanguageGroup::central, "čćđšžé"},            // Slovene, Croatian, Bosnian
    {LanguageGroup::central, "ăâîșțşţ"},           // Romanian
    {LanguageGroup::central, "äöüß"},              // German, as Austrian files carry it
    {LanguageGroup::baltic, "ąčęėįšųūž"},          // Lithuanian
    {LanguageGroup::baltic, "āčēģīķļņšūž"},        // Latvian
    {LanguageGroup::baltic, "äöõüšž"},             // Estonian
    {LanguageGroup::baltic, "ąćęłńóśźż"},          // Polish, which windows-1257 also carries
    {LanguageGroup::baltic, "äöüßåæø"},            // German, Nordic
    {LanguageGroup::turkish, "çğıöşüâîû"},         // Turkish
    {LanguageGroup::turkish, "äöüß"},              // German
    {LanguageGroup::turkish, "çëé"},               // Albanian, Kurdish in Latin letters
    {LanguageGroup::cyrillic, "абвгдежзийклмнопрстуфхцчшщъыьэюяё"}, // Russian
    {LanguageGroup::cyrillic, "абвгґдеєжзиіїйклмнопрстуфхцчшщьюя"}, // Ukrainian
    {LanguageGroup::cyrillic, "абвгдеёжзійклмнопрстуўфхцчшыьэюя"},  // Belarusian
    {LanguageGroup::cyrillic, "абвгдежзийклмнопрстуфхцчшщъьюя"},    // Bulgarian
    {LanguageGroup::cyrillic, "абвгдђежзијклљмнњопрстћуфхцчџш"},    // Serbian
    {LanguageGroup::cyrillic, "абвгдѓежзѕијклљмнњопрстќуфхцчџш"},   // Macedonian
}};

// Letter-set bits per code point for U+0000–U+04FF, one bit per entry of kAlphabets.
using AlphabetMask = std::uint32_t;
static_assert(kAlphabets.size() <= 32);
constexpr char32_t kAlphabetTableEnd = 0x500;

const std::array<AlphabetMask, kAlphabetTableEnd>& alphabetTable() {
    static const auto kTable = [] {
        std::array<AlphabetMask, kAlphabetTableEnd> table{};
        for (std::size_t i = 0; i < kAlphabets.size(); ++i) {
            const std::string_view letters = kAlphabets[i].letters;
            for (std::size_t pos = 0; pos < letters.size();) {
                const utf8::Decoded d = utf8::decode(letters, pos);
                pos += d.length;
                if (d.scalar < kAlphabetTableEnd) {
                    table[d.scalar] |= AlphabetMask{1} << i;
                }
            }
        }
        return table;
    }();
    return kTable;
}

AlphabetMask groupAlphabets(LanguageGroup::Case group) {
    AlphabetMask mask = 0;
    for (std::size_t i = 0; i < kAlphabets.size(); ++i) {
        if (kAlphabets[i].group == group) {
            mask |= AlphabetMask{1} << i;
        }
    }
    return mask;
}

// Vietnamese letters beyond ASCII: the precomposed vowels with their tone marks (Latin
// Extended Additional), the Latin-1 vowels with one mark, ă đ ĩ ũ ơ ư.
bool isVietnameseLetter(char32_t lower) {
    if (lower >= 0x1EA0 && lower <= 0x1EF9) {
        return true;
    }
    switch (lower) {
    case U'à':
    case U'á':
    case U'â':
    case U'ã':
    case U'è':
    case U'é':
    case U'ê':
    case U'ì':
    case U'í':
    case U'ò':
    case U'ó':
    case U'ô':
    case U'õ':
    case U'ù':
    case U'ú':
    case U'ý':
    case U'ă':
    case U'đ':
    case U'ĩ':
    case U'ũ':
    case U'ơ':
    case U'ư':
        return true;
    default:
        return false;
    }
}

// How often each lower-case Russian letter occurs in running text, as a weight around zero:
// the readings of Cyrillic bytes under the wrong Cyrillic code page are all Cyrillic letters,
// just the wrong ones (windows-1251 read as KOI8-R turns "Доброе" into "дНАПЕ"), so only the
// frequencies tell them apart. Per mille, а to я, then ё.
constexpr std::array<std::uint8_t, 32> kRussianPerMille{80, 16, 45, 17,  30, 85, 9,  17, 74, 12, 35,
                                                        44, 32, 67, 110, 28, 47, 55, 63, 26, 3,  10,
                                                        5,  14, 7,  4,   1,  19, 17, 3,  6,  20};

double cyrillicWeight(char32_t lower) {
    if (lower >= 0x0430 && lower <= 0x044F) {
        const double perMille = kRussianPerMille[lower - 0x0430];
        return std::log(perMille / 20.0);
    }
    if (lower == 0x0451) { // ё
        return std::log(2.0 / 20.0);
    }
    // Ukrainian, Belarusian, Serbian, Macedonian letters: common in their languages, never in
    // Russian; neutral so that neither kind of text is held against the other.
    switch (lower) {
    case 0x0454:
    case 0x0456:
    case 0x0457:
    case 0x0491:
    case 0x045E:
    case 0x0458:
    case 0x0459:
    case 0x045A:
    case 0x045B:
    case 0x0452:
    case 0x045F:
    case 0x0453:
    case 0x045C:
    case 0x0455:
        return 0.0;
    default:
        return -2.0;
    }
}

bool isTonos(char32_t lower) {
    switch (lower) {
    case U'ά':
    case U'έ':
    case U'ή':
    case U'ί':
    case U'ό':
    case U'ύ':
    case U'ώ':
    case U'ΐ':
    case U'ΰ':
        return true;
    default:
        return false;
    }
}

bool isBackVowel(char32_t c) {
    switch (static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)))) {
    case U'a':
    case U'o':
    case U'u':
    case U'à':
    case U'á':
    case U'â':
    case U'ã':
    case U'ó':
    case U'ô':
    case U'õ':
    case U'ú':
    case U'û':
        return true;
    default:
        return false;
    }
}

bool inGroupScript(UScriptCode script, LanguageGroup::Case group) {
    switch (group) {
    case LanguageGroup::western:
    case LanguageGroup::central:
    case LanguageGroup::turkish:
    case LanguageGroup::baltic:
    case LanguageGroup::vietnamese:
        return script == USCRIPT_LATIN;
    case LanguageGroup::cyrillic:
        return script == USCRIPT_CYRILLIC;
    case LanguageGroup::greek:
        return script == USCRIPT_GREEK;
    case LanguageGroup::hebrew:
        return script == USCRIPT_HEBREW;
    case LanguageGroup::arabic:
        return script == USCRIPT_ARABIC;
    case LanguageGroup::thai:
        return script == USCRIPT_THAI;
    case LanguageGroup::japanese:
        return script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA || script == USCRIPT_HAN;
    case LanguageGroup::korean:
        return script == USCRIPT_HANGUL || script == USCRIPT_HAN;
    case LanguageGroup::chineseS:
    case LanguageGroup::chineseT:
        return script == USCRIPT_HAN || script == USCRIPT_BOPOMOFO;
    }
    return false;
}

bool isLatinGroup(LanguageGroup::Case group) {
    return group == LanguageGroup::western || group == LanguageGroup::central ||
           group == LanguageGroup::turkish || group == LanguageGroup::baltic ||
           group == LanguageGroup::vietnamese;
}

bool usesAlphabets(LanguageGroup::Case group) {
    return group == LanguageGroup::western || group == LanguageGroup::central ||
           group == LanguageGroup::turkish || group == LanguageGroup::baltic ||
           group == LanguageGroup::cyrillic;
}

// Punctuation that real text puts between two letters: apostrophes, hyphens, the Catalan
// middle dot, the soft hyphen.
bool joinsLetters(char32_t c) {
    return c == 0x2019 || c == 0x02BC || c == 0x00B7 || c == 0x2010 || c == 0x2011 || c == 0x00AD;
}

enum class Kind : std::uint8_t { space, letter, mark, digit, punctuation, symbol };

struct Counts {
    std::size_t letters = 0;        // beyond ASCII, excluding the script-neutral ones
    std::size_t inScript = 0;       // of those, in the group's script
    std::size_t badChars = 0;       // C1 and other controls, U+FFFD, unassigned, private use
    std::size_t intruders = 0;      // symbols touching letters, other marks inside words
    std::size_t caseWords = 0;      // words with a capital after a small letter
    std::size_t sigmaErrors = 0;    // σ at the end of a word, ς inside one
    std::size_t vietnameseOnly = 0; // letters with tone marks, ơ, ư, đ
    std::size_t kana = 0;
    std::size_t hangul = 0;
    std::size_t wordsBeyondAscii = 0; // words with a letter beyond ASCII
    std::size_t lettersInThoseWords = 0;
    std::size_t longGreekWords = 0;
    std::size_t accentedGreekWords = 0;
    double frequency = 0.0;
    std::array<std::uint32_t, kAlphabets.size()> alphabetHits{};
};

class Scanner {
public:
    explicit Scanner(LanguageGroup::Case group)
        : m_group(group), m_alphabets(groupAlphabets(group)) {}

    void feed(char32_t c) {
        const Kind kind = classify(c);
        if (kind == Kind::letter || kind == Kind::mark) {
            letterOrMark(c, kind);
        } else {
            endWord();
        }
        // A symbol touching a letter on either side, or other punctuation between two letters
        // ("Za¿ó³æ" is Polish windows-1250 read as windows-1252).
        if (m_previousKind == Kind::symbol && m_previous >= 0x80 &&
            (kind == Kind::letter || m_beforePreviousKind == Kind::letter)) {
            ++m_counts.intruders;
        } else if (kind == Kind::letter && m_previousKind == Kind::punctuation &&
                   m_previous >= 0x80 && m_beforePreviousKind == Kind::letter &&
                   !joinsLetters(m_previous)) {
            ++m_counts.intruders;
        }
        m_beforePreviousKind = m_previousKind;
        m_previousKind = kind;
        m_previous = c;
    }

    Counts finish() {
        feed(U' ');
        return m_counts;
    }

private:
    Kind classify(char32_t c) {
        if (c < 0x80) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
                return Kind::letter;
            }
            if (c >= '0' && c <= '9') {
                return Kind::digit;
            }
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                return Kind::space;
            }
            if (c < 0x20 || c == 0x7F) {
                // Ctrl-Z ends many DOS-era files.
                if (c != 0x1A) {
                    ++m_counts.badChars;
                }
                return Kind::space;
            }
            return Kind::punctuation;
        }
        switch (u_charType(static_cast<UChar32>(c))) {
        case U_UPPERCASE_LETTER:
        case U_LOWERCASE_LETTER:
        case U_TITLECASE_LETTER:
        case U_MODIFIER_LETTER:
        case U_OTHER_LETTER:
            return Kind::letter;
        case U_NON_SPACING_MARK:
        case U_COMBINING_SPACING_MARK:
        case U_ENCLOSING_MARK:
            return Kind::mark;
        case U_DECIMAL_DIGIT_NUMBER:
            return Kind::digit;
        case U_SPACE_SEPARATOR:
            // The no-break space belongs before "?" or after "«", never between two letters:
            // Hungarian "á" in IBM852 is 0xA0, and "Bocsáss" reads as "Bocs ss".
            return c == 0xA0 ? Kind::punctuation : Kind::space;
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return Kind::space;
        case U_MATH_SYMBOL:
        case U_CURRENCY_SYMBOL:
        case U_MODIFIER_SYMBOL:
        case U_OTHER_SYMBOL:
        case U_OTHER_NUMBER:
        case U_LETTER_NUMBER:
            // The degree sign stands beside letters in "20°C".
            return c == 0xB0 ? Kind::punctuation : Kind::symbol;
        case U_FORMAT_CHAR:
            // Byte-order mark, joiners and direction marks belong in text; other format
            // characters do not come out of a right reading.
            if (c == 0xFEFF || c == 0x200C || c == 0x200D || c == 0x200E || c == 0x200F) {
                return Kind::space;
            }
            ++m_counts.badChars;
            return Kind::space;
        case U_CONTROL_CHAR:
        case U_UNASSIGNED:
        case U_PRIVATE_USE_CHAR:
        case U_SURROGATE:
            ++m_counts.badChars;
            return Kind::space;
        default:
            if (c == utf8::kReplacementCharacter) {
                ++m_counts.badChars;
            }
            // CJK punctuation sits between letters with no space ("好的，好的").
            if ((c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF65)) {
                return Kind::space;
            }
            // The pilcrow and the section sign are punctuation by category but never touch a
            // word; Greek ISO-8859-7 read as windows-1253 turns "Ά" into "¶".
            if (c == 0xB6 || c == 0xA7) {
                return Kind::symbol;
            }
            return Kind::punctuation;
        }
    }

    void letterOrMark(char32_t c, Kind kind) {
        if (kind == Kind::mark) {
            // A combining mark belongs after a letter (Thai vowels and tone marks, the
            // Vietnamese tone marks of windows-1258).
            if (m_wordLetters == 0) {
                ++m_counts.intruders;
            }
            return;
        }
        const auto uc = static_cast<UChar32>(c);
        const bool upper = u_isUUppercase(uc);
        const bool lower = u_isULowercase(uc);
        if (upper && m_lastWasLower) {
            m_caseBreak = true;
        }
        m_lastWasLower = lower;
        ++m_wordLetters;
        // In the Romance languages "ç" stands only before a, o, u or at the end of a word;
        // Latvian "ē" read as windows-1252 gives "Vçl", "mçs".
        if (m_group == LanguageGroup::western && m_lastWasCedilla && !isBackVowel(c)) {
            ++m_counts.intruders;
        }
        m_lastWasCedilla = c == U'ç' || c == U'Ç';
        // Icelandic "þ" begins words ("það", "þú"); Turkish "ş" read as windows-1252 stands
        // anywhere ("beþ").
        if (m_group == LanguageGroup::western && (c == U'þ' || c == U'Þ') && m_wordLetters > 1) {
            ++m_counts.intruders;
        }
        if (c < 0x80) {
            m_wordHasAsciiLetter = true;
            return;
        }
        m_wordHasNonAscii = true;
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(uc, &status);
        if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED) {
            return;
        }
        ++m_counts.letters;
        const auto low = static_cast<char32_t>(u_tolower(uc));
        if (!inGroupScript(script, m_group)) {
            return;
        }
        // Half-width katakana belong to 1980s terminals, not subtitles; they are what Chinese
        // GBK bytes become when read as Shift_JIS ("谢谢。" as "ﾐｻﾐｻ｡｣").
        if (m_group == LanguageGroup::japanese && c >= 0xFF61 && c <= 0xFF9F) {
            return;
        }
        ++m_counts.inScript;
        m_wordHasScriptLetter = true;
        m_counts.kana +=
            static_cast<std::size_t>(script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA);
        m_counts.hangul += static_cast<std::size_t>(script == USCRIPT_HANGUL);
        if (usesAlphabets(m_group)) {
            const AlphabetMask mask = low < kAlphabetTableEnd ? alphabetTable()[low] : 0;
            const AlphabetMask hits = mask & m_alphabets;
            for (std::size_t i = 0; i < kAlphabets.size(); ++i) {
                m_counts.alphabetHits[i] += (hits >> i) & 1U;
            }
            if (m_group == LanguageGroup::cyrillic) {
                m_counts.frequency += cyrillicWeight(low);
            }
        } else if (m_group == LanguageGroup::vietnamese) {
            if (!isVietnameseLetter(low)) {
                --m_counts.inScript;
            }
            m_counts.vietnameseOnly += static_cast<std::size_t>(
                (low >= 0x1EA0 && low <= 0x1EF9) || low == U'ơ' || low == U'ư' || low == U'đ');
        } else if (m_group == LanguageGroup::greek) {
            ++m_greekLetters;
            m_greekAccent = m_greekAccent || isTonos(low);
            m_greekLower = m_greekLower || lower;
            if (m_lastWasFinalSigma) {
                ++m_counts.sigmaErrors;
            }
            m_lastWasFinalSigma = c == U'ς';
            m_lastWasSigma = c == U'σ';
        }
    }

    void endWord() {
        if (m_caseBreak && m_wordHasNonAscii) {
            ++m_counts.caseWords;
        }
        // Latin letters glued to letters of another script: two stray bytes read as one
        // Chinese character between ASCII letters ("a蜡z").
        if (m_wordHasAsciiLetter && m_wordHasScriptLetter && !isLatinGroup(m_group)) {
            ++m_counts.intruders;
        }
        m_wordHasAsciiLetter = false;
        m_wordHasScriptLetter = false;
        if (m_wordHasNonAscii) {
            ++m_counts.wordsBeyondAscii;
            m_counts.lettersInThoseWords += m_wordLetters;
        }
        if (m_lastWasSigma) {
            ++m_counts.sigmaErrors;
        }
        if (m_greekLetters >= 4 && m_greekLower) {
            ++m_counts.longGreekWords;
            m_counts.accentedGreekWords += static_cast<std::size_t>(m_greekAccent);
        }
        m_wordLetters = 0;
        m_wordHasNonAscii = false;
        m_caseBreak = false;
        m_lastWasLower = false;
        m_greekLetters = 0;
        m_greekAccent = false;
        m_greekLower = false;
        m_lastWasSigma = false;
        m_lastWasFinalSigma = false;
        m_lastWasCedilla = false;
    }

    LanguageGroup::Case m_group;
    AlphabetMask m_alphabets;
    Counts m_counts;
    char32_t m_previous = U' ';
    Kind m_previousKind = Kind::space;
    Kind m_beforePreviousKind = Kind::space;
    std::size_t m_wordLetters = 0;
    bool m_wordHasNonAscii = false;
    bool m_caseBreak = false;
    bool m_lastWasLower = false;
    std::size_t m_greekLetters = 0;
    bool m_greekAccent = false;
    bool m_greekLower = false;
    bool m_lastWasSigma = false;
    bool m_lastWasFinalSigma = false;
    bool m_lastWasCedilla = false;
    bool m_wordHasAsciiLetter = false;
    bool m_wordHasScriptLetter = false;
};

} // namespace

Plausibility assessText(std::string_view text, LanguageGroup group) {
    Scanner scanner(group.kind());
    for (std::size_t pos = 0; pos < text.size();) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            scanner.feed(byte);
            ++pos;
            continue;
        }
        const utf8::Decoded d = utf8::decode(text, pos);
        scanner.feed(d.scalar);
        pos += d.length;
    }
    const Counts c = scanner.finish();

    // Letters explained: for Latin and Cyrillic groups those in the alphabet of the best-fitting
    // language, otherwise those of the group's script.
    std::size_t explained = c.inScript;
    if (usesAlphabets(group.kind())) {
        explained = 0;
        for (const std::uint32_t hits : c.alphabetHits) {
            explained = std::max<std::size_t>(explained, hits);
        }
    }
    const std::size_t unexplained = c.letters - explained;
    const std::size_t oddities = c.intruders + c.caseWords + c.sigmaErrors;

    Plausibility result;
    result.letters = c.letters;
    const double letters = static_cast<double>(std::max<std::size_t>(c.letters, 1));
    result.score = (static_cast<double>(explained) - 2.0 * static_cast<double>(unexplained) -
                    3.0 * static_cast<double>(oddities) + c.frequency -
                    10.0 * static_cast<double>(c.badChars)) /
                   letters;

    if (c.badChars > 0) {
        return result;
    }
    if (c.letters == 0) {
        // Nothing beyond ASCII but punctuation and symbols: Western text with a "©" or "€" is
        // plausible; a reading in another group rests on its letters.
        result.plausible = group == LanguageGroup::western && oddities == 0;
        return result;
    }
    // One letter in ten may come from elsewhere (names, loanwords), one in twenty may sit in an
    // odd place (brand names, stray symbols).
    result.plausible = unexplained * 10 <= c.letters && oddities * 20 <= c.letters;
    // Real sentences have words longer than two letters; a table of letter pairs ("Àà Áá Ââ",
    // Vietnamese windows-1258) reads as pairs of another script just as well ("Аа Бб Вв").
    // Western text keeps its own, gentler test: "à" and "où" are whole words. Hangul syllable
    // blocks and Vietnamese syllables are words of two letters, CJK text has no spaces.
    const bool shortWordsNormal =
        group == LanguageGroup::western || group == LanguageGroup::vietnamese ||
        group == LanguageGroup::korean || group == LanguageGroup::japanese ||
        group == LanguageGroup::chineseS || group == LanguageGroup::chineseT;
    if (!shortWordsNormal && c.wordsBeyondAscii >= 5 &&
        c.lettersInThoseWords < 3 * c.wordsBeyondAscii) {
        result.plausible = false;
    }
    // Japanese sentences are half kana or more, Korean ones nearly all Hangul; Chinese GBK bytes
    // read as EUC-JP give kanji alone ("谢谢" as "仍仍").
    if (group == LanguageGroup::japanese && c.kana * 5 < c.inScript) {
        result.plausible = false;
    }
    if (group == LanguageGroup::korean && c.hangul * 2 < c.inScript) {
        result.plausible = false;
    }
    // Vietnamese marks its tones: a good share of its letters beyond ASCII exist in no other
    // language. Portuguese "Não … você" read as windows-1258 is "Năo … você", without one.
    if (group == LanguageGroup::vietnamese && c.vietnameseOnly * 4 < c.letters) {
        result.plausible = false;
    }
    // Modern Greek puts an accent on nearly every word of more than one syllable; a Hebrew
    // letter table read as Greek gives runs of plain letters ("αβγ δεζη").
    if (group == LanguageGroup::greek && c.longGreekWords >= 3 &&
        c.accentedGreekWords * 2 < c.longGreekWords) {
        result.plausible = false;
    }
    return result;
}

} // namespace subrook
