/*
 * Turns skill definitions into lines of a text file. The constructor opens the file, Skill and
 * Comment build lines that all go through Line, and Close reports the result. A failed write is
 * remembered in m_ok, so callers can write everything and check once at the end.
 */
#include "tools/datawriters/SkillDefinitionWriter.h"

#include "core/TextUtils.h"
#include "platform/win32/GamePath.h"

#include <vector>

namespace {

std::string Quoted(const std::string& text)
{
    // Leaves room for every character to double plus the terminator, since the text is escaped in
    // place: 3 characters get 7 bytes.
    std::vector<char> escaped(text.size() * 2 + 1);
    std::snprintf(escaped.data(), escaped.size(), "%s", text.c_str());
    EscapeText(escaped.data(), escaped.size());
    std::string quoted(1, '"');
    quoted.append(escaped.data());
    quoted.push_back('"');
    return quoted;
}

} // namespace

// m_ok is set from m_file, so m_file must stay declared before it.
CSkillDefinitionWriter::CSkillDefinitionWriter(const char* path) : m_file(GameFopen(path, "wt")), m_ok(m_file)
{
}

CSkillDefinitionWriter::~CSkillDefinitionWriter()
{
    // Does nothing after an explicit Close; otherwise the result is lost here.
    Close();
}

void CSkillDefinitionWriter::Line(const std::string& line)
{
    if (m_file && std::fprintf(m_file, "%s\n", line.c_str()) < 0)
        m_ok = false;
}

void CSkillDefinitionWriter::Comment(const char* text)
{
    Line(std::string("{ ") + text + " }");
}

void CSkillDefinitionWriter::Skill(const TSkillDefinition& s)
{
    char line[256];
    std::snprintf(line, sizeof line, "new skill %s", s.skill);
    Line(line);
    std::snprintf(line, sizeof line, "icons %d,%d,%d,%d,%d", s.icons[0], s.icons[1], s.icons[2], s.icons[3],
                  s.icons[4]);
    Line(line);
    // Quoted texts bypass the 256-byte buffer, which would cut long ones.
    Line(std::string("name ").append(Quoted(s.name)));
    Line(std::string("general description ").append(Quoted(s.general)));
    std::snprintf(line, sizeof line, "grouping %d,%d", s.group, s.position);
    Line(line);
    if (s.passive)
        Line("passive");
    for (size_t n = 0; n < s.levels.size(); ++n) {
        // Levels count from 1 in the file: levels[0] becomes "description level 1".
        std::snprintf(line, sizeof line, "description level %d ", int(n + 1));
        Line(std::string(line).append(Quoted(s.levels[n])));
    }
    for (const auto& [skill, level] : s.requirements) {
        std::snprintf(line, sizeof line, "requires %s at level %d", skill, level);
        Line(line);
    }
    std::snprintf(line, sizeof line, "min level %d", s.minLevel);
    Line(line);
    std::snprintf(line, sizeof line, "level step %d", s.levelStep);
    Line(line);
}

bool CSkillDefinitionWriter::Close()
{
    // Also reached on a second Close, which returns false even if the first succeeded.
    if (!m_file)
        return false;
    // fclose comes first so that it runs even when m_ok is already false; it flushes buffered
    // lines and can fail itself.
    m_ok = std::fclose(m_file) == 0 && m_ok;
    m_file = nullptr;
    return m_ok;
}
