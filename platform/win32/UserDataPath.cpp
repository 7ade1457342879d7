/*
 * Places a program-written file under the user data folder, in "trees", then a folder standing for
 * the current working folder, then the game path. The result therefore changes when the working
 * folder does. A missing part or failed step gives an empty string, which callers must check.
 */
#include "platform/win32/UserDataPath.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// The folder of the data tree the program runs on (its working folder): the
// tree's own name and a hash of its whole path, so that two trees of one
// name stay apart.
std::string TreeFolder()
{
    std::error_code error;
    std::filesystem::path tree = std::filesystem::weakly_canonical(std::filesystem::current_path(error), error);
    if (error || tree.empty())
        return {};
    const std::string whole = tree.string();
    // The hash ends up in a folder name, so changing its constants or steps would cut the program
    // off from files already stored.
    uint64_t hash = 1469598103934665603ull;
    for (const unsigned char c : whole) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    std::string name = tree.filename().string();
    // The root folder has no last component to take a name from.
    if (name.empty())
        name = "root";
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return name + "-" + hex;
}

} // namespace

std::string UserDataFolder()
{
    // A variable that is set but empty counts as unset, here and below.
    if (const char* own = std::getenv("KEL_USER_DATA"); own && *own)
        return own;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/keltaron";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/keltaron";
    return {};
}

std::string UserDataPath(const char* gamePath, bool makeFolders)
{
    const std::string folder = UserDataFolder();
    const std::string tree = TreeFolder();
    if (folder.empty() || tree.empty() || !gamePath || !*gamePath)
        return {};
    std::string relative(gamePath);
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    // Only paths inside the folder.
    const std::filesystem::path path = std::filesystem::path(relative).lexically_normal();
    // After normalizing, ".." can only remain at the front: "a/../b" becomes "b" and passes,
    // "a/../../b" becomes "../b" and is refused.
    if (path.is_absolute() || path.empty() || *path.begin() == "..")
        return {};
    const std::filesystem::path full = std::filesystem::path(folder) / "trees" / tree / path;
    if (makeFolders) {
        std::error_code error;
        std::filesystem::create_directories(full.parent_path(), error);
        if (error)
            return {};
    }
    return full.string();
}
