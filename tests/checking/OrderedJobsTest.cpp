// Jobs and ready results come back in the order they were handed in, however
// long each job takes and however many ready results wait behind one.
#include "OrderedJobs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(OrderedJobsTest, JobsAndReadyResultsComeBackInTheirOrder) {
    for (const unsigned workers : {0u, 1u, 2u}) {
        SCOPED_TRACE(workers);
        std::vector<int> handedOut;
        TOrderedJobs<int> jobs(
            workers, [&](int& result) { handedOut.push_back(result); }, [] {});
        std::vector<int> expected;
        int next = 0;
        auto submitJob = [&](std::chrono::milliseconds takes) {
            jobs.Submit([value = next, takes] {
                std::this_thread::sleep_for(takes);
                return value;
            });
            expected.push_back(next++);
        };
        submitJob(std::chrono::milliseconds(20)); // many ready results wait behind it
        for (int i = 0; i < 3000; ++i) {
            if (i % 500 == 0) submitJob(std::chrono::milliseconds(1));
            jobs.SubmitResult(next);
            expected.push_back(next++);
        }
        jobs.Drain();
        EXPECT_EQ(handedOut, expected);
    }
}

TEST(OrderedJobsTest, AJobsExceptionComesOutInItsTurn) {
    std::vector<int> handedOut;
    TOrderedJobs<int> jobs(
        2, [&](int& result) { handedOut.push_back(result); }, [] {});
    jobs.SubmitResult(1);
    jobs.Submit([]() -> int { throw std::runtime_error("job failed"); });
    jobs.SubmitResult(3);
    EXPECT_THROW(jobs.Drain(), std::runtime_error);
    EXPECT_EQ(handedOut, std::vector<int>{1});
    jobs.Drain();
    EXPECT_EQ(handedOut, (std::vector<int>{1, 3}));
}

} // namespace
