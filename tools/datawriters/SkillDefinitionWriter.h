// Writes a skill definition file ("dat\skills.dat") in the lines the skill
// set reads: "new skill", "icons", "name", "general description",
// "grouping", "passive", "cost", "description level", "requires",
// "min level" and "level step".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct TSkillDefinition {
    const char* skill;
    std::string name;
    std::string general;
    std::vector<std::string> levels;
    int32_t group = 0;
    int32_t position = 0;
    int32_t icons[5] = {-1, -1, -1, -1, 0};
    int32_t minLevel = 1;
    int32_t levelStep = 1;
    bool passive = false;
    std::vector<std::pair<const char*, int32_t>> requirements;
};

class CSkillDefinitionWriter {
public:
    // Creates (or empties) the file at the game path.
    explicit CSkillDefinitionWriter(const char* path);
    ~CSkillDefinitionWriter();
    CSkillDefinitionWriter(const CSkillDefinitionWriter&) = delete;
    CSkillDefinitionWriter& operator=(const CSkillDefinitionWriter&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    void Comment(const char* text);
    // Texts are written escaped and quoted.
    void Skill(const TSkillDefinition& skill);
    // False when any line could not be written.
    bool Close();

private:
    void Line(const std::string& line);

    FILE* m_file;
    bool m_ok;
};
