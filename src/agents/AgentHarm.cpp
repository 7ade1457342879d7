/*
 * Applies harm to agents and takes them through dying, death and revival. The damage entry points
 * let the statistics change the hit points, then show the loss as text, sound and a hit action, or
 * end in AgentDie. For a promoted agent AgentDie works in two passes: the first sets SF_Dying and
 * starts the death action, and AgentDeathCallback calls it again to turn SF_Dying into SF_Dead and
 * leave the loot. An agent with a valid death location is moved there by the callback and gets no
 * second pass. Knock-back and step-back share the slide helpers, which test the cells before any
 * movement is set.
 */
#include "agents/AgentHarm.h"

#include "agents/ActionSequence.h"
#include "agents/Agent.h"
#include "agents/AgentActions.h"
#include "agents/AgentClass.h"
#include "agents/AgentEffect.h"
#include "agents/AgentFight.h"
#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "agents/AlignmentManager.h"
#include "agents/AgentMovement.h"
#include "agents/FightSeams.h"
#include "agents/Attractor.h"
#include "agents/HeroParty.h"
#include "agents/Visualizer.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/MessageManager.h"
#include "core/RandomTable.h"
#include "core/Translator.h"
#include "effects/AnimEffects.h"
#include "graphics/AnimationManager.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ObjectManager.h"
#include "objects/TreasureManager.h"
#include "rules/OwnSkills.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "core/SpellRequest.h"
#include "core/StoryEvents.h"
#include "world/CellManager.h"
#include "world/LocationList.h"

#include <cstdint>
#include <cstdio>

TAgentHarmSeams g_AgentHarmSeams;

