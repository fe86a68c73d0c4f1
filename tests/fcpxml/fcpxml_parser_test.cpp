/*
 * Tests how FCPXMLParser turns the editor's XML exports into FCPProject lists. extract() parses
 * one path and gathers the projects, the detected export level and the count of dropped captions.
 * describe() flattens projects into one text line per project and per cue, so a whole result
 * compares as one string. Documents come from the data folder or are built from the string helpers
 * below and written into a ScratchDir, because the parser reads a path. Cases cover caption
 * placement through nested, compound, multicam, audition, conformed and retimed clips, the split
 * into files, text and styles, the export level, and bounds on documents that multiply work.
 */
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

// What one parse gives. level stays empty and dropped stays zero whenever nothing was read, which
// ReadsBundles checks. dropped counts captions that the document holds but that land in no
// project.
struct Extraction {
    std::vector<FCPProject> projects;
    std::optional<std::string> level;
    std::int64_t dropped = 0;
};

// A fresh parser for each call, so the level and the dropped count describe this path alone. They
// are read only after parse() has returned.
Extraction extract(const fs::path& path) {
    FCPXMLParser parser;
    Extraction result;
    result.projects = parser.parse(path);
    result.level = parser.detectedLevel();
    result.dropped = parser.droppedCaptions();
    return result;
}

// A file under the test data root, which the SUBROOK_TEST_DATA macro names.
fs::path dataFile(const std::string& name) {
    return fs::path(SUBROOK_TEST_DATA) / "fcpxml" / name;
}

// A folder of its own under the test temp folder, removed afterwards.
class ScratchDir {
public:
    // The folder name joins the suite, the test and the process id, so tests and concurrent test
    // processes do not share a folder. remove_all first clears anything an earlier run under the
    // same name left behind.
    ScratchDir() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        m_path =
            fs::path(testing::TempDir()) / (std::string("fcpxml_") + info->test_suite_name() + "_" +
                                            info->name() + "_" + std::to_string(getpid()));
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    // The error_code overload keeps the destructor from throwing; a folder that cannot be removed
    // is left in place.
    ~ScratchDir() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }
    // Creates parent folders, so a name may hold a subpath such as a bundle's inner document. The
    // stream is binary, so the bytes are written unchanged. It is a temporary, destroyed at the
    // end of the statement, so the file is closed before its path goes to the parser.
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
    // Projects and cues print in result order, so the order of the files and of their cues is part
    // of every comparison.
    std::ostringstream out;
    for (const FCPProject& project : projects) {
        out << project.name << " @" << project.fps;
        // A language appears only when set. A single caption set has none even though its role
        // names one, as every row built with caption(), whose role names en, shows.
        if (project.language) {
            out << " [" << *project.language << "]";
        }
        out << "\n";
        for (const Subtitle& cue : project.subtitles) {
            char times[64];
            // %.3f rounds to the millisecond, so 5.0399999 still prints 5.040; tests that need
            // exact times compare startTime directly.
            std::snprintf(times, sizeof times, "%.3f-%.3f", cue.startTime, cue.endTime);
            out << cue.id << " " << times << " ";
            for (std::size_t i = 0; i < cue.lines.size(); ++i) {
                // Lines are joined by " | ". A line that holds a line break prints it as is, so it
                // spans two rows of the description.
                out << (i ? " | " : "") << cue.lines[i];
            }
            out << "\n";
        }
    }
    return out.str();
}

// Wraps project markup in a library with one event E, after resources whose format r1 has frames
// of 1001/30000 s, labelled 29.97. Extra resources go after r1, so cases can name more formats and
// media. Documents shaped this way read as an "event" export.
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

// A caption on lane 1 whose role names SRT and en; attributes supplies the offset, start and
// duration each case needs. text may close the text element and open more.
std::string caption(const std::string& attributes, const std::string& text) {
    return "<caption lane=\"1\" " + attributes +
           " role=\"SRT?captionFormat=SRT.en\"><text placement=\"bottom\">" + text +
           "</text></caption>\n";
}

// A caption of one styled run lasting 1 s. Its start of 3600 s does not move it: offset="1s" on a
// spine at tcStart 0 prints as 1.000–2.000.
std::string captionRun(const std::string& offset, const std::string& text) {
    return caption("offset=\"" + offset + "\" start=\"3600s\" duration=\"1s\"",
                   "<text-style ref=\"ts1\">" + text + "</text-style>");
}

// ---------------------------------------------------------------------------------------------
// An event export shaped like the editor's own, with the clip kinds that carry captions.

class EventExport : public testing::Test {
protected:
    // The data file is parsed once for the whole suite, and the tests below read the shared static
    // member, which is defined outside the class.
    static void SetUpTestSuite() { s_result = extract(dataFile("event_export.fcpxml")); }
    static Extraction s_result;
};

Extraction EventExport::s_result;

