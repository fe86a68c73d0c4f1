#pragma once

#include "cli/report.h"
#include "cli/streamed_file.h"
#include "workflows/batch_summary.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace subrook::cli {

struct Console;

/// The "[37/240] Episode 05.srt" line on a terminal: redrawn in place, gone when cleared.
/// Does nothing when standard error is not a terminal (a log gets the status lines only).
class ProgressLine {
public:
    ProgressLine(Console& console, std::size_t total);
    /// `finished` files are done, the last one being `name`.
    void show(std::size_t finished, const std::filesystem::path& name);
    /// Removes the line, so that a status line can take its place; show() draws it again.
    void clear();

private:
    Console& m_console;
    std::size_t m_total;
    std::string m_line; // empty: nothing drawn
};

/// A batch report streamed as files finish: {"version", "files": [...], "totals": {...}}.
class StreamedReport {
public:
    /// Nothing is written for an empty destination. `fields` follow the version, before the files.
    StreamedReport(const std::string& destination, Console& console,
                   const Json& fields = Json::object());
    /// Whether a report is being written (entries need not be built otherwise).
    bool active() const { return m_file != nullptr; }
    void add(const Json& entry);
    /// Writes the totals and puts the report in place; false (and said) on failure.
    bool finish(const Json& totals, Console& console);

private:
    std::unique_ptr<StreamedFile> m_file;
    bool m_first = true;
};

/// A QC CSV streamed as files finish: a header, then one row per warning.
class StreamedCsv {
public:
    StreamedCsv(const std::string& destination, Console& console);
    void addRow(const std::string& file, std::int64_t index, const std::string& message,
                bool critical);
    bool finish(Console& console);

private:
    std::unique_ptr<StreamedFile> m_file;
};

} // namespace subrook::cli
