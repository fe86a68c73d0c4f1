#include "engine/qc_profile.h"

#include "core/text.h"

#include <charconv>
#include <cmath>

namespace subrook {

namespace {} // namespace

// Milliseconds are the finest step an SRT time has, so a fourth decimal would only show noise.
std::string formatLimit(double value) {
    char digits[48];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 3).ptr;
    std::string text(digits, end);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    if (text == "-0") {
        text = "0";
    }
    return text;
}

namespace {

QCProfile makeStandard() {
    QCProfile p;
    p.id = "standard";
    p.name = "Standard";
    p.source = "Subrook's own rules: EBU reading speed, DCI line lengths";
    // The broadcast guideline for adult viewers: the pace at which most can read a two-line
    // subtitle and still watch the picture.
    p.maxReadingSpeed = 17.0;
    p.readingSpeedGuide = "EBU";
    // The shortest time an eye needs to notice a subtitle at all, twelve frames at 24 fps. Also
    // the room a cue keeps after its start is pushed and the least a previous cue is trimmed to.
    p.minDuration = TimeLimit::seconds(0.5);
    // A cut between two subtitles: without a frame between them the eye reads one changing
    // text rather than two.
    p.minGap = TimeLimit::frames(1);
    // What the program always did, byte for byte: repairs only, limits compared in seconds.
    p.checksTiming = false;
    p.compareInFrames = false;
    return p;
}

// The subtitle rules of the Bv2.1 DCP application profile (SMPTE RDD 52), which DCP verifiers
// apply: a lab's verifier warns below 15 frames and below 2-frame gaps.
QCProfile makeDCP() {
    QCProfile p;
    p.id = "dcp";
    p.name = "DCP";
    p.source = "DCP verifier checks (SMPTE RDD 52, Bv2.1 subtitle rules)";
    p.cplWarning = 52;
    p.cplError = 79;
    p.maxLines = 3;
    p.minDuration = TimeLimit::frames(15);
    p.minGap = TimeLimit::frames(2);
    p.earliestStart = TimeLimit::seconds(4.0);
    p.rejectEmptyCues = true;
    p.snapToFrames = true;
    // A DCP runs at 24 fps unless the target rate says otherwise.
    p.defaultRate = FrameRate::fps24;
    return p;
}

// The general requirements that the large streaming services publish in their timed-text style
// guides: 42 characters, two lines, 20 characters per second for adult programmes, five sixths
// of a second to seven seconds, two frames between cues.
QCProfile makeStreaming() {
    QCProfile p;
    p.id = "streaming";
    p.name = "Streaming";
    p.source = "Streaming services' timed-text style guides (general requirements)";
    p.charactersPerLine = 42;
    p.maxLines = 2;
    p.maxReadingSpeed = 20.0;
    p.minDuration = TimeLimit::seconds(5.0 / 6.0);
    p.maxDuration = TimeLimit::seconds(7.0);
    p.minGap = TimeLimit::frames(2);
    return p;
}

} // namespace

double TimeLimit::secondsAt(FrameRate rate) const {
    return unit == Unit::frames ? amount / rate.value() : amount;
}

std::string TimeLimit::text() const {
    if (unit == Unit::seconds) {
        return formatLimit(amount) + " s";
    }
    return formatLimit(amount) + (amount == 1.0 ? " frame" : " frames");
}

const QCProfile& QCProfile::standard() {
    return builtIns()[0];
}

const QCProfile& QCProfile::dcp() {
    return builtIns()[1];
}

const QCProfile& QCProfile::streaming() {
    return builtIns()[2];
}

const std::vector<QCProfile>& QCProfile::builtIns() {
    static const std::vector<QCProfile> kAll = {makeStandard(), makeDCP(), makeStreaming()};
    return kAll;
}

std::optional<QCProfile> QCProfile::builtIn(std::string_view idOrName) {
    for (const QCProfile& profile : builtIns()) {
        if (equalsIgnoringAsciiCase(profile.id, idOrName) ||
            equalsIgnoringAsciiCase(profile.name, idOrName)) {
            return profile;
        }
    }
    return std::nullopt;
}

FrameRate QCProfile::evaluationRate(std::optional<FrameRate> target) const {
    if (target) {
        return *target;
    }
    return defaultRate.value_or(FrameRate::fps25);
}

std::string QCProfile::limitsText() const {
    std::string text = name + "\n";
    if (!source.empty()) {
        text += "Follows: " + source + "\n";
    }
    text += "Characters per line: ";
    text += charactersPerLine ? formatLimit(*charactersPerLine) : "from the DCI format";
    if (cplWarning) {
        text += "; warning above " + formatLimit(*cplWarning);
    }
    if (cplError) {
        text += "; error above " + formatLimit(*cplError);
    }
    text += "\nLines: ";
    if (!maxLines) {
        text += "not checked (reflow aims at 2)";
    } else if (*maxLines == 2) {
        text += "at most 2";
    } else {
        text += "at most " + formatLimit(*maxLines) + " (reflow aims at 2)";
    }
    text += "\nReading speed: ";
    if (maxReadingSpeed) {
        text += "at most " + formatLimit(*maxReadingSpeed) + " CPS";
        if (!readingSpeedGuide.empty()) {
            text += " (" + readingSpeedGuide + ")";
        }
    } else {
        text += "not checked";
    }
    text += "\nDuration: at least " + minDuration.text();
    if (maxDuration) {
        text += ", at most " + maxDuration->text();
    }
    text += "\nGap: at least " + minGap.text();
    if (earliestStart) {
        text += "\nFirst cue: not before " + earliestStart->text();
    }
    if (rejectEmptyCues) {
        text += "\nEmpty cues: not allowed";
    }
    text += snapToFrames ? "\nTimes: snapped to frames" : "\nTimes: as written";
    text += "\nFrames counted at: the target rate, else ";
    text += defaultRate.value_or(FrameRate::fps25).rawValue();
    text += " fps";
    return text;
}

} // namespace subrook
