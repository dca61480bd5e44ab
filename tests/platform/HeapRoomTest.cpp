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

// Writes blocks of a listing's sizes, 8 MiB in all, and one block of 4 MiB;
// exits with 0 when that took fewer faults than a tenth of its small pages.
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
    std::_Exit(faults < (12 << 20) / 4096 / 10 ? 0 : 1);
}

// A large folder's rows and names are thousands of small blocks; each fresh
// small page of them would cost a fault of its own.
TEST(HeapRoom, FreshBlocksCostFewPageFaults)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer brings its own allocator";
#endif
    if (HugePagesOff()) GTEST_SKIP() << "this kernel gives no huge pages";
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a process of its own, with a fresh heap
    EXPECT_EXIT(TouchFreshBlocks(), testing::ExitedWithCode(0), "");
}

} // namespace
