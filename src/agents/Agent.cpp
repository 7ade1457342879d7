/*
 * Runs each agent's frame as a chain of early returns: whatever claims the frame first, such as a
 * lock, death, a fight or walking, keeps the later steps from running, and scripts or behaviours
 * get what is left. A promoted agent has its own chain, and a party member puts its special in
 * front of that one. Saving works in layers: each class writes its part behind that of its base,
 * with owned components reduced to presence words. Facing is split between a target that is set at
 * once and turn steps that move towards it.
 */
#include "agents/Agent.h"

#include "agents/AgentBlocks.h"
#include "agents/AgentClass.h"
#include "agents/AgentManager.h"
#include "agents/AgentPlateSeams.h"
#include "agents/AgentSeams.h"
#include "agents/AlignmentManager.h"
#include "agents/BehaviourHooks.h"
#include "core/RandomTable.h"
#include "rules/Statistics.h"

#include <algorithm>
#include <cstring>

uint32_t OctagonalDistance(int32_t dx, int32_t dy)
{
    // Widened before the negation, because the lowest int32_t value has no positive counterpart in
    // 32 bits.
    const uint32_t a = uint32_t(dx < 0 ? -int64_t(dx) : dx);
    const uint32_t b = uint32_t(dy < 0 ? -int64_t(dy) : dy);
    const uint32_t big = std::max(a, b);
    const uint32_t small = std::min(a, b);
    // Each term is truncated on its own. Offsets of 300 and 400 give 400 + 12 + 3 + 75 + 37 + 4 +
    // 2 = 533, where the exact distance is 500.
    return big + big / 32 + big / 128 + small / 4 + small / 8 + small / 64 + small / 128;
}

// ---- CAgent

CAgent::CAgent() : TAgentRecord{}
{
    X = Y = kAgentStartPosition;
    Fx = Fy = float(kAgentStartPosition);
    // Same formula as CellX and CellY, so a new agent already stands on its destination: 1000 / 32
    // = 31 and 500 / 32 = 15.
    CellDestinationX = (X + Y) / 32;
    CellDestinationY = Y / 32;
    Inventory = -1;
    CurrentDialog = -1;
    TalkingTo = -1;
    Group = GroupIndex = -1;
    SourceEgg = -1;
    CurrentMap = -1;
    BehaviorId = BehaviorParam = BehaviorAlt = -1;
    Thissize = kBaseThissize;
}

CAgent::~CAgent() = default;

void* CAgent::operator new(size_t size)
{
    return AllocateAgentBlock(size);
}

void CAgent::operator delete(void* block, size_t size)
{
    FreeAgentBlock(block, size);
}

void CAgent::SetClass(CAgentClass* agentClass)
{
    m_class = agentClass;
    if (agentClass)
        ClassValues = agentClass->agentTemplate;
}

void CAgent::Lock(int32_t frames)
{
    // A shorter lock never cuts a longer one that is still running.
    Locked = std::max(Locked, frames);
}

// Switching off clears only SF_Peaceful; SF_PeacefulMark stays set once the agent has been
// peaceful.
void CAgent::SetPeaceful(bool on)
{
    if (on)
        StateFlags |= SF_Peaceful | SF_PeacefulMark;
    else
        StateFlags &= ~uint32_t(SF_Peaceful);
}

// True even on the frame the fight ends, so the base update leaves walking, searching and scripts
// to the next frame.
bool CAgent::RunFight()
{
    if (!m_fight)
        return false;
    // The component is handed over when the agent object is replaced, so its back pointer is set
    // again before every update.
    m_fight->agent = this;
    switch (m_fight->Update()) {
    case kFightOver:
        m_fight.reset();
        break;
    case kFightWalk:
        Walk();
        break;
    default:
        break;
    }
    return true;
}

void CAgent::SearchOrScript()
{
    const bool fightStarted = LookForEnemy();
    if (!fightStarted && !m_fight)
        RunScript();
}

void CAgent::Update()
{
    if (Locked > 0) {
        --Locked;
        return;
    }
    if (StateFlags & SF_Dead)
        return;
    // Dying lasts until the next unlocked update, which turns it into dead and does nothing else.
    if (StateFlags & SF_Dying) {
        StateFlags = (StateFlags & ~uint32_t(SF_Dying)) | SF_Dead;
        return;
    }
    if ((ExtraFlags & XF_Frozen) || (StateFlags & SF_EggSpawned))
        return;
    if (RunFight())
        return;
    if (Walk() || (ExtraFlags & XF_GroupControlled))
        return;
    SearchOrScript();
}

