#pragma once

#include "fcpxml/fcp_project.h"

#include <cstdint>
#include <vector>

namespace subrook::bench {

/// Starts a new peak of resident memory (Linux: /proc/self/clear_refs); false when the system
/// does not allow it, and the peak then covers the whole process life.
bool resetPeakResident();
/// Peak resident memory in bytes since the last reset (VmHWM), or the process peak.
std::int64_t peakResident();
/// Current resident memory in bytes (VmRSS).
std::int64_t currentResident();

/// Heap bytes that the extracted projects hold, each allocation rounded as glibc malloc does
/// (16-byte steps, 8 bytes of header, 32 at least).
std::int64_t heapBytesOf(const std::vector<FCPProject>& projects);

} // namespace subrook::bench
