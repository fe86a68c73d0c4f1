#include "cli/batch_support.h"

#include "cli/cli.h"
#include "workflows/report_export.h"
#include "workflows/safe_file_writer.h"

#include <ostream>

namespace subrook::cli {
namespace {

// A name longer than a terminal line would wrap, and "\r" only returns to the start of the
// last row: the rows above would stay behind.
constexpr std::size_t kMaxProgressName = 60;

std::string shortened(std::string name) {
    if (name.size() <= kMaxProgressName) {
        return name;
    }
    std::size_t cut = kMaxProgressName - 3;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
        --cut; // never inside a UTF-8 sequence
    }
    name.resize(cut);
    name.append("...");
    return name;
}

bool reportFailure(const std::string& label, const std::error_code& error, Console& console) {
    console.err << label << SafeFileWriter::describe(error) << '\n';
    return false;
}

} // namespace

ProgressLine::ProgressLine(Console& console, std::size_t total)
    : m_console(console), m_total(total) {}

void ProgressLine::show(std::size_t finished, const std::filesystem::path& name) {
    if (!m_console.errIsTerminal) {
        return;
    }
    // Appended piece by piece: g++ 12 at -O3 reports a false -Wrestrict on the chain of "+".
    m_line.assign(1, '[');
    m_line.append(std::to_string(finished)).append(1, '/').append(std::to_string(m_total));
    m_line.append("] ").append(shortened(name.filename().string()));
    // Control characters in a file name would move the cursor: they are shown as "?".
    for (char& c : m_line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    m_console.err << "\r\x1b[K" << m_line << std::flush;
}

void ProgressLine::clear() {
    if (!m_line.empty()) {
        m_console.err << "\r\x1b[K" << std::flush;
        m_line.clear();
    }
}

StreamedReport::StreamedReport(const std::string& destination, Console& console,
                               const Json& fields) {
    if (destination.empty()) {
        return;
    }
    m_file = std::make_unique<StreamedFile>(destination, console.out);
    Json opening = newReport();
    for (const auto& [key, value] : fields.items()) {
        opening[key] = value;
    }
    const std::string head = opening.dump(2, ' ', false, Json::error_handler_t::replace);
    // The opening object without its closing brace, then the list the entries go into.
    std::string text = head.substr(0, head.rfind('}'));
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    m_file->write(text);
    m_file->write(",\n  \"files\": [");
}

void StreamedReport::add(const Json& entry) {
    if (!m_file) {
        return;
    }
    std::string text = entry.dump(2, ' ', false, Json::error_handler_t::replace);
    std::string indented = m_first ? "\n    " : ",\n    ";
    for (char c : text) {
        indented += c;
        if (c == '\n') {
            indented += "    ";
        }
    }
    m_first = false;
    m_file->write(indented);
}

bool StreamedReport::finish(const Json& totals, Console& console) {
    if (!m_file) {
        return true;
    }
    std::string tail = m_first ? "],\n  \"totals\": " : "\n  ],\n  \"totals\": ";
    std::string text = totals.dump(2);
    for (char c : text) {
        tail += c;
        if (c == '\n') {
            tail += "  ";
        }
    }
    m_file->write(tail + "\n}\n");
    if (const std::error_code error = m_file->commit()) {
        return reportFailure("Report error: ", error, console);
    }
    return true;
}

StreamedCsv::StreamedCsv(const std::string& destination, Console& console) {
    if (destination.empty()) {
        return;
    }
    m_file = std::make_unique<StreamedFile>(destination, console.out);
    // The byte-order mark makes spreadsheets read the file as UTF-8 ("—" in the messages, the
    // letters of file names) instead of the system's legacy code page. Rows end in CR LF, as
    // the CSV format has them.
    m_file->write("\xEF\xBB\xBF\"file\",\"index\",\"message\",\"critical\"\r\n");
}

void StreamedCsv::addRow(const std::string& file, std::int64_t index, const std::string& message,
                         bool critical) {
    if (m_file) {
        m_file->write(csvField(file) + "," + csvField(std::to_string(index)) + "," +
                      csvField(message) + "," + csvField(critical ? "true" : "false") + "\r\n");
    }
}

bool StreamedCsv::finish(Console& console) {
    if (!m_file) {
        return true;
    }
    if (const std::error_code error = m_file->commit()) {
        return reportFailure("QC CSV error: ", error, console);
    }
    return true;
}

} // namespace subrook::cli
