#include "fcpxml/fcpxml_parser.h"

#include "fcpxml/caption_text.h"
#include "fcpxml/fcp_time.h"
#include "fcpxml/rational_time.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <expat.h>
#include <limits>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace subrook {

namespace {

// Expat is fed the file as it is read, so memory stays flat however large the export is.
constexpr int kChunkSize = 64 * 1024;

// Captions placed through compound and multicam clips, over the whole document: once into the
// clips that nest them, once into the projects. A compound clip used ten times in a compound used
// ten times … multiplies its captions; real programmes place a few thousand, a crafted document
// could ask for more than memory holds. Beyond these the rest are counted as captions that could
// not be placed.
constexpr std::int64_t kMaxPlacedInClips = 1 << 18;
constexpr std::int64_t kMaxPlacedInProjects = 1 << 18;
// Steps through the stretches of time maps, over the whole document: each caption of a retimed
// compound clip is looked for in every stretch of its map. A speed ramp has a few dozen points;
// a crafted map of a million points played over thousands of captions would not end. Beyond
// this the rest are counted as captions that could not be placed.
constexpr std::int64_t kMaxRetimedSteps = 1 << 22;
// Compound clips nested deeper than this are not placed (the editor's own projects nest a few).
constexpr int kMaxNesting = 64;

bool equals(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

// The elements that play on a timeline and that the editor can switch off (enabled="0"). An
// adjustment or an audio channel switched off (adjust-colorConform, audio-role-source) leaves
// its clip playing.
bool isClip(const char* name) {
    switch (name[0]) {
    case 'a':
        return equals(name, "asset-clip") || equals(name, "audio") || equals(name, "audition");
    case 'c':
        return equals(name, "clip");
    case 'g':
        return equals(name, "gap");
    case 'm':
        return equals(name, "mc-clip");
    case 'r':
        return equals(name, "ref-clip");
    case 's':
        return equals(name, "sync-clip") || equals(name, "spine");
    case 't':
        return equals(name, "title");
    case 'v':
        return equals(name, "video");
    default:
        return false;
    }
}

// The parts of a caption role such as "SRT?captionFormat=SRT.de-DE": the role's name ("SRT"),
// the captionFormat value ("SRT.de-DE") and its language, the text after the value's first "."
// ("de-DE"); parts the role does not name are empty.
struct RoleParts {
    std::string_view name;
    std::string_view format;
    std::string_view language;
};

RoleParts parseRole(std::string_view role) {
    RoleParts parts;
    const std::size_t question = role.find('?');
    parts.name = role.substr(0, question);
    if (question == std::string_view::npos) {
        return parts;
    }
    std::string_view query = role.substr(question + 1);
    constexpr std::string_view kKey = "captionFormat=";
    for (;;) {
        const std::size_t amp = query.find('&');
        const std::string_view param = query.substr(0, amp);
        if (param.starts_with(kKey)) {
            parts.format = param.substr(kKey.size());
            const std::size_t dot = parts.format.find('.');
            if (dot != std::string_view::npos) {
                parts.language = parts.format.substr(dot + 1);
            }
            return parts;
        }
        if (amp == std::string_view::npos) {
            return parts;
        }
        query.remove_prefix(amp + 1);
    }
}

// The frame duration of a conform's source rate as the editor writes it: "25", "60", and the
// NTSC rates rounded ("23.98", "29.97", "59.94", "47.95", "119.88"), which stand for N×1000/1001.
// Other fractional rates are read as the decimal they are. Zero when the text is not a rate.
RationalTime sourceFrameDuration(std::string_view text) {
    double rate = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), rate);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !(rate > 0.0) ||
        rate > 1e6) {
        return RationalTime();
    }
    const double whole = std::round(rate);
    if (rate == whole) {
        return RationalTime(1, static_cast<std::int64_t>(whole));
    }
    const double ntscBase = std::round(rate * 1.001);
    if (std::abs(rate - ntscBase * 1000.0 / 1001.0) < 0.006) {
        return RationalTime(1001, static_cast<std::int64_t>(ntscBase) * 1000);
    }
    const std::size_t dot = text.find('.');
    std::int64_t scale = 1;
    for (std::size_t i = dot + 1; i < text.size() && scale < 1000000; ++i) {
        scale *= 10;
    }
    return RationalTime(scale, std::llround(rate * static_cast<double>(scale)));
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct ExpatFree {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

} // namespace

struct FCPXMLParser::State {
    // An open element that has a time of its own: its local time t lies at t × scale + shift in
    // the time of the timeline that holds it (a project's sequence, a compound clip's sequence or
    // a multicam angle). A clip maps t to offset + (t − start) × conform in its parent's time.
    struct Frame {
        int depth = 0;
        RationalTime scale{1, 1};
        RationalTime shift;
        RationalTime offset;
        RationalTime start;
        RationalTime parentScale{1, 1};
        RationalTime parentShift;
        RationalTime conform{1, 1}; // the clip's speed conform, 1 when it has none
        RationalTime sourceFrame;   // the clip's own frame duration, when it names a format
        bool retimed = false;
    };

    // One stretch of a retimed clip's time map: between its own times from..to the clip shows
    // media time running linearly from..to (equal media times: a freeze frame). The first and
    // last stretch go on at their speed beyond the map, unless they are frozen.
    struct TimeStretch {
        RationalTime timeFrom;
        RationalTime timeTo;
        RationalTime valueFrom;
        RationalTime valueTo;
        bool openBefore = false;
        bool openAfter = false;
        // Clip time per media time; the lower and higher media time shown.
        RationalTime slope;
        RationalTime valueLow;
        RationalTime valueHigh;
    };

    // A clip without a start of its own plays its media from the media's beginning, and what it
    // holds is written in that time. While the media is not yet defined its beginning is taken
    // as 0, so every time read through the clip comes out late by the media's start × the scale
    // of the clip's frame; the debt is settled once the whole document has been read.
    struct StartDebt {
        std::string media;
        RationalTime scale;
    };
    using StartDebts = std::vector<StartDebt>;

