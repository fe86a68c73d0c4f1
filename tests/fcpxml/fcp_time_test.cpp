#include "fcpxml/fcp_project.h"
#include "fcpxml/fcp_time.h"
#include "fcpxml/fcpxml_parser.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace subrook {
namespace {

struct TimeCase {
    const char* text;
    double seconds;
};

TEST(FCPTime, ParsesTimeValues) {
    const TimeCase cases[] = {
        {"1001/30000s", 1001.0 / 30000.0},
        {"100/2500s", 0.04},
        {"3600s", 3600.0},
        {"0s", 0.0},
        {"3600", 3600.0},
        {"1/4", 0.25},
        {"-1001/30000s", -1001.0 / 30000.0},
        {"1001 / 30000s", 1001.0 / 30000.0}, // each piece is trimmed
        {"\t5s", 5.0},
        {"\xC2\xA0"
         "5s",
         5.0}, // U+00A0 is whitespace (Zs)
        {"\xE3\x80\x80"
         "2/4\xE3\x80\x80s",
         0.5}, // U+3000 around the pieces
        {"+5s", 5.0},
        {"2.5s", 2.5},
        {"5.s", 5.0},
        {".5s", 0.5},
        {"1e3s", 1000.0},
        {"1.5E-1s", 0.15},
        {"1e-400s", 0.0}, // below the double range reads as zero
        {"1/0s", 0.0},    // zero denominator, and "1/0" is not a number
        {"0/0s", 0.0},
        {"1/2/3s", 0.0},
        {"/5s", 0.0},
        {"5/s", 0.0},
        {"abc", 0.0},
        {"", 0.0},
        {"s", 0.0},
        {"5ss", 0.0},    // only one "s" is removed
        {"3600s ", 0.0}, // does not end in "s"; "3600s" is not a number
        {"3600S", 0.0},
        {"\n5s", 0.0}, // a line break is not whitespace here
        {"1,5s", 0.0},
        {"1_000s", 0.0},
        {".s", 0.0},
        {"1es", 0.0},
        {"1e+s", 0.0},
        {"--1s", 0.0},
        {"- 1s", 0.0},
        {"\xD9\xA1s", 0.0}, // ARABIC-INDIC DIGIT ONE is not an ASCII digit
        // What a C library reader takes beyond plain decimals is not a time.
        {"infs", 0.0},
        {"inf", 0.0},
        {"-infinity", 0.0},
        {"nan", 0.0},
        {"NaN/1s", 0.0},
        {"0x1p3s", 0.0},
        {"0x10", 0.0},
        {"1e400s", 0.0},
        {"1/1e400s", 0.0},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(std::string("text: \"") + c.text + "\"");
        const double value = FCPTime::parse(c.text);
        EXPECT_TRUE(std::isfinite(value));
        EXPECT_DOUBLE_EQ(value, c.seconds);
    }
}

TEST(FCPTime, KeepsTheSignOfNegativeTimes) {
    EXPECT_LT(FCPTime::parse("-1001/30000s"), 0.0);
    EXPECT_DOUBLE_EQ(FCPTime::parse("5/-2s"), -2.5);
}

struct LabelCase {
    double frameDuration;
    const char* label;
};

TEST(FpsLabel, NamesFrameRates) {
    const LabelCase cases[] = {
        {FCPTime::parse("1001/24000s"), "23.976"},
        {FCPTime::parse("100/2400s"), "24"},
        {FCPTime::parse("1/25s"), "25"},
        {FCPTime::parse("1001/30000s"), "29.97"},
        {FCPTime::parse("100/3000s"), "30"},
        {FCPTime::parse("1/48s"), "48"},
        {FCPTime::parse("100/5000s"), "50"},
        {FCPTime::parse("1001/60000s"), "59.94"},
        {FCPTime::parse("100/6000s"), "60"},
        {FCPTime::parse("1/120s"), "120"},
        {FCPTime::parse("2/25s"), "12.5"},
        {1.0 / 23.95, "23.976"}, // inside the wider band below the nominal rate
        {1.0 / 23.9, "23.976"},  // bounds are included
        {1.0 / 23.89, "23.9"},
        {1.0 / 23.98, "24"}, // between two bands: three significant digits
        {1.0 / 23.99, "24"},
        {1.0 / 29.98, "30"},
        {1.0 / 24.5, "24.5"},
        {1.0 / 59.9, "59.9"},
        {1.0 / 59.93, "59.94"},
        {1.0 / 25.002, "25"},
        {1.0 / 47.5, "47.5"},
        {0.03, "33.3"},
        {0.001, "1e+03"},
        {0.0, "inf"},
        {-0.04, "-25"},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE("fps " + std::to_string(1.0 / c.frameDuration));
        EXPECT_EQ(FCPXMLParser::fpsLabel(c.frameDuration), c.label);
    }
}

TEST(FCPProject, FormsTheSrtFileName) {
    struct Case {
        FCPProject project;
        const char* filename;
    };
    const Case cases[] = {
        {{"MyFilm", "25", {}, {}}, "MyFilm_25p.srt"},
        {{"Trailer", "23.976", {}, {}}, "Trailer_23.976p.srt"},
        {{"Ep. 1: Final", "29.97", {}, {}}, "Ep. 1: Final_29.97p.srt"},
        {{"", "25", {}, {}}, "_25p.srt"},
        {{"../a/b", "12.5", {}, {}}, "../a/b_12.5p.srt"}, // verbatim; the writer guards paths
        {{"Test Project", "25", {}, "de-DE"}, "Test Project_25p.de-DE.srt"},
        {{"Test Project", "25", {}, "zu"}, "Test Project_25p.zu.srt"},
        // Two sets of one language: the language stays last before ".srt".
        {{"Name", "25", {}, "ko", "ITT"}, "Name_25p.ITT.ko.srt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filename);
        EXPECT_EQ(c.project.srtFilename(), c.filename);
    }
}

} // namespace
} // namespace subrook
