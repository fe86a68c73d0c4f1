#include "core/qc_warning.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <pthread.h>
#include <utility>
#include <uuid/uuid.h>

#if defined(__linux__)
#include <sys/random.h>
#else
#include <unistd.h> // getentropy
#endif

namespace subrook {

namespace {

// A file of 100 000 cues raises about 85 000 warnings. libuuid's uuid_generate_random makes six
// system calls per UUID (about 1.9 µs here), which was more than half of a whole correction run.
// The ids are therefore drawn from a per-thread buffer of kernel randomness refilled a page at a
// time, the same source libuuid reads, and given the version-4 and variant bits.
class RandomPool {
public:
    bool take(std::uint8_t* out, std::size_t count) {
        if (m_pos + count > sizeof m_bytes && !refill()) {
            return false;
        }
        std::copy_n(m_bytes + m_pos, count, out);
        m_pos += count;
        return true;
    }

    // After fork() the child must not hand out the bytes its parent will also use.
    void discard() { m_pos = sizeof m_bytes; }

private:
    bool refill() {
        std::size_t filled = 0;
        while (filled < sizeof m_bytes) {
#if defined(__linux__)
            const ssize_t got = getrandom(m_bytes + filled, sizeof m_bytes - filled, 0);
            if (got <= 0) {
                if (got < 0 && errno == EINTR) {
                    continue;
                }
                return false;
            }
            filled += static_cast<std::size_t>(got);
#else
            const std::size_t chunk = std::min<std::size_t>(256, sizeof m_bytes - filled);
            if (getentropy(m_bytes + filled, chunk) != 0)
                return false;
            filled += chunk;
#endif
        }
        m_pos = 0;
        return true;
    }

    std::uint8_t m_bytes[4096];
    std::size_t m_pos = sizeof m_bytes;
};

thread_local RandomPool t_pool;

void registerForkHandler() {
    static const bool registered = [] {
        pthread_atfork(nullptr, nullptr, [] { t_pool.discard(); });
        return true;
    }();
    (void)registered;
}

} // namespace

std::string toString(const Uuid& uuid) {
    uuid_t raw;
    std::copy(uuid.begin(), uuid.end(), raw);
    char text[37]; // 36 characters and the terminator uuid_unparse writes
    uuid_unparse_lower(raw, text);
    return std::string(text, 36);
}

QCWarning::QCWarning(std::int64_t index, std::string message)
    : m_id{}, m_index(index), m_message(std::move(message)) {
    registerForkHandler();
    if (t_pool.take(m_id.data(), m_id.size())) {
        m_id[6] = static_cast<std::uint8_t>((m_id[6] & 0x0F) | 0x40); // version 4
        m_id[8] = static_cast<std::uint8_t>((m_id[8] & 0x3F) | 0x80); // RFC 4122 variant
        return;
    }
    uuid_t raw; // no kernel randomness available: let libuuid find another source
    uuid_generate_random(raw);
    std::copy(std::begin(raw), std::end(raw), m_id.begin());
}

} // namespace subrook
