#include "workflows/observers.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace subrook {
namespace {

enum class Field { a, b };

// A view that draws from its owner's state: once it is gone, being called is a use after free.
struct Subscriber {
    std::string name;
    std::vector<std::string>& calls;
    Subscription subscription;
};

TEST(Observers, UnsubscribingWhileNotifying) {
    struct Case {
        const char* name;
        std::size_t dropper; // whose callback destroys a subscriber, handle and all
        std::size_t dropped;
        std::vector<std::string> firstRound;
        std::vector<std::string> secondRound;
    };
    const Case cases[] = {
        {"itself", 1, 1, {"0", "1", "2"}, {"0", "2"}},
        // The fault this guards against: a walk over a copy still called the dropped one.
        {"a later one", 0, 2, {"0", "1"}, {"0", "1"}},
        {"an earlier one", 2, 0, {"0", "1", "2"}, {"1", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Observers<Field> observers;
        std::vector<std::string> calls;
        std::vector<std::unique_ptr<Subscriber>> subscribers;
        for (std::size_t i = 0; i < 3; ++i) {
            subscribers.push_back(
                std::make_unique<Subscriber>(Subscriber{std::to_string(i), calls, Subscription()}));
            Subscriber* self = subscribers[i].get();
            self->subscription = observers.subscribe([&, self, i](Field) {
                self->calls.push_back(self->name);
                if (i == c.dropper) {
                    subscribers[c.dropped].reset();
                }
            });
        }
        observers.notify(Field::a);
        EXPECT_EQ(calls, c.firstRound);
        calls.clear();
        observers.notify(Field::b);
        EXPECT_EQ(calls, c.secondRound);
    }
}

TEST(Observers, SubscribingWhileNotifyingStartsWithTheNextNotification) {
    Observers<Field> observers;
    std::vector<Field> late;
    std::optional<Subscription> added;
    const Subscription first = observers.subscribe([&](Field) {
        if (!added) {
            added = observers.subscribe([&](Field f) { late.push_back(f); });
        }
    });
    observers.notify(Field::a);
    EXPECT_TRUE(late.empty());
    observers.notify(Field::b);
    EXPECT_EQ(late, std::vector{Field::b});
}

TEST(Observers, TheHandleOwnsTheSubscription) {
    auto observers = std::make_unique<Observers<Field>>();
    int calls = 0;
    Subscription kept;
    {
        Subscription scoped = observers->subscribe([&](Field) { ++calls; });
        EXPECT_TRUE(scoped.active());
        kept = std::move(scoped); // the moved-from handle goes at the brace and must not end it
        EXPECT_FALSE(scoped.active());
    }
    observers->notify(Field::a);
    EXPECT_EQ(calls, 1);

    // Assigning over a live handle ends the subscription it held.
    kept = observers->subscribe([&](Field) { calls += 10; });
    observers->notify(Field::a);
    EXPECT_EQ(calls, 11);

    {
        const Subscription temporary = observers->subscribe([&](Field) { calls += 100; });
    }
    observers->notify(Field::a);
    EXPECT_EQ(calls, 21);

    // A handle may outlive what it subscribed to (a view closed after its document).
    observers.reset();
    EXPECT_FALSE(kept.active());
    kept.reset();
}

TEST(Observers, ACallbackMayDestroyTheNotifier) {
    auto observers = std::make_unique<Observers<Field>>();
    int calls = 0;
    const Subscription closing = observers->subscribe([&](Field) {
        ++calls;
        observers.reset(); // the window closes its document from a status callback
    });
    const Subscription after = observers->subscribe([&](Field) { ++calls; });
    observers->notify(Field::a);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(observers, nullptr);
}

} // namespace
} // namespace subrook
