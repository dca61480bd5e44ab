#include "FolderRecords.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr std::size_t kBufferBytes = std::size_t{32} * 1024;
// Buffers read ahead and not yet taken: a bound on memory for any folder.
constexpr std::size_t kMostAhead = 8;

// Room for records that the kernel fills: made without clearing it first,
// since a walk over many small folders makes one for each.
struct Buffer {
    std::unique_ptr<char[]> bytes; // kBufferBytes, made at the first read into it
    std::size_t size = 0;          // the bytes of records read
};

// Fills buffer with the next records; size 0 at the end. False with errno
// on an error.
bool ReadRecords(int folderFd, Buffer& buffer)
{
    if (!buffer.bytes) buffer.bytes = std::make_unique_for_overwrite<char[]>(kBufferBytes);
    const long read = syscall(SYS_getdents64, folderFd, buffer.bytes.get(), kBufferBytes);
    if (read < 0) return false;
    buffer.size = static_cast<std::size_t>(read);
    return true;
}

void ForEachIn(const Buffer& buffer, const std::function<void(const FolderRecord&)>& each)
{
    for (std::size_t at = 0; at < buffer.size;) {
        dirent64 record{};
        const std::size_t header = offsetof(dirent64, d_name);
        std::copy_n(buffer.bytes.get() + at, header, reinterpret_cast<char*>(&record));
        const char* name = buffer.bytes.get() + at + header;
        at += record.d_reclen;
        if (record.d_ino == 0) continue; // a deleted entry, as readdir skips it
        each({std::string_view(name), record.d_type});
    }
}

// The folder's further buffers, read on a thread of its own while the
// caller takes the ones read. Ends the thread however the caller ends.
class CReadAhead {
public:
    explicit CReadAhead(int folderFd) : m_thread([this, folderFd] { Read(folderFd); }) {}
    ~CReadAhead()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    CReadAhead(const CReadAhead&) = delete;
    CReadAhead& operator=(const CReadAhead&) = delete;

    // Puts the next buffer read into buffer, giving back the one it held to
    // be read into again; false at the end, error then being 0 or the
    // errno of the read that failed.
    bool Next(Buffer& buffer, int& error)
    {
        std::unique_lock lock(m_mutex);
        if (buffer.bytes) m_spare.push_back(std::move(buffer));
        buffer = {};
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_ended; });
        if (m_ready.empty()) {
            error = m_error;
            return false;
        }
        buffer = std::move(m_ready.front());
        m_ready.pop_front();
        m_changed.notify_all();
        return true;
    }

private:
    void Read(int folderFd)
    {
        for (;;) {
            Buffer buffer;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_stopping || m_ready.size() < kMostAhead; });
                if (m_stopping) return;
                if (!m_spare.empty()) {
                    buffer = std::move(m_spare.back());
                    m_spare.pop_back();
                }
            }
            const bool read = ReadRecords(folderFd, buffer);
            const int error = read ? 0 : errno;
            const bool end = !read || buffer.size == 0;
            {
                const std::lock_guard lock(m_mutex);
                if (!end) m_ready.push_back(std::move(buffer));
                m_ended = end;
                m_error = error;
            }
            m_changed.notify_all();
            if (end) return;
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Buffer> m_ready;
    std::vector<Buffer> m_spare;
    bool m_ended = false;
    bool m_stopping = false;
    int m_error = 0;
    std::thread m_thread; // last: it starts once the rest is made
};

} // namespace

bool ForEachFolderRecord(int folderFd, const std::function<void(const FolderRecord&)>& each)
{
    Buffer buffer;
    if (!ReadRecords(folderFd, buffer)) return false;
    // A first read that fills the buffer well tells of a large folder.
    if (buffer.size > kBufferBytes / 2) {
        std::optional<CReadAhead> ahead;
        try {
            ahead.emplace(folderFd);
        } catch (const std::system_error&) {
            // no thread to spare: the rest is read below, in turn
        }
        if (ahead) {
            int error = 0;
            do
                ForEachIn(buffer, each);
            while (ahead->Next(buffer, error));
            errno = error;
            return error == 0;
        }
    }
    while (buffer.size > 0) {
        ForEachIn(buffer, each);
        if (!ReadRecords(folderFd, buffer)) return false;
    }
    return true;
}

} // namespace platform
