#include "fcpxml/fcpxml_parser.h"

#include "core/text.h"
#include "fcpxml/fcp_time.h"
#include "fcpxml/rational_time.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <expat.h>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace subrook {

namespace {

// Expat is fed the file as it is read, so memory stays flat however large the export is.
constexpr int kChunkSize = 64 * 1024;

bool equals(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

// The language of a caption role such as "SRT?captionFormat=SRT.de-DE": the text after the first
// "." of the captionFormat value; empty when the role names none.
std::string_view roleLanguage(std::string_view role) {
    const std::size_t question = role.find('?');
    if (question == std::string_view::npos)
        return {};
    std::string_view query = role.substr(question + 1);
    constexpr std::string_view kKey = "captionFormat=";
    for (;;) {
        const std::size_t amp = query.find('&');
        const std::string_view param = query.substr(0, amp);
        if (param.starts_with(kKey)) {
            const std::string_view value = param.substr(kKey.size());
            const std::size_t dot = value.find('.');
            return dot == std::string_view::npos ? std::string_view{} : value.substr(dot + 1);
        }
        if (amp == std::string_view::npos)
            return {};
        query.remove_prefix(amp + 1);
    }
}

// Copies a trimmed span, leaving out inner lines that hold nothing: an empty line inside a cue
// would end the cue early in the SRT file written from it.
void assignSpan(std::string& out, std::string_view text) {
    out.clear();
    out.reserve(text.size());
    if (text.find('\n') == std::string_view::npos) {
        out.assign(text);
        return;
    }
    std::size_t pos = 0;
    for (;;) {
        const std::size_t newline = text.find('\n', pos);
        const std::string_view line = text.substr(pos, newline - pos);
        if (!trimWhitespaceAndNewlines(line).empty()) {
            if (!out.empty())
                out += '\n';
            out.append(line);
        }
        if (newline == std::string_view::npos)
            return;
        pos = newline + 1;
    }
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct ExpatFree {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

} // namespace

struct FCPXMLParser::State {
    // An open element with an "offset": its local time t lies at t + cumulative on the timeline
    // of the spine that holds the outermost such element (offset − start, summed outwards).
    struct Frame {
        int depth;
        RationalTime cumulative;
    };

    std::vector<FCPProject> projects;
    std::optional<std::string> detectedLevel;
    std::int64_t droppedCaptions = 0;

    std::optional<std::string> firstEventOrProject;
    std::int64_t eventCount = 0;

    std::unordered_map<std::string, double> formats;
    bool inProject = false;
    std::string currentProject;
    std::string currentFPS = "25";
    RationalTime tcStart;
    std::vector<Subtitle> pendingSubtitles;
    std::vector<int> pendingLanguages; // per pending cue: index into languages, -1 for none
    std::vector<std::string> languages;
    std::vector<int> spineDepths;
    std::vector<Frame> frames;
    int depth = 0;

    bool insideCaption = false;
    bool insideText = false;
    double captionStart = 0.0;
    double captionEnd = 0.0;
    int captionLanguage = -1;
    std::string spans[2]; // a cue keeps at most two lines
    int spanCount = 0;
    std::string currentSpanText;
    int textDepth = 0;      // depth of the open text element
    std::string directText; // character data of the text element itself since its last tag

    static void XMLCALL onStart(void* data, const char* name, const char** atts);
    static void XMLCALL onEnd(void* data, const char* name);
    static void XMLCALL onCharacters(void* data, const char* text, int length);

    void read(const std::filesystem::path& document);
    void finish();

    void startElement(const char* name, const char** atts);
    void endElement(const char* name);
    void characters(const char* text, int length) {
        if (!insideText)
            return;
        (depth == textDepth ? directText : currentSpanText)
            .append(text, static_cast<std::size_t>(length));
    }
    void flushDirectText();

    void pushFrame(const char** atts);
    void startProject(const char** atts);
    void startSequence(const char** atts);
    void startFormat(const char** atts);
    void startCaption(const char** atts);
    void endText();
    void endCaption();
    void endProject();
    int languageIndex(std::string_view language);
};

void XMLCALL FCPXMLParser::State::onStart(void* data, const char* name, const char** atts) {
    static_cast<State*>(data)->startElement(name, atts);
}

void XMLCALL FCPXMLParser::State::onEnd(void* data, const char* name) {
    static_cast<State*>(data)->endElement(name);
}

void XMLCALL FCPXMLParser::State::onCharacters(void* data, const char* text, int length) {
    static_cast<State*>(data)->characters(text, length);
}

void FCPXMLParser::State::read(const std::filesystem::path& document) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(document.c_str(), "rb"));
    if (!file)
        return;
    // No namespace processing: element names arrive as written.
    std::unique_ptr<XML_ParserStruct, ExpatFree> parser(XML_ParserCreate(nullptr));
    if (!parser)
        return;
    XML_SetUserData(parser.get(), this);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onCharacters);
    // No external DTD subset or parameter entity is ever read, and without an external entity
    // handler no external general entity is either; expat's guard against entity expansion
    // (billion laughs) stays at its default, on.
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    for (;;) {
        void* buffer = XML_GetBuffer(parser.get(), kChunkSize);
        if (!buffer)
            return;
        const std::size_t count = std::fread(buffer, 1, kChunkSize, file.get());
        if (std::ferror(file.get()))
            return; // e.g. a folder: nothing more can be read
        const bool last = count < static_cast<std::size_t>(kChunkSize);
        if (XML_ParseBuffer(parser.get(), static_cast<int>(count), last) != XML_STATUS_OK)
            return; // malformed: keep what was complete
        if (last)
            return;
    }
}

