/*
 * Reads agent classes from text blocks, one keyword line at a time, and saves and restores them as
 * a fixed binary record followed by strings, statistics and animation lists. A class begins with
 * SetStartingValues; ReadBlock then feeds its lines to ParseLine, where each matching pattern of
 * the keyword table runs its handler. Action lines open a slot and remember it in
 * g_CurrentClassAction, which later lines such as 'set looping' write into. The order of lines
 * matters: 'set as player' replaces the statistics, and 'set animation name' has to precede 'has
 * action'. Save and Load must agree on offsets and order.
 */
#include "agents/AgentClass.h"

#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/CharIndex.h"
#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/Memory.h"
#include "core/ParseSentence.h"
#include "core/SaveStream.h"
#include "graphics/ImageManager.h"
#include "graphics/LightLibrary.h"
#include "rules/Statistics.h"
#include "agents/AlignmentManager.h"
#include "objects/TreasureManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// A name's place is its slot in actions, and the handlers below pass the same numbers by hand:
// 'run #' fills slot 12, which is run here. Reordering the names would make 'has action' fill
// different slots from the action lines. Slot 14 is named sit here but is opened by the line
// 'chair #'.
const char* const g_ActionNames[kActionCount] = {
    "still", "walk",  "fight",     "hit", "die",  "magic",  "fightstill", "secondstill", "shootstill",
    "shoot", "sleep", "fightwalk", "run", "fightrun", "sit", "appear", "special", "secondfight",
};

// The slot opened by the last accepted action line, 'has action' or 'borrow action'; -1 means none
// yet. Lines such as 'set looping' name no action of their own and depend on it, so they have to
// follow the action they belong to.
int32_t g_CurrentClassAction = -1;

namespace {

// fgets reads at most 1023 characters into a buffer of this size, so a longer line arrives in
// pieces, each parsed as a line of its own.
constexpr int kLineSize = 1024;
constexpr int32_t kStartTradeImage = 432;
constexpr int kTradeImageList = 3;

bool Smooth()
{
    return g_Config && g_Config->smooth != 0;
}

// Tokens count the fixed words too: in 'set spell level 4,2' the numbers are tokens 3 and 4. Text
// that does not start with a number gives 0.
int32_t Num(const TParseSentence& s, int token)
{
    return int32_t(std::strtol(s.tokens[token], nullptr, 10));
}

// The empty text is turned away first, because the loop would find nothing wrong with it.
bool IsIntegerText(const char* text)
{
    if (!*text)
        return false;
    for (const char* c = text; *c; ++c)
        if (!((*c >= '0' && *c <= '9') || *c == '-'))
            return false;
    return true;
}

// A tactic or behaviour: a number, or a symbol of the category.
int32_t SymbolValue(const char* token, const char* category)
{
    if (IsIntegerText(token))
        return int32_t(std::strtol(token, nullptr, 10));
    // Symbols are 16-bit values; an unknown one, or a missing agent manager, gives 0 after a
    // warning, so loading goes on.
    int16_t value = 0;
    if (g_AgentManager && g_AgentManager->FindSymbol(category, token, &value))
        return value;
    Warning("Don't know what to do with %s in set %s", token, category);
    return 0;
}

void CutLineEnd(char* line)
{
    size_t length = std::strlen(line);
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        line[--length] = 0;
}

int32_t ActionByName(const char* name)
{
    for (int i = 0; i < kActionCount; ++i)
        if (strcasecmp(g_ActionNames[i], name) == 0)
            return i;
    return -1;
}

} // namespace

// The keyword table: patterns matched in order, each with its effect.
struct TClassKeywords {
    using Handler = void (*)(CAgentClass& c, const TParseSentence& s, int32_t line);
    // An entry's index matters as well as its content: ParseLine knows 'end class' by its place 7,
    // so nothing may be inserted before it.
    struct Entry {
        const char* pattern;
        Handler handler;
    };

    static CStatistics& Stats(CAgentClass& c) { return *c.statistics; }
    static CStatistics& Base(CAgentClass& c) { return *c.statistics; }
    static CMonsterStatistics* MonsterStats(CAgentClass& c)
    {
        return dynamic_cast<CMonsterStatistics*>(c.statistics.get());
    }
    static bool Monster(const CAgentClass& c) { return c.agentTemplate.isMonster != 0; }
    // Null for monsters, so character values such as strength or stamina are ignored until 'set as
    // player' has run.
    static CCharacterStatistics* Character(CAgentClass& c)
    {
        return Monster(c) ? nullptr : dynamic_cast<CCharacterStatistics*>(c.statistics.get());
    }

