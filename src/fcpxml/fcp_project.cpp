/*
 * Joins a project's fields, as stored, into its subtitle file name.
 */
#include "fcpxml/fcp_project.h"

namespace subrook {

std::string FCPProject::srtFilename() const {
    std::string result = name;
    result += '_';
    result += fps;
    result += 'p';
    // The set comes before the language, so the language stays last before the extension.
    if (captionSet) {
        result += '.';
        result += *captionSet;
    }
    if (language) {
        result += '.';
        result += *language;
    }
    result += ".srt";
    return result;
}

} // namespace subrook
