/*
 * Runs the life of a single skill: its level, price and mana cost, its arming, panel texts and
 * sound, and its form in save and text files. ChangeLevel passes a new level on to ApplyLevel and
 * the icon, or to Forgotten when the level runs out, while SetLevel just stores a number.
 * GetDescription draws on the same costs, steps and requirements and formats translated text
 * through FormatSkillText. Save and Load share a fixed record of 32-bit fields followed by
 * strings, whose order both must keep. The hero and the armed slot are reached through
 * g_SkillHooks.
 */
#include "rules/Skill.h"
#include "core/ByteOrder.h"
#include "core/Memory.h"
#include "core/SaveStream.h"
#include "core/TextUtils.h"
#include "core/Translator.h"
#include "graphics/DrawCommands.h"
#include "graphics/ScreenText.h"
#include "rules/SkillBar.h"
#include "rules/SkillHooks.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "sound/SoundManager.h"
#include "world/TileRecord.h"
#include "world/World.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

TSkillHooks g_SkillHooks;

namespace {

// Index = id - 1.
const char* const kSkillTableNames[kSkillCount] = {
    "Spikes", "Cage", "Explode", "Telekinesis", "DiscsOfDeath", "Magicattractor", "HardenedWall", "Polymorph",
    "Wizardeye", "Healing", "Fear", "Bodyshield", "Strength", "Magicshield", "Bless", "Invisibility",
    "Meteorstrike", "Sparks", "Lightning", "Poisoncloud", "Freeze", "Wallofsmoke", "Meteorshower", "Elementalstrike",
    "Summonrats", "Summonskeleton", "Banish", "Drainlife", "Summondemonicaide", "Resurrect", "SummonedShields",
    "Summonmimic", "Backstabbing", "Poisonweapon", "Detecttraps", "Boobytrap", "Running", "Hideinshadows", "Lockpick",
    "Pickpocket", "Identify", "Alchemy", "MonsterIdentification", "TrueSight", "Poisonousbody", "Blind", "Curse",
    "NecroShift", "Charm", "Merchant", "Leadership", "Rangersight", "Survival", "Shapeshift", "Wisdom", "Antimagic",
    "TeleportJump", "VoraneDeath", "Ghost", "MassDomination", "LightOfHeaven", "VoraneEye", "Timestop", "DragonBreath",
    "Sword", "Mace", "Axe", "Hammer", "Spear", "Bow", "Crossbow", "Shield",
    "IncreasedRange", "Accuracy", "PoisonedArrows", "FrostArrows", "ExplosiveArrows", "SplittingArrows",
    "PiercingArrows", "BlockArrows", "Stun", "IncreasedDamage", "IncreasedDefense", "PoisonDamage", "FireDamage",
    "LightningDamage", "Rush", "Repair", "Sanctuary", "Berserk", "FeignDeath", "WeaponCharming", "WarriorPrayer",
    "WarriorSidekick", "WarriorTactics", "SpiritualDamage",
};

// Colours of the panel text.
constexpr int32_t kColourTitle = 24;
constexpr int32_t kColourText = 4;
constexpr int32_t kColourLevel = 19;
constexpr int32_t kColourWarning = 14;
constexpr int32_t kColourCost = 34;
constexpr int32_t kColourMet = 39;
constexpr size_t kExpandSize = 4096;
constexpr int32_t kTrainingPictures[4] = {221, 222, 223, -1};

void PutSkillInt(TSaveStream& stream, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    stream.Write(bytes, sizeof bytes);
}

int32_t GetSkillInt(TSaveStream& stream, const char* what)
{
    uint8_t bytes[4];
    // The buffer is not cleared, so its 4 bytes are demanded before the read.
    stream.RequireBytes(sizeof bytes, what);
    stream.Read(bytes, sizeof bytes);
    return GetLE32(bytes);
}

void PutSkillString(TSaveStream& stream, const std::string& text)
{
    // An empty text goes out as null, and GetSkillString turns null back into an empty text.
    stream.WriteString(text.empty() ? nullptr : text.c_str());
}

std::string GetSkillString(TSaveStream& stream)
{
    char* text = nullptr;
    stream.ReadString(&text);
    std::string result = text ? text : "";
    // ReadString hands over an allocated buffer, so the text is copied first and the buffer freed
    // here.
    MemFree(text);
    return result;
}

// A level text with its variables expanded at the level it describes.
std::string Expanded(const std::string& text, CSkill& skill, int32_t atLevel)
{
    std::vector<char> buffer(kExpandSize);
    // The copy cuts the text at 4095 characters, which leaves room for the terminator.
    std::snprintf(buffer.data(), buffer.size(), "%s", text.c_str());
    const int32_t kept = skill.level;
    // ExpandTextVariables is given neither skill nor level, so the level is changed on the skill
    // itself for the length of the call and then put back.
    skill.level = atLevel;
    ExpandTextVariables(buffer.data(), int(buffer.size()));
    skill.level = kept;
    return buffer.data();
}

int32_t HeroLevel()
{
    const CStatistics* hero = g_SkillHooks.heroStatistics();
    // Without a hero the level counts as 0, so a requirement above 0 shows as unmet.
    return hero ? hero->Level : 0;
}

} // namespace