namespace {


constexpr int32_t kHarmDamageTextColour = 14;
constexpr int32_t kHarmEffectTextColour = 19;
constexpr int32_t kHarmDamageText = 61;
constexpr int32_t kHarmEffectText = 62;
constexpr int32_t kHarmHitSound = 0;
constexpr int32_t kHarmDieSoundA = 1;
constexpr int32_t kHarmDieSoundB = 53;
constexpr int32_t kHarmMetalHitKind = 9;
constexpr int32_t kHarmHitKind = 8;
constexpr int32_t kHarmLootSpread = 50;
constexpr int32_t kHarmKnockSpell = 59;
constexpr int32_t kHarmKnockBytes = 68;
constexpr int32_t kHarmKnockFlags = 264;
// Tested in the actionParameter of the attacker's current action; without it AgentStepBack
// refuses.
constexpr uint32_t kHarmPushBit = 0x100;
constexpr uint32_t kHarmKnockMask = 7;
// The knock-back mask 7 plus bit 0x10, so the two slides put different conditions to CanStep.
constexpr uint32_t kHarmStepBackMask = 0x17;
// The damage-kind marks of effect hits, by kind bit.
constexpr int32_t kHarmKindMarks[4] = {111, 189, 218, 125};
constexpr int32_t kHarmMarkRaise = 64;

// A client leaves the fights to the server.
bool HarmDecidesFights()
{
    // Only fight reactions hang on this answer; the hit-point changes below are made without
    // asking it.
    return !FightAct::IsClient();
}

// Null stands for a base agent. The static cast rests on IsPromoted being true for CNpc objects
// only, so a new agent class must keep that rule.
CNpc* HarmNpc(CAgent& agent)
{
    return agent.IsPromoted() ? static_cast<CNpc*>(&agent) : nullptr;
}

// Null both for a base agent and for a promoted one without a visualizer, so callers need a single
// test.
CVisualizer* HarmVisual(CAgent& agent)
{
    CNpc* npc = HarmNpc(agent);
    return npc ? npc->m_visualizer.get() : nullptr;
}

// The state flags shield from every kind of harm, but invisibility shields only while the caller
// does not ask to ignore it, which AgentHitByEffect can do.
bool HarmGuarded(const CAgent& agent, bool ignoreInvisibility)
{
    if (agent.StateFlags & (SF_Dying | SF_Dead | SF_Peaceful))
        return true;
    return !ignoreInvisibility && (agent.ExtraFlags & XF_Invisible);
}

void HarmAttractor(CAgent& agent)
{
    if (!HarmVisual(agent))
        return;
    // Without a config the rate counts as 24, which makes the lifetime 24 * 8 = 192.
    const int32_t rate = g_Config ? g_Config->gameRate : 24;
    // The attractor list owns it from here; it goes when its time is up.
    new CAttractor(agent.TrueX(), agent.TrueY(), agent.Height, rate * 8);
}

void HarmDestroyFight(CAgent& agent)
{
    agent.StopFight();
}

// A party member in fight mode that fights nobody turns on an enemy that
// hits it: fight mode is the player's order to fight, and the player cannot
// pick a target it has not seen coming (an arrow from off the screen).
bool HarmDefends(const CAgent& victim, const CAgent& attacker)
{
    if (!(victim.StateFlags & SF_PartyMember) || !(victim.StateFlags & SF_FightMode))
        return false;
    if (attacker.StateFlags & (SF_PartyMember | SF_Dying | SF_Dead))
        return false;
    if (!AlignmentsHostile(victim.m_alignment, attacker.m_alignment))
        return false;
    // A fight whose target index is negative, or no longer leads to an agent, counts as fighting
    // nobody, so the member is free to turn.
    return !victim.m_fight || victim.m_fight->target < 0 || !g_AgentManager ||
           !g_AgentManager->GetAgent(victim.m_fight->target);
}

// With `partyToo` false a party member answers only through HarmDefends. AgentHitByAgent passes
// false for promoted victims; effects and hits on base agents pass true.
void HarmFightReaction(CAgent& victim, CAgent* attacker, bool partyToo)
{
    if (!attacker || !HarmDecidesFights())
        return;
    if (HarmDefends(victim, *attacker)) {
        victim.StartFight(attacker->Index, 0);
        return;
    }
    if (!partyToo && (victim.StateFlags & SF_PartyMember))
        return;
    // The victim fights back: with a fight of its own, it may turn on the
    // attacker.
    if (!victim.m_fight)
        victim.MakeFight(-1, 0);
    // Called without a null test: MakeFight has to have filled m_fight. The fight made above
    // starts with target -1, and OnAttacked is told who struck.
    victim.m_fight->OnAttacked(attacker->Index);
}

// The translated amount text; the text never acts as a format. It floats
// over the party's victims and over whatever the party hurts.
void HarmFloatAmount(CAgent& victim, CAgent* attacker, int32_t colour, int32_t textId, int32_t amount)
{
    CVisualizer* v = HarmVisual(victim);
    // The flags of both sides are joined first, so one party member on either side is enough. Harm
    // without an attacker floats nothing, even over a party member.
    if (!v || !attacker || !((attacker->StateFlags | victim.StateFlags) & SF_PartyMember))
        return;
    const char* text = g_Translator.GetText(kTextGroupGame, textId);
    char line[128];
    FormatNumbers(line, int(sizeof line), text, &amount, 1);
    v->FloatTextColoured(char(colour), "%s", line);
}

// Missing statistics read as 0, that is, no life left. In AgentDie this means a hero without
// statistics does not pass as feigning.
int32_t HarmHitPoints(const CAgent& agent)
{
    return agent.m_statistics ? agent.m_statistics->Hp : 0;
}

void HarmWeaponSound(CAgent& victim, CAgent* attacker)
{
    // Kind 2 is what makes the cast to CPartyMember below valid.
    if (!attacker || attacker->Kind() != 2)
        return;
    const int32_t weapon = static_cast<CPartyMember*>(attacker)->WeaponSound;
    const CAgentClass* victimClass = victim.GetClass();
    // -1 is what CAgentInventory::RemoveItem stores when the weapon slot is emptied, so a
    // bare-handed member makes no weapon sound.
    if (weapon == -1 || (victimClass && (victimClass->classFlags & kClassNoHitSound)))
        return;
    // A victim without a class gets the ordinary hit sound kind.
    const int32_t kind =
        victimClass && (victimClass->classFlags & kClassMetalHitSound) ? kHarmMetalHitKind : kHarmHitKind;
    if (g_ObjectManager)
        g_ObjectManager->PlayObjectSound(weapon, victim.TrueX(), victim.TrueY(), kind, false);
}

// Experience for the killer: a party member, or the party member that
// summoned the killer.
void HarmGiveExperience(CAgent& victim, CAgent& attacker)
{
    // A summoned victim gives nothing, whoever kills it; nor does one that is not a monster.
    if (victim.ClassValues.SummonedBy != -1 || !victim.ClassValues.isMonster || !victim.m_statistics)
        return;
    const auto* monster = dynamic_cast<const CMonsterStatistics*>(victim.m_statistics.get());
    const int32_t value = monster ? monster->Gain : 0;
    if (attacker.StateFlags & SF_PartyMember) {
        attacker.AddExperience(value, victim.Index);
        return;
    }
    // The killer is not in the party itself, so the credit goes to its summoner, if that agent
    // still exists and is a party member.
    CAgent* owner = g_AgentManager ? g_AgentManager->GetAgent(attacker.ClassValues.SummonedBy) : nullptr;
    if (owner && (owner->StateFlags & SF_PartyMember))
        owner->AddExperience(value, victim.Index);
}

// The "hit" action as one step in the visual's target facing.
void HarmPlayHit(CNpc& npc)
{
    // The caller must have checked the visualizer, since its facing is read below. A running
    // sequence is left alone, so a second hit does not restart the action.
    if ((npc.ExtraFlags & XF_Frozen) || npc.Locked || npc.m_actionSequence || !npc.HasClassAction(kActionHit))
        return;
    auto sequence = std::make_unique<CActionSequence>();
    TActionStep step;
    step.Action = kActionHit;
    step.Direction = npc.m_visualizer->targetFacing;
    sequence->AddStep(step);
    sequence->SequenceFlags = kSequenceStandStill;
    // The raw pointer is taken before the move empties the unique_ptr. The agent owns the sequence
    // by the time it starts.
    CActionSequence* started = sequence.get();
    npc.m_actionSequence = std::move(sequence);
    started->Start(&npc, ActionClock());
}

bool HarmMoving(const CNpc& npc)
{
    return npc.Walkcount > 0 || npc.HasPath();
}

// Clears both things HarmMoving looks at, because a path that was left over would set the agent
// walking again.
void HarmStop(CNpc& npc)
{
    npc.ClearPath();
    npc.Walkcount = 0;
}

void HarmLowHitPoints(CAgent& victim)
{
    // The quarter is an integer division: with a maximum of 50 the limit is 12, so 12 hit points
    // raise the event and 13 do not.
    if ((victim.ExtraFlags & XF_CannotDie) && victim.m_statistics &&
        victim.m_statistics->Hp <= victim.m_statistics->MaxHitpoints / 4)
        RaiseNpcLowHitpointsEvent(victim.Index);
}

// Hit points at or below 0: death, or 1 left for an agent that cannot die.
// True when the hit ended there.
bool HarmDeathAfterHit(CAgent& victim, CAgent* attacker)
{
    if (HarmHitPoints(victim) > 0)
        return false;
    // The agent survives, yet the result is true, so the caller skips its hit action and its fight
    // reaction.
    if (victim.ExtraFlags & XF_CannotDie) {
        victim.m_statistics->Hp = 1;
        RaiseNpcLowHitpointsEvent(victim.Index);
        return true;
    }
    // Events and experience come before AgentDie, because without a death animation that call runs
    // straight on to the death callback, which can already move the agent or drop its loot.
    if (attacker) {
        RaiseNpcDiedEvents(victim.Index, attacker->Index);
        HarmGiveExperience(victim, *attacker);
    }
    AgentDie(victim, 0);
    return true;
}

// The answer of a base agent to a hit. The damage takes no hit points; it only has to differ from
// 0 for the agent to fight back.
void HarmPlainHitByAgent(CAgent& victim, CAgent* attacker, int32_t damage)
{
    if ((victim.StateFlags & (SF_Dying | SF_Dead | SF_Peaceful)) ||
        (victim.ExtraFlags & (XF_Invisible | XF_Frozen)) || victim.Locked || damage == 0)
        return;
    HarmFightReaction(victim, attacker, true);
}

// Clears the move mark of the cell of a point.
void HarmClearMark(int32_t x, int32_t y)
{
    const int32_t u = CellU(x, y);
    const int32_t v = CellV(y);
    // ValidCell keeps a point outside the map from reaching the cell array.
    if (g_CellManager && ValidCell(u, v))
        g_CellManager->CellAt(u, v).flags &= uint16_t(~kMoveMarked);
}

// A mark may lie under the agent, at the end of its current move or on the cell it came from, so
// all three are cleared. A mark left behind would outlast the agent's stay there.
void HarmClearMarks(CAgent& agent)
{
    HarmClearMark(agent.TrueX(), agent.TrueY());
    HarmClearMark(MoveEndX(agent), MoveEndY(agent));
    HarmClearMark(agent.OldCellX, agent.OldCellY);
}

// Without a cell manager no step is free, so neither slide takes place.
bool HarmCanStep(int32_t u, int32_t v, int32_t direction, uint32_t mask)
{
    return g_CellManager && g_CellManager->CanStep(u, v, direction, mask);
}

// Free steps in the direction, up to `steps`.
int32_t HarmFreeSteps(const CAgent& agent, int32_t direction, int32_t steps, uint32_t mask)
{
    int32_t u = agent.CellX();
    int32_t v = agent.CellY();
    int32_t free = 0;
    // The position moves on after each free step, so the next test starts from the cell just
    // reached. With two steps asked and the second blocked, the result is 1.
    while (free < steps && HarmCanStep(u, v, direction, mask)) {
        u += kWalkDirections[direction].dColumn;
        v += kWalkDirections[direction].dRow;
        ++free;
    }
    return free;
}

// The two-cell slide in `direction`: (32 / speed) / 2 frames of 4 × speed
// pixels, the speed kept within 1..32. The slide is cut to the steps found
// free (`free` of `steps`).
int32_t HarmSlide(CNpc& npc, int32_t direction, int32_t free, int32_t steps)
{
    const int32_t speed = ClampedWalkspeed(npc.Walkspeed);
    const TWalkDirection& unit = kWalkDirections[direction];
    // At speed 4 a full slide moves 4 * 4 = 16 pixels a frame for 32 / 4 / 2 = 4 frames, 64 pixels
    // along the unit direction. With one of two steps free the scale halves to 8 and the frames
    // stay 4, giving 32 pixels. `steps` must not be 0.
    const float scale = float(4 * speed) * float(free) / float(steps);
    npc.CellDx = scale * unit.ux;
    npc.CellDy = scale * unit.uy;
    npc.Walkcount = (32 / speed) / 2;
    npc.CurrentAction = kActionHit;
    npc.StepStartX = npc.X;
    npc.StepStartY = npc.Y;
    npc.StateFlags &= ~uint32_t(SF_Looping);
    npc.UpdateReservedCell();
    return npc.Walkcount;
}

// The steps a two-cell slide covers in the direction: two along the main
// directions, one in between (whose step is two cells long).
int32_t HarmSlideSteps(int32_t direction)
{
    return kWalkDirections[direction].multiplier == 1 ? 2 : 1;
}

void HarmDeathCallbackEntry(void* argument, void* data)
{
    CAgent* agent = static_cast<CAgent*>(argument);
    // HarmPlayDeath packed the agent's index into the data pointer. The agent now found under that
    // index is preferred, and the stored pointer serves only when the lookup gives none.
    const auto index = int32_t(reinterpret_cast<intptr_t>(data));
    if (g_AgentManager && g_AgentManager->GetAgent(index))
        agent = g_AgentManager->GetAgent(index);
    if (agent)
        AgentDeathCallback(*agent);
}

// The hero has learnt "FeignDeath" and it is active.
bool HarmHeroFeigns(const CAgent& agent)
{
    // Index 0 is the hero; no other agent can feign.
    if (agent.Index != 0 || !g_SkillSet)
        return false;
    const auto* feign = dynamic_cast<const CFeignDeathSkill*>(g_SkillSet->FindLearntSkill(kSkillFeignDeath));
    return feign && feign->active != 0;
}

void HarmSetHeroDead(bool dead)
{
    if (g_AgentHarmSeams.setHeroDead)
        g_AgentHarmSeams.setHeroDead(dead);
}

int32_t HarmLevel(const CAgent& agent)
{
    return agent.m_statistics ? agent.m_statistics->Level : 0;
}

// Every item of the regenerated inventory lies at a random point within
// 50 pixels of the agent; true when it held any.
bool HarmDropInventory(CAgent& agent)
{
    const int32_t list = agent.InventoryList;
    if (agent.Inventory < 0 || list < 0 || list >= kInventoryListCount || !g_InventoryManagers[list])
        return false;
    // Must come before the inventory is read, since the items dropped are the regenerated ones.
    AgentAct::RegenerateInventory(agent, 0);
    TInventory* inventory = g_InventoryManagers[list]->GetInventory(agent.Inventory);
    if (!inventory)
        return false;
    const int32_t count = inventory->EntryCount();
    for (int32_t entry = 0; entry < count && g_ObjectManager; ++entry) {
        const TInventoryItem& item = inventory->Item(entry);
        // Rand() % 100 gives 0 to 99, so the offset runs from +50 down to -49 on each axis.
        int32_t x = agent.TrueX() + kHarmLootSpread - Rand() % (2 * kHarmLootSpread);
        int32_t y = agent.TrueY() + kHarmLootSpread - Rand() % (2 * kHarmLootSpread);
        int32_t height = agent.Height;
        // Place and height go in by pointer, so the drop below uses whatever the search has made
        // of them.
        g_ObjectManager->FindPlaceForObject(&x, &y, &height, item.objectType);
        g_ObjectManager->DropObject(x, y, height, item.objectType, item.semantics, false, false);
    }
    // Removal starts only after all items are dropped, because the loop above holds references
    // into the inventory. It goes from last to first so that the indices still to come do not
    // shift.
    for (int32_t entry = count - 1; entry >= 0; --entry)
        inventory->RemoveItem(entry);
    // The flag is true when entries were taken out; the callers that only read an inventory pass
    // false.
    ReleaseInventory(inventory, count > 0);
    return count > 0;
}

// Carried items take precedence: treasure is generated only when the inventory gave nothing and
// the class values name a treasure type other than -1.
void HarmLoot(CAgent& agent)
{
    if (HarmDropInventory(agent))
        return;
    if (agent.ClassValues.TreasureType != -1)
        g_TreasureManager.GenerateForAgent(agent.ClassValues.TreasureType, HarmLevel(agent), agent.TrueX(),
                                           agent.TrueY(), (agent.ExtraFlags & XF_EggAgent) != 0, agent.Index);
}

// The shared last steps of death.
void HarmBaseDie(CAgent& agent)
{
    agent.Locked = 0;
    HarmClearMarks(agent);
    // A repeated call on a dead agent ends here, so the group is not left twice and no second loot
    // appears.
    if (agent.StateFlags & SF_Dead)
        return;
    agent.StateFlags = (agent.StateFlags | SF_Dead) & ~uint32_t(SF_Dying);
    agent.ExtraFlags &= ~uint32_t(XF_AlwaysActive);
    const CAgentClass* agentClass = agent.GetClass();
    // A chance of 100 needs no roll. Base agents come here without passing the roll in AgentDie,
    // so this is where they get the mark.
    if (agentClass && agentClass->deathEffectChance == 100)
        agent.StateFlags |= SF_SpecialDeath;
    if (agent.Group != -1 && g_AgentManagerHooks.leaveGroup)
        g_AgentManagerHooks.leaveGroup(agent);
    agent.m_behaviour.reset();
    // An agent that turns into another one on death leaves no loot: the branch returns even when
    // there is no message manager to spawn the successor.
    if (agentClass && agentClass->deathTransmute != -1) {
        if (g_MessageManager)
            g_MessageManager->SpawnAgent(agentClass->deathTransmute, agent.TrueX(), agent.TrueY(), 0, -1, -1, -1, 0,
                                         false);
        return;
    }
    // Party members keep their belongings, and summoned agents leave neither items nor treasure.
    if ((agent.StateFlags & SF_PartyMember) || agent.ClassValues.SummonedBy != -1)
        return;
    HarmLoot(agent);
}

// The death animation: "die" in the target facing with the death callback.
void HarmPlayDeath(CNpc& npc, int32_t quiet)
{
    // HarmCanPlayDeath must have said yes first, as the visualizer is used without a test.
    CVisualizer& v = *npc.m_visualizer;
    if (!quiet) {
        v.PlaySound(kHarmDieSoundA);
        v.PlaySound(kHarmDieSoundB);
    }
    TActionStep step;
    step.Action = kActionDie;
    step.Direction = v.targetFacing;
    step.CallbackAt = kCallbackLast;
    if (npc.StateFlags & SF_SpecialDeath) {
        const TAnimationRecord* animation = v.GetCurrentAnimation(kActionDie, v.targetFacing);
        // A special death calls back early instead of on the last frame: at frame 1 of a 12-frame
        // animation, at 0 when there is a single frame or no animation.
        step.CallbackAt = animation && animation->frameCount > 1 ? 1 : 0;
    }
    step.callback = HarmDeathCallbackEntry;
    step.argument = &npc;
    step.data = reinterpret_cast<void*>(intptr_t(npc.Index));
    auto sequence = std::make_unique<CActionSequence>();
    sequence->AddStep(step);
    CActionSequence* started = sequence.get();
    npc.m_actionSequence = std::move(sequence);
    started->Start(&npc, ActionClock());
}

// False makes AgentDie call the death callback itself. Starting an action with no animations would
// leave the agent waiting in SF_Dying for a callback that depends on them.
bool HarmCanPlayDeath(CNpc& npc)
{
    if (!npc.m_visualizer || !npc.HasClassAction(kActionDie))
        return false;
    const TVisualAction* entry = npc.m_visualizer->Action(kActionDie);
    return entry && entry->HasAnimations();
}

void HarmFinishSequence(CNpc& npc)
{
    if (!npc.m_actionSequence)
        return;
    npc.m_actionSequence->Finish();
    npc.m_actionSequence.reset();
}

} // namespace



