// One of the 96 skills of the game: its texts and pictures from the skill
// definition file, its level (0 to 99 in steps of 20), whether the party has
// learnt it, and what using it and changing its level do. The classes of
// the catalogue derive from it (SkillCatalogue.h).
#pragma once

#include "objects/ItemDescription.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

class TSaveStream;
struct KelSoundInstance;

constexpr int32_t kSkillCount = 96;
// The saved record of the base fields, before the texts.
constexpr int32_t kSkillRecordSize = 116;
constexpr int32_t kSkillDescriptionCount = 6;
constexpr int32_t kSkillMaxLevel = 99;
constexpr int32_t kSkillLevelStep = 20;
// The button keys of the skill bar: a skill's is 8502 + its code.
constexpr int32_t kSkillButtonKeyBase = 8502;
// Pictures of the empty armed-skill slot.
constexpr int32_t kArmedSlotPictures[4] = {915, 916, 917, 918};
constexpr int32_t kArmedSlot = 5;
constexpr int32_t kSkillPointSlot = 9;

// A skill another skill requires, at a level.
struct TSkillRequirement {
    int32_t skill;
    int32_t level;
};
static_assert(sizeof(TSkillRequirement) == 8);

// The name-table name of a skill id (1 to 96), or null.
const char* SkillTableName(int32_t id);
// The id of a name-table name (any letter case), 0 when it is none.
int32_t SkillIdOfName(const char* name);

// Formats a text-table format with the arguments: a % that starts no
// conversion of its own prints as text.
std::string FormatSkillText(const char* format, std::initializer_list<TTextArg> args);
// Lines of the skill files: the texts file's are at most 4096 characters.
constexpr size_t kSkillTextLineSize = 4098;
// Reads a line without its line end (a newline, or carriage return and
// newline); a last line without one keeps all its characters. Longer lines
// are cut and the rest skipped. False at the end of the file.
bool ReadSkillLine(FILE* file, char* line, size_t size);
// A text of the game's text group 10000.
const char* SkillText(int32_t id);

class CSkill {
public:
    CSkill();
    virtual ~CSkill();
    CSkill(const CSkill&) = delete;
    CSkill& operator=(const CSkill&) = delete;

    virtual void Use() {}
    virtual void ApplyLevel() {}
    virtual int CanArm() { return passive == 0 ? 1 : 0; }
    virtual void ChangeLevel(int32_t delta);
    // The base record, the texts and the requirements; derived classes add
    // their fields after it.
    virtual void Save(TSaveStream& stream) const;
    virtual void Load(TSaveStream& stream);
    // The skill was forgotten: what its level lent elsewhere goes back.
    virtual void Forgotten() {}

    int32_t ManaCost(int32_t atLevel) const;
    int32_t ComputeLevelPrice() const;
    // Arms spell type `type` (0 to 95) on the hero for the next click.
    void ArmSpellType(int32_t type);
    // Makes the skill the hero's armed skill; 0 when it cannot be armed.
    int Arm();
    // The tooltip texts: kind 0 the name, 1 the short and 2 the full
    // description; any other kind is empty.
    std::string GetDescription(int kind) const;
    // The skill's button on the skill bar.
    void RefreshIcon();
    void RemoveIcon();
    void SetIconPosition(int32_t x, int32_t y);
    void PlaySound(int32_t x, int32_t y, int32_t z, int32_t variant);
    // The seven lines of the skill texts file; false when no line was left.
    bool ReadTexts(FILE* file);
    bool WriteTexts(FILE* file) const;
    // Appends a requirement of a name-table skill; unknown names are
    // ignored. The new count.
    int32_t AddRequirement(const char* skillName, int32_t requiredLevel);

    // Training: nothing in the game calls these.
    int IsTrainable() const { return 1; }
    int32_t GetTrainingState() const { return trainingState; }
    void ResetTraining() { trainingState = trainingProgress = 0; }
    void UpdateTraining();
    void ClearTrainingState() { trainingState = 0; }
    void SetLevel(int32_t n);
    void RaiseLevel(int32_t n) { SetLevel(level + n); }
    void LowerLevel(int32_t n) { SetLevel(level - n); }

    int32_t Step() const { return level / kSkillLevelStep; }
    int32_t ButtonKey() const { return kSkillButtonKeyBase + code; }
    // The name-table name, or null for a skill outside the table.
    const char* TableName() const { return SkillTableName(id); }
    int32_t RequirementCount() const { return int32_t(requirements.size()); }

    std::string name;
    std::string descriptions[kSkillDescriptionCount];
    int32_t level = 0;
    int32_t position = 0;
    int32_t group = 0;
    int32_t code = 0;
    int32_t id = 0;
    int32_t learnt = 0;
    int32_t locked = 1;
    int32_t index = -1;
    KelSoundInstance* sound = nullptr;
    int32_t passive = 0;
    int32_t cost = 0;
    int32_t trainingProgress = 0;
    int32_t trainingState = 0;
    int32_t icon1 = -1;
    int32_t icon3 = -1;
    int32_t icon2 = -1;
    int32_t icon4 = -1;
    int32_t iconFrames = 0;
    std::vector<TSkillRequirement> requirements;
    int32_t minLevel = 1;
    int32_t levelStep = 1;

protected:
    // Makes the skill's sound instance of key (7, n, 0) once.
    void MakeSound(int32_t soundNumber);
    // The hero's armed skill is cleared when it is this skill.
    void DisarmIfArmed();
};
