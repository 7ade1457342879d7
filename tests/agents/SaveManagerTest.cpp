// The save manager over the agents and the other blocks built so far; it
// lives here because the agent blocks are the bulk of a save.
#include "AgentFixture.h"

#include "gui/AgentIconTable.h"
#include "agents/AgentKeyImage.h"
#include "agents/EggManager.h"
#include "behaviour/BehaviourFactory.h"
#include "behaviour/TableBehaviour.h"
#include "shell/AgentHookWiring.h"
#include "shell/AgentWiring.h"
#include "tools/datawriters/SampleHeroes.h"
#include "behaviour/AgentGroup.h"
#include "behaviour/GroupBehaviour.h"
#include "core/Hook.h"
#include "shell/EffectWiring.h"
#include "shell/GameWiring.h"
#include "core/ByteOrder.h"
#include "core/SaveStream.h"
#include "effects/AnimEffects.h"
#include "effects/PainPoints.h"
#include "platform/win32/Win32Files.h"
#include "core/GameClock.h"
#include "core/Hook.h"
#include "objects/ObjectManager.h"
#include "shell/Player.h"
#include "shell/RulesWiring.h"
#include "shell/SaveManager.h"
#include "support/ManagerTestSupport.h"
#include "support/SaveWorkingFiles.h"
#include "world/RegionSet.h"

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>
#include <typeinfo>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The refusals the save manager showed: the boxes of the real report.
std::vector<std::string> Reports()
{
    std::vector<std::string> texts;
    // Boxes with another caption are skipped, so the tests can ask for exactly one report per
    // refusal.
    for (const ShownBox& box : Boxes().shown)
        if (box.caption == "Keltaron")
            texts.push_back(box.text);
    return texts;
}

// Reads the cooldown of a repeating pain point. The kind is checked before the downcast, and a
// null pointer or another kind gives -1, so a test comparing the result with a real cooldown fails
// cleanly instead of reading a wrong object.
int32_t PainCooldownOf(const CPainPoint* point)
{
    return point && point->m_kind == kPainKindRepeating ? static_cast<const CRepeatingPainPoint*>(point)->m_cooldown
                                                        : -1;
}

// Answers for files and folders alike, since stat succeeds on both.
bool Exists(const char* path)
{
    struct stat info {};
    return stat(path, &info) == 0;
}

// Gives every test a small running game: two agents of one monster class, Bear at index 0 and Wolf
// at index 1. Wolf is promoted and carries a visualizer and three regions, so that the save has
// more than a plain record to keep. The working files and the savegames folder exist before the
// first save, and the globals set here are undone in TearDown.
class SaveManagerTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentFixture::SetUp();
        CreateDirectoryA("savegames", nullptr);
        WriteSaveWorkingFiles();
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
        // Matches the two agents added above; the count is set by hand because no agent list was
        // loaded.
        m_manager.ListAgentCount = 2;
        std::snprintf(g_HeroName, sizeof g_HeroName, "%s", "Aldric");
    }
    void TearDown() override
    {
        // The global goes first, because m_clock is destroyed only after TearDown has returned.
        g_GameClock = nullptr;
        SetClockTimeSource(nullptr, nullptr);
        CSaveManager::Shutdown();
        // The hero's name is a global buffer, so it is reset for the tests that follow.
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

    // The save manager's hooks as they were, once the test ends.
    CHookSnapshot m_hooks;
    std::unique_ptr<CGameClock> m_clock;
};

// What the running game holds of an agent beyond its record: the key image
// by name, its group place and the members of that group, its behaviour.
struct TAgentLiveState {
    std::string keyImage;
    int32_t group = -1, groupIndex = -1;
    std::vector<int32_t> groupMembers;
    std::string groupKind;
    std::string behaviour;
    int32_t behaviourId = 0, behaviourParam = 0;

    // The defaulted comparison takes in each field, so a field added to the struct is compared
    // without further work. The printing operator below has to be extended by hand.
    bool operator==(const TAgentLiveState&) const = default;
};

