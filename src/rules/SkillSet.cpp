/*
 * Keeps the list of skills, raises and lowers their levels, and saves and restores them. Improving
 * costs a skill point and granting is free, but both end in the same one-step raise, which applies
 * the level, refreshes the icon and rebuilds the buttons. Item bonuses take a path of their own,
 * since they may teach a skill, change it by several steps or take it away again. The learnt count
 * of each group has to follow every such change made here. The item generator and the global
 * variables reach the current set through small functions installed at the end.
 */
#include "rules/SkillSet.h"
#include "core/ByteOrder.h"
#include "core/GameClock.h"
#include "core/GlobalVars.h"
#include "core/SaveStream.h"
#include "rules/SkillBar.h"
#include "rules/SkillCatalogue.h"
#include "rules/SkillHooks.h"
#include "rules/Statistics.h"
#include "rules/ThiefSkills.h"
#include "world/ObjectSeams.h"

#include <strings.h>

#include <algorithm>

CSkillSet* g_SkillSet = nullptr;

namespace {

constexpr int32_t kPointsLeftPictures[4] = {307, 308, 309, -1};
constexpr int32_t kNoPointsPictures[4] = {221, 222, 223, -1};
constexpr int32_t kSkillPointFrames = 8;
constexpr int32_t kLearnText = 193;
constexpr int32_t kPoisonousbodyId = 45;

// Hands out the address of the level itself, not a copy. It lasts only as long as the entry:
// Clear, and with it Load, destroys the skills.
int32_t* GlobalSkillLevel(const char* name)
{
    CSkill* skill = g_SkillSet ? g_SkillSet->FindSkillByName(name) : nullptr;
    return skill ? &skill->level : nullptr;
}

// When it returns false the output is left untouched.
bool ItemSkill(const CSkill* skill, TItemSkill* out)
{
    if (!skill)
        return false;
    *out = {skill->code, skill->minLevel, skill->levelStep};
    return true;
}

bool ItemSkillByName(const char* name, TItemSkill* out)
{
    return ItemSkill(g_SkillSet ? g_SkillSet->FindSkillByName(name) : nullptr, out);
}

bool ItemSkillByCode(int32_t code, TItemSkill* out)
{
    return ItemSkill(g_SkillSet ? g_SkillSet->FindSkillByCode(code) : nullptr, out);
}

void PutSetInt(TSaveStream& stream, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    stream.Write(bytes, sizeof bytes);
}

// Counterpart of PutSetInt: four little-endian bytes. The stream is asked for them before the
// read, with the name of the value wanted.
int32_t GetSetInt(TSaveStream& stream, const char* what)
{
    uint8_t bytes[4];
    stream.RequireBytes(sizeof bytes, what);
    stream.Read(bytes, sizeof bytes);
    return GetLE32(bytes);
}

} // namespace

CSkillSet::CSkillSet() = default;

CSkillSet::CSkillSet(const char* definitionFile)
{
    ReadDefinitionFile(definitionFile);
    skillPoints = 0;
    std::fill(std::begin(hudButtonState), std::end(hudButtonState), 0);
    armedButtonState = 0;
}

CSkillSet::~CSkillSet()
{
    // The global may already point to another set, which must survive the end of this one.
    if (g_SkillSet == this)
        g_SkillSet = nullptr;
}

// Null means either that the set lacks the skill or that it is not learnt yet.
CSkill* CSkillSet::FindLearntSkill(int32_t id) const
{
    CSkill* skill = GetSkill(id);
    return skill && skill->learnt ? skill : nullptr;
}

CSkill* CSkillSet::GetSkill(int32_t id) const
{
    // Ids start at 1. The id 0, which stands for an unknown name, therefore finds nothing even
    // when the set holds such an entry.
    if (id < 1 || id > kSkillCount)
        return nullptr;
    for (const auto& skill : m_skills)
        if (skill->id == id)
            return skill.get();
    return nullptr;
}

// Gives the first match only; codes are not checked for duplicates, and GrantSkillByCode raises
// each skill that carries the code.
CSkill* CSkillSet::FindSkillByCode(int32_t code) const
{
    for (const auto& skill : m_skills)
        if (skill->code == code)
            return skill.get();
    return nullptr;
}

CSkill* CSkillSet::FindSkillByName(const char* name) const
{
    const int32_t id = SkillIdOfName(name);
    return id ? GetSkill(id) : nullptr;
}

// ---- Changing skills

void CSkillSet::CountLearnt(const CSkill& skill, int32_t delta)
{
    // A skill whose group lies outside the list is left uncounted.
    if (skill.group >= 0 && skill.group < GroupCount())
        groupLearntCounts[size_t(skill.group)] = AddToStatistic(groupLearntCounts[size_t(skill.group)], delta);
}

// Must be called for an unlearnt skill only: a second call would reset its level and count it
// twice in its group.
void CSkillSet::Learn(CSkill& skill)
{
    skill.learnt = 1;
    skill.level = 0;
    CountLearnt(skill, 1);
}

