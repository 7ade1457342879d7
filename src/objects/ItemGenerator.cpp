/*
 * Turns the item generator text into a list of descriptions and draws from that list to give an
 * item random properties, a value and a name. ParseLine starts a new description at a line that
 * names a property, and later property lines change that one through m_current; Load then sorts
 * the list by minimum level, which PickDescription depends on. Generate clears the used marks,
 * then draws, marks and applies one description per round, and builds the name from the first
 * prefix and postfix it met. The marks live in the shared descriptions, so each run overwrites
 * those of the run before. SaveState and LoadState keep the same list in binary form, in its
 * sorted order.
 */
#include "objects/ItemGenerator.h"
#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/Memory.h"
#include "core/ParseSentence.h"
#include "core/RandomTable.h"
#include "core/ReplacementFile.h"
#include "core/SaveStream.h"
#include "core/TextLines.h"
#include "core/Translator.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatistic.h"
#include "platform/win32/GamePath.h"
#include "world/ObjectSeams.h"
#include "world/ObjectSemantics.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

CItemGenerator g_ItemGenerator;

// The position of a name is the path number, which ParseLine stores in the description and Write
// puts in the compiled file. Reordering the names would change what files already written mean.
const char* const ItemGenPathNames[kItemGenPathCount] = {
    "Powers of matter",       "Powers of summoning", "Elemental powers",       "Powers of body and spirit",
    "Path of the thief",      "Path of lore",        "Path of talents",        "Path of the vorane",
    "Path of the specialist", "Path of the ranger",  "Path of warriors lore",  "Path of warrior gods",
};

namespace {

// Lowest value Generate leaves on an item after adding a description's gold; the upper bound is
// kMaxItemLevel.
constexpr int32_t kMinItemValue = 2;
constexpr int kGeneratorLineSize = 1024;
constexpr int kNameSize = 1024;

// The lines that start a kind 3 description, by stat type.
const char* const kStatLines[kGenStatTypeCount] = {
    "strength", "dexterity", "constitution", "intelligence", "vitality", "mana", "offense", "defense", "sight",
    "resistance to lightning", "resistance to fire", "resistance to spirit", "resistance to poison", "armor",
    "damage", "hearing",
};

// The statistic value each stat type changes.
int32_t CItemStatistic::* const kStatFields[kGenStatTypeCount] = {
    &CItemStatistic::changeStrength, &CItemStatistic::changeDexterity, &CItemStatistic::changeStamina,
    &CItemStatistic::changeIntelligence, &CItemStatistic::hitPoints, &CItemStatistic::magicPoints,
    &CItemStatistic::offenseValue, &CItemStatistic::defenseValue, &CItemStatistic::sight,
    &CItemStatistic::resistLightning, &CItemStatistic::resistFire, &CItemStatistic::resistSpiritual,
    &CItemStatistic::resistPoison, &CItemStatistic::armorClass, &CItemStatistic::diceAdd,
    &CItemStatistic::hearing,
};

// Numbers are stored as four little-endian bytes, so the file doesn't depend on the byte order of
// the machine.
void WriteInt(TSaveStream& stream, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    stream.Write(bytes, sizeof bytes);
}

// Leaves value as it was when the four bytes can't be read, so callers can preset a default, as
// LoadState does with its count.
bool ReadInt(TSaveStream& stream, int32_t& value)
{
    uint8_t bytes[4];
    if (stream.Read(bytes, sizeof bytes) != 1)
        return false;
    value = GetLE32(bytes);
    return true;
}

// An empty text is written as a null string; ReadText turns a null back into an empty text, so the
// two ends agree.
void WriteText(TSaveStream& stream, const std::string& text)
{
    stream.WriteString(text.empty() ? nullptr : text.c_str());
}

// ReadString hands over a buffer that must go back through MemFree, so the text is copied before
// the buffer is released.
std::string ReadText(TSaveStream& stream)
{
    char* text = nullptr;
    stream.ReadString(&text);
    std::string copy = text ? text : "";
    MemFree(text);
    return copy;
}

// The text of a group and id of the translation table, or null when the
// table has no text for it.
const char* TranslatedText(int32_t group, int32_t id)
{
    const TTextEntry* entry = g_Translator.FindEntry(group, id);
    return entry && entry->text ? g_Translator.GetText(group, id) : nullptr;
}

// Without a configuration the language is 0, which picks the files directly under dat.
int32_t LanguageSetting()
{
    return g_Config ? g_Config->language : 0;
}

} // namespace