// Collects the live state by value, so that it can be compared after the saved agents are gone.
// Without a group table, or when the agent's group is not in it, the members and the kind stay
// empty. Dynamic type names stand in for the behaviours, which makes a behaviour restored as
// another class show up as a difference.
TAgentLiveState LiveStateOf(const CAgent& agent)
{
    TAgentLiveState state;
    state.keyImage = agent.m_keyImage ? agent.m_keyImage->Base() : "";
    state.group = agent.Group;
    state.groupIndex = agent.GroupIndex;
    if (CAgentGroup* group = g_AgentGroupTable ? g_AgentGroupTable->FindGroup(agent.Group) : nullptr) {
        state.groupMembers = group->Members();
        state.groupKind = typeid(group->Behaviour()).name();
    }
    state.behaviour = agent.m_behaviour ? typeid(*agent.m_behaviour).name() : "";
    state.behaviourId = agent.BehaviorId;
    state.behaviourParam = agent.BehaviorParam;
    return state;
}

// GoogleTest prints both states through this operator when a comparison fails. It shows how many
// members the group has, not which ones.
std::ostream& operator<<(std::ostream& out, const TAgentLiveState& state)
{
    out << "key image \"" << state.keyImage << "\", group " << state.group << " place " << state.groupIndex
        << " of " << state.groupMembers.size() << " (" << state.groupKind << "), behaviour " << state.behaviour << " " << state.behaviourId << "/"
        << state.behaviourParam;
    return out;
}

// Saves a running game, loads it into an empty manager and saves again. Three things are checked:
// the order of the blocks in the stream, the live state of the loaded agents, and the equality of
// both streams byte for byte.
TEST_F(SaveManagerTest, SaveLoadSaveIsByteIdenticalInTheFixedOrder)
{
    // The running game: the bear dressed, both in one war group that an egg
    // holds, the wolf with a behaviour of the factory.
    ASSERT_TRUE(WriteSampleHeroes("."));
    CHookSnapshot wiring;
    InstallAgentHookWiring();
    InstallAgentGroups();
    InstallClothingHooks();
    CAgentGroupTable groups;
    g_AgentGroupTable = &groups;
    CEggManager eggs;
    // The egg names group 3 of the war kind, the same number and kind that both agents join
    // further down.
    eggs.AddEgg(0, 0, 0, 3, kGroupWar, -1, -1, false);
    g_EggManager = &eggs;
    // The destructor also runs when an assertion leaves the test early. It is declared after the
    // table and the eggs, so it is destroyed before them and the globals are cleared while both
    // still exist.
    struct Restore {
        ~Restore()
        {
            g_EggManager = nullptr;
            g_AgentGroupTable = nullptr;
            SetClothingCombinerLookup(nullptr);
        }
    } restore;
    ASSERT_TRUE(SetAgentKeyImage(*m_manager.GetAgent(0), "static\\heroes\\warm"));
    CAgent& wolf = *m_manager.GetAgent(1);
    wolf.BehaviorId = kBehaviourMonster;
    wolf.m_behaviour.reset(MakeBehaviour(kBehaviourMonster, 0));
    ASSERT_NE(wolf.m_behaviour, nullptr);
    // The wolf joins first, so the order of joining is not the order of the agents. A load that
    // simply let the agents rejoin by index would give them other places, and the comparison of
    // live states would notice.
    for (int32_t agent : {1, 0})
        JoinAgentGroup(*m_manager.GetAgent(agent), 3, kGroupWar);
    std::vector<TAgentLiveState> running;
    for (int32_t i = 0; i < m_manager.Count(); ++i)
        running.push_back(LiveStateOf(*m_manager.GetAgent(i)));

    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr)) << CSaveManager::LastError();
    const Bytes first = Data("savegames/one");

    // The banner, the difficulty, then the 25 tags in order.
    ASSERT_GE(first.size(), 106u);
    EXPECT_EQ(Int32At(first, 0), 98);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&first[4])), SaveBanner());
    // Each tag must lie behind the one before it. A tag that is missing comes back as 0 and so
    // fails this comparison too.
    size_t last = 0;
    for (int block = 0; block < kSaveBlockCount; ++block) {
        const size_t at = TagAt(first, SaveBlockTag(block));
        EXPECT_GT(at, last) << SaveBlockTag(block);
        last = at;
    }
    EXPECT_EQ(std::string(SaveBlockTag(kBlockPlayerInfo)), "\xA8PlayerInfoV0.935 25-02-2002");
    EXPECT_EQ(std::strlen(SaveBlockTag(kBlockPlayerInfo)), 28u);

    // Loading into a second, empty manager makes sure that what is found afterwards came from the
    // save and was not left over from the fixture's agents.
    CAgentManager other;
    g_AgentManager = &other;
    ASSERT_TRUE(CSaveManager::Load("savegames/one", "dynamic")) << CSaveManager::LastError();
    EXPECT_EQ(other.Count(), 2);
    EXPECT_EQ(other.GetAgent(1)->m_regions, (std::vector<int32_t>{1, 2, 3}));
    // Two saves that both lost a part would still compare equal: the loaded
    // game itself is compared with the one that was saved.
    ASSERT_EQ(other.Count(), int32_t(running.size()));
    for (int32_t i = 0; i < other.Count(); ++i)
        EXPECT_EQ(LiveStateOf(*other.GetAgent(i)), running[size_t(i)]) << "agent " << i;
    ASSERT_TRUE(CSaveManager::Save("savegames/two", "dynamic", nullptr));
    const Bytes again = Data("savegames/two");
    // Looks for the first byte at which the streams part; the failure message then names the last
    // tag in front of it, which is the block to look into. The lambda runs only when the check has
    // failed.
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
    // The local manager dies with this test, so the global has to point at the fixture's again
    // before TearDown.
    g_AgentManager = &m_manager;
}

