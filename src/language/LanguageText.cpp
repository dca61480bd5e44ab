#include "LanguageText.h"

#include "platform/CaseFold.h"
#include "platform/FoldedFolder.h"
#include "platform/Machine.h"
#include "platform/StoredPath.h"
#include "settings/StoredSettings.h"
#include "table/TableFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr char kLanguageExtension[] = ".qzd";

// The system's file names ignore case: where no file has the exact name of
// langPath\name, the one whose name differs only in case stands for it (the
// first in byte order, should the folder hold several).
std::string FileIgnoringCase(const std::string& langPath, const std::string& file)
{
    const std::optional<std::string> hostFile = platform::HostPath(file);
    const std::optional<std::string> hostFolder = platform::HostPath(langPath);
    struct stat info {};
    if (!hostFile || !hostFolder || stat(hostFile->c_str(), &info) == 0) return file;
    std::vector<std::string> names;
    const std::string name = file.substr(langPath.size() + 1);
    if (platform::NamesFoldingTo(*hostFolder, platform::FoldCase(name), names) != 0 || names.empty()) return file;
    return langPath + "\\" + std::ranges::min(names);
}

// The file of language in langPath, as the window reads it.
std::string LanguageFile(const std::string& langPath, const std::string& language)
{
    // The language is a file name too, stored in the old form by earlier versions.
    return FileIgnoringCase(
        langPath, platform::ResolveStoredPath(langPath + "\\" + language + kLanguageExtension, langPath.size() + 1));
}

bool IsHostFolder(const std::optional<std::string>& hostPath)
{
    struct stat info {};
    return hostPath && stat(hostPath->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::string GetText(CTableFile& table, int number)
{
    if (!table.FindFirst("ID=" + std::to_string(number))) return {};
    return table.GetField("Text");
}

bool LoadLanguage(CTableFile& table, std::string& langPath, std::string& language)
{
    const std::optional<settings::LanguageSettings> stored = settings::ReadLanguageSettings();
    if (!stored) return false;
    langPath = stored->langPath;
    language = stored->language;
    const std::string file = LanguageFile(langPath, language);
    language = file.substr(langPath.size() + 1, file.size() - langPath.size() - 1 - std::strlen(kLanguageExtension));
    return table.Load(file);
}

std::optional<std::string> FolderLackingLanguage(const std::string& language)
{
    const std::optional<settings::LanguageSettings> stored = settings::ReadLanguageSettings();
    if (!stored || stored->langPath.empty()) return std::nullopt;
    std::optional<std::string> hostFolder = platform::HostPath(stored->langPath);
    if (!IsHostFolder(hostFolder)) return std::nullopt;
    const std::optional<std::string> hostFile = platform::HostPath(LanguageFile(stored->langPath, language));
    struct stat info {};
    if (hostFile && stat(hostFile->c_str(), &info) == 0 && S_ISREG(info.st_mode)) return std::nullopt;
    return hostFolder;
}