    // A caption of a compound or multicam clip, in the time of the clip's own timeline.
    struct ClipCaption {
        RationalTime begin;
        RationalTime end;
        int set;
        std::vector<std::string> lines;
    };
    // How a clip plays its media: media time t lies at offset + (t − start) × conform in the clip's
    // parent, whose time p lies at p × parentScale + parentShift in the timeline that holds the
    // clip, which shows the media from windowBegin for the clip's duration. A retimed clip reads
    // its own time through its time map instead. Kept as read, and placed once the whole
    // document is known: the media may be defined after its use, and without a start of its own
    // the clip plays its media from the media's beginning.
    struct Placement {
        std::string media;
        std::string angle;
        bool multicam = false;
        bool hasDuration = false;
        bool hasStart = false;
        RationalTime offset;
        RationalTime start;
        RationalTime conform{1, 1};
        RationalTime parentScale{1, 1};
        RationalTime parentShift;
        RationalTime windowBegin;
        RationalTime windowEnd;
        std::vector<TimeStretch> timeMap; // empty unless the clip is retimed
        StartDebts debts;                 // of the clips around it, owed by its parent's times
    };
    // The timeline of a compound clip or of a multicam angle: its own captions as they are read,
    // and the clips of other media it plays, placed when a project first plays it, so that a
    // compound may use one defined after it in the document.
    struct Container {
        std::vector<ClipCaption> captions;
        std::vector<Placement> placements;
        enum class Progress { open, placing, placed } progress = Progress::open;
    };
    struct Media {
        RationalTime start;
        int sequence = -1;                               // container of a compound's sequence
        std::vector<std::pair<std::string, int>> angles; // a multicam's angles and containers
        std::vector<std::string> uses;                   // media that this one plays
        std::int64_t ownCaptions = 0;
        bool complete = false;
        bool reached = false;
    };
    // A ref-clip or mc-clip being read: it places its media's captions when it ends, once its
    // conform and (for multicam) its chosen angle are known.
    struct ClipUse {
        int depth = 0;
        std::string media;
        std::string angle;
        bool multicam = false;
        bool active = true;
        bool hasDuration = false;
        bool hasStart = false;
        RationalTime offset;
        RationalTime duration;
        int timeMapDepth = 0; // depth of its open timeMap element, 0 when none is open
        bool retimed = false;
        int debtFrame = -1; // its frame, while it plays a media not yet defined from its beginning
        std::vector<std::pair<RationalTime, RationalTime>> timePoints; // (time, value)
    };
    // A caption of a project read through a clip that owes its media's start, in the project's
    // time from its timecode start.
    struct OwedCaption {
        ClipCaption caption;
        StartDebts debts;
    };
    // A caption of a compound or multicam clip read through a clip that owes its media's start.
    struct OwedClipCaption {
        int container;
        std::size_t index;
        StartDebts debts;
    };
    // A project as read: its own cues, and the compound and multicam clips it plays, placed
    // when the document has been read.
    struct ProjectDraft {
        std::string name;
        std::string fps;
        RationalTime tcStart;
        std::vector<Subtitle> cues;
        std::vector<int> sets; // per cue: index into sets, -1 for no language
        std::vector<Placement> placements;
        std::vector<std::string> uses; // media played, also by clips that do not play
        std::vector<OwedCaption> owedCues;
    };
    struct Audition {
        int depth;
        int picks = 0;
    };
    struct CaptionSet {
        std::string name;
        std::string format;
        std::string language;
    };

    std::vector<FCPProject> projects;
    std::optional<std::string> detectedLevel;
    std::int64_t droppedCaptions = 0;
    std::int64_t captionedProjects = 0;

    std::optional<std::string> firstEventOrProject;
    std::int64_t eventCount = 0;

    struct Format {
        double seconds;
        RationalTime exact;
    };
    std::unordered_map<std::string, Format> formats;
    bool inProject = false;
    std::string currentProject;
    std::string currentFPS = "25";
    RationalTime tcStart;
    RationalTime timelineFrame; // frame duration of the timeline being read, 0 when unknown
    std::vector<Subtitle> pendingSubtitles;
    std::vector<int> pendingSets; // per pending cue: index into sets, -1 for no language
    std::vector<Placement> pendingPlacements;
    std::vector<std::string> pendingUses;
    std::vector<OwedCaption> pendingOwedCues;
    std::vector<OwedClipCaption> owedClipCaptions;
    std::vector<ProjectDraft> drafts;                         // projects read, in document order
    std::vector<std::pair<RationalTime, RationalTime>> spans; // of a retimed clip, reused
    std::vector<CaptionSet> sets;
    std::unordered_map<std::string, int> setIndices; // "name?format" → index into sets
    std::string lastRole;
    int lastSet = -1;
    std::vector<int> spineDepths;
    std::vector<Frame> frames;
    std::vector<Audition> auditions;
    std::vector<ClipUse> clipUses;
    // Depth of the element whose content does not play (an audition's inactive pick, a clip
    // switched off in the editor), 0 when none.
    int inactiveDepth = 0;
    int depth = 0;

    std::unordered_map<std::string, Media> media;
    std::vector<Container> containers;
    Media* currentMedia = nullptr;
    int mediaDepth = 0;
    int mediaContainer = -1;
    std::int64_t clipBudget = kMaxPlacedInClips;
    std::int64_t projectBudget = kMaxPlacedInProjects;
    std::int64_t retimedBudget = kMaxRetimedSteps;

    // Text styles that make a run italic, bold or underlined, by id, across the document; the
    // editor may refer to a style defined by an earlier caption or title.
    std::unordered_map<std::string, TextStyle> styleDefs;
    int styleDefDepth = 0;
    std::string styleDefId;

    bool insideCaption = false;
    int captionDepth = 0;
    bool insideText = false;
    int captionTarget = -1; // -2 the project, else a container of a compound or multicam clip
    bool captionThroughClips = false; // its time was read through the clips that hold it
    RationalTime captionBegin;
    RationalTime captionDuration;
    int captionSet = -1;
    CaptionText captionText;
    int textDepth = 0; // depth of the open text element

    static void XMLCALL onStart(void* data, const char* name, const char** atts);
    static void XMLCALL onEnd(void* data, const char* name);
    static void XMLCALL onCharacters(void* data, const char* text, int length);

    void read(const std::filesystem::path& document);
    void finish();

    void startElement(const char* name, const char** atts);
    void endElement(const char* name);
    void characters(const char* text, int length) {
        if (!insideText) {
            return;
        }
        if (depth == textDepth) {
            captionText.directText(text, static_cast<std::size_t>(length));
        } else {
            captionText.runText(text, static_cast<std::size_t>(length));
        }
    }

