#include "fcpxml/fcpxml_parser.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace subrook {
namespace {

namespace fs = std::filesystem;

struct Extraction {
    std::vector<FCPProject> projects;
    std::optional<std::string> level;
    std::int64_t dropped = 0;
};

Extraction extract(const fs::path& path) {
    FCPXMLParser parser;
    Extraction result;
    result.projects = parser.parse(path);
    result.level = parser.detectedLevel();
    result.dropped = parser.droppedCaptions();
    return result;
}

fs::path dataFile(const std::string& name) {
    return fs::path(SUBROOK_TEST_DATA) / "fcpxml" / name;
}

// A folder of its own under the test temp folder, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        m_path =
            fs::path(testing::TempDir()) / (std::string("fcpxml_") + info->test_suite_name() + "_" +
                                            info->name() + "_" + std::to_string(getpid()));
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~ScratchDir() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }
    fs::path write(const std::string& name, const std::string& contents) const {
        const fs::path file = m_path / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << contents;
        return file;
    }

private:
    fs::path m_path;
};

// One line per project ("name @fps [language]") and one per cue ("id start-end line | line"),
// times in seconds to the millisecond: compact enough to compare whole results.
std::string describe(const std::vector<FCPProject>& projects) {
    std::ostringstream out;
    for (const FCPProject& project : projects) {
        out << project.name << " @" << project.fps;
        if (project.language)
            out << " [" << *project.language << "]";
        out << "\n";
        for (const Subtitle& cue : project.subtitles) {
            char times[64];
            std::snprintf(times, sizeof times, "%.3f-%.3f", cue.startTime, cue.endTime);
            out << cue.id << " " << times << " ";
            for (std::size_t i = 0; i < cue.lines.size(); ++i)
                out << (i ? " | " : "") << cue.lines[i];
            out << "\n";
        }
    }
    return out.str();
}

std::string eventDocument(const std::string& projects, const std::string& resources = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml "
           "version=\"1.11\">\n"
           "<resources>\n"
           "<format id=\"r1\" name=\"FFVideoFormat1080p2997\" frameDuration=\"1001/30000s\"/>\n" +
           resources +
           "</resources>\n<library location=\"file:///Users/editor/Movies/L.fcpbundle/\">\n"
           "<event name=\"E\" uid=\"E1\">\n" +
           projects + "</event>\n</library>\n</fcpxml>\n";
}

std::string caption(const std::string& attributes, const std::string& text) {
    return "<caption lane=\"1\" " + attributes +
           " role=\"SRT?captionFormat=SRT.en\"><text placement=\"bottom\">" + text +
           "</text></caption>\n";
}

std::string captionRun(const std::string& offset, const std::string& text) {
    return caption("offset=\"" + offset + "\" start=\"3600s\" duration=\"1s\"",
                   "<text-style ref=\"ts1\">" + text + "</text-style>");
}

// ---------------------------------------------------------------------------------------------
// An event export shaped like the editor's own, with the clip kinds that carry captions.

class EventExport : public testing::Test {
protected:
    static void SetUpTestSuite() { s_result = extract(dataFile("event_export.fcpxml")); }
    static Extraction s_result;
};

Extraction EventExport::s_result;