// ---- Descriptions

void CItemGenDescription::Write(TSaveStream& stream) const
{
    // The kind goes first because LoadState needs it to choose the class before it can call Read.
    // The used mark and allOfKind aren't stored: the first is working state and the second comes
    // from the constructor.
    WriteInt(stream, kind);
    WriteInt(stream, minLevel);
    WriteInt(stream, chance);
    WriteInt(stream, charmId);
    WriteInt(stream, gold);
    WriteText(stream, prefix);
    WriteText(stream, postfix);
    WriteInt(stream, useOnArmor);
    WriteInt(stream, useOnWeapons);
    WriteInt(stream, useOnBows);
    WriteValues(stream);
}

// Starts after the kind, which LoadState has already consumed. The order must stay that of Write.
// A false result can leave the description partly filled, and LoadState then drops it.
bool CItemGenDescription::Read(TSaveStream& stream)
{
    if (!ReadInt(stream, minLevel) || !ReadInt(stream, chance) || !ReadInt(stream, charmId) ||
        !ReadInt(stream, gold))
        return false;
    prefix = ReadText(stream);
    postfix = ReadText(stream);
    return ReadInt(stream, useOnArmor) && ReadInt(stream, useOnWeapons) && ReadInt(stream, useOnBows) &&
           ReadValues(stream);
}

int32_t CItemGenRange::Roll() const
{
    // Equal bounds would make the divisor below zero, so they return early.
    if (maxValue == minValue)
        return minValue;
    // The remainder stays below the difference, so a higher maxValue is itself never rolled: 5 and
    // 10 give 5 to 9. The difference is taken in 64 bits because two far apart 32-bit bounds could
    // overflow.
    return int32_t(minValue + Rand() % (int64_t(maxValue) - minValue));
}

void CItemGenRange::WriteValues(TSaveStream& stream) const
{
    WriteInt(stream, minValue);
    WriteInt(stream, maxValue);
}

bool CItemGenRange::ReadValues(TSaveStream& stream)
{
    return ReadInt(stream, minValue) && ReadInt(stream, maxValue);
}

// The bonus goes to the prototype, which owns it from here on; the statistic isn't touched.
int32_t CItemGenSkillBoost::Apply(CItemStatistic&, CItemPrototype& prototype)
{
    auto bonus = std::make_unique<ItemSkillBonus>();
    bonus->skill = skillCode;
    prototype.skillBonuses.push_back(std::move(bonus));
    return 1;
}

// Needs skillCode to be set already, which holds in ParseLine because the skill line creates the
// boost with its code. A skill with minimum level 5 and level step 3 turns a value of 2 into 5 + 2
// * 3 = 11. Read fills minLevel directly, so a loaded level isn't scaled a second time.
void CItemGenSkillBoost::SetMinLevel(int32_t value)
{
    const TObjectSeams& seams = g_ObjectSeams;
    TItemSkill skill{};
    if (!seams.skillByCode || !seams.skillByCode(skillCode, &skill)) {
        // The message takes a text, so the code is formatted into one first.
        char code[16];
        std::snprintf(code, sizeof code, "%d", int(skillCode));
        FatalError("Can't find back skill %s in item generator skill bost set min level", code);
    }
    minLevel = skill.minLevel + value * skill.levelStep;
}

void CItemGenSkillBoost::WriteValues(TSaveStream& stream) const
{
    WriteInt(stream, skillCode);
    WriteInt(stream, second);
}

bool CItemGenSkillBoost::ReadValues(TSaveStream& stream)
{
    return ReadInt(stream, skillCode) && ReadInt(stream, second);
}

void CItemGenPathDescription::WriteValues(TSaveStream& stream) const
{
    WriteInt(stream, path);
    WriteInt(stream, minValue);
}

bool CItemGenPathDescription::ReadValues(TSaveStream& stream)
{
    return ReadInt(stream, path) && ReadInt(stream, minValue);
}

