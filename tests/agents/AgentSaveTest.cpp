/*
 * Checks that the class and agent blocks a CAgentManager writes load back to the same state, and
 * that damaged or shortened blocks are refused. Tests fill m_manager, write it out, read the bytes
 * back, mostly into a second manager, and compare single fields or the bytes of a second save.
 * Classes go before agents in both directions, because the two blocks lie one after the other in a
 * single stream. One pair of helpers goes through named files, the other through stdio streams
 * over memory, which suits the test that loads once for each damaged position.
 */
#include "AgentFixture.h"

#include "agents/AgentInventory.h"
#include "agents/AgentKeyImage.h"
#include "agents/AgentSave.h"
#include "agents/HeroParty.h"
#include "agents/HeroClassPower.h"
#include "agents/NpcScript.h"
#include "graphics/ImageManager.h"
#include "graphics/SpriteCombiner.h"
#include "objects/InventorySeams.h"
#include "tools/datawriters/SampleHeroes.h"
#include "core/SaveStream.h"
#include "rules/Statistics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Where two saves part, for the failure message.
std::string FirstDifference(const Bytes& a, const Bytes& b)
{
    size_t i = 0;
    // Stops at the end of the shorter one, so when one save is a prefix of the other the result is
    // the shorter length.
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    char text[256];
    int used = std::snprintf(text, sizeof text, "%zu:", i);
    // Shows up to eight byte pairs before the difference and eight from it on. The test on i keeps
    // the unsigned subtraction from wrapping: a difference at byte 3 starts at 0, one at byte 20
    // starts at 12. Stopping at 200 characters leaves 56 for the last pair.
    for (size_t k = i >= 8 ? i - 8 : 0; k < i + 8 && k < a.size() && k < b.size() && used < 200; ++k)
        used += std::snprintf(text + used, sizeof text - size_t(used), " %d/%d", a[k], b[k]);
    return text;
}

class AgentSaveTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentFixture::SetUp();
        m_class = AddMonsterClass();
    }

    // The file is closed before it is read back, since stdio may hold the last bytes in its buffer
    // until then.
    Bytes SaveBlocks(CAgentManager& manager, const char* path = "agents.sav")
    {
        FILE* file = std::fopen(path, "wb");
        TSaveStream stream;
        stream.SetFile(file);
        manager.SaveClasses(stream);
        manager.SaveAgents(stream);
        std::fclose(file);
        return ReadBinaryFile(path);
    }

    void LoadBlocks(CAgentManager& manager, const char* path = "agents.sav")
    {
        FILE* file = std::fopen(path, "rb");
        TSaveStream stream;
        stream.SetFile(file);
        // Closes the file on every way out, including an exception thrown while a damaged save is
        // being loaded.
        struct Closer {
            FILE* f;
            ~Closer() { std::fclose(f); }
        } closer{file};
        manager.LoadClasses(stream);
        manager.LoadAgents(stream);
    }

    // A promoted agent with a script, regions, labels, a path and a midpoint.
    int32_t AddNpc()
    {
        const int32_t index = m_manager.AddAgent("Wolf", m_class);
        m_manager.PromoteAgentAt(index);
        // Fetched after the promotion, because only then does the slot have to hold a CNpc. A
        // pointer taken before could refer to an object that is no longer there.
        auto* npc = dynamic_cast<CNpc*>(m_manager.GetAgent(index));
        npc->X = 1000;
        npc->Y = 2000;
        // An offset that is not zero makes the folding visible: the save should hold 1000 + 5 =
        // 1005 and 2000 - 3 = 1997.
        npc->MidpointValid = 1;
        npc->Mx = 5;
        npc->My = -3;
        npc->m_regions = {3, 7};
        npc->AddLabel("start", 0);
        npc->AddLabel("loop", 4);
        npc->m_path = {10, 20, 11, 21};
        npc->m_behaviour = std::make_unique<CAgentBehaviour>();
        npc->BehaviorId = 4;
        npc->BehaviorParam = 9;
        npc->BehaviorAlt = 2;
        // A fight is not carried through a save. The tests that compare bytes remove it first,
        // while the field test keeps it to see it gone after the load.
        npc->m_fight = std::make_unique<CAgentFight>();
        return index;
    }

    int32_t m_class = 0;
};

