/*
 * Turns a list of QC report entries into downloadable text, as either a CSV sheet or a single HTML
 * page. Both exporters walk the entries in the order given and show each cue number from one. Both
 * run every message through findingKind to fill the Kind column. Each escapes text for its own
 * format: csvField for CSV, htmlEscaped for HTML.
 */
#include "workflows/report_export.h"

#include "workflows/batch_summary.h"

namespace subrook {
namespace {

// Replaces the five characters that are special in HTML text and attribute values; every other
// byte, UTF-8 included, is copied as is. For example, `a<b & "c"` becomes `a&lt;b &amp;
// &quot;c&quot;`.
std::string htmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

} // namespace

// Copies each byte and writes a second quote after each quote. For example, `say "hi"` becomes
// `"say ""hi"""`, and empty text gives `""`.
std::string csvField(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    out += '"';
    return out;
}

// Checks run top to bottom and the first match wins, so a message containing both " CPS " and
// "truncated" is "Reading speed". "uration" catches "Duration" and "duration" alike. A message
// matching nothing is "Other".
std::string_view findingKind(std::string_view message) {
    if (contains(message, " CPS ")) {
        return "Reading speed";
    }
    if (contains(message, "truncated")) {
        return "Cut to fit";
    }
    if (message.starts_with("Merged")) {
        return "Merged";
    }
    if (contains(message, "Overlap") || contains(message, "overlap") || contains(message, "Gap")) {
        return "Overlap and gap";
    }
    if (contains(message, "uration")) {
        return "Duration";
    }
    if (contains(message, " CPL") || contains(message, " lines")) {
        return "Line length";
    }
    if (contains(message, "Offset")) {
        return "Offset";
    }
    return "Other";
}

std::string reportCsv(const std::vector<SRTViewModel::ReportEntry>& report) {
    std::string out = "\xEF\xBB\xBF";
    out += "\"Cue\",\"Input cue\",\"Severity\",\"Kind\",\"Message\"\r\n";
    for (const auto& entry : report) {
        // Cue indices are stored from zero and shown from one; the input number is written as
        // stored.
        out += csvField(std::to_string(entry.cue + 1));
        out += ',';
        out += csvField(std::to_string(entry.inputNumber));
        out += ',';
        out += csvField(entry.warning.isCritical() ? "Critical" : "Warning");
        out += ',';
        out += csvField(findingKind(entry.warning.message()));
        out += ',';
        out += csvField(entry.warning.message());
        out += "\r\n";
    }
    return out;
}

std::string reportHtml(const std::vector<SRTViewModel::ReportEntry>& report,
                       std::string_view fileName) {
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<title>QC Report \u2014 ";
    // The file name is escaped here and again in the heading, so markup in a name shows as text.
    out += htmlEscaped(fileName);
    out += "</title>\n<style>\n"
           "body{font-family:sans-serif;margin:2em;color:#222}\n"
           "table{border-collapse:collapse}\n"
           "th,td{border-bottom:1px solid #ddd;padding:4px 10px;text-align:left;"
           "vertical-align:top}\n"
           "td.n{text-align:right;font-family:monospace;color:#666}\n"
           "tr.critical td.m{color:#c00}\n"
           "</style>\n</head>\n<body>\n<h1>QC Report \u2014 ";
    out += htmlEscaped(fileName);
    out += "</h1>\n<p>" + counted(report.size(), "finding", "findings") + "</p>\n";
    out += "<table>\n<tr><th>Cue</th><th>Input cue</th><th>Severity</th><th>Kind</th>"
           "<th>Message</th></tr>\n";
    for (const auto& entry : report) {
        const bool critical = entry.warning.isCritical();
        // The class lets the `tr.critical td.m` rule in the style block colour that row's message
        // red.
        out += critical ? "<tr class=\"critical\">" : "<tr>";
        out += "<td class=\"n\">" + std::to_string(entry.cue + 1) + "</td>";
        out += "<td class=\"n\">" + std::to_string(entry.inputNumber) + "</td>";
        out += critical ? "<td>Critical</td>" : "<td>Warning</td>";
        out += "<td>" + htmlEscaped(findingKind(entry.warning.message())) + "</td>";
        out += "<td class=\"m\">" + htmlEscaped(entry.warning.message()) + "</td></tr>\n";
    }
    out += "</table>\n</body>\n</html>\n";
    return out;
}

} // namespace subrook
