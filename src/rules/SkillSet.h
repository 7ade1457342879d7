// The skills of the party: which of the 96 skills are learnt and at which
// level, the skill points left to spend and the state of the skill bar's
// extra buttons. One set exists in a game (`g_SkillSet`); every rule reads
// a skill level through it.
#pragma once

#include "rules/Skill.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TSaveStream;

constexpr int32_t kSkillGroupCount = 12;
constexpr int32_t kHudButtonCount = 4;
// Bounds of what a skill set holds; a file or save beyond them is refused.
constexpr int32_t kMaxSetSkills = 256;
constexpr int32_t kMaxSkillGroups = 64;
constexpr int32_t kMaxSkillRequirements = 64;
// A skill's code is its position + 12 × its group; a position outside the
// group's twelve codes is refused.
constexpr int32_t kSkillCodesPerGroup = 12;
// The hero level rules of a skill ("min level", "level step") beyond this
// either way are refused: within it every level and price sum fits.
constexpr int32_t kMaxSkillLevelRule = 10000;

struct TSkillColumn {
    int32_t x;
    int32_t y;
};

class CSkillSet {
public:
    CSkillSet();
    // Reads the definition file (a missing file leaves the set empty).
    explicit CSkillSet(const char* definitionFile);
    ~CSkillSet();
    CSkillSet(const CSkillSet&) = delete;
    CSkillSet& operator=(const CSkillSet&) = delete;

    CSkill* FindLearntSkill(int32_t id) const;
    CSkill* GetSkill(int32_t id) const;
    CSkill* FindSkillByCode(int32_t code) const;
    // By the name-table name, any letter case.
    CSkill* FindSkillByName(const char* name) const;
    CSkill* GetSkillByName(const char* name) const { return FindSkillByName(name); }

    int ImproveSkill(CSkill* skill);
    void ImproveSkillById(int32_t id);
    void ImproveSkillByName(const char* name);
    void GrantSkill(CSkill* skill);
    void GrantSkillByCode(int32_t code);
    // By the display name of the definition file.
    void GrantSkillByName(const char* displayName);
    void GrantAllUnlocked();
    // An item's skill bonus: +20 a bonus step, -20 when it goes.
    void AdjustSkillByCode(int32_t code, int32_t delta);
    void UseSkillByCode(int32_t code);
    void AddSkillPoints(int32_t n);
    int CanImproveSkill(const CSkill* skill) const;
    void RefreshLockedFlags();
    void NoOp() {}

    // The definition and texts files.
    void ReadDefinitionFile(const char* path);
    // Reads one definition line, prepared; always 1.
    int ParseDefinitionLine(const char* line);
    // The entry index of the new skill, -1 when the set is full or holds the
    // skill already.
    int32_t AddSkillByName(const char* name);
    void ReadSkillTexts(const char* path);
    bool WriteSkillTexts(const char* path) const;

    // The skill bar (SkillBar.cpp).
    void RebuildSkillButtons();
    void ShowArmedSkillButton();
    int BuildSkillBar();
    void SetHudButton(int32_t key, int32_t value);
    void UpdateArmedSkillButton(int32_t value);
    int32_t HideSkillPages();
    void ShowAllSkillPages();
    void ToggleSkillPages();
    void ResetQuickBar();
    void ForgetAllSkills();
    // The action of tool button 8759, 8760 or 8761 on the hero's first item
    // of the tool class: set down and used, used from the inventory, or set
    // down at the hero's height.
    void UseToolButton(int32_t key);

    void Save(TSaveStream& stream) const;
    void Load(TSaveStream& stream);

    int32_t SkillCount() const { return int32_t(m_skills.size()); }
    CSkill* SkillAt(int32_t i) const { return m_skills[size_t(i)].get(); }
    int32_t GroupCount() const { return int32_t(groupLearntCounts.size()); }

    int32_t researchSkill = 0;
    std::vector<int32_t> groupLearntCounts = std::vector<int32_t>(kSkillGroupCount, 0);
    std::vector<TSkillColumn> groupColumns;
    CSkill* currentSkill = nullptr;
    int32_t skillPoints = 0;
    int32_t hudButtonState[kHudButtonCount] = {};
    int32_t armedButtonState = 0;

private:
    // Learns the skill (level 0) or raises it one step, then its level
    // applies and the bar follows.
    void RaiseOneStep(CSkill& skill);
    void Learn(CSkill& skill);
    void CountLearnt(const CSkill& skill, int32_t delta);
    void ShowSkillPointPictures();
    void SetSkillPages(int32_t value);
    void Clear();

    std::vector<std::unique_ptr<CSkill>> m_skills;
};

// The game's skill set; null before a game is loaded.
extern CSkillSet* g_SkillSet;

// Lets the global variables' skill views reach the levels of g_SkillSet.
void InstallSkillLevelSource();
// Lets the item generator find the skills of g_SkillSet by name and code.
void InstallItemSkillSource();
