/*
 * Writes a large synthetic event export and returns the counts a correct reader must find in it. A
 * fixed-seed Lcg picks caption text and line counts, so the same shape always gives the same
 * bytes, and Output batches the text into 1 MiB writes while counting bytes and remembering any
 * failed write. writeEventExport emits a resources block, whose compound clip holds three captions
 * counted as dropped, then one project per shape.projects with clips that vary between asset
 * clips, sync clips and connected storylines. As it goes it counts enabled captions and, per
 * project, each language with at least one enabled caption as one expected project. Any write
 * failure returns a default-constructed result.
 */
#include "export_generator.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace subrook::bench {

namespace {

// Fixed-seed generator: the export must be the same bytes on every machine and every run.
class Lcg {
public:
    // Returns bits 33 to 63 of the 64-bit state, 31 bits, leaving out the low bits.
    std::uint32_t next() {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(m_state >> 33);
    }
    // Result lies in [0, bound); bound must not be zero.
    std::uint32_t below(std::uint32_t bound) { return next() % bound; }

private:
    std::uint64_t m_state = 0x5eed5eed5eedULL;
};

class Output {
public:
    // The extra 4096 bytes of capacity let the append that crosses the flush threshold usually fit
    // without reallocating.
    explicit Output(std::FILE* file) : m_file(file) { m_buffer.reserve(kFlushAt + 4096); }
    // Writes whatever is still buffered; the owner of the FILE must close it only after this runs.
    ~Output() { flush(); }

