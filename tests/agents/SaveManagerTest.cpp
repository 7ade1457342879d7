// The save manager over the agents and the other blocks built so far; it
// lives here because the agent blocks are the bulk of a save.
#include "AgentFixture.h"

#include "gui/AgentIconTable.h"
#include "core/ByteOrder.h"
#include "core/SaveStream.h"
#include "platform/win32/Win32Files.h"
#include "core/GameClock.h"
#include "shell/SaveManager.h"

#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<std::string> g_reports;

bool Exists(const char* path)
{
    struct stat info {};
    return stat(path, &info) == 0;
}

class SaveManagerTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentFixture::SetUp();
        g_reports.clear();
        TSaveFolderSeams seams;
        seams.report = [](const char* text) { g_reports.push_back(text); };
        m_oldSeams = SetSaveFolderSeams(seams);
        CreateDirectoryA("savegames", nullptr);
        // The clock block holds timer readings: the timer stands still.
        SetClockTimeSource([]() -> DWORD { return 5000; }, [](DWORD) {});
        m_clock = std::make_unique<CGameClock>();
        g_GameClock = m_clock.get();
        const int32_t monster = AddMonsterClass();
        m_manager.AddAgent("Bear", monster);
        const int32_t wolf = m_manager.AddAgent("Wolf", monster);
        m_manager.PromoteAgentAt(wolf);
        // A promoted agent has its visualizer, as the loaded one gets it.
        m_manager.GetAgent(wolf)->CreateVisualizer();
        m_manager.GetAgent(wolf)->m_regions = {1, 2, 3};
        m_manager.ListAgentCount = 2;
        std::snprintf(g_HeroName, sizeof g_HeroName, "%s", "Aldric");
    }
    void TearDown() override
    {
        SetSaveFolderSeams(m_oldSeams);
        g_GameClock = nullptr;
        SetClockTimeSource(nullptr, nullptr);
        CSaveManager::Shutdown();
        std::snprintf(g_HeroName, sizeof g_HeroName, "%s", "Hero");
        AgentFixture::TearDown();
    }

    static Bytes Data(const std::string& folder) { return ReadBinaryFile(folder + "/data.000"); }

    // Offset of the text of a tag in the stream (the length word is 4 before).
    static size_t TagAt(const Bytes& bytes, const char* tag)
    {
        const std::string text(tag);
        for (size_t i = 0; i + text.size() <= bytes.size(); ++i)
            if (std::memcmp(&bytes[i], text.data(), text.size()) == 0)
                return i;
        ADD_FAILURE() << "no tag " << tag;
        return 0;
    }

    TSaveFolderSeams m_oldSeams;
    std::unique_ptr<CGameClock> m_clock;
};

TEST_F(SaveManagerTest, SaveLoadSaveIsByteIdenticalInTheFixedOrder)
{
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr)) << CSaveManager::LastError();
    const Bytes first = Data("savegames/one");

    // The banner, the difficulty, then the 25 tags in order.
    ASSERT_GE(first.size(), 106u);
    EXPECT_EQ(Int32At(first, 0), 98);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&first[4])), SaveBanner());
    size_t last = 0;
    for (int block = 0; block < kSaveBlockCount; ++block) {
        const size_t at = TagAt(first, SaveBlockTag(block));
        EXPECT_GT(at, last) << SaveBlockTag(block);
        last = at;
    }
    EXPECT_EQ(std::string(SaveBlockTag(kBlockPlayerInfo)), "\xA8PlayerInfoV0.935 25-02-2002");
    EXPECT_EQ(std::strlen(SaveBlockTag(kBlockPlayerInfo)), 28u);

    CAgentManager other;
    g_AgentManager = &other;
    ASSERT_TRUE(CSaveManager::Load("savegames/one", "dynamic")) << CSaveManager::LastError();
    EXPECT_EQ(other.Count(), 2);
    EXPECT_EQ(other.GetAgent(1)->m_regions, (std::vector<int32_t>{1, 2, 3}));
    ASSERT_TRUE(CSaveManager::Save("savegames/two", "dynamic", nullptr));
    const Bytes again = Data("savegames/two");
    size_t at = 0;
    while (at < again.size() && at < first.size() && again[at] == first[at])
        ++at;
    EXPECT_TRUE(again == first) << "saves part at byte " << at << " of " << first.size() << " after the tag at "
                                << [&] {
                                       std::string last;
                                       for (int block = 0; block < kSaveBlockCount; ++block)
                                           if (TagAt(first, SaveBlockTag(block)) < at)
                                               last = SaveBlockTag(block);
                                       return last;
                                   }();
    g_AgentManager = &m_manager;
}