TEST_F(AgentSaveTest, SaveLoadSaveIsByteIdentical)
{
    m_manager.AddAgent("Bear", m_class);
    const int32_t gap = m_manager.AddAgent("Gone", m_class);
    const int32_t npc = AddNpc();
    // Removing the middle of three agents leaves an empty slot that the save has to carry, so that
    // the agents behind it keep their indices.
    m_manager.RemoveAgent(gap);
    m_manager.GetAgent(npc)->m_fight.reset();
    // Differs from the three slots in the table, so a load that merely recounted the slots would
    // be noticed.
    m_manager.ListAgentCount = 2;
    const Bytes first = SaveBlocks(m_manager);

    CAgentManager loaded;
    LoadBlocks(loaded, "agents.sav");
    const Bytes again = SaveBlocks(loaded, "again.sav");
    EXPECT_TRUE(again == first) << "saves part at byte " << FirstDifference(again, first) << " of " << first.size();
    // Count takes in the empty slot: three added and one removed is still 3.
    EXPECT_EQ(loaded.Count(), 3);
    EXPECT_EQ(loaded.ListAgentCount, 2);
    EXPECT_EQ(loaded.GetAgent(gap), nullptr);
    EXPECT_EQ(loaded.FirstFree(), gap);
    // The next new agent lands in the gap, which shows that the free slot works after the load and
    // is not just reported.
    EXPECT_EQ(loaded.AddAgent("New", 0), gap);
}

TEST_F(AgentSaveTest, NpcIsSavedAtItsTruePositionAndKeepsItsParts)
{
    const int32_t index = AddNpc();
    SaveBlocks(m_manager);
    const CAgent* before = m_manager.GetAgent(index);
    // Saving must not disturb the running agent: position and offset are folded together in the
    // written data only.
    EXPECT_EQ(before->X, 1000);
    EXPECT_EQ(before->Mx, 5);

    CAgentManager loaded;
    LoadBlocks(loaded);
    const auto* npc = dynamic_cast<const CNpc*>(loaded.GetAgent(index));
    ASSERT_NE(npc, nullptr);
    // The offset is now part of the position, so it has to come back as zero or it would be
    // counted twice.
    EXPECT_EQ(npc->X, 1005);
    EXPECT_EQ(npc->Y, 1997);
    EXPECT_EQ(npc->Mx, 0);
    EXPECT_EQ(npc->My, 0);
    EXPECT_EQ(npc->m_name, "Wolf");
    // Compared with the class of the loading manager, since a pointer into the saving one would
    // dangle once that is destroyed.
    EXPECT_EQ(npc->GetClass(), loaded.GetClass(m_class));
    EXPECT_EQ(npc->m_regions, (std::vector<int32_t>{3, 7}));
    ASSERT_EQ(npc->m_labels.size(), 2u);
    EXPECT_EQ(npc->m_labels[1].name, "loop");
    EXPECT_EQ(npc->m_labels[1].position, 4);
    EXPECT_EQ(npc->m_path, (std::vector<int16_t>{10, 20, 11, 21}));
    // Fights do not survive; behaviours are made anew with their values.
    EXPECT_EQ(npc->m_fight, nullptr);
    ASSERT_NE(npc->m_behaviour, nullptr);
    // The behaviour points back at its agent, and that must be the loaded object.
    EXPECT_EQ(npc->m_behaviour->agent, npc);
    EXPECT_EQ(npc->BehaviorId, 4);
    EXPECT_EQ(npc->BehaviorParam, 9);
    EXPECT_EQ(npc->BehaviorAlt, 2);
    ASSERT_NE(npc->m_statistics, nullptr);
    EXPECT_FALSE(npc->m_statistics->IsCharacter());
}