TEST_F(EventExport, PlacesEachCaptionThroughTheClipsThatHoldIt) {
    // Three projects: Interview, and Promo split in two by caption language.
    ASSERT_EQ(s_result.projects.size(), 3u);
    const FCPProject& interview = s_result.projects[0];
    EXPECT_EQ(interview.name, "Interview");
    EXPECT_EQ(interview.fps, "23.976");
    EXPECT_FALSE(interview.language);
    ASSERT_EQ(interview.subtitles.size(), 6u);
    // Times in the data file are in units of 1/24000 s; for example, 21021 is 21 frames of 1001
    // units each at 23.976 fps.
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
    // Compared with == rather than through the rounded description, so the start must be exactly
    // 4.0.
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

// Ids run 1, 2, 3 and so on without a gap, so a skipped caption takes no number.
TEST_F(EventExport, SkipsDisabledCaptionsWithoutUsingANumber) {
    ASSERT_EQ(s_result.projects.size(), 3u);
    const auto& cues = s_result.projects[0].subtitles;
    for (std::size_t i = 0; i < cues.size(); ++i) {
        EXPECT_EQ(cues[i].id, static_cast<std::int64_t>(i) + 1);
        EXPECT_NE(cues[i].lines.front(), "Switched off");
    }
}

// The language comes from the caption role and stands just before .srt; Interview's captions carry
// none.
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
    // Cut.fcpxmld holds two documents; the expected "Inner" shows that only Cut.fcpxml is read.
    dir.write("Cut.fcpxmld/Cut.fcpxml", doc);
    dir.write("Cut.fcpxmld/Info.fcpxml", other);
    dir.write("Upper.FCPXMLD/Info.fcpxml", other);
    // A bundle whose single document has another name gives no projects.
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
        // When nothing is read there is no level and no dropped captions.
        if (result.projects.empty()) {
            EXPECT_FALSE(result.level);
            EXPECT_EQ(result.dropped, 0);
        }
    }
}

// The project read in full before the document breaks off is kept, and the level is still
// reported.
TEST(FCPXMLParser, KeepsTheProjectsCompleteBeforeTheDocumentBreaksOff) {
    const Extraction result = extract(dataFile("cut_off_second_project.fcpxml"));
    EXPECT_EQ(describe(result.projects), "Episode One @25\n1 2.000-5.000 First part\n");
    EXPECT_EQ(result.level, "event");
}

// One document case: a label for the trace, the document text, the expected description and the
// expected number of dropped captions.
struct DocumentCase {
    const char* what;
    std::string document;
    std::string expected;
    std::int64_t dropped;
};

// A missing project name reads as Untitled, an empty one stays empty, and a project without
// captions gives no entry. A sequence with no known format prints 25, so r7 defined after "Late"
// leaves it at 25, while "Known", after r7, reads 1/50 s as 50. Without an offset a caption sits
// at start − tcStart, 3610 − 3600 = 10 s. With no tcStart it stays at 3610 s, and a missing
// duration reads as 0, which sorts "No duration" first.
TEST(FCPXMLParser, FollowsTheElementRules) {
    // Timecode start 0, so offsets on this spine are the printed times.
    const std::string seq = "<sequence format=\"r1\" tcStart=\"0s\"><spine>";
    const std::string end = "</spine></sequence></project>\n";
    // Under an asset clip at 3600 s whose own start is 10 s, a caption at offset 9 s sits at 3600
    // + (9 − 10) − 3600 = −1 s. Only the first two text elements become lines. Each line is
    // trimmed and blank lines drop. Whitespace holding a line break between runs is layout and
    // goes, while "Tom " and " Jerry" stay. The four dropped captions are X, Y, W and V: outside
    // any project, outside the spine, after it, and in media no clip plays.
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
    // In the last row the CEA608 role has no dot and so no language: its caption joins the plain
    // one in the first file, which keeps the name without a language, while ITT.en forms a second
    // file.
    ScratchDir dir;
    int index = 0;
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is written to a file of its own, because the parser reads a path.
        const Extraction result =
            extract(dir.write("case" + std::to_string(index++) + ".fcpxml", c.document));
        EXPECT_EQ(describe(result.projects), c.expected);
        EXPECT_EQ(result.dropped, c.dropped);
    }
}

// A library holding one event that holds the project reads as "event". Two events, with or without
// a library around them, read as "library". A project directly in the library or the root reads as
// "project", even with an event beside it. A document with neither projects nor events, or one
// that is not XML, gives no level.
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
// Clips that hold captions the way the editor's timeline plays them.

// A caption of one run, "text" at "offset" for "duration" seconds, with a role.
std::string cue(const std::string& offset, const std::string& duration, const std::string& text,
                const std::string& role = "SRT?captionFormat=SRT.en") {
    // Unlike captionRun, the caller sets the offset, the duration and the role; the caption's own
    // start stays 3600 s.
    return "<caption lane=\"1\" offset=\"" + offset + "\" start=\"3600s\" duration=\"" + duration +
           "\" role=\"" + role + "\"><text placement=\"bottom\"><text-style ref=\"ts1\">" + text +
           "</text-style></text></caption>";
}

// A project P on format r1, 29.97, by default. tcStart sets the time that prints as 0.
std::string projectIn(const std::string& spine, const std::string& tcStart = "0s",
                      const std::string& format = "r1") {
    return "<project name=\"P\"><sequence format=\"" + format + "\" tcStart=\"" + tcStart +
           "\"><spine>" + spine + "</spine></sequence></project>\n";
}

// Formats with frames of 1/24 and 1/25 s, added to the resources so that sequences and clips can
// name r24 and r25.
const std::string kFrameRates = "<format id=\"r24\" frameDuration=\"100/2400s\"/>"
                                "<format id=\"r25\" frameDuration=\"100/2500s\"/>";

