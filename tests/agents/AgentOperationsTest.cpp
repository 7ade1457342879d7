// The agent's operations on demand: displayed name, poison and freeze
// spells, the conversation start, inventory plates, the dump, and the cell
// mark a removed agent leaves behind.
#include "AgentFixture.h"

#include "agents/Agent.h"
#include "agents/AgentMovement.h"
#include "agents/AgentPlateSeams.h"
#include "core/Translator.h"
#include "objects/InventoryManager.h"
#include "rules/PartyManager.h"
#include "support/RecordingSpellEngine.h"
#include "world/CellManager.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Gives each test a monster class, empty plate seams and a spell engine that records requests
// instead of casting. The seams and the translator are global, so TearDown puts back the saved
// seams and clears the texts; otherwise one test's callbacks and names would reach the next.
class AgentOperationsTest : public AgentFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since adding a class needs the fixture's agent manager.
        AgentFixture::SetUp();
        m_class = AddMonsterClass();
        m_plates = g_AgentPlateSeams;
        g_AgentPlateSeams = TAgentPlateSeams{};
        m_magic.Install();
    }
    void TearDown() override
    {
        g_Translator.Clear();
        g_AgentPlateSeams = m_plates;
        AgentFixture::TearDown();
    }
    CAgent& Add(const char* name)
    {
        // The manager owns the agent. The reference is good only until the agent is removed or
        // replaced.
        return *m_manager.GetAgent(m_manager.AddAgent(name, m_class));
    }

    int32_t m_class = -1;
    TAgentPlateSeams m_plates;
    CRecordingSpellEngine m_magic;
};