int32_t CItemGenStatBoost::Apply(CItemStatistic& statistic, CItemPrototype&)
{
    // statType starts at -1, so a boost whose type was never set, or came out of range from a
    // file, is caught before it indexes the table.
    if (statType < 0 || statType >= kGenStatTypeCount)
        FatalError("Unknown stats boost in item generator : Apply");
    // The type selects a member of the statistic through kStatFields, so that table, kStatLines
    // and the stat type enum must keep the same order. The roll is added to the present value, and
    // boosts of different descriptions add up.
    statistic.*kStatFields[statType] += Roll();
    return 1;
}

void CItemGenStatBoost::WriteValues(TSaveStream& stream) const
{
    CItemGenRange::WriteValues(stream);
    WriteInt(stream, statType);
}

// The range comes first and the type after it, as WriteValues puts them.
bool CItemGenStatBoost::ReadValues(TSaveStream& stream)
{
    return CItemGenRange::ReadValues(stream) && ReadInt(stream, statType);
}

int32_t CItemGenEffect::Apply(CItemStatistic& statistic, CItemPrototype&)
{
    // Each point of strength is worth 20 charm levels, capped at 99: strength 3 gives 60 and
    // strength 5 gives 99 instead of 100. The product is taken in 64 bits so a large strength
    // can't overflow before the cap.
    const int64_t level = int64_t(strength) * 20;
    statistic.AddNamedPermanentCharm(effectName.c_str(), level > 99 ? 99 : int32_t(level), 0);
    return 1;
}

void CItemGenEffect::WriteValues(TSaveStream& stream) const
{
    WriteInt(stream, strength);
    WriteInt(stream, maxValue);
    WriteInt(stream, third);
    WriteText(stream, effectName);
}

bool CItemGenEffect::ReadValues(TSaveStream& stream)
{
    if (!ReadInt(stream, strength) || !ReadInt(stream, maxValue) || !ReadInt(stream, third))
        return false;
    effectName = ReadText(stream);
    return true;
}

// Replaces the quality instead of adding to it, unlike the stat and speed boosts.
int32_t CItemGenCharmQuality::Apply(CItemStatistic& statistic, CItemPrototype&)
{
    statistic.charmQuality = value;
    return 1;
}

void CItemGenCharmQuality::WriteValues(TSaveStream& stream) const
{
    WriteInt(stream, value);
}

bool CItemGenCharmQuality::ReadValues(TSaveStream& stream)
{
    return ReadInt(stream, value);
}

int32_t CItemGenDurability::Apply(CItemStatistic& statistic, CItemPrototype&)
{
    // One roll changes both shapes, so the item's wear moves along with its maximum.
    const int32_t change = Roll();
    statistic.maxShape = std::max(statistic.maxShape + change, 1);
    statistic.currentShape = std::max(statistic.currentShape + change, 1);
    // Both shapes stay at 1 or more and the current one never exceeds the maximum. With maximum
    // 20, current 15 and a change of -18, the maximum becomes 2 and the current shape is raised
    // from -3 to 1.
    statistic.currentShape = std::min(statistic.currentShape, statistic.maxShape);
    return 1;
}

int32_t CItemGenSpeed::Apply(CItemStatistic& statistic, CItemPrototype&)
{
    statistic.speed += Roll();
    return 1;
}

// ---- The generator

const char* ItemGeneratorTextPath(int32_t language)
{
    static const char* const kPaths[] = {"dat\\itemgen.txt", "dat\\english\\itemgen.txt",
                                         "dat\\german\\itemgen.txt", "dat\\french\\itemgen.txt"};
    return language >= 0 && language < int32_t(std::size(kPaths)) ? kPaths[language] : nullptr;
}

const char* ItemGeneratorStatePath(int32_t language)
{
    // Must list the languages in the same order as ItemGeneratorTextPath, since both are indexed
    // by the same setting.
    static const char* const kPaths[] = {"dat\\itemgen.cmp", "dat\\english\\itemgen.cmp",
                                         "dat\\german\\itemgen.cmp", "dat\\french\\itemgen.cmp"};
    return language >= 0 && language < int32_t(std::size(kPaths)) ? kPaths[language] : nullptr;
}