// Compound row traced: with tcStart 3600, c1 used at 3600 s from its 1 s puts c1 time t at t − 1,
// so "one" is 0–2 and "trimmed" 7–11 is cut to the 9 s shown. c2 has no start, so it plays from
// its tcStart 0, at 10 s. It holds c1 at 5 s for 10 s, so c1 time t lands at 15 + t: "one" is
// 16–18 and "trimmed" 23 is cut at 25. "hidden" lies outside both uses.
TEST(FCPXMLParser, PlacesCaptionsThroughTheClipsThatPlayThem) {
    // A compound clip: captions at 1, 8 (running past the part its uses show) and 15 s.
    const std::string inner = "<media id=\"c1\"><sequence format=\"r1\" tcStart=\"0s\"><spine>"
                              "<gap offset=\"0s\" start=\"0s\" duration=\"20s\">" +
                              cue("1s", "2s", "one") + cue("8s", "4s", "trimmed") +
                              cue("15s", "1s", "hidden") + "</gap></spine></sequence></media>";
    // A compound that uses the first from 5 s, showing its first 10 s.
    const std::string outer = "<media id=\"c2\"><sequence format=\"r1\" tcStart=\"0s\"><spine>"
                              "<gap offset=\"0s\" duration=\"5s\"/>"
                              "<ref-clip ref=\"c1\" offset=\"5s\" start=\"0s\" duration=\"10s\"/>"
                              "</spine></sequence></media>";
    // Angle A holds a caption at 2 s and angle B one at 3 s. Which one a use places depends on the
    // angle its mc-source sends to video: B at 10 + 3, A at 40 + 2.
    const std::string multicam =
        "<media id=\"mc\"><multicam format=\"r1\" tcStart=\"0s\">"
        "<mc-angle name=\"A\" angleID=\"a\"><asset-clip offset=\"0s\" duration=\"30s\">" +
        cue("2s", "1s", "angle A") +
        "</asset-clip></mc-angle>"
        "<mc-angle name=\"B\" angleID=\"b\"><asset-clip offset=\"0s\" duration=\"30s\">" +
        cue("3s", "1s", "angle B") + "</asset-clip></mc-angle></multicam></media>";
    // Media that no clip plays; its caption is the single one counted as dropped in the multicam
    // row.
    const std::string unused =
        "<media id=\"u\"><multicam format=\"r1\">"
        "<mc-angle angleID=\"x\"><asset-clip offset=\"0s\" duration=\"9s\">" +
        cue("1s", "1s", "never played") + "</asset-clip></mc-angle></multicam></media>";
    // A 25p clip conformed into a 24p compound: its media time runs at 25/24.
    const std::string conformed =
        "<media id=\"cc\"><sequence format=\"r24\" tcStart=\"0s\"><spine>"
        "<asset-clip offset=\"0s\" start=\"0s\" duration=\"40s\" format=\"r25\">"
        "<conform-rate srcFrameRate=\"25\"/>" +
        cue("24s", "1s", "conformed") + "</asset-clip></spine></sequence></media>";
    // In cc, a 25 fps clip conformed into 24 fps puts its 24 s at 24 × 25/24 = 25 s, which gives
    // 100 + 25. srcFrameRate 23.98 is taken as 24000/1001, so 10.01 s becomes 10.01 × 1000/1001 =
    // 10 s. A timeMap or scaleEnabled="0" leaves a clip unscaled (20 + 12, 40 + 2). The audition
    // places only its first pick, at 3605 + (101 − 100) − 3600 = 6 s. A clip with enabled="0"
    // places nothing, but a switched-off adjustment or audio source does not stop its clip.
    const DocumentCase cases[] = {
        {"a compound used directly and nested in another, each use trimmed to what it shows",
         eventDocument(projectIn("<ref-clip ref=\"c1\" offset=\"3600s\" start=\"1s\" "
                                 "duration=\"9s\"/>"
                                 "<ref-clip ref=\"c2\" offset=\"3610s\" duration=\"20s\"/>",
                                 "3600s"),
                       inner + outer),
         "P @29.97\n1 0.000-2.000 one\n2 7.000-9.000 trimmed\n3 16.000-18.000 one\n"
         "4 23.000-25.000 trimmed\n",
         0},
        {"a compound may play one defined after it in the document",
         eventDocument(projectIn("<ref-clip ref=\"c2\" offset=\"0s\" duration=\"20s\"/>"),
                       outer + inner),
         "P @29.97\n1 6.000-8.000 one\n2 13.000-15.000 trimmed\n", 0},
        {"a multicam clip shows the angle chosen for its video; an unused one is counted",
         eventDocument(projectIn("<mc-clip ref=\"mc\" offset=\"10s\" duration=\"20s\">"
                                 "<mc-source angleID=\"a\" srcEnable=\"audio\"/>"
                                 "<mc-source angleID=\"b\" srcEnable=\"video\"/></mc-clip>"
                                 "<mc-clip ref=\"mc\" offset=\"40s\" duration=\"20s\">"
                                 "<mc-source angleID=\"a\" srcEnable=\"all\"/></mc-clip>"),
                       multicam + unused),
         "P @29.97\n1 13.000-14.000 angle B\n2 42.000-43.000 angle A\n", 1},
        {"a conformed clip inside a compound: scaled by the compound's own rate",
         eventDocument(projectIn("<ref-clip ref=\"cc\" offset=\"100s\" duration=\"40s\"/>"),
                       kFrameRates + conformed),
         "P @29.97\n1 125.000-126.000 conformed\n", 0},
        {"conform ratios are exact; a retimed clip and a switched-off conform do not scale",
         eventDocument(projectIn("<asset-clip offset=\"0s\" duration=\"20s\" format=\"r24\">"
                                 "<conform-rate srcFrameRate=\"23.98\"/>" +
                                     cue("10010/1000s", "1s", "ntsc") +
                                     "</asset-clip>"
                                     "<asset-clip offset=\"20s\" duration=\"20s\" format=\"r25\">"
                                     "<conform-rate srcFrameRate=\"25\"/><timeMap/>" +
                                     cue("12s", "1s", "retimed") +
                                     "</asset-clip>"
                                     "<asset-clip offset=\"40s\" duration=\"20s\" format=\"r25\">"
                                     "<conform-rate scaleEnabled=\"0\" srcFrameRate=\"25\"/>" +
                                     cue("2s", "1s", "native") + "</asset-clip>",
                                 "0s", "r24"),
                       kFrameRates),
         "P @24\n1 10.000-11.000 ntsc\n2 32.000-33.000 retimed\n3 42.000-43.000 native\n", 0},
        {"only an audition's first pick plays, from its own start; the others are not lost",
         eventDocument(projectIn("<audition offset=\"3605s\">"
                                 "<title name=\"Pick 1\" start=\"100s\" duration=\"5s\">" +
                                     cue("101s", "2s", "active") +
                                     "</title>"
                                     "<title name=\"Pick 2\" start=\"0s\" duration=\"5s\">" +
                                     cue("1s", "2s", "inactive") +
                                     "<ref-clip ref=\"c1\" offset=\"0s\" duration=\"5s\"/>"
                                     "</title></audition>",
                                 "3600s"),
                       inner),
         "P @29.97\n1 6.000-8.000 active\n", 0},
        {"a compound clip without a start of its own plays from its sequence's timecode start",
         eventDocument(projectIn("<ref-clip ref=\"tc\" offset=\"10s\" duration=\"20s\"/>"),
                       "<media id=\"tc\"><sequence format=\"r1\" tcStart=\"3600s\"><spine>"
                       "<gap offset=\"3600s\" start=\"3600s\" duration=\"30s\">" +
                           cue("3602s", "1s", "from the start") +
                           "</gap></spine></sequence></media>"),
         "P @29.97\n1 12.000-13.000 from the start\n", 0},
        {"a clip switched off plays nothing it holds, and what it holds is not lost; a switched-"
         "off adjustment or audio channel leaves its clip playing",
         eventDocument(
             projectIn("<asset-clip offset=\"0s\" duration=\"10s\" enabled=\"0\">" +
                       cue("1s", "1s", "on a clip switched off") +
                       "</asset-clip>"
                       "<sync-clip offset=\"10s\" duration=\"10s\" enabled=\"0\">"
                       "<clip offset=\"0s\" duration=\"10s\">" +
                       cue("2s", "1s", "in a sync clip switched off") +
                       "</clip></sync-clip>"
                       "<ref-clip ref=\"c1\" offset=\"20s\" duration=\"20s\" enabled=\"0\"/>"
                       "<asset-clip offset=\"40s\" duration=\"10s\" enabled=\"1\">"
                       "<adjust-colorConform enabled=\"0\"/>"
                       "<audio-role-source role=\"dialogue\" enabled=\"0\"/>" +
                       cue("1s", "1s", "plays") + "</asset-clip>"),
             inner +
                 "<media id=\"off\"><sequence format=\"r1\"><spine>"
                 "<gap offset=\"0s\" duration=\"5s\" enabled=\"0\">" +
                 cue("1s", "1s", "unused, and switched off") + "</gap></spine></sequence></media>"),
         "P @29.97\n1 41.000-42.000 plays\n", 0},
        {"a compound clip (and the compound it plays) defined after the event that uses it",
         "<fcpxml version=\"1.11\"><resources><format id=\"r1\" frameDuration=\"1001/30000s\"/>"
         "</resources><library><event name=\"E\">" +
             projectIn("<ref-clip ref=\"late\" offset=\"3610s\" duration=\"20s\"/>", "3600s") +
             "</event></library><resources><media id=\"late\"><sequence format=\"r1\" "
             "tcStart=\"3600s\"><spine>"
             "<gap offset=\"3600s\" start=\"3600s\" duration=\"5s\">" +
             cue("3602s", "1s", "defined later") +
             "</gap><ref-clip ref=\"c1\" offset=\"3605s\" duration=\"15s\"/>"
             "</spine></sequence></media>" +
             inner + "</resources></fcpxml>\n",
         "P @29.97\n1 12.000-13.000 defined later\n2 16.000-18.000 one\n"
         "3 23.000-27.000 trimmed\n",
         0},
        {"a retimed compound clip shows its captions where its time map plays them: slowed, "
         "frozen, played backwards",
         eventDocument(projectIn("<ref-clip ref=\"r\" offset=\"100s\" duration=\"10s\">"
                                 "<timeMap><timept time=\"0s\" value=\"0s\" interp=\"linear\"/>"
                                 "<timept time=\"4s\" value=\"4s\" interp=\"linear\"/>"
                                 "<timept time=\"6s\" value=\"4s\" interp=\"linear\"/>"
                                 "<timept time=\"10s\" value=\"0s\" interp=\"linear\"/>"
                                 "</timeMap></ref-clip>"
                                 "<ref-clip ref=\"r\" offset=\"200s\" duration=\"20s\">"
                                 "<conform-rate srcFrameRate=\"25\"/><timeMap>"
                                 "<timept time=\"0s\" value=\"0s\" interp=\"smooth2\"/>"
                                 "<timept time=\"20s\" value=\"10s\" interp=\"smooth2\"/>"
                                 "</timeMap></ref-clip>"),
                       "<media id=\"r\"><sequence format=\"r1\"><spine>"
                       "<gap offset=\"0s\" duration=\"20s\">" +
                           cue("1s", "1s", "twice") + cue("7/2s", "1s", "frozen") +
                           "</gap></spine></sequence></media>"),
         "P @29.97\n1 101.000-102.000 twice\n2 103.500-106.500 frozen\n"
         "3 108.000-109.000 twice\n4 202.000-204.000 twice\n5 207.000-209.000 frozen\n",
         0},
        {"cues are numbered in time order, whatever the document order",
         eventDocument(projectIn("<asset-clip offset=\"0s\" duration=\"100s\">" +
                                 cue("50s", "1s", "later") +
                                 "<spine lane=\"1\" offset=\"10s\"><asset-clip offset=\"0s\" "
                                 "duration=\"5s\">" +
                                 cue("0s", "1s", "earlier") + "</asset-clip></spine>" +
                                 cue("50s", "0s", "same start, shorter") + "</asset-clip>")),
         "P @29.97\n1 10.000-11.000 earlier\n2 50.000-50.000 same start, shorter\n"
         "3 50.000-51.000 later\n",
         0},
    };
    ScratchDir dir;
    int index = 0;
    // The retimed row traced: the map runs 0→0 and 4→4, holds 4 until 6 s, then runs back to 0 at
    // 10 s. "twice" (media 1–2 s) plays forward at 1–2 and backward at 8–9, giving two cues.
    // "frozen" (3.5–4.5 s) is reached at 3.5, held through the freeze and left at 6.5, giving one
    // cue. The second use runs at half speed and doubles times and durations. In the last row,
    // equal starts put the shorter cue first.
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Extraction result =
            extract(dir.write("clips" + std::to_string(index++) + ".fcpxml", c.document));
        EXPECT_EQ(describe(result.projects), c.expected);
        EXPECT_EQ(result.dropped, c.dropped);
    }
}

