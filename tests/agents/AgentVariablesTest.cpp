/*
 * Checks the table of named variables kept per agent. Adding a variable makes a category with one
 * entry for each agent listed at that moment; lookups go by agent name and variable name, ignoring
 * case. The table is then saved, loaded into a second one, and loaded again from a shortened file.
 */
#include "AgentFixture.h"

#include "core/SaveStream.h"

TEST_F(AgentFixture, AgentVariablesGiveEveryListedAgentAnEntry)
{
    CAgentVariables& variables = m_manager.Variables;
    EXPECT_EQ(variables.AddVariable("Empty", 1), 1);
    ASSERT_NE(variables.FindCategory("empty"), nullptr);
    EXPECT_EQ(variables.FindCategory("empty")->Count(), 0) << "no listed agents: an empty category";

    const int32_t monster = AddMonsterClass();
    m_manager.AddAgent("Bob", monster);
    m_manager.AddAgent("Ann", monster);
    // Only agents counted here are listed, so Bob and Ann get entries with the default 7, while
    // Egg, added afterwards, gets none.
    m_manager.ListAgentCount = 2;
    EXPECT_EQ(variables.AddVariable("Target", 7), 2);
    m_manager.AddAgent("Egg", monster);
    int32_t value = 0;
    EXPECT_EQ(variables.GetValue("ann", "target", &value), 1);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(variables.GetValue("Egg", "target", &value), 0) << "agents made later have no entry";
    TVarsEntry* bob = nullptr;
    ASSERT_TRUE(variables.FindEntry("Bob", "Target", &bob));
    EXPECT_EQ(variables.ReferenceOf(bob), 0);

    // A second category of the same name comes behind; lookups take the first.
    variables.AddVariable("Target", 9);
    EXPECT_EQ(variables.CategoryCount(), 3);
    EXPECT_EQ(variables.GetValue("Bob", "target", &value), 1);
    EXPECT_EQ(value, 7);

    // The save block round trip; a damaged block leaves the table as it was.
    FILE* file = std::fopen("vars.bin", "w+b");
    ASSERT_NE(file, nullptr);
    g_SaveStream.SetFile(file);
    variables.Save();
    // The same file is read back, so its position has to return to the start first.
    std::rewind(file);
    CAgentVariables loaded;
    loaded.Load();
    EXPECT_EQ(loaded.CategoryCount(), 3);
    EXPECT_EQ(loaded.GetValue("Ann", "Target", &value), 1);
    std::fclose(file);
    Bytes bytes = ReadBinaryFile("vars.bin");
    // Forty bytes cut the block short: loading must raise the fatal error and leave the three
    // categories loaded before.
    WriteBinaryFile("cut.bin", Bytes(bytes.begin(), bytes.begin() + 40));
    FILE* cut = std::fopen("cut.bin", "rb");
    g_SaveStream.SetFile(cut);
    EXPECT_TRUE(CatchFatal([&] { loaded.Load(); }).raised);
    std::fclose(cut);
    g_SaveStream.SetFile(nullptr);
    EXPECT_EQ(loaded.CategoryCount(), 3);
}