    void put(std::string_view text) {
        m_buffer.append(text);
        if (m_buffer.size() >= kFlushAt) {
            flush();
        }
    }
    [[gnu::format(printf, 2, 3)]] void format(const char* pattern, ...) {
        char line[1024];
        va_list args;
        va_start(args, pattern);
        const int length = std::vsnprintf(line, sizeof line, pattern, args);
        va_end(args);
        // A formatting error gives a negative length and appends nothing.
        if (length > 0) {
            put(std::string_view(line, static_cast<std::size_t>(length)));
        }
    }
    void flush() {
        if (!m_buffer.empty() &&
            std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size()) {
            // Failure is sticky and is checked only by the caller, once, at the end.
            m_failed = true;
        }
        // Counts bytes passed to fwrite whether or not they were written; the caller checks
        // failed() before using the count.
        m_bytes += m_buffer.size();
        m_buffer.clear();
    }
    std::uint64_t bytes() const { return m_bytes; }
    bool failed() const { return m_failed; }

private:
    static constexpr std::size_t kFlushAt = 1 << 20;
    std::FILE* m_file;
    std::string m_buffer;
    std::uint64_t m_bytes = 0;
    bool m_failed = false;
};

// The draw in sentence has one more slot than this list; that slot yields an escaped ampersand
// entity, so readers must decode entities in caption text.
constexpr const char* kWords[] = {
    "the",     "river",    "was",    "already", "cold",   "when",   "we",        "reached",
    "harbour", "and",      "nobody", "said",    "a",      "word",   "about",     "money",
    "I",       "think",    "you",    "should",  "look",   "again",  "at",        "this",
    "maybe",   "tomorrow", "never",  "quite",   "enough", "light",  "for",       "shot",
    "over",    "there",    "right",  "now",     "please", "listen", "carefully", "Tom"};

// Appends words until the text reaches minimum characters, so the result can overrun it by up to
// one word: with minimum 18, a 17-character text plus " harbour" ends at 25.
std::string sentence(Lcg& random, std::size_t minimum) {
    std::string text;
    while (text.size() < minimum) {
        if (!text.empty()) {
            text += ' ';
        }
        const std::uint32_t pick = random.below(sizeof kWords / sizeof *kWords + 1);
        text += pick < sizeof kWords / sizeof *kWords ? kWords[pick] : "&amp;";
    }
    return text;
}

// frame/timescale is one frame in seconds: r1 is 1001/24000 s and r2 is 100/2500 s, matching the
// two format resources written in the header.
struct Rate {
    const char* format;
    long long timescale;
    long long frame;
};

constexpr Rate kRates[] = {{"r1", 24000, 1001}, {"r2", 2500, 100}};
// With captions 60 frames long, each is followed by a 15-frame gap.
constexpr long long kCaptionSpacing = 75; // frames from one caption to the next
constexpr long long kCaptionFrames = 60;

void writeCaption(Output& out, Lcg& random, const char* indent, long long offset, const Rate& rate,
                  const char* language, bool enabled, long long styleId) {
    const std::string first = sentence(random, 18 + random.below(20));
    const bool twoLines = random.below(2) == 0;
    const std::string second = twoLines ? sentence(random, 12 + random.below(20)) : std::string();
    // Offset and duration are rationals over the rate's timescale; enabled="0" is written only for
    // disabled captions, and the role carries the language.
    out.format("%s<caption lane=\"1\" offset=\"%lld/%llds\" name=\"Caption %lld\" start=\"3600s\" "
               "duration=\"%lld/%llds\"%s role=\"SRT?captionFormat=SRT.%s\">\n",
               indent, offset, rate.timescale, styleId, kCaptionFrames * rate.frame, rate.timescale,
               enabled ? "" : " enabled=\"0\"", language);
    out.format("%s\t<text placement=\"bottom\">\n", indent);
    // Each caption gets its own style definition, whose id tsN comes from the unique styleId that
    // also numbers the caption's name; the second line, when present, follows a newline inside the
    // same text-style.
    out.format("%s\t\t<text-style ref=\"ts%lld\">%s%s%s</text-style>\n", indent, styleId,
               first.c_str(), twoLines ? "\n" : "", second.c_str());
    out.format("%s\t</text>\n", indent);
    out.format("%s\t<text-style-def id=\"ts%lld\">\n", indent, styleId);
    out.format("%s\t\t<text-style font=\"Helvetica Neue\" fontSize=\"13\" "
               "fontFace=\"Regular\" fontColor=\"1 1 1 1\" backgroundColor=\"0 0 0 1\"/>\n",
               indent);
    out.format("%s\t</text-style-def>\n", indent);
    out.format("%s</caption>\n", indent);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

// Returns default contents when the file cannot be opened.
ExportContents writeEventExport(const std::filesystem::path& file, const ExportShape& shape) {
    ExportContents contents;
    std::unique_ptr<std::FILE, FileCloser> handle(std::fopen(file.c_str(), "wb"));
    if (!handle) {
        return contents;
    }
    // Declared after handle, so Output is destroyed first and its final flush reaches the file
    // before fclose.
    Output out(handle.get());
    Lcg random;
    long long styleId = 0;
    long long captionNumber = 0;

    // Fixed header: two formats, two assets and a compound clip whose spine holds the three
    // captions written next.
    out.put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n\n"
            "<fcpxml version=\"1.11\">\n\t<resources>\n"
            "\t\t<format id=\"r1\" name=\"FFVideoFormat1080p2398\" frameDuration=\"1001/24000s\" "
            "width=\"1920\" height=\"1080\" colorSpace=\"1-1-1 (Rec. 709)\"/>\n"
            "\t\t<format id=\"r2\" name=\"FFVideoFormat1080p25\" frameDuration=\"100/2500s\" "
            "width=\"1920\" height=\"1080\" colorSpace=\"1-1-1 (Rec. 709)\"/>\n"
            "\t\t<asset id=\"r3\" name=\"A-camera\" uid=\"0A1B2C3D4E5F60718293A4B5C6D7E8F9\" "
            "start=\"0s\" duration=\"86400s\" hasVideo=\"1\" format=\"r1\" hasAudio=\"1\" "
            "videoSources=\"1\" audioSources=\"1\" audioChannels=\"2\" audioRate=\"48000\">\n"
            "\t\t\t<media-rep kind=\"original-media\" sig=\"0A1B2C3D4E5F60718293A4B5C6D7E8F9\" "
            "src=\"file:///Volumes/Media/A-camera.mov\"/>\n\t\t</asset>\n"
            "\t\t<asset id=\"r4\" name=\"Cutaways\" uid=\"F9E8D7C6B5A4938271605F4E3D2C1B0A\" "
            "start=\"0s\" duration=\"86400s\" hasVideo=\"1\" format=\"r2\" videoSources=\"1\">\n"
            "\t\t\t<media-rep kind=\"original-media\" sig=\"F9E8D7C6B5A4938271605F4E3D2C1B0A\" "
            "src=\"file:///Volumes/Media/Cutaways.mov\"/>\n\t\t</asset>\n"
            "\t\t<media id=\"r5\" name=\"Compound Clip\" "
            "uid=\"C0C0C0C0-0000-4000-8000-000000000001\">\n"
            "\t\t\t<sequence format=\"r1\" duration=\"30s\" tcStart=\"0s\" tcFormat=\"NDF\">\n"
            "\t\t\t\t<spine>\n"
            "\t\t\t\t\t<asset-clip ref=\"r3\" offset=\"0s\" name=\"A-camera\" "
            "duration=\"30s\" tcFormat=\"NDF\">\n");
    for (int k = 0; k < 3; ++k) {
        // Offsets in units of 1/24000 s: k = 0 gives 5 × 1001 = 5005, k = 1 gives 80 × 1001 =
        // 80080.
        writeCaption(out, random, "\t\t\t\t\t\t", (k * kCaptionSpacing + 5) * 1001, kRates[0], "en",
                     true, ++styleId);
        // These captions sit in resources, not in any project, and are counted as dropped.
        ++contents.droppedCaptions;
    }
    out.put("\t\t\t\t\t</asset-clip>\n\t\t\t\t</spine>\n\t\t\t</sequence>\n"
            "\t\t</media>\n\t</resources>\n"
            "\t<library location=\"file:///Volumes/Work/Generated.fcpbundle/\">\n"
            "\t\t<event name=\"Generated\" uid=\"E0E0E0E0-0000-4000-8000-000000000001\">\n");

    const char* indent = "\t\t\t\t\t\t\t";
    const char* inner = "\t\t\t\t\t\t\t\t";
    const char* storyline = "\t\t\t\t\t\t\t\t\t\t";
    for (int p = 0; p < shape.projects; ++p) {
        // Even projects use r1, odd ones r2; every tenth project, starting with the first,
        // alternates en and de-DE captions.
        const Rate& rate = kRates[p % 2];
        const bool twoLanguages = p % 10 == 0;
        std::set<std::string> languages;
        out.format("\t\t\t<project name=\"Episode %04d\" uid=\"00000000-0000-4000-8000-%012d\" "
                   "modDate=\"2024-05-01 12:00:00 +0200\">\n",
                   p + 1, p + 1);
        // One clip's length in frames: 75 per caption.
        const long long clipFrames = shape.captionsPerClip * kCaptionSpacing;
        out.format("\t\t\t\t<sequence format=\"%s\" duration=\"%lld/%llds\" "
                   "tcStart=\"3600s\" tcFormat=\"NDF\" audioLayout=\"stereo\" audioRate=\"48k\">\n"
                   "\t\t\t\t\t<spine>\n",
                   rate.format, shape.clipsPerProject * clipFrames * rate.frame, rate.timescale);
        for (int c = 0; c < shape.clipsPerProject; ++c) {
            // Clip c starts at the sequence's tcStart of 3600 s plus c clip lengths. With r2 and 4
            // captions per clip, clip 1 is at 9,000,000 + 300 × 100 = 9,030,000 over 2500.
            const long long sequenceAt = 3600 * rate.timescale + c * clipFrames * rate.frame;
            // A media start distinct per project and clip: project 0, clip 0 starts at 1,000,000
            // frames.
            const long long mediaStart = (1000LL + 37 * p + 11 * c) * 1000 * rate.frame;
            const long long duration = clipFrames * rate.frame;
            // Every fourth clip (c = 3, 7, …) is a sync clip and every fifth (c = 4, 9, …) gets a
            // storyline; c = 19 is both.
            const bool sync = c % 4 == 3;
            const bool withStoryline = c % 5 == 4;
            if (sync) {
                out.format("\t\t\t\t\t\t<sync-clip offset=\"%lld/%llds\" name=\"Sync %d\" "
                           "start=\"%lld/%llds\" duration=\"%lld/%llds\" tcFormat=\"NDF\">\n",
                           sequenceAt, rate.timescale, c, mediaStart, rate.timescale, duration,
                           rate.timescale);
                out.format("%s<clip offset=\"%lld/%llds\" name=\"Take %d\" start=\"%lld/%llds\" "
                           "duration=\"%lld/%llds\" format=\"%s\" tcFormat=\"NDF\">\n"
                           "%s\t<video ref=\"r3\" offset=\"%lld/%llds\" start=\"%lld/%llds\" "
                           "duration=\"%lld/%llds\" role=\"video\"/>\n%s</clip>\n",
                           indent, mediaStart, rate.timescale, c, mediaStart, rate.timescale,
                           duration, rate.timescale, rate.format, indent, mediaStart,
                           rate.timescale, mediaStart, rate.timescale, duration, rate.timescale,
                           indent);
            } else {
                out.format("\t\t\t\t\t\t<asset-clip ref=\"r3\" offset=\"%lld/%llds\" "
                           "name=\"Clip %d\" start=\"%lld/%llds\" duration=\"%lld/%llds\" "
                           "tcFormat=\"NDF\" audioRole=\"dialogue\">\n"
                           "%s<adjust-colorConform enabled=\"1\" autoOrManual=\"manual\" "
                           "conformType=\"conformNone\" peakNitsOfPQSource=\"1000\" "
                           "peakNitsOfSDRToPQSource=\"203\"/>\n",
                           sequenceAt, rate.timescale, c, mediaStart, rate.timescale, duration,
                           rate.timescale, indent);
            }
            const int half = shape.captionsPerClip / 2;
            for (int k = 0; k < shape.captionsPerClip; ++k) {
                const char* language = twoLanguages && k % 2 ? "de-DE" : "en";
                // One caption in 97, counted across all projects, is disabled; disabled captions
                // add to neither the kept nor the dropped count, and their language is not
                // recorded.
                const bool enabled = ++captionNumber % 97 != 0;
                if (enabled) {
                    ++contents.keptCaptions;
                    languages.insert(language);
                }
                // At the middle caption a lane-1 storyline is opened at that caption's slot in the
                // parent's media time, holding a cutaway from r4 whose media starts at frame 500.
                if (withStoryline && k == half) {
                    out.format("%s<spine lane=\"1\" offset=\"%lld/%llds\" name=\"Storyline\">\n"
                               "%s<asset-clip ref=\"r4\" offset=\"0s\" name=\"Cutaway\" "
                               "start=\"%lld/%llds\" duration=\"%lld/%llds\" tcFormat=\"NDF\">\n",
                               indent, mediaStart + half * kCaptionSpacing * rate.frame,
                               rate.timescale, inner, 500 * rate.frame, rate.timescale,
                               (shape.captionsPerClip - half) * kCaptionSpacing * rate.frame,
                               rate.timescale);
                }
                if (withStoryline && k >= half) {
                    // Second-half captions are placed in the cutaway's media time: with half = 2,
                    // k = 3 gives 500 + 75 + 5 = 580 frames.
                    const long long at = 500 + (k - half) * kCaptionSpacing + 5;
                    writeCaption(out, random, storyline, at * rate.frame, rate, language, enabled,
                                 ++styleId);
                } else {
                    const long long at = k * kCaptionSpacing + 5;
                    writeCaption(out, random, indent, mediaStart + at * rate.frame, rate, language,
                                 enabled, ++styleId);
                }
            }
            // Closes the storyline only if it was opened, which happens only when some k reaches
            // half; with zero captions per clip half is 0 and neither happens.
            if (withStoryline && shape.captionsPerClip > half) {
                out.format("%s</asset-clip>\n%s</spine>\n", inner, indent);
            }
            out.put(sync ? "\t\t\t\t\t\t</sync-clip>\n" : "\t\t\t\t\t\t</asset-clip>\n");
        }
        out.put("\t\t\t\t\t</spine>\n\t\t\t\t</sequence>\n\t\t\t</project>\n");
        // Adds one expected project per language with an enabled caption: two for the
        // alternating-language projects, otherwise one.
        contents.projects += static_cast<std::int64_t>(languages.size());
    }
    out.put("\t\t</event>\n\t</library>\n</fcpxml>\n");
    // Flushed here, not only in the destructor, so any write failure is seen before the result is
    // returned.
    out.flush();
    if (out.failed()) {
        return {};
    }
    contents.bytes = out.bytes();
    return contents;
}

} // namespace subrook::bench
