/*
 * Runs the special moves of the three hero classes: the warrior's sweeping blow, the wizard's
 * change of places with a target and the survivor's sneak. Activate tests the conditions and
 * begins the move, and Update then advances it by one frame per call. A special holds its hero by
 * agent index and looks it up each time, so a hero that has vanished is noticed rather than
 * reached through an old pointer. Warrior and wizard pay stamina once at the start, while the
 * survivor pays on each update until the move is switched off or the counter runs out.
 */
#include "agents/HeroClassPower.h"

#include "agents/ActionSequence.h"
#include "agents/Agent.h"
#include "agents/AgentHarm.h"
#include "agents/AgentInventory.h"
#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "agents/AgentMovement.h"
#include "agents/AgentSave.h"
#include "agents/AgentSeams.h"
#include "agents/AlignmentManager.h"
#include "agents/HeroParty.h"
#include "agents/Visualizer.h"
#include "core/ByteOrder.h"
#include "core/Memory.h"
#include "core/SaveStream.h"
#include "core/Translator.h"
#include "effects/AnimEffects.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ItemStatistic.h"
#include "objects/ObjectManager.h"
#include "world/ParentObject.h"
#include "rules/Statistics.h"
#include "core/SpellRequest.h"
#include "world/CellManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kSpecialNoWeaponText = 73;
constexpr int32_t kSpecialBowText = 74;
constexpr int32_t kSpecialTiredText = 75;
constexpr int32_t kSpecialSpellWeaponText = 76;
constexpr int32_t kSpecialWizardTiredText = 71;
constexpr int32_t kSpecialNoPathText = 72;
constexpr int32_t kSpecialWarriorSound = 50;
constexpr int32_t kSpecialWizardSound = 51;
constexpr int32_t kSpecialSurvivorSound = 52;
constexpr int32_t kSpecialWarriorFrames = 24;
// Also the frame at which the wizard is fully invisible, so the jump itself is not seen.
constexpr int32_t kSpecialSwapFrame = 24;
constexpr int32_t kSpecialHitAnimation = 208;
constexpr int32_t kSpecialSwapAnimation = 201;
// Taken from StaminaCounter on each update, not from the Stamina statistic.
constexpr int32_t kSpecialSurvivorDrain = 5;
constexpr char kSpecialLight[] = "Wizard special";
constexpr char kSpecialSourceLight[] = "Wizard special source";

// The kind is tested before the cast, so any agent that isn't of kind 2 yields null like a missing
// one.
CPartyMember* SpecialHero(int32_t agent)
{
    CAgent* hero = g_AgentManager ? g_AgentManager->GetAgent(agent) : nullptr;
    return hero && hero->Kind() == 2 ? static_cast<CPartyMember*>(hero) : nullptr;
}

CCharacterStatistics* SpecialStats(CAgent& hero)
{
    return hero.m_statistics && hero.m_statistics->IsCharacter()
               ? static_cast<CCharacterStatistics*>(hero.m_statistics.get())
               : nullptr;
}

// Without character statistics this is 0, so the callers refuse the move as if the hero were
// tired.
int32_t SpecialStamina(CAgent& hero)
{
    const CCharacterStatistics* stats = SpecialStats(hero);
    return stats ? stats->Stamina : 0;
}

// Stamina is held in two places, the hero's running counter and the statistic, and both are
// charged.
void SpecialPay(CPartyMember& hero)
{
    hero.StaminaCounter -= kSpecialCounterCost;
    if (CCharacterStatistics* stats = SpecialStats(hero))
        stats->Stamina -= kSpecialStaminaCost;
}

void SpecialText(CPartyMember& hero, int32_t id)
{
    // The text goes through "%s" so that a percent sign in a translation isn't read as a format.
    if (hero.m_visualizer)
        hero.m_visualizer->FloatText("%s", g_Translator.GetText(kTextGroupGame, id));
}

void SpecialFinishSequence(CNpc& npc)
{
    if (!npc.m_actionSequence)
        return;
    // The sequence is told to finish while it still exists; resetting alone would skip that step.
    npc.m_actionSequence->Finish();
    npc.m_actionSequence.reset();
}