TEST(FCPXMLParser, TimesCaptionsOnACompoundClipAlikeWhereverItsMediaIsDefined) {
    // A compound clip without a start of its own plays its media from the media's timecode
    // start, and items connected to it are written in that time. Where the media is defined,
    // before or after the clip that plays it, must not move them. Frames of 1/25 s throughout:
    // L starts at 90000 (3600 s) and holds "in L" at 90050 for 25 frames.
    const std::string compoundL = "<media id=\"L\"><sequence format=\"r25\" tcStart=\"90000/25s\">"
                                  "<spine><gap offset=\"90000/25s\" start=\"90000/25s\" "
                                  "duration=\"1500/25s\">" +
                                  cue("90050/25s", "25/25s", "in L") +
                                  "</gap></spine></sequence></media>";
    // C starts at 0 and holds "in C" at 25 for 25 frames.
    const std::string compoundC = "<media id=\"C\"><sequence format=\"r25\" tcStart=\"0s\"><spine>"
                                  "<gap offset=\"0s\" duration=\"250/25s\">" +
                                  cue("25/25s", "25/25s", "in C") +
                                  "</gap></spine></sequence></media>";
    // A plays L from 100 with a caption on the clip at L's 90100 for 50 frames, and C connected
    // at L's 90200.
    const std::string compoundA = "<media id=\"A\"><sequence format=\"r25\" tcStart=\"0s\"><spine>"
                                  "<ref-clip ref=\"L\" offset=\"100/25s\" duration=\"500/25s\">" +
                                  cue("90100/25s", "50/25s", "on the clip in A") +
                                  "<ref-clip lane=\"1\" ref=\"C\" offset=\"90200/25s\" "
                                  "start=\"0s\" duration=\"100/25s\"/>"
                                  "</ref-clip></spine></sequence></media>";
    const std::string project = projectIn(
        // Plain, at 250: "in L" at 250 + (90050 − 90000) = 300 (12 s) to 325 (13 s); "on the
        // clip" at 250 + (90100 − 90000) = 350 (14 s), 50 frames. A title connected at L's 90400
        // holds a caption 25 frames in: 250 + 400 + 25 = 675 (27 s). C connected at L's 90200
        // shows "in C" at 250 + 200 + 25 = 475 (19 s) to 500 (20 s).
        "<ref-clip ref=\"L\" offset=\"250/25s\" duration=\"500/25s\">" +
            cue("90100/25s", "50/25s", "on the clip") +
            "<title lane=\"2\" offset=\"90400/25s\" start=\"0s\" duration=\"100/25s\">" +
            cue("25/25s", "25/25s", "on a title on the clip") +
            "</title><ref-clip lane=\"3\" ref=\"C\" offset=\"90200/25s\" start=\"0s\" "
            "duration=\"100/25s\"/></ref-clip>"
            // Retimed to half speed, at 1000: the clip's time u lies at 1000 + (u − 90000), its
            // media time v at clip time 90000 + 2 × (v − 90000). "in L" at 1000 + 100 = 1100
            // (44 s) to 1000 + 150 = 1150 (46 s); "on the retimed clip" at 1000 + 300 = 1300,
            // 52 s.
            "<ref-clip ref=\"L\" offset=\"1000/25s\" duration=\"500/25s\"><timeMap>"
            "<timept time=\"90000/25s\" value=\"90000/25s\" interp=\"linear\"/>"
            "<timept time=\"90500/25s\" value=\"90250/25s\" interp=\"linear\"/></timeMap>" +
            cue("90300/25s", "50/25s", "on the retimed clip") +
            "</ref-clip>"
            // Conformed from 24 to 25 fps, at 5000: media time t at 5000 + (t − 90000) × 24/25.
            // "in L" at 5000 + 48 = 5048 (201.92 s); "on the conformed clip" at 5000 + 576 = 5576
            // (223.04 s); durations as written.
            "<ref-clip ref=\"L\" offset=\"5000/25s\" duration=\"500/25s\">"
            "<conform-rate srcFrameRate=\"24\"/>" +
            cue("90600/25s", "50/25s", "on the conformed clip") +
            "</ref-clip>"
            // A from its start, at 2500: "in L" at 2500 + 100 + 50 = 2650 (106 s); "on the clip
            // in A" at 2500 + 100 + 100 = 2700 (108 s); "in C" at 2500 + 100 + 200 + 25 = 2825
            // (113 s).
            "<ref-clip ref=\"A\" offset=\"2500/25s\" start=\"0s\" duration=\"1000/25s\"/>",
        "0s", "r25");
    // All four uses feed one file, numbered in time order: the use of A at 2500 frames comes
    // before the conformed use at 5000.
    const std::string expected = "P @25\n"
                                 "1 12.000-13.000 in L\n"
                                 "2 14.000-16.000 on the clip\n"
                                 "3 19.000-20.000 in C\n"
                                 "4 27.000-28.000 on a title on the clip\n"
                                 "5 44.000-46.000 in L\n"
                                 "6 52.000-54.000 on the retimed clip\n"
                                 "7 106.000-107.000 in L\n"
                                 "8 108.000-110.000 on the clip in A\n"
                                 "9 113.000-114.000 in C\n"
                                 "10 201.920-202.920 in L\n"
                                 "11 223.040-225.040 on the conformed clip\n";
    // before fills the resources block ahead of the library and after fills a second block behind
    // it. kFrameRates always comes first, so r25 is defined ahead of every sequence that names it.
    const auto document = [&](const std::string& before, const std::string& after) {
        return "<fcpxml version=\"1.11\"><resources>" + kFrameRates + before +
               "</resources><library><event name=\"E\">" + project +
               "</event></library><resources>" + after + "</resources></fcpxml>\n";
    };
    // All three orders must give the same description and drop nothing; only the place where L is
    // defined changes.
    const DocumentCase cases[] = {
        {"L defined before every use", document(compoundL + compoundC + compoundA, ""), expected,
         0},
        {"L defined after the compound that uses it, as real exports order their resources",
         document(compoundC + compoundA + compoundL, ""), expected, 0},
        {"L defined after the project", document(compoundC + compoundA, compoundL), expected, 0},
    };
    ScratchDir dir;
    int index = 0;
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Extraction result =
            extract(dir.write("order" + std::to_string(index++) + ".fcpxml", c.document));
        EXPECT_EQ(describe(result.projects), c.expected);
        EXPECT_EQ(result.dropped, c.dropped);
    }
}

