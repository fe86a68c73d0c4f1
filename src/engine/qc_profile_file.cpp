/*
 * Turns a user's JSON profile file into a QCProfile, or into one message that names the file and
 * line of the first problem. parse starts from Standard, or from the built-in named by "basedOn",
 * resets the identity fields, then lets FieldReader apply each key in file order; ordered_json
 * keeps that order. On the first bad field, keyOffset finds the key in the raw text and lineAt
 * turns the offset into a line number. read checks the file's kind and size before parse,
 * readFolder loads every JSON file of a folder in sorted order, and resolve maps a command-line
 * word to a file, a built-in or a file in the user folder.
 */
#include "engine/qc_profile_file.h"

#include "core/text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

namespace subrook {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A profile is a dozen lines; anything larger is some other file named by mistake.
constexpr std::uintmax_t kLargestFile = 1 << 20;

// The candidates for the "did you mean" hint. A key that field() accepts but this list lacks still
// reads correctly, but is never suggested for a typo.
constexpr std::string_view kFields[] = {
    "name",
    "source",
    "basedOn",
    "charactersPerLine",
    "cplWarning",
    "cplError",
    "maxLines",
    "maxReadingSpeed",
    "minDuration",
    "maxDuration",
    "minGap",
    "firstCueNotBefore",
    "rejectEmptyCues",
    "snapToFrames",
    "frameRate",
};

// The problem with one field, to be placed on its line.
struct FieldError {
    // One key for a top-level field, or two for the unit inside a duration, e.g. {"minDuration",
    // "frames"}, so the message lands on the line of "frames".
    std::vector<std::string> path; ///< the keys down to the field
    std::string message;
};

std::size_t lineAt(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// The offset of the key `path.back()` in valid JSON text, found at the depth of the path and
// inside the value of each key before it; 0 when not found (a key written with escapes).
std::size_t keyOffset(std::string_view text, const std::vector<std::string>& path) {
    // Where the search for the next key starts. After each match it moves just past that key's
    // ':', so the next key is looked for only inside that value.
    std::size_t from = 0;
    for (std::size_t level = 0; level < path.size(); ++level) {
        const std::string quoted = "\"" + path[level] + "\"";
        int depth = 0;
        bool found = false;
        // Depth counts from the scan's start, so the object being searched is at depth 1. This
        // holds both for the whole document and for a value that opens right after the previous
        // key's ':'.
        for (std::size_t i = from; i < text.size() && !found; ++i) {
            const char c = text[i];
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                // A closing bracket with no matching opener is the end of the object being
                // searched, so the key is not in it.
                if (--depth < 0) {
                    break; // left the object the key belongs to
                }
            } else if (c == '"') {
                // A whole string token: the key when it is ours, at the right depth, before ':'.
                std::size_t end = i + 1;
                // A backslash skips the next character, so an escaped quote does not end the
                // string token early.
                while (end < text.size() && text[end] != '"') {
                    end += text[end] == '\\' ? 2 : 1;
                }
                std::size_t next = end + 1;
                while (next < text.size() && (text[next] == ' ' || text[next] == '\t' ||
                                              text[next] == '\r' || text[next] == '\n')) {
                    ++next;
                }
                if (depth == 1 && next < text.size() && text[next] == ':' &&
                    text.substr(i, end + 1 - i) == quoted) {
                    from = next + 1;
                    found = true;
                    if (level + 1 == path.size()) {
                        return i;
                    }
                }
                // Jump past the whole string, so braces and brackets inside it do not change the
                // depth.
                i = end;
            }
        }
        if (!found) {
            return 0;
        }
    }
    // Reached only for an empty path; every non-empty path returns from inside the loop.
    return 0;
}

// Levenshtein distance with ASCII case ignored, kept in one row. diagonal holds the previous row's
// value at j-1 before it is overwritten. Example: "maxLine" to "maxLines" is 1 (one letter added).
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const char x = static_cast<char>(std::tolower(static_cast<unsigned char>(a[i - 1])));
            const char y = static_cast<char>(std::tolower(static_cast<unsigned char>(b[j - 1])));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x == y ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string unknownFieldMessage(const std::string& key) {
    std::string message = "unknown field \"" + key + "\"";
    std::string_view best;
    // Only a distance of 2 or less gives a hint. Because the comparison is strict, a tie keeps the
    // field that comes first in kFields.
    std::size_t bestDistance = 3; // a typo: at most two letters wrong, missing or extra
    for (const std::string_view field : kFields) {
        const std::size_t distance = editDistance(key, field);
        if (distance < bestDistance) {
            best = field;
            bestDistance = distance;
        }
    }
    if (!best.empty()) {
        message += " (did you mean \"" + std::string(best) + "\"?)";
    }
    return message;
}

// Each raw value in quotes, separated by commas, in the order allCases gives them.
std::string rateList() {
    std::string list;
    for (const FrameRate rate : FrameRate::allCases()) {
        if (!list.empty()) {
            list += ", ";
        }
        list.push_back('"');
        list.append(rate.rawValue());
        list.push_back('"');
    }
    return list;
}

// Reads the fields of a profile object onto `profile`; the first problem ends the reading.
class FieldReader {
public:
    explicit FieldReader(QCProfile& profile) : m_profile(profile) {}