int32_t DeathLocation(const CAgent& agent)
{
    return agent.ClassValues.runtime392;
}

// Harm without an attacker: there is no fight reaction and no floating amount, and the died event
// carries -1 as the killer.
int32_t AgentTakeDamage(CAgent& agent, int32_t amount, int32_t kinds)
{
    CNpc* npc = HarmNpc(agent);
    if (!npc || HarmGuarded(agent, false) || !agent.m_statistics)
        return 0;
    // Placed before the statistics decide, so harm that is then absorbed still leaves an
    // attractor.
    HarmAttractor(agent);
    if (!agent.m_statistics->TakeDamage(amount, kinds))
        return 0;
    if (agent.m_statistics->Hp <= 0) {
        // An agent that cannot die is put back to 1 hit point and goes on to the hit reaction
        // here, whereas HarmDeathAfterHit ends the hit at that point.
        if (!(agent.ExtraFlags & XF_CannotDie)) {
            RaiseNpcDiedEvents(agent.Index, -1);
            AgentDie(agent, 0);
            return 0;
        }
        agent.m_statistics->Hp = 1;
        RaiseNpcLowHitpointsEvent(agent.Index);
    }
    HarmLowHitPoints(agent);
    if (!npc->m_visualizer)
        return 0;
    // A walking agent keeps walking and only gives the sound.
    if (npc->Walkcount <= 0)
        HarmPlayHit(*npc);
    return npc->m_visualizer->PlaySound(kHarmHitSound);
}