// The name field of the preview holds 64 bytes, which is 63 characters and the closing zero. The
// 43 characters of the second case end in a marker, so a cut at 40 would be seen; the 70 of the
// third come back as 63.
TEST_F(SaveManagerTest, TheHeroNameKeepsSixtyThreeCharacters)
{
    struct Case {
        std::string given;
        std::string kept;
    };
    const Case cases[] = {
        {std::string(63, 'n'), std::string(63, 'n')},
        {std::string(40, 'm') + "END", std::string(40, 'm') + "END"},
        {std::string(70, 'k'), std::string(63, 'k')},
    };
    for (const Case& c : cases) {
        std::snprintf(g_HeroName, sizeof g_HeroName, "%s", c.given.c_str());
        ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr));
        const Bytes info = ReadBinaryFile("savegames/one/quickinfo.000");
        ASSERT_EQ(info.size(), size_t(kQuickInfoBytes));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info[4])), c.kept);
        // Another name is put in between, so the next check can pass only if the name was really
        // read from the file.
        std::snprintf(g_HeroName, sizeof g_HeroName, "%s", "Other");
        EXPECT_EQ(ReadQuickInfoName("savegames/one"), 1);
        EXPECT_EQ(std::string(g_HeroName), c.kept);
    }
}

TEST_F(SaveManagerTest, QuickInfoIsZeroFilledAndTerminated)
{
    // Fills the name field, bytes 4 to 67, with letters first. If the save merely copied the name
    // and its zero over them, the old letters would remain behind it and the loop below would find
    // them.
    std::memset(CSaveManager::QuickInfo() + 4, 'x', 64);
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr));
    const Bytes info = ReadBinaryFile("savegames/one/quickinfo.000");
    ASSERT_EQ(info.size(), size_t(kQuickInfoBytes));
    EXPECT_EQ(Int32At(info, 0), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info[4])), "Aldric");
    // The name has six letters, so from byte 4 + 6 = 10 up to the end of the field at 68 there
    // must be zeros.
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

// One way to damage a good save: a value written at a distance from a tag, and the text that the
// report must contain. A case whose named text is empty has its stream cut short instead of a
// value changed.
struct SaveFileDamageCase {
    const char* name;
    const char* block;  // the tag the damage follows
    size_t offset;      // from the end of that tag's text and zero
    int32_t value;
    const char* named;  // the block the message names
};