TEST_F(SaveManagerTest, QuickInfoIsZeroFilledAndTerminated)
{
    std::memset(CSaveManager::QuickInfo() + 4, 'x', 64);
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr));
    const Bytes info = ReadBinaryFile("savegames/one/quickinfo.000");
    ASSERT_EQ(info.size(), size_t(kQuickInfoBytes));
    EXPECT_EQ(Int32At(info, 0), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info[4])), "Aldric");
    for (size_t i = 4 + 6; i < 68; ++i)
        ASSERT_EQ(info[i], 0) << i;
    EXPECT_EQ(Int32At(info, 68), 158);
    EXPECT_EQ(Int32At(info, 72), 118);
    EXPECT_EQ(info[76], 'V');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info[140])), "V0.935 25-02-2002");

    std::snprintf(g_HeroName, sizeof g_HeroName, "%s", "Other");
    EXPECT_EQ(ReadQuickInfoName("savegames/one"), 1);
    EXPECT_STREQ(g_HeroName, "Aldric");
    // Without the preview the name stays.
    DeleteFileA("savegames/one/quickinfo.000");
    std::snprintf(g_HeroName, sizeof g_HeroName, "%s", "Other");
    EXPECT_TRUE(CSaveManager::Load("savegames/one", "dynamic"));
    EXPECT_STREQ(g_HeroName, "Other");
}

struct DamageCase {
    const char* name;
    const char* block;  // the tag the damage follows
    size_t offset;      // from the end of that tag's text and zero
    int32_t value;
    const char* named;  // the block the message names
};

TEST_F(SaveManagerTest, DamagedSaveIsRefusedAndTheGameGoesOn)
{
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr));
    const Bytes good = Data("savegames/one");
    const DamageCase cases[] = {
        {"agent count", "AgentsV0.935 25-02-2002", 4, -3, "block Agents"},
        {"agent kind", "AgentsV0.935 25-02-2002", 4 + 8 + 12, 9, "block Agents"},
        {"class count", "AgentClassesV0.935 25-02-2002", 0, 1 << 30, "block AgentClasses"},
        {"object states", "DoorChestListV0.935 25-02-2002", 0, 1 << 29, "block DoorChestList"},
        {"trap count", "TrapsV0.935 25-02-2002", 0, 1 << 25, "block Traps"},
        {"eggs tag", "AgentsV0.935 25-02-2002", 0, 0, ""},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = good;
        if (std::string(c.named).empty()) {
            // A tag cut out: the stream is read out of step.
            bytes.resize(TagAt(bytes, c.block) + 10);
        } else {
            PutInt32(bytes, TagAt(bytes, c.block) + std::strlen(c.block) + 1 + c.offset, c.value);
        }
        CreateDirectoryA("savegames/bad", nullptr);
        WriteBinaryFile("savegames/bad/data.000", bytes);
        g_reports.clear();
        EXPECT_FALSE(CSaveManager::Load("savegames/bad", "dynamic"));
        ASSERT_EQ(g_reports.size(), 1u);
        EXPECT_NE(g_reports[0].find("savegames/bad\\data.000"), std::string::npos) << g_reports[0];
        EXPECT_NE(g_reports[0].find(c.named), std::string::npos) << g_reports[0];
        // The running game is as it was.
        EXPECT_EQ(g_AgentManager, &m_manager);
        EXPECT_EQ(m_manager.Count(), 2);
        EXPECT_EQ(m_manager.GetAgent(0)->m_name, "Bear");
        EXPECT_EQ(m_manager.ClassCount(), 1);
    }
}