    static void Directions(CAgentClass& c, int32_t slot, const TParseSentence& s, int32_t line, int token = 1)
    {
        const int32_t count = Num(s, token);
        if (!c.SetDirectionCount(slot, count)) {
            Warning("Direction count %d of line %d out of range for %s", count, line, c.name.c_str());
            return;
        }
        g_CurrentClassAction = slot;
    }

    // Writes into the current action's slot; refused before any action line.
    static TActionRecord* CurrentAction(CAgentClass& c, int32_t line)
    {
        if (g_CurrentClassAction < 0 || g_CurrentClassAction >= kActionSlotCount) {
            Warning("Line %d of class %s sets an action value before any action line", line, c.name.c_str());
            return nullptr;
        }
        return &c.actions[g_CurrentClassAction];
    }

    // The member pointer picks the resistance to fill, so one function serves the four lines;
    // their number is token 4, after 'set resistance to' and the kind.
    static void Resistance(CAgentClass& c, int32_t CStatistics::*base, const TParseSentence& s)
    {
        Base(c).*base = Num(s, 4);
    }

    static const Entry* Table()
    {
        static const Entry table[kKeywordCount] = {
            {"name $", [](CAgentClass& c, const TParseSentence& s, int32_t) { c.name = s.tokens[1]; }},
            {"walk #", [](CAgentClass& c, const TParseSentence& s, int32_t l) { Directions(c, 1, s, l); }},
            {"still #", [](CAgentClass& c, const TParseSentence& s, int32_t l) { Directions(c, 0, s, l); }},
            {"fight #", [](CAgentClass& c, const TParseSentence& s, int32_t l) { Directions(c, 2, s, l); }},
            {"hit #", [](CAgentClass& c, const TParseSentence& s, int32_t l) { Directions(c, 3, s, l); }},
            {"die #", [](CAgentClass& c, const TParseSentence& s, int32_t l) { Directions(c, 4, s, l); }},
            {"magic #", [](CAgentClass& c, const TParseSentence& s, int32_t l) { Directions(c, 5, s, l); }},
            {"end class", [](CAgentClass&, const TParseSentence&, int32_t) {}},
            {"set alignment $",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 c.alignment = AlignmentIdOfName(s.tokens[2]);
                 if (c.alignment < 0)
                     Warning("Alignment %s not found !!!!", s.tokens[2]);
             }},
            {"set hitpoints # #",
             [](CAgentClass& c, const TParseSentence& s, int32_t line) {
                 // Beyond this the derived hit points leave int32.
                 constexpr int32_t kLimit = 100000;
                 // The first number is the spread and the second the base: 'set hitpoints 20 50'
                 // stores 20 and 50 in that order. The check widens to 64 bits before abs, since
                 // the smallest int32 has no positive counterpart, and refuses both numbers if
                 // either is beyond the limit.
                 const int32_t spread = Num(s, 2);
                 const int32_t base = Num(s, 3);
                 if (std::abs(int64_t(spread)) > kLimit || std::abs(int64_t(base)) > kLimit) {
                     Warning("Hit points %s %s of line %d out of range for %s", s.tokens[2], s.tokens[3], line,
                             c.name.c_str());
                     return;
                 }
                 c.agentTemplate.HitPoints[0] = spread;
                 c.agentTemplate.HitPoints[1] = base;
             }},
            {"set aiclass #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) { c.agentTemplate.AiClass = int8_t(Num(s, 2)); }},
            {"set fightwalkspeed #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 // Smooth doubles the value, and the result has to fit a signed byte, so 63 is
                 // then the largest input that fits.
                 c.agentTemplate.FightWalkSpeed = int8_t(Smooth() ? Num(s, 2) * 2 : Num(s, 2));
             }},
            {"set fightspeed #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 const int16_t speed = int16_t(Smooth() ? Num(s, 2) * 2 : Num(s, 2));
                 // Speed and counter start equal: 'set fightspeed 6' gives 6 in both, or 12 with
                 // smooth on.
                 c.agentTemplate.FightSpeed = c.agentTemplate.FightSpeedCounter = speed;
             }},
            {"set attack # ", [](CAgentClass& c, const TParseSentence& s, int32_t) { Base(c).BaseOffense = Num(s, 2); }},
            {"set defense #", [](CAgentClass& c, const TParseSentence& s, int32_t) { Base(c).BaseDefense = Num(s, 2); }},
            {"set sight #", [](CAgentClass& c, const TParseSentence& s, int32_t) { Base(c).BaseSight = Num(s, 2); }},
            {"set hearing #", [](CAgentClass& c, const TParseSentence& s, int32_t) { Base(c).BaseHearing = Num(s, 2); }},
            {"fightstill #", [](CAgentClass& c, const TParseSentence& s, int32_t l) { Directions(c, 6, s, l); }},
            {"secondstill #", [](CAgentClass& c, const TParseSentence& s, int32_t l) { Directions(c, 7, s, l); }},
            {"shootstill #", [](CAgentClass& c, const TParseSentence& s, int32_t l) { Directions(c, 8, s, l); }},
            {"shoot #", [](CAgentClass& c, const TParseSentence& s, int32_t l) { Directions(c, 9, s, l); }},
            {"set head #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) { c.agentTemplate.ImageIndices[0] = int16_t(Num(s, 2)); }},
            {"set shield #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) { c.agentTemplate.ImageIndices[1] = int16_t(Num(s, 2)); }},
            {"set status #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) { c.agentTemplate.ImageIndices[2] = int16_t(Num(s, 2)); }},
            {"set armor #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 if (CMonsterStatistics* m = Monster(c) ? MonsterStats(c) : nullptr)
                     m->Armor = Num(s, 2);
             }},
            {"set weapon damage #", [](CAgentClass&, const TParseSentence&, int32_t) {}},
            {"set weapon dice #", [](CAgentClass&, const TParseSentence&, int32_t) {}},
            {"set magicspeed #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 const int16_t speed = int16_t(Smooth() ? Num(s, 2) * 2 : Num(s, 2));
                 c.agentTemplate.MagicSpeed = c.agentTemplate.MagicSpeedCounter = speed;
             }},
            {"set dexterity #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 if (CCharacterStatistics* ch = Character(c))
                     ch->BaseDexterity = Num(s, 2);
             }},
            {"set strength #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 if (CCharacterStatistics* ch = Character(c))
                     ch->BaseStrength = Num(s, 2);
             }},
            {"set intelligence #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 if (CCharacterStatistics* ch = Character(c))
                     ch->BaseIntelligence = Num(s, 2);
             }},
            {"set stamina #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 if (CCharacterStatistics* ch = Character(c))
                     ch->BaseMaxStamina = ch->BaseStamina = ch->Stamina = ch->MaxStamina = Num(s, 2);
             }},
            {"set as player",
             [](CAgentClass& c, const TParseSentence&, int32_t) {
                 // Puts new character statistics in place of the old ones, so values set there by
                 // earlier lines, such as attack, sight or level, are lost. This line has to stand
                 // before them.
                 c.agentTemplate.isMonster = 0;
                 c.statistics = std::make_unique<CCharacterStatistics>();
             }},
            {"set level #",
             [](CAgentClass& c, const TParseSentence& s, int32_t line) {
                 bool held = false;
                 const int32_t level = BoundAgentLevel(s.tokens[2], &held);
                 if (held)
                     Warning("Level %s of line %d out of range for %s: %d taken", s.tokens[2], line, c.name.c_str(),
                             level);
                 Base(c).BaseLevel = level;
             }},
            {"set experience #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 if (CCharacterStatistics* ch = Character(c))
                     ch->BaseExperience = Num(s, 2);
             }},
            {"sleep #,#", [](CAgentClass& c, const TParseSentence& s, int32_t l) { Directions(c, 10, s, l); }},
            {"set blood #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) { c.agentTemplate.ImageIndices[3] = int16_t(Num(s, 2)); }},
            {"set mana #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 Base(c).BaseMaxMana = Base(c).BaseMana = Num(s, 2);
             }},
            {"fightwalk  #", [](CAgentClass& c, const TParseSentence& s, int32_t l) { Directions(c, 11, s, l); }},
            {"run #", [](CAgentClass& c, const TParseSentence& s, int32_t l) { Directions(c, 12, s, l); }},
            {"fightrun #", [](CAgentClass& c, const TParseSentence& s, int32_t l) { Directions(c, 13, s, l); }},
            {"set walk speed #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 int8_t speed = int8_t(Num(s, 3));
                 // Smooth halves the walk speed, where it doubles the fight and magic speeds: 8
                 // becomes 4. A result of 0, from 0 itself or from 1 halved, is replaced by 8, so
                 // this line cannot leave a class with walk speed 0.
                 if (Smooth())
                     speed = int8_t(speed / 2);
                 c.walkSpeed = speed == 0 ? int8_t(8) : speed;
             }},
            {"set trade # ", [](CAgentClass& c, const TParseSentence& s, int32_t) { c.CheckTradeImage(Num(s, 2)); }},
            {"chair #", [](CAgentClass& c, const TParseSentence& s, int32_t l) { Directions(c, 14, s, l); }},
            {"set gain #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 if (CMonsterStatistics* m = Monster(c) ? MonsterStats(c) : nullptr)
                     m->InternalGain = Num(s, 2);
             }},
            {"set weapon animation #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) { c.agentTemplate.LauncherKind = Num(s, 3); }},
            {"set clothing char $",
             [](CAgentClass& c, const TParseSentence& s, int32_t) { c.clothingChar = s.tokens[3][0]; }},
            {"set action parameter #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 if (g_CurrentClassAction >= 0 && g_CurrentClassAction < kActionSlotCount)
                     c.actions[g_CurrentClassAction].actionParameter = uint32_t(Num(s, 3));
             }},
            {"set slow motion", [](CAgentClass& c, const TParseSentence&, int32_t) { c.slowMotion = 1; }},
            {"set ai parameter #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) { c.agentTemplate.AiParameter = Num(s, 3); }},
            {"set run away level #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) { c.agentTemplate.Runaway = int16_t(Num(s, 4)); }},
            {"no shadow", [](CAgentClass& c, const TParseSentence&, int32_t) { c.classFlags |= kClassNoShadow; }},
            {"set fight steps #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) { c.agentTemplate.FightWalkSteps = int16_t(Num(s, 3)); }},
            {"set spell level #,#",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 const int32_t spell = Num(s, 3);
                 if (spell >= 0 && spell < kSpellCount)
                     c.agentTemplate.SpellLevels[spell] = uint8_t(Num(s, 4));
             }},
            {"set spell knowledge #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 const int32_t spell = Num(s, 3);
                 if (spell < 0 || spell >= kSpellCount)
                     return;
                 // One bit per spell, 32 to a word: spell 37 is bit 5 of word 1. Known and learned
                 // are set together.
                 c.agentTemplate.SpellKnowledge[spell / 32] |= 1u << (spell % 32);
                 c.agentTemplate.SpellLearned[spell / 32] |= 1u << (spell % 32);
             }},
            {"appear #", [](CAgentClass& c, const TParseSentence& s, int32_t l) { Directions(c, 15, s, l); }},
            {"special #", [](CAgentClass& c, const TParseSentence& s, int32_t l) { Directions(c, 16, s, l); }},
            {"set flying", [](CAgentClass& c, const TParseSentence&, int32_t) { c.classFlags |= kClassFlying; }},
            // The count is the third word here.
            {"second fight #", [](CAgentClass& c, const TParseSentence& s, int32_t l) { Directions(c, 17, s, l, 2); }},
            {"set tactics @,@",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 c.tactics[0] = SymbolValue(s.tokens[2], "tactics");
                 c.tactics[1] = SymbolValue(s.tokens[3], "tactics");
             }},
            {"set power hit", [](CAgentClass& c, const TParseSentence&, int32_t) { c.classFlags |= kClassPowerHit; }},
            {"set behavior @,@,@,@",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 // Symbols and numbers may be mixed, since each token goes through SymbolValue.
                 // The first value is the one CNpc::UpdateDirectMove looks at when it decides on
                 // the special action.
                 for (int i = 0; i < 4; ++i)
                     c.behaviours[i] = SymbolValue(s.tokens[2 + i], "behavior");
             }},
            {"set magic color #,#,#",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 for (int i = 0; i < 3; ++i)
                     c.magicColour[i] = Num(s, 3 + i);
             }},
            {"has action $", [](CAgentClass& c, const TParseSentence& s, int32_t) { c.FillFromIndex(s, false); }},
            {"set animation name $",
             [](CAgentClass& c, const TParseSentence& s, int32_t) { c.animationName = s.tokens[3]; }},
            {"borrow action $ from $",
             [](CAgentClass& c, const TParseSentence& s, int32_t) { c.FillFromIndex(s, true); }},
            {"set death fx #", [](CAgentClass& c, const TParseSentence& s, int32_t) { c.deathFx = Num(s, 3); }},
            {"set looping #",
             [](CAgentClass& c, const TParseSentence& s, int32_t l) {
                 if (TActionRecord* action = CurrentAction(c, l))
                     action->looping = uint8_t(Num(s, 2));
             }},
            {"set death transmute #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) { c.deathTransmute = Num(s, 3); }},
            {"set agent light $",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 c.agentLight = g_LightLibrary ? g_LightLibrary->FindLight(s.tokens[3]) : -1;
             }},
            {"set resistance to lightning #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) { Resistance(c, &CStatistics::BaseResistanceToLightning, s); }},
            {"set resistance to fire #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) { Resistance(c, &CStatistics::BaseResistanceToFire, s); }},
            {"set resistance to poison #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) { Resistance(c, &CStatistics::BaseResistanceToPoison, s); }},
            {"set resistance to spirit #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) { Resistance(c, &CStatistics::BaseResistanceToSpirit, s); }},
            {"set fight range #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) { c.fightRange = uint8_t(Num(s, 3)); }},
            {"set start frame #",
             [](CAgentClass& c, const TParseSentence& s, int32_t l) {
                 if (TActionRecord* action = CurrentAction(c, l))
                     action->startFrame = uint8_t(Num(s, 3));
             }},
            {"set treasure type $",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 // The name is resolved to a table number at once, so the treasure tables have to
                 // be loaded before the classes; an unknown name leaves a negative number.
                 c.agentTemplate.TreasureType = g_TreasureManager.FindTable(s.tokens[3]);
                 if (c.agentTemplate.TreasureType < 0)
                     Warning("Unknown treasure %s,", s.tokens[3]);
             }},
            {"set metal hitsound", [](CAgentClass& c, const TParseSentence&, int32_t) { c.classFlags |= kClassMetalHitSound; }},
            {"set no hitsound", [](CAgentClass& c, const TParseSentence&, int32_t) { c.classFlags |= kClassNoHitSound; }},
            {"set damage # #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 c.agentTemplate.DamageFirst = Num(s, 2);
                 c.agentTemplate.DamageSecond = Num(s, 3);
             }},
            {"set damage2 # #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 c.agentTemplate.Damage2First = Num(s, 2);
                 c.agentTemplate.Damage2Second = Num(s, 3);
             }},
            {"set special damage # # #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 for (int i = 0; i < 3; ++i)
                     c.agentTemplate.SpecialDamage[i] = Num(s, 3 + i);
             }},
            {"set special damage chance #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) { c.agentTemplate.SpecialDamageChance = Num(s, 4); }},
            {"set damage2 chance #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) { c.agentTemplate.Damage2Chance = Num(s, 3); }},
            {"set arrow damage # #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) {
                 c.agentTemplate.ArrowDamageFirst = Num(s, 3);
                 c.agentTemplate.ArrowDamageSecond = Num(s, 4);
             }},
            {"set dialog intelligence #",
             [](CAgentClass& c, const TParseSentence& s, int32_t) { c.dialogIntelligence = Num(s, 3); }},
            {"set strong", [](CAgentClass& c, const TParseSentence&, int32_t) { c.classFlags |= kClassStrong; }},
        };
        return table;
    }
};

