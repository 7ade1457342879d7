// The functions of usable items (semantic 17): potions, food, books, trap
// kits, poisons, lock picks, trap items, transformations and skill books.
#include "objects/ObjectManager.h"

#include "core/Error.h"
#include "core/TimeOfDay.h"
#include "core/Translator.h"
#include "objects/ObjectUseServices.h"
#include "world/PropertyLists.h"
#include "world/TrapManager.h"

#include <algorithm>

namespace {

constexpr int32_t kFoodCount = 23;
// Stamina counter units per point of stamina: 40 points are a counter of 12000.
constexpr int32_t kStaminaUnit = 300;
constexpr int32_t kMaxLevel = 99;

enum : int32_t {
    kSkillPoisonWeapon = 34,
    kSkillDetectTraps = 35,
    kSkillBoobyTrap = 36,
    kSkillLockpick = 39,
    kSkillPoisonousBody = 45,
};

enum : int32_t {
    kBoostStrength = 10,
    kBoostType11 = 11,
    kBoostType12 = 12,
};

// One row of effects for Eat. Each boost pair is an amount and a length in hours, in the order of
// the types array there; amounts may be negative, and 0 means no boost.
struct Food {
    int32_t fullness;
    int32_t boost[3][2];
    int32_t stamina;
    int32_t hitPoints;
    int32_t mana;
    int32_t digestion;
};

// Indexed by the item's function parameter, so the order of the rows must not change. Entry 1
// fills by 10, gives 5 strength for 2 hours and heals 10 hit points.
const Food kFoods[kFoodCount] = {
    {2, {{1, 1}, {0, 0}, {0, 0}}, 0, 1, 0, 2},        {10, {{5, 2}, {0, 0}, {0, 0}}, 0, 10, 0, 2},
    {5, {{0, 0}, {0, 0}, {5, 2}}, 0, 0, 10, 2},       {5, {{2, 1}, {0, 0}, {0, 0}}, 0, 5, 0, 2},
    {1, {{0, 0}, {0, 0}, {0, 0}}, 40, 0, 0, 2},       {5, {{0, 0}, {0, 0}, {0, 0}}, 40, 5, 5, 2},
    {1, {{0, 0}, {0, 0}, {2, 1}}, 0, 0, 0, 2},        {4, {{2, 1}, {0, 0}, {0, 0}}, 0, 5, 0, 2},
    {10, {{5, 1}, {5, 1}, {5, 1}}, 40, 5, 5, 2},      {2, {{0, 0}, {1, 2}, {0, 0}}, 0, 0, 0, 2},
    {2, {{0, 0}, {0, 0}, {1, 2}}, 0, 0, 0, 2},        {1, {{0, 0}, {0, 0}, {0, 0}}, 40, 0, 0, 2},
    {10, {{0, 0}, {0, 0}, {5, 2}}, 0, 0, 0, 2},       {1, {{1, 1}, {0, 0}, {0, 0}}, 0, 0, 0, 2},
    {3, {{5, 1}, {-5, 1}, {-5, 1}}, -40, 0, 0, 2},    {3, {{5, 1}, {-5, 1}, {-5, 1}}, -40, 0, 0, 2},
    {1, {{2, 1}, {-2, 1}, {-2, 1}}, -20, 0, 0, 2},    {1, {{2, 1}, {-2, 1}, {-2, 1}}, -20, 0, 0, 2},
    {5, {{10, 1}, {-10, 1}, {-10, 1}}, -80, 0, 0, 2}, {1, {{0, 0}, {0, 0}, {0, 0}}, 0, 1, 0, 2},
    {3, {{0, 0}, {0, 0}, {-5, 1}}, 0, 0, 0, 2},       {3, {{0, 0}, {0, 0}, {-5, 1}}, 0, 0, 0, 2},
    {5, {{0, 0}, {0, 0}, {5, 2}}, 0, 0, 10, 2},
};

// The booby-trap kits: function code, kit kind, texts when armed and when
// not learnt, and what the use returns.
struct Kit {
    int32_t code;
    int32_t kind;
    int32_t armedText;
    int32_t unlearntText;
    // Passed on by Apply whether or not the trap was used: 0 stops the use of the item there, 1
    // lets it go on.
    int result;
};

// The codes here must match the case labels in Apply; one that is missing from the table does
// nothing and returns 1.
const Kit kKits[] = {
    {11, 1, 468, 469, 1},
    {14, 2, 470, 471, 0},
    {15, 3, 472, 473, 0},
};

// The creature classes of the transformation items, codes 33 to 36.
const char* const kCreatures[] = {"frog", "beetle", "giant spider", "cat"};

// The trap items, codes 23 to 28: effect kind and damage type; kind 0 none.
struct TrapItem {
    int32_t kind;
    int32_t damageType;
};
// Indexed by code - 23, so the order is fixed: code 27 takes entry 4, the spawn effect, which has
// no damage type.
const TrapItem kTrapItems[] = {{kTrapDamageEffect, kTrapPoison},    {kTrapDamageEffect, kTrapFire},
                               {kTrapDamageEffect, kTrapLightning}, {kTrapDamageEffect, kTrapSpiritual},
                               {kTrapSpawnEffect, 0},               {kTrapDamageEffect, kTrapMelee}};

// The trap effect of the kind, made on the spot and applied to the user.
void ApplyTrapEffect(int32_t kind, int32_t damageType, int32_t strength, int32_t user)
{
    // The strength becomes the damage value of one effect and the spell level of the other;
    // another kind does nothing. The effect is a local that lives just for its Apply call.
    if (kind == kTrapDamageEffect) {
        CTrapDamageEffect effect;
        effect.damageType = damageType;
        effect.value = strength;
        effect.Apply(-1, -1, -1, user);
    } else if (kind == kTrapSpawnEffect) {
        CTrapSpawnEffect effect;
        effect.spellLevel = strength;
        effect.Apply(-1, -1, -1, user);
    }
}

int32_t TicksPerHour()
{
    // Falls back to 1 without a running clock, so that boost lengths multiplied by it do not
    // become 0: a 2 hour boost then lasts 2 ticks.
    return g_TimeOfDay && g_TimeOfDay->m_ticksPerHour > 0 ? g_TimeOfDay->m_ticksPerHour : 1;
}

// The value at level / 20 of a property list; 0 past its end.
int32_t ListValue(const char* name, int32_t level)
{
    // Integer division gives bands of 20 levels. Callers pass m_level, which is 0 to 99, so the
    // index runs from 0 to 4.
    return g_PropertyLists.ValueAt(name, level / 20);
}

int32_t Clamp1(int32_t value, int32_t maximum)
{
    // The floor of 1 is applied last and wins over a maximum below 1, a case std::clamp does not
    // allow.
    return std::max(1, std::min(value, maximum));
}

// One use of one item: ApplyFunction builds it, calls Apply once and drops it. A result of 0 stops
// the use, 1 lets it go on.
class CItemFunction {
public:
    CItemFunction(CObjectManager& objects, ObjectSemantics& semantics, int32_t user, int32_t type)
        : m_objects(objects), m_services(ObjectUseServices()), m_semantics(semantics), m_user(user), m_type(type)
    {
        const int32_t parameter = GetObjectSemantic(semantics, kSemFunctionParameter);
        // m_parameter keeps the stored number, m_level forces it into 0 to 99. A parameter of 150
        // gives m_parameter 150 and m_level 99; the trap and transformation codes need the raw one
        // to choose their own limits.
        m_parameter = HasSemantic(semantics, kSemFunctionParameter) ? parameter : -1;
        m_level = std::clamp(parameter, 0, kMaxLevel);
    }