TEST_F(AgentSaveTest, BehaviourComesFromTheFactorySeam)
{
    AddNpc();
    SaveBlocks(m_manager);
    // Static, because the lambda below has no captures and can still write to it.
    static int32_t made[3];
    TAgentSaveSeams seams;
    seams.makeBehaviour = [](CAgent&, int32_t id, int32_t param, int32_t alt) {
        made[0] = id;
        made[1] = param;
        made[2] = alt;
        return std::make_unique<CAgentBehaviour>();
    };
    // The seam table is global, so the old one is kept and put back after the load for the tests
    // that follow.
    const TAgentSaveSeams old = g_AgentSaveSeams;
    g_AgentSaveSeams = seams;
    CAgentManager loaded;
    LoadBlocks(loaded);
    g_AgentSaveSeams = old;
    EXPECT_EQ(made[0], 4);
    EXPECT_EQ(made[1], 9);
    EXPECT_EQ(made[2], 2);
}

TEST_F(AgentSaveTest, PartyMemberKeepsTransformationAndSpecial)
{
    auto member = std::make_unique<CPartyMember>();
    member->m_name = "Hero";
    member->m_statistics = std::make_unique<CCharacterStatistics>();
    member->m_statistics->Hp = 77;
    // The special as hero creation makes it, with its own block.
    member->m_special = MakeHeroSpecial(0, HeroType(2)->heroClass, 2);
    member->Transformation.Transformed = 1;
    member->Transformation.SavedClassIndex = 0;
    member->m_savedStatistics = std::make_unique<CCharacterStatistics>();
    member->m_savedStatistics->Level = 12;
    member->Nutrition[3][1] = 555;
    // Ownership passes to the manager here. From now on the member is reached as agent 0, the
    // first in the table.
    m_manager.AddAgent(std::move(member));
    // A party member is drawn, as the loaded one is again.
    m_manager.GetAgent(0)->CreateVisualizer();
    const Bytes first = SaveBlocks(m_manager);

    CAgentManager loaded;
    LoadBlocks(loaded);
    const auto* hero = dynamic_cast<const CPartyMember*>(loaded.GetAgent(0));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->m_statistics->Hp, 77);
    EXPECT_TRUE(hero->m_statistics->IsCharacter());
    ASSERT_NE(hero->m_special, nullptr);
    EXPECT_EQ(hero->m_special->type, 2);
    EXPECT_EQ(hero->Transformation.Transformed, 1);
    ASSERT_NE(hero->m_savedStatistics, nullptr);
    EXPECT_EQ(hero->m_savedStatistics->Level, 12);
    EXPECT_EQ(hero->Nutrition[3][1], 555);
    const Bytes again = SaveBlocks(loaded, "again.sav");
    EXPECT_TRUE(again == first) << "saves part at byte " << FirstDifference(again, first) << " of " << first.size();
}

// One way to spoil a good save: a 32-bit word to overwrite and a piece of the message the refusal
// must contain.
struct DamageCase {
    const char* name;
    size_t offset; // from the start of the agent block
    int32_t value;
    const char* expected;
    // A second word written, when its offset is not 0.
    size_t offset2 = 0;
    int32_t value2 = 0;
};