// A file name carries only the parts needed to tell its set apart. One set gets no suffix. ko in
// two formats gets format and language, while en alone gets only its language. Two de roles in one
// format get role and language. Files come in order of first appearance, and the repeated Forced
// role adds its caption to the existing file instead of making a third.
TEST(FCPXMLParser, KeepsEachCaptionSetInAFileOfItsOwn) {
    const struct {
        const char* what;
        std::vector<std::string> roles; // one caption each, in this order
        std::vector<std::string> files;
    } cases[] = {
        {"one set keeps the plain name", {"SRT?captionFormat=SRT.ko"}, {"P_29.97p.srt"}},
        {"a set duplicated into another format, and a second language",
         {"SRT?captionFormat=SRT.ko", "iTT?captionFormat=ITT.ko", "SRT?captionFormat=SRT.en"},
         {"P_29.97p.SRT.ko.srt", "P_29.97p.ITT.ko.srt", "P_29.97p.en.srt"}},
        {"two roles in one language and format are told apart by role",
         {"Forced?captionFormat=SRT.de", "Full?captionFormat=SRT.de",
          "Forced?captionFormat=SRT.de"},
         {"P_29.97p.Forced.de.srt", "P_29.97p.Full.de.srt"}},
    };
    ScratchDir dir;
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string spine;
        // Caption i starts at i s, lasts 2 s and takes the i-th role.
        for (std::size_t i = 0; i < c.roles.size(); ++i) {
            spine += cue(std::to_string(i) + "s", "2s", "Line " + std::to_string(i), c.roles[i]);
        }
        const Extraction result = extract(dir.write("sets" + std::to_string(index++) + ".fcpxml",
                                                    eventDocument(projectIn(spine))));
        std::vector<std::string> files;
        std::size_t cues = 0;
        for (const FCPProject& project : result.projects) {
            files.push_back(project.srtFilename());
            cues += project.subtitles.size();
            for (std::size_t i = 0; i < project.subtitles.size(); ++i) {
                // Each file numbers its own cues from 1.
                EXPECT_EQ(project.subtitles[i].id, static_cast<std::int64_t>(i) + 1);
            }
        }
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(cues, c.roles.size()); // every cue once, in exactly one file
    }
}

