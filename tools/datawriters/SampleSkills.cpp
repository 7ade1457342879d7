/*
 * Defines the sample's skills in code and writes them as a definition file and a text file.
 * SampleSkillDefinitions builds the list once; WriteSampleSkillsOf writes the definitions of any
 * list and then makes the texts from the file just written, so the two agree.
 */
#include "tools/datawriters/SampleSkills.h"

#include "tools/datawriters/SampleLayouts.h"
#include "rules/SkillSet.h"

#include <cstdio>
#include <filesystem>

namespace {

TSkillDefinition Sample(const char* skill, const char* name, int32_t group, int32_t position, int32_t picture)
{
    TSkillDefinition s;
    s.skill = skill;
    s.name = name;
    char text[128];
    // A text past 127 characters is cut, so names have to be short.
    std::snprintf(text, sizeof text, "The %s skill of the sample.", name);
    s.general = text;
    for (int n = 1; n <= 5; ++n) {
        std::snprintf(text, sizeof text, "%s at step %d", name, n);
        s.levels.push_back(text);
    }
    s.group = group;
    s.position = position;
    // The GUI list's panels: the button's four looks.
    s.icons[0] = picture;
    s.icons[1] = picture + 1;
    s.icons[2] = picture;
    s.icons[3] = picture + 1;
    s.icons[4] = kSampleGuiList;
    return s;
}

} // namespace

const std::vector<TSkillDefinition>& SampleSkillDefinitions()
{
    // The list is built on the first call and lives until the program ends, so the reference stays
    // valid. Each list.back() line changes the skill pushed just above it and must move with it.
    static const std::vector<TSkillDefinition> skills = [] {
        std::vector<TSkillDefinition> list;
        list.push_back(Sample("Sword", "Sword", 0, 0, kGuiAssignNormal));
        list.back().passive = true;
        list.push_back(Sample("IncreasedDamage", "Increased damage", 0, 1, kGuiClearNormal));
        list.back().passive = true;
        list.push_back(Sample("Bow", "Bow", 1, 0, kGuiAssignNormal));
        list.back().passive = true;
        list.push_back(Sample("Rangersight", "Ranger sight", 1, 1, kGuiClearNormal));
        // The requirement names the skill by its key, the first argument of Sample, not by its
        // display name.
        list.back().requirements.push_back({"Bow", 0});
        list.push_back(Sample("MonsterIdentification", "Monster lore", 2, 0, kGuiAssignNormal));
        list.back().passive = true;
        list.push_back(Sample("Healing", "Healing", 3, 0, kGuiClearNormal));
        list.back().minLevel = 2;
        list.back().levelStep = 2;
        // The hero's spell: learnt with a skill point, armed on the skill bar.
        list.push_back(Sample("Bless", "Blessing", 3, 1, kGuiAssignNormal));
        return list;
    }();
    return skills;
}

bool WriteSampleSkills(const char* folder)
{
    return WriteSampleSkillsOf(folder, SampleSkillDefinitions());
}

bool WriteSampleSkillsOf(const char* folder, const std::vector<TSkillDefinition>& skills)
{
    const std::filesystem::path root(folder);
    // Without an error code argument these calls throw when a folder cannot be made, rather than
    // returning false.
    std::filesystem::create_directories(root / "dat");
    std::filesystem::create_directories(root / "localizations");
    const std::string definitions = (root / "dat" / "skills.dat").string();
    CSkillDefinitionWriter writer(definitions.c_str());
    writer.Comment("The sample's skills");
    for (const TSkillDefinition& skill : skills)
        writer.Skill(skill);
    // The file has to be closed before CSkillSet is given its path below, as it is complete only
    // then.
    if (!writer.Close())
        return false;
    // The texts of the default language, written by the game's own writer.
    CSkillSet set(definitions.c_str());
    return set.WriteSkillTexts((root / "localizations" / "skills.txt").string().c_str());
}