TEST_F(AgentSaveTest, DamagedBlocksStopBeforeTheTableChanges)
{
    AddNpc();
    const Bytes good = SaveBlocks(m_manager);
    // The agent block starts where the class block ends.
    FILE* file = std::fopen("classes.sav", "wb");
    TSaveStream stream;
    stream.SetFile(file);
    m_manager.SaveClasses(stream);
    std::fclose(file);
    // A file with the classes alone is exactly as long as the part that precedes the agents in the
    // full save, so its size is the offset of the agent block.
    const size_t agents = ReadBinaryFile("classes.sav").size();
    // Counted from the agent block, the count is at 0, the tag at 12, the first agent's kind at 20
    // and its record at 24. A change to the saved layout moves these offsets and the ones in the
    // table below.
    const size_t firstKind = agents + 8 + 4 + 8;
    const size_t record = firstKind + 4;
    const DamageCase cases[] = {
        {"negative count", agents, -5, "Save file corrupt"},
        {"unknown kind", firstKind, 7, "Save file corrupt for agent 0"},
        {"bad tag", agents + 8 + 4, 0x41414141, "Bad Version"},
        {"huge region count", record + 704, 1 << 28, "Damaged save file"},
        {"negative label count", record + 724, -1, "Damaged save file"},
        {"far position", record + 4, 1 << 30, "Save file corrupt for agent 0: position"},
        {"midpoint beyond a cell", record + 24, 0x7FFFFFFF, "Save file corrupt for agent 0: position"},
        // A new visualizer puts the offset back in force.
        {"midpoint out of force beyond a cell", record + 24, int32_t(0x80000000),
         "Save file corrupt for agent 0: position", record + 32, 0},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the good bytes again, so that one damage does not hide behind
        // another.
        Bytes bytes = good;
        PutInt32(bytes, c.offset, c.value);
        if (c.offset2)
            PutInt32(bytes, c.offset2, c.value2);
        WriteBinaryFile("damaged.sav", bytes);
        CAgentManager target;
        // The target already holds an agent of its own in slot 0, the slot the saved Wolf would
        // take. Its name afterwards tells whether the refused load touched the table.
        target.AddClass(ReadClass("set animation name man\nhas action still\nend class\n"));
        target.AddAgent("Keep", 0);
        const FatalResult result = CatchFatal([&] { LoadBlocks(target, "damaged.sav"); });
        EXPECT_TRUE(result.raised);
        EXPECT_NE(result.text.find(c.expected), std::string::npos) << result.text;
        ASSERT_NE(target.GetAgent(0), nullptr);
        EXPECT_EQ(target.GetAgent(0)->m_name, "Keep");
    }
}

// A dressed agent's key image goes into the save by name and is made again
// by the load, once the running agents are gone: it takes their key-image
// number, whose cube places the figure, and the next save is the same.
TEST_F(AgentSaveTest, KeyImageIsSavedByNameAndMadeAgainWithItsNumber)
{
    ASSERT_TRUE(WriteSampleHeroes("."));
    // The clothing hooks are installed in global tables, so the present ones are copied here and
    // restored at the end.
    const TAgentManagerHooks hooks = g_AgentManagerHooks;
    const TAgentItemHooks itemHooks = g_AgentItemHooks;
    CHookSnapshot listedHooks;
    InstallClothingHooks();
    {
        const int32_t index = AddNpc();
        m_manager.GetAgent(index)->m_fight.reset();
        ASSERT_TRUE(SetAgentKeyImage(*m_manager.GetAgent(index), "static\\heroes\\warm"));
        ASSERT_EQ(m_manager.GetAgent(index)->m_keyImage->Number(), 0);
        const Bytes first = SaveBlocks(m_manager);
        const std::string name = "static\\heroes\\warm";
        EXPECT_NE(std::search(first.begin(), first.end(), name.begin(), name.end()), first.end());

        // Loads into the manager that still holds the dressed agent, unlike the other tests. If
        // the old agent were released only after the new image was made, number 0 would still be
        // taken and the new image would get another.
        LoadBlocks(m_manager);
        const CAgent* loaded = m_manager.GetAgent(index);
        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(loaded->m_keyImage, nullptr) << "the load dropped the key image";
        EXPECT_EQ(loaded->m_keyImage->Base(), name);
        EXPECT_EQ(loaded->m_keyImage->Number(), 0) << "made while the running agent still held number 0";
        EXPECT_EQ(LiveKeyImageCount(), 1);
        const Bytes again = SaveBlocks(m_manager, "again.sav");
        EXPECT_TRUE(again == first) << "saves part at byte " << FirstDifference(again, first);
        // Releases the last key image while the clothing hooks are still in place, and lets the
        // count below reach 0.
        m_manager.RemoveAgent(index);
    }
    EXPECT_EQ(LiveKeyImageCount(), 0);
    g_AgentManagerHooks = hooks;
    g_AgentItemHooks = itemHooks;
    SetClothingCombinerLookup(nullptr);
}

