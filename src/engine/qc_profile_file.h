#pragma once

#include "engine/qc_profile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace subrook {

/// A profile read from a file, or the message that says what is wrong with it ("lab.json,
/// line 3: unknown field "maxLine" (did you mean "maxLines"?)").
struct ProfileReadResult {
    std::optional<QCProfile> profile;
    std::string error; ///< empty when `profile` is present
};

/// The users' own profiles: small JSON files in their configuration folder. A file names only
/// what differs from the profile it is based on ("Standard" unless "basedOn" says otherwise):
///
///     { "name": "Festival", "basedOn": "dcp", "minDuration": {"frames": 20},
///       "maxReadingSpeed": 15 }
///
/// Fields: name, source, basedOn, charactersPerLine (a number or "dci"), cplWarning, cplError,
/// maxLines, maxReadingSpeed, minDuration, maxDuration, minGap, firstCueNotBefore (each
/// {"frames": N} or {"seconds": S}), rejectEmptyCues, snapToFrames, frameRate ("24", "25", …).
/// A limit set to null is not checked. Every limit of a user profile is compared frame-exactly
/// and reported after repair.
struct QCProfileFile {
    /// $XDG_CONFIG_HOME/subrook/profiles, else $HOME/.config/subrook/profiles; nothing when
    /// neither variable gives an absolute folder.
    static std::optional<std::filesystem::path> userFolder();

    /// Reads a profile from JSON text; `file` names it in messages, its stem is the profile's id.
    static ProfileReadResult parse(std::string_view json, const std::filesystem::path& file);
    /// Reads a profile file (at most 1 MB).
    static ProfileReadResult read(const std::filesystem::path& file);

    struct Folder {
        std::vector<QCProfile> profiles; ///< in file-name order
        std::vector<std::string> errors; ///< one message per file that could not be read
    };
    /// Every "*.json" file of a folder; a missing folder holds none and is no error.
    static Folder readFolder(const std::filesystem::path& folder);

    /// A profile named on the command line: a path ending in ".json" is read; otherwise a
    /// built-in id or name, then the id of a file in `userFolder`, in any letter case.
    static ProfileReadResult resolve(std::string_view nameOrFile,
                                     const std::optional<std::filesystem::path>& userFolder);
};

} // namespace subrook