TEST_F(SaveManagerTest, FailedWriteKeepsTheOldSave)
{
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr));
    const Bytes before = Data("savegames/one");
    m_manager.AddAgent("Newcomer", 0);
    TSaveFolderSeams failing;
    failing.report = [](const char* text) { g_reports.push_back(text); };
    failing.writeFiles = [](const char*) { return false; };
    const TSaveFolderSeams kept = SetSaveFolderSeams(failing);
    EXPECT_FALSE(CSaveManager::Save("savegames/one", "dynamic", nullptr));
    SetSaveFolderSeams(kept);
    EXPECT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(Data("savegames/one"), before);
    EXPECT_FALSE(Exists("savegames/one.tmp")) << "temporary folder left";

    // A save killed while writing leaves its temporary folder beside the slot.
    CreateDirectoryA("savegames/one.tmp", nullptr);
    WriteBinaryFile("savegames/one.tmp/data.000", Bytes{1, 2, 3});
    EXPECT_TRUE(CSaveManager::Load("savegames/one", "dynamic"));
    EXPECT_EQ(m_manager.Count(), 2);
    // One killed between its two renames is found under ".old".
    ASSERT_EQ(std::rename("savegames/one", "savegames/one.old"), 0);
    EXPECT_TRUE(CSaveManager::Load("savegames/one", "dynamic"));
    // The next save replaces both.
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr));
    EXPECT_FALSE(Exists("savegames/one.old"));
    EXPECT_FALSE(Exists("savegames/one.tmp"));
}

TEST_F(SaveManagerTest, SaveKilledMidWriteLeavesThePreviousSaveLoadable)
{
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr));
    const Bytes before = Data("savegames/one");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The process dies halfway through the eggs block.
        TSaveBlockHandlers dying;
        dying.save = [](TSaveStream& stream) {
            const uint8_t half[3] = {1, 2, 3};
            stream.Write(half, sizeof half);
            std::fflush(stream.GetFile());
            _exit(9);
        };
        SetSaveBlockHandlers(kBlockEggs, dying);
        m_manager.AddAgent("Newcomer", 0);
        CSaveManager::Save("savegames/one", "dynamic", nullptr);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 9) << "the save was not cut short";
    EXPECT_TRUE(Exists("savegames/one.tmp/data.000")) << "the cut save wrote beside the slot";
    EXPECT_EQ(Data("savegames/one"), before);
    m_manager.AddAgent("Lost", 0);
    ASSERT_TRUE(CSaveManager::Load("savegames/one", "dynamic")) << CSaveManager::LastError();
    EXPECT_EQ(m_manager.Count(), 2);
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr));
    EXPECT_FALSE(Exists("savegames/one.tmp"));
    EXPECT_EQ(Data("savegames/one"), before);
}

TEST(SaveSlotNames, Validation)
{
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"Slot 1", true},       {"ÄÖ save", true},     {"a.b", true},        {"", false},
        {"..", false},          {"a..b", false},       {"x/y", false},       {"x\\y", false},
        {"c:", false},          {"tab\there", false},  {"nl\n", false},      {"\x7f", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidSaveSlotName(c.name), c.valid) << (c.name ? c.name : "(null)");
    EXPECT_TRUE(IsValidSaveSlotName(std::string(63, 'a').c_str()));
    EXPECT_FALSE(IsValidSaveSlotName(std::string(64, 'a').c_str()));
    std::string folder;
    EXPECT_TRUE(SaveSlotFolder("Slot 1", folder));
    EXPECT_EQ(folder, "savegames\\Slot 1");
    EXPECT_FALSE(SaveSlotFolder("../../etc", folder));
}

} // namespace
