// Automatic detection of large subtitle files: the whole read, the detector, every plausible
// reading and the final decoding, as opening a file in the window does it. Target: under 100 ms
// for 10 MB.
#include "encoding/encoding_loader.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// 10 MiB, that is 10 485 760 bytes.
constexpr std::size_t kTargetBytes = 10 * 1024 * 1024;

// Two-digit field of a timing.
std::string two(unsigned v) {
    // Keeps only the last two digits of v: 7 gives "07", 125 gives "25".
    return {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
}

// A deterministic SRT of about kTargetBytes; `lines` are encoded already and used in turn.
std::string makeSrt(const std::string_view (&lines)[4]) {
    std::string srt;
    srt.reserve(kTargetBytes + 256);
    // The size is tested before each cue, so the text ends after the first cue that reaches
    // kTargetBytes and is slightly larger than it.
    for (unsigned n = 1; srt.size() < kTargetBytes; ++n) {
        // Cue n starts at 3n seconds and ends half a second later: n = 1234 gives s = 3702 and
        // 01:01:42,000 --> 01:01:42,500.
        const unsigned s = n * 3;
        srt += std::to_string(n) + "\r\n";
        srt += two(s / 3600) + ":" + two(s / 60 % 60) + ":" + two(s % 60) + ",000 --> ";
        srt += two(s / 3600) + ":" + two(s / 60 % 60) + ":" + two(s % 60) + ",500\r\n";
        // Each cue holds two consecutive lines of the four, rotating with n, so every line occurs
        // equally often.
        srt += lines[n % 4];
        srt += "\r\n";
        srt += lines[(n + 1) % 4];
        srt += "\r\n\r\n";
    }
    return srt;
}

// The same French dialogue as windows-1252 bytes and as UTF-8.
constexpr std::string_view kLines1252[4] = {
    "\xC7"
    "a va tr\xE8s bien, merci beaucoup.",
    "D\xE9j\xE0 vu \x97 \xE0 bient\xF4t, ma ch\xE8re !",
    "O\xF9 est le caf\xE9 ? \xAB Ici \xBB, dit-il.",
    "L'\xE9t\xE9 dernier, nous \xE9tions \xE0 No\xEBl.",
};
constexpr std::string_view kLinesUtf8[4] = {
    "Ça va très bien, merci beaucoup.",
    "Déjà vu — à bientôt, ma chère !",
    "Où est le café ? « Ici », dit-il.",
    "L'été dernier, nous étions à Noël.",
};

// Russian dialogue as windows-1251 bytes: every letter beyond ASCII, five members to weigh.
constexpr std::string_view kLines1251[4] = {
    "\xC4\xEE\xE1\xF0\xEE\xE5 \xF3\xF2\xF0\xEE! \xD2\xFB \xF3\xE6\xE5 "
    "\xEF\xEE\xE7\xE0\xE2\xF2\xF0\xE0\xEA\xE0\xEB?",
    "\xCD\xE5\xF2 \xE5\xF9\xB8. \xDF \xF2\xEE\xEB\xFC\xEA\xEE \xF7\xF2\xEE "
    "\xEF\xF0\xEE\xF1\xED\xF3\xEB\xF1\xFF.",
    "\xCF\xEE\xF2\xEE\xF0\xEE\xEF\xE8\xF1\xFC, \xEC\xFB "
    "\xEE\xEF\xE0\xE7\xE4\xFB\xE2\xE0\xE5\xEC \xED\xE0 \xEF\xEE\xE5\xE7\xE4.",
    "\xD1\xE5\xE9\xF7\xE0\xF1, \xF1\xE5\xE9\xF7\xE0\xF1. \xC4\xE0\xE9 \xEC\xED\xE5 "
    "\xEF\xFF\xF2\xFC \xEC\xE8\xED\xF3\xF2.",
};

// Chinese dialogue as GB18030 (GBK) bytes: double-byte text.
constexpr std::string_view kLinesGb18030[4] = {
    "\xD4\xE7\xC9\xCF\xBA\xC3\xA3\xA1\xC4\xE3\xD2\xD1\xBE\xAD\xB3\xD4\xB9\xFD"
    "\xD4\xE7\xB7\xB9\xC1\xCB\xC2\xF0\xA3\xBF",
    "\xBB\xB9\xC3\xBB\xD3\xD0\xA1\xA3\xCE\xD2\xB8\xD5\xB8\xD5\xB2\xC5\xC6\xF0"
    "\xB4\xB2\xA1\xA3",
    "\xBF\xEC\xB5\xE3\xA3\xAC\xCE\xD2\xC3\xC7\xD2\xAA\xB8\xCF\xB2\xBB\xC9\xCF"
    "\xBB\xF0\xB3\xB5\xC1\xCB\xA1\xA3",
    "\xBA\xC3\xB5\xC4\xA3\xAC\xBA\xC3\xB5\xC4\xA1\xA3\xD4\xD9\xB8\xF8\xCE\xD2"
    "\xCE\xE5\xB7\xD6\xD6\xD3\xA1\xA3",
};

// Writes the four test files once in its constructor and removes their folder in its destructor.
class Files {
public:
    Files() {
        m_dir =
            fs::temp_directory_path() / ("subrook-bench-encoding-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        write("western-1252.srt", makeSrt(kLines1252));
        write("western-utf8.srt", makeSrt(kLinesUtf8));
        write("russian-1251.srt", makeSrt(kLines1251));
        write("chinese-gb18030.srt", makeSrt(kLinesGb18030));
    }
    ~Files() {
        std::error_code ec;
        // The error_code overload reports failure instead of throwing, so the destructor does not
        // throw.
        fs::remove_all(m_dir, ec);
    }
    fs::path path(const char* name) const { return m_dir / name; }

private:
    void write(const char* name, const std::string& bytes) {
        // Binary mode writes the bytes unchanged, CR LF endings included.
        std::ofstream(m_dir / name, std::ios::binary).write(bytes.data(), bytes.size());
    }
    fs::path m_dir;
};

// A function-local static: the files are written on the first call, by whichever benchmark runs
// first, and removed when the program exits.
const Files& files() {
    static const Files kFiles;
    return kFiles;
}

void detect(benchmark::State& state, const char* name, std::string_view encoding) {
    const fs::path file = files().path(name);
    // Read once outside the loop; every iteration loads the same file.
    const auto size = fs::file_size(file);
    for (auto _ : state) {
        subrook::LoadResult result = subrook::EncodingLoader::load(file);
        // A load that fails, or that names another encoding, skips the benchmark and leaves the
        // loop, so no throughput is reported for a wrong decoding.
        if (result.kind != subrook::LoadResult::Kind::success || result.encoding != encoding) {
            state.SkipWithError("not decoded as expected");
            break;
        }
        benchmark::DoNotOptimize(result.text.data());
    }
    // Iterations times file size gives the bytes per second shown beside the time.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void BM_DetectWindows1252_10MB(benchmark::State& state) {
    detect(state, "western-1252.srt", "windows-1252");
}
void BM_DetectUtf8_10MB(benchmark::State& state) {
    detect(state, "western-utf8.srt", "UTF-8");
}
void BM_DetectWindows1251_10MB(benchmark::State& state) {
    detect(state, "russian-1251.srt", "windows-1251");
}
void BM_DetectGb18030_10MB(benchmark::State& state) {
    detect(state, "chinese-gb18030.srt", "GB18030");
}

// The language picker's path: every member of the group weighed, the winner decodes it all.
void BM_HintCyrillicWindows1251_10MB(benchmark::State& state) {
    const fs::path file = files().path("russian-1251.srt");
    const auto size = fs::file_size(file);
    for (auto _ : state) {
        // The cyrillic group is passed as a hint, so detection weighs only that group's members.
        subrook::LoadResult result =
            subrook::EncodingLoader::load(file, subrook::LanguageGroup::cyrillic);
        // Only the encoding name is checked here, not the result's kind.
        if (result.encoding != "windows-1251") {
            state.SkipWithError("not decoded as expected");
            break;
        }
        benchmark::DoNotOptimize(result.text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

BENCHMARK(BM_DetectWindows1252_10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectUtf8_10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectWindows1251_10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectGb18030_10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HintCyrillicWindows1251_10MB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
