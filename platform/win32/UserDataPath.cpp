#include "platform/win32/UserDataPath.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

std::string UserDataFolder()
{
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
    if (folder.empty() || !gamePath || !*gamePath)
        return {};
    std::string relative(gamePath);
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    // Only paths inside the folder.
    const std::filesystem::path path = std::filesystem::path(relative).lexically_normal();
    if (path.is_absolute() || path.empty() || *path.begin() == "..")
        return {};
    const std::filesystem::path full = std::filesystem::path(folder) / path;
    if (makeFolders) {
        std::error_code error;
        std::filesystem::create_directories(full.parent_path(), error);
        if (error)
            return {};
    }
    return full.string();
}
