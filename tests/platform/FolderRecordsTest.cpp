#include "platform/FolderRecords.h"

#include "TempMachine.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <stdexcept>
#include <string>

using platform::FolderRecord;
using platform::ForEachFolderRecord;

namespace {

// name -> kind, and how often each name came; fails the test on a read error.
std::map<std::string, std::pair<unsigned char, int>> Records(const std::string& folder)
{
    std::map<std::string, std::pair<unsigned char, int>> seen;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_TRUE(ForEachFolderRecord(fd, [&](const FolderRecord& record) {
        auto& [type, count] = seen[std::string(record.name)];
        type = record.type;
        ++count;
    }));
    close(fd);
    return seen;
}

// A name of the given index, of varied length, some not valid UTF-8.
std::string NameOf(int index)
{
    std::string name = std::to_string(index) + std::string(static_cast<std::size_t>(index % 97), 'x');
    if (index % 5 == 0) name += "\xff\xfe";
    return name + ".mp3";
}

} // namespace

// From empty to many times what one read takes, so that a large folder is read
// ahead on its own thread and every buffer of it must arrive, once, in turn.
TEST(FolderRecords, EveryEntryOnceWithItsKind)
{
    for (const int files : {0, 1, 300, 6000}) {
        SCOPED_TRACE(testing::Message() << files << " files");
        const TempMachine machine;
        machine.MakeDir("f");
        machine.MakeDir("f/sub");
        for (int index = 0; index < files; ++index)
            machine.WriteFile("f/" + NameOf(index), "");
        const auto seen = Records(machine.Host("f"));
        ASSERT_EQ(seen.size(), static_cast<std::size_t>(files) + 3); // ".", ".." and sub
        for (int index = 0; index < files; ++index) {
            const auto found = seen.find(NameOf(index));
            ASSERT_NE(found, seen.end()) << NameOf(index);
            EXPECT_EQ(found->second.second, 1);
            EXPECT_EQ(found->second.first, DT_REG);
        }
        EXPECT_EQ(seen.at("sub").first, DT_DIR);
        EXPECT_EQ(seen.at("..").second, 1);
    }
}

TEST(FolderRecords, ANonFolderFailsWithItsError)
{
    const TempMachine machine;
    machine.WriteFile("plain.mp3", "x");
    const int fd = open(machine.Host("plain.mp3").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int calls = 0;
    errno = 0;
    EXPECT_FALSE(ForEachFolderRecord(fd, [&](const FolderRecord&) { ++calls; }));
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_EQ(calls, 0);
    close(fd);
}

// A caller that gives up half-way through a large folder gets its exception,
// and the reading thread ends with it (the test would hang or crash otherwise).
TEST(FolderRecords, AnExceptionFromTheCallerEndsTheReading)
{
    const TempMachine machine;
    machine.MakeDir("f");
    for (int index = 0; index < 6000; ++index)
        machine.WriteFile("f/" + NameOf(index), "");
    for (const int stopAt : {1, 3000}) {
        const int fd = open(machine.Host("f").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        int calls = 0;
        EXPECT_THROW(ForEachFolderRecord(fd,
                                         [&](const FolderRecord&) {
                                             if (++calls == stopAt) throw std::runtime_error("enough");
                                         }),
                     std::runtime_error);
        EXPECT_EQ(calls, stopAt);
        close(fd);
    }
    EXPECT_EQ(Records(machine.Host("f")).size(), 6002u);
}