void FCPXMLParser::State::finish() {
    // Every export through the editor's menu wraps its content in a library element, even a
    // single project; only several events make the document a library export.
    if (eventCount > 1)
        detectedLevel = "library";
    else
        detectedLevel = firstEventOrProject;
}

void FCPXMLParser::State::startElement(const char* name, const char** atts) {
    if (insideText)
        flushDirectText();
    ++depth;
    switch (name[0]) {
    case 'c':
        if (equals(name, "caption")) {
            startCaption(atts);
            return;
        }
        break;
    case 't':
        if (equals(name, "text")) {
            // Only two lines are kept, so later text elements need not be gathered.
            if (insideCaption && spanCount < 2) {
                insideText = true;
                textDepth = depth;
                currentSpanText.clear();
                directText.clear();
            }
            return;
        }
        break;
    case 's':
        if (equals(name, "spine")) {
            // A nested spine (a secondary storyline) is placed by its own offset.
            if (!spineDepths.empty())
                pushFrame(atts);
            spineDepths.push_back(depth);
            return;
        }
        if (equals(name, "sequence")) {
            startSequence(atts);
            return;
        }
        break;
    case 'p':
        if (equals(name, "project")) {
            startProject(atts);
            return;
        }
        break;
    case 'e':
        if (equals(name, "event")) {
            ++eventCount;
            if (!firstEventOrProject)
                firstEventOrProject = "event";
            return;
        }
        break;
    case 'f':
        if (equals(name, "format")) {
            startFormat(atts);
            return;
        }
        break;
    default:
        break;
    }
    if (!spineDepths.empty())
        pushFrame(atts);
}

void FCPXMLParser::State::endElement(const char* name) {
    if (!frames.empty() && frames.back().depth == depth)
        frames.pop_back();
    switch (name[0]) {
    case 't':
        if (insideText && equals(name, "text"))
            endText();
        break;
    case 'c':
        if (equals(name, "caption"))
            endCaption();
        break;
    case 's':
        if (!spineDepths.empty() && spineDepths.back() == depth && equals(name, "spine"))
            spineDepths.pop_back();
        break;
    case 'p':
        if (equals(name, "project"))
            endProject();
        break;
    default:
        break;
    }
    --depth;
}

void FCPXMLParser::State::pushFrame(const char** atts) {
    const char* offset = nullptr;
    const char* start = nullptr;
    for (; *atts; atts += 2) {
        const char* key = atts[0];
        if (key[0] == 'o' && equals(key, "offset"))
            offset = atts[1];
        else if (key[0] == 's' && equals(key, "start"))
            start = atts[1];
    }
    if (!offset)
        return;
    RationalTime cumulative = RationalTime::parse(offset);
    if (start)
        cumulative = cumulative - RationalTime::parse(start);
    if (!frames.empty())
        cumulative = cumulative + frames.back().cumulative;
    frames.push_back({depth, cumulative});
}

