/*
 * Tests the QC report exports: reportCsv and reportHtml render the same two-entry sample, and
 * findingKind sorts finding messages into the kinds both exports show.
 */
#include "workflows/report_export.h"

#include <gtest/gtest.h>

namespace subrook {
namespace {

std::vector<SRTViewModel::ReportEntry> sample() {
    // The first field is shown plus one as the cue (0 as 1, 4 as 5) and the second as the input
    // cue, and the entry marked true is reported Critical. The first message holds quotes, a tag
    // and an ampersand to exercise escaping.
    return {{0, 3, QCWarning(3, "Say \"hi\", then <i>go</i> & stop"), false},
            {4, 9, QCWarning(9, "CRITICAL: Text truncated — could not fit"), true}};
}

TEST(ReportExport, CsvQuotesEveryFieldAndUsesCommasWhateverTheLocale) {
    // Every field is quoted, inner quotes are doubled and rows end in CRLF; a message that matches
    // no known kind is reported as Other.
    EXPECT_EQ(reportCsv(sample()),
              "\xEF\xBB\xBF\"Cue\",\"Input cue\",\"Severity\",\"Kind\",\"Message\"\r\n"
              "\"1\",\"3\",\"Warning\",\"Other\",\"Say \"\"hi\"\", then <i>go</i> & stop\"\r\n"
              "\"5\",\"9\",\"Critical\",\"Cut to fit\","
              "\"CRITICAL: Text truncated — could not fit\"\r\n");
}

TEST(ReportExport, HtmlEscapesMessagesAndNames) {
    const std::string html = reportHtml(sample(), "A&B <1>.srt");
    EXPECT_NE(html.find("<title>QC Report — A&amp;B &lt;1&gt;.srt</title>"), std::string::npos);
    EXPECT_NE(html.find("Say &quot;hi&quot;, then &lt;i&gt;go&lt;/i&gt; &amp; stop"),
              std::string::npos);
    EXPECT_NE(html.find("<tr class=\"critical\"><td class=\"n\">5</td><td class=\"n\">9</td>"),
              std::string::npos);
    // No raw tag from a message may survive into the page.
    EXPECT_EQ(html.find("<i>"), std::string::npos);
}

TEST(ReportExport, KindsOfTheRunsFindings) {
    const std::pair<const char*, const char*> cases[] = {
        {"25 CPS — exceeds EBU 17 CPS limit", "Reading speed"},
        {"Duration < 0.5 s — extended", "Duration"},
        {"Zero/negative duration — set to 1 s", "Duration"},
        {"Start shifted to clear overlap with #1", "Overlap and gap"},
        {"CRITICAL: Overlap with #1 too tight — trimmed previous", "Overlap and gap"},
        {"Merged with #5 — duplicate content", "Merged"},
        {"CRITICAL: Text truncated — could not fit within 42 CPL in 2 lines.", "Cut to fit"},
        {"Line 1: 49 CPL — exceeds 48 CPL limit", "Line length"},
        {"CRITICAL: Offset pushes timestamp negative — clamped to 0.", "Offset"},
    };
    for (const auto& [message, kind] : cases) {
        SCOPED_TRACE(message);
        EXPECT_EQ(findingKind(message), kind);
    }
}

} // namespace
} // namespace subrook