TEST_F(EventExport, PlacesEachCaptionThroughTheClipsThatHoldIt) {
    ASSERT_EQ(s_result.projects.size(), 3u);
    const FCPProject& interview = s_result.projects[0];
    EXPECT_EQ(interview.name, "Interview");
    EXPECT_EQ(interview.fps, "23.976");
    EXPECT_FALSE(interview.language);
    ASSERT_EQ(interview.subtitles.size(), 6u);
    const double kTicks = 24000.0;
    // On an asset clip that starts 426426/24000 s into its media: offset − clip start.
    EXPECT_DOUBLE_EQ(interview.subtitles[0].startTime, 21021 / kTicks);
    EXPECT_DOUBLE_EQ(interview.subtitles[0].endTime, 34034 / kTicks);
    EXPECT_DOUBLE_EQ(interview.subtitles[1].startTime, 34034 / kTicks);
    EXPECT_DOUBLE_EQ(interview.subtitles[1].endTime, 85085 / kTicks);
    // In a secondary storyline inside the clip: through the clip in the storyline, the
    // storyline's own offset and the outer clip.
    EXPECT_DOUBLE_EQ(interview.subtitles[2].startTime, 126126 / kTicks);
    EXPECT_DOUBLE_EQ(interview.subtitles[2].endTime, 174174 / kTicks);
    EXPECT_DOUBLE_EQ(interview.subtitles[3].startTime, 181181 / kTicks);
    EXPECT_DOUBLE_EQ(interview.subtitles[3].endTime, 205205 / kTicks);
    // In the angle that a multicam clip shows, and in a compound clip's sequence: through the
    // clip that plays them.
    EXPECT_EQ(interview.subtitles[4].lines, std::vector<std::string>{"Inside a multicam angle"});
    EXPECT_DOUBLE_EQ(interview.subtitles[4].startTime, 2594592 / kTicks);
    EXPECT_DOUBLE_EQ(interview.subtitles[4].endTime, 2642640 / kTicks);
    EXPECT_EQ(interview.subtitles[5].lines, std::vector<std::string>{"Inside the compound clip"});
    EXPECT_DOUBLE_EQ(interview.subtitles[5].startTime, 2810808 / kTicks);
    EXPECT_DOUBLE_EQ(interview.subtitles[5].endTime, 2858856 / kTicks);

    // tcStart 3590 s; a caption on a gap, and captions on a sync clip (one of them 1.04 s
    // before the start of its clip) after an inner clip with offsets of its own.
    EXPECT_EQ(describe({s_result.projects[1], s_result.projects[2]}), "Promo @25 [de-DE]\n"
                                                                      "1 1.000-3.000 Willkommen\n"
                                                                      "2 4.000-5.960 Vorher\n"
                                                                      "Promo @25 [zu]\n"
                                                                      "1 5.040-8.360 Sawubona\n");
    EXPECT_EQ(s_result.projects[1].subtitles[1].startTime, 4.0);
    EXPECT_EQ(s_result.projects[2].subtitles[0].startTime, 5.04); // exact, not 5.0399999…
}

TEST_F(EventExport, KeepsCaptionTextAsTheEditorShowsIt) {
    ASSERT_EQ(s_result.projects.size(), 3u);
    const auto& cues = s_result.projects[0].subtitles;
    ASSERT_EQ(cues.size(), 6u);
    EXPECT_EQ(cues[0].lines, std::vector<std::string>{"Right."});
    // A literal line break inside a styled run stays inside the line.
    EXPECT_EQ(cues[1].lines, std::vector<std::string>{"So intentions\nextremely important."});
    EXPECT_EQ(cues[2].lines, std::vector<std::string>{"In the storyline"});
    // Three styled runs on indented lines of the document are one line of text; the bold one
    // through its style definition.
    EXPECT_EQ(cues[3].lines, std::vector<std::string>{"Did you <b>really</b> mean it?"});
}

TEST_F(EventExport, SkipsDisabledCaptionsWithoutUsingANumber) {
    ASSERT_EQ(s_result.projects.size(), 3u);
    const auto& cues = s_result.projects[0].subtitles;
    for (std::size_t i = 0; i < cues.size(); ++i) {
        EXPECT_EQ(cues[i].id, static_cast<std::int64_t>(i) + 1);
        EXPECT_NE(cues[i].lines.front(), "Switched off");
    }
}

TEST_F(EventExport, SplitsCaptionLanguagesIntoFilesOfTheirOwn) {
    ASSERT_EQ(s_result.projects.size(), 3u);
    EXPECT_EQ(s_result.projects[0].srtFilename(), "Interview_23.976p.srt");
    EXPECT_EQ(s_result.projects[1].srtFilename(), "Promo_25p.de-DE.srt");
    EXPECT_EQ(s_result.projects[2].srtFilename(), "Promo_25p.zu.srt");
}

TEST_F(EventExport, LosesNoCaptionOfCompoundAndMulticamClipsAndCallsItAnEvent) {
    // The compound and the multicam clip are both played by the project; the switched-off
    // caption is not counted, and the project without captions leaves no trace.
    EXPECT_EQ(s_result.dropped, 0);
    EXPECT_EQ(s_result.level, "event");
}

// ---------------------------------------------------------------------------------------------