void CAgent::FillSlots(TAgentRecord& record) const
{
    record.nameSlot = !m_name.empty();
    record.parentSlot = m_class != nullptr;
    record.ClassValues.statisticsSlot = m_statistics != nullptr;
    record.ClassValues.alignmentSlot = m_alignment >= 0;
    record.inventoryHolderSlot = 0;
    record.fightSlot = m_fight != nullptr;
    record.sightSlot = m_sight != nullptr;
    record.magicSlot = m_magic != nullptr;
    record.behaviourSlot = m_behaviour != nullptr;
    record.keyImageSlot = m_keyImage != nullptr;
    record.programSlot = !m_program.empty();
    record.regionListSlot = !m_regions.empty();
    record.labelsSlot = !m_labels.empty();
}

void CAgent::WriteRecord(uint8_t* out) const
{
    TAgentRecord record = *this;
    FillSlots(record);
    WriteAgentRecord(out, record);
}

void CAgent::ReadRecord(const uint8_t* in)
{
    // The size belongs to the class of the live object and was set by its constructor, so the
    // saved value must not replace it.
    const int32_t size = Thissize;
    ReadAgentRecord(in, *this);
    Thissize = size;
}

// ---- facing

void CAgent::SetDirection(int32_t facing)
{
    if (auto* npc = dynamic_cast<CNpc*>(this); npc && npc->m_visualizer)
        npc->m_visualizer->targetFacing = facing & 15;
}

namespace {

// Distance on the circle of 16 facings for a difference from -16 to 16: 15 becomes 1, and 8 is the
// farthest.
int32_t Fold(int32_t x)
{
    x = x < 0 ? -x : x;
    return x > 8 ? 16 - x : x;
}

// The single step (+1 or -1) that turns `facing` towards `target`.
int32_t StepTowards(int32_t facing, int32_t target)
{
    // From 14 to 1 the difference is 13; Fold(14) = 2 is less than Fold(12) = 4, so the turn goes
    // up through 15 and 0. Opposite facings tie and turn down.
    const int32_t d = facing - target;
    return Fold(d + 1) < Fold(d - 1) ? 1 : -1;
}

} // namespace

void CAgent::TurnStep()
{
    auto* npc = dynamic_cast<CNpc*>(this);
    if (!npc || !npc->m_visualizer)
        return;
    CVisualizer& v = *npc->m_visualizer;
    if (v.facing == v.targetFacing)
        return;
    const int32_t step = StepTowards(v.facing, v.targetFacing);
    v.facing = (v.facing + step + 16) & 15;
    // Up to two facings per call; the second is skipped on arrival so that the turn does not
    // overshoot.
    if (v.facing != v.targetFacing)
        v.facing = (v.facing + step + 16) & 15;
}

int32_t CAgent::TurnDistance(int32_t target, int32_t current)
{
    target &= 15;
    current &= 15;
    int32_t steps = 0;
    while (current != target && steps < 16) {
        current = (current + StepTowards(current, target) + 16) & 15;
        ++steps;
    }
    // Counts single facings, at most 8, while TurnStep covers two per call.
    return steps;
}

// ---- CNpc

CNpc::CNpc() : TNpcRecord{}
{
    VisualSlot = -1;
    Thissize = kNpcThissize;
}

CNpc::~CNpc()
{
    // The sequence is detached while the agent's members still exist; the unique_ptr frees it
    // afterwards.
    if (m_actionSequence)
        m_actionSequence->Finish();
}

// The first hostile repulsive agent in sight is enough to drop both path and fight; Update then
// walks instead of fighting.
bool CNpc::FleeFromRepulsive()
{
    if (!(StateFlags & SF_EggSpawned) || !m_sight || !g_AgentManager)
        return false;
    for (int32_t seen : m_sight->SeenList()) {
        const CAgent* other = g_AgentManager->GetAgent(seen);
        if (!other || !(other->ExtraFlags & XF_Repulsive))
            continue;
        if (!AlignmentsHostile(m_alignment, other->m_alignment))
            continue;
        ClearPath();
        m_fight.reset();
        return true;
    }
    return false;
}

