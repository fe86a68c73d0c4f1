#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace subrook {

/// The four groups of one match of the cue expression, as views into the subject.
struct CueGroups {
    std::string_view number;
    std::string_view start;
    std::string_view end;
    std::string_view text;
};

/// Runs a cue expression (UTF-8, Unicode \d and \s, "." matching line breaks) over a whole text.
/// The SRT reader reads well-formed cues exactly as SRTParser::pattern does; this runs the
/// expression itself, so that the tests can hold the reader to it. Compiled once; matching is
/// read-only, so one matcher may serve several threads.
class CueMatcher {
public:
    /// Compiles `expression` (JIT-compiled when the platform allows, interpreted otherwise).
    explicit CueMatcher(std::string_view expression);
    ~CueMatcher();
    CueMatcher(const CueMatcher&) = delete;
    CueMatcher& operator=(const CueMatcher&) = delete;

    /// False when the expression did not compile; such a matcher finds nothing.
    bool valid() const;

    /// The form of the reader's cue expression that is actually compiled: the same matches in
    /// linear time and constant stack. The final text loop becomes possessive, takes runs of
    /// characters that are neither a line feed nor a digit in one step, and takes a digit run
    /// whole once the look-ahead has failed at its first digit. Returns `pattern` unchanged if it
    /// does not end with the loop expected.
    static std::string linearForm(std::string_view pattern);

    /// Calls `onMatch(const CueGroups&)` for each successive non-overlapping match, left to right,
    /// each search resuming where the previous match ended. `subject` must be valid UTF-8 (see
    /// prepareSubject); it is not checked again. Returns false if the engine gave up before the
    /// end of the subject (a resource limit, reachable only with texts of gigabytes).
    template <typename F> bool forEachMatch(std::string_view subject, F&& onMatch) const {
        using Fn = std::remove_reference_t<F>;
        return scan(
            subject,
            [](void* context, const CueGroups& groups) { (*static_cast<Fn*>(context))(groups); },
            const_cast<void*>(static_cast<const void*>(std::addressof(onMatch))));
    }

private:
    using Callback = void (*)(void* context, const CueGroups& groups);
    bool scan(std::string_view subject, Callback callback, void* context) const;

    struct Compiled;
    std::unique_ptr<Compiled> m_compiled;
};

/// The text the cue expression runs on: a leading U+FEFF removed, CR LF and lone CR turned into
/// LF, and every ill-formed UTF-8 sequence (each maximal subpart) replaced by U+FFFD so that the
/// cues around it are still read. Returns a view of `text` itself when nothing needs changing,
/// otherwise a view of `storage`, which receives the rewritten text.
std::string_view prepareSubject(std::string_view text, std::string& storage);

} // namespace subrook