// Each case damages a fresh copy of the same good stream. The load must refuse it with one report
// that gives the file and the block, and the running game must be untouched, which is checked
// after each case and so also holds for the case that follows.
TEST_F(SaveManagerTest, DamagedSaveIsRefusedAndTheGameGoesOn)
{
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr));
    const Bytes good = Data("savegames/one");
    // An offset of 0 hits the first word of a block, often its count. The counts include a
    // negative one and very large ones such as 1 << 30, which have to be refused before anything
    // is sized by them. The agent's group is reached through the record's own layout, 28 bytes
    // behind the tag, and 0x7FFFFFFF shows up in the message as 2147483647.
    const SaveFileDamageCase cases[] = {
        {"agent count", "AgentsV0.935 25-02-2002", 4, -3, "block Agents"},
        {"agent kind", "AgentsV0.935 25-02-2002", 4 + 8 + 12, 9, "block Agents"},
        {"class count", "AgentClassesV0.935 25-02-2002", 0, 1 << 30, "block AgentClasses"},
        {"object states", "DoorChestListV0.935 25-02-2002", 0, 1 << 29, "block DoorChestList"},
        {"trap count", "TrapsV0.935 25-02-2002", 0, 1 << 25, "block Traps"},
        {"no-magic marks", "NoMagicZonesV0.935 25-02-2002", 0, 1 << 28, "block NoMagicZones"},
        {"story objects", "ZandreobjectsV0.935 25-02-2002", 0, 1 << 29, "block Zandreobjects"},
        {"story objects below 0", "ZandreobjectsV0.935 25-02-2002", 0, -1, "block Zandreobjects"},
        {"object names", "ZandrenamesV0.935 25-02-2002", 0, 1 << 27, "block Zandrenames"},
        {"agent group", "AgentsV0.935 25-02-2002", 4 + 8 + 12 + 4 + offsetof(TAgentRecord, Group), 0x7FFFFFFF,
         "block Agents: Save file corrupt for agent 0: group 2147483647"},
        {"eggs tag", "AgentsV0.935 25-02-2002", 0, 0, ""},
    };
    for (const SaveFileDamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = good;
        if (std::string(c.named).empty()) {
            // A tag cut out: the stream is read out of step.
            bytes.resize(TagAt(bytes, c.block) + 10);
        } else {
            // The position is counted from the end of the tag: for the agent count that is 23
            // characters, the closing zero and 4 more, 28 bytes behind the start of the text.
            // Since the end is what matters, the text may leave out a leading byte of the stored
            // tag.
            PutInt32(bytes, TagAt(bytes, c.block) + std::strlen(c.block) + 1 + c.offset, c.value);
        }
        CreateDirectoryA("savegames/bad", nullptr);
        WriteBinaryFile("savegames/bad/data.000", bytes);
        // Emptied for each case, so that the one report expected below belongs to this load.
        Boxes().shown.clear();
        EXPECT_FALSE(CSaveManager::Load("savegames/bad", "dynamic"));
        const std::vector<std::string> reports = Reports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("savegames/bad\\data.000"), std::string::npos) << reports[0];
        EXPECT_NE(reports[0].find(c.named), std::string::npos) << reports[0];
        // The running game is as it was.
        EXPECT_EQ(g_AgentManager, &m_manager);
        EXPECT_EQ(m_manager.Count(), 2);
        EXPECT_EQ(m_manager.GetAgent(0)->m_name, "Bear");
        EXPECT_EQ(m_manager.ClassCount(), 1);
    }
}