// A one-step "special" action in the hero's facing.
void SpecialStartStep(CNpc& npc, TActionStep step)
{
    auto sequence = std::make_unique<CActionSequence>();
    step.Action = kActionSpecial;
    step.Direction = npc.m_visualizer ? npc.m_visualizer->facing : 0;
    sequence->AddStep(step);
    sequence->SequenceFlags = kSequenceStandStill;
    // The raw pointer is kept because ownership moves to the character on the next line. The
    // sequence is installed before it starts, so whatever Start does finds it in place.
    CActionSequence* started = sequence.get();
    npc.m_actionSequence = std::move(sequence);
    started->Start(&npc, ActionClock());
}

// The object type of the item worn in the weapon slot, -1 none.
int32_t SpecialWeaponType(const CAgent& hero)
{
    const int32_t list = hero.InventoryList;
    if (hero.Inventory < 0 || list < 0 || list >= kInventoryListCount || !g_InventoryManagers[list])
        return -1;
    TInventory* inventory = g_InventoryManagers[list]->GetInventory(hero.Inventory);
    if (!inventory)
        return -1;
    int32_t type = -1;
    // Stops at the first item in the weapon slot.
    for (int32_t entry = 0; entry < inventory->EntryCount() && type == -1; ++entry)
        if (inventory->Item(entry).slot == kWeaponSlot)
            type = inventory->Item(entry).objectType;
    // The type is copied out by now. Every path that obtained the inventory must come through
    // here, so don't return from inside the loop.
    ReleaseInventory(inventory, false);
    return type;
}

// Looks through removable and permanent charms alike; one matching spell type is enough.
bool SpecialWeaponCarriesSpell(const CAgent& hero)
{
    const CItemStatistic* item = hero.m_equipment[kWeaponSlot];
    if (!item)
        return false;
    for (const auto* charms : {&item->removableCharms, &item->permanentCharms})
        for (const CharmRef& ref : *charms)
            if (ref.charm)
                for (int32_t spell : ref.charm->spellTypes)
                    if (spell == 76 || spell == 77 || spell == 78)
                        return true;
    return false;
}

bool SpecialHostile(const CAgent& hero, const CAgent& other)
{
    return AlignmentsHostile(hero.m_alignment, other.m_alignment);
}

// The hero's drawn point: its visual's draw position, else its position.
void SpecialDrawnPoint(const CNpc& hero, int32_t* x, int32_t* y)
{
    *x = hero.X;
    *y = hero.Y;
    if (hero.m_visualizer && hero.m_visualizer->imageData) {
        *x = hero.m_visualizer->spriteX;
        *y = hero.m_visualizer->spriteY;
    }
}

void SpecialSetVisibility(CNpc& hero, int32_t visibility)
{
    if (hero.m_visualizer)
        hero.m_visualizer->visibility = visibility;
}

void SpecialSwap(CPartyMember& hero, int32_t targetIndex)
{
    CAgent* target = g_AgentManager ? g_AgentManager->GetAgent(targetIndex) : nullptr;
    if (!target)
        return;
    int32_t hx = 0, hy = 0;
    SpecialDrawnPoint(hero, &hx, &hy);
    // Only a promoted target may be cast to CNpc, so both the effect and the clearing of its path
    // belong inside this test.
    if (target->IsPromoted()) {
        // The gap between the hero's drawn point and its position is applied to the target as
        // well. With the hero at X 300 and drawn at 310, an effect for a target at X 500 appears
        // at 510.
        const int32_t dx = hx - hero.X, dy = hy - hero.Y;
        new CLitAnimEffect(kSpecialSourceLight, float(target->X + dx), float(target->Y + dy),
                           float(target->Height + 60), kSpecialSwapAnimation, 2, -1, 0,
                           kAnimEffectCentred | 0x2 | kAnimEffectBackwards);
        static_cast<CNpc*>(target)->ClearPath();
    }
    target->StandStill();
    // Both cells are read before either agent moves; otherwise the target would be sent to the
    // cell it already stands on.
    const int32_t heroColumn = hero.CellX(), heroRow = hero.CellY();
    const int32_t targetColumn = target->CellX(), targetRow = target->CellY();
    hero.SetPosition(targetColumn, targetRow, -1);
    target->SetPosition(heroColumn, heroRow, -1);
}

