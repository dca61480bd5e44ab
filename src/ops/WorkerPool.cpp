/*
 * Runs count items of one function across the caller's thread and helper threads, which start on
 * the first round with more than one item. ForEach publishes the work, the count and a new round
 * number under m_mutex, wakes the helpers and drains items itself as worker 0. Each thread takes
 * indices from the atomic m_next, so no index goes out twice. The last helper to finish wakes
 * ForEach, which then rethrows the first stored exception.
 */
#include "WorkerPool.h"

#include <algorithm>
#include <system_error>
#include <utility>

CWorkerPool::CWorkerPool(unsigned jobs) : m_jobs(std::max(jobs, 1u))
{
}

CWorkerPool::~CWorkerPool()
{
    {
        const std::scoped_lock lock(m_mutex);
        m_closing = true;
    }
    m_roundBegun.notify_all();
    for (std::thread& helper : m_helpers)
        helper.join();
}

void CWorkerPool::ForEach(std::size_t count, const std::function<void(std::size_t, unsigned)>& work)
{
    if (count == 0) return;
    if (count > 1 && m_helpers.empty()) StartHelpers();
    {
        const std::scoped_lock lock(m_mutex);
        m_work = &work;
        m_count = count;
        m_next.store(0, std::memory_order_relaxed);
        // Only helpers are counted, because the caller's own Drain has already ended before it
        // waits.
        m_busy = static_cast<unsigned>(m_helpers.size());
        ++m_round;
    }
    if (!m_helpers.empty()) m_roundBegun.notify_all();
    Drain(0);
    std::exception_ptr error;
    {
        std::unique_lock lock(m_mutex);
        // Waiting for every helper keeps m_work, which points at the caller's argument, from being
        // used after ForEach returns.
        m_roundEnded.wait(lock, [this] { return m_busy == 0; });
        m_work = nullptr;
        const std::scoped_lock errorLock(m_errorMutex);
        error = std::exchange(m_error, nullptr);
    }
    if (error) std::rethrow_exception(error);
}

void CWorkerPool::StartHelpers()
{
    for (unsigned worker = 1; worker < m_jobs; ++worker) {
        try {
            m_helpers.emplace_back([this, worker] { Serve(worker); });
        } catch (const std::system_error&) {
            return; // the system has no more threads to give; the ones started do the work
        }
    }
}

void CWorkerPool::Serve(unsigned worker)
{
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // Each helper runs a given round number once, so a wake without a new round sends it
            // back to sleep.
            m_roundBegun.wait(lock, [&] { return m_closing || m_round != seen; });
            if (m_closing) return;
            seen = m_round;
        }
        Drain(worker);
        bool last = false;
        {
            const std::scoped_lock lock(m_mutex);
            last = --m_busy == 0;
        }
        if (last) m_roundEnded.notify_one();
    }
}

void CWorkerPool::Drain(unsigned worker)
{
    for (;;) {
        const std::size_t index = m_next.fetch_add(1, std::memory_order_relaxed);
        if (index >= m_count) return;
        try {
            (*m_work)(index, worker);
        } catch (...) {
            Fail();
            return;
        }
    }
}

void CWorkerPool::Fail()
{
    const std::scoped_lock lock(m_errorMutex);
    if (!m_error) m_error = std::current_exception();
    m_next.store(m_count, std::memory_order_relaxed); // the others stop taking items
}
