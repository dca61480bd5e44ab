/*
 * Splits a backslash system path at its last backslash, or after a drive prefix, into folder and
 * name, and joins the two again; it also joins host paths with a slash. FolderEnd gives the one
 * split point that both split functions use, and JoinSystemPath builds its result through
 * AssignSystemPath.
 */
#include "SystemPathName.h"

namespace platform {

namespace {

constexpr char kSeparator = '\\';
constexpr std::size_t kDriveLength = 2; // "X:"

bool HasDrive(std::string_view systemPath)
{
    // Only position 1 is checked, so any single character before a colon counts as a drive.
    return systemPath.size() >= kDriveLength && systemPath[1] == ':';
}

// Where the folder part ends: at the last backslash, else after "X:", else at 0.
std::size_t FolderEnd(std::string_view systemPath)
{
    const std::size_t slash = systemPath.rfind(kSeparator);
    if (slash != std::string_view::npos) return slash;
    return HasDrive(systemPath) ? kDriveLength : 0;
}

} // namespace

std::string_view FolderOfSystemPath(std::string_view systemPath)
{
    const std::size_t end = FolderEnd(systemPath);
    // "\a.mp3": the folder is the current drive's root, kept as its backslash.
    return systemPath.substr(0, end == 0 && systemPath.starts_with(kSeparator) ? 1 : end);
}

std::string_view NameOfSystemPath(std::string_view systemPath)
{
    const std::size_t end = FolderEnd(systemPath);
    // After "X:" the split point is no separator: "C:a.mp3" gives end 2, so the name starts at
    // index 2, giving "a.mp3".
    const bool atSeparator = end < systemPath.size() && systemPath[end] == kSeparator;
    return systemPath.substr(atSeparator ? end + 1 : end);
}

std::string JoinSystemPath(std::string_view folder, std::string_view name)
{
    std::string path;
    AssignSystemPath(path, folder, name);
    return path;
}

void AssignSystemPath(std::string& path, std::string_view folder, std::string_view name)
{
    path.clear();
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    // An empty folder adds no backslash, so the name stands alone; "C:\" already ends in one.
    if (!path.empty() && path.back() != kSeparator) path += kSeparator;
    path.append(name);
}

std::string JoinHostPath(std::string_view folder, std::string_view name)
{
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    // The root "/" is left out so that the join gives "/a.mp3" and not "//a.mp3"; an empty folder
    // also gives "/name".
    if (folder != "/") path.append(folder);
    path.append(1, '/').append(name);
    return path;
}

} // namespace platform
