#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace subrook {

namespace detail {
/// What a subscription handle needs of the list it belongs to, whatever the field type.
class ObserverListBase {
public:
    virtual ~ObserverListBase() = default;
    virtual void remove(std::uint64_t id) = 0;
};
} // namespace detail

/// One subscription: unsubscribes when it goes (or on reset()). Movable, not copyable. It may
/// outlive the workflow it subscribed to; going then does nothing.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::ObserverListBase> list, std::uint64_t id)
        : m_list(std::move(list)), m_id(id) {}
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept
        : m_list(std::move(other.m_list)), m_id(std::exchange(other.m_id, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            m_list = std::move(other.m_list);
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    ~Subscription() { reset(); }

    /// Ends the subscription now: its callback is not called again, not even by a notification
    /// that is running.
    void reset() {
        if (const auto list = m_list.lock()) {
            list->remove(m_id);
        }
        m_list.reset();
        m_id = 0;
    }

    /// True until reset, moved from, or its workflow is gone.
    bool active() const { return m_id != 0 && !m_list.expired(); }

private:
    std::weak_ptr<detail::ObserverListBase> m_list;
    std::uint64_t m_id = 0;
};

/// A plain list of callbacks told which field of a workflow changed.
/// Callbacks run synchronously, in subscription order, on the thread that changed the field.
/// A callback may subscribe or unsubscribe (itself or any other) while a notification runs: one
/// unsubscribed is not called again, not even later in the same notification (its owner may be
/// gone); one subscribed is first called by the next notification.
template <typename Field> class Observers {
public:
    using Callback = std::function<void(Field)>;

    Observers() : m_list(std::make_shared<List>()) {}
    Observers(const Observers&) = delete;
    Observers& operator=(const Observers&) = delete;

    Subscription subscribe(Callback callback) {
        const std::uint64_t id = ++m_list->lastId;
        m_list->entries.push_back(std::make_shared<Entry>(Entry{id, std::move(callback), true}));
        return Subscription(m_list, id);
    }

    void notify(Field field) const {
        // The list and each entry are held for the whole walk: a callback may destroy the
        // workflow (and with it this object) or drop a subscription, its own included.
        const std::shared_ptr<List> list = m_list;
        const auto entries = list->entries;
        for (const auto& entry : entries) {
            if (entry->active) {
                entry->callback(field);
            }
        }
    }

private:
    struct Entry {
        std::uint64_t id;
        Callback callback;
        bool active;
    };
    struct List final : detail::ObserverListBase {
        std::vector<std::shared_ptr<Entry>> entries;
        std::uint64_t lastId = 0;

        void remove(std::uint64_t id) override {
            std::erase_if(entries, [id](const std::shared_ptr<Entry>& e) {
                if (e->id != id) {
                    return false;
                }
                e->active = false;
                return true;
            });
        }
    };
    std::shared_ptr<List> m_list;
};

} // namespace subrook
