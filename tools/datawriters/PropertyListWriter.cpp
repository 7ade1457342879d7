/*
 * Writes property-list lines to a file that is emptied or extended at opening. Each method adds
 * whole lines and folds its outcome into m_ok, so one failure anywhere makes Close return false.
 * If the file did not open, the methods write nothing.
 */
#include "tools/datawriters/PropertyListWriter.h"

#include "platform/win32/GamePath.h"

CPropertyListWriter::CPropertyListWriter(const char* path, bool append)
    : m_file(GameFopen(path, append ? "ab" : "wb")), m_ok(m_file != nullptr)
{
}

CPropertyListWriter::~CPropertyListWriter()
{
    Close();
}

void CPropertyListWriter::Comment(const char* text)
{
    if (m_file)
        m_ok = std::fprintf(m_file, "// %s\r\n", text) > 0 && m_ok;
}

void CPropertyListWriter::List(const char* name, const std::vector<int32_t>& values)
{
    if (!m_file)
        return;
    // The write stands left of &&, so later lines are still attempted after a failure while m_ok
    // stays false.
    m_ok = std::fprintf(m_file, "list %s\r\n", name) > 0 && m_ok;
    for (int32_t value : values)
        m_ok = std::fprintf(m_file, "entry %d\r\n", value) > 0 && m_ok;
}

void CPropertyListWriter::SkillList(const char* name, const std::array<int32_t, 5>& bands,
                                    const std::vector<int32_t>& more)
{
    if (!m_file)
        return;
    m_ok = std::fprintf(m_file, "skilllist %s list %d,%d,%d,%d,%d\r\n", name, bands[0], bands[1], bands[2], bands[3],
                        bands[4]) > 0 &&
           m_ok;
    // These entries belong to the skill list only by following its line, so nothing may be written
    // in between.
    for (int32_t value : more)
        m_ok = std::fprintf(m_file, "entry %d\r\n", value) > 0 && m_ok;
}

void CPropertyListWriter::Include(const char* path)
{
    if (m_file)
        m_ok = std::fprintf(m_file, "include %s\r\n", path) > 0 && m_ok;
}

bool CPropertyListWriter::Close()
{
    if (m_file) {
        m_ok = std::fclose(m_file) == 0 && m_ok;
        m_file = nullptr;
    }
    return m_ok;
}
