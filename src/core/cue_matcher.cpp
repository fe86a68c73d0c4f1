#include "core/cue_matcher.h"

#include "core/byte_scan.h"
#include "core/utf8.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <cassert>
#include <cstdint>
#include <memory>
#include <pcre2.h>

namespace subrook {

namespace {

// The reader's text loop as written, and the loop it is compiled as. The written loop tests the
// look-ahead before every character; the look-ahead can only succeed at a line feed or a digit,
// so the other characters are taken in runs: ASCII ones by a plain range, which the JIT tests
// without looking up Unicode properties, then the others. Inside a digit run the look-ahead's
// "\d+" always reaches the end of the run, so it succeeds in the middle of a run only if it
// succeeded at the run's first digit, where the loop would already have stopped: once it has
// failed there, the whole run is taken. Without that, a cue text holding one long digit run is
// matched in time quadratic in its length (40 000 digits took 1.4 s). The loop ends the
// expression, so making it possessive changes no match and keeps it from stacking a backtracking
// frame per character (a cue text of a few megabytes would exhaust the JIT stack).
constexpr std::string_view kLookAhead = R"((?!\n?\d+\r?\n\d{2}:\d{2}))";
constexpr std::string_view kWrittenLoop = R"(((?:(?!\n?\d+\r?\n\d{2}:\d{2}).)*))";
constexpr std::string_view kLinearLoop =
    R"(((?:[\x00-\t\x0B-/:-\x7F]++|[^\x00-\x7F\d]++|(?!\n?\d+\r?\n\d{2}:\d{2})(?:\d++|.))*+))";
// Both loops stop at the same look-ahead.
static_assert(kWrittenLoop.find(kLookAhead) != std::string_view::npos);
static_assert(kLinearLoop.find(kLookAhead) != std::string_view::npos);

} // namespace

struct CueMatcher::Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    bool jit = false;

    ~Compiled() {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

CueMatcher::CueMatcher(std::string_view expression) : m_compiled(std::make_unique<Compiled>()) {
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    m_compiled->code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(),
                      PCRE2_UTF | PCRE2_UCP | PCRE2_DOTALL, &error, &errorOffset, nullptr);
    if (m_compiled->code == nullptr) {
        return;
    }
    // Without JIT support the interpreter runs the same expression, only slower.
    m_compiled->jit = pcre2_jit_compile(m_compiled->code, PCRE2_JIT_COMPLETE) == 0;
    // The default match limit (ten million steps) is reached by a single cue text of about ten
    // megabytes; such a text is still a valid file, so the limits are lifted as far as they go.
    m_compiled->context = pcre2_match_context_create(nullptr);
    if (m_compiled->context != nullptr) {
        pcre2_set_match_limit(m_compiled->context, UINT32_MAX);
        pcre2_set_depth_limit(m_compiled->context, UINT32_MAX);
    }
}

CueMatcher::~CueMatcher() = default;

bool CueMatcher::valid() const {
    return m_compiled->code != nullptr;
}

std::string CueMatcher::linearForm(std::string_view pattern) {
    const bool expected = pattern.ends_with(kWrittenLoop);
    assert(expected && "cue expression no longer ends with the expected text loop");
    if (!expected) {
        return std::string(pattern);
    }
    std::string form(pattern.substr(0, pattern.size() - kWrittenLoop.size()));
    form += kLinearLoop;
    return form;
}

bool CueMatcher::scan(std::string_view subject, Callback callback, void* context) const {
    if (!valid()) {
        return true;
    }
    const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(m_compiled->code, nullptr), &pcre2_match_data_free);
    if (data == nullptr) {
        return false;
    }
    const auto* bytes = reinterpret_cast<PCRE2_SPTR>(subject.data());
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    const std::uint32_t pairs = pcre2_get_ovector_count(data.get());
    const auto group = [&](std::uint32_t n) -> std::string_view {
        if (n >= pairs) {
            return {};
        }
        const PCRE2_SIZE from = ovector[2 * n];
        if (from == PCRE2_UNSET) {
            return {};
        }
        return subject.substr(from, ovector[2 * n + 1] - from);
    };

    bool complete = true;
    PCRE2_SIZE offset = 0;
    while (offset <= subject.size()) {
        // The subject was checked once by the caller; checking it again on every call would make
        // the scan quadratic in the length of the text. The JIT entry point never checks it and
        // skips the interpreter's per-call preparations.
        const int rc = m_compiled->jit
                           ? pcre2_jit_match(m_compiled->code, bytes, subject.size(), offset, 0,
                                             data.get(), m_compiled->context)
                           : pcre2_match(m_compiled->code, bytes, subject.size(), offset,
                                         PCRE2_NO_UTF_CHECK, data.get(), m_compiled->context);
        if (rc < 0) {
            complete = rc == PCRE2_ERROR_NOMATCH;
            break;
        }
        callback(context, CueGroups{group(1), group(2), group(3), group(4)});
        if (ovector[1] > ovector[0]) {
            offset = ovector[1];
            continue;
        }
        // An empty match (impossible for the cue expression) moves on by one character.
        offset = ovector[1] + 1;
        while (offset < subject.size() &&
               utf8::isContinuation(static_cast<unsigned char>(subject[offset]))) {
            ++offset;
        }
    }
    return complete;
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The end of the run from `pos` that needs no change: the first CR or ill-formed sequence, or
// the end of the text.
std::size_t cleanRunEnd(std::string_view text, std::size_t pos) {
    while ((pos = byte_scan::findCrOrNonAscii(text, pos)) < text.size()) {
        if (text[pos] == '\r') {
            return pos;
        }
        const utf8::Decoded step = utf8::decode(text, pos);
        if (!step.valid) {
            return pos;
        }
        pos += step.length;
    }
    return text.size();
}

} // namespace

std::string_view prepareSubject(std::string_view text, std::string& storage) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();

    // Most texts need no change: find the first byte that does before copying anything.
    std::size_t pos = cleanRunEnd(text, 0);
    if (pos == size) {
        return text;
    }

    storage.clear();
    storage.reserve(size + size / 8);
    storage.append(text.substr(0, pos));
    while (pos < size) {
        if (bytes[pos] == '\r') {
            storage.push_back('\n');
            pos += (pos + 1 < size && bytes[pos + 1] == '\n') ? 2 : 1;
        } else {
            storage.append(kReplacement);
            pos += utf8::decode(text, pos).length;
        }
        const std::size_t next = cleanRunEnd(text, pos);
        storage.append(text.substr(pos, next - pos));
        pos = next;
    }
    return storage;
}

} // namespace subrook
