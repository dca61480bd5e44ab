#include "HeapRoom.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kReserve = 64 << 20;             // the heap grows by this much once
constexpr int kUsualPad = 128 << 10;           // and by this much beyond a growth later, as by default
constexpr int kLargestFromHeap = 32 << 20;     // larger blocks get a mapping of their own (the C library's most)
constexpr int kKeptFree = 1 << 30;             // freed memory up to this stays in the heap
constexpr std::uintptr_t kHugePage = 2 << 20;  // the kernel's huge page on x86-64 and arm64
constexpr std::size_t kProbe = 1 << 20;        // larger than any free block of a fresh heap

std::uintptr_t RoundUp(std::uintptr_t value, std::uintptr_t step)
{
    return (value + step - 1) / step * step;
}

// Where the heap's free end begins once it has grown: the address of a
// block cut from it, given back at once. Null where the heap did not grow
// (another allocator, as under a sanitizer).
char* GrowHeap()
{
    const auto* const before = static_cast<const char*>(sbrk(0));
    void* volatile probe = std::malloc(kProbe); // volatile: the compiler keeps the pair
    auto* const start = static_cast<char*>(probe);
    std::free(probe);
    const auto* const after = static_cast<const char*>(sbrk(0));
    return std::less<>()(before, after) ? start : nullptr;
}

} // namespace

bool MakeRoomOnHeap()
{
    if (mallopt(M_MMAP_THRESHOLD, kLargestFromHeap) == 0 || mallopt(M_TRIM_THRESHOLD, kKeptFree) == 0 ||
        mallopt(M_TOP_PAD, kReserve) == 0 || mallopt(M_ARENA_MAX, 1) == 0)
        return false;
    char* const start = GrowHeap();
    // Later growth asks for no more than usual, which a limit on the
    // process's data may allow where another reserve would not fit.
    mallopt(M_TOP_PAD, kUsualPad);
    if (start == nullptr) return false;
    // A huge page fills an aligned stretch that no small page of it has been
    // touched in: the blocks from here on begin at such a stretch past the
    // probe's end, which the allocator wrote, and the filler before it is
    // never written past its header. It stays, as the heap's own.
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    char* const boundary = start + (RoundUp(address + kProbe + page, kHugePage) - address);
    static void* const filler = std::malloc(static_cast<std::size_t>(boundary - start) - 2 * sizeof(std::size_t));
    auto* const end = static_cast<char*>(sbrk(0));
    return filler != nullptr && std::less<>()(boundary, end) &&
           madvise(boundary, static_cast<std::size_t>(end - boundary), MADV_HUGEPAGE) == 0;
}

} // namespace platform
