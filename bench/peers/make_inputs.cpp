// peers_make_inputs DIR: writes the inputs of the peer comparison into DIR, the same bytes on
// every run: SRT files of 1 000, 100 000 and 1 000 000 cues shaped like real subtitles, and FCPXML
// event exports of about 10 MB and 200 MB. Files that already exist with the right size are kept.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#ifdef SUBROOK_HAVE_EXPORT_GENERATOR
#include "export_generator.h"
#endif

namespace fs = std::filesystem;

namespace {

// Words of ordinary dialogue; cues draw 2 to 14 of them, so lines run from a few characters to
// well past the DCI limits and some cues need a reflow.
const std::vector<std::string> kWords = {
    "I",      "you",     "we",      "they",    "the",    "a",       "to",      "it",
    "is",     "was",     "not",     "what",    "where",  "never",   "always",  "house",
    "night",  "tomorrow", "already", "believe", "remember", "listen", "careful", "together",
    "there's", "nothing", "someone", "outside", "window", "morning", "leave",   "right",
    "now",    "before",  "find",    "us",      "here",   "café",    "déjà",    "über",
    "naïve",  "señor",   "Ångström", "okay",   "sorry",  "please",  "wait",    "come"};

std::string stamp(std::int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld",
                  static_cast<long long>(ms / 3600000), static_cast<long long>(ms / 60000 % 60),
                  static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
    return text;
}

// Mostly clean cues with the faults real files carry now and then: markup, entities, braces,
// double spaces, short and overlapping cues, duplicates, CR LF line ends.
std::string makeSrt(std::int64_t cues, std::uint32_t seed) {
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::string text;
    text.reserve(static_cast<std::size_t>(cues) * 80);
    // A million cues must stay below 100 hours: about 0.33 s per cue on average then.
    const std::int64_t step = cues > 300000 ? 330 : 2600;
    std::int64_t t = 1000;
    std::string previous;
    for (std::int64_t i = 1; i <= cues; ++i) {
        std::string body;
        if (pick(50) == 0 && !previous.empty()) {
            body = previous; // a duplicate that the repair merges
        } else {
            const int lines = 1 + (pick(3) == 0);
            for (int l = 0; l < lines; ++l) {
                std::string line;
                const int words = 2 + pick(7);
                for (int w = 0; w < words; ++w) {
                    line += (w ? (pick(40) == 0 ? "  " : " ") : "") + kWords[pick(int(kWords.size()))];
                }
                switch (pick(20)) {
                case 0: line = "<i>" + line + "</i>"; break;
                case 1: line = "{\\an8}" + line; break;
                case 2: line += " &amp; more"; break;
                case 3: line = "<font color=\"#ffff00\">" + line + "</font>"; break;
                default: break;
                }
                body += (l ? "\n" : "") + line;
            }
        }
        previous = body;
        const std::int64_t length = pick(15) == 0 ? 300 : step / 2 + pick(int(step / 2));
        const std::int64_t start = t - (pick(25) == 0 ? 200 : 0); // now and then an overlap
        const char* eol = pick(10) == 0 ? "\r\n" : "\n";
        text += std::to_string(i) + eol + stamp(start) + " --> " + stamp(start + length) + eol;
        for (char c : body) {
            if (c == '\n') {
                text += eol;
            } else {
                text += c;
            }
        }
        text += eol;
        text += eol;
        t += step;
    }
    return text;
}

bool writeIfChanged(const fs::path& file, const std::string& bytes) {
    std::error_code error;
    if (fs::exists(file, error) && fs::file_size(file, error) == bytes.size()) {
        return true;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const fs::path dir = argv[1];
    fs::create_directories(dir);
    for (const auto& [name, cues] : std::vector<std::pair<std::string, std::int64_t>>{
             {"srt_1k.srt", 1000}, {"srt_100k.srt", 100000}, {"srt_1m.srt", 1000000}}) {
        if (!writeIfChanged(dir / name, makeSrt(cues, 20240611))) {
            std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
            return 1;
        }
    }
#ifdef SUBROOK_HAVE_EXPORT_GENERATOR
    // Measure one small export, then scale the project count to the wanted sizes.
    subrook::bench::ExportShape probe;
    probe.projects = 4;
    const auto small = subrook::bench::writeEventExport(dir / "probe.fcpxml", probe);
    fs::remove(dir / "probe.fcpxml");
    if (small.bytes == 0) {
        std::fprintf(stderr, "cannot write FCPXML inputs into %s\n", dir.c_str());
        return 1;
    }
    const double perProject = static_cast<double>(small.bytes) / probe.projects;
    for (const auto& [name, megabytes] :
         std::vector<std::pair<std::string, double>>{{"event_10mb.fcpxml", 10}, {"event_200mb.fcpxml", 200}}) {
        subrook::bench::ExportShape shape;
        shape.projects = std::max(1, static_cast<int>(megabytes * 1e6 / perProject + 0.5));
        const fs::path file = dir / name;
        std::error_code error;
        if (fs::exists(file, error)) {
            const double have = static_cast<double>(fs::file_size(file, error)) / 1e6;
            if (have > megabytes * 0.8 && have < megabytes * 1.25) {
                continue;
            }
        }
        if (subrook::bench::writeEventExport(file, shape).bytes == 0) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
    }
#else
    std::fprintf(stderr, "FCPXML inputs need the export generator of bench/fcpxml\n");
#endif
    return 0;
}
