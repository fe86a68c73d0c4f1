// Automatic detection of large subtitle files: the whole read, every attempt and the validity
// test, as opening a file in the window does it.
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

constexpr std::size_t kTargetBytes = 10 * 1024 * 1024;

// Two-digit field of a timing.
std::string two(unsigned v) {
    return {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
}

// A deterministic SRT of about kTargetBytes; `lines` are encoded already and used in turn.
std::string makeSrt(const std::string_view (&lines)[4]) {
    std::string srt;
    srt.reserve(kTargetBytes + 256);
    for (unsigned n = 1; srt.size() < kTargetBytes; ++n) {
        const unsigned s = n * 3;
        srt += std::to_string(n) + "\r\n";
        srt += two(s / 3600) + ":" + two(s / 60 % 60) + ":" + two(s % 60) + ",000 --> ";
        srt += two(s / 3600) + ":" + two(s / 60 % 60) + ":" + two(s % 60) + ",500\r\n";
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

class Files {
public:
    Files() {
        m_dir =
            fs::temp_directory_path() / ("subrook-bench-encoding-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        write("western-1252.srt", makeSrt(kLines1252));
        write("western-utf8.srt", makeSrt(kLinesUtf8));
    }
    ~Files() {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    fs::path path(const char* name) const { return m_dir / name; }

private:
    void write(const char* name, const std::string& bytes) {
        std::ofstream(m_dir / name, std::ios::binary).write(bytes.data(), bytes.size());
    }
    fs::path m_dir;
};

const Files& files() {
    static const Files kFiles;
    return kFiles;
}

void detect(benchmark::State& state, const char* name) {
    const fs::path file = files().path(name);
    const auto size = fs::file_size(file);
    for (auto _ : state) {
        subrook::LoadResult result = subrook::EncodingLoader::load(file);
        if (result.kind != subrook::LoadResult::Kind::success) {
            state.SkipWithError("not decoded");
            break;
        }
        benchmark::DoNotOptimize(result.text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void BM_DetectWindows1252_10MB(benchmark::State& state) {
    detect(state, "western-1252.srt");
}
void BM_DetectUtf8_10MB(benchmark::State& state) {
    detect(state, "western-utf8.srt");
}

BENCHMARK(BM_DetectWindows1252_10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectUtf8_10MB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
