/*
 * Measures memory for the parser benchmark: resident-set figures come from /proc/self/status, with
 * a getrusage fallback for the peak, and heapBytesOf estimates the heap that extracted projects
 * hold. Call resetPeakResident before the measured work so that a later peakResident reads a fresh
 * VmHWM. heapBytesOf walks projects, their cue vectors and line strings, rounding each buffer as
 * malloc would.
 */
#include "memory_probe.h"

#include <fstream>
#include <string>
#include <sys/resource.h>

namespace subrook::bench {

namespace {

std::int64_t statusKilobytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, key.size(), key) == 0 && line.size() > key.size() &&
            line[key.size()] == ':') {
            // stoll skips the leading blanks and stops at " kB", so "VmHWM:   1234 kB" gives 1234.
            return std::stoll(line.substr(key.size() + 1));
        }
    }
    // -1 when the key is absent or the file cannot be read, which makes peakResident fall back to
    // getrusage.
    return -1;
}

std::int64_t allocation(std::size_t bytes) {
    // For example, 20 bytes gives 20+8+15=43, masked down to 32, and 40 bytes gives 63, masked
    // down to 48.
    const std::size_t chunk = (bytes + 8 + 15) & ~std::size_t(15);
    return static_cast<std::int64_t>(chunk < 32 ? 32 : chunk);
}

std::int64_t stringHeap(const std::string& s) {
    // Short strings live inside the object (libstdc++ keeps up to 15 bytes in place).
    return s.capacity() > 15 ? allocation(s.capacity() + 1) : 0;
}

} // namespace

bool resetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

std::int64_t peakResident() {
    const std::int64_t kb = statusKilobytes("VmHWM");
    if (kb >= 0) {
        return kb * 1024;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes and covers the whole process.
    return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
}

std::int64_t currentResident() {
    return statusKilobytes("VmRSS") * 1024;
}

std::int64_t heapBytesOf(const std::vector<FCPProject>& projects) {
    std::int64_t total = allocation(projects.capacity() * sizeof(FCPProject));
    for (const FCPProject& project : projects) {
        total += stringHeap(project.name) + stringHeap(project.fps);
        if (project.language) {
            total += stringHeap(*project.language);
        }
        total += allocation(project.subtitles.capacity() * sizeof(Subtitle));
        for (const Subtitle& cue : project.subtitles) {
            // Capacity rather than size, because reserved slack is allocated too; the lines' own
            // buffers are added just below.
            total += allocation(cue.lines.capacity() * sizeof(std::string));
            for (const std::string& line : cue.lines) {
                total += stringHeap(line);
            }
        }
    }
    return total;
}

} // namespace subrook::bench