const char* ClassKeywordPattern(int index)
{
    return index >= 0 && index < kKeywordCount ? TClassKeywords::Table()[index].pattern : nullptr;
}

CAgentClass::CAgentClass()
{
    SetStartingValues();
}

// The starting values come first, since they would wipe what ReadBlock fills in. The name is set
// before reading so that messages can show it, and a 'name' line in the block may still replace
// it. The file is left open just after 'end class', where a next class can begin.
CAgentClass::CAgentClass(FILE* file, const char* className, int32_t index)
{
    SetStartingValues();
    name = className ? className : "";
    classIndex = index;
    ReadBlock(file);
}

CAgentClass::~CAgentClass() = default;

void CAgentClass::SetStartingValues()
{
    for (TActionRecord& action : actions)
        action = TActionRecord{};
    agentTemplate = TClassValues{};
    TClassValues& t = agentTemplate;
    t.isMonster = 1;
    statistics = std::make_unique<CMonsterStatistics>();
    // Index 0 starts at image 0 and the next three at -1; these are the places 'set head', 'set
    // shield', 'set status' and 'set blood' write to.
    t.ImageIndices[0] = 0;
    t.ImageIndices[1] = t.ImageIndices[2] = t.ImageIndices[3] = -1;
    t.ImageIndices[kTradeImage] = kStartTradeImage;
    t.LauncherKind = -1;
    t.TreasureType = -1;
    t.SummonedBy = -1;
    t.runtime392 = -1;
    t.RelativeBuyPrice = t.RelativeSellPrice = 1.0f;
    for (uint8_t& level : t.SpellLevels)
        level = 1;
    // Spell 11 is known and learned from the start, in the same bit layout as 'set spell
    // knowledge'.
    t.SpellKnowledge[0] |= 1u << 11;
    t.SpellLearned[0] |= 1u << 11;
    // The usual 8, already halved for smooth, because the block need not contain a walk speed line
    // that would do it.
    walkSpeed = Smooth() ? 4 : 8;
}

