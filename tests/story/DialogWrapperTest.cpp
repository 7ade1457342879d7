// The dialog wrapper around the dialog library: a conversation raises the
// story's dialog events with its dialog, hero and character, takes the input
// lock from mode 1 and gives it back, makes the party peaceful while it runs,
// clears the character's partner at its end, and keeps the answers voiced.
#include "story/DialogWrapper.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/Hook.h"
#include "core/StoryEvents.h"
#include "rules/PartyManager.h"
#include "story/ConversationHooks.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Node a sets flag 3 as the dialog opens; its first question leads to node b, which clears 3 and
// sets 4. Start therefore has one flag event to show and the first selection two, so each step can
// be told apart by its events.
const char kWrapperDialogs[] = R"(dialog 5 start a
node a answer "Hello." voice "hello_5" set 3
  ask "Tell me more." -> b
  ask "Bye." -> end
node b answer "There is no more." clear 3 set 4
)";

// What the hooks saw. `lock` answers the reads and follows the writes, so the wrapper reads back
// the mode it set; `locks` keeps the writes alone, in order. It starts as kStoryInputLocked, the
// mode a conversation takes over.
struct TWrapperRecord {
    int32_t lock = kStoryInputLocked;
    std::vector<int32_t> locks;
    std::vector<std::pair<int32_t, int32_t>> peaceful;
};
// The hook lambdas capture nothing, so they reach the running test's record through this pointer;
// it must be set before a hook can be called.
TWrapperRecord* g_wrapperRecord = nullptr;

class DialogWrapperTest : public ::testing::Test {
protected:
    DialogWrapperTest()
    {
        g_wrapperRecord = &m_record;
        g_StoryPlayerHooks.inputLock = [] { return g_wrapperRecord->lock; };
        g_StoryPlayerHooks.setInputLock = [](int32_t mode) {
            g_wrapperRecord->lock = mode;
            g_wrapperRecord->locks.push_back(mode);
        };
        g_PartyHooks.setPeaceful = [](int32_t agent, int32_t on) { g_wrapperRecord->peaceful.push_back({agent, on}); };
        // The first agent added becomes the party's member and is the hero 0 of the tests; the
        // character is the second agent.
        m_party.AddMember(m_agents.AddAgent(std::make_unique<CNpc>()));
        m_character = m_agents.AddAgent(std::make_unique<CNpc>());
        g_AgentManager = &m_agents;
        g_PartyManager = &m_party;
        g_ZandreEvents.Clear();
        EXPECT_TRUE(m_wrapper.Library().DialogCount() == 0);
        WriteTextFile("dialogs.txt", kWrapperDialogs);
        // The callback reads s_current, which is set after this call, so no flag may be raised
        // during the load. The first call of it comes from Start.
        EXPECT_TRUE(m_wrapper.LoadDialogSystem(".", [](int32_t flag, int32_t on) {
            // The global wrapper's callback, with this test's wrapper's facts.
            g_DialogWrapper.m_currentDialog = s_current->m_currentDialog;
            g_DialogWrapper.m_hero = s_current->m_hero;
            g_DialogWrapper.m_character = s_current->m_character;
            OnDialogSystemEvent(flag, on);
        }));
        s_current = &m_wrapper;
    }
    ~DialogWrapperTest() override
    {
        g_ZandreEvents.Clear();
        g_AgentManager = nullptr;
        g_PartyManager = nullptr;
        // The callback copies the test's dialog, hero and character into the global wrapper, which
        // outlives the fixture. They go back to -1, the value End leaves, so that the next test
        // does not find this one's numbers.
        g_DialogWrapper.m_currentDialog = g_DialogWrapper.m_hero = g_DialogWrapper.m_character = -1;
        g_wrapperRecord = nullptr;
        s_current = nullptr;
    }

    // Copies the queue and then empties it, so each check sees just the events raised since the
    // last call.
    std::vector<TStoryEvent> TakeEvents()
    {
        std::vector<TStoryEvent> events = g_ZandreEvents.Events();
        g_ZandreEvents.Clear();
        return events;
    }

    static CDialogWrapper* s_current;
    // Declared first, so it is built before the constructor body replaces the hooks and destroyed
    // after the members below.
    CHookSnapshot m_hooks;
    TempDir m_dir;
    CAgentManager m_agents;
    CPartyManager m_party;
    CDialogWrapper m_wrapper;
    TWrapperRecord m_record;
    int32_t m_character = -1;
};
CDialogWrapper* DialogWrapperTest::s_current = nullptr;

