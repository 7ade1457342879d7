// The sample writers run the game's own operations, which name files by game
// path from the working folder: the tree's folder is the working folder for
// the life of a scope.
#pragma once

#include <filesystem>
#include <system_error>

class CFolderScope {
public:
    explicit CFolderScope(const char* folder)
    {
        std::error_code error;
        m_previous = std::filesystem::current_path(error);
        std::filesystem::current_path(folder, error);
        m_entered = !error;
    }
    ~CFolderScope()
    {
        std::error_code error;
        std::filesystem::current_path(m_previous, error);
    }
    CFolderScope(const CFolderScope&) = delete;
    CFolderScope& operator=(const CFolderScope&) = delete;
    bool Entered() const { return m_entered; }

private:
    std::filesystem::path m_previous;
    bool m_entered = false;
};
