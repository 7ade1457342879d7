/*
 * Checks how an agent spends a frame and how it is turned into its byte record and back. Update is
 * watched through two probes: a waiting script whose word shrinks with each run, and a fight
 * component that returns queued results and notes the agent it was given. Together they show which
 * of locks, death, fights, specials, action sequences, scripts and behaviours gets the frame. The
 * record tests compare bytes at fixed offsets, and the last test pins the distance estimate used
 * for ranges.
 */
#include "AgentFixture.h"

#include "agents/AgentPlateSeams.h"

#include "core/ByteOrder.h"
#include "rules/Statistics.h"

#include <vector>

namespace {

constexpr int16_t kScriptWait = 1000;

class AgentTest : public AgentFixture {
protected:
    // A script of one long wait: each run counts its word down by one.
    static void GiveWaitingScript(CAgent& agent)
    {
        // The word at index 1 is the one counted down, so one run turns 1000 into 999. ProgramSize
        // is a separate field and has to be set along with the vector.
        agent.m_program = {4, kScriptWait, kScriptWait};
        agent.ProgramSize = int16_t(agent.m_program.size());
    }
    // The start value less what is left: 997 in the word means 3 runs. It reads index 1 unchecked,
    // so the agent needs its waiting script first.
    static int Runs(const CAgent& agent) { return kScriptWait - agent.m_program[1]; }
};

// A fight component whose frames give the queued results.
class ScriptedFight : public CAgentFight {
public:
    explicit ScriptedFight(std::vector<int32_t> results) : m_results(std::move(results)) {}
    int32_t Update() override
    {
        seenAgent = agent;
        // Once the queue is used up the fight stays busy, so extra frames cannot end it by
        // accident.
        const int32_t result = m_results.empty() ? kFightBusy : m_results.front();
        if (!m_results.empty())
            m_results.erase(m_results.begin());
        return result;
    }
    CAgent* seenAgent = nullptr;

private:
    std::vector<int32_t> m_results;
};

} // namespace

TEST_F(AgentTest, FreshBaseAgent)
{
    CAgent agent;
    EXPECT_EQ(agent.X, 500);
    EXPECT_EQ(agent.Y, 500);
    EXPECT_EQ(agent.Fx, 500.0f);
    // The same coordinate 500 gives column 31 but row 15: a cell is about twice as tall as it is
    // wide.
    EXPECT_EQ(agent.CellX(), 31);
    EXPECT_EQ(agent.CellY(), 15);
    EXPECT_EQ(agent.CellDestinationX, 31);
    EXPECT_EQ(agent.CellDestinationY, 15);
    EXPECT_EQ(agent.CurrentMap, -1);
    for (int32_t field : {agent.Inventory, agent.CurrentDialog, agent.TalkingTo, agent.Group, agent.GroupIndex,
                          agent.SourceEgg, agent.BehaviorId, agent.BehaviorParam, agent.BehaviorAlt})
        EXPECT_EQ(field, -1);
    EXPECT_EQ(agent.Thissize, 736);
    EXPECT_EQ(agent.PriorityRing, 0);
    EXPECT_FALSE(agent.m_fight || agent.m_sight || agent.m_magic || agent.m_behaviour || agent.m_statistics);
    EXPECT_EQ(agent.GetHeight(), 64);

    CNpc npc;
    EXPECT_EQ(npc.Thissize, 772);
    EXPECT_EQ(npc.VisualSlot, -1);
    CPartyMember member;
    EXPECT_EQ(member.Thissize, 1568);
    for (int32_t field : {member.WeaponSound, member.LastMonsterRegion, member.ArmedSkill, member.ArmedSpellSkill,
                          member.PendingArrowKind, member.LastDungeonRegion, member.WalkToObject[0], member.WalkToObject[2]})
        EXPECT_EQ(field, -1);
    EXPECT_EQ(member.WalkToObject[3], 0);
}

TEST_F(AgentTest, PeacefulKeepsItsMark)
{
    CAgent agent;
    agent.SetPeaceful(true);
    EXPECT_EQ(agent.StateFlags, uint32_t(SF_Peaceful | SF_PeacefulMark));
    agent.SetPeaceful(false);
    // Clearing takes away SF_Peaceful alone, so an agent that was once peaceful can still be told
    // from one that never was.
    EXPECT_EQ(agent.StateFlags, uint32_t(SF_PeacefulMark));
}

