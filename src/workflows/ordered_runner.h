#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace subrook {

/// Runs `work(i)` for i in [0, count) on `jobs` threads and hands every result to `emit(i, r)`
/// on the calling thread, in index order, whatever order they finish in. At most `window`
/// items are started but not yet emitted, so memory follows the files in flight, not the
/// batch: a slow first file holds back the starting of new ones rather than piling up results.
/// `start(i)` runs as item i is taken, one at a time and in index order, so that what must be
/// decided in input order (an output name) is, however many threads run.
/// `progress(finished, i)` runs on the calling thread each time item i finishes. `work` runs
/// on the worker threads and must not touch what `emit` uses; an exception from it becomes
/// `failure(i, message)`.
template <typename Result> struct OrderedRunner {
    std::size_t count = 0;
    unsigned jobs = 1;
    std::size_t window = 0; ///< 0: four per job
    std::function<Result(std::size_t)> work;
    std::function<Result(std::size_t, const std::string&)> failure;
    std::function<void(std::size_t, Result&&)> emit;
    std::function<void(std::size_t, std::size_t)> progress = [](std::size_t, std::size_t) {};
    std::function<void(std::size_t)> start = [](std::size_t) {};
    /// Starts one worker; the system may refuse (too many threads for the user or the machine).
    std::function<std::jthread(std::function<void()>)> spawn = [](std::function<void()> body) {
        return std::jthread(std::move(body));
    };

    void run() {
        const unsigned threads = static_cast<unsigned>(
            std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(count, 1)));
        const std::size_t limit = window > 0 ? window : std::size_t{threads} * 4;

        std::mutex mutex;
        std::condition_variable changed;
        std::size_t next = 0;    // the next item to start
        std::size_t emitted = 0; // items handed to emit
        std::map<std::size_t, Result> ready;
        std::vector<std::size_t> finishedOrder; // for progress, drained by the caller's thread

        auto worker = [&] {
            for (;;) {
                std::size_t i = 0;
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return next >= count || next < emitted + limit; });
                    if (next >= count) {
                        return;
                    }
                    i = next++;
                    startOne(i);
                }
                Result result = runOne(i);
                {
                    const std::lock_guard lock(mutex);
                    ready.emplace(i, std::move(result));
                    finishedOrder.push_back(i);
                }
                changed.notify_all();
            }
        };

        std::vector<std::jthread> pool;
        pool.reserve(threads);
        for (unsigned t = 0; t < threads; ++t) {
            try {
                pool.push_back(spawn(worker));
            } catch (const std::system_error&) {
                // Fewer workers do the same work, only slower. Leaving here with workers
                // started would wait for them forever: they wait for results to be emitted.
                if (pool.empty()) {
                    throw;
                }
                break;
            }
        }
        std::size_t finished = 0;
        try {
            emitInOrder(mutex, changed, emitted, ready, finishedOrder, finished);
        } catch (...) {
            {
                const std::lock_guard lock(mutex);
                next = count; // the workers finish what they hold and stop
            }
            changed.notify_all();
            throw;
        }
    }

private:
    void emitInOrder(std::mutex& mutex, std::condition_variable& changed, std::size_t& emitted,
                     std::map<std::size_t, Result>& ready, std::vector<std::size_t>& finishedOrder,
                     std::size_t& finished) {
        while (emitted < count) {
            std::vector<std::size_t> newlyFinished;
            Result result;
            bool have = false;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock,
                             [&] { return !finishedOrder.empty() || ready.contains(emitted); });
                newlyFinished.swap(finishedOrder);
                if (const auto it = ready.find(emitted); it != ready.end()) {
                    result = std::move(it->second);
                    ready.erase(it);
                    have = true;
                }
            }
            for (std::size_t i : newlyFinished) {
                progress(++finished, i);
            }
            if (have) {
                emit(emitted, std::move(result));
                {
                    const std::lock_guard lock(mutex);
                    ++emitted;
                }
                changed.notify_all();
            }
        }
    }

    // Under the lock; a failure here is the item's, found again when it runs.
    void startOne(std::size_t i) {
        try {
            start(i);
        } catch (...) {
        }
    }

    Result runOne(std::size_t i) {
        try {
            return work(i);
        } catch (const std::exception& e) {
            return failure(i, e.what());
        } catch (...) {
            return failure(i, "unexpected failure");
        }
    }
};

} // namespace subrook