void SpecialWriteWords(TSaveStream& stream, const int32_t* words, int32_t count)
{
    // Room for three words, so count must not be above 3.
    uint8_t bytes[12];
    for (int32_t i = 0; i < count; ++i)
        PutLE32(bytes + 4 * i, words[i]);
    stream.Write(bytes, size_t(count) * 4);
}

void SpecialReadWords(TSaveStream& stream, int32_t* words, int32_t count)
{
    // Zeroed first, so bytes the read leaves untouched come out as 0.
    uint8_t bytes[12] = {};
    stream.Read(bytes, size_t(count) * 4);
    for (int32_t i = 0; i < count; ++i)
        words[i] = GetLE32(bytes + 4 * i);
}

} // namespace

// ---- warrior

void CWarriorSpecial::Activate(int32_t targetIndex)
{
    CPartyMember* hero = SpecialHero(agent);
    if (active || !hero)
        return;
    // The target is optional: a missing one doesn't stop the swing, a peaceful one does. The
    // manager needs no test, as SpecialHero found the hero through it.
    const CAgent* target = g_AgentManager->GetAgent(targetIndex);
    if ((target && (target->StateFlags & SF_Peaceful)) || !hero->m_visualizer)
        return;
    const int32_t weapon = SpecialWeaponType(*hero);
    if (weapon == -1) {
        SpecialText(*hero, kSpecialNoWeaponText);
        return;
    }
    if (g_ObjectManager && weapon < g_ObjectManager->ParentCount() && (g_ObjectManager->Parent(weapon).flags & kSbBow)) {
        SpecialText(*hero, kSpecialBowText);
        return;
    }
    // Stamina must exceed the cost; having exactly the cost is refused.
    if (SpecialStamina(*hero) <= kSpecialStaminaCost) {
        SpecialText(*hero, kSpecialTiredText);
        return;
    }
    if (SpecialWeaponCarriesSpell(*hero)) {
        SpecialText(*hero, kSpecialSpellWeaponText);
        return;
    }
    // All refusals lie above this point, so a refused move neither breaks off the hero's current
    // action nor costs stamina.
    SpecialFinishSequence(*hero);
    hero->ClearPath();
    hero->StandStill();
    TActionStep step;
    step.CallbackAt = kCallbackLast;
    // The step keeps a plain pointer to this special, which must therefore outlive the sequence.
    step.argument = this;
    SpecialStartStep(*hero, step);
    active = 1;
    frame = 0;
    // Forgets the agents struck by the previous swing, so they can be hit again.
    hitCount = 0;
    hero->m_visualizer->PlaySound(kSpecialWarriorSound);
    SpecialPay(*hero);
}

bool CWarriorSpecial::Update()
{
    if (!active)
        return false;
    ++frame;
    CPartyMember* hero = SpecialHero(agent);
    // The blade is live in frames 9 to 21, 13 steps of 22.5 degrees. For facing 0 it starts at 90
    // + 22.5 = 112.5 degrees and ends at 382.5, three quarters of a circle; each further facing
    // turns the whole sweep by 22.5 degrees.
    if (hero && hero->m_visualizer && frame >= 9 && frame <= 21) {
        const float angle = float(hero->m_visualizer->facing) * 0.3926991f + 1.5707964f +
                            float(frame - 8) * 0.3926991f;
        const int32_t bladeX = int32_t(float(hero->TrueX()) + 64.0f * std::cos(angle));
        // The sine is subtracted because Y grows downwards on the map, while the angle runs
        // counterclockwise.
        const int32_t bladeY = int32_t(float(hero->TrueY()) - 64.0f * std::sin(angle));
        for (int32_t i = 0; i < g_AgentManager->Count(); ++i) {
            CAgent* other = g_AgentManager->GetAgent(i);
            if (!other || other == hero || other->CurrentMap != hero->CurrentMap || !other->IsPromoted())
                continue;
            auto* npc = static_cast<CNpc*>(other);
            if (!npc->m_visualizer || !npc->m_visualizer->SortSprite() || (other->StateFlags & SF_Peaceful) ||
                !SpecialHostile(*hero, *other))
                continue;
            // Dying or dead agents are passed over unless they are still in their hit action.
            if ((other->StateFlags & (SF_Dying | SF_Dead)) && other->CurrentAction != kActionHit)
                continue;
            if (OctagonalDistance(other->TrueX() - bladeX, other->TrueY() - bladeY) >= uint32_t(kWarriorReach))
                continue;
            if (g_CellManager && g_CellManager->IsLineBlocked(bladeX, bladeY, other->TrueX(), other->TrueY(), 1))
                break;
            // An agent is struck once per swing though the blade may pass near it in several
            // frames, and the cap keeps the index inside the hits array.
            if (hitCount >= kWarriorMaxHits || std::find(hits, hits + hitCount, i) != hits + hitCount)
                continue;
            hits[hitCount++] = i;
            auto* mark = new CSimpleAnimEffect(float(other->TrueX()), float(other->TrueY()), float(other->Height),
                                               kSpecialHitAnimation, 2, -1, 0, kAnimEffectCentred);
            mark->SetKind(kAnimKindUncovered);
            AgentHitByAgent(*other, hero, 1, 0);
        }
    }
    // The last frame still returns true; the next call reports false.
    if (frame >= kSpecialWarriorFrames)
        active = 0;
    return true;
}

