#pragma once

// A deterministic SRT file shaped like real subtitles, for the benchmarks: one or two lines of
// 20–45 characters per cue (some accented), some <i>…</i>, character entities and {\an8}
// positioning, and the faults the correction pipeline repairs: overlapping cues, exact
// duplicates and a few very short durations. About 89 bytes and 2.1 s per cue: 100 000 cues make
// about 8.9 MB and 57 hours, which stays below the 100 hours an SRT timing line can be read with.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace subrook::bench {

namespace detail {

// SplitMix64: the same sequence on every platform and standard library.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    /// Uniform in [low, high].
    std::int64_t between(std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(high - low + 1));
    }
    /// True with the given chance in percent.
    bool percent(int chance) { return static_cast<int>(next() % 100) < chance; }

private:
    std::uint64_t m_state;
};

inline void appendTimestamp(std::string& out, std::int64_t ms) {
    char buffer[32];
    const int n = std::snprintf(
        buffer, sizeof buffer, "%02lld:%02lld:%02lld,%03lld",
        static_cast<long long>(ms / 3'600'000), static_cast<long long>(ms / 60'000 % 60),
        static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
    out.append(buffer, static_cast<std::size_t>(n));
}

// Characters of UTF-8 text: every byte that is not a continuation byte starts one.
inline std::size_t characters(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return n;
}

// One line of 20–45 characters of words (no word is longer than 8, so stopping before the limit
// never leaves fewer than 37).
inline std::string makeLine(Random& random) {
    static constexpr std::array<std::string_view, 40> kWords = {
        "the",    "night",  "was",   "cold",    "and",     "we",    "had",   "nowhere",
        "to",     "go",     "I",     "told",    "you",     "never", "again", "where",
        "is",     "she",    "now",   "waiting", "for",     "a",     "train", "home",
        "déjà",   "vu",     "café",  "naïve",   "über",    "señor", "maybe", "tomorrow",
        "listen", "please", "don't", "stop",    "running", "so",    "fast",  "Paris"};
    const auto target = static_cast<std::size_t>(random.between(20, 45));
    std::string line;
    std::size_t length = 0;
    while (length < target) {
        const std::string_view word = kWords[random.next() % kWords.size()];
        const std::size_t extra = (line.empty() ? 0 : 1) + characters(word);
        if (length + extra > 45) {
            break;
        }
        if (!line.empty()) {
            line.push_back(' ');
        }
        line.append(word);
        length += extra;
    }
    if (random.percent(5)) {
        static constexpr std::array<std::string_view, 4> kEntities = {
            " &amp; co", " &quot;ok&quot;", " l&#39;a", " &lt;3"};
        const std::string_view entity = kEntities[random.next() % kEntities.size()];
        if (length + entity.size() <= 45) {
            line.append(entity);
        }
    }
    if (!random.percent(10)) {
        return line;
    }
    std::string italic;
    italic.reserve(line.size() + 7);
    italic.append("<i>").append(line).append("</i>");
    return italic;
}

} // namespace detail

/// SRT text with `cues` cues numbered from 1, LF line endings, no byte-order mark; the same
/// `seed` always gives the same text.
inline std::string generateSrt(std::size_t cues, std::uint32_t seed) {
    detail::Random random(seed);
    std::string out;
    out.reserve(cues * 90);
    std::int64_t cursor = 1000; // ms
    std::int64_t previousStart = 0;
    std::int64_t previousEnd = 0;
    std::string previousText;
    for (std::size_t i = 1; i <= cues; ++i) {
        std::int64_t start = 0;
        std::int64_t end = 0;
        std::string text;
        if (i > 1 && random.percent(1)) {
            // An exact duplicate of the cue before: same times, same text.
            start = previousStart;
            end = previousEnd;
            text = previousText;
        } else {
            start = random.percent(3) ? previousEnd - random.between(300, 800)
                                      : cursor + random.between(40, 400);
            if (start < 0) {
                start = 0;
            }
            end =
                start + (random.percent(1) ? random.between(200, 600) : random.between(800, 3000));
            if (random.percent(3)) {
                text.append("{\\an8}");
            }
            text.append(detail::makeLine(random));
            if (random.percent(40)) {
                text.append("\n").append(detail::makeLine(random));
            }
        }
        out += std::to_string(i);
        out += '\n';
        detail::appendTimestamp(out, start);
        out += " --> ";
        detail::appendTimestamp(out, end);
        out += '\n';
        out += text;
        out += "\n\n";
        cursor = end > cursor ? end : cursor;
        previousStart = start;
        previousEnd = end;
        previousText = std::move(text);
    }
    return out;
}

} // namespace subrook::bench