// The check of a save reads into scratch state: with the game's wiring, a
// load refused for its Traps block leaves the running game's group and its
// members as they were, though the saved agents had no group.
TEST_F(SaveManagerTest, ARefusedLoadKeepsTheRunningGamesGroups)
{
    // The wiring sets block handlers of its own (the party's, the skills',
    // the magic's ...): save and load run under the whole wiring, and the
    // other tests get the plain handlers back.
    CHookSnapshot hooks;
    // Copies the handlers of all blocks when it is created and sets them again when it is
    // destroyed. It therefore has to stand before InstallGameWiring, or it would keep the wiring's
    // handlers as the ones to restore.
    struct HandlersBack {
        TSaveBlockHandlers handlers[kSaveBlockCount];
        HandlersBack()
        {
            for (int block = 0; block < kSaveBlockCount; ++block)
                handlers[block] = SaveBlockHandlers(block);
        }
        ~HandlersBack()
        {
            for (int block = 0; block < kSaveBlockCount; ++block)
                SetSaveBlockHandlers(block, handlers[block]);
        }
    } handlersBack;
    InstallGameWiring();
    // Saved before the agents join a group. The stream therefore says that they have none, and a
    // check that wrote into the running game would be seen as lost membership.
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr));
    Bytes bytes = Data("savegames/one");
    PutInt32(bytes, TagAt(bytes, "TrapsV0.935 25-02-2002") + std::strlen("TrapsV0.935 25-02-2002") + 1, 1 << 25);
    CreateDirectoryA("savegames/bad", nullptr);
    WriteBinaryFile("savegames/bad/data.000", bytes);

    ASSERT_EQ(g_AgentGroupTable, nullptr);
    CAgentGroupTable running;
    g_AgentGroupTable = &running;
    // Destroyed before the table it guards, so the global does not outlive the table even when an
    // assertion returns early.
    struct TableBack {
        ~TableBack() { g_AgentGroupTable = nullptr; }
    } tableBack;
    for (int32_t agent : {0, 1})
        JoinAgentGroup(*m_manager.GetAgent(agent), 3, kGroupWar);
    // Kept to show that the load has not put another table in place of the running one; the
    // members are then looked up in this same table.
    CAgentGroupTable* groups = g_AgentGroupTable;

    Boxes().shown.clear();
    EXPECT_FALSE(CSaveManager::Load("savegames/bad", "dynamic"));
    const std::vector<std::string> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("block Traps"), std::string::npos) << reports[0];
    EXPECT_EQ(g_AgentGroupTable, groups);
    const CAgentGroup* group = groups->FindGroup(3);
    ASSERT_NE(group, nullptr) << "the check rebuilt the running game's groups";
    EXPECT_EQ(group->Members(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(m_manager.GetAgent(1)->Group, 3);
    EXPECT_EQ(m_manager.GetAgent(1)->GroupIndex, 1);
}

// A save is written beside the slot and takes its place by renaming. The test walks through the
// states this can leave behind: a failed copy, a temporary folder from a save that was killed, and
// a slot that exists only under its ".old" name.
TEST_F(SaveManagerTest, FailedWriteKeepsTheOldSave)
{
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr));
    const Bytes before = Data("savegames/one");
    // A third agent makes the running game differ from the save, so an overwritten slot would be
    // noticed when the bytes are compared.
    m_manager.AddAgent("Newcomer", 0);
    // The map's shroud file cannot be copied into the save.
    ASSERT_EQ(std::remove(SaveWorkingPath(kMapShroud).c_str()), 0);
    EXPECT_FALSE(CSaveManager::Save("savegames/one", "dynamic", nullptr));
    // Puts the missing working file back, because the later load and save need the complete set.
    WriteSaveWorkingFiles();
    const std::vector<std::string> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("the world and inventory files"), std::string::npos) << reports[0];
    EXPECT_EQ(Data("savegames/one"), before);
    EXPECT_FALSE(Exists("savegames/one.tmp")) << "temporary folder left";

    // A save killed while writing leaves its temporary folder beside the slot.
    CreateDirectoryA("savegames/one.tmp", nullptr);
    WriteBinaryFile("savegames/one.tmp/data.000", Bytes{1, 2, 3});
    EXPECT_TRUE(CSaveManager::Load("savegames/one", "dynamic"));
    // The count falls from three to two, which shows that the slot was really loaded and that the
    // broken temporary folder beside it was passed over.
    EXPECT_EQ(m_manager.Count(), 2);
    // One killed between its two renames is found under ".old".
    ASSERT_EQ(std::rename("savegames/one", "savegames/one.old"), 0);
    EXPECT_TRUE(CSaveManager::Load("savegames/one", "dynamic"));
    // The next save replaces both.
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr));
    EXPECT_FALSE(Exists("savegames/one.old"));
    EXPECT_FALSE(Exists("savegames/one.tmp"));
}

