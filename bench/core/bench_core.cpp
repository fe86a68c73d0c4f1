// Reading and writing a generated file of 100 000 cues (about 8.9 MB): the reader's throughput
// is the figure to watch (goal: 200 MB/s or more).
#include "core/srt_parser.h"
#include "core/srt_writer.h"
#include "srt_generator.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kCues = 100000;
constexpr std::uint32_t kSeed = 2024;

// Built once, on the first call, so generating the text is never timed and all three benchmarks
// read the same 100 000-cue text.
const std::string& file() {
    static const std::string text = subrook::bench::generateSrt(kCues, kSeed);
    return text;
}

void BM_Parse(benchmark::State& state) {
    const std::string& text = file();
    std::size_t cues = 0;
    for (auto _ : state) {
        // The vector is built and freed inside each iteration, so the timing covers freeing the
        // cues as well as reading them.
        std::vector<subrook::Subtitle> parsed = subrook::SRTParser::parse(text);
        cues = parsed.size();
        benchmark::DoNotOptimize(parsed.data());
    }
    // Bytes per iteration times iterations lets the library report MB/s, the figure the goal is
    // stated in.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    state.counters["cues"] = static_cast<double>(cues);
    state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

// The same reading with CR LF line endings, which costs one extra pass that rewrites the text.
void BM_ParseCrLf(benchmark::State& state) {
    std::string text;
    // Each LF gains a CR in front of it, so the text grows by one byte per line break; a tenth
    // more is only an estimate, and appending still grows the string if it is too small.
    text.reserve(file().size() * 11 / 10);
    for (const char c : file()) {
        if (c == '\n') {
            text += '\r';
        }
        text += c;
    }
    for (auto _ : state) {
        std::vector<subrook::Subtitle> parsed = subrook::SRTParser::parse(text);
        benchmark::DoNotOptimize(parsed.data());
    }
    // Counted against the CR LF text's own size, which is larger than file(), so its MB/s compares
    // per byte actually read.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseCrLf)->Unit(benchmark::kMillisecond);

void BM_Serialize(benchmark::State& state) {
    // Parsed once outside the loop, so only writing is timed.
    const std::vector<subrook::Subtitle> cues = subrook::SRTParser::parse(file());
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = subrook::SRTWriter::serialize(cues);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    // Uses the last iteration's size; every iteration writes the same cues, so each output has
    // that size.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes));
    state.counters["cues"] = static_cast<double>(cues.size());
}
BENCHMARK(BM_Serialize)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
