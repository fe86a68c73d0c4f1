// The Correct SRT job on a generated file of 100 000 cues: read the text into cues, correct them
// with every option on (cleaning, 23.976 -> 25 fps, an offset, DCI Flat reflow) and write them
// again, as one run of the window does. Also each stage alone, and the heap in use at its peak.
#include "core/srt_parser.h"
#include "engine/srt_processor.h"
#include "srt_generator.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// Heap accounting: every allocation of the program goes through these, so the peak of live
// bytes during a run is the memory that run needs on top of what was live before it.
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};

void noteAllocation(std::size_t size) {
    const std::size_t live = g_live.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t peak = g_peak.load(std::memory_order_relaxed);
    while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
}

constexpr std::size_t kHeader = alignof(std::max_align_t);

void* allocate(std::size_t size) {
    // The size is kept in front of the block so that a plain delete can give it back.
    void* block = std::malloc(size + kHeader);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *static_cast<std::size_t*>(block) = size;
    noteAllocation(size);
    return static_cast<char*>(block) + kHeader;
}

void release(void* p) noexcept {
    if (p == nullptr) {
        return;
    }
    void* block = static_cast<char*>(p) - kHeader;
    g_live.fetch_sub(*static_cast<std::size_t*>(block), std::memory_order_relaxed);
    std::free(block);
}

constexpr std::size_t kCues = 100000;
constexpr std::uint32_t kSeed = 2024;
constexpr double kOffset = 1.5;

const std::string& file() {
    static const std::string text = subrook::bench::generateSrt(kCues, kSeed);
    return text;
}

subrook::SRTProcessor::Result correct(std::vector<subrook::Subtitle> cues) {
    return subrook::SRTProcessor::process(std::move(cues), true, true, kOffset,
                                          subrook::FrameRate::fps23976, subrook::FrameRate::fps25,
                                          subrook::DCIFormat::flat);
}

// The same correction under each built-in profile, to compare their cost with Standard's.
subrook::SRTProcessor::Result correct(std::vector<subrook::Subtitle> cues,
                                      const subrook::QCProfile& profile) {
    subrook::ProcessingOptions options;
    options.fixSyntax = true;
    options.useOffset = true;
    options.timeOffset = kOffset;
    options.sourceFPS = subrook::FrameRate::fps23976;
    options.targetFPS = subrook::FrameRate::fps25;
    options.dciFormat = subrook::DCIFormat::flat;
    options.profile = profile;
    return subrook::SRTProcessor::process(std::move(cues), options);
}

// Resets the peak to what is live now and returns that baseline.
std::size_t startPeak() {
    const std::size_t live = g_live.load();
    g_peak.store(live);
    return live;
}

void reportFile(benchmark::State& state, std::size_t baseline, std::size_t peak) {
    const double bytes = static_cast<double>(file().size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(file().size()));
    state.counters["file_MB"] = bytes / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peak - baseline) / 1e6;
    // The input text is live throughout, so it counts towards what the run needs.
    state.counters["peak_x_file"] = (static_cast<double>(peak - baseline) + bytes) / bytes;
}

void BM_ReadCorrectWrite(benchmark::State& state) {
    const std::string& text = file();
    std::size_t warnings = 0;
    std::size_t peak = 0;
    std::size_t baseline = 0;
    for (auto _ : state) {
        baseline = startPeak();
        subrook::SRTProcessor::Result result = correct(subrook::SRTParser::parse(text));
        std::string output = subrook::SRTProcessor::serialize(result.subtitles);
        benchmark::DoNotOptimize(output.data());
        warnings = result.warnings.size();
        peak = g_peak.load();
    }
    reportFile(state, baseline, peak);
    state.counters["warnings"] = static_cast<double>(warnings);
}
BENCHMARK(BM_ReadCorrectWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_Read(benchmark::State& state) {
    const std::string& text = file();
    for (auto _ : state) {
        std::vector<subrook::Subtitle> cues = subrook::SRTParser::parse(text);
        benchmark::DoNotOptimize(cues.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Correct(benchmark::State& state) {
    const std::vector<subrook::Subtitle> cues = subrook::SRTParser::parse(file());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<subrook::Subtitle> copy = cues;
        state.ResumeTiming();
        subrook::SRTProcessor::Result result = correct(std::move(copy));
        benchmark::DoNotOptimize(result.subtitles.data());
        state.PauseTiming();
        result = {}; // freeing the result is not part of the correction
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCues));
}
BENCHMARK(BM_Correct)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: the index of the built-in profile (0 Standard, 1 DCP, 2 Streaming).
void BM_CorrectWithProfile(benchmark::State& state) {
    const subrook::QCProfile& profile =
        subrook::QCProfile::builtIns().at(static_cast<std::size_t>(state.range(0)));
    state.SetLabel(profile.name);
    const std::vector<subrook::Subtitle> cues = subrook::SRTParser::parse(file());
    std::size_t warnings = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<subrook::Subtitle> copy = cues;
        state.ResumeTiming();
        subrook::SRTProcessor::Result result = correct(std::move(copy), profile);
        benchmark::DoNotOptimize(result.subtitles.data());
        warnings = result.warnings.size();
        state.PauseTiming();
        result = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCues));
    state.counters["warnings"] = static_cast<double>(warnings);
}
BENCHMARK(BM_CorrectWithProfile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Write(benchmark::State& state) {
    const subrook::SRTProcessor::Result result = correct(subrook::SRTParser::parse(file()));
    for (auto _ : state) {
        std::string output = subrook::SRTProcessor::serialize(result.subtitles);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(result.subtitles.size()));
}
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}

BENCHMARK_MAIN();