// A run's style comes from its own attributes or from the text-style-def its ref names, and a
// definition may come after the text. A definition given by an earlier caption still applies
// unless a caption defines the same id itself; "third" gets one with only a font and so loses its
// bold. Bold opens outside italic, tags close in reverse order, and every tag closes and reopens
// around a line break.
TEST(FCPXMLParser, ShowsCaptionsAsTheEditorDoes) {
    const std::string italic =
        "<text-style-def id=\"ti\"><text-style italic=\"1\"/></text-style-def>";
    const std::string bold = "<text-style-def id=\"tb\"><text-style bold=\"1\"/></text-style-def>";
    const std::string boldItalic =
        "<text-style-def id=\"tbi\"><text-style bold=\"1\" italic=\"1\"/></text-style-def>";
    // defs is written after the text element, inside the caption; placement fills the text
    // element's attribute, and "top" adds {\an8}.
    const auto captionXml = [](const std::string& offset, const std::string& text,
                               const std::string& defs = "",
                               const std::string& placement = "bottom") {
        return "<caption offset=\"" + offset + "\" duration=\"1s\"><text placement=\"" + placement +
               "\">" + text + "</text>" + defs + "</caption>";
    };
    const struct {
        const char* what;
        std::string captions;
        std::string expected; // the cues' lines, one cue a line, lines joined by " | "
    } cases[] = {
        {"a style through its definition, after the text as the editor writes it",
         captionXml("1s",
                    "<text-style ref=\"tp\">Did you </text-style><text-style ref=\"ti\">really"
                    "</text-style><text-style ref=\"tp\"> go?</text-style>",
                    "<text-style-def id=\"tp\"><text-style font=\"X\"/></text-style-def>" + italic),
         "Did you <i>really</i> go?"},
        {"styles written on the run; italic=\"0\" overrides the definition",
         captionXml("1s",
                    "<text-style underline=\"1\">under</text-style> <text-style ref=\"ti\" "
                    "italic=\"0\" bold=\"1\">bold</text-style>",
                    italic),
         "<u>under</u> <b>bold</b>"},
        {"nested tags close in order when one style ends",
         captionXml("1s",
                    "<text-style ref=\"tbi\">both</text-style><text-style ref=\"ti\">italic"
                    "</text-style>",
                    boldItalic + italic),
         "<b><i>both</i></b><i>italic</i>"},
        {"blanks between two runs of one style stay inside the tags; outer blanks go",
         captionXml("1s",
                    "<text-style ref=\"ti\">  a</text-style><text-style ref=\"tp\"> "
                    "</text-style><text-style ref=\"ti\">b  </text-style>",
                    italic),
         "<i>a b</i>"},
        {"tags close at every line break and open again, blank lines go",
         captionXml("1s", "<text-style ref=\"ti\">one\n\ntwo</text-style>", italic),
         "<i>one</i>\n<i>two</i>"},
        {"a style defined by an earlier caption; a caption's own definition comes first",
         captionXml("1s", "<text-style ref=\"tb\">first</text-style>", bold) +
             captionXml("2s", "<text-style ref=\"tb\">second</text-style>") +
             captionXml("3s", "<text-style ref=\"tb\">third</text-style>",
                        "<text-style-def id=\"tb\"><text-style font=\"X\"/></text-style-def>"),
         "<b>first</b>\n<b>second</b>\nthird"},
        {"a caption at the top begins with {\\an8}, on its first line only",
         captionXml("1s", "Top</text><text placement=\"top\">Second", "", "top") +
             captionXml("2s", "Bottom"),
         "{\\an8}Top | Second\nBottom"},
    };
    ScratchDir dir;
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Extraction result = extract(dir.write("styles" + std::to_string(index++) + ".fcpxml",
                                                    eventDocument(projectIn(c.captions))));
        ASSERT_EQ(result.projects.size(), 1u);
        // Builds the same flat form as expected: the lines of a cue joined by " | ", one cue per
        // row.
        std::string lines;
        for (const Subtitle& cue : result.projects[0].subtitles) {
            for (std::size_t i = 0; i < cue.lines.size(); ++i) {
                lines += (i ? " | " : "") + cue.lines[i];
            }
            lines += "\n";
        }
        EXPECT_EQ(lines, c.expected + "\n");
    }
}

