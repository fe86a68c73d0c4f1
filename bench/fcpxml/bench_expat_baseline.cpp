// bench_expat_baseline FILE [--parser]
// Reads FILE with a bare expat reader (empty callbacks) and prints its throughput; with --parser
// also with the caption parser, for comparison scripts that bring their own files.

#include "expat_baseline.h"
#include "fcpxml/fcpxml_parser.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

// Times one read of FILE with the bare expat reader and prints its size, element count, seconds
// and MB/s, with MB as 10^6 bytes. With --parser it then times a full FCPXMLParser parse of the
// same file and prints the project count and the sum of every project's subtitles. Both timings
// are steady_clock wall time, unlike the thread CPU time in bench_fcpxml. Exit codes: 2 for bad
// arguments, 1 when the size cannot be read or expat stops early, 0 otherwise. The file's size is
// read only once, for the MB figures; a file that cannot be opened surfaces as the negative
// element count.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--parser") != 0)) {
        std::fprintf(stderr, "usage: %s FILE [--parser]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path file = argv[1];
    std::error_code error;
    const auto bytes = std::filesystem::file_size(file, error);
    if (error) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const double mb = static_cast<double>(bytes) / 1e6;

    auto start = std::chrono::steady_clock::now();
    const std::int64_t elements = subrook::bench::readWithEmptyCallbacks(file);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (elements < 0) {
        std::fprintf(stderr, "%s: expat could not read %s to the end\n", argv[0], argv[1]);
        return 1;
    }
    std::printf("expat, empty callbacks: %.1f MB, %lld elements, %.3f s, %.1f MB/s\n", mb,
                static_cast<long long>(elements), seconds, mb / seconds);

    if (argc == 3) {
        start = std::chrono::steady_clock::now();
        subrook::FCPXMLParser parser;
        const auto projects = parser.parse(file);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        long long cues = 0;
        for (const auto& project : projects) {
            cues += static_cast<long long>(project.subtitles.size());
        }
        std::printf("FCPXMLParser: %.1f MB, %zu projects, %lld captions, %.3f s, %.1f MB/s\n", mb,
                    projects.size(), cues, seconds, mb / seconds);
    }
    return 0;
}
