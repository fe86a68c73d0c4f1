#pragma once

#include "workflows/srt_view_model.h"

#include <string>
#include <string_view>
#include <vector>

namespace subrook {

/// The kind of a finding, for filtering: "Reading speed", "Duration", "Overlap and gap",
/// "Merged", "Cut to fit", "Line length", "Offset" or "Other".
std::string_view findingKind(std::string_view message);

/// One CSV field, always quoted, its quotes doubled: a comma, quote or line break in a message
/// or a file name stays inside its cell whatever the spreadsheet's locale.
std::string csvField(std::string_view text);

/// The report as CSV: a header row, then cue, input cue, severity, kind and message per row.
/// Every field is quoted and the separator is a comma whatever the locale; UTF-8 with a
/// byte-order mark (spreadsheets take a file without one for the local code page); CRLF.
std::string reportCsv(const std::vector<SRTViewModel::ReportEntry>& report);

/// The report as one self-contained HTML page (styles inline, nothing fetched), titled after
/// `fileName`.
std::string reportHtml(const std::vector<SRTViewModel::ReportEntry>& report,
                       std::string_view fileName);

} // namespace subrook