// ---------------------------------------------------------------------------------------------
// Hostile documents.

TEST(FCPXMLParser, StopsAnEntityExpansionBombAndKeepsWhatCameBefore) {
    const Extraction result = extract(dataFile("entity_bomb.fcpxml"));
    EXPECT_EQ(describe(result.projects), "Before @25\n1 1.000-3.000 Safe\n");
}

// m0 holds a caption at 0 s and a use of itself at 1 s. Each m_k plays m_(k−1) at 0 and again at
// 2^(k−1) s, so m_k lasts 2^k s with a caption every second. m10 at 0 gives cues from 0 to 1023 s,
// and m24 follows at 2000 s.
TEST(FCPXMLParser, BoundsCompoundClipsThatMultiplyTheirCaptions) {
    // Each compound plays the one before it twice: 2^24 copies of one caption if all were placed.
    // A compound that plays itself places nothing through that use.
    std::string resources = "<media id=\"m0\"><sequence format=\"r1\"><spine>"
                            "<gap offset=\"0s\" duration=\"1s\">" +
                            cue("0s", "1s", "x") +
                            "</gap><ref-clip ref=\"m0\" offset=\"1s\" duration=\"1s\"/>"
                            "</spine></sequence></media>";
    constexpr int kLevels = 24;
    for (int level = 1; level <= kLevels; ++level) {
        const std::string previous = "m" + std::to_string(level - 1);
        // half is 2^(level − 1) seconds: "1s" at level 1, "8388608s" at level 24.
        const std::string half = std::to_string(1 << (level - 1)) + "s";
        resources += "<media id=\"m" + std::to_string(level) +
                     "\"><sequence format=\"r1\"><spine><ref-clip ref=\"" + previous +
                     "\" offset=\"0s\" duration=\"" + half + "\"/><ref-clip ref=\"" + previous +
                     "\" offset=\"" + half + "\" duration=\"" + half +
                     "\"/></spine></sequence></media>";
    }
    ScratchDir dir;
    // Ten levels deep is still placed in full: 1024 cues, one a second.
    const Extraction result = extract(
        dir.write("bomb.fcpxml",
                  eventDocument(projectIn("<ref-clip ref=\"m10\" offset=\"0s\" duration=\"2000s\"/>"
                                          "<ref-clip ref=\"m" +
                                          std::to_string(kLevels) +
                                          "\" offset=\"2000s\" duration=\"100000000s\"/>"),
                                resources)));
    ASSERT_EQ(result.projects.size(), 1u);
    const auto& cues = result.projects[0].subtitles;
    // Sorted by time, the first 1024 cues are m10's. All of them must be there at whole seconds,
    // however much of the m24 use is cut.
    ASSERT_GE(cues.size(), 1024u);
    // At most 2^18 = 262144 cues, far below the 2^24 that the m24 use would give.
    EXPECT_LE(cues.size(), 1u << 18);
    for (std::size_t i = 0; i < 1024; ++i) {
        ASSERT_EQ(cues[i].startTime, static_cast<double>(i));
    }
    EXPECT_GT(result.dropped, 0); // the rest is reported, not silently lost
}