const char* SkillTableName(int32_t id)
{
    return id >= 1 && id <= kSkillCount ? kSkillTableNames[id - 1] : nullptr;
}

// Case is ignored. The 0 for a null or unknown name cannot clash with a skill, because ids start
// at 1; AddRequirement relies on that.
int32_t SkillIdOfName(const char* name)
{
    if (!name)
        return 0;
    for (int32_t i = 0; i < kSkillCount; ++i)
        if (strcasecmp(kSkillTableNames[i], name) == 0)
            return i + 1;
    return 0;
}

const char* SkillText(int32_t id)
{
    return g_Translator.GetText(10000, id);
}

std::string FormatSkillText(const char* format, std::initializer_list<TTextArg> args)
{
    // A % that begins no conversion FormatTextArgs takes is doubled, so it
    // prints as text instead of vanishing or reading an argument.
    std::string safe;
    for (const char* c = format ? format : ""; *c; ++c) {
        if (*c != '%') {
            safe += *c;
            continue;
        }
        const char* end = c + 1;
        // Flags, width and precision are skipped to find the conversion letter. The test of *end
        // comes first because strchr also matches the terminating zero, and a text ending in %
        // would otherwise be read past its end.
        while (*end && std::strchr("-+ #0123456789.", *end))
            ++end;
        // A whole conversion such as %5d is copied as it stands. In "50% mana" the blank passes as
        // a flag but m is no conversion, so the text becomes "50%% mana" and prints with one %.
        if (*end && std::strchr("dics%", *end)) {
            safe.append(c, size_t(end - c) + 1);
            c = end;
        } else {
            safe += "%%";
        }
    }
    std::vector<char> out(kExpandSize);
    FormatTextArgs(out.data(), out.size(), safe.c_str(), args.begin(), args.size());
    return out.data();
}

CSkill::CSkill() = default;

CSkill::~CSkill()
{
    // The skill owns its sound instance and gives it back only while a sound manager exists.
    if (sound && g_SoundManager)
        g_SoundManager->ReleaseSoundInstance(sound);
}

void CSkill::ChangeLevel(int32_t delta)
{
    const int32_t n = level + delta;
    // Only a loss can forget the skill: level 10 with delta -10 ends here, while a delta of 0 at
    // level 0 goes on to ApplyLevel. The level field is not reset, so learnt, not level, tells
    // whether the skill is known.
    if (delta < 0 && n <= 0) {
        learnt = 0;
        RemoveIcon();
        Forgotten();
        return;
    }
    level = std::clamp(n, 0, kSkillMaxLevel);
    ApplyLevel();
    RefreshIcon();
}

int32_t CSkill::ManaCost(int32_t atLevel) const
{
    // A negative minLevel is a marker, not a level, so a fixed base of 20 replaces it.
    const int32_t base = minLevel < 0 ? 20 : minLevel;
    const int32_t step = atLevel / kSkillLevelStep;
    // Each step adds half of levelStep, rounded down after multiplying: with minLevel 5 and
    // levelStep 3, step 1 costs 5 + 3 / 2 = 6 and step 2 costs 5 + 6 / 2 = 8.
    return step == 0 ? base : base + (step * levelStep) / 2;
}

