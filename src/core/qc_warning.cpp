#include "core/qc_warning.h"

#include <algorithm>
#include <utility>
#include <uuid/uuid.h>

namespace subrook {

std::string toString(const Uuid& uuid) {
    uuid_t raw;
    std::copy(uuid.begin(), uuid.end(), raw);
    char text[37]; // 36 characters and the terminator uuid_unparse writes
    uuid_unparse_lower(raw, text);
    return std::string(text, 36);
}

QCWarning::QCWarning(std::int64_t index, std::string message)
    : m_id{}, m_index(index), m_message(std::move(message)) {
    uuid_t raw;
    uuid_generate_random(raw);
    std::copy(std::begin(raw), std::end(raw), m_id.begin());
}

} // namespace subrook
