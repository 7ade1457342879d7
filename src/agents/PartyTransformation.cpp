// A party member's transformation into a creature of a monster class and
// back: what the member was is kept aside and given back whole.
#include "agents/ActionSequence.h"
#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentInventory.h"
#include "agents/AgentManager.h"
#include "agents/HeroClassPower.h"
#include "agents/MonsterStatistics.h"
#include "agents/Visualizer.h"
#include "rules/Statistics.h"
#include "world/CellManager.h"
#include "world/World.h"

namespace {

// The same scale by which UpdateStamina turns StaminaCounter into stamina points.
constexpr int32_t kTransformStaminaPerPoint = 300;

// The figure placed for the view, snapped onto its cell and set down on
// the cell the member stood on; the action of a running sequence ends.
void SetTransformedFigureDown(CPartyMember& member, int32_t x, int32_t y, bool idleFirst)
{
    const auto finishSequence = [&member] {
        if (member.m_actionSequence) {
            member.m_actionSequence->Finish();
            member.m_actionSequence.reset();
        }
    };
    // idleFirst chooses whether the sequence ends and the member stands before the placing or
    // after it: before when turning into a creature, after when turning back.
    if (idleFirst) {
        finishSequence();
        member.StandStill();
    }
    if (member.m_visualizer)
        member.m_visualizer->SetCubePosition(g_World ? g_World->ViewOriginX() : 0,
                                             g_World ? g_World->ViewOriginY() : 0);
    member.SnapToCellMidpoint();
    // Comes after the snap, so the cell of the given point decides where the member ends up.
    member.SetPosition(CellU(x, y), CellV(y), -1);
    if (!idleFirst) {
        finishSequence();
        member.StandStill();
    }
}

} // namespace

// Takes a class index to change into, or -1 to change back, and returns the state then in force: 1
// transformed, 0 not. A refused request returns the unchanged state.
int32_t CPartyMember::Transform(int32_t classIndex)
{
    TTransformationBlock& kept = Transformation;
    // Refuses what is already so: any class while transformed, or -1 while not. A creature must
    // therefore change back before it can take another form.
    if ((classIndex != -1) == (kept.Transformed != 0) || !g_AgentManager)
        return kept.Transformed;
    CAgentClass* agentClass = classIndex != -1 ? g_AgentManager->GetClass(classIndex) : nullptr;
    if (classIndex != -1 && (!agentClass || !agentClass->agentTemplate.isMonster))
        return kept.Transformed;
    // Read before the class and figure change, so that the member can be set down on the same
    // spot.
    const int32_t x = TrueX(), y = TrueY();
    ClearPath();
    // Running ends before the class's walk speed is taken, which stopping
    // would halve.
    TryRun(0);
    if (agentClass) {
        kept.Transformed = 1;
        // Copied before SetClass and the monster statistics can alter the live values.
        kept.SavedClassValues = ClassValues;
        kept.SavedClassIndex = m_class ? m_class->classIndex : -1;
        m_savedVisualizer = std::move(m_visualizer);
        m_savedKeyImage = std::move(m_keyImage);
        m_savedSpecial = std::move(m_special);
        m_savedStatistics = std::move(m_statistics);
        m_savedAlignment = m_alignment;
        SetClass(agentClass);
        // The moves above left m_statistics empty, so the creature's own object has to exist
        // before the class statistics and flags are applied.
        m_statistics = std::make_unique<CMonsterStatistics>();
        ApplyMonsterClassStatistics(*agentClass);
        auto* now = dynamic_cast<CCharacterStatistics*>(m_statistics.get());
        const auto* before = dynamic_cast<const CCharacterStatistics*>(m_savedStatistics.get());
        // The character class is carried over from the statistics put aside.
        if (now && before)
            now->CharacterClass = before->CharacterClass;
        StaminaDirection = 0;
        // A creature with 40 stamina starts with a counter of 12000.
        StaminaCounter = kTransformStaminaPerPoint * (now ? now->Stamina : 0);
        ApplyClassFlags(*this, *agentClass, true);
        m_fight.reset();
        CreateVisualizer();
        SetTransformedFigureDown(*this, x, y, true);
        return kept.Transformed;
    }
    // The creature's figure and statistics are destroyed here; the kept ones are moved back once
    // the old class is set.
    m_visualizer.reset();
    m_statistics.reset();
    kept.Transformed = 0;
    SetClass(g_AgentManager->GetClass(kept.SavedClassIndex));
    m_visualizer = std::move(m_savedVisualizer);
    m_keyImage = std::move(m_savedKeyImage);
    m_special = std::move(m_savedSpecial);
    // Given back after SetClass, so that the saved values have the last word over the class's.
    ClassValues = kept.SavedClassValues;
    m_statistics = std::move(m_savedStatistics);
    m_alignment = m_savedAlignment;
    // The equipment is recomputed only now, when the member's own statistics are in place again.
    if (Inventory != -1) {
        CAgentInventory holder;
        holder.Attach(Index);
        holder.RecomputeEquipment();
    }
    if (m_class)
        ApplyClassFlags(*this, *m_class, true);
    // Covers a member that had no figure to put aside.
    if (!m_visualizer)
        CreateVisualizer();
    // A fight is dropped in both directions, so none begun in one form goes on in the other.
    m_fight.reset();
    SetTransformedFigureDown(*this, x, y, false);
    return kept.Transformed;
}