int32_t CSkill::ComputeLevelPrice() const
{
    // The price grows with the cube of this value: 1 gives 2000, 2 gives 4000 and 5 gives 5 *
    // 24000 / 3 + 2000 = 42000.
    const int32_t a = minLevel + Step() * levelStep;
    // 32-bit arithmetic as the price has always been computed; the product
    // is taken in 64 bits so a wild level step cannot overflow.
    const int64_t price = int64_t(a) * (1000 * int64_t(a) * a - 1000) / 3 + 2000;
    // The clamp first matters at a = 187, where the sum of 2179674000 no longer fits; 186 still
    // gives 2144892000.
    return int32_t(std::clamp<int64_t>(price, INT32_MIN, INT32_MAX));
}

void CSkill::ArmSpellType(int32_t type)
{
    // CanArm is not asked here, unlike in Arm; the caller has to have settled that.
    g_SkillHooks.armSpell(type, code);
    const int32_t pictures[4] = {icon1, icon2, icon3, icon4};
    g_SkillHooks.setSlotIcon(kArmedSlot, pictures, iconFrames);
}

int CSkill::Arm()
{
    // A refusal leaves the armed skill, its icon and the open pages as they were.
    if (!CanArm())
        return 0;
    g_SkillHooks.setArmedSkill(code);
    const int32_t pictures[4] = {icon1, icon2, icon3, icon4};
    g_SkillHooks.setSlotIcon(kArmedSlot, pictures, iconFrames);
    if (g_SkillSet)
        g_SkillSet->HideSkillPages();
    return 1;
}

std::string CSkill::GetDescription(int kind) const
{
    // Expanded has to change the level for a moment, so the const is cast away; the level is
    // restored before each call returns.
    auto& self = const_cast<CSkill&>(*this);
    // Players see steps counted from 1, and a skill not yet learnt is described as step 1 whatever
    // its level field holds.
    const int32_t stepNumber = learnt ? Step() + 1 : 1;
    std::string text;
    switch (kind) {
    case 0:
        return FormatSkillText("\r%c%s", {kColourTitle, name.c_str()});
    case 1:
        text = FormatSkillText("\r%c%s\n\r%c%s\nCurrent level %d",
                               {kColourTitle, name.c_str(), kColourText, descriptions[0].c_str(), stepNumber});
        if (passive)
            return text;
        text += '\n';
        text += FormatSkillText(SkillText(learnt ? 186 : 185), {kColourCost, ManaCost(learnt ? level : 0)});
        return text;
    case 2:
        break;
    default:
        return {};
    }
    if (!learnt) {
        // The temporary string from Expanded lives until this full statement ends, so its c_str()
        // stays valid while the text is formatted.
        text = FormatSkillText("\r%c%s\n\n\r%c%s\n\r%c%s", {kColourTitle, name.c_str(), kColourText,
                                                            descriptions[0].c_str(), kColourLevel,
                                                            Expanded(descriptions[1], self, 0).c_str()});
    } else if (level < 80) {
        // Text 0 describes the skill and the texts from 1 up its steps. Step 0 shows texts 1 and
        // 2; the limit of 80 keeps s + 1 within text 5, the last one.
        const int32_t s = Step() + 1;
        const std::string now = Expanded(descriptions[s], self, level);
        const std::string next = Expanded(descriptions[s + 1], self, level + kSkillLevelStep);
        text = FormatSkillText(SkillText(183), {kColourTitle, name.c_str(), kColourText, descriptions[0].c_str(),
                                                kColourLevel, s, now.c_str(), s + 1, next.c_str()});
    } else {
        text = FormatSkillText(SkillText(184), {kColourTitle, name.c_str(), kColourText, 5, descriptions[0].c_str(),
                                                kColourLevel, descriptions[5].c_str()});
    }
    // The lines added below expect to start on a fresh line, and a translated text may or may not
    // end in one.
    if (text.empty() || text.back() != '\n')
        text += '\n';
    int32_t required = minLevel;
    // For a learnt skill the hero level needed is that of the next step: minLevel 5, levelStep 3
    // and step 1 give 5 + 2 * 3 = 11. An unlearnt one needs just minLevel.
    if (learnt)
        required += (Step() + 1) * levelStep;
    // Here -1 stands for no hero level at all; the set's first button state decides which line is
    // shown.
    if (minLevel == -1) {
        const bool open = g_SkillSet && g_SkillSet->hudButtonState[0];
        text += open ? FormatSkillText(SkillText(187), {kColourLevel})
                     : FormatSkillText(SkillText(188), {kColourWarning});
    } else if (level < 80) {
        text += HeroLevel() >= required ? FormatSkillText(SkillText(190), {kColourText, required})
                                        : FormatSkillText(SkillText(189), {kColourWarning, required});
    }
    if (!passive) {
        text += learnt ? FormatSkillText(SkillText(186), {kColourCost, ManaCost(level)})
                       : FormatSkillText(SkillText(185), {kColourCost, ManaCost(0)});
    }
    // From level 80 there is no further step to earn, so the requirements are left out, as they
    // are without a set to look them up in.
    if (level < 80 && g_SkillSet) {
        for (const TSkillRequirement& r : requirements) {
            const CSkill* needed = g_SkillSet->GetSkill(r.skill);
            if (!needed)
                continue;
            // The level alone is not enough, since a forgotten skill can keep its old one.
            const bool met = needed->learnt && needed->level >= r.level;
            text += FormatSkillText(SkillText(192), {kColourCost, met ? needed->icon1 : needed->icon4,
                                                     needed->iconFrames, met ? kColourMet : kColourWarning,
                                                     needed->name.c_str(), r.level});
        }
    }
    return text;
}