bool CAgentClass::HasMagic() const
{
    for (uint32_t word : agentTemplate.SpellKnowledge)
        if (word)
            return true;
    return false;
}

// Opens a slot with count entries of -1; FillFromIndex then puts in the animations, while the
// plain action lines leave them at -1. A count of 0 is accepted and gives a list that exists but
// is empty; 128 is refused and leaves the slot untouched. List length and directionCount are set
// together here, and Save and Load rely on them being equal.
bool CAgentClass::SetDirectionCount(int32_t slot, int32_t count)
{
    // The count is kept in a signed byte beside the list.
    if (slot < 0 || slot >= kActionSlotCount || count < 0 || count > INT8_MAX)
        return false;
    TActionRecord& action = actions[slot];
    action.hasList = true;
    action.animations.assign(size_t(count), -1);
    action.directionCount = int8_t(count);
    return true;
}

void CAgentClass::ReadBlock(FILE* file)
{
    char line[kLineSize];
    int32_t lineNumber = 0;
    bool ended = false;
    while (!ended) {
        // The end of the file also ends the block, with a warning; the steps after the loop still
        // run on what was read.
        if (!std::fgets(line, sizeof line, file)) {
            Warning("Missing 'end class' statement in dat file");
            break;
        }
        CutLineEnd(line);
        // The line number counts from the start of this block, not of the file.
        ended = ParseLine(line, ++lineNumber) == 0;
    }
    // A class without a die action takes over the whole record of still, or of walk if there is no
    // still, including looping and parameter, and its death effect chance becomes 100. With
    // neither there is nothing to show, and loading stops.
    if (!actions[kActionDie].hasList) {
        const int32_t from = actions[kActionStill].hasList ? kActionStill
                             : actions[kActionWalk].hasList ? kActionWalk
                                                            : -1;
        if (from < 0)
            FatalError("Class %s does not have a walk or a still animation !!!", name.c_str());
        actions[kActionDie] = actions[from];
        deathEffectChance = 100;
    }
    // Comes last, so that it works on the base values as the whole block left them.
    statistics->Reset();
}