void CItemGenerator::Add(std::unique_ptr<CItemGenDescription> description)
{
    // The raw pointer is taken before the move empties the parameter. It stays good when the
    // vector grows or is sorted, because only the owning pointers move, not the descriptions.
    m_current = description.get();
    m_descriptions.push_back(std::move(description));
}

// Leaves m_current alone, so property lines parsed later don't change this description. It goes at
// the end without a sort, and a null is ignored.
void CItemGenerator::AddDescription(std::unique_ptr<CItemGenDescription> description)
{
    if (description)
        m_descriptions.push_back(std::move(description));
}

void CItemGenerator::Clear()
{
    m_descriptions.clear();
    // The description it pointed to has just been destroyed.
    m_current = nullptr;
    m_lineNumber = 0;
}

void CItemGenerator::Sort()
{
    // PickDescription stops summing at the first minimum level that is too high, so the list must
    // ascend. The stable sort keeps descriptions of equal level in the order of the text.
    std::stable_sort(m_descriptions.begin(), m_descriptions.end(),
                     [](const auto& a, const auto& b) { return a->minLevel < b->minLevel; });
}

// Adds to the descriptions already held; Clear empties the list. Sorting waits until the end
// because a description's minimum level arrives on a line after the one that creates it.
void CItemGenerator::Load(const char* path)
{
    m_lineNumber = 0;
    m_current = nullptr;
    ReadTextLines(path, kGeneratorLineSize, [this](char* line) { return ParseLine(line); });
    Sort();
}

bool CItemGenerator::ParseLine(const char* line)
{
    // Counted before blank and comment lines are skipped, so the number in the warning matches the
    // line in the text.
    ++m_lineNumber;
    while (*line == ' ' || *line == '\t')
        ++line;
    if (!*line || *line == '/')
        return true;
    auto words = std::make_unique<TParseSentence>(line, nullptr, true);
    const TParseSentence& w = *words;
    // Reads the token at the given position, where the words of the pattern count too: "chance #"
    // has its number at 1 and "min level #" at 2. Numbers beyond 32 bits are held at the nearest
    // limit, and a text without digits gives 0.
    auto number = [&](int token) {
        return int32_t(std::clamp<long long>(std::strtoll(w.tokens[token], nullptr, 10), INT32_MIN, INT32_MAX));
    };

    // Accepted but without effect: the line naming the property is what starts a description, and
    // until then m_current stays on the previous one.
    if (w.Match("new entry"))
        return true;
    for (int32_t type = 0; type < kGenStatTypeCount; ++type) {
        // "hearing" comes later in the order of the lines.
        if (type != kGenHearing && w.Match(kStatLines[type])) {
            auto boost = std::make_unique<CItemGenStatBoost>();
            boost->statType = type;
            Add(std::move(boost));
            return true;
        }
    }
    if (w.Match("effect $")) {
        auto effect = std::make_unique<CItemGenEffect>();
        effect->effectName = w.tokens[1];
        Add(std::move(effect));
    } else if (w.Match("path $")) {
        // A path starts at -1, which still stands after the search when no name matched. Names are
        // compared without regard to case.
        auto description = std::make_unique<CItemGenPathDescription>();
        for (int32_t path = 0; path < kItemGenPathCount; ++path)
            if (strcasecmp(ItemGenPathNames[path], w.tokens[1]) == 0)
                description->path = path;
        if (description->path < 0)
            FatalError("Unknown path name %s in item generator", w.tokens[1]);
        Add(std::move(description));
    } else if (w.Match("skill $")) {
        const TObjectSeams& seams = g_ObjectSeams;
        TItemSkill skill{};
        if (!seams.skillByName || !seams.skillByName(w.tokens[1], &skill))
            FatalError("Unknown skill description %s in in item generator", w.tokens[1]);
        // The code must be in place before a "min level" line arrives, since SetMinLevel looks the
        // skill up by it.
        auto boost = std::make_unique<CItemGenSkillBoost>();
        boost->skillCode = skill.code;
        Add(std::move(boost));
    } else if (w.Match("min level #")) {
        // A property line before the first description has nothing to change.
        if (m_current)
            m_current->SetMinLevel(number(2));
    } else if (w.Match("chance #")) {
        if (m_current)
            m_current->chance = number(1);
    } else if (w.Match("prefix $")) {
        if (m_current)
            m_current->prefix = w.tokens[1];
    } else if (w.Match("postfix $")) {
        if (m_current)
            m_current->postfix = w.tokens[1];
    } else if (w.Match("min value #")) {
        if (m_current)
            m_current->SetMinValue(number(2));
    } else if (w.Match("max value #")) {
        if (m_current)
            m_current->SetMaxValue(number(2));
    } else if (w.Match("charm id #")) {
        if (m_current)
            m_current->charmId = number(2);
    } else if (w.Match("gold #")) {
        if (m_current)
            m_current->gold = number(1);
    } else if (w.Match("charm quality")) {
        // The quality itself comes from a later "min value" line, which this kind stores as its
        // value.
        Add(std::make_unique<CItemGenCharmQuality>());
    } else if (w.Match("hearing")) {
        auto boost = std::make_unique<CItemGenStatBoost>();
        boost->statType = kGenHearing;
        Add(std::move(boost));
    } else if (w.Match("use on armor")) {
        if (m_current)
            m_current->useOnArmor = 1;
    } else if (w.Match("use on weapons")) {
        if (m_current)
            m_current->useOnWeapons = 1;
    } else if (w.Match("durability")) {
        Add(std::make_unique<CItemGenDurability>());
    } else if (w.Match("use on bows")) {
        if (m_current)
            m_current->useOnBows = 1;
    } else if (w.Match("speed")) {
        Add(std::make_unique<CItemGenSpeed>());
    } else {
        // An unknown line is reported and skipped; the result is still true, so reading goes on
        // with the next line.
        Warning("Line %d - Syntax error in ItemGenerator : %s", int(m_lineNumber), line);
    }
    return true;
}