void AgentHitByAgent(CAgent& victim, CAgent* attacker, int32_t damage, int32_t alternative)
{
    CNpc* npc = HarmNpc(victim);
    if (!npc) {
        if (attacker && HarmDecidesFights())
            HarmPlainHitByAgent(victim, attacker, damage);
        return;
    }
    if (HarmGuarded(victim, false) || !victim.m_statistics)
        return;
    HarmAttractor(victim);
    // The hit rules change the victim's hit points themselves, so the loss is measured as the
    // difference before and after.
    const int32_t before = HarmHitPoints(victim);
    int32_t landed = 0;
    // Without an attacker the damage comes off directly and no hit rule is asked. An attacker
    // without statistics lands nothing but still provokes the reaction at the end.
    if (!attacker) {
        victim.m_statistics->Hp -= damage;
        landed = damage != 0;
    } else if (attacker->m_statistics) {
        CStatistics& rules = *attacker->m_statistics;
        CStatistics& target = *victim.m_statistics;
        if (target.IsCharacter())
            landed = alternative ? rules.RangedHitCharacter(target, damage) : rules.MeleeHitCharacter(target, damage);
        else
            landed = alternative ? rules.RangedHitMonster(target, damage) : rules.MeleeHitMonster(target, damage);
    }
    const int32_t lost = before - HarmHitPoints(victim);
    // A miss, or a hit that cost nothing, skips the whole block and still reaches the fight
    // reaction.
    if (landed && lost != 0) {
        HarmFloatAmount(victim, attacker, kHarmDamageTextColour, kHarmDamageText, lost);
        victim.ClassValues.FightWalkCounter = 0;
        if (HarmDeathAfterHit(victim, attacker)) {
            // HarmDeathAfterHit is also true for an agent kept at 1 hit point, so the flag is
            // asked again: only a real death gets the weapon sound.
            if (!(victim.ExtraFlags & XF_CannotDie))
                HarmWeaponSound(victim, attacker);
            return;
        }
        HarmLowHitPoints(victim);
        if (npc->m_visualizer)
            npc->m_visualizer->PlaySound(kHarmHitSound);
        HarmWeaponSound(victim, attacker);
        // About 30 hits in 100 interrupt the victim, unless it is busy casting.
        if (Rand() % 100 < 30 && npc->m_visualizer && !(victim.StateFlags & SF_CastBusy)) {
            const bool party = (victim.StateFlags & SF_PartyMember) != 0;
            // A moving party member is not stopped by the hit, so it shows the hit action only
            // when it is standing already. Others are halted first and then pass the second
            // HarmMoving test.
            if (HarmMoving(*npc) && !party)
                HarmStop(*npc);
            if (!HarmMoving(*npc))
                HarmPlayHit(*npc);
        }
        // About one hit in ten bleeds, and half of those pass 3, the others 0. An image index of
        // -1 rules it out.
        if (victim.ClassValues.ImageIndices[3] != -1 && npc->m_visualizer && Rand() % 100 < 10)
            npc->m_visualizer->BleedEffect(Rand() % 100 < 50 ? 3 : 0);
    }
    HarmFightReaction(victim, attacker, false);
}