void FCPXMLParser::State::startProject(const char** atts) {
    if (!firstEventOrProject)
        firstEventOrProject = "project";
    const char* projectName = "Untitled";
    for (; *atts; atts += 2) {
        if (equals(atts[0], "name")) {
            projectName = atts[1];
            break;
        }
    }
    inProject = true;
    currentProject = projectName;
    pendingSubtitles.clear();
    pendingLanguages.clear();
    languages.clear();
}

void FCPXMLParser::State::startSequence(const char** atts) {
    const char* start = "0s";
    const char* format = nullptr;
    for (; *atts; atts += 2) {
        if (equals(atts[0], "tcStart"))
            start = atts[1];
        else if (equals(atts[0], "format"))
            format = atts[1];
    }
    tcStart = RationalTime::parse(start);
    if (format) {
        const auto found = formats.find(format);
        if (found != formats.end())
            currentFPS = fpsLabel(found->second);
    }
}

void FCPXMLParser::State::startFormat(const char** atts) {
    const char* id = nullptr;
    const char* frameDuration = nullptr;
    for (; *atts; atts += 2) {
        if (equals(atts[0], "id"))
            id = atts[1];
        else if (equals(atts[0], "frameDuration"))
            frameDuration = atts[1];
    }
    if (id && frameDuration)
        formats[id] = FCPTime::parse(frameDuration);
}

void FCPXMLParser::State::startCaption(const char** atts) {
    const char* offset = nullptr;
    const char* start = "0s";
    const char* duration = "0s";
    const char* role = "";
    bool enabled = true;
    for (; *atts; atts += 2) {
        const char* key = atts[0];
        switch (key[0]) {
        case 'o':
            if (equals(key, "offset"))
                offset = atts[1];
            break;
        case 's':
            if (equals(key, "start"))
                start = atts[1];
            break;
        case 'd':
            if (equals(key, "duration"))
                duration = atts[1];
            break;
        case 'r':
            if (equals(key, "role"))
                role = atts[1];
            break;
        case 'e':
            if (equals(key, "enabled"))
                enabled = !equals(atts[1], "0");
            break;
        default:
            break;
        }
    }
    // A caption switched off in the editor is not part of the programme.
    if (!enabled)
        return;
    // Outside a project's spine (compound and multicam clip definitions, event browser clips)
    // a caption has no place on any project's timeline.
    if (spineDepths.empty() || !inProject) {
        ++droppedCaptions;
        return;
    }
    // The caption's own "start" is a constant of its generator; its place is its offset read
    // through the clips that hold it.
    RationalTime begin;
    if (offset) {
        begin = RationalTime::parse(offset);
        if (!frames.empty())
            begin = begin + frames.back().cumulative;
    } else {
        begin = RationalTime::parse(start);
    }
    begin = begin - tcStart;
    captionStart = begin.seconds();
    captionEnd = (begin + RationalTime::parse(duration)).seconds();
    captionLanguage = languageIndex(roleLanguage(role));
    spanCount = 0;
    insideCaption = true;
}

// The editor writes a caption's text as styled runs, each on its own indented line, and puts
// the caption's own line breaks inside the runs. Between the runs, a stretch of only white space
// and line breaks is the document's layout, not text: "Did you " and "really" must not become
// two indented lines. Anything else written beside the runs is text.
void FCPXMLParser::State::flushDirectText() {
    if (directText.empty())
        return;
    bool layout = directText.find('\n') != std::string::npos;
    // The layout is plain ASCII indentation; anything else takes the full test.
    for (const char c : directText) {
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
            layout = layout && trimWhitespaceAndNewlines(directText).empty();
            break;
        }
    }
    if (!layout)
        currentSpanText += directText;
    directText.clear();
}

void FCPXMLParser::State::endText() {
    flushDirectText();
    const std::string_view trimmed = trimWhitespaceAndNewlines(currentSpanText);
    if (!trimmed.empty() && spanCount < 2)
        assignSpan(spans[spanCount++], trimmed);
    currentSpanText.clear();
    insideText = false;
}

