// Jobs on worker threads whose results come back on the calling thread in
// the order the jobs were submitted, so that output keeps argument order.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

template <class TResult> class TOrderedJobs {
public:
    using TJob = std::function<TResult()>;
    using THandler = std::function<void(TResult&)>;
    using TIdle = std::function<void()>;

    // onResult gets every result in submission order; onIdle runs every
    // IdlePeriod while the caller waits for the next one. When the system
    // starts fewer threads than workers, the jobs share those it started;
    // when it starts none, the calling thread runs each job as it is submitted.
    TOrderedJobs(unsigned workers, THandler onResult, TIdle onIdle)
        : FOnResult(std::move(onResult)), FOnIdle(std::move(onIdle)),
          FLimit(4 * std::max(workers, 1u)) {
        for (unsigned i = 0; i < std::max(workers, 1u); ++i) {
            try {
                FWorkers.emplace_back([this](std::stop_token stop) { Work(stop); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    // Jobs not yet started are dropped; running ones finish first.
    ~TOrderedJobs() {
        for (std::jthread& worker : FWorkers)
            worker.request_stop();
    }

    TOrderedJobs(const TOrderedJobs&) = delete;
    TOrderedJobs& operator=(const TOrderedJobs&) = delete;

    void Submit(TJob job) {
        std::packaged_task<TResult()> task(std::move(job));
        Enqueue(task.get_future());
        if (FWorkers.empty()) {
            task();
            return;
        }
        {
            std::lock_guard lock(FMutex);
            FQueue.push_back(std::move(task));
        }
        FWake.notify_one();
    }

    // A result that needs no work, handed out in its turn. It waits in the
    // order without a shared state of its own, whose making ready costs a
    // system call: a check may have one for each of many missing files.
    void SubmitResult(TResult result) {
        while (FPending.size() >= MaxPending)
            HandOutFirst();
        FPending.emplace_back(std::in_place_type<TResult>, std::move(result));
    }

    // Waits for every submitted job and hands out its result.
    void Drain() {
        while (!FPending.empty())
            HandOutFirst();
    }

private:
    static constexpr std::chrono::milliseconds IdlePeriod{200};

    // A result to come from a job, or one that needed no work.
    using TPending = std::variant<std::future<TResult>, TResult>;

    // Ready results wait in the order at most this many in all.
    static constexpr std::size_t MaxPending = 1024;

    void Enqueue(std::future<TResult> future) {
        // Bounded, so that a checksum file of a million lines needs little
        // memory; ready results waiting in the order take no job's place.
        while (FRunning >= FLimit || FPending.size() >= MaxPending)
            HandOutFirst();
        FPending.emplace_back(std::move(future));
        ++FRunning;
    }

    // A job's exception comes out here, on the calling thread.
    void HandOutFirst() {
        TPending first = std::move(FPending.front());
        FPending.pop_front();
        if (auto* future = std::get_if<std::future<TResult>>(&first)) {
            --FRunning;
            while (future->wait_for(IdlePeriod) != std::future_status::ready)
                FOnIdle();
            TResult result = future->get();
            FOnResult(result);
        } else {
            FOnResult(std::get<TResult>(first));
        }
    }

    void Work(std::stop_token stop) {
        for (;;) {
            std::packaged_task<TResult()> task;
            {
                std::unique_lock lock(FMutex);
                FWake.wait(lock, stop, [this] { return !FQueue.empty(); });
                if (stop.stop_requested()) return; // the rest is abandoned
                task = std::move(FQueue.front());
                FQueue.pop_front();
            }
            task();
        }
    }

    THandler FOnResult;
    TIdle FOnIdle;
    std::size_t FLimit;       // jobs submitted and not handed out
    std::size_t FRunning = 0; // of those, now
    std::deque<TPending> FPending;
    std::mutex FMutex;
    std::condition_variable_any FWake;
    std::deque<std::packaged_task<TResult()>> FQueue;
    std::vector<std::jthread> FWorkers; // last: joined before the queue goes
};