    int Apply();

private:
    bool PartyMember() const { return m_user >= 0 && (m_services.AgentFlags(m_user) & kAgentFlagPartyMember); }
    // Does not test for a user of -1, so ask PartyMember first, as codes 1 and 4 do.
    bool Alive() const { return !(m_services.AgentFlags(m_user) & kAgentFlagDyingOrDead); }
    // At the listener.
    void Sound() { m_objects.PlayObjectSound(m_type, -1, -1, 0, true); }
    void Say(int32_t text) { m_services.Monologue(g_Translator.GetText(kTextGroupGame, text)); }

    int Potion(int32_t code);
    int Eat();
    int Poison();
    int BoobyTrap(const Kit& kit);
    int TrapEffect(int32_t code);

    CObjectManager& m_objects;
    CObjectUseServices& m_services;
    // The caller's own record, not a copy: TrapEffect removes the function from it.
    ObjectSemantics& m_semantics;
    int32_t m_user;
    int32_t m_type;
    // -1 when absent.
    int32_t m_parameter;
    int32_t m_level;
};

int CItemFunction::Potion(int32_t code)
{
    TVitals v;
    // A user without vitals gets neither effect nor sound, but the use still goes on.
    if (!m_services.GetVitals(m_user, &v))
        return 1;
    if (code == 0) {
        // The old value decides the voice: the hero speaks when one potion fills mana completely
        // from 0 or less.
        const int32_t before = v.mana;
        v.mana = Clamp1(v.mana + ListValue("MagicPotion", m_level), v.maxMana);
        if (v.mana == v.maxMana && before <= 0)
            m_services.HeroVoice(m_user, 23);
    } else if (code == 1) {
        // Same rule as for mana, but here 3 hit points or fewer count as nearly spent.
        const int32_t before = v.hitPoints;
        v.hitPoints = Clamp1(v.hitPoints + ListValue("HealthPotion", m_level), v.maxHitPoints);
        if (v.hitPoints == v.maxHitPoints && before <= 3)
            m_services.HeroVoice(m_user, 22);
    } else if (code == 4) {
        // The list value is a percentage of each maximum, unlike the flat amounts of codes 0 and
        // 1. Multiplying before dividing keeps the fraction: 25 percent of 80 is 2000 / 100 = 20,
        // where 25 / 100 alone would be 0.
        const int32_t p = ListValue("RestorationPotion", m_level);
        v.mana = Clamp1(v.mana + p * v.maxMana / 100, v.maxMana);
        v.hitPoints = Clamp1(v.hitPoints + p * v.maxHitPoints / 100, v.maxHitPoints);
    } else {
        v.stamina += ListValue("StaminaPotion", m_level) * v.maxStamina / 100;
        m_services.SetStaminaCounter(m_user, kStaminaUnit * v.stamina);
        v.stamina = Clamp1(v.stamina, v.maxStamina);
    }
    m_services.SetVitals(m_user, v);
    Sound();
    return 1;
}

int CItemFunction::Eat()
{
    // Reads the raw parameter because m_level would turn a negative id into 0 and serve the first
    // food.
    const int32_t id = GetObjectSemantic(m_semantics, kSemFunctionParameter);
    if (id < 0 || id >= kFoodCount) {
        Warning("Invalid food Id %d", id);
        return 0;
    }
    if (m_services.FindPartyMember(m_user) < 0)
        return 0;
    const Food& food = kFoods[id];
    // Asked before anything is applied, so a refused meal changes nothing below and returns 0.
    if (!m_services.Eat(m_user, food.fullness, food.digestion)) {
        if (m_services.HasVisualizer(m_user))
            m_services.FloatText(m_user, g_Translator.GetText(kTextGroupGame, 478));
        return 0;
    }
    const int32_t hour = TicksPerHour();
    const int32_t types[3] = {kBoostStrength, kBoostType11, kBoostType12};
    // Testing against 0 rather than for a positive amount lets penalties through: food 14 adds 5
    // strength and takes 5 from each of the other two boosts, all for one hour.
    for (int n = 0; n < 3; ++n)
        if (food.boost[n][0] != 0)
            m_services.AddBoost(m_user, types[n], food.boost[n][0], food.boost[n][1] * hour);
    TVitals v;
    const bool vitals = m_services.GetVitals(m_user, &v);
    if (vitals && food.hitPoints != 0)
        v.hitPoints = Clamp1(v.hitPoints + food.hitPoints, v.maxHitPoints);
    if (food.stamina != 0)
        m_services.AddStaminaCounter(m_user, food.stamina);
    if (vitals && food.mana != 0)
        v.mana = Clamp1(v.mana + food.mana, v.maxMana);
    // Vitals are written back only when the food changed hit points or mana; a food with stamina
    // alone works through the counter and leaves them untouched.
    if (vitals && (food.hitPoints != 0 || food.mana != 0)) {
        // The stamina may have changed with the counter; keep the new one.
        TVitals now;
        if (m_services.GetVitals(m_user, &now))
            v.stamina = now.stamina;
        m_services.SetVitals(m_user, v);
    }
    Sound();
    return 1;
}

// Hands the poison to the armed skill if that skill is learnt and is one of the two that take
// poison, otherwise says why not. Returns 0 on every path, so the use never goes on from here.
int CItemFunction::Poison()
{
    if (m_services.FindPartyMember(m_user) < 0)
        return 0;
    const int32_t code = m_services.ArmedSkillCode(m_user);
    if (code == -1) {
        Say(474);
        return 0;
    }
    int32_t id = -1;
    const char* name = nullptr;
    // The order matters: the id is only looked up as a learnt skill once SkillByCode has filled it
    // in.
    if (!m_services.SkillByCode(code, &id, &name) || m_services.LearntSkillLevel(id) < 0) {
        Say(475);
        return 0;
    }
    if (id == kSkillPoisonWeapon || id == kSkillPoisonousBody)
        m_services.TakePoison(id, m_type);
    else
        Say(476);
    return 0;
}

int CItemFunction::BoobyTrap(const Kit& kit)
{
    // A learnt level below 0 means not learnt; level 0 already counts as learnt.
    if (m_services.LearntSkillLevel(kSkillBoobyTrap) < 0)
        Say(kit.unlearntText);
    else if (m_services.IsSkillArmed(kSkillBoobyTrap))
        Say(kit.armedText);
    else
        m_services.UseBoobyTrap(kit.kind, m_type);
    return kit.result;
}

int CItemFunction::TrapEffect(int32_t code)
{
    // No range check here: Apply must pass only codes 23 to 28.
    const TrapItem& item = kTrapItems[code - 23];
    int32_t strength = m_parameter < 0 ? 1 : m_parameter;
    // Each group has its own limit. A parameter of 150 becomes 1 for code 27, 99 for codes 23 to
    // 26 and stays 150 for code 28; an absent one is 1 for all.
    if (code == 27)
        strength = m_parameter < 0 || m_parameter > kMaxLevel ? 1 : m_parameter;
    else if (code != 28)
        strength = std::min(strength, kMaxLevel);
    // A party member who detects traps this well sees through the item.
    const bool detected = PartyMember() && m_services.LearntSkillLevel(kSkillDetectTraps) >= strength;
    if (!detected)
        ApplyTrapEffect(item.kind, item.damageType, strength, m_user);
    // Removed even when the trap was detected, so the item cannot trigger a second time.
    RemoveObjectSemantic(m_semantics, kSemFunction);
    return 1;
}

int CItemFunction::Apply()
{
    const int32_t code = GetObjectSemantic(m_semantics, kSemFunction);
    // Skill items come before the switch: codes 50 to 145 improve skills 1 to 96, higher ones
    // improve nothing but still return 1.
    if (code >= 50) {
        if (m_services.FindPartyMember(m_user) < 0)
            return 0;
        if (code <= 145)
            m_services.ImproveSkill(code - 49);
        return 1;
    }
    switch (code) {
    case 0:
    case 2:
    case 3:
    case 5:
        if (!PartyMember())
            return 1;
        if (code == 2) {
            // Amount and duration come from the same level band; the duration is passed as listed,
            // without the hour factor used in Eat.
            m_services.AddBoost(m_user, kBoostStrength, ListValue("StrengthPotion", m_level),
                                ListValue("StrengthBoostDuration", m_level));
            Sound();
            return 1;
        }
        if (code == 3) {
            g_PropertyLists.GetPropertyList("InvisibilityPotion");
            m_services.CastInvisibility(m_user);
            Sound();
            return 1;
        }
        return Potion(code);
    case 1:
    case 4:
        // Potions that restore hit points also need a living user, since Clamp1 would lift a dead
        // one to at least 1.
        return PartyMember() && Alive() ? Potion(code) : 1;
    case 6:
        return PartyMember() ? Eat() : 1;
    case 10:
    case 31:
        Sound();
        // Books ask nothing of the user, so they open even when it is -1.
        m_services.OpenBook(GetObjectSemantic(m_semantics, kSemFunctionParameter));
        return 1;
    case 11:
    case 14:
    case 15:
        if (!PartyMember())
            return 1;
        for (const Kit& kit : kKits)
            if (kit.code == code)
                return BoobyTrap(kit);
        return 1;
    case 17:
        return PartyMember() ? Poison() : 1;
    case 20:
        if (!PartyMember())
            return 1;
        if (m_services.LearntSkillLevel(kSkillLockpick) >= 0)
            m_services.ArmSkill(kSkillLockpick);
        else
            Say(477);
        return 1;
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
        // Any agent can set off a trap item, not just party members; only the detection inside is
        // reserved for them.
        return m_user >= 0 ? TrapEffect(code) : 1;
    case 33:
    case 34:
    case 35:
    case 36:
        if (m_user >= 0 && m_services.HasAgentMagic(m_user)) {
            // A level outside 0 to 99 falls back to 1 instead of being cut to the nearest limit.
            const int32_t level = m_parameter < 0 || m_parameter > kMaxLevel ? 1 : m_parameter;
            m_services.CastTransformation(m_user, m_services.FindAgentClass(kCreatures[code - 33]), level);
        }
        return 1;
    default:
        return 1;
    }
}

} // namespace

int CObjectManager::ApplyFunction(ObjectSemantics& semantics, int32_t user, int32_t type)
{
    // The record is passed by reference, so the caller sees a function that was removed during the
    // use.
    CItemFunction function(*this, semantics, user, type);
    return function.Apply();
}