// The name is looked for in a fixed order: the text for this agent, the text for its class, the
// agent's own name, and last the name of the class. An empty text counts as none.
TEST_F(AgentOperationsTest, DisplayNameFromTheAgentTheClassOrTheName)
{
    CAgent& agent = Add("Gorth");
    const int32_t classIndex = agent.GetClass()->classIndex;
    const std::string className = agent.GetClass()->name;
    ASSERT_FALSE(className.empty());
    // An agent without a name of its own (an egg's) is named by its class.
    struct Case {
        const char* name;
        const char* agentName;
        const char* agentText;
        const char* classText;
        const char* expected;
    } cases[] = {
        {"no texts", "Gorth", nullptr, nullptr, "Gorth"},
        {"class text", "Gorth", nullptr, "Ghoul", "Ghoul"},
        {"agent text first", "Gorth", "Gorth the Grim", "Ghoul", "Gorth the Grim"},
        {"empty agent text", "Gorth", "", nullptr, "Gorth"},
        {"nameless", "", nullptr, nullptr, className.c_str()},
        {"nameless with a class text", "", nullptr, "Ghoul", "Ghoul"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same agent serves all cases, so its name and both text groups are set anew each
        // time.
        agent.m_name = c.agentName;
        g_Translator.Clear();
        auto group = [](int32_t id) {
            auto g = std::make_unique<TTextGroup>();
            g->id = id;
            return g;
        };
        // The order of these two calls matters: the lines below reach the groups by position, 0
        // for single agents and 1 for classes.
        g_Translator.groups.push_back(group(kTextGroupNpcs));
        g_Translator.groups.push_back(group(kTextGroupNpcClasses));
        if (c.agentText)
            g_Translator.groups[0]->AddEntry(agent.Index, c.agentText, nullptr);
        if (c.classText)
            g_Translator.groups[1]->AddEntry(classIndex, c.classText, nullptr);
        for (auto& g : g_Translator.groups)
            g->SortEntries();
        EXPECT_EQ(agent.GetDisplayName(), c.expected);
    }
}

TEST_F(AgentOperationsTest, PoisonAndFreezeSendTheirSpellRequestsOnce)
{
    CAgent& agent = Add("Victim");
    agent.Poison(3, 12, -1);
    ASSERT_EQ(m_magic.Requests().size(), 1u);
    const TSpellRequest& poison = m_magic.Requests()[0];
    EXPECT_EQ(poison.type, 43);
    EXPECT_EQ(poison.size, 76);
    EXPECT_EQ(poison.sourceId, -1);
    EXPECT_EQ(poison.targetId, agent.Index);
    EXPECT_EQ(poison.flags, 264);
    EXPECT_EQ(poison.level, 3);
    EXPECT_EQ(poison.startDelay, 0);
    // d = 12 / 5 + 1 = 3.
    const int32_t words[4] = {48, 16, 16, 4};
    // The first word is 3 * 16 = 48, so it grows with the amount given.
    EXPECT_TRUE(std::equal(words, words + 4, poison.parameters));
    // The second poison comes from another source, 2 instead of -1, and is ignored all the same.
    agent.Poison(3, 12, 2);
    EXPECT_EQ(m_magic.Requests().size(), 1u) << "a second poison while the first runs does nothing";

    // A running poison does not hold back a freeze: the two are separate requests.
    agent.Freeze(5, 99, 2);
    ASSERT_EQ(m_magic.Requests().size(), 2u);
    const TSpellRequest& freeze = m_magic.Requests()[1];
    EXPECT_EQ(freeze.type, 30);
    EXPECT_EQ(freeze.size, 68);
    EXPECT_EQ(freeze.sourceId, 2);
    EXPECT_EQ(freeze.flags, 10);
    EXPECT_EQ(freeze.level, 5);
    EXPECT_EQ(freeze.parameters[0], 0) << "the amount plays no part";

    // A small amount still poisons for at least one.
    CAgent& small = Add("Small");
    small.Poison(1, 0, -1);
    // An amount of 0 gives 0 / 5 + 1 = 1, and 1 * 16 = 16.
    EXPECT_EQ(m_magic.Requests().back().parameters[0], 16);
    EXPECT_EQ(m_magic.Requests().back().parameters[3], 1);

    // Each of these states alone is enough to keep both spells away, so no request may be added
    // for the agent.
    for (uint32_t state : {uint32_t(SF_Peaceful), uint32_t(SF_Dying), uint32_t(SF_Dead)}) {
        CAgent& spared = Add("Spared");
        spared.StateFlags |= state;
        const size_t before = m_magic.Requests().size();
        spared.Poison(1, 10, -1);
        spared.Freeze(1, 10, -1);
        EXPECT_EQ(m_magic.Requests().size(), before) << state;
    }
}

// Holds what the plate callbacks were called with. The callbacks capture nothing, so they can
// report only through an object at namespace scope. The value -1 means that no call came.
struct TDialogCalls {
    int32_t dialog = -1, member = -1, layer = -1;
    std::string plate;
    bool force = false;
};
TDialogCalls s_dialog;

TEST_F(AgentOperationsTest, StartDialogMakesThePartyPeacefulAndOpensThePlate)
{
    CAgent& member = Add("Hero");
    member.StateFlags |= SF_PartyMember;
    member.ExtraFlags |= XF_InShadows;
    CAgent& talker = Add("Talker");
    CPartyManager party;
    party.AddMember(member.Index);
    CPartyManager* kept = g_PartyManager;
    // The party lives on the stack, so the global is put back right after the last StartDialog,
    // before the checks.
    g_PartyManager = &party;
    // The party reaches its members as the game's wiring does.
    g_PartyHooks.setPeaceful = [](int32_t agent, int32_t on) { g_AgentManager->GetAgent(agent)->SetPeaceful(on); };
    g_PartyHooks.endHiding = [](int32_t agent) {
        g_AgentManager->GetAgent(agent)->ExtraFlags &= ~uint32_t(XF_Invisible | XF_InShadows);
    };
    TAgentPlateSeams seams;
    seams.startConversation = [](int32_t dialog, int32_t who, CAgent&) {
        s_dialog.dialog = dialog;
        s_dialog.member = who;
    };
    seams.showDialogPlate = [](CAgent&, const char* name, bool force, int32_t layer) {
        s_dialog.plate = name;
        s_dialog.force = force;
        s_dialog.layer = layer;
    };
    g_AgentPlateSeams = seams;
    s_dialog = {};
    // The callbacks are already in place here, so the untouched record shows that StartDialog
    // returned before reaching them.
    talker.CurrentDialog = -1;
    talker.StartDialog(member.Index);
    EXPECT_EQ(s_dialog.dialog, -1) << "no conversation, nothing happens";
    EXPECT_FALSE(member.StateFlags & SF_Peaceful);

    talker.CurrentDialog = 12;
    talker.StartDialog(member.Index);
    g_PartyManager = kept;
    EXPECT_TRUE(member.StateFlags & SF_Peaceful);
    EXPECT_FALSE(member.ExtraFlags & XF_InShadows) << "a member in a conversation comes out of hiding";
    EXPECT_EQ(s_dialog.dialog, 12);
    EXPECT_EQ(s_dialog.member, member.Index);
    EXPECT_EQ(s_dialog.plate, "Internal dialogplate");
    EXPECT_TRUE(s_dialog.force);
    EXPECT_EQ(s_dialog.layer, 4);
    EXPECT_EQ(talker.TalkingTo, member.Index);
}

TEST_F(AgentOperationsTest, InventoryPlatesNeedAnInventory)
{
    std::filesystem::create_directory("dynamic");
    CreateInventoryManagers(nullptr);
    TAgentPlateSeams seams;
    // Succeeds only for an agent that already has a holder. The 1 returned for the second agent
    // below therefore proves that the holder was made before this call.
    seams.showInventory = [](CAgent& agent) { return agent.Inventory != -1 ? 1 : 0; };
    seams.showTogglePlate = [](CAgent&, int32_t page) { return page == kTogglePageShield ? 1 : 0; };
    g_AgentPlateSeams = seams;
    // Manager 2 is the one that the owner's InventoryList names. Its count before the calls is
    // also the index which the new holder will get.
    const int32_t before = g_InventoryManagers[2]->GetCount();
    CAgent& poor = Add("Poor");
    poor.Inventory = -1;
    poor.InventoryList = -1;
    EXPECT_EQ(poor.ShowInventory(), 0);
    // The callback itself would answer 1 for this page, so the 0 shows that an agent with neither
    // holder nor list is turned away before it.
    EXPECT_EQ(poor.ShowTogglePlate(kTogglePageShield), 0);
    CAgent& owner = Add("Owner");
    owner.Inventory = -1;
    owner.InventoryList = 2;
    EXPECT_EQ(owner.ShowInventory(), 1) << "the holder is made first";
    EXPECT_EQ(owner.Inventory, before);
    EXPECT_EQ(g_InventoryManagers[2]->GetCount(), before + 1);
    EXPECT_EQ(owner.ShowTogglePlate(kTogglePageShield), 1);
    // The holder made for the first plate is used again, so the count does not grow a second time.
    EXPECT_EQ(g_InventoryManagers[2]->GetCount(), before + 1);
    DestroyInventoryManagers();
}

TEST_F(AgentOperationsTest, DumpWritesTheLabelledLines)
{
    const int32_t index = Add("Dumped").Index;
    m_manager.PromoteAgentAt(index);
    // The agent is fetched again by index because promotion may put another object in its place.
    // Only the index was kept from Add for the same reason.
    CAgent& npc = *m_manager.GetAgent(index);
    // The list and its count are separate fields, and the dump prints both, so both are set.
    npc.m_regions = {4, 9};
    npc.RegionCount = 2;
    {
        // The file is closed at the end of this block. That writes out the buffered text before
        // the file is opened for reading.
        std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen("dump.txt", "wb"), std::fclose);
        npc.Dump(file.get());
    }
    std::ifstream in("dump.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string dump = text.str();
    EXPECT_EQ(dump.rfind("\n***", 0), 0u) << "every line begins with a line break";
    for (const char* line : {"\nName : Dumped - Index : ", "\nHas no inventory", "\nNot fighting", "\nSeeing",
                             "\nRegion list content\n4\n9", "\nAmount of regions in list=2", "\nNPC PRIORITY RING",
                             "\nNo actor", "\nNot visual", "\nNo path"})
        EXPECT_NE(dump.find(line), std::string::npos) << line;
    EXPECT_EQ(dump.find("PARTYMEMBER"), std::string::npos);
    // The statistics' own lines follow the agent's.
    const size_t attitude = dump.find("\nAttitude = ");
    ASSERT_NE(attitude, std::string::npos);
    // Finds the line break that ends the attitude line and compares the four characters from
    // there, so the Hp line must follow directly.
    EXPECT_EQ(dump.compare(dump.find('\n', attitude + 1), 4, "\nHp="), 0);
    EXPECT_NE(dump.find("\nMonster statistics"), std::string::npos);
}

TEST_F(AgentOperationsTest, RemovedAgentClearsTheMarkOfItsReservedPoint)
{
    CCellManager cells(nullptr, nullptr);
    g_CellManager = &cells;
    CAgent& agent = Add("Leaving");
    // The reserved point is a pixel point: cell (u, v) = ((x + y) / 32, y / 32).
    agent.OldCellX = 600;
    agent.OldCellY = 100;
    // The point gives u = 700 / 32 = 21 and v = 100 / 32 = 3, both rounded down. The cell at
    // 600,100 is marked as well, to catch a removal that takes the pixel values for cell numbers.
    const int32_t u = (600 + 100) / 32, v = 100 / 32;
    cells.CellAt(u, v).flags |= kMoveMarked;
    cells.CellAt(600, 100).flags |= kMoveMarked;
    m_manager.RemoveAgent(agent.Index);
    EXPECT_FALSE(cells.CellAt(u, v).flags & kMoveMarked);
    EXPECT_TRUE(cells.CellAt(600, 100).flags & kMoveMarked) << "not read as a cell";
    // The cell manager is local to this test, so the global must not keep pointing at it.
    g_CellManager = nullptr;
}

} // namespace
