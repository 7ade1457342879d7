/*
 * Writes link lines for items and charms to one file opened in the constructor. Failures gather in
 * m_ok, which Close reports; with no open file the line methods do nothing and Close returns
 * false.
 */
#include "tools/datawriters/ItemLinkWriter.h"

#include "platform/win32/GamePath.h"

CItemLinkWriter::CItemLinkWriter(const char* path) : m_file(GameFopen(path, "wb")), m_ok(m_file != nullptr)
{
}

CItemLinkWriter::~CItemLinkWriter()
{
    Close();
}

void CItemLinkWriter::Item(const char* prototype, int32_t id)
{
    if (m_file)
        m_ok = std::fprintf(m_file, "set link item \"%s\" handle %d\r\n", prototype, int(id)) > 0 && m_ok;
}

void CItemLinkWriter::Charm(const char* charm, int32_t id)
{
    if (m_file)
        m_ok = std::fprintf(m_file, "set link charm \"%s\" handle %d\r\n", charm, int(id)) > 0 && m_ok;
}

bool CItemLinkWriter::Close()
{
    // Clearing m_file makes a second Close, such as the destructor's, harmless and keeps the first
    // result.
    if (m_file) {
        m_ok = std::fclose(m_file) == 0 && m_ok;
        m_file = nullptr;
    }
    return m_ok;
}
