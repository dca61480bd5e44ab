/*
 * Checks what CSerialWorker's Post promises. Tasks run one at a time in posting order on a single
 * thread that is not the caller's. Each task gets a future, and an exception fails only that
 * task's future. Destroying the worker still runs every task left in the queue.
 */
#include "ops/SerialWorker.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(SerialWorker, RunsTasksInTheirOrderOnOneThreadOfItsOwn)
{
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::vector<std::future<void>> done;
    {
        // Declared after the vectors the tasks write to, so the worker ends before they do.
        CSerialWorker worker;
        for (int task = 0; task < 200; ++task)
            done.push_back(worker.Post([&, task] {
                order.push_back(task);
                threads.push_back(std::this_thread::get_id());
            }));
        // Since tasks run in order, the last future being ready means every earlier task is done,
        // and the vectors can be read without a lock.
        done.back().get();
        ASSERT_EQ(order.size(), 200u);
        for (int task = 0; task < 200; ++task)
            EXPECT_EQ(order[static_cast<std::size_t>(task)], task);
        for (const std::thread::id id : threads)
            EXPECT_EQ(id, threads.front());
        EXPECT_NE(threads.front(), std::this_thread::get_id());
    }
}

TEST(SerialWorker, ATaskThatThrowsFailsItsOwnFutureOnly)
{
    CSerialWorker worker;
    bool after = false;
    std::future<void> failing = worker.Post([] { throw std::runtime_error("journal full"); });
    std::future<void> next = worker.Post([&] { after = true; });
    EXPECT_THROW(failing.get(), std::runtime_error);
    next.get();
    EXPECT_TRUE(after);
}

TEST(SerialWorker, EndingRunsTheTasksStillQueued)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    int ran = 0;
    {
        CSerialWorker worker;
        // Blocks the worker's thread on the shared future, so all ten increments are still queued
        // when release is set.
        worker.Post([released] { released.wait(); }); // holds the thread while more are queued
        for (int task = 0; task < 10; ++task)
            worker.Post([&] { ++ran; });
        release.set_value();
    } // the futures were dropped: only the worker's end waits for the tasks
    // All ten ran although no future was waited on, so only the worker's destructor can have run
    // them.
    EXPECT_EQ(ran, 10);
}