void AgentHitByEffect(CAgent& victim, CAgent* attacker, int32_t amount, int32_t kinds, int32_t showEffects,
                      int32_t ignoreInvisibility)
{
    CNpc* npc = HarmNpc(victim);
    if (!npc || HarmGuarded(victim, ignoreInvisibility != 0) || !victim.m_statistics)
        return;
    HarmAttractor(victim);
    const int32_t before = HarmHitPoints(victim);
    CStatistics& target = *victim.m_statistics;
    int32_t landed = 0;
    if (!attacker || !attacker->m_statistics)
        landed = target.TakeDamage(amount, kinds);
    else if (target.IsCharacter())
        landed = attacker->m_statistics->EffectHitCharacter(target, kinds, amount);
    else
        landed = attacker->m_statistics->EffectHitMonster(target, kinds, amount);
    if (landed) {
        const int32_t lost = before - HarmHitPoints(victim);
        // A hit that landed without loss ends here and provokes nobody, while one that did not
        // land skips this block and goes on to the reaction.
        if (lost == 0)
            return;
        HarmFloatAmount(victim, attacker, kHarmEffectTextColour, kHarmEffectText, lost);
        victim.ClassValues.FightWalkCounter = 0;
        if (showEffects && npc->m_visualizer)
            for (int32_t bit = 0; bit < 4; ++bit)
                if (kinds & (1 << bit))
                    new CSimpleAnimEffect(float(victim.TrueX()), float(victim.TrueY()),
                                          float(victim.Height + kHarmMarkRaise), kHarmKindMarks[bit], 0, 0, 0,
                                          kAnimEffectCentred);
        // Amount and marks are already shown by now, so the killing hit displays them too.
        if (HarmDeathAfterHit(victim, attacker))
            return;
        HarmLowHitPoints(victim);
        if (npc->m_visualizer && !(victim.ExtraFlags & XF_Frozen)) {
            if (HarmMoving(*npc) && !(victim.StateFlags & SF_PartyMember) && !victim.Locked)
                HarmStop(*npc);
            HarmPlayHit(*npc);
        }
    }
    HarmFightReaction(victim, attacker, true);
}