void CItemGenerator::ClearUsed()
{
    for (const auto& description : m_descriptions)
        description->used = 0;
}

// Takes out of the draw everything that would give the same property again. After a strength boost
// is drawn, each other strength boost is marked while a dexterity boost stays available.
void CItemGenerator::MarkUsed(CItemGenDescription* description)
{
    if (!description)
        return;
    description->used = 1;
    for (const auto& other : m_descriptions) {
        // Besides narrowing the search, this makes the casts below valid, since the kind tells the
        // class.
        if (other->kind != description->kind)
            continue;
        // Kinds with allOfKind set match here already: charm quality, durability and speed can
        // each be drawn once per item.
        bool same = description->allOfKind != 0;
        switch (description->kind) {
        case kGenSkillBoost:
            same = same || static_cast<CItemGenSkillBoost&>(*other).skillCode ==
                               static_cast<CItemGenSkillBoost&>(*description).skillCode;
            break;
        case kGenPath:
            same = same || static_cast<CItemGenPathDescription&>(*other).path ==
                               static_cast<CItemGenPathDescription&>(*description).path;
            break;
        case kGenStatBoost:
            same = same || static_cast<CItemGenStatBoost&>(*other).statType ==
                               static_cast<CItemGenStatBoost&>(*description).statType;
            break;
        case kGenEffect:
            same = same || strcasecmp(static_cast<CItemGenEffect&>(*other).effectName.c_str(),
                                      static_cast<CItemGenEffect&>(*description).effectName.c_str()) == 0;
            break;
        default:
            break;
        }
        if (same)
            other->used = 1;
    }
}

// Runs after ClearUsed, which would otherwise wipe these marks. The three kinds tested are those
// derived from CItemGenRange, so the cast holds; only the lower bound is looked at.
void CItemGenerator::MarkNegative()
{
    for (const auto& description : m_descriptions) {
        const int32_t kind = description->kind;
        if ((kind == kGenStatBoost || kind == kGenDurability || kind == kGenSpeed) &&
            static_cast<CItemGenRange&>(*description).minValue < 0)
            description->used = 1;
    }
}