// Returns 0 for 'end class' and 1 for any other line, even one that matches nothing, which passes
// without a warning.
int32_t CAgentClass::ParseLine(const char* line, int32_t lineNumber)
{
    auto sentence = std::make_unique<TParseSentence>(line, nullptr, false);
    const TClassKeywords::Entry* table = TClassKeywords::Table();
    for (int i = 0; i < kKeywordCount; ++i) {
        // The loop goes on after a match, so a line that fits two patterns runs both handlers in
        // table order.
        if (!sentence->Match(table[i].pattern))
            continue;
        // Index 7 is 'end class': 'name' is 0 and the first six action lines take 1 to 6.
        if (i == 7)
            return 0;
        table[i].handler(*this, *sentence, lineNumber);
    }
    return 1;
}

// Fills a slot from the character index. 'borrow action run from walk' looks up the column of walk
// but fills slot 12, run; 'has action run' uses run for both.
void CAgentClass::FillFromIndex(const TParseSentence& s, bool borrow)
{
    // The lookup goes by animationName, so 'set animation name' must stand earlier in the block;
    // without it loading stops.
    if (animationName.empty())
        FatalError("Animations referenced without having a name for agent class %s", name.c_str());
    const char* actionName = s.tokens[2];
    const int32_t slot = ActionByName(actionName);
    if (slot < 0) {
        DebugPrint("Didn't find character animation %s for agent class %s", actionName, name.c_str());
        return;
    }
    const char* animation = borrow ? s.tokens[4] : actionName;
    // Without an index the row is -1, and a row of -1 skips the column search, so both failures
    // arrive at the one check below.
    const int32_t row = g_CharIndex ? g_CharIndex->FindCharacter(animationName.c_str()) : -1;
    const int32_t column = row >= 0 ? g_CharIndex->FindAnimation(row, animation) : -1;
    if (column < 0) {
        // A missing borrowed animation is only a debug message, a missing own one is a warning.
        // Either way the slot keeps what it had.
        if (borrow)
            DebugPrint("No animation for %s,%s - skipping", animationName.c_str(), actionName);
        else
            Warning("No animation for %s,%s - skipping", animationName.c_str(), actionName);
        return;
    }
    const int32_t count = g_CharIndex->GetDirectionCount(row, column);
    const int32_t first = g_CharIndex->GetFirstAnimation(row, column);
    // Appear gets five directions that all show the first animation, whatever count the index
    // gives.
    if (slot == kActionAppear) {
        SetDirectionCount(slot, 5);
        actions[slot].animations.assign(5, first);
    } else {
        if (!SetDirectionCount(slot, count)) {
            Warning("Direction count %d of %s,%s out of range", count, animationName.c_str(), actionName);
            return;
        }
        // The directions are taken as consecutive animations: first 200 and count 8 give 200 to
        // 207.
        for (int32_t i = 0; i < count; ++i)
            actions[slot].animations[size_t(i)] = first + i;
    }
    g_CurrentClassAction = slot;
}