TEST(FCPXMLParser, ReadsBundles) {
    ScratchDir dir;
    const std::string doc =
        eventDocument("<project name=\"P\"><sequence format=\"r1\"><spine>" +
                      captionRun("1s", "Inner") + "</spine></sequence></project>");
    const std::string other =
        eventDocument("<project name=\"P\"><sequence format=\"r1\"><spine>" +
                      captionRun("2s", "Info") + "</spine></sequence></project>");
    dir.write("Cut.fcpxmld/Cut.fcpxml", doc);
    dir.write("Cut.fcpxmld/Info.fcpxml", other);
    dir.write("Upper.FCPXMLD/Info.fcpxml", other);
    dir.write("Renamed.fcpxmld/Export.fcpxml", doc);

    const struct {
        fs::path path;
        const char* expected;
    } cases[] = {
        {dataFile("Trailer.fcpxmld"), "Trailer @29.97\n1 1.001-3.003 Coming soon\n"},
        {dataFile("Trailer.fcpxmld/"), "Trailer @29.97\n1 1.001-3.003 Coming soon\n"},
        {dir.path() / "Cut.fcpxmld", "P @29.97\n1 1.000-2.000 Inner\n"}, // NAME.fcpxml first
        {dir.path() / "Upper.FCPXMLD", ""}, // the bundle test is case-sensitive
        {dir.path() / "Renamed.fcpxmld", ""},
        {dir.path() / "Missing.fcpxmld", ""},
        {dir.path() / "missing.fcpxml", ""},
        {dir.path(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        const Extraction result = extract(c.path);
        EXPECT_EQ(describe(result.projects), c.expected);
        if (result.projects.empty()) {
            EXPECT_FALSE(result.level);
            EXPECT_EQ(result.dropped, 0);
        }
    }
}

TEST(FCPXMLParser, KeepsTheProjectsCompleteBeforeTheDocumentBreaksOff) {
    const Extraction result = extract(dataFile("cut_off_second_project.fcpxml"));
    EXPECT_EQ(describe(result.projects), "Episode One @25\n1 2.000-5.000 First part\n");
    EXPECT_EQ(result.level, "event");
}

struct DocumentCase {
    const char* what;
    std::string document;
    std::string expected;
    std::int64_t dropped;
};

TEST(FCPXMLParser, FollowsTheElementRules) {
    const std::string seq = "<sequence format=\"r1\" tcStart=\"0s\"><spine>";
    const std::string end = "</spine></sequence></project>\n";
    const DocumentCase cases[] = {
        {"projects without captions leave no trace; a missing name is Untitled, an empty one "
         "stays empty",
         eventDocument("<project name=\"Empty\">" + seq + end + "<project>" + seq +
                       captionRun("1s", "A") + end + "<project name=\"\">" + seq +
                       captionRun("2s", "B") + end),
         "Untitled @29.97\n1 1.000-2.000 A\n @29.97\n1 2.000-3.000 B\n", 0},
        {"a format met after its sequence, or none named, leaves the label as it was",
         eventDocument("<project name=\"Late\"><sequence format=\"r7\"><spine>" +
                       captionRun("1s", "A") + end +
                       "<format id=\"r7\" frameDuration=\"1/50s\"/>"
                       "<project name=\"None\"><sequence><spine>" +
                       captionRun("1s", "B") + end +
                       "<project name=\"Known\"><sequence format=\"r7\"><spine>" +
                       captionRun("1s", "C") + end),
         "Late @25\n1 1.000-2.000 A\nNone @25\n1 1.000-2.000 B\nKnown @50\n1 1.000-2.000 C\n", 0},
        {"without an offset a caption keeps start − tcStart; a missing tcStart is 0",
         eventDocument("<project name=\"T\"><sequence format=\"r1\" tcStart=\"3600s\"><spine>" +
                       caption("start=\"3610s\" duration=\"2s\"", "Ten") + end +
                       "<project name=\"U\"><sequence format=\"r1\"><spine>" +
                       caption("start=\"3610s\" duration=\"2s\"", "Late") +
                       caption("start=\"1s\"", "No duration") + end),
         "T @29.97\n1 10.000-12.000 Ten\nU @29.97\n1 1.000-1.000 No duration\n"
         "2 3610.000-3612.000 Late\n",
         0},
        {"a caption before its sequence's timecode start gets a negative time",
         eventDocument("<project name=\"N\"><sequence format=\"r1\" tcStart=\"3600s\"><spine>"
                       "<asset-clip offset=\"3600s\" start=\"10s\" duration=\"20s\">" +
                       captionRun("9s", "Early") + "</asset-clip>" + end),
         "N @29.97\n1 -1.000-0.000 Early\n", 0},
        {"two lines at most; empty text elements give no line, captions without text no cue",
         eventDocument("<project name=\"S\">" + seq +
                       caption("offset=\"1s\"", "A</text><text>B</text><text>C") +
                       caption("offset=\"2s\"", " \n\t ") +
                       caption("offset=\"3s\"", "</text><text> </text><text>Only") + end),
         "S @29.97\n1 1.000-1.000 A | B\n2 3.000-3.000 Only\n", 0},
        {"outer white space goes, inner line breaks stay, blank inner lines go",
         eventDocument("<project name=\"W\">" + seq + captionRun("1s", "  Hello\nworld  ") +
                       captionRun("2s", "\n First\n\n \t\nsecond \n") + end),
         "W @29.97\n1 1.000-2.000 Hello\nworld\n2 2.000-3.000 First\nsecond\n", 0},
        {"text written beside or between runs is kept unless it is only layout",
         eventDocument("<project name=\"R\">" + seq +
                       caption("offset=\"1s\"", "\n    <text-style>Hello</text-style>\n    "
                                                "<text-style>World</text-style>\n") +
                       caption("offset=\"2s\"", "Tom <text-style>&amp;</text-style> Jerry") +
                       caption("offset=\"3s\"", "<![CDATA[a < b]]>") + end),
         "R @29.97\n1 1.000-1.000 HelloWorld\n2 2.000-2.000 Tom & Jerry\n"
         "3 3.000-3.000 a < b\n",
         0},
        {"captions outside every spine, or in a spine outside every project, are counted",
         eventDocument("<asset-clip name=\"Browser clip\">" + captionRun("1s", "X") +
                           "</asset-clip><project name=\"O\">" + captionRun("1s", "Y") + seq +
                           captionRun("1s", "Z") + "</spine>" + captionRun("2s", "W") +
                           "</sequence></project>\n",
                       "<media id=\"r5\"><sequence><spine>" + captionRun("1s", "V") +
                           "</spine></sequence></media>"),
         "O @29.97\n1 1.000-2.000 Z\n", 4},
        {"a switched-off caption is neither kept nor counted, wherever it is",
         eventDocument(
             "<project name=\"D\">" + seq + caption("offset=\"1s\" enabled=\"0\"", "Off") +
                 caption("offset=\"2s\" enabled=\"1\"", "On") + end,
             "<media id=\"r5\"><sequence><spine>" + caption("offset=\"1s\" enabled=\"0\"", "Off") +
                 "</spine></sequence></media>"),
         "D @29.97\n1 2.000-2.000 On\n", 0},
        {"captions without a language and with one are two files; the first keeps the plain "
         "name",
         eventDocument("<project name=\"L\">" + seq +
                       "<caption offset=\"1s\" duration=\"1s\"><text>Plain</text></caption>"
                       "<caption offset=\"2s\" duration=\"1s\" role=\"iTT?captionFormat=ITT.en\">"
                       "<text>English</text></caption>"
                       "<caption offset=\"3s\" duration=\"1s\" role=\"CEA-608?x=1&amp;"
                       "captionFormat=CEA608\"><text>No dot</text></caption>" +
                       end),
         "L @29.97\n1 1.000-2.000 Plain\n2 3.000-4.000 No dot\nL @29.97 [en]\n"
         "1 2.000-3.000 English\n",
         0},
    };
    ScratchDir dir;
    int index = 0;
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Extraction result =
            extract(dir.write("case" + std::to_string(index++) + ".fcpxml", c.document));
        EXPECT_EQ(describe(result.projects), c.expected);
        EXPECT_EQ(result.dropped, c.dropped);
    }
}

TEST(FCPXMLParser, NamesTheExportLevel) {
    const std::string project = "<project name=\"P\"/>";
    const struct {
        std::string document;
        std::optional<std::string> level;
    } cases[] = {
        // The editor wraps every export in a library, even a single event or project.
        {eventDocument(project), "event"},
        {"<fcpxml><library><event name=\"A\"/><event name=\"B\">" + project +
             "</event></library></fcpxml>",
         "library"},
        {"<fcpxml><event name=\"A\"/><event name=\"B\"/></fcpxml>", "library"},
        {"<fcpxml><library>" + project + "<event name=\"A\"/></library></fcpxml>", "project"},
        {"<fcpxml>" + project + "</fcpxml>", "project"},
        {"<fcpxml><library location=\"x\"/></fcpxml>", std::nullopt},
        {"<fcpxml><resources/></fcpxml>", std::nullopt},
        {"not xml at all", std::nullopt},
    };
    ScratchDir dir;
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        const Extraction result =
            extract(dir.write("level" + std::to_string(index++) + ".fcpxml", c.document));
        EXPECT_EQ(result.level, c.level);
    }
}

