// Threads kept for a run of parallel rounds, so that work handed over in
// many short rounds (MultiTag's parts) starts its threads once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CWorkerPool {
public:
    // jobs threads in all, the caller's among them; the others start with
    // the first round that has work for them.
    explicit CWorkerPool(unsigned jobs);
    // Ends the threads; no round may be running.
    ~CWorkerPool();
    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;

    // As ForEachInParallel: calls work(index, worker) once for every index
    // below count on the pool's threads and the caller's, worker below
    // jobs; returns when every call has ended and rethrows the first
    // exception a call threw, after the others stopped taking items.
    void ForEach(std::size_t count, const std::function<void(std::size_t, unsigned)>& work);

private:
    void StartHelpers();
    void Serve(unsigned worker);
    void Drain(unsigned worker);
    void Fail(); // with the current exception: the first one is kept, and the items stop

    const unsigned m_jobs;
    std::mutex m_mutex;
    std::condition_variable m_roundBegun;
    std::condition_variable m_roundEnded;
    std::uint64_t m_round = 0; // rounds begun
    unsigned m_busy = 0;       // helpers not yet done with the round
    bool m_closing = false;
    const std::function<void(std::size_t, unsigned)>* m_work = nullptr;
    std::size_t m_count = 0;
    std::atomic<std::size_t> m_next{0};
    std::mutex m_errorMutex;
    std::exception_ptr m_error;
    std::vector<std::thread> m_helpers; // last: started once the rest is set up
};