// The first raise teaches the skill at level 0; each later one adds kSkillLevelStep and stops at
// kSkillMaxLevel. The level is set before ApplyLevel and RefreshIcon, so that they work on the new
// value.
void CSkillSet::RaiseOneStep(CSkill& skill)
{
    if (!skill.learnt)
        Learn(skill);
    else
        skill.level = std::clamp(skill.level + kSkillLevelStep, 0, kSkillMaxLevel);
    skill.ApplyLevel();
    skill.RefreshIcon();
    RebuildSkillButtons();
}

void CSkillSet::ShowSkillPointPictures()
{
    g_SkillHooks.setSlotIcon(kSkillPointSlot, skillPoints > 0 ? kPointsLeftPictures : kNoPointsPictures,
                             kSkillPointFrames);
}

// Returns 1 when a point was spent, and 0 with nothing changed for a null skill or no points left.
// The hero level and the required skills are not tested here; CanImproveSkill answers that.
int CSkillSet::ImproveSkill(CSkill* skill)
{
    if (!skill || skillPoints <= 0)
        return 0;
    if (skill->id == kSkillPoisonweapon || skill->id == kPoisonousbodyId)
        g_SkillHooks.refreshQuickItemPage(kPoisonPage);
    else if (skill->id == kSkillBoobytrap)
        g_SkillHooks.refreshQuickItemPage(kTrapPage);
    g_SkillHooks.skillLearnt(FormatSkillText(SkillText(kLearnText), {skill->name.c_str()}).c_str());
    skill->trainingProgress = 0;
    skill->trainingState = 0;
    RaiseOneStep(*skill);
    --skillPoints;
    ShowSkillPointPictures();
    return 1;
}

void CSkillSet::ImproveSkillById(int32_t id)
{
    if (CSkill* skill = GetSkill(id))
        ImproveSkill(skill);
}

void CSkillSet::ImproveSkillByName(const char* name)
{
    if (CSkill* skill = FindSkillByName(name))
        ImproveSkill(skill);
}

void CSkillSet::GrantSkill(CSkill* skill)
{
    if (skill)
        RaiseOneStep(*skill);
}

void CSkillSet::GrantSkillByCode(int32_t code)
{
    for (const auto& skill : m_skills)
        if (skill->code == code)
            RaiseOneStep(*skill);
}

// Compares the name given by the definition file's "name" line, not the name-table name
// FindSkillByName uses. Letter case is ignored, and each skill bearing the name goes up a step.
void CSkillSet::GrantSkillByName(const char* displayName)
{
    if (!displayName)
        return;
    for (const auto& skill : m_skills)
        if (strcasecmp(skill->name.c_str(), displayName) == 0)
            RaiseOneStep(*skill);
}

// Learnt skills count as unlocked in RefreshLockedFlags, so they rise a step, while unlocked
// skills not yet learnt are taught at level 0.
void CSkillSet::GrantAllUnlocked()
{
    for (const auto& skill : m_skills)
        if (!skill->locked)
            RaiseOneStep(*skill);
}

// Takes a bonus on or off. A negative change to an unlearnt skill does nothing beyond the rebuild
// of the buttons.
void CSkillSet::AdjustSkillByCode(int32_t code, int32_t delta)
{
    CSkill* skill = FindSkillByCode(code);
    if (skill && skill->learnt && delta < 0 && skill->level + delta == 0) {
        // Back to level 0: the skill was learnt before the bonus raised it
        // (a bonus that taught it would fall below 0), so it stays learnt.
        skill->SetLevel(0);
        skill->ApplyLevel();
        skill->RefreshIcon();
    } else if (skill && skill->learnt) {
        // ChangeLevel can leave the skill unlearnt; the group's count then has to drop with it.
        skill->ChangeLevel(delta);
        if (!skill->learnt)
            CountLearnt(*skill, -1);
    } else if (skill && delta > 0) {
        Learn(*skill);
        skill->ApplyLevel();
        skill->RefreshIcon();
        RebuildSkillButtons();
        // Teaching uses up the first step of the bonus. With a step of 20, a bonus of 40 teaches
        // the skill at level 0 and then raises it by 20.
        if (delta - kSkillLevelStep > 0)
            skill->ChangeLevel(delta - kSkillLevelStep);
    }
    RebuildSkillButtons();
}

void CSkillSet::UseSkillByCode(int32_t code)
{
    CSkill* skill = FindSkillByCode(code);
    if (!skill || !skill->learnt)
        return;
    skill->Use();
    // Using a skill ends a pause.
    if (g_GameClock && g_GameClock->IsPaused())
        g_GameClock->Resume();
    SetSkillPages(0);
}

void CSkillSet::AddSkillPoints(int32_t n)
{
    skillPoints = AddToStatistic(skillPoints, n);
    ShowSkillPointPictures();
}

