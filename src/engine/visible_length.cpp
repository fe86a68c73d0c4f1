#include "engine/visible_length.h"

#include "engine/grapheme_clusters.h"
#include "engine/italic_tags.h"

#include <optional>
#include <string>

namespace subrook::measure {

std::size_t visibleLength(std::string_view line) {
    // Most lines need no segmentation: without carriage returns, and when every character is a
    // cluster of its own (always so in ASCII), the tags are simply not counted.
    if (line.find('\r') == std::string_view::npos) {
        if (graphemes::isAscii(line)) {
            return line.size() - italic::tagBytes(line);
        }
        if (const std::optional<std::size_t> scalars = graphemes::scalarCountIfClusters(line)) {
            return *scalars - italic::tagBytes(line);
        }
    }
    // Otherwise the tags go first: "e<i>\u0301" is one cluster once the tag is gone.
    thread_local std::string stripped;
    stripped.clear();
    for (std::size_t pos = 0; pos < line.size();) {
        if (const std::size_t tag = line[pos] == '<' ? italic::tagAt(line, pos) : 0) {
            pos += tag;
            continue;
        }
        stripped.push_back(line[pos++]);
    }
    return graphemes::count(stripped);
}

} // namespace subrook::measure