void FCPXMLParser::State::endCaption() {
    if (insideCaption && spanCount > 0) {
        Subtitle cue;
        cue.id = static_cast<std::int64_t>(pendingSubtitles.size()) + 1;
        cue.startTime = captionStart;
        cue.endTime = captionEnd;
        cue.lines.reserve(static_cast<std::size_t>(spanCount));
        for (int i = 0; i < spanCount; ++i)
            cue.lines.push_back(std::move(spans[i])); // each span sized to its text
        pendingSubtitles.push_back(std::move(cue));
        pendingLanguages.push_back(captionLanguage);
    }
    spanCount = 0;
    insideCaption = false;
}

void FCPXMLParser::State::endProject() {
    if (inProject && !pendingSubtitles.empty()) {
        // Languages in order of first appearance; captions of several languages overlap in time,
        // so each language becomes a file of its own.
        std::vector<int> order;
        for (const int language : pendingLanguages) {
            if (std::find(order.begin(), order.end(), language) == order.end())
                order.push_back(language);
        }
        if (order.size() == 1) {
            projects.push_back({currentProject, currentFPS, std::move(pendingSubtitles), {}});
        } else {
            for (const int language : order) {
                FCPProject project{currentProject, currentFPS, {}, {}};
                if (language >= 0)
                    project.language = languages[static_cast<std::size_t>(language)];
                for (std::size_t i = 0; i < pendingSubtitles.size(); ++i) {
                    if (pendingLanguages[i] != language)
                        continue;
                    project.subtitles.push_back(std::move(pendingSubtitles[i]));
                    project.subtitles.back().id =
                        static_cast<std::int64_t>(project.subtitles.size());
                }
                projects.push_back(std::move(project));
            }
        }
    }
    inProject = false;
    currentProject.clear();
    currentFPS = "25";
    pendingSubtitles.clear();
    pendingLanguages.clear();
    languages.clear();
}

int FCPXMLParser::State::languageIndex(std::string_view language) {
    if (language.empty())
        return -1;
    for (std::size_t i = 0; i < languages.size(); ++i) {
        if (languages[i] == language)
            return static_cast<int>(i);
    }
    languages.emplace_back(language);
    return static_cast<int>(languages.size() - 1);
}

FCPXMLParser::FCPXMLParser() : m_state(std::make_unique<State>()) {}

FCPXMLParser::~FCPXMLParser() = default;

std::vector<FCPProject> FCPXMLParser::parse(const std::filesystem::path& url) {
    std::filesystem::path document = url;
    if (!document.has_filename() && document.has_parent_path())
        document = document.parent_path(); // "Cut.fcpxmld/" names the bundle too
    if (document.extension() == ".fcpxmld") {
        std::error_code error;
        const std::filesystem::path bundle = document;
        std::filesystem::path inner = bundle / bundle.stem();
        inner += ".fcpxml";
        if (std::filesystem::is_regular_file(inner, error)) {
            document = inner;
        } else if (std::filesystem::is_regular_file(bundle / "Info.fcpxml", error)) {
            // The editor writes a bundle's document under this fixed name.
            document = bundle / "Info.fcpxml";
        }
    }
    m_state->read(document);
    m_state->finish();
    return std::move(m_state->projects);
}

const std::optional<std::string>& FCPXMLParser::detectedLevel() const {
    return m_state->detectedLevel;
}

std::int64_t FCPXMLParser::droppedCaptions() const {
    return m_state->droppedCaptions;
}

std::string FCPXMLParser::fpsLabel(double frameDuration) {
    struct Band {
        double from;
        double to;
        const char* label;
    };
    static const Band kBands[] = {
        {23.9, 24000.0 / 1001.0 + 0.001, "23.976"},
        {23.999, 24.001, "24"},
        {24.999, 25.001, "25"},
        {29.96, 30000.0 / 1001.0 + 0.001, "29.97"},
        {29.999, 30.001, "30"},
        {47.999, 48.001, "48"},
        {49.999, 50.001, "50"},
        {59.93, 60000.0 / 1001.0 + 0.001, "59.94"},
        {59.999, 60.001, "60"},
    };
    const double fps = 1.0 / frameDuration;
    for (const Band& band : kBands) {
        if (fps >= band.from && fps <= band.to)
            return band.label;
    }
    // "%.3g" without the process locale: the label becomes part of a file name.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, fps, std::chars_format::general, 3);
    return std::string(text, result.ptr);
}

} // namespace subrook