    // The first failing key ends the reading. Fields before it have already been written to the
    // profile, but parse throws the profile away on any error.
    std::optional<FieldError> read(const Json& object) {
        for (const auto& [key, value] : object.items()) {
            if (std::optional<FieldError> error = field(key, value)) {
                return error;
            }
        }
        return std::nullopt;
    }

private:
    static FieldError error(const std::string& key, std::string message) {
        return {{key}, "field \"" + key + "\" " + std::move(message)};
    }

    // Only JSON integers pass, so 3.0 is rejected because the library stores it as a
    // floating-point number. The bounds are inclusive.
    static std::optional<int> count(const Json& value, int least, int most) {
        if (!value.is_number_integer()) {
            return std::nullopt;
        }
        const auto n = value.get<std::int64_t>();
        if (n < least || n > most) {
            return std::nullopt;
        }
        return static_cast<int>(n);
    }

    // {"frames": N} or {"seconds": S}
    static std::optional<FieldError> duration(const std::string& key, const Json& value,
                                              TimeLimit& out) {
        const std::string shape = "must be {\"frames\": N} or {\"seconds\": S}";
        // Exactly one member is required, so {"frames": 2, "seconds": 1} is rejected as well as a
        // bare number.
        if (!value.is_object() || value.size() != 1) {
            return error(key, shape);
        }
        // The one member, read through a plain iterator: the proxy of items() is a temporary.
        const auto member = value.begin();
        const std::string unit = member.key();
        const Json& amount = member.value();
        // Frame counts are whole numbers from 0 to 100000, both ends included.
        if (unit == "frames") {
            if (!amount.is_number_integer() || amount.get<std::int64_t>() < 0 ||
                amount.get<std::int64_t>() > 100000) {
                return FieldError{{key, unit},
                                  "\"frames\" of \"" + key +
                                      "\" must be a whole number from 0 to 100000"};
            }
            out = TimeLimit::frames(amount.get<std::int64_t>());
            return std::nullopt;
        }
        // Seconds accept integers as well as fractions, from 0 to 3600 inclusive. The negated
        // comparison rejects any value for which >= 0 is false.
        if (unit == "seconds") {
            if (!amount.is_number() || !(amount.get<double>() >= 0.0) ||
                amount.get<double>() > 3600.0) {
                return FieldError{{key, unit},
                                  "\"seconds\" of \"" + key + "\" must be a number from 0 to 3600"};
            }
            out = TimeLimit::seconds(amount.get<double>());
            return std::nullopt;
        }
        // The error path ends at the unit key, so the message points to the line of the wrong
        // unit.
        return FieldError{{key, unit},
                          "unknown unit \"" + unit + "\" in \"" + key +
                              "\": " + "use \"frames\" or \"seconds\""};
    }

    // null clears a limit the base profile set. For example, basedOn "dcp" with "maxLines": null
    // turns off the line check.
    std::optional<FieldError> optionalCount(const std::string& key, const Json& value,
                                            std::optional<int>& out, int most) {
        if (value.is_null()) {
            out.reset();
            return std::nullopt;
        }
        const std::optional<int> n = count(value, 1, most);
        if (!n) {
            return error(key,
                         "must be a whole number from 1 to " + std::to_string(most) + ", or null");
        }
        out = n;
        return std::nullopt;
    }

    std::optional<FieldError> optionalDuration(const std::string& key, const Json& value,
                                               std::optional<TimeLimit>& out) {
        if (value.is_null()) {
            out.reset();
            return std::nullopt;
        }
        TimeLimit limit;
        if (std::optional<FieldError> problem = duration(key, value, limit)) {
            return problem;
        }
        out = limit;
        return std::nullopt;
    }

    std::optional<FieldError> flag(const std::string& key, const Json& value, bool& out) {
        if (!value.is_boolean()) {
            return error(key, "must be true or false");
        }
        out = value.get<bool>();
        return std::nullopt;
    }

