// The caption parser against a bare expat reader on the same generated 200 MB event export, run
// side by side (interleaved repetitions), with the parser's peak resident memory; and what saving
// every project's SRT file adds to the parse, as Save All writes them.

#include "core/srt_writer.h"
#include "expat_baseline.h"
#include "export_generator.h"
#include "fcpxml/fcpxml_parser.h"
#include "memory_probe.h"
#include "workflows/fcpxml_view_model.h"
#include "workflows/safe_file_writer.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using subrook::FCPProject;
using subrook::FCPXMLParser;

// Generated once per process into the temp folder, removed at exit.
struct GeneratedExport {
    // Compares the caption parser with a bare expat reader on one generated event export and
    // reports throughput, peak memory and what Save All costs, in a summary printed after Google
    // Benchmark finishes. generated() builds the export on first use, and its static object
    // deletes the file at process exit, after the summary has read the export's counts. Each
    // benchmark appends per-run timings to a global (g_measured under the same labels printSummary
    // looks up, g_save for saving), so the summary can take best and median values across
    // interleaved repetitions. main can also just write the export and exit.
    fs::path path;
    subrook::bench::ExportContents contents;

    GeneratedExport()
        : path(fs::temp_directory_path() /
               ("subrook_bench_fcpxml_" + std::to_string(getpid()) + ".fcpxml")) {
        // A byte count of zero is what every benchmark reads as a failed write, and then it skips.
        contents = subrook::bench::writeEventExport(path);
    }
    // Runs at static destruction, so the file outlives every benchmark and the summary.
    ~GeneratedExport() {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
};

const GeneratedExport& generated() {
    // Function-local static: the export is written by whichever benchmark calls this first, before
    // its timed loop starts, and the --write-export mode never calls it.
    static const GeneratedExport instance;
    return instance;
}

// One reader's results: seconds holds one thread-CPU time per run, and the three memory fields all
// come from the single run whose peak minus cue bytes was largest.
struct Measurements {
    std::vector<double> seconds;
    std::int64_t peakResident = 0;
    std::int64_t residentBefore = 0;
    std::int64_t cueBytes = 0;
};
// Keys must match the labels printSummary looks up; std::map keeps references to its entries valid
// while other keys are inserted.
std::map<std::string, Measurements> g_measured;

// Wall-clock seconds of each step of a parse-and-save run: the writes wait for the disk.
struct SaveSteps {
    std::vector<double> parse;
    std::vector<double> serialize;
    std::vector<double> write;
    std::int64_t files = 0;
    std::int64_t bytes = 0;
};
// files and bytes are overwritten each run, so they describe the last run only.
SaveSteps g_save;

// CPU time of this thread: the two readers are compared on the work they do, not on what other
// processes on the machine take from them in wall-clock time.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The element count is only checked for the error value; the CPU seconds recorded per iteration
// are what the summary compares, while Google Benchmark's own time is wall time.
void BM_ExpatEmptyCallbacks(benchmark::State& state) {
    const GeneratedExport& file = generated();
    if (file.contents.bytes == 0) {
        state.SkipWithError("cannot write the generated export");
        return;
    }
    Measurements& measured = g_measured["expat, empty callbacks"];
    for (auto _ : state) {
        const double start = cpuSeconds();
        const std::int64_t elements = subrook::bench::readWithEmptyCallbacks(file.path);
        measured.seconds.push_back(cpuSeconds() - start);
        // Keeps the call's result live so the read cannot be optimized away.
        benchmark::DoNotOptimize(elements);
        if (elements < 0) {
            state.SkipWithError("expat could not read the generated export");
            return;
        }
    }
    // Lets the benchmark report print bytes per second, derived from its own timer.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.contents.bytes));
}

void BM_FCPXMLParser(benchmark::State& state) {
    const GeneratedExport& file = generated();
    if (file.contents.bytes == 0) {
        state.SkipWithError("cannot write the generated export");
        return;
    }
    Measurements& measured = g_measured["FCPXMLParser"];
    for (auto _ : state) {
        // Resetting the peak and reading resident memory are left out of the benchmark's timer;
        // the CPU clock below only starts afterwards.
        state.PauseTiming();
        subrook::bench::resetPeakResident();
        const std::int64_t before = subrook::bench::currentResident();
        state.ResumeTiming();

        const double start = cpuSeconds();
        std::vector<FCPProject> projects;
        std::int64_t dropped = 0;
        {
            FCPXMLParser parser;
            projects = parser.parse(file.path);
            dropped = parser.droppedCaptions();
        }
        measured.seconds.push_back(cpuSeconds() - start);

        state.PauseTiming();
        const std::int64_t peak = subrook::bench::peakResident();
        // Heap size of the kept captions, subtracted from the peak to estimate what parsing itself
        // held on top of its result.
        const std::int64_t cues = subrook::bench::heapBytesOf(projects);
        std::int64_t kept = 0;
        for (const FCPProject& project : projects) {
            kept += static_cast<std::int64_t>(project.subtitles.size());
        }
        // A fast parser that extracts the wrong thing proves nothing.
        if (static_cast<std::int64_t>(projects.size()) != file.contents.projects ||
            kept != file.contents.keptCaptions || dropped != file.contents.droppedCaptions ||
            projects.front().subtitles.front().startTime != 5005.0 / 24000.0) {
            state.SkipWithError("the parser's result does not match the generated export");
            return;
        }
        // Keeps the run with the largest overhead; the first run always wins because cueBytes
        // starts at 0. Example: peak 300 MB with 250 MB of cues is kept over a later 280 MB peak
        // with 240 MB of cues (50 > 40).
        if (peak - cues > measured.peakResident - measured.cueBytes || measured.cueBytes == 0) {
            measured.peakResident = peak;
            measured.residentBefore = before;
            measured.cueBytes = cues;
        }
        state.counters["captions"] = static_cast<double>(kept);
        // Frees the result while the timer is paused, so the next run's resident reading starts
        // without it.
        projects = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.contents.bytes));
    constexpr double kMB = 1e6;
    // These counters report the worst run kept above, not the last one.
    state.counters["peak_rss_MB"] = static_cast<double>(measured.peakResident) / kMB;
    state.counters["cues_MB"] = static_cast<double>(measured.cueBytes) / kMB;
    state.counters["peak_minus_cues_MB"] =
        static_cast<double>(measured.peakResident - measured.cueBytes) / kMB;
}

