// The records of a folder as the file system gives them. A large folder is
// read ahead on a thread of its own, so that the file system's time and the
// caller's work on the records overlap.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

struct FolderRecord {
    std::string_view name; // the host's bytes
    unsigned char type;    // DT_REG, DT_DIR ... as the folder keeps it; DT_UNKNOWN where it keeps none
};

// Calls each(record) for every entry of the open folder folderFd, "." and
// ".." included, in the file system's order, one call at a time on the
// caller's thread. False, with errno set, when the folder cannot be read to
// its end; an exception from each ends the reading and is passed on.
bool ForEachFolderRecord(int folderFd, const std::function<void(const FolderRecord&)>& each);

} // namespace platform
