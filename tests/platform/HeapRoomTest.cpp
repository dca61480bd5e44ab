#include "platform/HeapRoom.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer brings its own allocator: the heap is left as it was, and
// blocks still come and go.
TEST(HeapRoom, AnotherAllocatorIsLeftAlone)
{
    EXPECT_FALSE(platform::MakeRoomOnHeap());
    void* const block = std::malloc(4 << 20);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, 4 << 20);
    std::free(block);
}
#else

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

bool HugePagesOff()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    const std::string text{std::istreambuf_iterator<char>(setting), {}};
    return text.empty() || text.find("[never]") != std::string::npos;
}

// Writes blocks of a listing's sizes, 8 MiB in all, and one block of 4 MiB,
// and exits with 0 when that took fewer faults than it may: a tenth of its
// small pages where the kernel gives huge pages, and no more than one a
// small page where it does not.
[[noreturn]] void TouchFreshBlocks()
{
    if (!platform::MakeRoomOnHeap()) std::_Exit(2);
    std::vector<void*> blocks;
    blocks.reserve(40000);
    const long before = MinorFaults();
    for (std::size_t i = 0; i < 40000; ++i) {
        const std::size_t size = 64 + (i % 7) * 48;
        blocks.push_back(std::malloc(size));
        std::memset(blocks.back(), 1, size);
    }
    void* const large = std::malloc(4 << 20);
    std::memset(large, 1, 4 << 20);
    const long faults = MinorFaults() - before;
    std::free(large);
    for (void* block : blocks)
        std::free(block);
    const long smallPages = (12 << 20) / 4096;
    std::_Exit(faults < (HugePagesOff() ? smallPages + smallPages / 10 : smallPages / 10) ? 0 : 1);
}

// A large folder's rows and names are thousands of small blocks; each fresh
// small page of them would cost a fault of its own.
TEST(HeapRoom, FreshBlocksCostFewPageFaults)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a process of its own, with a fresh heap
    EXPECT_EXIT(TouchFreshBlocks(), testing::ExitedWithCode(0), "");
}
#endif

} // namespace