int32_t CItemGenerator::PickDescription(int32_t level, bool prefixWanted, int32_t slot, bool bow) const
{
    // Slot 3 asks for use on weapons unless the item is a bow, slots 5 and 6 ask for both uses,
    // and the other slots from 0 to 10 ask for armor. Any other slot, such as the -1 Generate
    // passes when none is known, asks for neither. A bow needs use on bows whatever its slot.
    bool needArmor = false;
    bool needWeapons = false;
    if (slot == 3) {
        needWeapons = !bow;
    } else if (slot == 5 || slot == 6) {
        needArmor = needWeapons = true;
    } else if (slot == 0 || slot == 1 || slot == 2 || slot == 4 || (slot >= 7 && slot <= 10)) {
        needArmor = true;
    }
    // A description without the wanted kind of affix can't be drawn, however well it fits
    // otherwise.
    auto eligible = [&](const CItemGenDescription& d) {
        if ((needArmor && !d.useOnArmor) || (needWeapons && !d.useOnWeapons) || (bow && !d.useOnBows) || d.used)
            return false;
        return prefixWanted ? !d.prefix.empty() : !d.postfix.empty();
    };
    int64_t sum = 0;
    for (const auto& description : m_descriptions) {
        // Relies on the ascending order made by Sort: once one level is too high, so are the rest.
        if (description->minLevel > level)
            break;
        if (eligible(*description))
            sum += description->chance;
    }
    // With nothing to draw from there is no result, and the remainder below never gets a zero
    // divisor.
    if (sum <= 0)
        return -1;
    const int64_t roll = Rand() % sum;
    // A roll of 0 draws nothing, so even a full list can give -1; a sum of 1 always does.
    if (roll == 0)
        return -1;
    // The walk looks at every description whatever its level; the result is
    // the one before the description the walk stopped after, and only when
    // the walk stopped short of the end on a description of a fitting level.
    int64_t total = 0;
    int32_t walked = 0;
    for (const auto& description : m_descriptions) {
        ++walked;
        if (eligible(*description))
            total += description->chance;
        if (total >= roll)
            break;
    }
    // With fitting chances of 10, 20 and 30 the sum is 60. A roll of 25 stops the walk at total 30
    // with walked at 2, and index 1 is returned if the description at index 2 also fits the level.
    if (walked > 0 && walked < Count() && m_descriptions[size_t(walked)]->minLevel <= level)
        return walked - 1;
    return -1;
}

void CItemGenerator::Generate(CItemStatistic& statistic, CItemPrototype& prototype, int32_t level, int32_t count,
                              ObjectSemantics* item, int32_t excludeNegative)
{
    // The running value starts from the capped item level, and the gold of the draws is added to
    // it, not to itemLevel.
    statistic.itemLevel = std::min(statistic.itemLevel, kMaxItemLevel);
    int32_t value = statistic.itemLevel;
    if (item)
        SetObjectSemantic(*item, kSemValue, value);
    const int32_t slot = item && HasSemantic(*item, kSemSlot) ? GetObjectSemantic(*item, kSemSlot) : -1;
    const bool bow = prototype.bow != 0;
    ClearUsed();
    // Must come before the first draw, because PickDescription only sees the used marks.
    if (excludeNegative)
        MarkNegative();

    const CItemGenDescription* prefix = nullptr;
    const CItemGenDescription* postfix = nullptr;
    // A count below 1 draws nothing.
    for (int32_t e = 0; e < count; ++e) {
        // Even rounds look for a prefix and odd ones for a postfix, so a count of 3 draws prefix,
        // postfix, prefix.
        const int32_t index = PickDescription(level, e % 2 == 0, slot, bow);
        // Ends the whole run: properties already applied and the value stay, and the naming below
        // isn't reached.
        if (index < 0)
            return;
        CItemGenDescription* description = m_descriptions[size_t(index)].get();
        // Marking before the next round keeps the same property from being drawn twice for one
        // item.
        MarkUsed(description);
        description->Apply(statistic, prototype);
        // Gold may be negative: a value of 50 with gold -100 ends at 2, the lower bound. The sum
        // is taken in 64 bits and clamped before it is narrowed.
        value = int32_t(std::clamp<int64_t>(int64_t(value) + description->gold, kMinItemValue, kMaxItemLevel));
        if (item)
            SetObjectSemantic(*item, kSemValue, value);
        // The first text of each sort wins. A description drawn for its postfix can supply the
        // prefix too when it has one and none is held yet.
        if (!prefix && !description->prefix.empty())
            prefix = description;
        if (!postfix && !description->postfix.empty())
            postfix = description;
    }

    // A story item takes its own text as the whole name, and no prefix or postfix is added even
    // when the text is absent.
    if (item && HasSemantic(*item, kSemStoryId)) {
        if (const char* text = TranslatedText(kTextGroupStoryObjects, GetObjectSemantic(*item, kSemStoryId)))
            prototype.displayText = text;
        return;
    }
    const char* linkText = item && HasSemantic(*item, kSemItemClass)
                               ? TranslatedText(kTextGroupItems, GetObjectSemantic(*item, kSemItemClass))
                               : nullptr;
    // The translated class name is preferred as the middle of the name, with the prototype's own
    // text as fallback. "Old", "Sword" and "of Fire" join to "Old Sword of Fire"; longer results
    // are cut to fit the buffer.
    const std::string base = linkText ? linkText : prototype.displayText;
    char name[kNameSize];
    if (prefix && postfix)
        std::snprintf(name, sizeof name, "%s %s %s", prefix->prefix.c_str(), base.c_str(), postfix->postfix.c_str());
    else if (prefix)
        std::snprintf(name, sizeof name, "%s %s", prefix->prefix.c_str(), base.c_str());
    else if (postfix)
        std::snprintf(name, sizeof name, "%s %s", base.c_str(), postfix->postfix.c_str());
    else if (linkText)
        std::snprintf(name, sizeof name, "%s", linkText);
    else
        return;
    prototype.displayText = name;
}