    void pushFrame(const char* name, const char** atts, bool pick);
    void setConform(const RationalTime& ratio);
    void startConformRate(const char** atts);
    void startProject(const char** atts);
    void startSequence(const char** atts, bool multicam);
    void startMedia(const char** atts);
    void startAngle(const char** atts);
    void startClipUse(const char** atts, bool multicam);
    void startMulticamSource(const char** atts);
    void endClipUse();
    void startFormat(const char** atts);
    void startCaption(const char** atts);
    void startText(const char** atts);
    void startStyle(const char** atts);
    void endText();
    void endCaption();
    void endProject();
    int currentTarget() const;
    int setIndex(std::string_view role);
    void place(const Placement& placement, int target, int nesting, ProjectDraft* project);
    void placeCaption(const Placement& placement, RationalTime begin, RationalTime end,
                      const ClipCaption& caption, int target, ProjectDraft* project);
    static std::vector<TimeStretch>
    timeStretches(const std::vector<std::pair<RationalTime, RationalTime>>& points);
    void retimedSpans(const std::vector<TimeStretch>& stretches, const RationalTime& begin,
                      const RationalTime& end);
    void addTimePoint(const char** atts);
    void placeNested(int container, int nesting);
    void reach(const std::string& id);
    StartDebts startDebts() const;
    RationalTime owed(const StartDebts& debts) const;
    void settle(Placement& placement) const;
    std::vector<FCPProject> splitBySet(ProjectDraft& project);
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
    if (!file) {
        return;
    }
    // No namespace processing: element names arrive as written.
    std::unique_ptr<XML_ParserStruct, ExpatFree> parser(XML_ParserCreate(nullptr));
    if (!parser) {
        return;
    }
    XML_SetUserData(parser.get(), this);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser.get(), onCharacters);
    // No external DTD subset or parameter entity is ever read, and without an external entity
    // handler no external general entity is either; expat's guard against entity expansion
    // (billion laughs) stays at its default, on.
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    for (;;) {
        void* buffer = XML_GetBuffer(parser.get(), kChunkSize);
        if (!buffer) {
            return;
        }
        const std::size_t count = std::fread(buffer, 1, kChunkSize, file.get());
        if (std::ferror(file.get())) {
            return; // e.g. a folder: nothing more can be read
        }
        const bool last = count < static_cast<std::size_t>(kChunkSize);
        if (XML_ParseBuffer(parser.get(), static_cast<int>(count), last) != XML_STATUS_OK) {
            return; // malformed: keep what was complete
        }
        if (last) {
            return;
        }
    }
}

void FCPXMLParser::State::finish() {
    // Every export through the editor's menu wraps its content in a library element, even a
    // single project; only several events make the document a library export.
    if (eventCount > 1) {
        detectedLevel = "library";
    } else {
        detectedLevel = firstEventOrProject;
    }
    // Compound and multicam clips are placed now that every definition has been read: real
    // exports may write their resources after the event that uses them. First what was read
    // through clips playing media defined later gets that media's start.
    for (OwedClipCaption& owedCaption : owedClipCaptions) {
        ClipCaption& caption =
            containers[static_cast<std::size_t>(owedCaption.container)].captions[owedCaption.index];
        const RationalTime debt = owed(owedCaption.debts);
        caption.begin = caption.begin - debt;
        caption.end = caption.end - debt;
    }
    owedClipCaptions = {};
    for (Container& container : containers) {
        for (Placement& placement : container.placements) {
            settle(placement);
        }
    }
    for (ProjectDraft& draft : drafts) {
        for (const std::string& id : draft.uses) {
            reach(id);
        }
        for (OwedCaption& owedCue : draft.owedCues) {
            const RationalTime debt = owed(owedCue.debts);
            Subtitle cue;
            cue.startTime = (owedCue.caption.begin - debt).seconds();
            cue.endTime = (owedCue.caption.end - debt).seconds();
            cue.lines = std::move(owedCue.caption.lines);
            draft.cues.push_back(std::move(cue));
            draft.sets.push_back(owedCue.caption.set);
        }
        for (Placement& placement : draft.placements) {
            settle(placement);
            place(placement, -2, 0, &draft);
        }
        if (!draft.cues.empty()) {
            ++captionedProjects;
            for (FCPProject& project : splitBySet(draft)) {
                projects.push_back(std::move(project));
            }
        }
        draft = ProjectDraft();
    }
    drafts.clear();
    // A compound or multicam clip that no project plays (a clip of the event's browser) has no
    // place on any timeline.
    for (const auto& entry : media) {
        if (!entry.second.reached) {
            droppedCaptions += entry.second.ownCaptions;
        }
    }
}