TEST(FCPXMLParser, BoundsRetimedCompoundClipsWithHugeTimeMaps) {
    // 4096 captions looked for in 8192 stretches of a time map each: far more work than any
    // speed ramp needs. The captions found first are placed, the rest reported.
    std::string captions;
    for (int i = 0; i < 4096; ++i) {
        captions += cue(std::to_string(i) + "s", "1s", "c" + std::to_string(i));
    }
    std::string timeMap = "<timeMap>";
    // i runs to 8192 inclusive, which gives 8193 points: an identity map of 8192 one-second
    // stretches, so placed cues keep their media times.
    for (int i = 0; i <= 8192; ++i) {
        const std::string at = std::to_string(i) + "s";
        timeMap += "<timept time=\"" + at + "\" value=\"" + at + "\"/>";
    }
    timeMap += "</timeMap>";
    ScratchDir dir;
    const Extraction result = extract(
        dir.write("ramp.fcpxml",
                  eventDocument(projectIn("<ref-clip ref=\"m\" offset=\"0s\" duration=\"8192s\">" +
                                          timeMap + "</ref-clip>"),
                                "<media id=\"m\"><sequence format=\"r1\"><spine><gap offset=\"0s\" "
                                "duration=\"8192s\">" +
                                    captions + "</gap></spine></sequence></media>")));
    ASSERT_EQ(result.projects.size(), 1u);
    const auto& cues = result.projects[0].subtitles;
    // At least 256 cues and fewer than all 4096. With the identity map, the placed cues are the
    // earliest: 0, 1, 2 s and so on.
    ASSERT_GE(cues.size(), 256u);
    EXPECT_LT(cues.size(), 4096u);
    for (std::size_t i = 0; i < cues.size(); ++i) {
        ASSERT_EQ(cues[i].startTime, static_cast<double>(i));
    }
    // Placed plus dropped equals the 4096 captions, so none is lost without being counted.
    EXPECT_EQ(result.dropped, 4096 - static_cast<std::int64_t>(cues.size()));
}

// The first document declares a general entity and a parameter entity with SYSTEM file URLs, and
// references the parameter entity in its internal subset. The second names an external DTD subset
// and gives the entity a plain path. Neither file's text may appear: each reference reads as empty
// text. With no resources, the sequence prints the label 25.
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
    if (!fs::is_directory(folder)) {
        GTEST_SKIP() << "no real exports at " << folder;
    }

    struct Expected {
        const char* name;
        std::size_t projects;
        // The starts of each project's first cues in whole milliseconds; only as many cues as are
        // listed are checked.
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
            for (std::size_t i = 0; i < expected.size(); ++i) {
                // Rounding the time in milliseconds with lround compares to the nearest
                // millisecond, so tiny binary remainders do not matter.
                EXPECT_EQ(std::lround(cues[i].startTime * 1000.0), expected[i]) << "cue " << i;
            }
        }
    }
    // Further checks on two files: the frame label, the cue count, a line that keeps its break,
    // and the names of the two language files in result order.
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

// Each file must give exactly the listed description and file names and drop nothing. The
// dup_format file gives two files in one language, told apart by format.
TEST(FCPXMLParser, PlacesCaptionsOfRealStructuresWhereTheyPlay) {
    const fs::path folder = fs::path(SUBROOK_SHARED_FIXTURES) / "fcpxml" / "constructed";
    if (!fs::is_directory(folder)) {
        GTEST_SKIP() << "no constructed exports at " << folder;
    }
    const struct {
        const char* name;
        std::string expected;
        std::vector<std::string> files;
    } files[] = {
        {"conform_25in24.fcpxml",
         "24With25Media @24\n1 10.042-10.125 at Marker 1\n2 129.708-131.708 at Marker 2\n",
         {"24With25Media_24p.srt"}},
        {"audition_pick.fcpxml",
         "AuditionMarkers @29.97\n1 5.005-7.007 pick one\n",
         {"AuditionMarkers_29.97p.srt"}},
        {"dup_format.fcpxml",
         "Untitled Project @59.94 [ko]\n1 0.000-3.003 안녕하세요\n"
         "Untitled Project @59.94 [ko]\n1 0.000-3.003 안녕하세요\n",
         {"Untitled Project_59.94p.ITT.ko.srt", "Untitled Project_59.94p.SRT.ko.srt"}},
        {"styles_ignored.fcpxml",
         "Untitled Project @59.94\n1 0.000-3.003 안녕하세요\n"
         "2 3.006-6.009 {\\an8}Did you <i>really</i> go?\n",
         {"Untitled Project_59.94p.srt"}},
        {"compound_dropped.fcpxml",
         "CompoundClip @25\n1 6.000-8.000 inside compound\n2 26.040-28.040 inside compound\n",
         {"CompoundClip_25p.srt"}},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const Extraction result = extract(folder / file.name);
        EXPECT_EQ(describe(result.projects), file.expected);
        EXPECT_EQ(result.dropped, 0);
        std::vector<std::string> names;
        for (const FCPProject& project : result.projects) {
            names.push_back(project.srtFilename());
        }
        EXPECT_EQ(names, file.files);
    }
    // The conformed cue exactly: 3615 + 2753/25 × 25/24 − 3600 s = 3113/24 s, rounded once.
    const Extraction conform = extract(folder / "conform_25in24.fcpxml");
    ASSERT_EQ(conform.projects.size(), 1u);
    ASSERT_EQ(conform.projects[0].subtitles.size(), 2u);
    // Compared with ==, so the conversion must produce exactly the double nearest 3113/24.
    EXPECT_EQ(conform.projects[0].subtitles[1].startTime, 3113.0 / 24.0);
}

} // namespace
} // namespace subrook