void CNpc::Update()
{
    // Comes before the lock test, so the height is kept up to date for locked and dead agents too.
    UpdateHeight();
    if (Locked >= 1) {
        --Locked;
        return;
    }
    if ((StateFlags & SF_Dead) || (ExtraFlags & XF_Frozen))
        return;
    if (TalkingTo != -1) {
        UpdateDirectMove();
        return;
    }
    if (!m_fight) {
        // The order matters: a running action sequence keeps Walk from being called at all.
        if (m_actionSequence || Walk() || (ExtraFlags & XF_GroupControlled))
            return;
        if (LookForEnemy())
            return;
        if (m_fight || Group != -1)
            return;
        // A script takes precedence; the behaviour ticks only when there is no program.
        if (m_program.empty()) {
            if (m_behaviour)
                m_behaviour->Tick();
        } else {
            RunScript();
        }
        return;
    }
    // A fight waits while the player is in a conversation.
    if (g_AgentPlateSeams.conversationRunning())
        return;
    if (FleeFromRepulsive()) {
        Walk();
        return;
    }
    RunFight();
}

void CNpc::WriteRecord(uint8_t* out) const
{
    // A promoted agent is saved at its true position.
    TAgentRecord record = *this;
    if (MidpointValid) {
        // Only the copy changes. With X = 500 and Mx = -6 the record holds 494 and 0, so TrueX
        // gives 494 before and after loading.
        record.X += Mx;
        record.Y += My;
        record.Mx = record.My = 0;
    }
    FillSlots(record);
    WriteAgentRecord(out, record);
    TNpcRecord npc = *this;
    npc.actionSequenceSlot = m_actionSequence != nullptr;
    npc.visualizerSlot = m_visualizer != nullptr;
    npc.pathSlot = !m_path.empty();
    WriteNpcRecord(out + kBaseRecordBytes, npc);
}

void CNpc::ReadRecord(const uint8_t* in)
{
    CAgent::ReadRecord(in);
    ReadNpcRecord(in + kBaseRecordBytes, *this);
}

// ---- CPartyMember

CPartyMember::CPartyMember() : TPartyRecord{}
{
    WeaponSound = -1;
    LastMonsterRegion = -1;
    ArmedSkill = -1;
    ArmedSpellSkill = -1;
    PendingArrowKind = -1;
    WalkToObject[0] = WalkToObject[1] = WalkToObject[2] = -1;
    LastDungeonRegion = -1;
    Thissize = kPartyThissize;
}

CPartyMember::~CPartyMember() = default;

void CPartyMember::Update()
{
    // A special that returns nonzero takes the whole frame, including the height update and the
    // lock countdown.
    if (m_special && m_special->Update())
        return;
    CNpc::Update();
}

void CPartyMember::WriteRecord(uint8_t* out) const
{
    CNpc::WriteRecord(out);
    TPartyRecord party = *this;
    party.specialSlot = m_special != nullptr;
    WritePartyRecord(out + kNpcRecordBytes, party);
}

void CPartyMember::ReadRecord(const uint8_t* in)
{
    CNpc::ReadRecord(in);
    ReadPartyRecord(in + kNpcRecordBytes, *this);
}

// ---- behaviours, made by the behaviour factory

void CAgent::SetBehaviour(int32_t id, int32_t param, int32_t alt)
{
    m_behaviour.reset();
    if (id == -1) {
        // An id of -1 falls back to alt, then to a random one of the class's four; without a class
        // it stays -1.
        id = alt;
        if (id == -1 && m_class)
            id = m_class->behaviours[Rand() % 4];
    }
    m_behaviour.reset(g_BehaviourHooks.make(id, param));
    if (m_behaviour)
        m_behaviour->Attach(*this);
    // The resolved id is stored, not the -1 passed in, so the record names the behaviour that was
    // really picked. Attach still sees the previous values.
    BehaviorId = id;
    BehaviorParam = param;
    BehaviorAlt = alt;
}

void CAgent::PushWalkToBehaviour(int32_t column, int32_t row, int32_t map)
{
    g_BehaviourHooks.pushWalkTo(*this, column, row, map);
}