void CSkill::PlaySound(int32_t x, int32_t y, int32_t z, int32_t variant)
{
    if (!sound || !g_SoundManager)
        return;
    // The sound stays silent outside the map.
    if (x < 0 || x > 0x7FFF || y < 0 || y > 0xFFFF)
        return;
    // Without a world, or a tile at the spot, the sound counts as uncovered.
    bool covered = false;
    if (g_World)
        if (const TileRecord* tile = g_World->TileAt(x, y))
            covered = (tile->flags & (kTileInside | kTileHalfCoveredFirst | kTileHalfCoveredSecond)) != 0;
    float position[3];
    MapToWorldPosition(x, y, z, position);
    // The position is set before playing so that the sound starts at this spot, not at that of its
    // last use.
    g_SoundManager->SetInstancePosition(sound, position, covered ? 1 : 0);
    g_SoundManager->PlayVariant(sound, variant);
}

void CSkill::MakeSound(int32_t soundNumber)
{
    // The instance is made once; a later call with another number keeps the first sound.
    if (!sound && g_SoundManager)
        sound = g_SoundManager->CreateSoundInstance(7, soundNumber, 0);
}

void CSkill::DisarmIfArmed()
{
    // This hook may be unset, and then nothing counts as armed.
    if (!g_SkillHooks.armedSkill || g_SkillHooks.armedSkill() != code)
        return;
    // With a set the quick bar is reset as a whole; without one the armed skill is cleared
    // directly with -1.
    if (g_SkillSet)
        g_SkillSet->ResetQuickBar();
    else
        g_SkillHooks.setArmedSkill(-1);
}

void CSkill::UpdateTraining()
{
    // State 2 means the progress covers the price of the current step, equality included; 1 means
    // it is still short.
    trainingState = trainingProgress >= ComputeLevelPrice() ? 2 : 1;
    g_SkillHooks.setSlotIcon(kSkillPointSlot, kTrainingPictures, 8);
}

void CSkill::SetLevel(int32_t n)
{
    // Neither ApplyLevel nor the icon is touched, so effects that depend on the level stay as they
    // were.
    level = std::clamp(n, 0, kSkillMaxLevel);
}

int32_t CSkill::AddRequirement(const char* skillName, int32_t requiredLevel)
{
    const int32_t required = SkillIdOfName(skillName);
    // An unknown name or a full list adds nothing, which the caller can tell from an unchanged
    // count. The cap also matters on loading, where Load rejects a larger count.
    if (required != 0 && RequirementCount() < kMaxSkillRequirements)
        requirements.push_back({required, requiredLevel});
    return RequirementCount();
}

// ---- Save and load

void CSkill::Save(TSaveStream& stream) const
{
    // The four pointer fields are saved as 0: they mean nothing on reading.
    const int32_t fields[kSkillRecordSize / 4] = {
        0, 0, 0, 0, 0, 0, 0, level, position, group, code, id, learnt, locked, index, 0, passive, cost,
        trainingProgress, trainingState, icon1, icon3, icon2, icon4, iconFrames, 0, RequirementCount(), minLevel,
        levelStep,
    };
    uint8_t record[kSkillRecordSize];
    // Field i lies at byte 4 * i, the offset Load uses: level is field 7 and so at 28, minLevel is
    // field 27 and at 108. A field put in the middle would move the later ones.
    for (size_t i = 0; i < std::size(fields); ++i)
        PutLE32(record + 4 * i, fields[i]);
    stream.Write(record, sizeof record);
    // The requirements stand between the first description and the others, and Load reads them in
    // that place.
    PutSkillString(stream, name);
    PutSkillString(stream, descriptions[0]);
    for (const TSkillRequirement& r : requirements) {
        PutSkillInt(stream, r.skill);
        PutSkillInt(stream, r.level);
    }
    for (int i = 1; i < kSkillDescriptionCount; ++i)
        PutSkillString(stream, descriptions[i]);
}

