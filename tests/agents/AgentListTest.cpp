/*
 * Feeds small npc lists to readnpclist and checks the agents, their programs, their alignments and
 * the messages shown. A list defines classes first, then npcs built from them, and can include
 * further files whose npcs are numbered at the point of the include. Problems in the contents show
 * boxes and reading goes on, while a missing file or a bad include chain stops the program. The
 * fixture prepares the animation index and the alignments that the lists refer to.
 */
#include "AgentFixture.h"

#include "agents/AgentLoading.h"
#include "agents/NpcScript.h"
#include "agents/AlignmentManager.h"
#include "shell/AgentWiring.h"

#include <filesystem>

namespace {

using Words = std::vector<int16_t>;

// The order of the blocks matters. Bob comes first, the include then brings in Carl, and Ann and
// Ed follow, which gives the indices 0 to 3. Dan has no known class and takes no index, and Ghost
// is commented out. The line "x" is passed over without a message. Ann's class is written
// "villager" to show that case doesn't count.
const char* const kList = "// the world's people\n"
                          "* a note\n"
                          "x\n"
                          "new class Villager\n"
                          "set animation name man\n"
                          "has action still\n"
                          "set alignment Villagers\n"
                          "end class\n"
                          "new class Rover\n"
                          "set animation name man\n"
                          "has action still\n"
                          "end class\n"
                          "var context target name Bob value 3\n"
                          "new npc Bob from Villager\n"
                          "wait 5 frames\n"
                          "end npc\n"
                          "include dat\\more.dat\n"
                          "new cloth npc Ann from villager using clothing red\n"
                          "goto label 2\n"
                          "reset animation\n"
                          "end npc\n"
                          "// new npc Ghost from Villager\n"
                          "new npc Bob from Villager\n"
                          "reset animation\n"
                          "end npc\n"
                          "new npc Dan from Nobody\n"
                          "new npc Ed from Rover\n"
                          "end npc\n";

// The last line has no line break, so the reader must also accept a block that ends with the file.
const char* const kMore = "new npc Carl from Villager\n"
                          "!attack target,Bob\n"
                          "set loop point\n"
                          "end npc";

class AgentListTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentFixture::SetUp();
        std::filesystem::create_directories("dat");
        WriteTextFile("dat/animidx.dat", kFixtureCharIndex);
        m_alignments.NewAlignment("Good");
        // "Villagers" is an entity and "Good" a plain alignment. The tests depend on the
        // difference, since an instance entity can be made from the first and not from the second.
        m_alignments.NewEntity("Villagers");
        g_AlignmentManager = &m_alignments;
    }
    void TearDown() override
    {
        // The alignment manager is a member of the fixture, so the global pointer is dropped
        // before it goes.
        g_AlignmentManager = nullptr;
        AgentFixture::TearDown();
    }

    CAlignmentManager m_alignments;
};

} // namespace

TEST_F(AgentListTest, ListWithIncludesGivesAgentsAndPrograms)
{
    WriteTextFile("dat/npclist.dat", kList);
    WriteTextFile("dat/more.dat", kMore);
    // Ann's clothing: the clothed key image, a description without layers.
    std::filesystem::create_directories("static/heroes");
    WriteTextFile("static/heroes/warm.key", "");
    m_manager.readnpclist("dat\\npclist.dat");

    ASSERT_EQ(m_manager.ClassCount(), 2);
    ASSERT_EQ(m_manager.Count(), 4);
    EXPECT_EQ(m_manager.ListAgentCount, 4);
    const char* names[] = {"Bob", "Carl", "Ann", "Ed"};
    // Ann at index 2 is the one npc made with clothing, so she alone has a key image. An empty key
    // file is enough for that.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(m_manager.GetAgent(i)->m_keyImage != nullptr, i == 2) << names[i];
    for (int32_t i = 0; i < 4; ++i) {
        const CAgent& agent = *m_manager.GetAgent(i);
        EXPECT_EQ(agent.m_name, names[i]);
        // Inventories are numbered from 1 in list order, so agent 0 has inventory 1 and agent 3
        // has inventory 4.
        EXPECT_EQ(agent.Inventory, i + 1);
        // The clothed npc is the exception here too: she lacks XF_FromList, while the other three
        // carry it.
        EXPECT_EQ((agent.ExtraFlags & XF_FromList) != 0, i != 2) << names[i];
    }
    // Bob's second block appends; Ann's "goto label 2" goes behind her
    // second statement.
    EXPECT_EQ(m_manager.GetAgent(0)->m_program, (Words{4, 5, 5, 6}));
    EXPECT_EQ(m_manager.GetAgent(1)->m_program, (Words{kOpAttackVariable, 0, 0, 12}));
    // Ann's goto takes words 0 and 1 and her reset word 2, so the place behind her second
    // statement is word 3.
    EXPECT_EQ(m_manager.GetAgent(2)->m_program, (Words{kOpGotoLabel, 3, 6}));
    EXPECT_EQ(m_manager.GetAgent(2)->ProgramSize, 3);
    EXPECT_TRUE(m_manager.GetAgent(3)->m_program.empty());

    // Each listed agent of an entity gets its own instance entity.
    const CAlignment* bob = m_alignments.FindAlignmentById(m_manager.GetAgent(0)->m_alignment);
    ASSERT_NE(bob, nullptr);
    // The entity's name is the agent's name followed by its index, so two listed agents can't end
    // up sharing one. The agent's own m_name stays "Bob".
    EXPECT_EQ(bob->Name, "Bob0");
    EXPECT_EQ(bob->group, m_alignments.FindAlignment("Villagers")->group);
    EXPECT_EQ(m_alignments.FindAlignmentById(m_manager.GetAgent(2)->m_alignment)->Name, "Ann2");

    // ShownBoxTexts returns the texts in the order shown. Dan causes two boxes, one for the class
    // and one for the npc, and Ed is reported because Rover sets no alignment.
    EXPECT_EQ(ShownBoxTexts(true), (std::vector<std::string>{"New npc Carl being added it dat\\more.dat",
                                                    "Unknown npc class Nobody",
                                                    "Don't know what to do with new npc Dan from Nobody - class is "
                                                    "non existant (dat\\npclist.dat)",
                                                    "Warning - Npc Ed3 doesn't have an alignment at all !!!"}));
    TVarsEntry* entry = nullptr;
    // The list writes "Bob" and "target", so this lookup also shows that variable names ignore
    // case.
    ASSERT_TRUE(m_manager.Variables.FindEntry("bob", "Target", &entry));
    EXPECT_EQ(entry->value, 3);
}