// Monotonic wall time: the save steps include waiting for the disk, which thread CPU time would
// not show.
double wallSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Parse, then every project's SRT text, then the files written as Save All writes them (each
// replaced atomically and flushed, the folder flushed once).
void BM_ParseAndSaveAll(benchmark::State& state) {
    const GeneratedExport& file = generated();
    if (file.contents.bytes == 0) {
        state.SkipWithError("cannot write the generated export");
        return;
    }
    // Per-process folder, emptied and recreated before each run so every run writes the same set
    // of new files.
    const fs::path folder =
        fs::temp_directory_path() / ("subrook_bench_fcpxml_out_" + std::to_string(getpid()));
    for (auto _ : state) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::create_directories(folder, ignored);
        const double start = wallSeconds();
        std::vector<FCPProject> projects;
        {
            FCPXMLParser parser;
            projects = parser.parse(file.path);
        }
        const double parsed = wallSeconds();
        std::vector<std::string> texts;
        texts.reserve(projects.size());
        for (const FCPProject& project : projects) {
            texts.push_back(subrook::SRTWriter::serialize(project.subtitles));
        }
        const double serialized = wallSeconds();
        // Names are used by index alongside texts, one per project in the same order.
        const std::vector<std::string> names = subrook::FCPXMLViewModel::saveAllFileNames(projects);
        std::vector<fs::path> unsynced;
        std::int64_t bytes = 0;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // A true return is treated as failure; folders needing a flush are collected in
            // unsynced instead of being flushed per file.
            if (subrook::SafeFileWriter::write(folder / names[i], texts[i], &unsynced)) {
                state.SkipWithError("cannot write an SRT file");
                fs::remove_all(folder, ignored);
                return;
            }
            bytes += static_cast<std::int64_t>(texts[i].size());
        }
        // One flush per collected folder after all files are written, as the comment above the
        // function describes.
        subrook::SafeFileWriter::syncFolders(unsynced);
        const double written = wallSeconds();
        g_save.parse.push_back(parsed - start);
        g_save.serialize.push_back(serialized - parsed);
        g_save.write.push_back(written - serialized);
        g_save.files = static_cast<std::int64_t>(texts.size());
        g_save.bytes = bytes;
        // The parser's peak memory is measured in runs interleaved with these: hand what this
        // run freed back to the system first.
        state.PauseTiming();
        projects = {};
        texts = {};
        malloc_trim(0);
        state.ResumeTiming();
    }
    std::error_code ignored;
    // Leaves no output behind once all repetitions are done.
    fs::remove_all(folder, ignored);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.contents.bytes));
}