TEST_F(AgentTest, LockedAndDyingAgents)
{
    CAgent locked;
    GiveWaitingScript(locked);
    // The longer lock wins. If the second call replaced the first, the script would run in the
    // second frame; if the two added up, the fourth frame would still be locked.
    locked.Lock(3);
    locked.Lock(1);
    for (int frame = 0; frame < 3; ++frame)
        locked.Update();
    EXPECT_EQ(Runs(locked), 0);
    locked.Update();
    EXPECT_EQ(Runs(locked), 1);

    CAgent dying;
    GiveWaitingScript(dying);
    dying.StateFlags = SF_Dying;
    // This update swaps SF_Dying for SF_Dead and the next one finds the agent dead; the script
    // runs in neither.
    dying.Update();
    EXPECT_EQ(dying.StateFlags, uint32_t(SF_Dead));
    dying.Update();
    EXPECT_EQ(Runs(dying), 0);

    // Neither searches nor runs its script (the fight tests show that no
    // search starts a fight for these).
    const struct {
        const char* name;
        uint32_t state, extra;
    } stops[] = {
        {"egg", SF_EggSpawned, 0},
        {"frozen", 0, XF_Frozen},
        {"grouped", 0, XF_GroupControlled},
    };
    for (const auto& stop : stops) {
        CAgent agent;
        GiveWaitingScript(agent);
        agent.StateFlags = stop.state;
        agent.ExtraFlags = stop.extra;
        agent.Update();
        EXPECT_EQ(Runs(agent), 0) << stop.name;
    }
}

TEST_F(AgentTest, BaseUpdateRunsFightWalkOrScript)
{
    CAgent agent;
    GiveWaitingScript(agent);
    // One result a frame: the first lets the agent go on to its walk step, the second holds the
    // frame, the third makes the agent drop the fight.
    auto fight = std::make_unique<ScriptedFight>(std::vector<int32_t>{kFightWalk, kFightBusy, kFightOver});
    // The agent takes ownership below, so this pointer is good only until the update that receives
    // kFightOver destroys the fight.
    ScriptedFight* seen = fight.get();
    agent.m_fight = std::move(fight);
    agent.Walkcount = 1;
    agent.CellDx = 2.0f;
    agent.Update();
    EXPECT_EQ(seen->seenAgent, &agent);
    // A base agent does not walk: its straight move just ends.
    EXPECT_EQ(agent.X, 500);
    EXPECT_EQ(agent.Walkcount, 0);
    agent.Update();
    agent.Update();
    EXPECT_EQ(agent.m_fight, nullptr);
    // The frame in which the fight ends is used up as well; the script has to wait for the next
    // one.
    EXPECT_EQ(Runs(agent), 0);
    // The fight over, the script runs (the fight tests show a search that
    // starts a fight keeping it from running).
    agent.Update();
    EXPECT_EQ(Runs(agent), 1);
}

TEST_F(AgentTest, PromotedUpdate)
{
    CNpc npc;
    npc.TalkingTo = 3;
    npc.Update();
    // Only the dialog update runs (the approach tests show its enemy
    // search ending a dialog).
    EXPECT_EQ(npc.TalkingTo, 3);
    npc.TalkingTo = -1;
    // Without a program only the behaviour ticks.
    struct Counting : CAgentBehaviour {
        void Tick() override { ++ticks; }
        int ticks = 0;
    };
    auto behaviour = std::make_unique<Counting>();
    Counting* counting = behaviour.get();
    npc.m_behaviour = std::move(behaviour);
    npc.Update();
    EXPECT_EQ(counting->ticks, 1);
    GiveWaitingScript(npc);
    npc.Update();
    EXPECT_EQ(Runs(npc), 1);
    EXPECT_EQ(counting->ticks, 1) << "a script takes the behaviour's place";
    npc.m_actionSequence = std::make_unique<CActionSequence>();
    // The action sequence now takes the frame, so the count stays at 1 although the script is
    // still there.
    npc.Update();
    EXPECT_EQ(Runs(npc), 1);

    // A member's special may take the frame.
    struct Busy : CHeroSpecial {
        bool Update() override { return true; }
    };
    CPartyMember member;
    GiveWaitingScript(member);
    member.m_special = std::make_unique<Busy>();
    member.Update();
    EXPECT_EQ(Runs(member), 0);
    member.m_special.reset();
    member.Update();
    EXPECT_EQ(Runs(member), 1);
}

// A fight holds while a conversation runs, not while the agent merely has a
// dialog of its own.
TEST_F(AgentTest, FightsHoldWhileAConversationRuns)
{
    CNpc villager;
    villager.CurrentDialog = 4;
    auto fight = std::make_unique<ScriptedFight>(std::vector<int32_t>{kFightBusy, kFightBusy});
    ScriptedFight* seen = fight.get();
    villager.m_fight = std::move(fight);
    villager.Update();
    EXPECT_EQ(seen->seenAgent, &villager) << "a dialog number of its own does not stop the fight";

    // Cleared so that another call of the fight would show. The fight itself must stay owned by
    // the agent, ready for the end of the conversation.
    seen->seenAgent = nullptr;
    g_AgentPlateSeams.conversationRunning = [] { return true; };
    villager.Update();
    EXPECT_EQ(seen->seenAgent, nullptr);
    EXPECT_NE(villager.m_fight, nullptr);
}