// Uses a real process death instead of a simulated error. The child inherits the whole running
// game through fork and dies inside a block, while the parent keeps its own memory, including the
// unchanged handlers, and looks at what is left on disk.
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
            // The bytes written so far sit in the stdio buffer, and _exit does not flush it;
            // without this call the cut file might hold less than was written.
            std::fflush(stream.GetFile());
            // Leaves without destructors or exit handlers, so nothing tidies up as it would after
            // an ordinary failure. The code 9 tells the parent that this handler was reached.
            _exit(9);
        };
        SetSaveBlockHandlers(kBlockEggs, dying);
        m_manager.AddAgent("Newcomer", 0);
        CSaveManager::Save("savegames/one", "dynamic", nullptr);
        // Reached only if the save returned. The parent then sees 0 instead of 9 and reports that
        // the save was not cut short.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 9) << "the save was not cut short";
    EXPECT_TRUE(Exists("savegames/one.tmp/data.000")) << "the cut save wrote beside the slot";
    EXPECT_EQ(Data("savegames/one"), before);
    // Gives the parent a third agent that the load must remove again.
    m_manager.AddAgent("Lost", 0);
    ASSERT_TRUE(CSaveManager::Load("savegames/one", "dynamic")) << CSaveManager::LastError();
    EXPECT_EQ(m_manager.Count(), 2);
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr));
    EXPECT_FALSE(Exists("savegames/one.tmp"));
    // The clock's time source stands still, so saving the reloaded game gives exactly the bytes
    // from before.
    EXPECT_EQ(Data("savegames/one"), before);
}

// The story regions' marks (the no-magic zones), the object manager's story
// objects and object names and the player controller's record go with the
// save and come back with the load.
TEST_F(SaveManagerTest, MarksStoryTablesAndThePlayerRecordComeBack)
{
    CreateDirectoryA("static", nullptr);
    CreateDirectoryA("dynamic", nullptr);
    WriteTextFile("static/objects.000", "");
    WriteTextFile("dynamic/objects.000", "");
    const std::unique_ptr<CImageManager> images = ImagesWithCounts({1});
    CObjectManager objects(kParentsFile, images.get(), nullptr, nullptr);
    g_ObjectManager = &objects;
    CRegionSet regions;
    g_RegionSets[kRegionStory] = &regions;
    CPlayer player;
    g_Player = &player;

    regions.Mark(3);
    regions.Mark(9);
    // The first object is given the story id 7 outright. The second passes -1 and is numbered by
    // the manager: the checks after the load expect id 0 for it and 1 as the next free one.
    objects.SetStoryObject(40, 1, 7);
    objects.SetStoryObject(41, 1, -1);
    objects.SetObjectName(7, "Altar");
    player.m_inputLock = kPlayerInputLocked;
    player.m_shake = 4;
    player.m_leaderDead = 1;
    player.m_difficulty = 2;
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr)) << CSaveManager::LastError();

    // Everything saved is changed before the load, and new entries are added as well. A load that
    // merged instead of replacing would leave region 5, object 50 or the second name behind, and
    // the counts would be too high.
    regions.Unmark(3);
    regions.Mark(5);
    objects.ForgetStoryTables();
    objects.SetStoryObject(50, 1, -1);
    objects.SetObjectName(8, "Other");
    player.m_inputLock = kPlayerInputFree;
    player.m_shake = player.m_leaderDead = player.m_difficulty = 0;
    // The followed agent is not brought back by the load but reset, so the value 1 set here must
    // end as -1.
    player.m_followedAgent = 1;
    ASSERT_TRUE(CSaveManager::Load("savegames/one", "dynamic")) << CSaveManager::LastError();
    EXPECT_EQ(regions.MarkCount(), 2);
    EXPECT_TRUE(regions.IsMarked(3) && regions.IsMarked(9));
    ASSERT_EQ(objects.GetStoryObjectCount(), 2);
    EXPECT_EQ(objects.GetStoryObject(0).storyId, 7);
    EXPECT_EQ(objects.GetStoryObject(0).externalIndex, 40);
    EXPECT_EQ(objects.GetStoryObject(1).externalIndex, 41);
    EXPECT_EQ(objects.GetStoryObject(1).storyId, 0);
    EXPECT_EQ(objects.NextStoryId(), 1);
    EXPECT_EQ(objects.GetObjectNameCount(), 1);
    EXPECT_STREQ(objects.FindObjectName(7), "Altar");
    EXPECT_EQ(player.m_inputLock, kPlayerInputLocked);
    EXPECT_EQ(player.m_shake, 4);
    EXPECT_EQ(player.m_leaderDead, 1);
    EXPECT_EQ(player.m_difficulty, 2);
    EXPECT_EQ(player.m_followedAgent, -1) << "the load starts the controller's transient state anew";

    // A second save of the loaded game is the same stream.
    ASSERT_TRUE(CSaveManager::Save("savegames/two", "dynamic", nullptr)) << CSaveManager::LastError();
    EXPECT_EQ(Data("savegames/two"), Data("savegames/one"));
    // The globals point at locals of this test and are cleared before those go out of scope.
    g_Player = nullptr;
    g_RegionSets[kRegionStory] = nullptr;
    g_ObjectManager = nullptr;
}