int32_t AgentKnockBack(CAgent& agent, int32_t x, int32_t y, int32_t stun)
{
    CNpc* npc = HarmNpc(agent);
    if (!npc || !npc->m_visualizer || (agent.StateFlags & SF_Peaceful) || npc->m_actionSequence)
        return 0;
    // The rest of the current step is completed at once, so the slide starts from where that step
    // would have ended: 3 frames left at 4.0 add 12 to Fx. X and Y are then cut to whole numbers.
    if (npc->Walkcount > 0) {
        npc->Fx += float(npc->Walkcount) * npc->CellDx;
        npc->Fy += float(npc->Walkcount) * npc->CellDy;
        npc->X = int32_t(npc->Fx);
        npc->Y = int32_t(npc->Fy);
        npc->Walkcount = 0;
    }
    npc->ClearPath();
    HarmFinishSequence(*npc);
    npc->StandStill();
    HarmClearMarks(agent);
    agent.FacePoint(x, y);
    // Facings run from 0 to 15 and 8 is half a turn, so 3 becomes 11 and 12 becomes 4. The agent
    // faces the point and slides backwards from it.
    const int32_t away = (npc->m_visualizer->targetFacing + 8) % 16;
    // Each cell of the slide is tested; the slide stops short of the first
    // blocked one.
    const int32_t steps = HarmSlideSteps(away);
    const int32_t free = HarmFreeSteps(agent, away, steps, kHarmKnockMask);
    // With the first cell blocked there is no slide, but the fight still ends, the stun is still
    // cast and the result is 1.
    const int32_t frames = free > 0 ? HarmSlide(*npc, away, free, steps) : 0;
    HarmDestroyFight(agent);
    if (stun != 0 && g_SpellEngineHooks.castAgentSpell) {
        CSpellRequest request(kHarmKnockBytes);
        request.Type() = kHarmKnockSpell;
        request.TargetId() = agent.Index;
        request.Flags() = kHarmKnockFlags;
        request.Level() = 99;
        // The stun is lengthened by the slide so that its full length remains afterwards: a stun
        // of 20 with a slide of 4 frames sends 24 and 4.
        request.P(1) = stun + frames;
        request.P(2) = frames;
        g_SpellEngineHooks.castAgentSpell(request);
    }
    return 1;
}