void FCPXMLParser::State::startElement(const char* name, const char** atts) {
    if (insideText) {
        captionText.flushDirectText();
    }
    ++depth;
    // Only the first pick of an audition plays; the others are alternatives kept for the editor.
    bool pick = false;
    if (!auditions.empty() && auditions.back().depth == depth - 1) {
        pick = true;
        if (++auditions.back().picks > 1 && inactiveDepth == 0) {
            inactiveDepth = depth;
        }
    }
    if (insideText && depth == textDepth + 1) {
        captionText.startRun(equals(name, "text-style"), atts);
        return;
    }
    switch (name[0]) {
    case 'a':
        if (equals(name, "audition")) {
            if (!spineDepths.empty()) {
                pushFrame(name, atts, pick);
            }
            auditions.push_back({depth});
            return;
        }
        break;
    case 'c':
        if (equals(name, "caption")) {
            startCaption(atts);
            return;
        }
        if (equals(name, "conform-rate")) {
            startConformRate(atts);
            return;
        }
        break;
    case 't':
        if (equals(name, "text")) {
            if (insideCaption) {
                startText(atts);
            }
            return;
        }
        if (equals(name, "text-style")) {
            if (styleDefDepth != 0 && depth == styleDefDepth + 1) {
                startStyle(atts);
            }
            return;
        }
        if (equals(name, "text-style-def")) {
            styleDefDepth = depth;
            styleDefId.clear();
            for (; *atts; atts += 2) {
                if (equals(atts[0], "id")) {
                    styleDefId = atts[1];
                }
            }
            return;
        }
        if (equals(name, "timeMap")) {
            // A retimed clip's attached items are written in the clip's own time already.
            if (!frames.empty() && frames.back().depth == depth - 1) {
                frames.back().retimed = true;
                setConform(RationalTime(1, 1));
            }
            // A retimed compound or multicam clip shows its media through the map.
            if (!clipUses.empty() && clipUses.back().depth == depth - 1) {
                clipUses.back().retimed = true;
                clipUses.back().timeMapDepth = depth;
            }
            return;
        }
        if (equals(name, "timept")) {
            if (!clipUses.empty() && clipUses.back().timeMapDepth == depth - 1) {
                addTimePoint(atts);
            }
            return;
        }
        break;
    case 's':
        if (equals(name, "spine")) {
            // A nested spine (a secondary storyline) is placed by its own offset.
            if (!spineDepths.empty()) {
                pushFrame(name, atts, pick);
            }
            spineDepths.push_back(depth);
            return;
        }
        if (equals(name, "sequence")) {
            startSequence(atts, false);
            return;
        }
        break;
    case 'r':
        if (equals(name, "ref-clip")) {
            if (!spineDepths.empty()) {
                pushFrame(name, atts, pick);
                startClipUse(atts, false);
            }
            return;
        }
        break;
    case 'm':
        if (equals(name, "mc-clip")) {
            if (!spineDepths.empty()) {
                pushFrame(name, atts, pick);
                startClipUse(atts, true);
            }
            return;
        }
        if (equals(name, "mc-source")) {
            startMulticamSource(atts);
            return;
        }
        if (equals(name, "mc-angle")) {
            startAngle(atts);
            return;
        }
        if (equals(name, "media")) {
            startMedia(atts);
            return;
        }
        if (equals(name, "multicam")) {
            startSequence(atts, true);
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
            if (!firstEventOrProject) {
                firstEventOrProject = "event";
            }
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
    if (!spineDepths.empty()) {
        pushFrame(name, atts, pick);
    }
}

void FCPXMLParser::State::endElement(const char* name) {
    if (!clipUses.empty() && clipUses.back().depth == depth) {
        endClipUse();
    }
    if (!frames.empty() && frames.back().depth == depth) {
        frames.pop_back();
    }
    if (!auditions.empty() && auditions.back().depth == depth) {
        auditions.pop_back();
    }
    if (inactiveDepth == depth) {
        inactiveDepth = 0;
    }
    // A spine, or a multicam angle, which holds clips the way a spine does.
    if (!spineDepths.empty() && spineDepths.back() == depth) {
        spineDepths.pop_back();
        if (currentMedia && currentMedia->sequence != mediaContainer && spineDepths.empty()) {
            mediaContainer = -1; // an angle ended
        }
    }
    switch (name[0]) {
    case 't':
        if (insideText && depth == textDepth) {
            endText();
        } else if (styleDefDepth == depth) {
            styleDefDepth = 0;
        } else if (!clipUses.empty() && clipUses.back().timeMapDepth == depth) {
            clipUses.back().timeMapDepth = 0;
        }
        break;
    case 'c':
        if (insideCaption && depth == captionDepth) {
            endCaption();
        }
        break;
    case 'm':
        if (mediaDepth == depth) {
            currentMedia->complete = true;
            currentMedia = nullptr;
            mediaDepth = 0;
            mediaContainer = -1;
        }
        break;
    case 'p':
        if (equals(name, "project")) {
            endProject();
        }
        break;
    default:
        break;
    }
    --depth;
}

void FCPXMLParser::State::pushFrame(const char* name, const char** atts, bool pick) {
    const char* offset = nullptr;
    const char* start = nullptr;
    const char* format = nullptr;
    bool off = false;
    for (; *atts; atts += 2) {
        const char* key = atts[0];
        if (key[0] == 'o' && equals(key, "offset")) {
            offset = atts[1];
        } else if (key[0] == 's' && equals(key, "start")) {
            start = atts[1];
        } else if (key[0] == 'f' && equals(key, "format")) {
            format = atts[1];
        } else if (key[0] == 'e' && equals(key, "enabled")) {
            off = equals(atts[1], "0");
        }
    }
    // A clip switched off does not play, and neither does anything it holds.
    if (off && inactiveDepth == 0 && isClip(name)) {
        inactiveDepth = depth;
    }
    // An audition's picks carry no offset: each stands where the audition stands.
    if (!offset && !pick) {
        return;
    }
    Frame frame;
    frame.depth = depth;
    if (offset) {
        frame.offset = RationalTime::parse(offset);
    }
    if (start) {
        frame.start = RationalTime::parse(start);
    }
    if (format) {
        const auto found = formats.find(format);
        if (found != formats.end()) {
            frame.sourceFrame = found->second.exact;
        }
    }
    if (!frames.empty()) {
        frame.parentScale = frames.back().scale;
        frame.parentShift = frames.back().shift;
    }
    frame.scale = frame.parentScale;
    frame.shift = (frame.offset - frame.start) * frame.parentScale + frame.parentShift;
    frames.push_back(frame);
}

// t ↦ offset + (t − start) × ratio in the parent's time, then through the parent.
void FCPXMLParser::State::setConform(const RationalTime& ratio) {
    Frame& frame = frames.back();
    frame.conform = ratio;
    frame.scale = ratio * frame.parentScale;
    frame.shift = (frame.offset - frame.start * ratio) * frame.parentScale + frame.parentShift;
}

// A clip whose media runs at a rate near the timeline's (25p in 24p, 60p in 59.94p) plays at the
// timeline's rate: one media frame per timeline frame. Its start and everything attached to it
// are in media time, which runs at (timeline frame) / (media frame) of timeline time.
void FCPXMLParser::State::startConformRate(const char** atts) {
    if (frames.empty() || frames.back().depth != depth - 1 || frames.back().retimed) {
        return;
    }
    const char* rate = nullptr;
    bool scaled = true;
    for (; *atts; atts += 2) {
        if (equals(atts[0], "srcFrameRate")) {
            rate = atts[1];
        } else if (equals(atts[0], "scaleEnabled")) {
            scaled = !equals(atts[1], "0");
        }
    }
    if (!scaled) {
        return;
    }
    RationalTime source = rate ? sourceFrameDuration(rate) : RationalTime();
    if (source == RationalTime()) {
        source = frames.back().sourceFrame;
    }
    if (timelineFrame == RationalTime() || source == RationalTime() || !timelineFrame.isExact() ||
        !source.isExact()) {
        return;
    }
    setConform(RationalTime::ratio(timelineFrame, source));
}

void FCPXMLParser::State::startProject(const char** atts) {
    if (!firstEventOrProject) {
        firstEventOrProject = "project";
    }
    const char* projectName = "Untitled";
    for (; *atts; atts += 2) {
        if (equals(atts[0], "name")) {
            projectName = atts[1];
            break;
        }
    }
    inProject = true;
    currentProject = projectName;
    tcStart = RationalTime();
    pendingSubtitles.clear();
    pendingSets.clear();
    pendingPlacements.clear();
    pendingUses.clear();
    pendingOwedCues.clear();
}

void FCPXMLParser::State::startSequence(const char** atts, bool multicam) {
    const char* start = "0s";
    const char* format = nullptr;
    for (; *atts; atts += 2) {
        if (equals(atts[0], "tcStart")) {
            start = atts[1];
        } else if (equals(atts[0], "format")) {
            format = atts[1];
        }
    }
    timelineFrame = RationalTime();
    if (format) {
        const auto found = formats.find(format);
        if (found != formats.end()) {
            timelineFrame = found->second.exact;
            if (!multicam) {
                currentFPS = fpsLabel(found->second.seconds);
            }
        }
    }
    if (currentMedia && mediaDepth == depth - 1) {
        currentMedia->start = RationalTime::parse(start);
        if (!multicam) {
            currentMedia->sequence = static_cast<int>(containers.size());
            containers.emplace_back();
            mediaContainer = currentMedia->sequence;
        }
    } else if (inProject) {
        tcStart = RationalTime::parse(start);
    }
}

void FCPXMLParser::State::startMedia(const char** atts) {
    const char* id = nullptr;
    for (; *atts; atts += 2) {
        if (equals(atts[0], "id")) {
            id = atts[1];
        }
    }
    if (!id || currentMedia) {
        return;
    }
    Media& defined = media[id];
    // A repeated id replaces the earlier definition (its captions stay counted if unused).
    if (defined.complete) {
        droppedCaptions += defined.reached ? 0 : defined.ownCaptions;
        defined = Media();
    }
    currentMedia = &defined;
    mediaDepth = depth;
    mediaContainer = -1;
}

void FCPXMLParser::State::startAngle(const char** atts) {
    if (!currentMedia || mediaDepth != depth - 2) {
        return;
    }
    std::string id;
    for (; *atts; atts += 2) {
        if (equals(atts[0], "angleID")) {
            id = atts[1];
        }
    }
    mediaContainer = static_cast<int>(containers.size());
    containers.emplace_back();
    currentMedia->angles.emplace_back(std::move(id), mediaContainer);
    spineDepths.push_back(depth);
}

void FCPXMLParser::State::startClipUse(const char** atts, bool multicam) {
    ClipUse use;
    use.depth = depth;
    use.multicam = multicam;
    use.active = inactiveDepth == 0;
    const char* start = nullptr;
    for (; *atts; atts += 2) {
        const char* key = atts[0];
        if (equals(key, "ref")) {
            use.media = atts[1];
        } else if (equals(key, "start")) {
            start = atts[1];
        } else if (equals(key, "offset")) {
            use.offset = RationalTime::parse(atts[1]);
        } else if (equals(key, "duration")) {
            use.duration = RationalTime::parse(atts[1]);
            use.hasDuration = true;
        }
    }
    use.hasStart = start != nullptr;
    // Without a start of its own the clip plays its media from the media's beginning. Captions
    // attached to the clip are read in that time; the media's own captions are placed later.
    // A compound defined further on (a compound that uses one written after it among the
    // resources) has no known beginning yet: what the clip holds is settled at the end.
    if (!start && !frames.empty() && frames.back().depth == depth) {
        const auto found = media.find(use.media);
        if (found != media.end() && found->second.complete) {
            Frame& frame = frames.back();
            frame.start = found->second.start;
            frame.shift = (frame.offset - frame.start) * frame.parentScale + frame.parentShift;
        } else {
            use.debtFrame = static_cast<int>(frames.size()) - 1;
        }
    }
    clipUses.push_back(std::move(use));
}

// A multicam clip shows the angle chosen for its video; captions belong to the picture.
void FCPXMLParser::State::startMulticamSource(const char** atts) {
    if (clipUses.empty() || clipUses.back().depth != depth - 1 || !clipUses.back().multicam ||
        !clipUses.back().angle.empty()) {
        return;
    }
    const char* angle = nullptr;
    bool video = false;
    for (; *atts; atts += 2) {
        if (equals(atts[0], "angleID")) {
            angle = atts[1];
        } else if (equals(atts[0], "srcEnable")) {
            video = equals(atts[1], "all") || equals(atts[1], "video");
        }
    }
    if (angle && video) {
        clipUses.back().angle = angle;
    }
}

void FCPXMLParser::State::endClipUse() {
    ClipUse use = std::move(clipUses.back());
    clipUses.pop_back();
    const int target = currentTarget();
    if (target == -1 || frames.empty() || frames.back().depth != use.depth) {
        return;
    }
    if (target == -2) {
        pendingUses.push_back(use.media);
    } else if (currentMedia) {
        currentMedia->uses.push_back(use.media);
    }
    if (!use.active) {
        return;
    }
    const Frame& frame = frames.back();
    Placement placement;
    placement.media = std::move(use.media);
    placement.angle = std::move(use.angle);
    placement.multicam = use.multicam;
    placement.hasDuration = use.hasDuration;
    placement.hasStart = use.hasStart;
    placement.offset = frame.offset;
    placement.start = frame.start;
    placement.conform = frame.conform;
    placement.parentScale = frame.parentScale;
    placement.parentShift = frame.parentShift;
    placement.windowBegin = use.offset * frame.parentScale + frame.parentShift;
    placement.windowEnd = placement.windowBegin + use.duration;
    if (use.retimed) {
        placement.timeMap = timeStretches(use.timePoints);
    }
    placement.debts = startDebts();
    if (target == -2) {
        pendingPlacements.push_back(std::move(placement));
    } else {
        containers[static_cast<std::size_t>(target)].placements.push_back(std::move(placement));
    }
}

void FCPXMLParser::State::addTimePoint(const char** atts) {
    const char* time = nullptr;
    const char* value = nullptr;
    for (; *atts; atts += 2) {
        if (equals(atts[0], "time")) {
            time = atts[1];
        } else if (equals(atts[0], "value")) {
            value = atts[1];
        }
    }
    if (time && value) {
        clipUses.back().timePoints.emplace_back(RationalTime::parse(time),
                                                RationalTime::parse(value));
    }
}

// The captions of the clip's media (through the angle it shows) at their places in the target
// timeline, trimmed to the part of the media that the clip shows.
void FCPXMLParser::State::place(const Placement& placement, int target, int nesting,
                                ProjectDraft* project) {
    const auto found = media.find(placement.media);
    if (found == media.end() || !found->second.complete) {
        return; // never defined: its captions are counted as not placed
    }
    const Media& used = found->second;
    int source = used.sequence;
    if (placement.multicam) {
        source = -1;
        for (const auto& angle : used.angles) {
            if (angle.first == placement.angle) {
                source = angle.second;
            }
        }
    }
    if (source < 0 || source == target) {
        return;
    }
    placeNested(source, nesting + 1);
    const RationalTime& start = placement.hasStart ? placement.start : used.start;
    // Media time t lies at offset + (t − start) × conform in the clip's parent.
    const RationalTime scale = placement.conform * placement.parentScale;
    const RationalTime shift =
        (placement.offset - start * placement.conform) * placement.parentScale +
        placement.parentShift;
    // A retimed clip: its own time u lies at offset + (u − start) in its parent.
    const RationalTime localShift =
        (placement.offset - start) * placement.parentScale + placement.parentShift;
    const std::size_t count = containers[static_cast<std::size_t>(source)].captions.size();
    for (std::size_t i = 0; i < count; ++i) {
        const ClipCaption& caption = containers[static_cast<std::size_t>(source)].captions[i];
        if (placement.timeMap.empty()) {
            const RationalTime begin = caption.begin * scale + shift;
            placeCaption(placement, begin, begin + (caption.end - caption.begin), caption, target,
                         project);
            continue;
        }
        // A caption shows wherever the clip's time maps into its media time: once for a clip
        // that plays forward, for the whole freeze frame that holds it, twice for a clip that
        // plays it, rewinds and plays it again.
        const auto steps = static_cast<std::int64_t>(placement.timeMap.size());
        if (retimedBudget < steps) {
            ++droppedCaptions;
            continue;
        }
        retimedBudget -= steps;
        retimedSpans(placement.timeMap, caption.begin, caption.end);
        for (const auto& [from, to] : spans) {
            placeCaption(placement, from * placement.parentScale + localShift,
                         to * placement.parentScale + localShift, caption, target, project);
        }
    }
}

// One placed caption, trimmed to the part of the media that the clip shows.
void FCPXMLParser::State::placeCaption(const Placement& placement, RationalTime begin,
                                       RationalTime end, const ClipCaption& caption, int target,
                                       ProjectDraft* project) {
    const RationalTime& windowBegin = placement.windowBegin;
    const RationalTime& windowEnd = placement.windowEnd;
    if (begin < windowBegin) {
        begin = windowBegin;
    }
    if (placement.hasDuration && windowEnd < end) {
        end = windowEnd;
    }
    // Outside the part the clip shows; a caption without duration shows where it starts.
    if (end < begin || (placement.hasDuration && !(begin < windowEnd)) ||
        (begin == end && caption.end != caption.begin)) {
        return;
    }
    std::int64_t& budget = target == -2 ? projectBudget : clipBudget;
    if (budget == 0) {
        ++droppedCaptions;
        return;
    }
    --budget;
    if (target == -2) {
        Subtitle cue;
        cue.startTime = (begin - project->tcStart).seconds();
        cue.endTime = (end - project->tcStart).seconds();
        cue.lines = caption.lines;
        project->cues.push_back(std::move(cue));
        project->sets.push_back(caption.set);
    } else {
        ClipCaption placed{begin, end, caption.set, caption.lines};
        containers[static_cast<std::size_t>(target)].captions.push_back(std::move(placed));
    }
}

// The stretches of a time map, in the clip's time order. Points that do not move forward in the
// clip's time are left out; no point at all is a clip that plays its media as it is, one point a
// clip shifted in time.
std::vector<FCPXMLParser::State::TimeStretch> FCPXMLParser::State::timeStretches(
    const std::vector<std::pair<RationalTime, RationalTime>>& points) {
    std::vector<TimeStretch> stretches;
    const RationalTime one(1, 1);
    if (points.empty()) {
        stretches.push_back({RationalTime(), one, RationalTime(), one, true, true, {}, {}, {}});
        return stretches;
    }
    const std::pair<RationalTime, RationalTime>* previous = &points.front();
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (!(previous->first < points[i].first)) {
            continue;
        }
        stretches.push_back({previous->first,
                             points[i].first,
                             previous->second,
                             points[i].second,
                             false,
                             false,
                             {},
                             {},
                             {}});
        previous = &points[i];
    }
    if (stretches.empty()) {
        const auto& [time, value] = points.front();
        stretches.push_back({time, time + one, value, value + one, true, true, {}, {}, {}});
        return stretches;
    }
    // Beyond the map the clip goes on at the speed of its first and last stretch.
    if (!(stretches.front().valueFrom == stretches.front().valueTo)) {
        stretches.front().openBefore = true;
    }
    if (!(stretches.back().valueFrom == stretches.back().valueTo)) {
        stretches.back().openAfter = true;
    }
    for (TimeStretch& stretch : stretches) {
        // u = timeFrom + (v − valueFrom) × (timeTo − timeFrom) / (valueTo − valueFrom)
        stretch.slope = RationalTime::ratio(stretch.timeTo - stretch.timeFrom,
                                            stretch.valueTo - stretch.valueFrom);
        const bool backwards = stretch.valueTo < stretch.valueFrom;
        stretch.valueLow = backwards ? stretch.valueTo : stretch.valueFrom;
        stretch.valueHigh = backwards ? stretch.valueFrom : stretch.valueTo;
    }
    return stretches;
}

// The spans of the clip's own time in which it shows media time from begin to end, into spans.
void FCPXMLParser::State::retimedSpans(const std::vector<TimeStretch>& stretches,
                                       const RationalTime& begin, const RationalTime& end) {
    spans.clear();
    const bool instant = begin == end;
    for (const TimeStretch& stretch : stretches) {
        RationalTime from;
        RationalTime to;
        if (stretch.valueFrom == stretch.valueTo) {
            // A freeze frame shows one media time for the whole stretch.
            const RationalTime& held = stretch.valueFrom;
            if (instant ? !(held == begin) : (held < begin || !(held < end))) {
                continue;
            }
            from = stretch.timeFrom;
            to = instant ? from : stretch.timeTo;
        } else {
            // Most stretches of a long map show other media times.
            if (!stretch.openBefore && !stretch.openAfter &&
                (end < stretch.valueLow || stretch.valueHigh < begin)) {
                continue;
            }
            from = stretch.timeFrom + (begin - stretch.valueFrom) * stretch.slope;
            to = stretch.timeFrom + (end - stretch.valueFrom) * stretch.slope;
            if (to < from) {
                std::swap(from, to); // played backwards
            }
            if (!stretch.openBefore && from < stretch.timeFrom) {
                from = stretch.timeFrom;
            }
            if (!stretch.openAfter && stretch.timeTo < to) {
                to = stretch.timeTo;
            }
            if (instant ? to < from : !(from < to)) {
                continue;
            }
        }
        // A caption that runs on over the boundary of two stretches is one span.
        if (!spans.empty() && !(spans.back().second < from)) {
            if (spans.back().second < to) {
                spans.back().second = to;
            }
        } else {
            spans.emplace_back(from, to);
        }
    }
}

// Places, once, the clips that a compound clip or angle plays into its own timeline. A compound
// that plays itself, directly or through others, places what it has so far.
void FCPXMLParser::State::placeNested(int container, int nesting) {
    Container& timeline = containers[static_cast<std::size_t>(container)];
    if (timeline.progress != Container::Progress::open || nesting > kMaxNesting) {
        return;
    }
    timeline.progress = Container::Progress::placing;
    for (std::size_t i = 0; i < timeline.placements.size(); ++i) {
        place(timeline.placements[i], container, nesting, nullptr);
    }
    timeline.progress = Container::Progress::placed;
    timeline.placements = {};
}

void FCPXMLParser::State::reach(const std::string& id) {
    std::vector<const std::string*> pending{&id};
    while (!pending.empty()) {
        const std::string* next = pending.back();
        pending.pop_back();
        const auto found = media.find(*next);
        if (found == media.end() || found->second.reached) {
            continue;
        }
        found->second.reached = true;
        for (const std::string& inner : found->second.uses) {
            pending.push_back(&inner);
        }
    }
}

// The debts of the clips now open around the element being read.
FCPXMLParser::State::StartDebts FCPXMLParser::State::startDebts() const {
    StartDebts debts;
    for (const ClipUse& use : clipUses) {
        if (use.debtFrame >= 0) {
            debts.push_back({use.media, frames[static_cast<std::size_t>(use.debtFrame)].scale});
        }
    }
    return debts;
}

// What the times read through those clips are late by, now that their media are known. Media
// never defined keep the beginning of 0 they were read with.
RationalTime FCPXMLParser::State::owed(const StartDebts& debts) const {
    RationalTime total;
    for (const StartDebt& debt : debts) {
        const auto found = media.find(debt.media);
        if (found != media.end() && found->second.complete) {
            total = total + found->second.start * debt.scale;
        }
    }
    return total;
}

// A clip inside clips that owe their media's start lies, with the part it shows, that much
// earlier in the timeline that holds them.
void FCPXMLParser::State::settle(Placement& placement) const {
    if (placement.debts.empty()) {
        return;
    }
    const RationalTime debt = owed(placement.debts);
    placement.parentShift = placement.parentShift - debt;
    placement.windowBegin = placement.windowBegin - debt;
    placement.windowEnd = placement.windowEnd - debt;
    placement.debts = {};
}

void FCPXMLParser::State::startFormat(const char** atts) {
    const char* id = nullptr;
    const char* frameDuration = nullptr;
    for (; *atts; atts += 2) {
        if (equals(atts[0], "id")) {
            id = atts[1];
        } else if (equals(atts[0], "frameDuration")) {
            frameDuration = atts[1];
        }
    }
    if (id && frameDuration) {
        formats[id] = {FCPTime::parse(frameDuration), RationalTime::parse(frameDuration)};
    }
}

// -2: the open project's timeline; n ≥ 0: the timeline of a compound or multicam clip being
// defined; -1: no timeline.
int FCPXMLParser::State::currentTarget() const {
    if (spineDepths.empty()) {
        return -1;
    }
    if (inProject) {
        return -2;
    }
    return mediaContainer;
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
            if (equals(key, "offset")) {
                offset = atts[1];
            }
            break;
        case 's':
            if (equals(key, "start")) {
                start = atts[1];
            }
            break;
        case 'd':
            if (equals(key, "duration")) {
                duration = atts[1];
            }
            break;
        case 'r':
            if (equals(key, "role")) {
                role = atts[1];
            }
            break;
        case 'e':
            if (equals(key, "enabled")) {
                enabled = !equals(atts[1], "0");
            }
            break;
        default:
            break;
        }
    }
    // A caption switched off in the editor, or in an audition's inactive pick, is not part of
    // the programme.
    if (!enabled || inactiveDepth != 0 || insideCaption) {
        return;
    }
    // Outside a timeline (event browser clips, a project's sequence outside its spine) a caption
    // has no place on any project's timeline.
    captionTarget = currentTarget();
    if (captionTarget == -1) {
        ++droppedCaptions;
        return;
    }
    if (captionTarget >= 0) {
        ++currentMedia->ownCaptions;
    }
    // The caption's own "start" is a constant of its generator; its place is its offset read
    // through the clips that hold it.
    captionThroughClips = offset && !frames.empty();
    if (offset) {
        captionBegin = RationalTime::parse(offset);
        if (!frames.empty()) {
            captionBegin = captionBegin * frames.back().scale + frames.back().shift;
        }
    } else {
        captionBegin = RationalTime::parse(start);
    }
    // A caption's duration is kept as written: the editor writes it in the timeline's frames
    // (200/2400 s on a 25p clip conformed into a 24p project).
    captionDuration = RationalTime::parse(duration);
    captionSet = setIndex(role);
    captionText.clear();
    insideCaption = true;
    captionDepth = depth;
}

