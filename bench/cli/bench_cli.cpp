// subrook-cli batches, run as a user runs them: the real program in a child process.
//
//   BM_CorrectBatchSideBySide   200 generated files of 1 000 cues with -j 1 and -j 2 in turn;
//                               files/s of each, their ratio, and the child's CPU seconds, which
//                               show what the wall clock hides when other work shares the cores.
//   BM_CorrectBatchMemory/N     N such files with -j 2; the child's peak resident memory, which
//                               must not grow with the number of files.
// After the table, the -j 2 / -j 1 throughput ratio and the memory of the two batch sizes are
// printed side by side.

#include "srt_generator.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCues = 1000;
constexpr std::size_t kThroughputFiles = 200;

const fs::path& workFolder() {
    static const fs::path folder = [] {
        fs::path path = fs::temp_directory_path() / "subrook-bench-cli";
        fs::remove_all(path);
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

// A folder of `count` generated files (made once); every file differs, as episodes do.
fs::path season(std::size_t count) {
    const fs::path folder = workFolder() / ("season-" + std::to_string(count));
    if (!fs::exists(folder)) {
        fs::create_directories(folder);
        for (std::size_t i = 0; i < count; ++i) {
            char name[48];
            std::snprintf(name, sizeof name, "Episode %04zu.srt", i + 1);
            std::ofstream(folder / name, std::ios::binary)
                << subrook::bench::generateSrt(kCues, static_cast<std::uint32_t>(i + 1));
        }
    }
    return folder;
}

struct ChildRun {
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKiB = 0;
    int status = -1;
};

ChildRun correctBatch(const fs::path& folder, int jobs) {
    const fs::path out = workFolder() / "out";
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string jobsText = std::to_string(jobs);
    std::vector<std::string> args{SUBROOK_CLI, "correct",    "-r", folder.string(),
                                  "-d",        out.string(), "-j", jobsText};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    rusage usage{};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peakKiB = usage.ru_maxrss;
    return run;
}

std::map<int, double> g_filesPerSecond;       // by jobs
std::map<std::size_t, long> g_peakKiBByFiles; // by batch size

// -j 1 and -j 2 alternate within each round, so that whatever else loads the machine weighs
// on both alike.
void BM_CorrectBatchSideBySide(benchmark::State& state) {
    const fs::path folder = season(kThroughputFiles);
    std::map<int, double> seconds;
    std::map<int, double> cpu;
    for (auto _ : state) {
        double round = 0;
        for (const int jobs : {1, 2}) {
            const ChildRun run = correctBatch(folder, jobs);
            if (run.status != 0) {
                state.SkipWithError("subrook-cli failed");
                return;
            }
            seconds[jobs] += run.seconds;
            cpu[jobs] += run.cpuSeconds;
            round += run.seconds;
        }
        state.SetIterationTime(round);
    }
    const auto rounds = static_cast<double>(state.iterations());
    for (const int jobs : {1, 2}) {
        g_filesPerSecond[jobs] = kThroughputFiles * rounds / seconds[jobs];
        state.counters[jobs == 1 ? "j1_files/s" : "j2_files/s"] = g_filesPerSecond[jobs];
        state.counters[jobs == 1 ? "j1_cpu_s" : "j2_cpu_s"] = cpu[jobs] / rounds;
    }
    state.counters["ratio"] = g_filesPerSecond[2] / g_filesPerSecond[1];
}
BENCHMARK(BM_CorrectBatchSideBySide)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

void BM_CorrectBatchMemory(benchmark::State& state) {
    const auto files = static_cast<std::size_t>(state.range(0));
    const fs::path folder = season(files);
    long peak = 0;
    for (auto _ : state) {
        const ChildRun run = correctBatch(folder, 2);
        if (run.status != 0) {
            state.SkipWithError("subrook-cli failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakKiB);
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
    g_peakKiBByFiles[files] = peak;
}
BENCHMARK(BM_CorrectBatchMemory)
    ->Arg(200)
    ->Arg(2000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_filesPerSecond.contains(1) && g_filesPerSecond.contains(2)) {
        std::printf("batch throughput: -j 1 %.1f files/s, -j 2 %.1f files/s, ratio %.2f "
                    "(target 1.80 or more)\n",
                    g_filesPerSecond[1], g_filesPerSecond[2],
                    g_filesPerSecond[2] / g_filesPerSecond[1]);
    }
    if (g_peakKiBByFiles.contains(200) && g_peakKiBByFiles.contains(2000)) {
        std::printf("batch peak memory: 200 files %.1f MiB, 2000 files %.1f MiB\n",
                    static_cast<double>(g_peakKiBByFiles[200]) / 1024.0,
                    static_cast<double>(g_peakKiBByFiles[2000]) / 1024.0);
    }
    std::error_code ec;
    fs::remove_all(workFolder(), ec);
    return 0;
}