// Only the first match in list order is applied. Descriptions without a charm id line hold -1, so
// that number matches them.
int32_t CItemGenerator::FindDescription(CItemStatistic& statistic, CItemPrototype& prototype, int32_t charmId)
{
    for (const auto& description : m_descriptions)
        if (description->charmId == charmId)
            return description->Apply(statistic, prototype);
    return Count();
}

// A language without a path gives false before anything is opened.
bool CItemGenerator::SaveState() const
{
    const char* path = ItemGeneratorStatePath(LanguageSetting());
    return path && SaveState(path);
}

bool CItemGenerator::LoadState()
{
    const char* path = ItemGeneratorStatePath(LanguageSetting());
    return path && LoadState(path);
}

bool CItemGenerator::SaveState(const char* path) const
{
    TReplacementFile file;
    if (!file.Open(path))
        return false;
    TSaveStream stream;
    stream.SetFile(file.File());
    // The count leads so that LoadState knows how many records follow.
    WriteInt(stream, Count());
    for (const auto& description : m_descriptions)
        description->Write(stream);
    return file.Commit();
}

bool CItemGenerator::LoadState(const char* path)
{
    FILE* file = GameFopen(path, "rb");
    if (!file)
        return false;
    // Done only once the file is open, so a missing file leaves the present list intact.
    Clear();
    TSaveStream stream;
    stream.SetFile(file);
    // Stays 0 if the count can't be read, which leaves an empty list and still a true result.
    int32_t count = 0;
    ReadInt(stream, count);
    for (int32_t n = 0; n < count; ++n) {
        int32_t kind = -1;
        // A file that ends early keeps the descriptions read so far.
        if (!ReadInt(stream, kind))
            break;
        std::unique_ptr<CItemGenDescription> description;
        switch (kind) {
        case kGenBase:
            // The file is closed before the error is raised, as the fclose at the end wouldn't be
            // reached.
            std::fclose(file);
            FatalError("Trying to load base item generation description");
        case kGenSkillBoost: description = std::make_unique<CItemGenSkillBoost>(); break;
        case kGenPath: description = std::make_unique<CItemGenPathDescription>(); break;
        case kGenStatBoost: description = std::make_unique<CItemGenStatBoost>(); break;
        case kGenEffect: description = std::make_unique<CItemGenEffect>(); break;
        case kGenCharmQuality: description = std::make_unique<CItemGenCharmQuality>(); break;
        case kGenDurability: description = std::make_unique<CItemGenDurability>(); break;
        case kGenSpeed: description = std::make_unique<CItemGenSpeed>(); break;
        default:
            std::fclose(file);
            FatalError("Trying to load item generation description - unknown description");
        }
        if (!description->Read(stream))
            break;
        // Goes in directly instead of through Add, so m_current stays null. No sort follows: the
        // list keeps the order in which it was saved.
        m_descriptions.push_back(std::move(description));
    }
    std::fclose(file);
    return true;
}