// ---- wizard

void CWizardSpecial::Activate(int32_t targetIndex)
{
    CPartyMember* hero = SpecialHero(agent);
    if (active || !hero || (hero->StateFlags & SF_CastBusy) || targetIndex == -1)
        return;
    if (SpecialStamina(*hero) <= kSpecialStaminaCost) {
        SpecialText(*hero, kSpecialWizardTiredText);
        return;
    }
    CAgent* other = g_AgentManager->GetAgent(targetIndex);
    if (!other || (other->StateFlags & SF_Peaceful) || !hero->m_visualizer)
        return;
    // The path serves only to prove that the target can be reached, and is released unused. It
    // starts where the hero's present step will end, not where the hero is now.
    CellPoint* path = nullptr;
    int32_t length = 0, searched = 0;
    if (g_CellManager)
        path = g_CellManager->FindPath(CellU(MoveEndX(*hero), MoveEndY(*hero)), CellV(MoveEndY(*hero)),
                                       other->CellX(), other->CellY(), &length, 3, 0, &searched);
    if (!path) {
        SpecialText(*hero, kSpecialNoPathText);
        return;
    }
    MemFree(path);
    SpecialFinishSequence(*hero);
    // Remembered until the swap, 24 frames later. If the agent is gone by then, SpecialSwap does
    // nothing and the stamina stays spent.
    target = targetIndex;
    hero->ClearPath();
    hero->StandStill();
    TActionStep step;
    step.End = 16;
    step.CallbackAt = kCallbackLast;
    // The step is held until frame 32, when Update stops it and plays the return.
    step.StepFlags = kStepHold;
    SpecialStartStep(*hero, step);
    active = 1;
    frame = 0;
    hero->m_visualizer->PlaySound(kSpecialWizardSound);
    SpecialPay(*hero);
}

bool CWizardSpecial::Update()
{
    if (!active)
        return false;
    ++frame;
    CPartyMember* hero = SpecialHero(agent);
    // The special-effect counter must be lowered exactly once for each raise. The frame has
    // already been advanced here, so at 1 nothing was raised yet, and at 24 the lowering further
    // down hasn't run.
    if (!hero) {
        // Frames 1 to the swap's raised the special-effect count.
        if (frame > 1 && frame <= kSpecialSwapFrame)
            g_SpellEngineHooks.addSpecialCounter(-1);
        active = 0;
        return true;
    }
    const int32_t x = hero->TrueX(), y = hero->TrueY(), z = hero->Height;
    if (frame == 1) {
        g_SpellEngineHooks.addSpecialCounter(1);
        CLightEffect(kSpecialLight, x, y, z, 32, 0);
        CLightEffect(kSpecialSourceLight, x, y, z, 24, 0);
    }
    // Fades out and in around the swap: frame 16 gives 100, frame 20 gives 50 and frame 24 gives
    // 0. Then frame 25 gives 100 / 8 = 12, frame 31 gives 87, and from 32 on it is a full 100.
    if (frame >= 16 && frame <= 24)
        SpecialSetVisibility(*hero, (24 - frame) * 100 / 8);
    else if (frame >= 25 && frame <= 31)
        SpecialSetVisibility(*hero, (frame * 100 - 2400) / 8);
    else if (frame >= 32)
        SpecialSetVisibility(*hero, 100);
    if (frame == 16) {
        int32_t dx = 0, dy = 0;
        SpecialDrawnPoint(*hero, &dx, &dy);
        new CLitAnimEffect(kSpecialSourceLight, float(dx), float(dy), float(z + 60), kSpecialSwapAnimation, 2, -1, 0,
                           3);
    }
    if (frame == kSpecialSwapFrame) {
        g_SpellEngineHooks.addSpecialCounter(-1);
        // The coordinates were read at the top of the call, so this light stands at the place the
        // hero is leaving.
        CLightEffect(kSpecialLight, x, y, z, 32, 0);
        SpecialSwap(*hero, target);
    }
    // The held step is released and finished before its backwards counterpart starts. Only this
    // second step carries the special as its argument.
    if (frame == 32 && hero->m_actionSequence) {
        hero->m_actionSequence->StopLooping();
        SpecialFinishSequence(*hero);
        TActionStep step;
        step.StepFlags = kStepBackwards;
        step.argument = this;
        SpecialStartStep(*hero, step);
    }
    if (frame > 47)
        active = 0;
    return true;
}

