#include "core/srt_parser.h"
#include "engine/srt_processor.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace subrook {
namespace {

std::string readFile(const std::string& name) {
    std::ifstream in(std::string(SUBROOK_TEST_DATA) + "/engine/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A messy file (byte-order mark, CR LF and LF, entities, brace blocks, foreign and upper-case
// tags, a tab, touching and overlapping cues, a duplicate, zero, negative and short durations, a
// cue that cleaning empties, a word too long for the limit, combining and emoji characters) read,
// corrected with syntax repair, an offset of -1 s and the DCI Flat limit, and written again. The
// expected files were worked out by hand, cue by cue, from the rules.
TEST(GoldenFileTest, MessyFileCorrectedWhole) {
    const std::vector<Subtitle> cues = SRTParser::parse(readFile("messy.srt"));
    const SRTProcessor::Result result =
        SRTProcessor::process(cues, /*fixSyntax=*/true, /*useOffset=*/true, /*timeOffset=*/-1.0,
                              std::nullopt, std::nullopt, DCIFormat::flat);

    EXPECT_EQ(SRTProcessor::serialize(result.subtitles), readFile("messy_corrected.srt"));

    std::string warnings;
    for (const QCWarning& warning : result.warnings) {
        warnings += std::to_string(warning.index()) + "\t" + warning.message() + "\n";
    }
    EXPECT_EQ(warnings, readFile("messy_warnings.txt"));
}

} // namespace
} // namespace subrook