int CSkillSet::CanImproveSkill(const CSkill* skill) const
{
    if (!skill)
        return 0;
    // With a minimum level of 5 and a level step of 2, an unlearnt skill needs hero level 5, a
    // learnt one 7 at step 0 and 9 at step 1. The bound on both rules, kMaxSkillLevelRule, keeps
    // this sum small.
    int32_t required = skill->minLevel;
    if (skill->learnt)
        required += (skill->Step() + 1) * skill->levelStep;
    // A minimum level of -1 replaces the hero level test by the first button state; the required
    // skills below still count.
    if (skill->minLevel == -1) {
        if (!hudButtonState[0])
            return 0;
    } else {
        const CStatistics* hero = g_SkillHooks.heroStatistics();
        if (!hero || hero->Level < required)
            return 0;
    }
    // Every required skill must be learnt at its level.
    for (const TSkillRequirement& r : skill->requirements) {
        const CSkill* needed = GetSkill(r.skill);
        // A required skill that the set does not hold counts as not met.
        if (!needed || !needed->learnt || needed->level < r.level)
            return 0;
    }
    return 1;
}

void CSkillSet::RefreshLockedFlags()
{
    // The || binds tighter than the ?:, so a skill is unlocked when it is learnt or can be
    // improved.
    for (const auto& skill : m_skills)
        skill->locked = skill->learnt || CanImproveSkill(skill.get()) ? 0 : 1;
}

// Unknown names have id 0 and skip the duplicate test, so a set can hold several of them.
int32_t CSkillSet::AddSkillByName(const char* name)
{
    if (SkillCount() >= kMaxSetSkills)
        return -1;
    const int32_t id = SkillIdOfName(name);
    // A skill listed twice keeps its first entry.
    if (id != 0 && GetSkill(id))
        return -1;
    m_skills.push_back(CreateSkill(id));
    return SkillCount() - 1;
}

void CSkillSet::Clear()
{
    m_skills.clear();
    // It points into the list just emptied. Skill points and button states stay; Load overwrites
    // them itself.
    currentSkill = nullptr;
    groupLearntCounts.assign(size_t(kSkillGroupCount), 0);
    groupColumns.clear();
}

// ---- Save and load

void CSkillSet::Save(TSaveStream& stream) const
{
    // This order is the save layout, and Load reads it back value by value. The first button state
    // stands apart from the other three, so a loop over all four would break existing saves.
    for (int32_t value : {SkillCount(), skillPoints, GroupCount(), hudButtonState[0], researchSkill, armedButtonState,
                          hudButtonState[1], hudButtonState[2], hudButtonState[3]})
        PutSetInt(stream, value);
    for (int32_t count : groupLearntCounts)
        PutSetInt(stream, count);
    for (const auto& skill : m_skills) {
        PutSetInt(stream, skill->index);
        skill->Save(stream);
    }
}

void CSkillSet::Load(TSaveStream& stream)
{
    Clear();
    const int32_t count = GetSetInt(stream, "the skill count");
    skillPoints = GetSetInt(stream, "the skill points");
    const int32_t groups = GetSetInt(stream, "the group count");
    hudButtonState[0] = GetSetInt(stream, "a button state");
    researchSkill = GetSetInt(stream, "the research skill");
    armedButtonState = GetSetInt(stream, "the armed button state");
    for (int i = 1; i < kHudButtonCount; ++i)
        hudButtonState[i] = GetSetInt(stream, "a button state");
    // The counts are checked before they size a list or drive a loop. Asking the stream for -1
    // bytes is how a bad value is refused.
    if (count < 0 || count > kMaxSetSkills)
        stream.RequireBytes(-1, "the skill count");
    if (groups < 1 || groups > kMaxSkillGroups)
        stream.RequireBytes(-1, "the group count");
    groupLearntCounts.assign(size_t(groups), 0);
    // A group cannot have learnt more skills than a set holds.
    for (int32_t& learntCount : groupLearntCounts)
        learntCount = std::clamp(GetSetInt(stream, "a group's learnt count"), 0, kMaxSetSkills);
    groupColumns.assign(size_t(groups), {0, 0});
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = GetSetInt(stream, "a skill index");
        // Index -1 is valid: adding 1 turns it into id 0, the entry of an unknown name.
        if (index < -1 || index >= kSkillCount)
            stream.RequireBytes(-1, "a skill index");
        m_skills.push_back(CreateSkill(index + 1));
        CSkill& skill = *m_skills.back();
        skill.Load(stream);
        if (skill.learnt)
            skill.RefreshIcon();
    }
    // All skills start locked; RefreshLockedFlags works out the state from the learnt skills and
    // the hero's level.
    for (const auto& skill : m_skills)
        skill->locked = 1;
}

// The installed functions look at g_SkillSet on each call, so they may be installed before a set
// exists and keep working when it is replaced.
void InstallItemSkillSource()
{
    g_ObjectSeams.skillByName = ItemSkillByName;
    g_ObjectSeams.skillByCode = ItemSkillByCode;
}

void InstallSkillLevelSource()
{
    SetSkillLevelFinder(GlobalSkillLevel);
}
