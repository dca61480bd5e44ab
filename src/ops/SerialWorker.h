// One thread that runs the tasks given to it one after another, for work
// that must keep its order but need not hold up the caller (MultiTag's
// journal, a part at a time).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

class CSerialWorker {
public:
    CSerialWorker() = default;
    // Runs the tasks still queued, then ends the thread.
    ~CSerialWorker();
    CSerialWorker(const CSerialWorker&) = delete;
    CSerialWorker& operator=(const CSerialWorker&) = delete;

    // Queues task behind the ones given before; the future tells when it
    // has run and carries what it threw. The thread starts with the first
    // task; where no thread can be had, the task runs here, now.
    std::future<void> Post(std::function<void()> task);

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_queued;
    std::deque<std::packaged_task<void()>> m_tasks;
    bool m_closing = false;
    std::thread m_thread;
};