TEST_F(AgentTest, RecordBytesAreTheSavedLayout)
{
    CAgent agent;
    agent.X = 0x01020304;
    agent.Fy = 1.5f;
    agent.ClassValues.DamageFirst = 77;
    agent.ClassValues.RelativeBuyPrice = 2.0f;
    agent.Index = 9;
    agent.PriorityRing = 1;
    agent.StateFlags = SF_Dead;
    agent.PendingUseKind = 2;
    agent.PendingUse[2] = -4;
    agent.LoopPoint = -2;
    agent.m_name = "Hugo";
    agent.m_fight = std::make_unique<CAgentFight>();
    // Filled with 0xCD so that a byte the writer leaves alone cannot pass for a 0: the zeros
    // expected below were really written.
    std::vector<uint8_t> bytes(kBaseRecordBytes, 0xCD);
    agent.WriteRecord(bytes.data());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ(GetLE32(&bytes[12]), 0x3FC00000);
    // The class values start at byte 36 and DamageFirst lies 416 bytes into them, at byte 452.
    EXPECT_EQ(GetLE32(&bytes[36 + 416]), 77);
    EXPECT_EQ(GetLE32(&bytes[36 + 480]), 0x40000000);
    EXPECT_EQ(GetLE16(&bytes[528]), 9);
    EXPECT_EQ(bytes[532], 1);
    EXPECT_EQ(bytes[533], 0);
    EXPECT_EQ(GetLE32(&bytes[536]), 1) << "name present";
    EXPECT_EQ(GetLE32(&bytes[540]), int32_t(SF_Dead));
    EXPECT_EQ(GetLE32(&bytes[548]), 0) << "no class";
    EXPECT_EQ(GetLE32(&bytes[592]), 1) << "fight present";
    EXPECT_EQ(GetLE32(&bytes[596]), 0);
    EXPECT_EQ(bytes[660], 2);
    // The third value of four bytes each, so the array starts at 672 - 8 = 664.
    EXPECT_EQ(GetLE32(&bytes[672]), -4);
    EXPECT_EQ(GetLE32(&bytes[676]), 736);
    EXPECT_EQ(GetLE16(&bytes[696]), -2);
    EXPECT_EQ(GetLE32(&bytes[728]), 0);

    // Read back into a fresh object: every field, its own size kept.
    CNpc copy;
    // The longer record begins with the base one, so the base bytes are copied to the front and
    // VisualSlot is placed 8 bytes behind them.
    std::vector<uint8_t> npcBytes(kNpcRecordBytes, 0);
    std::copy(bytes.begin(), bytes.end(), npcBytes.begin());
    PutLE32(&npcBytes[kBaseRecordBytes + 8], 12);
    copy.ReadRecord(npcBytes.data());
    EXPECT_EQ(copy.X, 0x01020304);
    EXPECT_EQ(copy.Fy, 1.5f);
    EXPECT_EQ(copy.PendingUse[2], -4);
    EXPECT_EQ(copy.VisualSlot, 12);
    // The bytes carry 736 from the base agent, but the size describes the object being filled, so
    // reading must not overwrite it.
    EXPECT_EQ(copy.Thissize, 772);
}

TEST_F(AgentTest, PromotedRecordHoldsTheTruePosition)
{
    CPartyMember member;
    member.X = 100;
    member.Y = 200;
    member.Mx = 5;
    member.My = -3;
    member.MidpointValid = 1;
    member.StaminaCounter = 900;
    member.Transformation.SavedClassValues.DamageFirst = 5;
    std::vector<uint8_t> bytes(kPartyRecordBytes);
    member.WriteRecord(bytes.data());
    // The offset is folded into the position: 100 + 5 = 105 and 200 - 3 = 197. The saved offsets
    // must then be 0, or they would count twice after loading.
    EXPECT_EQ(GetLE32(&bytes[0]), 105);
    EXPECT_EQ(GetLE32(&bytes[4]), 197);
    EXPECT_EQ(GetLE32(&bytes[24]), 0);
    EXPECT_EQ(GetLE32(&bytes[28]), 0);
    EXPECT_EQ(GetLE32(&bytes[32]), 1);
    EXPECT_EQ(GetLE32(&bytes[848]), 900);
    // The saved class values start 4 bytes into the transformation at 1052, with the same inner
    // offset 416 as in the base record.
    EXPECT_EQ(GetLE32(&bytes[1052 + 4 + 416]), 5);
    // In memory nothing moved.
    EXPECT_EQ(member.X, 100);
    EXPECT_EQ(member.Mx, 5);
    EXPECT_EQ(member.My, -3);
}

TEST(OctagonalDistanceTest, Estimates)
{
    EXPECT_EQ(OctagonalDistance(0, 0), 0u);
    // The longer axis adds a 32nd and a 128th of itself: 1024 + 32 + 8 = 1064.
    EXPECT_EQ(OctagonalDistance(1024, 0), 1024u + 32 + 8);
    EXPECT_EQ(OctagonalDistance(-1024, 0), OctagonalDistance(0, 1024));
    // The shorter axis adds its 4th, 8th, 64th and 128th: 133 + 32 + 16 + 2 + 1 = 184, where the
    // true distance is about 181.
    EXPECT_EQ(OctagonalDistance(128, 128), 128u + 4 + 1 + 32 + 16 + 2 + 1);
}