// The effects' wiring saves the animated effects and pain points with their
// slots: a free slot is written as -1, the load puts each effect back in its
// own slot, and the loaded game saves into the same bytes.
TEST_F(SaveManagerTest, TheWorldEffectsKeepTheirSlotsThroughASave)
{
    CHookSnapshot hooks;
    // Besides the handlers it clears both effect lists, because they are static and would carry
    // their effects into the next test.
    struct HandlersBack {
        TSaveBlockHandlers kept[kSaveBlockCount];
        HandlersBack()
        {
            for (int block = 0; block < kSaveBlockCount; ++block)
                kept[block] = SaveBlockHandlers(block);
        }
        ~HandlersBack()
        {
            for (int block = 0; block < kSaveBlockCount; ++block)
                SetSaveBlockHandlers(block, kept[block]);
            CAnimEffectList::Clear();
            CPainPointList::Clear();
        }
    } handlersBack;
    InstallEffectWiring();
    // An effect enters the list when it is constructed, so the pointer need not be kept. The three
    // effects take slots 0, 1 and 2, and deleting the middle one leaves a gap that the save has to
    // preserve.
    new CBoltEffect(1, 2, 3, 4, 5, 6, 0x1234, 5, 8);
    auto* freed = new CBoltEffect(0, 0, 0, 0, 0, 0, 0, 0, 1);
    auto* last = new CSimpleAnimEffect(10, 20, 30, -1, 2, 0, 0, 3, 9);
    last->m_startDelay = 4;
    delete freed;
    auto* pain = new CRepeatingPainPoint(64, 64, 0, 7, 0, 1, -1, 32, 10);
    pain->m_cooldown = 3;
    ASSERT_TRUE(CSaveManager::Save("savegames/one", "dynamic", nullptr)) << CSaveManager::LastError();

    CAnimEffectList::Clear();
    CPainPointList::Clear();
    // Stands for an effect of the running game. The load must remove it: if it were kept, the
    // count below would be 3 instead of 2.
    new CBoltEffect(0, 0, 0, 0, 0, 0, 0, 0, 1);
    ASSERT_TRUE(CSaveManager::Load("savegames/one", "dynamic")) << CSaveManager::LastError();
    // This is the size of the slot table, not the number of effects: three slots have been used
    // and two are filled.
    ASSERT_EQ(CAnimEffectList::SlotCount(), 16);
    EXPECT_EQ(CAnimEffectList::Count(), 2) << "the running game's effect is gone";
    ASSERT_NE(CAnimEffectList::At(0), nullptr);
    EXPECT_EQ(CAnimEffectList::At(0)->m_kind, kAnimKindBolt);
    EXPECT_EQ(CAnimEffectList::At(1), nullptr);
    ASSERT_NE(CAnimEffectList::At(2), nullptr);
    EXPECT_EQ(CAnimEffectList::At(2)->m_startDelay, 4);
    ASSERT_EQ(CPainPointList::Count(), 1);
    EXPECT_EQ(PainCooldownOf(CPainPointList::At(0)), 3);

    ASSERT_TRUE(CSaveManager::Save("savegames/two", "dynamic", nullptr)) << CSaveManager::LastError();
    EXPECT_EQ(Data("savegames/two"), Data("savegames/one"));
}