void FCPXMLParser::State::startText(const char** atts) {
    bool onTop = false;
    for (; *atts; atts += 2) {
        if (equals(atts[0], "placement")) {
            onTop = equals(atts[1], "top");
        }
    }
    // Only two lines are kept, so later text elements need not be gathered.
    if (!captionText.startText(onTop)) {
        return;
    }
    insideText = true;
    textDepth = depth;
}

void FCPXMLParser::State::endText() {
    captionText.endText();
    insideText = false;
}

// The style inside a text-style-def.
void FCPXMLParser::State::startStyle(const char** atts) {
    TextStyle style;
    for (; *atts; atts += 2) {
        style.readAttribute(atts[0], atts[1]);
    }
    if (styleDefId.empty()) {
        return;
    }
    if (insideCaption) {
        captionText.defineStyle(styleDefId, style);
    }
    // Only styles that change the look are kept document-wide: most definitions are plain, and
    // a plain one needs no entry (a later plain definition of an id removes the earlier one).
    if (style.any()) {
        styleDefs[styleDefId] = style;
    } else if (!styleDefs.empty()) {
        styleDefs.erase(styleDefId);
    }
}

void FCPXMLParser::State::endCaption() {
    if (insideCaption && !captionText.empty()) {
        std::vector<std::string> lines = captionText.lines(styleDefs);
        const RationalTime end = captionBegin + captionDuration;
        StartDebts debts = captionThroughClips ? startDebts() : StartDebts();
        if (captionTarget == -2 && !debts.empty()) {
            pendingOwedCues.push_back(
                {{captionBegin - tcStart, end - tcStart, captionSet, std::move(lines)},
                 std::move(debts)});
        } else if (captionTarget == -2) {
            Subtitle cue;
            cue.startTime = (captionBegin - tcStart).seconds();
            cue.endTime = (end - tcStart).seconds();
            cue.lines = std::move(lines);
            pendingSubtitles.push_back(std::move(cue));
            pendingSets.push_back(captionSet);
        } else if (captionTarget >= 0) {
            auto& captions = containers[static_cast<std::size_t>(captionTarget)].captions;
            if (!debts.empty()) {
                owedClipCaptions.push_back({captionTarget, captions.size(), std::move(debts)});
            }
            captions.push_back({captionBegin, end, captionSet, std::move(lines)});
        }
    }
    captionText.clear();
    insideCaption = false;
    insideText = false;
}