int32_t AgentStepBack(CAgent& agent, CAgent& attacker)
{
    CNpc* npc = HarmNpc(agent);
    // An agent with a step delta is already on the move and stays with it. The attacker has to be
    // promoted and carry XF_PowerHit.
    if (!npc || !npc->m_visualizer || agent.CellDx != 0.0f || agent.CellDy != 0.0f ||
        (agent.ExtraFlags & XF_Invisible) || (agent.StateFlags & SF_Peaceful) || !attacker.IsPromoted() ||
        !(attacker.ExtraFlags & XF_PowerHit))
        return 0;
    const CAgentClass* attackerClass = attacker.GetClass();
    // HasAction is asked before CurrentAction serves as an index into the class's actions.
    if (!attackerClass || !attackerClass->HasAction(attacker.CurrentAction) ||
        !(attackerClass->actions[attacker.CurrentAction].actionParameter & kHarmPushBit))
        return 0;
    agent.FaceAgent(attacker);
    const int32_t away = (npc->m_visualizer->targetFacing + 8) % 16;
    const int32_t steps = HarmSlideSteps(away);
    // All or nothing, unlike knock-back: two steps must be free even in the in-between directions,
    // where the slide covers one. The slide can therefore pass `steps` as both counts and run at
    // full length. The agent has turned to the attacker even when this refuses.
    if (HarmFreeSteps(agent, away, 2, kHarmStepBackMask) < 2)
        return 0;
    npc->StandStill();
    HarmSlide(*npc, away, steps, steps);
    HarmDestroyFight(agent);
    return 1;
}