    std::optional<FieldError> text(const std::string& key, const Json& value, std::string& out) {
        // A text made only of whitespace is rejected, but a valid text is stored untrimmed.
        if (!value.is_string() || trimWhitespace(value.get<std::string>()).empty()) {
            return error(key, "must be a text that is not empty");
        }
        out = value.get<std::string>();
        return std::nullopt;
    }

    std::optional<FieldError> field(const std::string& key, const Json& value) {
        QCProfile& p = m_profile;
        if (key == "name") {
            return text(key, value, p.name);
        }
        if (key == "source") {
            return text(key, value, p.source);
        }
        if (key == "basedOn") {
            // parse has already applied basedOn before the reader runs. The key is skipped here so
            // it is not reported as unknown.
            return std::nullopt; // applied before the other fields
        }
        if (key == "charactersPerLine") {
            // "dci" in any letter case clears the number, so the DCI format's limit applies.
            if (value.is_string() && equalsIgnoringAsciiCase(value.get<std::string>(), "dci")) {
                p.charactersPerLine.reset();
                return std::nullopt;
            }
            const std::optional<int> n = count(value, 1, 1000);
            if (!n) {
                return error(key, "must be a whole number from 1 to 1000, or \"dci\"");
            }
            p.charactersPerLine = n;
            return std::nullopt;
        }
        if (key == "cplWarning") {
            return optionalCount(key, value, p.cplWarning, 1000);
        }
        if (key == "cplError") {
            return optionalCount(key, value, p.cplError, 1000);
        }
        if (key == "maxLines") {
            return optionalCount(key, value, p.maxLines, 99);
        }
        if (key == "maxReadingSpeed") {
            if (value.is_null()) {
                p.maxReadingSpeed.reset();
                return std::nullopt;
            }
            // The check is strictly above 0, so 0 is an error; only null turns the check off.
            if (!value.is_number() || !(value.get<double>() > 0.0) ||
                value.get<double>() > 1000.0) {
                return error(key, "must be a number above 0 and at most 1000, or null");
            }
            p.maxReadingSpeed = value.get<double>();
            return std::nullopt;
        }
        if (key == "minDuration") {
            return duration(key, value, p.minDuration);
        }
        if (key == "maxDuration") {
            return optionalDuration(key, value, p.maxDuration);
        }
        if (key == "minGap") {
            return duration(key, value, p.minGap);
        }
        if (key == "firstCueNotBefore") {
            return optionalDuration(key, value, p.earliestStart);
        }
        if (key == "rejectEmptyCues") {
            return flag(key, value, p.rejectEmptyCues);
        }
        if (key == "snapToFrames") {
            return flag(key, value, p.snapToFrames);
        }
        // Only a string is looked up, so a number such as 24 is rejected with the list of valid
        // values.
        if (key == "frameRate") {
            const std::optional<FrameRate> rate =
                value.is_string() ? FrameRate::fromRawValue(value.get<std::string>())
                                  : std::nullopt;
            if (!rate) {
                return error(key, "must be one of " + rateList());
            }
            p.defaultRate = rate;
            return std::nullopt;
        }
        return FieldError{{key}, unknownFieldMessage(key)};
    }

    // A reference to the caller's profile: the reader must not outlive it.
    QCProfile& m_profile;
};

std::string located(const fs::path& file, std::size_t line, const std::string& message) {
    return file.string() + ", line " + std::to_string(line) + ": " + message;
}

ProfileReadResult failure(std::string message) {
    return {std::nullopt, std::move(message)};
}

} // namespace

std::optional<fs::path> QCProfileFile::userFolder() {
    // The XDG base directories: a relative or empty value is to be ignored.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && fs::path(config).is_absolute()) {
        return fs::path(config) / "subrook" / "profiles";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && fs::path(home).is_absolute()) {
        return fs::path(home) / ".config" / "subrook" / "profiles";
    }
    return std::nullopt;
}