// The class and agent blocks written to and read from memory.
Bytes SaveToMemory(CAgentManager& manager)
{
    char* buffer = nullptr;
    size_t size = 0;
    // The stream allocates the buffer itself. Pointer and size are dependable only after a flush
    // or the close, so the bytes are copied after fclose, and the buffer is then released with
    // free.
    FILE* file = open_memstream(&buffer, &size);
    TSaveStream stream;
    stream.SetFile(file);
    manager.SaveClasses(stream);
    manager.SaveAgents(stream);
    std::fclose(file);
    Bytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

void LoadFromMemory(CAgentManager& manager, Bytes& bytes)
{
    // Reads the caller's bytes in place, so they must stay alive and unchanged until the stream is
    // closed.
    FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    struct Closer {
        FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{file};
    TSaveStream stream;
    stream.SetFile(file);
    manager.LoadClasses(stream);
    manager.LoadAgents(stream);
}

// Every second byte of the class and agent blocks starts one of a few
// telling 32-bit values, chosen by a fixed sequence: what the load accepts
// saves into blocks that load back and save again byte for byte.
TEST_F(AgentSaveTest, WhatTheLoadAcceptsSavesIntoLoadableBlocks)
{
    const int32_t npc = AddNpc();
    m_manager.GetAgent(npc)->m_fight.reset();
    m_manager.GetAgent(npc)->m_program = {kOpGotoLabel, 0};
    m_manager.AddAgent("Bear", m_class);
    auto member = std::make_unique<CPartyMember>();
    member->m_name = "Hero";
    member->m_statistics = std::make_unique<CCharacterStatistics>();
    member->m_special = std::make_unique<CHeroSpecial>();
    member->m_special->type = 2;
    member->Transformation.Transformed = 1;
    member->m_savedStatistics = std::make_unique<CCharacterStatistics>();
    m_manager.AddAgent(std::move(member));
    const Bytes good = SaveToMemory(m_manager);
    const int32_t kValues[] = {-1, 0x35000000, 1, 0x7FFFFFFF, 0, 2, int32_t(0x80000000), 65536};
    int accepted = 0;
    // A fixed start makes each run damage the same places with the same values, so a failure can
    // be repeated.
    uint32_t pick = 20261215;
    // Steps of two also put values across the border of two neighbouring words. The bound keeps
    // the four bytes inside: with 10 bytes the last place is 6.
    for (size_t at = 0; at + 4 <= good.size(); at += 2) {
        Bytes bytes = good;
        // The unsigned product wraps, as the sequence needs. The choice uses the bits from 16 up,
        // because the low bits of such a sequence repeat after a few steps.
        pick = pick * 214013 + 2531011;
        const int32_t value = kValues[(pick >> 16) % std::size(kValues)];
        PutInt32(bytes, at, value);
        CAgentManager first;
        if (CatchFatal([&] { LoadFromMemory(first, bytes); }).raised)
            continue;
        ++accepted;
        // The load may alter what it accepts, so the damaged bytes are no measure. The first save
        // after it is, and a second round must reproduce it.
        Bytes saved = SaveToMemory(first);
        CAgentManager second;
        const FatalResult again = CatchFatal([&] { LoadFromMemory(second, saved); });
        ASSERT_FALSE(again.raised) << value << " at " << at << ": " << again.text;
        const Bytes resaved = SaveToMemory(second);
        ASSERT_TRUE(resaved == saved) << value << " at " << at << " parts at " << FirstDifference(resaved, saved);
    }
    // Guards against passing with nearly every load refused. About half as many places as bytes
    // are tried, so this asks for over a quarter: of 800 bytes, 399 places are tried and more than
    // 100 must load.
    EXPECT_GT(accepted, int(good.size() / 8)) << "many places take many values";
}

TEST_F(AgentSaveTest, CutShortBlockIsRefused)
{
    AddNpc();
    Bytes bytes = SaveBlocks(m_manager);
    // All but the last three bytes are intact, so the reader gets through nearly the whole block
    // before it fails, and the target must still be empty then.
    bytes.resize(bytes.size() - 3);
    WriteBinaryFile("short.sav", bytes);
    CAgentManager target;
    EXPECT_TRUE(CatchFatal([&] { LoadBlocks(target, "short.sav"); }).raised);
    EXPECT_EQ(target.Count(), 0);
}

} // namespace