void CAgentClass::CheckTradeImage(int32_t image)
{
    int16_t& trade = agentTemplate.ImageIndices[kTradeImage];
    // -1 asks for kTradeImageStandIn on purpose, so it is not reported as a mistake.
    if (image == -1) {
        trade = int16_t(kTradeImageStandIn);
        return;
    }
    // List 3 exists only when there are more than 3 lists. Without it no upper limit can be
    // checked, and a non-negative number passes. With 40 images in it, 39 is accepted and 40 is
    // not.
    const bool haveList = g_ImageManager && g_ImageManager->ListCount() > kTradeImageList;
    // Negative numbers index nothing either.
    if (image < -1 || (haveList && image >= g_ImageManager->GetImageCount(kTradeImageList))) {
        Warning("Trade image index %d out of range for %s - Temp image will be used", image, name.c_str());
        trade = int16_t(kTradeImageStandIn);
        return;
    }
    trade = int16_t(image);
}

// ---- saved form

namespace {

void PutSlot(uint8_t* at, bool present)
{
    PutLE32(at, present ? 1 : 0);
}

} // namespace

// Writes the fixed record, then the name, the statistics, the alignment name, the animation name
// and the lists. Load reads them in this order, so a change of offset or order has to be made in
// both, and makes earlier saves unreadable.
void CAgentClass::Save(TSaveStream& stream) const
{
    // Zeroed first, so gaps such as bytes 261 to 263 are written as 0 and not as leftover memory.
    uint8_t record[kClassRecordBytes] = {};
    for (int i = 0; i < kActionSlotCount; ++i) {
        const TActionRecord& action = actions[i];
        // Slot 2 has its flag at byte 8, its three single bytes at 78, 97 and 116, and its
        // parameter at 144.
        PutSlot(record + 4 * i, action.hasList);
        record[76 + i] = uint8_t(action.directionCount);
        record[95 + i] = action.looping;
        record[114 + i] = action.startFrame;
        PutLE32(record + 136 + 4 * i, int32_t(action.actionParameter));
    }
    for (int i = 0; i < 2; ++i)
        PutLE32(record + 212 + 4 * i, tactics[i]);
    for (int i = 0; i < 4; ++i)
        PutLE32(record + 220 + 4 * i, behaviours[i]);
    for (int i = 0; i < 3; ++i)
        PutLE32(record + 236 + 4 * i, magicColour[i]);
    PutLE32(record + 248, deathFx);
    PutLE32(record + 252, deathTransmute);
    PutLE32(record + 256, agentLight);
    record[260] = fightRange;
    PutLE32(record + 264, killCount);
    PutLE32(record + 268, bonusGiven);
    PutLE32(record + 272, dialogIntelligence);
    // Load does not look at these two marks; it goes by whether the strings it reads are null.
    PutSlot(record + 276, true);
    PutSlot(record + 280, !animationName.empty());
    // Works on a copy: the two slot marks belong to the saved form, and this method may not change
    // the class.
    TClassValues values = agentTemplate;
    values.statisticsSlot = statistics ? 1 : 0;
    values.alignmentSlot = alignment >= 0 ? 1 : 0;
    WriteClassValues(record + 284, values);
    PutLE32(record + 776, classIndex);
    record[780] = uint8_t(clothingChar);
    record[781] = slowMotion;
    record[782] = uint8_t(walkSpeed);
    PutLE32(record + 784, int32_t(classFlags));
    PutLE32(record + 788, deathEffectChance);
    stream.Write(record, sizeof record);

    stream.WriteString(name.c_str());
    statistics->Save(stream);
    // Saved by name, and Load looks the id up again, so the ids may differ from one run to the
    // next.
    stream.WriteString(alignment >= 0 ? AlignmentNameOfId(alignment) : nullptr);
    stream.WriteString(animationName.empty() ? nullptr : animationName.c_str());
    for (const TActionRecord& action : actions) {
        // Slots without a list write nothing here; Load knows which to skip from the flags in the
        // record.
        if (!action.hasList)
            continue;
        std::vector<uint8_t> bytes(action.animations.size() * 4);
        for (size_t i = 0; i < action.animations.size(); ++i)
            PutLE32(bytes.data() + 4 * i, action.animations[i]);
        stream.WriteArray(bytes.data(), int32_t(action.animations.size()), 4);
    }
}

