/*
 * A writer calls Open, writes through File and ends with Commit or Abandon. A non-empty m_tempPath
 * means that this object has a temporary file to answer for, and Abandon removes it by that name.
 */
#include "core/ReplacementFile.h"
#include "platform/win32/GamePath.h"

#include <cstring>

std::string SiblingPath(const char* path, const char* name)
{
    std::string text = path ? path : "";
    size_t cut = text.find_last_of("\\/");
    if (cut == std::string::npos)
        return name;
    return text.substr(0, cut + 1) + name;
}

bool TReplacementFile::Open(const char* path, const char* tempName)
{
    Abandon();
    if (!path || !*path)
        return false;
    m_path = path;
    m_tempPath = tempName ? SiblingPath(path, tempName) : m_path + ".tmp";
    m_file = GameFopen(m_tempPath.c_str(), "wb");
    if (!m_file) {
        // Nothing was made: whatever stands under that name is not ours.
        m_tempPath.clear();
        return false;
    }
    return true;
}

bool TReplacementFile::Commit()
{
    if (!m_file)
        return false;
    bool ok = std::fflush(m_file) == 0 && !std::ferror(m_file);
    // Buffered bytes may fail to reach the disk as late as the flush or the close, so both results
    // count, and the close runs even after a failed flush.
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    if (ok)
        ok = GameRename(m_tempPath.c_str(), m_path.c_str()) == 0;
    if (!ok)
        GameRemove(m_tempPath.c_str());
    // Cleared so that the destructor's Abandon finds nothing to remove.
    m_tempPath.clear();
    return ok;
}

void TReplacementFile::Abandon()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_tempPath.empty()) {
        GameRemove(m_tempPath.c_str());
        m_tempPath.clear();
    }
}