void FCPXMLParser::State::endProject() {
    if (inProject &&
        (!pendingSubtitles.empty() || !pendingUses.empty() || !pendingOwedCues.empty())) {
        drafts.push_back({currentProject, currentFPS, tcStart, std::move(pendingSubtitles),
                          std::move(pendingSets), std::move(pendingPlacements),
                          std::move(pendingUses), std::move(pendingOwedCues)});
    }
    inProject = false;
    currentProject.clear();
    currentFPS = "25";
    pendingSubtitles.clear();
    pendingSets.clear();
    pendingPlacements.clear();
    pendingUses.clear();
    pendingOwedCues.clear();
}

// One file per caption set: captions of several languages overlap in time, and so do two sets
// of one language (the editor's duplicate of a set into another caption format). Cues of a file
// are in time order, numbered from 1.
std::vector<FCPProject> FCPXMLParser::State::splitBySet(ProjectDraft& draft) {
    // Sets in order of first appearance; a set's bucket is its place in that order (index 0 of
    // bucketOf stands for the captions without a language).
    std::vector<int> order;
    std::vector<int> bucketOf(sets.size() + 1, -1);
    for (const int set : draft.sets) {
        int& bucket = bucketOf[static_cast<std::size_t>(set + 1)];
        if (bucket < 0) {
            bucket = static_cast<int>(order.size());
            order.push_back(set);
        }
    }
    // A time that overflowed to NaN (inf − inf in a crafted document) sorts last, so that the
    // order stays a strict weak one.
    const auto timeOrder = [](const Subtitle& a, const Subtitle& b) {
        const auto key = [](double t) {
            return std::isnan(t) ? std::numeric_limits<double>::infinity() : t;
        };
        const double aStart = key(a.startTime);
        const double bStart = key(b.startTime);
        return aStart < bStart || (aStart == bStart && key(a.endTime) < key(b.endTime));
    };
    const auto finishCues = [&](std::vector<Subtitle>& cues) {
        if (!std::is_sorted(cues.begin(), cues.end(), timeOrder)) {
            std::stable_sort(cues.begin(), cues.end(), timeOrder);
        }
        for (std::size_t i = 0; i < cues.size(); ++i) {
            cues[i].id = static_cast<std::int64_t>(i) + 1;
        }
    };
    std::vector<FCPProject> result;
    if (order.size() == 1) {
        result.push_back({draft.name, draft.fps, std::move(draft.cues), {}});
        finishCues(result.back().subtitles);
        return result;
    }
    for (const int set : order) {
        FCPProject project{draft.name, draft.fps, {}, {}};
        if (set >= 0) {
            project.language = sets[static_cast<std::size_t>(set)].language;
        }
        result.push_back(std::move(project));
    }
    // Where a language has several sets, each file is named after its set, the language staying
    // last before ".srt" as media players expect: "Name_25p.ITT.ko.srt". By caption format where
    // that tells the sets apart, else by role ("Forced.de" beside "Full.de" for two SRT.de roles).
    std::unordered_map<std::string_view, std::vector<int>> byLanguage; // buckets
    for (std::size_t bucket = 0; bucket < order.size(); ++bucket) {
        if (order[bucket] >= 0) {
            byLanguage[sets[static_cast<std::size_t>(order[bucket])].language].push_back(
                static_cast<int>(bucket));
        }
    }
    for (const auto& [language, buckets] : byLanguage) {
        if (buckets.size() < 2) {
            continue;
        }
        const auto prefix = [&](int bucket) {
            const std::string& format = sets[static_cast<std::size_t>(order[bucket])].format;
            return std::string_view(format).substr(0, format.find('.'));
        };
        const auto roleName = [&](int bucket) -> std::string_view {
            return sets[static_cast<std::size_t>(order[bucket])].name;
        };
        std::unordered_map<std::string_view, int> prefixes;
        std::unordered_map<std::string_view, int> names;
        for (const int bucket : buckets) {
            ++prefixes[prefix(bucket)];
            ++names[roleName(bucket)];
        }
        for (std::size_t k = 0; k < buckets.size(); ++k) {
            const int bucket = buckets[k];
            std::string label(prefix(bucket));
            if (label.empty() || prefixes[prefix(bucket)] > 1) {
                label = roleName(bucket);
                if (label.empty() || names[roleName(bucket)] > 1) {
                    label = std::string(prefix(bucket)) + "-" + std::to_string(k + 1);
                }
            }
            result[static_cast<std::size_t>(bucket)].captionSet = std::move(label);
        }
    }
    for (std::size_t i = 0; i < draft.cues.size(); ++i) {
        const int bucket = bucketOf[static_cast<std::size_t>(draft.sets[i] + 1)];
        result[static_cast<std::size_t>(bucket)].subtitles.push_back(std::move(draft.cues[i]));
    }
    for (FCPProject& project : result) {
        finishCues(project.subtitles);
    }
    return result;
}