ProfileReadResult QCProfileFile::parse(std::string_view json, const fs::path& file) {
    Json document;
    try {
        document = Json::parse(json.begin(), json.end());
    } catch (const Json::parse_error& e) {
        // The library's text reads "[json.exception.parse_error.101] parse error at line 3,
        // column 5: syntax error while parsing object - unexpected '}'; expected string
        // literal": its own line number and the part after the dash are what a user needs.
        std::string what = e.what();
        const std::size_t dash = what.find(" - ");
        if (dash != std::string::npos) {
            what = what.substr(dash + 3);
        }
        // e.byte counts the bytes read up to the error, starting at 1. Subtracting one gives the
        // offset of the offending character, and the guard keeps 0 from wrapping.
        const std::size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        return failure(located(file, lineAt(json, offset), "not valid JSON: " + what));
    }
    if (!document.is_object()) {
        return failure(located(file, 1, "a profile is a JSON object: { \"name\": … }"));
    }

    // basedOn is looked up before any other field, so it applies first even when it is written
    // last in the file.
    QCProfile profile = QCProfile::standard();
    if (const auto based = document.find("basedOn"); based != document.end()) {
        const std::optional<QCProfile> base =
            based->is_string() ? QCProfile::builtIn(based->get<std::string>()) : std::nullopt;
        if (!base) {
            return failure(located(file, lineAt(json, keyOffset(json, {"basedOn"})),
                                   "field \"basedOn\" must be \"standard\", \"dcp\" or "
                                   "\"streaming\""));
        }
        profile = *base;
    }
    // The id always comes from the file stem. The name defaults to the id, and the base profile's
    // source and guide name are dropped, so a copy of "dcp" does not show the DCP description.
    profile.id = file.stem().string();
    profile.name = profile.id;
    profile.source.clear();
    profile.file = file.string();
    // Named after no guideline unless the file says so, and held to its limits exactly.
    profile.readingSpeedGuide.clear();
    // Set on every user profile, even one based on Standard, which has both off. No JSON field
    // changes them.
    profile.checksTiming = true;
    profile.compareInFrames = true;

    if (std::optional<FieldError> problem = FieldReader(profile).read(document)) {
        return failure(
            located(file, lineAt(json, keyOffset(json, problem->path)), problem->message));
    }
    // Checked only after every field is read, so it holds whatever order the two keys have in the
    // file. It applies only when both limits are set.
    if (profile.cplWarning && profile.cplError && *profile.cplError < *profile.cplWarning) {
        return failure(located(file, lineAt(json, keyOffset(json, {"cplError"})),
                               "field \"cplError\" must not be below \"cplWarning\""));
    }
    return {std::move(profile), {}};
}

ProfileReadResult QCProfileFile::read(const fs::path& file) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec || !fs::exists(status)) {
        return failure(file.string() + ": no such file");
    }
    if (!fs::is_regular_file(status)) {
        return failure(file.string() + ": not a file");
    }
    // The size is checked before anything is read. kLargestFile is 1 << 20 = 1048576 bytes.
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size > kLargestFile) {
        return failure(file.string() + ": too large for a profile");
    }
    // Binary mode keeps the bytes as they are, so the count read matches file_size.
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    // Fails if the file turned shorter than its reported size before the read.
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        return failure(file.string() + ": cannot be read");
    }
    return parse(text, file);
}

QCProfileFile::Folder QCProfileFile::readFolder(const fs::path& folder) {
    Folder result;
    std::error_code ec;
    std::vector<fs::path> files;
    // An error from the iterator ends the loop without a message, so a missing or unreadable
    // folder gives an empty result.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (equalsIgnoringAsciiCase(it->path().extension().string(), ".json")) {
            files.push_back(it->path());
        }
    }
    // Directory order is unspecified. Sorting by path gives a stable, file-name order.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        ProfileReadResult read = QCProfileFile::read(file);
        if (read.profile) {
            result.profiles.push_back(std::move(*read.profile));
        } else {
            result.errors.push_back(std::move(read.error));
        }
    }
    return result;
}

ProfileReadResult QCProfileFile::resolve(std::string_view nameOrFile,
                                         const std::optional<fs::path>& folder) {
    const fs::path asPath(nameOrFile);
    // A name ending in ".json" is always read as a path and never looked up as a built-in, even
    // when its stem is "dcp".
    if (equalsIgnoringAsciiCase(asPath.extension().string(), ".json")) {
        return read(asPath);
    }
    // Built-ins come before the user folder, so a user's "dcp.json" there cannot be reached by the
    // name "dcp".
    if (std::optional<QCProfile> builtIn = QCProfile::builtIn(nameOrFile)) {
        return {std::move(builtIn), {}};
    }
    if (folder) {
        std::error_code ec;
        // The first matching stem in directory order wins. If the folder cannot be read, the loop
        // ends and the unknown-profile message follows.
        for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path& file = it->path();
            if (equalsIgnoringAsciiCase(file.extension().string(), ".json") &&
                equalsIgnoringAsciiCase(file.stem().string(), nameOrFile)) {
                return read(file);
            }
        }
    }
    return failure("unknown profile \"" + std::string(nameOrFile) +
                   "\": use standard, dcp, streaming, a profile in " +
                   (folder ? folder->string() : std::string("the configuration folder")) +
                   " or a .json file");
}

} // namespace subrook