TEST_F(DialogWrapperTest, AConversationRaisesItsFlagAndEndEventsAndGivesTheLockBack)
{
    CAgent* character = m_agents.GetAgent(m_character);
    // The hero is made the character's partner beforehand, so the -1 after End shows that it was
    // cleared.
    character->TalkingTo = 0;
    EXPECT_EQ(m_wrapper.m_voice, 1);
    ASSERT_TRUE(m_wrapper.Start(5, 0, m_character));
    EXPECT_EQ(m_record.locks, (std::vector<int32_t>{kStoryInputPlatesServed}));
    EXPECT_EQ(TakeEvents(), (std::vector<TStoryEvent>{{EStoryEvent::kDialogFlagSet, 5, 3, 0, m_character}}));
    EXPECT_EQ(m_wrapper.GetNumQuestions(), 2);
    // Question 0 is "Tell me more." and leads to node b. Its text names the clear before the set,
    // yet the events come the other way round: 4 set, then 3 cleared.
    m_wrapper.SelectQuestion(0);
    // A flag switched during the selection is raised before the answer shows.
    EXPECT_EQ(TakeEvents(), (std::vector<TStoryEvent>{{EStoryEvent::kDialogFlagSet, 5, 4, 0, m_character},
                                                     {EStoryEvent::kDialogFlagCleared, 5, 3, 0, m_character}}));
    EXPECT_EQ(std::u16string(m_wrapper.GetAnswerText()), u"There is no more.");

    m_wrapper.End();
    // An end event has no flag word: the values are dialog 5, hero 0 and the character, where a
    // flag event puts the flag second.
    EXPECT_EQ(TakeEvents(), (std::vector<TStoryEvent>{{EStoryEvent::kDialogEnded, 5, 0, m_character}}));
    EXPECT_EQ(character->TalkingTo, -1);
    EXPECT_EQ(m_record.locks, (std::vector<int32_t>{kStoryInputPlatesServed, kStoryInputLocked}));
    // The record is not emptied in between, so this single entry, agent 0 switched off, is all
    // that went through the hook from Start to End.
    EXPECT_EQ(m_record.peaceful, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}}));
    EXPECT_EQ(m_wrapper.m_currentDialog, -1);
    EXPECT_EQ(m_wrapper.m_hero, -1);
    EXPECT_EQ(m_wrapper.m_character, -1);
    EXPECT_EQ(m_wrapper.m_voice, 1) << "later conversations are voiced too";
}

TEST_F(DialogWrapperTest, AStoryConversationOrALockInAnotherModeLeavesThemAlone)
{
    CAgent* character = m_agents.GetAgent(m_character);
    character->TalkingTo = 0;
    // The lock is in mode 0 instead of kStoryInputLocked, so Start must not take it, and End has
    // nothing to give back.
    m_record.lock = 0;
    EXPECT_TRUE(m_wrapper.Start(5, 0, -1));
    EXPECT_EQ(m_wrapper.m_inputLockedHere, 0);
    m_wrapper.End();
    EXPECT_TRUE(m_record.locks.empty()) << "a lock in mode 0 stays as it was";
    EXPECT_EQ(character->TalkingTo, 0) << "no character: nobody's partner changes";
    // Opening the dialog may queue flag events first, so just the last event is compared.
    const std::vector<TStoryEvent> events = TakeEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (TStoryEvent{EStoryEvent::kDialogEnded, 5, 0, -1}));

    // An unknown dialog is refused but kept until the end.
    EXPECT_FALSE(m_wrapper.Start(77, 0, m_character));
    // End raises its event from the kept number, which is why the refused dialog 77 still gets an
    // end event below.
    EXPECT_EQ(m_wrapper.m_currentDialog, 77);
    m_wrapper.End();
    EXPECT_EQ(TakeEvents(), (std::vector<TStoryEvent>{{EStoryEvent::kDialogEnded, 77, 0, m_character}}));
}

// German and French take their male folder. Numbers outside the table, 4 and -1 here, fall back to
// the folder of language 0.
TEST(DialogFolders, EachLanguageHasItsFolder)
{
    const struct {
        int32_t language;
        const char* folder;
    } cases[] = {{0, "storyeditor"},
                 {1, "localizations\\english"},
                 {2, "localizations\\german\\male"},
                 {3, "localizations\\french\\male"},
                 {4, "storyeditor"},
                 {-1, "storyeditor"}};
    for (const auto& c : cases)
        EXPECT_STREQ(DialogFolder(c.language), c.folder) << c.language;
}

} // namespace