// ---------------------------------------------------------------------------------------------
// Hostile documents.

TEST(FCPXMLParser, StopsAnEntityExpansionBombAndKeepsWhatCameBefore) {
    const Extraction result = extract(dataFile("entity_bomb.fcpxml"));
    EXPECT_EQ(describe(result.projects), "Before @25\n1 1.000-3.000 Safe\n");
}

TEST(FCPXMLParser, NeverReadsExternalEntities) {
    ScratchDir dir;
    const fs::path secret = dir.write("secret.txt", "SECRET-PAYLOAD");
    const fs::path dtd =
        dir.write("leak.dtd", "<!ENTITY leak \"SECRET-FROM-DTD\">\n<!ENTITY % inner \"\">\n");
    const std::string secretUrl = "file://" + secret.string();
    const std::string dtdUrl = "file://" + dtd.string();
    const std::string body =
        "<fcpxml version=\"1.11\"><library><event name=\"E\"><project name=\"P\">"
        "<sequence><spine><gap offset=\"0s\" duration=\"10s\">"
        "<caption offset=\"1s\" duration=\"1s\"><text>before [&ext;] after</text></caption>"
        "<caption offset=\"2s\" duration=\"1s\"><text>dtd [&leak;] end</text></caption>"
        "</gap></spine></sequence></project></event></library></fcpxml>\n";
    const std::string documents[] = {
        // An external general entity, an external parameter entity, an external DTD subset.
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fcpxml [\n<!ENTITY ext SYSTEM \"" + secretUrl +
            "\">\n<!ENTITY % dtd SYSTEM \"" + dtdUrl + "\">\n%dtd;\n]>\n" + body,
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fcpxml SYSTEM \"" + dtdUrl +
            "\" [\n<!ENTITY ext "
            "SYSTEM \"" +
            secret.string() + "\">\n]>\n" + body,
    };
    int index = 0;
    for (const std::string& document : documents) {
        SCOPED_TRACE(document);
        const Extraction result =
            extract(dir.write("external" + std::to_string(index++) + ".fcpxml", document));
        const std::string text = describe(result.projects);
        EXPECT_EQ(text.find("SECRET"), std::string::npos);
        EXPECT_EQ(text, "P @25\n1 1.000-2.000 before [] after\n2 2.000-3.000 dtd [] end\n");
    }
}

// ---------------------------------------------------------------------------------------------
// The editor's own exports, when this checkout has them (they are not part of the project).

TEST(FCPXMLParser, ReadsRealExportsAtTheirExpectedTimes) {
    const fs::path folder = fs::path(SUBROOK_SHARED_FIXTURES) / "fcpxml";
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "no real exports at " << folder;

    struct Expected {
        const char* name;
        std::size_t projects;
        std::vector<std::vector<long>> firstCueMs; // per project, the first cue starts
    };
    const Expected files[] = {
        {"pipeline-neo_CaptionSample.fcpxml", 1, {{876, 1418, 4296}}},
        {"DAWFileKit_Occlusion3.fcpxml", 2, {{5040, 8360}, {5120, 8520}}},
        {"DAWFileKit_Annotations.fcpxml", 1, {{9400}}},
        {"DAWFileKit_SyncClipRoles.fcpxml", 2, {{73880}, {74920}}},
    };
    for (const Expected& file : files) {
        SCOPED_TRACE(file.name);
        const Extraction result = extract(folder / file.name);
        EXPECT_EQ(result.level, "event");
        EXPECT_EQ(result.dropped, 0);
        ASSERT_EQ(result.projects.size(), file.projects);
        for (std::size_t p = 0; p < file.projects; ++p) {
            const auto& cues = result.projects[p].subtitles;
            const auto& expected = file.firstCueMs[p];
            ASSERT_GE(cues.size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(std::lround(cues[i].startTime * 1000.0), expected[i]) << "cue " << i;
        }
    }
    const Extraction sample = extract(folder / "pipeline-neo_CaptionSample.fcpxml");
    ASSERT_EQ(sample.projects.size(), 1u);
    EXPECT_EQ(sample.projects[0].fps, "23.976");
    EXPECT_EQ(sample.projects[0].subtitles.size(), 45u);
    EXPECT_EQ(sample.projects[0].subtitles[1].lines,
              std::vector<std::string>{"So intentions\nextremely important."});
    const Extraction occlusion = extract(folder / "DAWFileKit_Occlusion3.fcpxml");
    ASSERT_EQ(occlusion.projects.size(), 2u);
    EXPECT_EQ(occlusion.projects[0].srtFilename(), "Test Project_25p.zu.srt");
    EXPECT_EQ(occlusion.projects[1].srtFilename(), "Test Project_25p.de-DE.srt");
}

} // namespace
} // namespace subrook
