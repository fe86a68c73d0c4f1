#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace subrook {

/// Identifies one subscription, for unsubscribing.
using SubscriptionId = std::uint64_t;

/// A plain list of callbacks told which field of a workflow changed.
/// Callbacks run synchronously, in subscription order, on the thread that changed the field.
template <typename Field> class Observers {
public:
    using Callback = std::function<void(Field)>;

    SubscriptionId subscribe(Callback callback) {
        const SubscriptionId id = ++m_lastId;
        m_entries.push_back({id, std::move(callback)});
        return id;
    }

    /// Unknown ids are ignored.
    void unsubscribe(SubscriptionId id) {
        std::erase_if(m_entries, [id](const Entry& e) { return e.id == id; });
    }

    void notify(Field field) const {
        // A callback may unsubscribe (itself or others) while we iterate: walk a copy.
        const auto entries = m_entries;
        for (const auto& entry : entries) {
            entry.callback(field);
        }
    }

private:
    struct Entry {
        SubscriptionId id;
        Callback callback;
    };
    std::vector<Entry> m_entries;
    SubscriptionId m_lastId = 0;
};

} // namespace subrook
