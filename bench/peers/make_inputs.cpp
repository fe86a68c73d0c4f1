// peers_make_inputs DIR: writes the inputs of the peer comparison into DIR, the same bytes on
// every run: SRT files of 1 000, 100 000 and 1 000 000 cues shaped like real subtitles (the
// benchmarks' shared generator) and FCPXML event exports of about 10 MB and 200 MB. Files that
// already exist with the right size are kept.

#include "common/srt_generator.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef SUBROOK_HAVE_EXPORT_GENERATOR
#include "export_generator.h"
#endif

namespace fs = std::filesystem;

namespace {

// The shared generator gives 100 000 cues in about 57 hours; an SRT timing line cannot hold 100
// hours or more, so a million cues are ten such programmes one after the other, each starting
// again at 00:00:00 (a season in one file): the reader takes every cue, and the pipeline meets
// one backwards jump per programme.
std::string makeSrt(std::size_t cues) {
    constexpr std::size_t kProgramme = 100000;
    if (cues <= kProgramme) {
        return subrook::bench::generateSrt(cues, 20240611);
    }
    std::string text;
    for (std::size_t done = 0; done < cues; done += kProgramme) {
        text +=
            subrook::bench::generateSrt(std::min(kProgramme, cues - done),
                                        20240611 + static_cast<std::uint32_t>(done / kProgramme));
        text += '\n';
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
    for (const auto& [name, cues] : std::vector<std::pair<std::string, std::size_t>>{
             {"srt_1k.srt", 1000}, {"srt_100k.srt", 100000}, {"srt_1m.srt", 1000000}}) {
        if (!writeIfChanged(dir / name, makeSrt(cues))) {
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
    for (const auto& [name, megabytes] : std::vector<std::pair<std::string, double>>{
             {"event_10mb.fcpxml", 10}, {"event_200mb.fcpxml", 200}}) {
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