void CSkill::Load(TSaveStream& stream)
{
    uint8_t record[kSkillRecordSize];
    stream.RequireBytes(kSkillRecordSize, "a skill record");
    stream.Read(record, sizeof record);
    const auto at = [&](int offset) { return GetLE32(record + offset); };
    // The level is brought into range here because the steps, costs and text indexes are worked
    // out from it. Load does not call ApplyLevel itself.
    level = std::clamp(at(28), 0, kSkillMaxLevel);
    position = at(32);
    group = at(36);
    code = at(40);
    // The id and index stay those of the object the set chose for the entry.
    learnt = at(48) ? 1 : 0;
    locked = at(52);
    passive = at(64);
    cost = at(68);
    trainingProgress = at(72);
    trainingState = at(76);
    icon1 = at(80);
    // The record holds icon3 before icon2, as Save writes it.
    icon3 = at(84);
    icon2 = at(88);
    icon4 = at(92);
    iconFrames = at(96);
    const int32_t count = at(104);
    minLevel = at(108);
    levelStep = at(112);
    // The count is checked before the loop that trusts it; asking for -1 bytes is how a bad value
    // is turned down.
    if (count < 0 || count > kMaxSkillRequirements)
        stream.RequireBytes(-1, "a skill's requirement count");
    // Both values are multiplied and added in the mana cost and price, so they are kept within the
    // same bounds on either side of 0.
    for (int32_t rule : {minLevel, levelStep})
        if (rule < -kMaxSkillLevelRule || rule > kMaxSkillLevelRule)
            stream.RequireBytes(-1, "a skill's level rule");
    name = GetSkillString(stream);
    descriptions[0] = GetSkillString(stream);
    requirements.clear();
    // Room for the whole list is demanded at once, so a cut-off file is noticed before the first
    // entry is read.
    stream.RequireBytes(int64_t(count) * int64_t(sizeof(TSkillRequirement)), "a skill's requirements");
    for (int32_t i = 0; i < count; ++i) {
        const int32_t skill = GetSkillInt(stream, "a requirement");
        const int32_t required = GetSkillInt(stream, "a requirement");
        requirements.push_back({skill, required});
    }
    for (int i = 1; i < kSkillDescriptionCount; ++i)
        descriptions[i] = GetSkillString(stream);
}

// ---- The skill texts file

bool CSkill::ReadTexts(FILE* file)
{
    char line[kSkillTextLineSize];
    for (int i = 0; i <= kSkillDescriptionCount; ++i) {
        // The end of the file before a name means there is no skill left, hence false. After the
        // name it is no error: with a name and two texts read, descriptions 0 and 1 are replaced
        // and the rest keep their contents.
        if (!ReadSkillLine(file, line, sizeof line))
            return i > 0;
        UnescapeText(line);
        (i == 0 ? name : descriptions[i - 1]) = line;
    }
    return true;
}

bool CSkill::WriteTexts(FILE* file) const
{
    // The order is that of ReadTexts, name first and then the descriptions, one per line.
    const std::string* texts[] = {&name,           &descriptions[0], &descriptions[1], &descriptions[2],
                                  &descriptions[3], &descriptions[4], &descriptions[5]};
    for (const std::string* text : texts) {
        // Every escape at most doubles a character.
        std::vector<char> escaped(text->size() * 2 + 1);
        // Copying size + 1 bytes takes the terminator along. EscapeText then works in place: a
        // text of 10 characters has 21 bytes, enough for 20 escaped ones and the terminator.
        std::memcpy(escaped.data(), text->c_str(), text->size() + 1);
        // A failure stops at once, and the lines already written stay in the file.
        if (!EscapeText(escaped.data(), escaped.size()) || std::fprintf(file, "%s\r\n", escaped.data()) < 0)
            return false;
    }
    return true;
}