// One iteration per repetition: each repetition is a single full read of the export, giving 8
// samples per reader (3 for saving) for the best and median figures.
BENCHMARK(BM_ExpatEmptyCallbacks)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(8);
BENCHMARK(BM_FCPXMLParser)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(8);
BENCHMARK(BM_ParseAndSaveAll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Takes a copy so sorting leaves the caller's samples untouched; even counts average the middle
// two, e.g. {1, 2, 3, 4} gives 2.5. Needs at least one value.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Prints nothing when either reader has no runs, as when a benchmark filter leaves one out.
void printSummary() {
    const auto baseline = g_measured.find("expat, empty callbacks");
    const auto parser = g_measured.find("FCPXMLParser");
    if (baseline == g_measured.end() || parser == g_measured.end() ||
        baseline->second.seconds.empty() || parser->second.seconds.empty()) {
        return;
    }
    const GeneratedExport& file = generated();
    const double mb = static_cast<double>(file.contents.bytes) / 1e6;
    std::printf("\nGenerated export: %.1f MB, %lld projects, %lld captions kept, %lld dropped "
                "(MB = 10^6 bytes)\n",
                mb, static_cast<long long>(file.contents.projects),
                static_cast<long long>(file.contents.keptCaptions),
                static_cast<long long>(file.contents.droppedCaptions));
    const auto line = [&](const char* name, const Measurements& m) {
        const double best = *std::min_element(m.seconds.begin(), m.seconds.end());
        std::printf("%-24s best %7.1f MB/s   median %7.1f MB/s   (%zu runs)\n", name, mb / best,
                    mb / median(m.seconds), m.seconds.size());
    };
    std::printf("Throughput on thread CPU time:\n");
    line("expat, empty callbacks", baseline->second);
    line("FCPXMLParser", parser->second);
    // Time ratio baseline over parser equals the parser's throughput as a share of expat's: expat
    // 0.40 s and parser 0.50 s give 80 %.
    const double bestRatio =
        *std::min_element(baseline->second.seconds.begin(), baseline->second.seconds.end()) /
        *std::min_element(parser->second.seconds.begin(), parser->second.seconds.end());
    const double medianRatio = median(baseline->second.seconds) / median(parser->second.seconds);
    std::printf("FCPXMLParser / expat     best %5.1f %%   median %5.1f %%   (target >= 85 %%)\n",
                100.0 * bestRatio, 100.0 * medianRatio);
    const Measurements& m = parser->second;
    std::printf("Peak resident during a parse %.1f MB (%.1f MB before it); cues kept %.1f MB; "
                "peak minus cues %.1f MB (target < 64 MB)\n",
                static_cast<double>(m.peakResident) / 1e6,
                static_cast<double>(m.residentBefore) / 1e6, static_cast<double>(m.cueBytes) / 1e6,
                static_cast<double>(m.peakResident - m.cueBytes) / 1e6);
    // Only when BM_ParseAndSaveAll ran. Example: parse 500 ms, SRT text 50 ms, writes 100 ms make
    // (50 + 100) / 500 = 30 %.
    if (!g_save.parse.empty()) {
        const double parse = median(g_save.parse);
        const double serialize = median(g_save.serialize);
        const double write = median(g_save.write);
        std::printf("Save All (wall clock, median of %zu): parse %.0f ms, SRT text %.0f ms, %lld "
                    "files (%.1f MB) written and flushed %.0f ms: the writes add %.0f %% to the "
                    "parse\n",
                    g_save.parse.size(), parse * 1e3, serialize * 1e3,
                    static_cast<long long>(g_save.files), static_cast<double>(g_save.bytes) / 1e6,
                    write * 1e3, 100.0 * (serialize + write) / parse);
    }
}

} // namespace

// Arguments go to Google Benchmark unless the first one is --write-export.
int main(int argc, char** argv) {
    // bench_fcpxml --write-export FILE: only writes the generated export, for comparison scripts
    // that run other readers on the same document.
    if (argc == 3 && std::strcmp(argv[1], "--write-export") == 0) {
        const auto contents = subrook::bench::writeEventExport(argv[2]);
        if (contents.bytes == 0) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
            return 1;
        }
        std::printf("%s: %llu bytes, %lld projects, %lld captions kept, %lld dropped\n", argv[2],
                    static_cast<unsigned long long>(contents.bytes),
                    static_cast<long long>(contents.projects),
                    static_cast<long long>(contents.keptCaptions),
                    static_cast<long long>(contents.droppedCaptions));
        return 0;
    }
    // Interleave the repetitions of the two readers so that load from elsewhere on the machine
    // falls on both alike.
    std::vector<char*> args(argv, argv + argc);
    // A writable static array, because benchmark::Initialize takes char** and the pointer must
    // stay valid after this scope.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    const bool chosen = std::any_of(args.begin(), args.end(), [](const char* arg) {
        // 38 is the length of the flag name, so any value the caller gives, true or false, is kept
        // as given.
        return std::strncmp(arg, "--benchmark_enable_random_interleaving", 38) == 0;
    });
    if (!chosen) {
        // Inserted after argv[0], which must stay the program name.
        args.insert(args.begin() + 1, interleave);
    }
    int count = static_cast<int>(args.size());
    // Initialize removes the flags it knows and lowers count; anything left is reported as
    // unrecognized.
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Printed after Shutdown, before the static export is removed at exit.
    printSummary();
    return 0;
}