// Fuzzing the load: a fixed seed and a bounded number of mutations of a
// whole save. Whatever the load accepts must save into a save that loads
// back, and that save must save again byte for byte.
TEST_F(SaveManagerTest, WhatTheLoadAcceptsSavesIntoALoadableSave)
{
    // A promoted agent with the parts a save carries beyond the record.
    CAgent* wolf = m_manager.GetAgent(1);
    wolf->AddLabel("start", 0);
    // The path is set only if the promoted agent is of this class; otherwise the test goes on
    // without one.
    if (auto* npc = dynamic_cast<CNpc*>(wolf))
        npc->m_path = {10, 20, 11, 21};
    ASSERT_TRUE(CSaveManager::Save("savegames/good", "dynamic", nullptr)) << CSaveManager::LastError();
    const Bytes good = Data("savegames/good");
    // The fuzzed save keeps the good one's other files.
    std::filesystem::copy("savegames/good", "savegames/fuzz", std::filesystem::copy_options::recursive);
    const int32_t kValues[] = {0, 1, -1, 2, 0x7FFFFFFF, int32_t(0x80000000), 0x35000000, 255, 65536};
    std::mt19937 random(20261215);
    int accepted = 0;
    for (int round = 0; round < 100; ++round) {
        // Every round starts from the good bytes, so the changes do not pile up in the file. The
        // running game does carry over: it is whatever the last accepted load left.
        Bytes bytes = good;
        std::string what;
        // One to three changes per round. Each picks a position and one of three kinds: a random
        // byte, one flipped bit, or a whole word from the table of extreme values. A word that
        // would reach past the end is left out, though it is still noted in the message.
        const int changes = 1 + int(random() % 3);
        for (int n = 0; n < changes; ++n) {
            const size_t at = random() % bytes.size();
            const uint32_t kind = random() % 3;
            if (kind == 0) {
                bytes[at] = uint8_t(random());
            } else if (kind == 1) {
                bytes[at] ^= uint8_t(1u << (random() % 8));
            } else if (at + 4 <= bytes.size()) {
                PutInt32(bytes, at, kValues[random() % std::size(kValues)]);
            }
            what += " " + std::to_string(at) + ":" + std::to_string(kind);
        }
        WriteBinaryFile("savegames/fuzz/data.000", bytes);
        if (!CSaveManager::Load("savegames/fuzz", "dynamic"))
            continue;
        ++accepted;
        // What the load let in must also pass the save's own checks. The result is then loaded and
        // saved once more, which catches values that are accepted but do not keep their form.
        ASSERT_TRUE(CSaveManager::Save("savegames/again", "dynamic", nullptr))
            << "round " << round << what << ": " << CSaveManager::LastError();
        const Bytes again = Data("savegames/again");
        ASSERT_TRUE(CSaveManager::Load("savegames/again", "dynamic"))
            << "round " << round << what << ": " << CSaveManager::LastError();
        ASSERT_TRUE(CSaveManager::Save("savegames/third", "dynamic", nullptr)) << "round " << round << what;
        // Comparing inside ASSERT_TRUE keeps both whole streams out of the failure message; the
        // round and its changes are enough to repeat the case.
        ASSERT_TRUE(Data("savegames/third") == again) << "round " << round << what;
    }
    // Without this the test would also pass if the load refused every stream and the checks above
    // were skipped.
    EXPECT_GT(accepted, 20) << "most mutations should leave a loadable save";
}

TEST(SaveSlotNames, Validation)
{
    // A single dot inside a name is allowed, two in a row are not, and neither are separators, a
    // colon, control characters, an empty name or a null pointer. The umlauts are bytes above
    // 0x7F, which are negative where char is signed, so a test for control characters must not
    // catch them.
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
    // The longest valid name has 63 characters; one more is refused.
    EXPECT_TRUE(IsValidSaveSlotName(std::string(63, 'a').c_str()));
    EXPECT_FALSE(IsValidSaveSlotName(std::string(64, 'a').c_str()));
    std::string folder;
    EXPECT_TRUE(SaveSlotFolder("Slot 1", folder));
    EXPECT_EQ(folder, "savegames\\Slot 1");
    // A name that fails validation yields no folder, so a path leading out of savegames is refused
    // here as well.
    EXPECT_FALSE(SaveSlotFolder("../../etc", folder));
}

} // namespace
