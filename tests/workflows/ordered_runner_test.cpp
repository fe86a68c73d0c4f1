/*
 * Tests OrderedRunner, which runs count work items on up to jobs threads and hands each result to
 * emit in index order, however they finish. Each test fills in the callbacks: work computes item
 * i, failure turns an exception message into a result, progress reports completions as they
 * happen, emit receives results in order, and spawn, when set, makes the threads. The tests check
 * the ordering, the bound that window puts on how far work runs ahead of emission, the fallback
 * when an item throws, and runs on fewer threads than jobs asks for.
 */
#include "workflows/ordered_runner.h"

#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <stdexcept>
#include <string>
#include <vector>

namespace subrook {
namespace {

TEST(OrderedRunner, EmitsInIndexOrderWhateverOrderItemsFinishIn) {
    // Item 0 cannot finish before item 3 has: a run that emitted as items finish would fail.
    std::latch thirdDone(1);
    std::vector<std::size_t> emitted;
    std::vector<std::size_t> finishedFirst;
    OrderedRunner<std::string> runner;
    runner.count = 6;
    runner.jobs = 4;
    // Four workers let item 3 run while item 0 blocks on the latch, so item 0 finishes only after
    // item 3 does.
    runner.work = [&](std::size_t i) {
        if (i == 0) {
            thirdDone.wait();
        }
        if (i == 3) {
            thirdDone.count_down();
        }
        return "item " + std::to_string(i);
    };
    runner.failure = [](std::size_t, const std::string& message) { return message; };
    // progress receives the running count of finished items and the index that just finished; a
    // count of 1 marks whichever item finished first, which must not be 0.
    runner.progress = [&](std::size_t finished, std::size_t i) {
        if (finished == 1) {
            finishedFirst.push_back(i);
        }
    };
    runner.emit = [&](std::size_t i, std::string&& result) {
        EXPECT_EQ(result, "item " + std::to_string(i));
        emitted.push_back(i);
    };
    runner.run();
    EXPECT_EQ(emitted, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(finishedFirst.size(), 1u);
    EXPECT_NE(finishedFirst[0], 0u);
}

TEST(OrderedRunner, HoldsNoMoreThanTheWindowAheadOfWhatIsEmitted) {
    std::atomic<std::size_t> started{0};
    std::atomic<std::size_t> emittedCount{0};
    std::atomic<std::size_t> mostAhead{0};
    OrderedRunner<int> runner;
    runner.count = 200;
    runner.jobs = 3;
    runner.window = 5;
    // Each start measures how many items have begun but not yet been emitted and raises mostAhead
    // to that number. compare_exchange_weak reloads seen when it fails, so the loop stops once the
    // stored maximum is already at least ahead.
    runner.work = [&](std::size_t) {
        const std::size_t ahead = ++started - emittedCount;
        std::size_t seen = mostAhead;
        while (ahead > seen && !mostAhead.compare_exchange_weak(seen, ahead)) {
        }
        return 0;
    };
    runner.failure = [](std::size_t, const std::string&) { return -1; };
    runner.emit = [&](std::size_t, int&&) { ++emittedCount; };
    runner.run();
    EXPECT_EQ(emittedCount, 200u);
    // No more than window items, here 5, may be started beyond those already emitted, whatever
    // jobs is.
    EXPECT_LE(mostAhead, 5u);
}

TEST(OrderedRunner, AFailingItemBecomesItsFailureAndTheRestGoOn) {
    std::vector<std::string> emitted;
    OrderedRunner<std::string> runner;
    runner.count = 3;
    runner.jobs = 2;
    runner.work = [](std::size_t i) -> std::string {
        if (i == 1) {
            throw std::runtime_error("out of memory");
        }
        return "ok";
    };
    // The thrown item's slot is filled with failure's result, built from its index and the
    // exception's message, and is emitted in its place between the two successes.
    runner.failure = [](std::size_t i, const std::string& message) {
        return std::to_string(i) + ": " + message;
    };
    runner.emit = [&](std::size_t, std::string&& result) { emitted.push_back(result); };
    runner.run();
    EXPECT_EQ(emitted, (std::vector<std::string>{"ok", "1: out of memory", "ok"}));

    // An empty batch runs nothing and returns.
    OrderedRunner<std::string> none;
    // count is left unset, and neither work nor emit may be called.
    none.work = [](std::size_t) -> std::string { throw std::logic_error("called"); };
    none.emit = [](std::size_t, std::string&&) { FAIL(); };
    none.run();
}

// A system that gives fewer threads than asked (a limit on processes, a busy machine) gets the
// batch done on those it gives; one that gives none gets an error, not a run that waits forever.
TEST(OrderedRunner, RunsOnTheThreadsTheSystemGives) {
    for (const unsigned given : {1u, 2u, 0u}) {
        SCOPED_TRACE(given);
        unsigned asked = 0;
        std::vector<int> emitted;
        OrderedRunner<int> runner;
        runner.count = 40;
        runner.jobs = 4;
        // spawn throws once more threads are asked for than given allows. With 1 or 2 threads the
        // run still emits all 40 items in order, ending with 39; with 0, run throws the
        // system_error and emits nothing.
        runner.spawn = [&](std::function<void()> body) {
            if (++asked > given) {
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
            }
            return std::jthread(std::move(body));
        };
        runner.work = [](std::size_t i) { return static_cast<int>(i); };
        runner.failure = [](std::size_t, const std::string&) { return -1; };
        runner.emit = [&](std::size_t, int&& value) { emitted.push_back(value); };
        if (given == 0) {
            EXPECT_THROW(runner.run(), std::system_error);
            EXPECT_TRUE(emitted.empty());
            continue;
        }
        runner.run();
        ASSERT_EQ(emitted.size(), 40u);
        EXPECT_EQ(emitted.back(), 39);
    }
}

} // namespace
} // namespace subrook