// The second block names "bob", which counts as the same npc as "Bob", but from another class. It
// is refused with a message and adds no agent. Its message comes before the warnings about the
// first Bob, so alignments are settled after the whole list has been read.
TEST_F(AgentListTest, ClassConflictsAndAlignmentWarnings)
{
    WriteTextFile("dat/npclist.dat", "new class Villager\nset animation name man\nhas action still\n"
                                     "set alignment Good\nend class\n"
                                     "new class Rover\nset animation name man\nhas action still\nend class\n"
                                     "new npc Bob from Villager\nend npc\n"
                                     "new npc bob from Rover\nend npc\n");
    m_manager.readnpclist("dat\\npclist.dat");
    EXPECT_EQ(m_manager.Count(), 1);
    EXPECT_EQ(ShownBoxTexts(true), (std::vector<std::string>{
                              "Agent bob has different class than previous definition (file dat\\npclist.dat)",
                              "Warning - Npc Bob doesn't have an alignment entity !!!",
                              "Could not create instance entity for alignment - Bob (Alignment Good)"}));
    // No instance entity can be made from "Good", so the agent keeps the alignment of its class.
    EXPECT_EQ(m_manager.GetAgent(0)->m_alignment, m_alignments.FindAlignment("Good")->Id);
}

TEST_F(AgentListTest, BrokenFilesStopTheProgram)
{
    struct Case {
        const char* list;
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "Can't open dat\\npclist.dat"},
        {"include dat\\none.dat\n", "Cannot open include dat\\none.dat"},
        {"x\ninclude dat\\npclist.dat\n", "dat\\npclist.dat includes itself at dat\\npclist.dat line 2"},
        {"include dat\\loop.dat\n", "dat\\loop.dat includes itself at dat\\loop.dat line 1"},
    };
    for (const Case& c : cases) {
        // Removed each round because the first case, with a null list, needs the file to be
        // absent.
        std::filesystem::remove("dat/npclist.dat");
        if (c.list)
            WriteTextFile("dat/npclist.dat", c.list);
        WriteTextFile("dat/loop.dat", "include dat\\loop.dat\n");
        EXPECT_EQ(CatchFatal([&] { m_manager.readnpclist("dat\\npclist.dat"); }).text, c.message);
    }
    // A chain deeper than the include limit.
    WriteTextFile("dat/npclist.dat", "include dat\\d0.dat\n");
    for (int i = 0; i < 20; ++i)
        WriteTextFile("dat/d" + std::to_string(i) + ".dat", "include dat\\d" + std::to_string(i + 1) + ".dat\n");
    // With npclist.dat and d0 to d14 open, sixteen files are nested, and the include of d15 would
    // be the seventeenth. The chain is written up to d19, so the limit stops it and not a missing
    // file.
    EXPECT_EQ(CatchFatal([&] { m_manager.readnpclist("dat\\npclist.dat"); }).text,
              "Too many nested includes at dat\\d14.dat line 1 (include dat\\d15.dat)");
}