// Writes 12 bytes in the order active, frame, target, which Load must mirror. The agent and type
// aren't included; MakeHeroSpecial sets them.
void CWizardSpecial::Save(TSaveStream& stream) const
{
    const int32_t words[3] = {active, frame, target};
    SpecialWriteWords(stream, words, 3);
}

void CWizardSpecial::Load(TSaveStream& stream)
{
    int32_t words[3] = {};
    SpecialReadWords(stream, words, 3);
    active = words[0];
    frame = words[1];
    target = words[2];
}

// ---- survivor

void CSurvivorSpecial::Activate(int32_t)
{
    // The same call switches the sneak on and off, and the target is ignored. There is no stamina
    // test here; Update ends the move when the counter is too low.
    CPartyMember* hero = SpecialHero(agent);
    if (!hero)
        return;
    if (!active) {
        active = 1;
        hero->Walkspeed = ClampedWalkspeed(hero->Walkspeed / 2);
        hero->StateFlags |= SF_SpecialMove;
        if (hero->m_visualizer)
            hero->m_visualizer->PlaySound(kSpecialSurvivorSound);
    } else {
        // Takes back the flag and the speed set at the start. Update does the same when the
        // counter runs out, so a change to one ending belongs in the other too.
        active = 0;
        hero->StateFlags &= ~uint32_t(SF_SpecialMove);
        hero->Walkspeed = ClampedWalkspeed(hero->Walkspeed * 2);
    }
    hero->StandStill();
}

// Returns false even while the sneak is on, unlike the other two specials. A counter of 12 falls
// to 7, then to 2, and the third update sets it to 0 and ends the move.
bool CSurvivorSpecial::Update()
{
    CPartyMember* hero = active ? SpecialHero(agent) : nullptr;
    if (!hero)
        return false;
    // The sneak ends once the counter cannot pay another drain.
    if (hero->StaminaCounter <= kSpecialSurvivorDrain) {
        hero->StaminaCounter = 0;
        hero->StateFlags &= ~uint32_t(SF_SpecialMove);
        hero->Walkspeed = ClampedWalkspeed(hero->Walkspeed * 2);
        active = 0;
    } else {
        hero->StaminaCounter -= kSpecialSurvivorDrain;
    }
    return false;
}

void CSurvivorSpecial::Save(TSaveStream& stream) const
{
    // Just the active word is written; the hero's flag and walking speed are not part of this
    // record.
    SpecialWriteWords(stream, &active, 1);
}

void CSurvivorSpecial::Load(TSaveStream& stream)
{
    SpecialReadWords(stream, &active, 1);
}

// ---- making

std::unique_ptr<CHeroSpecial> MakeHeroSpecial(int32_t agent, int32_t heroClass, int32_t type)
{
    // An unknown class yields null, so the caller has to test the result. The agent index must be
    // set before use, since every Activate and Update finds the hero by it.
    std::unique_ptr<CHeroSpecial> special;
    if (heroClass == 0)
        special = std::make_unique<CWarriorSpecial>();
    else if (heroClass == 1)
        special = std::make_unique<CWizardSpecial>();
    else if (heroClass == 2)
        special = std::make_unique<CSurvivorSpecial>();
    else
        return nullptr;
    special->agent = agent;
    special->type = type;
    return special;
}
