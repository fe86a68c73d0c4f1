#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace subrook {

/// 128-bit RFC 4122 UUID in network byte order.
using Uuid = std::array<std::uint8_t, 16>;

/// Canonical lower-case text form, 8-4-4-4-12 hex digits.
std::string toString(const Uuid& uuid);

/// One quality-check finding about the cue numbered `index`. Immutable; identified by its `id`,
/// a fresh random version-4 UUID made at construction. A finding is critical exactly when its
/// message begins with "CRITICAL".
class QCWarning {
public:
    QCWarning(std::int64_t index, std::string message);

    const Uuid& id() const { return m_id; }
    std::int64_t index() const { return m_index; }
    const std::string& message() const { return m_message; }
    bool isCritical() const { return std::string_view(m_message).starts_with("CRITICAL"); }

private:
    Uuid m_id;
    std::int64_t m_index;
    std::string m_message;
};

} // namespace subrook
