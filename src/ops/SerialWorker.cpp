/*
 * Runs posted tasks one at a time, in posting order, on one thread that the first Post starts;
 * each task's future reports its end or what it threw. Run pops the shared deque under the mutex,
 * and the destructor's closing flag ends Run only once the queue is empty.
 */
#include "SerialWorker.h"

#include <system_error>
#include <utility>

CSerialWorker::~CSerialWorker()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the lock, so Run cannot test its predicate and then miss this wakeup.
        m_closing = true;
    }
    m_queued.notify_one();
    if (m_thread.joinable()) m_thread.join();
}

std::future<void> CSerialWorker::Post(std::function<void()> task)
{
    std::packaged_task<void()> packaged(std::move(task));
    std::future<void> done = packaged.get_future();
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            packaged(); // no thread to spare: the task runs on the caller's
            return done;
        }
    }
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(packaged));
    }
    m_queued.notify_one();
    return done;
}

void CSerialWorker::Run()
{
    for (;;) {
        std::packaged_task<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_queued.wait(lock, [this] { return m_closing || !m_tasks.empty(); });
            if (m_tasks.empty()) return; // closing, nothing left
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Runs outside the lock so Post can queue meanwhile; a throw goes into the task's future,
        // not out of Run.
        task();
    }
}