// A caption set is a role with its caption format ("SRT?captionFormat=SRT.ko"); captions that
// name no language form one set of their own.
int FCPXMLParser::State::setIndex(std::string_view role) {
    if (role == lastRole) {
        return lastSet;
    }
    const RoleParts parts = parseRole(role);
    int index = -1;
    if (!parts.language.empty()) {
        std::string key(parts.name);
        key += '?';
        key += parts.format;
        const auto [found, added] = setIndices.try_emplace(std::move(key), int(sets.size()));
        if (added) {
            sets.push_back(
                {std::string(parts.name), std::string(parts.format), std::string(parts.language)});
        }
        index = found->second;
    }
    lastRole = role;
    lastSet = index;
    return index;
}

FCPXMLParser::FCPXMLParser() : m_state(std::make_unique<State>()) {}

FCPXMLParser::~FCPXMLParser() = default;

std::vector<FCPProject> FCPXMLParser::parse(const std::filesystem::path& url) {
    std::filesystem::path document = url;
    if (!document.has_filename() && document.has_parent_path()) {
        document = document.parent_path(); // "Cut.fcpxmld/" names the bundle too
    }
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

std::int64_t FCPXMLParser::captionedProjects() const {
    return m_state->captionedProjects;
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
        if (fps >= band.from && fps <= band.to) {
            return band.label;
        }
    }
    // "%.3g" without the process locale: the label becomes part of a file name.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, fps, std::chars_format::general, 3);
    return std::string(text, result.ptr);
}

} // namespace subrook