void AgentDie(CAgent& agent, int32_t quiet)
{
    CNpc* npc = HarmNpc(agent);
    // A base agent has no dying phase and is dead at once.
    if (!npc) {
        HarmBaseDie(agent);
        return;
    }
    agent.Locked = 0;
    npc->ClearPath();
    // The hero counts as dead unless the feigning skill is active and there are hit points left.
    if (agent.Index == 0)
        HarmSetHeroDead(!(HarmHeroFeigns(agent) && HarmHitPoints(agent) > 0));
    // The second pass, normally from the death callback: SF_Dying is already set and only the
    // final steps remain.
    if (agent.StateFlags & SF_Dying) {
        HarmBaseDie(agent);
        return;
    }
    if (agent.StateFlags & SF_Dead)
        return;
    // The old sequence is finished before the dying mark is set and before HarmPlayDeath puts its
    // own in the same place.
    HarmFinishSequence(*npc);
    agent.StateFlags |= SF_Dying;
    const CAgentClass* agentClass = agent.GetClass();
    // The roll is 0 to 99, so a chance of 0 never succeeds and 100 always does. The mark must be
    // set before HarmPlayDeath, which reads it to choose the callback frame.
    if (agentClass && Rand() % 100 < agentClass->deathEffectChance) {
        if (npc->m_visualizer)
            npc->m_visualizer->DeathEffectB();
        agent.StateFlags |= SF_SpecialDeath;
    }
    const bool animated = HarmCanPlayDeath(*npc);
    if (animated)
        HarmPlayDeath(*npc, quiet);
    HarmDestroyFight(agent);
    // AgentRevive builds the sight anew if it is missing, so it can go here.
    agent.m_sight.reset();
    agent.m_behaviour.reset();
    if (npc->m_visualizer)
        npc->m_visualizer->RemoveEffects(-1);
    HarmClearMarks(agent);
    // Comes last, because the callback may finish the death or move the agent, and the fight,
    // sight and marks should be gone by then.
    if (!animated)
        AgentDeathCallback(agent);
}

void AgentDeathCallback(CAgent& agent)
{
    if (agent.StateFlags & SF_Dead)
        Warning("Npc dead ahead of callback");
    if (agent.StateFlags & SF_SpecialDeath)
        agent.StateFlags |= SF_Remains;
    const int32_t location = DeathLocation(agent);
    CLocationList* locations = g_LocationLists[0];
    // No location, no list or an index past its end means real death. The call to AgentDie below
    // finds SF_Dying set on a promoted agent and takes the second pass.
    if (location == -1 || !locations || location >= locations->Count()) {
        CVisualizer* v = HarmVisual(agent);
        if (v && !HarmHeroFeigns(agent))
            v->DeathEffectA();
        AgentDie(agent, 0);
        return;
    }
    int32_t x = 0, y = 0;
    locations->GetScreenPosition(x, y, 0, 0, location);
    // The location gives the point where the midpoint should lie, so the midpoint's offset is
    // taken off: x 400 with Mx 24 puts X at 376.
    agent.X = x - (agent.MidpointValid ? agent.Mx : 0);
    agent.Y = y - (agent.MidpointValid ? agent.My : 0);
    agent.Fx = float(agent.X);
    agent.Fy = float(agent.Y);
    // Read after X and Y have changed, so the destination is the new cell and nothing draws the
    // agent back to where it fell.
    agent.CellDestinationX = agent.CellX();
    agent.CellDestinationY = agent.CellY();
    agent.UpdateReservedCell();
    agent.Arrive();
}

// Takes back the death marks, the sight and the pose. Hit points stay as they are, so a caller
// that wants others has to set them.
void AgentRevive(CAgent& agent)
{
    agent.StateFlags &= ~uint32_t(SF_Dying | SF_Dead);
    RaiseNpcRevivedEvent(agent.Index);
    if (agent.Index == 0)
        HarmSetHeroDead(false);
    CNpc* npc = HarmNpc(agent);
    if (!npc)
        return;
    if (!agent.m_sight) {
        agent.m_sight = std::make_unique<CAgentSight>();
        agent.m_sight->SetOwner(&agent);
    }
    if (npc->m_visualizer) {
        CVisualizer& v = *npc->m_visualizer;
        // Always takes the head of the list, so the loop relies on DeleteEffect unlinking what it
        // deletes.
        while (v.effects)
            v.DeleteEffect(v.effects);
        if (agent.PlayActionPair(kActionDie, kActionStill, 1) && npc->m_actionSequence)
            npc->m_actionSequence->SequenceFlags |= kSequenceStandStill;
    }
    if (agent.Index == 0)
        HarmSetHeroDead(false);
}