void CAgentClass::Load(TSaveStream& stream)
{
    uint8_t record[kClassRecordBytes] = {};
    stream.Read(record, sizeof record);
    bool hasList[kActionSlotCount];
    for (int i = 0; i < kActionSlotCount; ++i) {
        TActionRecord& action = actions[i];
        action = TActionRecord{};
        hasList[i] = GetLE32(record + 4 * i) != 0;
        action.directionCount = int8_t(record[76 + i]);
        action.looping = record[95 + i];
        action.startFrame = record[114 + i];
        action.actionParameter = uint32_t(GetLE32(record + 136 + 4 * i));
    }
    for (int i = 0; i < 2; ++i)
        tactics[i] = GetLE32(record + 212 + 4 * i);
    for (int i = 0; i < 4; ++i)
        behaviours[i] = GetLE32(record + 220 + 4 * i);
    for (int i = 0; i < 3; ++i)
        magicColour[i] = GetLE32(record + 236 + 4 * i);
    deathFx = GetLE32(record + 248);
    deathTransmute = GetLE32(record + 252);
    agentLight = GetLE32(record + 256);
    fightRange = record[260];
    killCount = GetLE32(record + 264);
    bonusGiven = GetLE32(record + 268);
    dialogIntelligence = GetLE32(record + 272);
    ReadClassValues(record + 284, agentTemplate);
    agentTemplate.statisticsSlot = agentTemplate.alignmentSlot = 0;
    classIndex = GetLE32(record + 776);
    clothingChar = char(record[780]);
    slowMotion = record[781];
    walkSpeed = int8_t(record[782]);
    classFlags = uint32_t(GetLE32(record + 784));
    deathEffectChance = GetLE32(record + 788);

    // text is set to null before each read and tested after it, so an absent string gives an empty
    // name; one that was read is released here with MemFree.
    char* text = nullptr;
    stream.ReadString(&text);
    name = text ? text : "";
    if (text)
        MemFree(text);
    // The kind of statistics has to be right before they load themselves, as the two classes need
    // not read the same data; isMonster was restored with the class values above.
    if (agentTemplate.isMonster)
        statistics = std::make_unique<CMonsterStatistics>();
    else
        statistics = std::make_unique<CCharacterStatistics>();
    statistics->Load(stream);
    text = nullptr;
    stream.ReadString(&text);
    // Starts as none, so a save without an alignment name loads as -1; a name that is not found
    // gives a negative id and a warning.
    alignment = -1;
    if (text) {
        alignment = AlignmentIdOfName(text);
        if (alignment < 0)
            Warning("Alignment %s not found !!!!", text);
    }
    if (text)
        MemFree(text);
    text = nullptr;
    stream.ReadString(&text);
    animationName = text ? text : "";
    if (text)
        MemFree(text);
    for (int i = 0; i < kActionSlotCount; ++i) {
        if (!hasList[i])
            continue;
        TActionRecord& action = actions[i];
        // A negative count would turn into a huge size below, so the load stops here.
        if (action.directionCount < 0)
            FatalError("Save file corrupt for agent class %s", name.c_str());
        std::vector<uint8_t> bytes(size_t(action.directionCount) * 4);
        if (!bytes.empty())
            stream.Read(bytes.data(), bytes.size());
        action.hasList = true;
        action.animations.resize(size_t(action.directionCount));
        for (size_t e = 0; e < action.animations.size(); ++e)
            action.animations[e] = GetLE32(bytes.data() + 4 * e);
    }
    // The saved image number is checked again, since the image list may be shorter now; this comes
    // after the name is read so that a warning can show it.
    const int16_t trade = agentTemplate.ImageIndices[kTradeImage];
    CheckTradeImage(trade);
}

// Reads the level as 64 bits and clamps before narrowing, so 5000000000 ends at kAgentLevelLimit
// instead of wrapping to another number, and -5 gives 0. held tells whether the value had to
// change and may be null.
int32_t BoundAgentLevel(const char* text, bool* held)
{
    const long long value = std::strtoll(text, nullptr, 10);
    const int32_t level = int32_t(std::clamp<long long>(value, 0, kAgentLevelLimit));
    if (held)
        *held = level != value;
    return level;
}
