#include "ops/WorkerPool.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

// One pool serves round after round, as MultiTag's parts use it: each round
// calls every index once, on workers below jobs, and ends only when all its
// calls have.
TEST(WorkerPool, EveryRoundCallsEachIndexOnceOnAWorkerBelowJobs)
{
    for (const unsigned jobs : {1u, 4u}) {
        CWorkerPool pool(jobs);
        for (const std::size_t count :
             {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{3000}, std::size_t{2}, std::size_t{3000}}) {
            SCOPED_TRACE(testing::Message() << jobs << " jobs, " << count << " items");
            std::vector<std::atomic<int>> calls(count);
            std::atomic<bool> workerInRange{true};
            pool.ForEach(count, [&](std::size_t index, unsigned worker) {
                ++calls[index];
                if (worker >= jobs) workerInRange = false;
            });
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ(calls[i], 1) << "index " << i;
            EXPECT_TRUE(workerInRange);
        }
    }
}

// Threads are started once: the system's thread ids (never handed out again
// soon, unlike a finished thread's handle) of later rounds are the first's.
TEST(WorkerPool, ARoundKeepsItsThreadsForTheNext)
{
    constexpr unsigned kJobs = 3;
    CWorkerPool pool(kJobs);
    std::mutex mutex;
    std::set<pid_t> first, later;
    // Each of the first round's calls waits until every thread has one.
    pool.ForEach(kJobs, [&](std::size_t, unsigned) {
        {
            const std::lock_guard lock(mutex);
            first.insert(gettid());
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                const std::lock_guard lock(mutex);
                if (first.size() == kJobs) return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    ASSERT_EQ(first.size(), kJobs);
    for (int round = 0; round < 5; ++round)
        pool.ForEach(100, [&](std::size_t, unsigned) {
            const std::lock_guard lock(mutex);
            later.insert(gettid());
        });
    for (const pid_t id : later)
        EXPECT_EQ(first.count(id), 1u) << "thread " << id << " started for a later round";
}

TEST(WorkerPool, AThrowReachesTheCallerAndThePoolGoesOn)
{
    CWorkerPool pool(4);
    EXPECT_THROW(pool.ForEach(1000,
                              [](std::size_t index, unsigned) {
                                  if (index == 10) throw std::runtime_error("disk gone");
                              }),
                 std::runtime_error);
    std::atomic<std::size_t> calls{0};
    pool.ForEach(1000, [&](std::size_t, unsigned) { ++calls; });
    EXPECT_EQ(calls, 1000u);
}
