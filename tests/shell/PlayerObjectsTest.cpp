// The player controller's world objects on a world with object types and
// cubes: acting on, picking up and using objects in and out of reach, the
// armed object modes, lifting with a held button, throwing from the world
// or from the leader, the split plate, use-on and the right click's skills,
// spells and class special.
#include "support/HookSupport.h"
#include "PlayerWorldFixture.h"

#include "core/Config.h"
#include "graphics/TextBoxes.h"

#include "agents/MessageExecutors.h"
#include "core/Hook.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/InventorySeams.h"
#include "objects/ThrownObject.h"
#include "shell/MessageWiring.h"
#include "agents/HeroVoice.h"
#include "rules/SkillSet.h"
#include "rules/ThiefSkills.h"
#include "shell/SkillWiring.h"
#include "support/RecordingSpellEngine.h"
#include "support/SkillSetSupport.h"
#include "shell/PlayerObjectHooks.h"
#include "support/SilentSound.h"
#include "sound/VoicePlayer.h"
#include "core/StoryEvents.h"
#include "rules/SkillBar.h"
#include "objects/ItemStatisticTable.h"
#include "objects/ItemStatistic.h"
#include "objects/ItemLinkManager.h"
#include "world/PropertyLists.h"
#include "tools/datawriters/PropertyListWriter.h"
#include "spells/SpellTables.h"
#include "spells/MagicSemantic.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the class special and the split plate saw.
struct ObjectOrders {
    // One entry for each Activate call, in call order, holding the target it was given. The tests
    // empty the list before a case, so an exact comparison also proves that the special was left
    // alone.
    std::vector<int32_t> specials;
    std::vector<std::vector<int32_t>> splits; // x, y, height, list, inventory, amount
    bool splitPlate = true;
    // The answer of the replaced weight check. False makes an object too heavy whatever its type,
    // so no case needs real weights.
    bool canCarry = true;
};
// Kept outside the fixture because the hooks that SetUp installs are lambdas without captures and
// cannot reach its members. SetUp puts a fresh value here, so nothing noted by one test is seen by
// the next.
ObjectOrders s_objects;

// A class special that notes the targets it is used on; its state and kind
// are the test's.
class RecordingSpecial final : public CHeroSpecial {
public:
    // Nothing but the note is made: active and kind keep the values the test gave them, so using
    // the special does not make it busy for the next click.
    void Activate(int32_t target) override { s_objects.specials.push_back(target); }
};

// A skill bar whose pages the test reads: a used skill hides them.
class PageBar final : public CSkillBarControl {
public:
    bool HasButton(int32_t) const override { return false; }
    void AddButton(int32_t, const TSkillButtonLook[4], const char*, int32_t) override {}
    void PlaceButton(int32_t, int32_t, int32_t) override {}
    void SetButtonCount(int32_t, int32_t) override {}
    void SetTooltip(int32_t, const char*) override {}
    void RemoveButton(int32_t) override {}
    // Pages other than the base page answer -1, so what a test reads in shown concerns the base
    // page alone.
    int32_t PageValue(int32_t page) override { return page == kSkillPageBase ? shown : -1; }
    void SetPageValue(int32_t page, int32_t value) override
    {
        // Values for other pages are dropped. Without this check, a write to another page could
        // look like the base page being hidden or shown.
        if (page == kSkillPageBase)
            shown = value;
    }
    int32_t ScreenWidth() const override { return 800; }
    int32_t ScreenHeight() const override { return 600; }
    // 1 while the pages are up. The tests set it to 1 before a case and expect 0 once a skill was
    // used, since hiding them is the one visible trace of a plain skill.
    int32_t shown = 1;
};

// The hero's voice, silent and forgetting what it said.
void ForgetVoices()
{
    // The voice and the voice player are globals that outlive a test, so the line being spoken,
    // the last event and the list of started lines are all put back together. HeardVoices reads
    // the last two and would otherwise report an earlier case.
    g_HeroVoice.Stop();
    g_HeroVoice.LastEvent = -1;
    g_VoicePlayer.ClearPlayed();
}

// The voice events heard since: one per line the voice player started.
std::vector<int32_t> HeardVoices()
{
    // The number of entries comes from the voice player and their value from the voice's last
    // event. One line started for event 0 gives {0}; no line started gives an empty list, whatever
    // LastEvent holds.
    return std::vector<int32_t>(g_VoicePlayer.Played().size(), g_HeroVoice.LastEvent);
}

// Builds a world with one leader and replaces what surrounds the controller with parts the tests
// can read: the special, the spell engine, the skill bar, the split plate and the weight check.
// Orders stay in the message queue, where Posted and Payload read them, and throws are recognised
// by their debug lines. PrepareArmedItems has to run before PlaceItem, which copies the statistic
// it creates. TearDown detaches the globals that point into the fixture before the world goes.
class PlayerObjectsTest : public PlayerWorldTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, then the world, then the leader, because the steps after
        // it work on the leader.
        PlayerWorldTest::SetUp();
        s_objects = ObjectOrders{};
        StartWorld();
        m_leader = &AddLeader(false);
        m_leader->m_special = std::make_unique<RecordingSpecial>();
        m_leader->m_special->kind = 0;
        m_sound = std::make_unique<TSilentSound>();
        // HeardVoices counts lines the voice player really started, so the hero's voice set needs
        // lines to play. The voices are forgotten right after, so that the first case starts from
        // silence.
        WriteVoiceLines(g_HeroVoice.VoiceSet);
        ForgetVoices();

        // The spell engine's pool holds the armed modes; its tables give the
        // lock's class, the repair's quality and telekinesis's reach.
        m_oldMagic = std::exchange(g_MagicSemantic, &m_magic);
        // Tables and property lists are emptied before armed.dat is loaded, so the levels used
        // here come from the lists written below and not from an earlier test.
        ForgetSpellTables();
        g_PropertyLists.Reset();
        {
            CPropertyListWriter writer("armed.dat");
            writer.List("LockPickLevel", {1, 2, 3, 4, 5});
            writer.List("PickPocketLevel", {2, 4, 6, 8, 10});
            // Arm sets level 1, which takes the first entry of a list. Here that is 50, and the
            // repair test relies on it: an item with a maximum shape of 100 is repaired to 50.
            writer.List("RepairQuality", {50, 60, 70, 80, 100});
            writer.List("TelekinesisDistance", {13, 14, 15, 16, 17});
            EXPECT_TRUE(writer.Close());
        }
        g_PropertyLists.Load("armed.dat");
        TPlayerObjectHooks& hooks = g_PlayerObjectHooks;
        hooks.createSplitPlate = [](int32_t x, int32_t y, int32_t height, int32_t list, int32_t inventory,
                                    int32_t amount) -> CPlate* {
            // The request is noted before the answer is chosen, so a refused split plate leaves
            // its record too. The null answer drives the case in which the stack has to go back to
            // its inventory.
            s_objects.splits.push_back({x, y, height, list, inventory, amount});
            return s_objects.splitPlate ? new NamedPlate("SplitPlate") : nullptr;
        };
        // The spells the leader casts reach the spell engine.
        m_spells.Install();
        // The seams are copied twice: one copy stays untouched for TearDown, the other gets the
        // new weight check. The other seams therefore keep working as they were.
        m_inventorySeams = g_InventorySeams;
        TInventorySeams inventory = m_inventorySeams;
        inventory.checkWeight = [](int32_t, int32_t, const ObjectSemantics&) { return s_objects.canCarry; };
        ReplaceHooks(g_InventorySeams, inventory);
        InstallAgentMouseHooks();
        // The tests read the orders as queue entries. Nothing here carries them out by itself, so
        // an object that was ordered to be used or taken still lies in the world afterwards.
        g_MessageManager = new CMessageManager(0, nullptr, nullptr, nullptr, nullptr, nullptr);
        g_PendingRequest = 0;
    }
    void TearDown() override
    {
        // The flights land while their world still stands.
        for (int32_t frame = 0; frame < 1000 && Flying(); ++frame)
            g_ThrownObjects.Update();
        // The flag is set once PrepareArmedItems has created the inventory managers, so tests
        // without items skip this. The leader gives up its inventory index first; after the
        // managers are destroyed it would refer to nothing.
        if (m_armedItems) {
            m_leader->Inventory = -1;
            DestroyInventoryManagers();
            g_ItemLinkManager.Clear();
            GetItemStatisticTable().Clear();
        }
        // The skill bar and the skill set may point at members of this fixture, which die soon
        // after TearDown. The globals have to let go of them here.
        g_SkillBar = nullptr;
        g_SkillSet = m_oldSkills;
        g_MagicSemantic = m_oldMagic;
        ForgetSpellTables();
        g_PropertyLists.Reset();
        g_PendingRequest = 0;
        ReplaceHooks(g_InventorySeams, m_inventorySeams);
        ForgetVoices();
        m_sound.reset();
        // The base fixture is taken down last, since the steps above still use the leader and the
        // world that it holds.
        PlayerWorldTest::TearDown();
    }

    static bool Flying()
    {
        // A slot can be counted and hold no flight, so the count alone does not tell whether
        // something is in the air.
        for (int32_t n = 0; n < g_ThrownObjects.Count(); ++n)
            if (g_ThrownObjects.Flight(n))
                return true;
        return false;
    }

    // A live object of the type at the leader's position plus (dx, dy),
    // with an extra semantic (-1 none); its instance index.
    int32_t Place(int32_t parent, int32_t dx, int32_t dy, int semantic = -1)
    {
        // The place is given relative to the leader because the cases are about reach: dx 20 lies
        // 20 pixels east of the leader's point, and -70 lies 70 to its west.
        const int32_t index =
            m_objects->CreateObject(parent, m_leader->TrueX() + dx, m_leader->TrueY() + dy, 0, 0, nullptr, false);
        // A fatal assertion cannot be used in a function that returns a value. The failure is
        // noted here, and the check below keeps a negative index from being used.
        EXPECT_GE(index, 0);
        if (index >= 0 && semantic >= 0) {
            SetObjectSemantic(m_objects->Instance(index)->semantics, semantic, 0);
            m_objects->WriteExternalInfo(m_objects->Instance(index));
        }
        return index;
    }
    CObjectInstance& Object(int32_t index) { return *m_objects->Instance(index); }

    // The mode armed as its spell arms it, in the spell engine.
    int32_t& ArmedLevel(int32_t mode)
    {
        // One switch serves for arming, clearing and setting a level, because it hands out the
        // field itself. A mode not listed ends at the lightning charm's level, so a new mode needs
        // its own case here.
        switch (mode) {
        case kPlayerModeTelekinesis:
            return m_magic.armedTelekinesisLevel;
        case kPlayerModePickPocket:
            return m_magic.armedPickPocketLevel;
        case kPlayerModeLockPick:
            return m_magic.armedLockPickLevel;
        case kPlayerModeIdentify:
            return m_magic.armedIdentifyLevel;
        case kPlayerModeRepair:
            return m_magic.armedRepairLevel;
        default:
            return m_magic.armedLightningCharmLevel;
        }
    }
    // Level 1 is enough to arm a mode and also selects the first entries of the lists in
    // armed.dat.
    void Arm(int32_t mode) { ArmedLevel(mode) = 1; }
    // Asks the controller's own check and does not read the level back. A test thus sees a mode as
    // the controller sees it.
    bool Armed(int32_t mode) const { return PlayerObjectOrder::ModeArmed(*m_leader, mode); }

    // The skill set with every skill, codes as their numbers, through the
    // skills' wiring (the hero is the leader); a skill bar that shows its
    // pages.
    CSkillSet& Skills()
    {
        // Built at the first call and kept for the rest of the test, so skills learnt through one
        // call are still learnt at the next. A test that never calls this leaves the global skill
        // set and skill bar as they were.
        if (!m_skillsReady) {
            InstallSkillWiring();
            AddEverySkill(m_skills);
            // Skill ids start at 1 and include kSkillCount. The set has to be filled first,
            // because each skill is used here without a null check.
            for (int32_t id = 1; id <= kSkillCount; ++id)
                m_skills.GetSkill(id)->code = id;
            g_SkillSet = &m_skills;
            g_SkillBar = &m_bar;
            m_skillsReady = true;
        }
        return m_skills;
    }
    // The armed actions' items: an item statistic the world's objects may
    // carry, the lock-pick and repair skills learnt and lock picks in the
    // leader's inventory.
    static constexpr int32_t kLockPickType = 1;
    // A skill whose use only hides the skill pages, and one that arms spell
    // type 7.
    static constexpr int32_t kPlainSkill = 31;
    static constexpr int32_t kSpellSkill = 13;
    void PrepareArmedItems(int32_t lockPicks)
    {
        // Both tables are globals. They are emptied so that the Sword from the files below is the
        // one item they know.
        GetItemStatisticTable().Clear();
        g_ItemLinkManager.Clear();
        std::filesystem::create_directories("itemstat");
        WriteTextFile("itemstat/itemlink.dat", "set link item \"Sword\" handle 0\n");
        // The sections for enemies, spells, skills and visuals are present but empty; the tests
        // need one item and nothing else.
        WriteTextFile("itemstat/itemstat.txt",
                      "begin enemies end enemies begin spells end spells begin skills end skills "
                      "begin visuals end visuals begin item name \"Sword\" numdice 2 dicetype 6 end item\n");
        ASSERT_TRUE(g_ItemLinkManager.Load(kItemLinksFile, kItemStatisticsFile));
        SetObjectSemantic(m_sword, kSemItemClass, 0);
        // PlaceItem later reads the statistic semantic out of m_sword, so this call has to come
        // before any item is placed. The pointer is kept so that the tests can set and read the
        // item's state directly.
        m_statistic = g_ItemLinkManager.GetStatistic(m_sword, true);
        ASSERT_NE(m_statistic, nullptr);
        CSkillSet& skills = Skills();
        LearnSkillAt(*skills.GetSkill(kSkillIdRepair), 0);
        auto* lockpick = dynamic_cast<CLockpickSkill*>(skills.GetSkill(kSkillIdLockpick));
        ASSERT_NE(lockpick, nullptr);
        LearnSkillAt(*lockpick, 0);
        // Ties the skill to object type 1, the type added to the inventory below. Without it the
        // picks in the inventory would not be the ones the skill asks for.
        lockpick->lockPickItem = kLockPickType;
        CreateInventoryManagers(m_objects.get());
        // Set after the managers exist, because TearDown destroys them on the strength of this
        // flag.
        m_armedItems = true;
        m_leader->InventoryList = 0;
        m_leader->Inventory = g_InventoryManagers[0]->CreateInventory();
        TInventory* inventory = g_InventoryManagers[0]->GetInventory(m_leader->Inventory);
        ASSERT_NE(inventory, nullptr);
        // The picks are added one at a time. With 0 the leader still gets an inventory, just an
        // empty one, which is the starting point of the right click tests.
        for (int32_t n = 0; n < lockPicks; ++n)
            inventory->AddItem(0, 0, kLockPickType, ObjectSemantics{}, -1, 0, true);
        // Gives back what GetInventory handed out above; the two calls belong together, here and
        // in setLockPicks.
        ReleaseInventory(inventory, true);
    }
    // A live object of the type that is the statistic's item; its index.
    int32_t PlaceItem(int32_t parent, int32_t dx, int semantic)
    {
        // Every item placed here carries the same statistic as m_sword. A change through
        // m_statistic therefore shows on all of them, and a mode applied to any of them shows in
        // m_statistic.
        const int32_t index = Place(parent, dx, 0, semantic);
        CObjectInstance& object = Object(index);
        SetObjectSemantic(object.semantics, kSemItemClass, 0);
        SetObjectSemantic(object.semantics, kSemItemStatistic, GetObjectSemantic(m_sword, kSemItemStatistic));
        m_objects->WriteExternalInfo(&object);
        return index;
    }
    // An instance's position is relative to the view origin of the world, while messages and
    // FindObject use world coordinates. Adding the origin converts one into the other.
    int32_t WorldX(int32_t index) { return Object(index).x + m_world->ViewOriginX(); }
    int32_t WorldY(int32_t index) { return Object(index).y + m_world->ViewOriginY(); }
    std::pair<int32_t, int32_t> ScreenPointOf(int32_t index)
    {
        // World coordinates less the player's view give the point where the mouse has to be. This
        // is the reverse of the drop point, where the view is added to the mouse position.
        return {WorldX(index) - m_player.ViewX(), WorldY(index) - m_player.ViewY()};
    }

    // The codes of the queued messages.
    std::vector<int32_t> Posted() const
    {
        // Reads the queue without taking anything out, so repeated calls give the same codes. The
        // cases clear the queue themselves before they act.
        std::vector<int32_t> codes;
        for (int32_t n = 0; n < g_MessageManager->Count(); ++n)
            codes.push_back(g_MessageManager->Entry(n).code);
        return codes;
    }
    template <typename T>
    T Payload(int32_t n) const
    {
        // Entries are counted as in Posted, so Payload(1) belongs to the second code there. The
        // caller names the record type, so the code should be checked first; a record that cannot
        // be read is reported without ending the test.
        T record;
        EXPECT_TRUE(ReadPayload(g_MessageManager->Entry(n), record));
        return record;
    }
    std::string Floating(int32_t number) const
    {
        // Where the translator has no text the number itself is expected, for example "452". The
        // tests so work with and without a text table.
        const char* text = g_Translator.GetText(10000, number);
        return text ? text : std::to_string(number);
    }
    // The object under the cursor as the pick of the frame sees it.
    void Over(int32_t index) { m_player.m_pickHits = {{index, 1, 1}}; }
    // Throws are counted by the debug lines that begin with "Throwing from"; searching backwards
    // from position 0 can match at the start only. The lines add up during a test, so callers
    // compare with the count taken before their step.
    int32_t Throws() const
    {
        int32_t count = 0;
        for (const std::string& line : s_debugLines)
            count += line.rfind("Throwing from", 0) == 0;
        return count;
    }
    // Searches from the newest line back, as other debug lines may follow the throw. Without a
    // throw the result is empty and fails the caller's comparison.
    std::string LastThrow() const
    {
        for (auto it = s_debugLines.rbegin(); it != s_debugLines.rend(); ++it)
            if (it->rfind("Throwing from", 0) == 0)
                return *it;
        return "";
    }
    // Gives the complete line, but callers cut it before " to" and compare the start alone. The
    // landing point depends on the flight and is left out, so the zeros they pass for it have no
    // effect.
    std::string ThrowText(int32_t fx, int32_t fy, int32_t fh, int32_t tx, int32_t ty, int32_t th) const
    {
        // Large enough for any six numbers: 22 fixed characters and six times at most 11 make 88,
        // and the closing zero makes 89.
        char text[128];
        std::snprintf(text, sizeof text, "Throwing from %d,%d,%d to %d,%d,%d", fx, fy, fh, tx, ty, th);
        return text;
    }

    CPartyMember* m_leader = nullptr;
    CRecordingSpellEngine m_spells;
    CMagicSemantic m_magic;
    CMagicSemantic* m_oldMagic = nullptr;
    CSkillSet m_skills;
    // Taken when the fixture is constructed, before anything can replace the skill set. TearDown
    // may therefore restore it whether or not Skills was called.
    CSkillSet* m_oldSkills = g_SkillSet;
    PageBar m_bar;
    bool m_skillsReady = false;
    bool m_armedItems = false;
    ObjectSemantics m_sword{};
    CItemStatistic* m_statistic = nullptr;
    TInventorySeams m_inventorySeams;
    std::unique_ptr<TSilentSound> m_sound;
    // The hooks as they were, once the test ends.
    CHookSnapshot m_hooks;
};

// Runs ActOnObject on one block per row and tells the outcomes apart by what was queued, spoken or
// walked. The object under the cursor is set by hand, so the pick of the frame plays no part.
TEST_F(PlayerObjectsTest, ALeftClickOnAnObjectUsesPicksUpWalksOrSpeaks)
{
    // Using and taking queue a message, the voice refuses, walking goes to an object out of reach,
    // and with nothing the click is accepted without any effect.
    enum Effect { kUse, kTake, kVoice, kWalk, kNothing };
    struct Case {
        const char* name;
        int semantic;
        bool carryFlag, labelled, useOn, mayPickUp, canCarry, holdAcknowledged;
        // Pixels east of the leader's point. The block is 48 pixels wide, so at -70 its corner is
        // 70 away while its near edge is 70 - 48 = 22 away and within reach.
        int32_t distance;
        Effect effect;
        // In fight mode with empty hands, as after the first blow at a wolf.
        bool fighting = false;
    } cases[] = {
        {"usable in reach", kSemWithUse, false, false, false, true, true, false, 20, kUse},
        {"usable in reach, fighting empty-handed", kSemWithUse, false, false, false, true, true, false, 20, kUse,
         true},
        {"anything with use-on, fighting empty-handed", -1, false, false, true, true, true, false, 20, kUse, true},
        {"item labelled", kSemSlot, false, true, false, true, true, false, 20, kTake},
        {"item not labelled", kSemSlot, false, false, false, true, true, false, 20, kVoice},
        {"item may not be picked up", kSemSlot, false, true, false, false, true, false, 20, kVoice},
        {"item too heavy", kSemSlot, false, true, false, true, false, false, 20, kVoice},
        {"movable with the carry flag", kSemMove, true, true, false, true, true, false, 20, kTake},
        {"movable without the carry flag", kSemMove, false, true, false, true, true, false, 20, kVoice},
        {"anything with use-on", -1, false, false, true, true, true, false, 20, kUse},
        {"usable out of reach", kSemWithUse, false, false, false, true, true, false, 200, kWalk},
        // The reach ends at the object's footprint, not at its corner.
        {"usable, its corner far and its footprint near", kSemWithUse, false, false, false, true, true, false, -70,
         kUse},
        {"out of reach while held", kSemWithUse, false, false, false, true, true, true, 200, kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_MessageManager->ClearQueue();
        g_PendingRequest = 0;
        ForgetVoices();
        ForgetWalks();
        // Set to -1 so that the walking case cannot pass on the target an earlier case left here.
        m_leader->WalkToObject[0] = m_leader->WalkToObject[1] = m_leader->WalkToObject[2] = -1;
        // The flags belong to the type and not to the instance, so they are written for every case
        // and not just for the one that needs the carry flag.
        m_objects->Parent(kBlock).flags = c.carryFlag ? kSbDirectMove : 0;
        const int32_t object = Place(kBlock, c.distance, 0, c.semantic);
        m_player.m_objectUnderCursor = object;
        m_player.m_labelledObject = c.labelled ? object : -1;
        m_player.m_mayPickUp = c.mayPickUp ? 1 : 0;
        s_objects.canCarry = c.canCarry;
        g_Mouse->m_carrying = c.useOn ? kCarryUseOn : kCarryNothing;
        g_Mouse->m_holdAcknowledged = c.holdAcknowledged ? 1 : 0;
        if (c.fighting)
            m_leader->StateFlags |= SF_FightMode;
        else
            m_leader->StateFlags &= ~uint32_t(SF_FightMode);
        // An object is named in the messages by its world position and its tile slot. All three
        // are read before the click, to compare with the record and to delete the object at the
        // end.
        const int32_t x = WorldX(object), y = WorldY(object), key = Object(object).tileSlot;

        // True in every row, even when nothing happens: a click on an object counts as handled and
        // must not fall through to something else.
        EXPECT_TRUE(m_player.ActOnObject());
        const std::vector<int32_t> posted = Posted();
        switch (c.effect) {
        case kUse: {
            // A fatal check, because the payload of entry 0 is read next and has to exist.
            ASSERT_EQ(posted, std::vector<int32_t>{MSG_USE_OBJECT});
            const auto use = Payload<TUseObjectRecord>(0);
            EXPECT_EQ(std::vector<int32_t>({use.x, use.y, use.z, use.agent}),
                      std::vector<int32_t>({x, y, key, m_leader->Index}));
            // Using does not make the input wait, while taking raises the pending request to 1.
            EXPECT_EQ(g_PendingRequest, 0);
            break;
        }
        case kTake: {
            ASSERT_EQ(posted, std::vector<int32_t>{MSG_TAKE_OBJECT});
            const auto take = Payload<TTakeHeader>(0);
            // The record carries no semantics, hence the count of 0. The bit joined to the agent's
            // index marks this way of taking, so the index cannot be compared alone.
            EXPECT_EQ(std::vector<int32_t>({take.x, take.y, take.z, take.count, take.agent}),
                      std::vector<int32_t>({x, y, key, 0, m_leader->Index | kEquipAgentBit}));
            EXPECT_EQ(g_PendingRequest, 1);
            // The object is on its way out of the world, so the controller forgets it at once; a
            // second click must not act on it.
            EXPECT_EQ(m_player.m_objectUnderCursor, -1);
            break;
        }
        case kVoice:
            EXPECT_TRUE(posted.empty());
            EXPECT_EQ(HeardVoices(), std::vector<int32_t>{0}) << "the hero says so";
            break;
        case kWalk:
            EXPECT_TRUE(posted.empty());
            EXPECT_FALSE(Walks().empty());
            // The leader remembers the same position and slot that a use message would carry, so
            // the walk is bound to this object.
            EXPECT_EQ(std::vector<int32_t>(m_leader->WalkToObject, m_leader->WalkToObject + 3),
                      std::vector<int32_t>({x, y, key}));
            break;
        case kNothing:
            EXPECT_TRUE(posted.empty());
            EXPECT_TRUE(Walks().empty());
            break;
        }
        // Removes the block so that the next case has no second one near the leader.
        m_objects->DeleteObject(x, y, key);
    }
    m_leader->StateFlags &= ~uint32_t(SF_FightMode);
}

// Arms one mode after another and acts on the same door, so each row starts from what the rows
// before it did to the door. Whether a mode was applied shows in the queue: an applied mode takes
// the click for itself, and the others let the use go on.
TEST_F(PlayerObjectsTest, ArmedObjectModesAreUsedUpEndedOrAppliedToTheObject)
{
    PrepareArmedItems(1);
    struct Case {
        int32_t mode;
        bool applied;
    } cases[] = {{kPlayerModeTelekinesis, false}, {kPlayerModePickPocket, false}, {kPlayerModeLockPick, true},
                 {kPlayerModeIdentify, true},     {kPlayerModeRepair, true},      {kPlayerModeLightningCharm, true}};
    // A door that is the statistic's item: the applied modes reach it.
    const int32_t object = PlaceItem(kDoor, 20, kSemWithUse);
    m_statistic->maxShape = 100;
    // Starts well below the repaired value. With quality 50 and a maximum of 100 the repair gives
    // 50, so both doing nothing (10) and a full repair (100) would be noticed.
    m_statistic->currentShape = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        g_MessageManager->ClearQueue();
        Arm(c.mode);
        m_player.m_objectUnderCursor = object;
        EXPECT_TRUE(m_player.ActOnObject());
        EXPECT_FALSE(Armed(c.mode)) << "used up, ended or applied";
        if (c.applied) {
            EXPECT_TRUE(Posted().empty()) << "an applied mode does not use the object";
        } else {
            // Telekinesis is used up and pick-pocket ends; the use goes on.
            EXPECT_EQ(Posted(), std::vector<int32_t>{MSG_USE_OBJECT});
        }
        switch (c.mode) {
        case kPlayerModeLockPick:
            // The door was placed without the lock semantic, so here the skill closes it.
            EXPECT_TRUE(HasSemantic(Object(object).semantics, kSemLocked)) << "picked shut";
            break;
        case kPlayerModeIdentify:
            EXPECT_EQ(m_statistic->identified, 1);
            break;
        case kPlayerModeRepair:
            EXPECT_EQ(m_statistic->currentShape, 50) << "quality 50 of 100";
            break;
        default:
            break;
        }
    }

    // Out of reach every armed mode ends, and the far object is left alone.
    const int32_t far = PlaceItem(kBlock, 300, kSemWithUse);
    // The near door's repair raised the shared statistic to 50. Back at 10, it would show a repair
    // of the far item.
    m_statistic->currentShape = 10;
    Arm(kPlayerModeLockPick);
    // Two modes are armed together and one left click ends both. A right click out of reach
    // differs: it ends one mode at a time.
    Arm(kPlayerModeRepair);
    m_player.m_objectUnderCursor = far;
    EXPECT_TRUE(m_player.ActOnObject());
    EXPECT_FALSE(Armed(kPlayerModeLockPick));
    EXPECT_FALSE(Armed(kPlayerModeRepair));
    EXPECT_FALSE(HasSemantic(Object(far).semantics, kSemLocked));
    EXPECT_EQ(m_statistic->currentShape, 10);

    // Telekinesis brings a far object into reach.
    Arm(kPlayerModeTelekinesis);
    g_MessageManager->ClearQueue();
    m_player.m_objectUnderCursor = far;
    EXPECT_TRUE(m_player.ActOnObject());
    EXPECT_EQ(Posted(), std::vector<int32_t>{MSG_USE_OBJECT});
}

// The same two objects as for the left click, one in reach and one not. A right click in reach
// applies the mode, and one out of reach takes the modes away singly until none is left.
TEST_F(PlayerObjectsTest, ARightClickOnAnObjectAppliesInReachAndEndsTheFirstModeOutOfReach)
{
    PrepareArmedItems(0);
    const int32_t near = PlaceItem(kDoor, 20, kSemWithUse);
    // Needs no statistic, since no mode is applied to it.
    const int32_t far = Place(kBlock, 300, 0, kSemWithUse);
    Arm(kPlayerModeIdentify);
    m_player.m_objectUnderCursor = near;
    EXPECT_TRUE(m_player.RightClickObject());
    EXPECT_EQ(m_statistic->identified, 1);
    EXPECT_FALSE(Armed(kPlayerModeIdentify));

    Arm(kPlayerModeIdentify);
    // Pick-pocket is armed after identify but goes first, so the modes end in a fixed order and
    // not in the order of arming.
    Arm(kPlayerModePickPocket);
    m_player.m_objectUnderCursor = far;
    EXPECT_TRUE(m_player.RightClickObject());
    EXPECT_FALSE(Armed(kPlayerModePickPocket));
    EXPECT_TRUE(Armed(kPlayerModeIdentify));
    EXPECT_TRUE(m_player.RightClickObject());
    EXPECT_FALSE(Armed(kPlayerModeIdentify));
    // False tells the caller that the click was not used up here.
    EXPECT_FALSE(m_player.RightClickObject()) << "no mode left";
}

// Each row sets up a spell, a skill and a special, clicks on empty ground and counts what was
// reached. The order shows in the counts: an armed spell or skill keeps the special out of it, and
// a refusal stops the click with a text without trying the next choice.
TEST_F(PlayerObjectsTest, TheRightClickCastsTheArmedSpellElseUsesTheSkillElseTheSpecial)
{
    struct Case {
        const char* name;
        // -1 means nothing armed.
        int32_t spell, skill;
        bool noMagic;
        bool lockPickLearnt;
        // The special's state is written to its active field. At 1 the special is busy, and the
        // click does not use it.
        int32_t lockPicks, specialState;
        // False in the rows with nothing armed, even where the special is used: the result does
        // not tell whether the special ran, so its calls are counted separately.
        bool result;
        int32_t casts, skillUses, specials;
        int32_t text; // 0 none
    } cases[] = {
        {"spell without target", 7, -1, false, false, 0, 0, true, 1, 0, 0, 0},
        {"spell in a no-magic region", 7, -1, true, false, 0, 0, true, 0, 0, 0, 452},
        {"spell 40 without its item", 40, -1, false, true, 0, 0, true, 0, 0, 0, 453},
        {"spell 40 without the skill", 40, -1, false, false, 1, 0, true, 0, 0, 0, 454},
        {"spell 40 ready", 40, -1, false, true, 1, 0, true, 1, 0, 0, 0},
        {"skill", -1, kPlainSkill, false, false, 0, 0, true, 0, 1, 0, 0},
        {"skill that arms a spell", -1, kSpellSkill, false, false, 0, 0, true, 1, 1, 0, 0},
        {"skill in a no-magic region", -1, kPlainSkill, true, false, 0, 0, true, 0, 0, 0, 87},
        {"nothing armed: the special", -1, -1, false, false, 0, 0, false, 0, 0, 1, 0},
        {"nothing armed, special active", -1, -1, false, false, 0, 1, false, 0, 0, 0, 0},
    };
    // The lock pick's requirements: the skill set's lock-pick skill and the
    // picks in the hero's inventory, read through the skills' wiring. A used
    // skill hides the skill pages; the spell skill arms spell type 7.
    PrepareArmedItems(0);
    LearnSkillAt(*Skills().GetSkill(kPlainSkill), 0);
    LearnSkillAt(*Skills().GetSkill(kSpellSkill), 0);
    auto* lockpick = dynamic_cast<CLockpickSkill*>(Skills().GetSkill(kSkillLockpick));
    ASSERT_NE(lockpick, nullptr);
    // Brings the number of picks to the wanted count from either side, as the rows go up and down
    // between 0 and 1. The work is done in the loop conditions; a failed removal or addition ends
    // the loop, and the check below then reports the wrong count.
    const auto setLockPicks = [this](int32_t count) {
        TInventory* inventory = g_InventoryManagers[0]->GetInventory(m_leader->Inventory);
        ASSERT_NE(inventory, nullptr);
        while (inventory->CountItemsOfType(kLockPickType) > count && inventory->ConsumeItemOfType(kLockPickType)) {
        }
        while (inventory->CountItemsOfType(kLockPickType) < count &&
               inventory->AddItem(0, 0, kLockPickType, ObjectSemantics{}, -1, 0, true) >= 0) {
        }
        EXPECT_EQ(inventory->CountItemsOfType(kLockPickType), count);
        ReleaseInventory(inventory, true);
    };
    // The refusals float over the leader.
    CConfig config;
    // The configuration lives on this function's stack, so the old pointer has to be back before
    // the test ends.
    CConfig* const oldConfig = std::exchange(g_Config, &config);
    m_leader->m_visualizer = std::make_unique<CVisualizer>();
    m_leader->m_visualizer->agent = m_leader;
    // Counts the active texts with this wording at the leader's x. Entries can be inactive or
    // without text, so both are checked before the comparison.
    const auto floatingOverLeader = [this](const std::string& text) {
        int32_t count = 0;
        for (int32_t i = 0; i < g_FloatText.Count(); ++i) {
            const CFloatTextEntry* entry = g_FloatText.Entry(i);
            count += entry->m_active && entry->m_text && text == entry->m_text && entry->m_x == m_leader->TrueX();
        }
        return count;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_spells.ClearRequests();
        ArmSpell(*m_leader, c.spell);
        // Put back by hand, so that a cast from an earlier row does not influence this one.
        m_leader->m_magic->state = 0;
        m_bar.shown = 1;
        s_objects.specials.clear();
        lockpick->learnt = c.lockPickLearnt ? 1 : 0;
        setLockPicks(c.lockPicks);
        m_leader->m_special->active = c.specialState;
        m_leader->ArmedSkill = c.skill;
        m_player.m_noMagic = c.noMagic ? 1 : 0;
        m_player.m_floatingMessage.clear();
        // With no agent and no object under the cursor, the click goes on to the spell, the skill
        // and the special.
        m_player.m_agentUnderCursor = m_player.m_objectUnderCursor = -1;
        // Texts of earlier rows may still float, so the row is judged by the increase of one and
        // not by the total. Rows without a text skip the count.
        const int32_t floatingBefore = c.text ? floatingOverLeader(Floating(c.text)) : 0;
        EXPECT_EQ(m_player.RightClick(), c.result);
        EXPECT_EQ(int32_t(m_spells.CastRequests().size()), c.casts);
        // The row that arms a spell counts as both a used skill and a cast, so the pages are
        // hidden there too.
        EXPECT_EQ(m_bar.shown, c.skillUses ? 0 : 1) << "a used skill hides the skill pages";
        EXPECT_EQ(int32_t(s_objects.specials.size()), c.specials);
        EXPECT_EQ(m_player.m_floatingMessage, "") << "not at the cursor";
        if (c.text) {
            EXPECT_EQ(floatingOverLeader(Floating(c.text)), floatingBefore + 1);
        }
    }
    // From here on no refusal is expected, so the configuration and the visualizer that carried
    // the texts are no longer needed.
    g_Config = oldConfig;
    m_leader->m_visualizer.reset();

    // An active special holds the click back before the leader's walk stops,
    // but for the survivor's sneaking, which is not used again.
    ArmSpell(*m_leader, -1);
    m_leader->ArmedSkill = -1;
    m_player.m_noMagic = 0;
    for (const int32_t kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        m_leader->m_special->kind = kind;
        m_leader->m_special->active = 1;
        s_objects.specials.clear();
        // The path is there to be stopped: whether it survives the click shows if the busy special
        // held the click back before or after the walk was ended.
        ASSERT_TRUE(m_leader->MoveTo(kColumn + 6, kRow + 2));
        ASSERT_TRUE(m_leader->HasPath());
        const bool used = m_player.RightClick();
        if (kind != 2) {
            EXPECT_FALSE(used) << "the busy special keeps the click";
        }
        // Kinds 0 and 1 leave the path alone; with kind 2 the click gets far enough to end the
        // walk. In all three the special is not activated again.
        EXPECT_EQ(m_leader->HasPath(), kind != 2);
        EXPECT_TRUE(s_objects.specials.empty());
        m_leader->ClearPath();
    }
}

// Each row clicks on the same character and then checks every possible outcome, those that must
// not happen included: the fight, the special, the skill pages, the theft and the text.
TEST_F(PlayerObjectsTest, ARightClickOnAnAgentUsesTheSkillPickPocketOrTheSpecial)
{
    CNpc& other = AddOther(kColumn + 5, kRow + 5);
    // The skills the leader may have armed, learnt; a used one hides the
    // skill pages. The pick-pocket's victim is peaceful: the theft is caught.
    constexpr int32_t kFightSkill = 76;
    LearnSkillAt(*Skills().GetSkill(kFightSkill), 0);
    LearnSkillAt(*Skills().GetSkill(kPlainSkill), 0);
    other.InventoryList = 0;
    other.StateFlags |= SF_Peaceful;
    struct Case {
        const char* name;
        int32_t spell, skill;
        bool noMagic, pickPocket;
        int32_t specialState;
        int32_t text;
        bool attack, special, skillUsed, picked;
    } cases[] = {
        {"fight skill", -1, kFightSkill, false, false, 0, 0, true, false, true, false},
        {"other skill", -1, kPlainSkill, false, false, 0, 0, false, false, true, false},
        {"skill, no magic", -1, kFightSkill, true, false, 0, 89, false, false, false, false},
        {"spell, no magic", 20, -1, true, false, 0, 88, false, false, false, false},
        {"special", -1, -1, false, false, 0, 0, false, true, false, false},
        {"active special, no magic", -1, -1, true, false, 1, 90, false, false, false, false},
        {"pick-pocket", -1, kPlainSkill, false, true, 0, 0, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArmSpell(*m_leader, c.spell);
        m_leader->ArmedSkill = c.skill;
        m_leader->StateFlags &= ~uint32_t(SF_FightMode);
        m_player.m_noMagic = c.noMagic ? 1 : 0;
        // Written in every row, with 0 as well, so the level from one row does not carry over to
        // the next.
        ArmedLevel(kPlayerModePickPocket) = c.pickPocket ? 1 : 0;
        m_leader->m_special->active = c.specialState;
        // A fight begun by an earlier row would otherwise be read as this row's attack.
        m_leader->m_fight.reset();
        s_objects.specials.clear();
        m_bar.shown = 1;
        g_ZandreEvents.Clear();
        m_player.m_floatingMessage.clear();
        m_player.m_agentUnderCursor = other.Index;
        EXPECT_TRUE(m_player.RightClickAgent());
        // On an agent the refusal is left as the floating message for the cursor, unlike a refusal
        // on empty ground, which floats over the leader.
        EXPECT_EQ(m_player.m_floatingMessage, c.text ? Floating(c.text) : "");
        EXPECT_EQ(m_leader->m_fight ? m_leader->m_fight->target : -1, c.attack ? int32_t(other.Index) : -1);
        // The fight skill both sets the target and enters fight mode; the other rows must do
        // neither.
        EXPECT_EQ((m_leader->StateFlags & SF_FightMode) != 0, c.attack);
        EXPECT_EQ(s_objects.specials, c.special ? std::vector<int32_t>{other.Index} : std::vector<int32_t>{});
        EXPECT_EQ(m_bar.shown, c.skillUsed ? 0 : 1) << "a used skill hides the skill pages";
        const std::vector<TStoryEvent> caught = {{EStoryEvent::kNpcItemTaken, other.Index, 773, 1000}};
        // One event in the pick-pocket row and an empty list in the others, so a theft cannot
        // happen unnoticed elsewhere.
        EXPECT_EQ(g_ZandreEvents.Events(), c.picked ? caught : std::vector<TStoryEvent>{});
        if (c.pickPocket) {
            // The plain skill is armed in this row too and stays unused: pick-pocket comes before
            // the skill.
            EXPECT_FALSE(Armed(kPlayerModePickPocket)) << "pick-pocket ends";
        }
    }
    // The event list is global, so the caught theft is removed before another test reads it.
    g_ZandreEvents.Clear();
}

// Plays the whole gesture through InputFrame: press, perhaps a small move, a wait, and the
// release. Lifting needs the movement, the time, a movable object and nearness together, and each
// refused row lacks one of them.
TEST_F(PlayerObjectsTest, AHeldButtonLiftsAMovableObjectNearTheLeaderAndTheReleaseThrowsIt)
{
    struct Case {
        const char* name;
        int semantic;
        int32_t distance;
        bool moved, lifted;
    } cases[] = {
        {"movable near, moved", kSemMove, 40, true, true},
        {"movable near, not moved", kSemMove, 40, false, false},
        {"movable beyond 64 pixels", kSemMove, 100, true, false},
        {"usable only", kSemWithUse, 40, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Telekinesis does not lift from afar.
        Arm(kPlayerModeTelekinesis);
        const int32_t object = Place(kBlock, c.distance, 0, c.semantic);
        // Read before the press, because a lifted object is thrown and can no longer be asked for
        // its place.
        const int32_t x = WorldX(object), y = WorldY(object), key = Object(object).tileSlot;
        const int32_t height = Object(object).height;
        Over(object);
        const auto [sx, sy] = ScreenPointOf(object);
        // The point is 2 pixels right of the object's screen point and 4 above it, so that the
        // grab offset can be told from zero.
        Press(sx + 2, sy - 4);
        InputFrame();
        if (c.moved)
            MoveMouse(sx + 5, sy - 4);
        // The clock is moved by hand, so the long hold needs no real waiting. The frame after it
        // is the one that may lift the object.
        FakeTimer::Now() += 600;
        InputFrame();
        EXPECT_EQ(g_Mouse->m_carrying == kCarryObject, c.lifted);
        if (c.lifted) {
            EXPECT_EQ(g_Mouse->m_worldKey, key);
            EXPECT_EQ(g_Mouse->m_worldOriginX, x);
            EXPECT_EQ(g_Mouse->m_worldOriginY, y);
            // The offset leads from the mouse back to the object: sx - (sx + 2) = -2. Vertically
            // it is sy - (sy - 4) = 4, less the object's height.
            EXPECT_EQ(g_Mouse->m_grabOffsetX, -2);
            EXPECT_EQ(g_Mouse->m_grabOffsetY, 4 - height);
            // Released away from the leader: it flies from where it lay.
            const int32_t throwsBefore = Throws();
            // Emptied so that the release falls on open ground and not on an object that could be
            // a target.
            m_player.m_pickHits.clear();
            // 60 pixels right and 40 below the point of the press, so this is a throw and not a
            // return to the old place.
            Release(sx + 62, sy + 36);
            InputFrame();
            EXPECT_EQ(g_Mouse->m_carrying, kCarryNothing);
            EXPECT_EQ(g_Mouse->m_worldKey, -1);
            ASSERT_EQ(Throws(), throwsBefore + 1);
            const std::string flight = LastThrow();
            // Compares the start of the line up to the flight's origin, which is the object's old
            // place at height 0 and not the leader's hand.
            EXPECT_EQ(flight.rfind(ThrowText(x, y, 0, 0, 0, 0).substr(0, ThrowText(x, y, 0, 0, 0, 0).find(" to")), 0),
                      0u)
                << flight;
            EXPECT_EQ(m_objects->FindObject(x, y, key), nullptr) << "taken out of the world at once";
        } else {
            Release(sx + 5, sy - 4);
            InputFrame();
            // Nothing was lifted, so the object still lies there and would be in the way of the
            // next case.
            m_objects->DeleteObject(x, y, key);
        }
        // Time and one more frame pass with the button up, so the next press begins a new gesture.
        FakeTimer::Now() += 100;
        InputFrame();
    }
}

// Puts an object from inventory 5 into the mouse and runs one frame without a button held, which
// drops it. Ctrl makes a difference for stacks alone; if the split plate cannot be made, the stack
// goes back and is not thrown.
TEST_F(PlayerObjectsTest, AnObjectFromAnInventoryFliesFromTheLeaderOrOpensTheSplitPlateWithCtrl)
{
    delete g_PlateManager;
    g_PlateManager = new CPlateManager;
    struct Case {
        const char* name;
        int32_t amount;
        bool ctrl, splitPlate;
        enum { kThrow, kSplit, kBack } effect;
    } cases[] = {
        {"one, thrown", 1, false, true, Case::kThrow},
        {"stack without ctrl, thrown", 3, false, true, Case::kThrow},
        {"one with ctrl, thrown", 1, true, true, Case::kThrow},
        {"stack with ctrl, split", 3, true, true, Case::kSplit},
        {"stack with ctrl, no split plate", 3, true, false, Case::kBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_MessageManager->ClearQueue();
        s_objects.splits.clear();
        s_objects.splitPlate = c.splitPlate;
        ObjectSemantics stack{};
        SetObjectSemantic(stack, kSemCount, c.amount);
        // The object comes from list 0, inventory 5, place (10, 12). These values return in the
        // split request and in the message that sends the object back.
        g_Mouse->SetObjectInMouse(kBlock, stack, 0, 5, c.amount, 10, 12, -1);
        // Without a grab offset the drop point is exactly the mouse position plus the view, as
        // calculated below.
        g_Mouse->m_grabOffsetX = g_Mouse->m_grabOffsetY = 0;
        const int32_t throwsBefore = Throws();
        HoldKey(VK_CONTROL, c.ctrl);
        // Near the screen's corner: the plate stays inside it.
        const int32_t sx = g_ScreenWidth - 20, sy = g_ScreenHeight - 20;
        MoveMouse(sx, sy);
        InputFrame();
        // Let go before the fatal checks, so that leaving the test early does not leave the key
        // held.
        HoldKey(VK_CONTROL, false);
        EXPECT_EQ(g_Mouse->m_carrying, kCarryNothing);
        const int32_t dropX = sx + m_player.ViewX(), dropY = sy + m_player.ViewY();
        switch (c.effect) {
        case Case::kThrow:
            ASSERT_EQ(Throws(), throwsBefore + 1);
            // The flight starts 64 above the leader's height. An object lifted from the ground
            // starts from where it lay instead.
            EXPECT_EQ(LastThrow().rfind(ThrowText(m_leader->TrueX(), m_leader->TrueY(), m_leader->Height + 64, 0, 0,
                                                  0)
                                            .substr(0, ThrowText(m_leader->TrueX(), m_leader->TrueY(),
                                                                 m_leader->Height + 64, 0, 0, 0)
                                                           .find(" to")),
                                        0),
                      0u)
                << LastThrow();
            break;
        case Case::kSplit: {
            ASSERT_EQ(s_objects.splits.size(), 1u);
            EXPECT_EQ(s_objects.splits[0][0], dropX);
            EXPECT_EQ(s_objects.splits[0][1], dropY);
            // Skips x, y and the height; what remains is the list, the inventory and the whole
            // amount of 3.
            EXPECT_EQ(std::vector<int32_t>(s_objects.splits[0].begin() + 3, s_objects.splits[0].end()),
                      std::vector<int32_t>({0, 5, 3}));
            CPlate* plate = g_PlateManager->FindPlate("SplitPlate", nullptr);
            ASSERT_NE(plate, nullptr);
            int32_t px = 0, py = 0;
            ASSERT_TRUE(g_PlateManager->GetPlatePosition(plate, &px, &py));
            // The plate is pushed back from the corner to stay on the screen. At 800 by 600 the
            // mouse is at (780, 580) and the plate at (628, 468).
            EXPECT_EQ(px, g_ScreenWidth - 172);
            EXPECT_EQ(py, g_ScreenHeight - 132);
            plate->Close();
            // Closing alone is followed by an update, so that the plate is gone from the manager
            // before the next case.
            g_PlateManager->Update(0);
            EXPECT_EQ(Throws(), throwsBefore);
            break;
        }
        case Case::kBack:
            // The stack must return to inventory 5, or it would be lost: the mouse is already
            // empty by now.
            EXPECT_EQ(Posted(), std::vector<int32_t>{MSG_MOVE_TO_INVENTORY});
            EXPECT_EQ(Payload<TMoveRecord>(0).inventory, 5);
            EXPECT_EQ(Throws(), throwsBefore);
            break;
        }
    }
}

// Lifts an object as in the test of the held button and deletes it from the world before the
// release. The controller then has to make a copy from what the mouse holds, warn about it, and
// throw the copy like the original.
TEST_F(PlayerObjectsTest, ALiftedObjectThatVanishedIsRecreatedWithAWarning)
{
    const int32_t object = Place(kBlock, 40, 0, kSemMove);
    const int32_t x = WorldX(object), y = WorldY(object), key = Object(object).tileSlot;
    Over(object);
    const auto [sx, sy] = ScreenPointOf(object);
    Press(sx, sy);
    InputFrame();
    MoveMouse(sx + 4, sy);
    FakeTimer::Now() += 600;
    InputFrame();
    ASSERT_EQ(g_Mouse->m_carrying, kCarryObject);
    // Something else took it meanwhile.
    m_objects->DeleteObject(x, y, key);
    // The pick still names the deleted object, so it is emptied before the release.
    m_player.m_pickHits.clear();
    Release(sx + 60, sy + 30);
    InputFrame();
    const std::vector<std::string> boxes = ShownBoxTexts(true);
    ASSERT_FALSE(boxes.empty());
    // The last box has to be the warning in full, as the text is compared and not searched.
    EXPECT_EQ(boxes.back(), "Object went wrong in ObjectInMouseTakenCorrectly - Autofixing it by creating cloned "
                            "object. Everything should be ok");
    EXPECT_EQ(g_Mouse->m_carrying, kCarryNothing);
    EXPECT_EQ(Throws(), 1);
    // The copy was taken out of the world for its flight.
    EXPECT_EQ(m_objects->FindObject(x, y, key), nullptr);
}

// The lamp transforms the door by the rule added here, so releasing it over a door means a use and
// not a throw. One piece is used and the remainder of the stack returns first; out of reach the
// whole stack returns in one message.
TEST_F(PlayerObjectsTest, ACarriedObjectIsUsedOnATargetItTransformsAndAStackSendsTheRestBack)
{
    TTransformRule rule{kDoor, -1, {0, 0, 0, 0}};
    m_objects->AddTransformation(kLamp, rule);
    const int32_t near = Place(kDoor, 20, 0, kSemWithUse);
    const int32_t far = Place(kDoor, 300, 0, kSemWithUse);
    struct Case {
        const char* name;
        int32_t target, amount;
        std::vector<int32_t> posted;
    } cases[] = {
        {"one on a target in reach", near, 1, {MSG_DROP_AND_USE_ON}},
        {"stack on a target in reach", near, 4, {MSG_MOVE_TO_INVENTORY, MSG_DROP_AND_USE_ON}},
        {"target out of reach", far, 4, {MSG_MOVE_TO_INVENTORY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_MessageManager->ClearQueue();
        g_PendingRequest = 0;
        ObjectSemantics stack{};
        SetObjectSemantic(stack, kSemCount, c.amount);
        g_Mouse->SetObjectInMouse(kLamp, stack, 0, 5, c.amount, 10, 12, -1);
        Over(c.target);
        const auto [sx, sy] = ScreenPointOf(c.target);
        MoveMouse(sx, sy);
        InputFrame();
        ASSERT_EQ(Posted(), c.posted);
        if (c.posted.size() == 2) {
            const auto back = Payload<TMoveRecord>(0);
            // A stack of 4 sends 3 back, and the use below takes the remaining 1, so no piece is
            // lost or doubled.
            EXPECT_EQ(GetSemantic(back.values, back.mask, kSemCount), c.amount - 1);
            EXPECT_EQ(std::vector<int32_t>({back.inventory, back.x, back.y}), std::vector<int32_t>({5, 10, 12}));
        }
        if (c.posted.back() == MSG_DROP_AND_USE_ON) {
            // The use is the last message: entry 0 for a single piece and entry 1 after the rest
            // was sent back.
            const auto use = Payload<TDropAndUseRecord>(int32_t(c.posted.size()) - 1);
            EXPECT_EQ(use.parent, kLamp);
            EXPECT_EQ(GetObjectSemantic(use.semantics, kSemCount), 1);
            EXPECT_EQ(std::vector<int32_t>({use.targetX, use.targetY, use.targetZ, use.agent}),
                      std::vector<int32_t>({WorldX(c.target), WorldY(c.target), Object(c.target).tileSlot,
                                            m_leader->Index}));
            EXPECT_EQ(g_PendingRequest, 1);
            // The use waits for its message to be carried out, which does not happen here, so the
            // mouse still holds the lamp and is emptied by hand.
            g_Mouse->ClearObjectInMouse();
        } else {
            EXPECT_EQ(g_Mouse->m_carrying, kCarryNothing) << "sent back";
        }
        m_player.m_pickHits.clear();
    }
}

// The leader's pending request drives the cursor: a frame that finds one puts the object into the
// mouse, and a frame that finds it gone empties the mouse again. The object is named by its world
// position and slot.
TEST_F(PlayerObjectsTest, AUseOnRequestPutsTheObjectIntoTheMouseUntilItIsDropped)
{
    const int32_t object = Place(kLamp, 20, 0, kSemWithUse);
    m_leader->PendingUseKind = 1;
    m_leader->PendingUse[0] = WorldX(object);
    m_leader->PendingUse[1] = WorldY(object);
    m_leader->PendingUse[2] = Object(object).tileSlot;
    MoveMouse(10, 10);
    InputFrame();
    EXPECT_EQ(g_Mouse->m_carrying, kCarryUseOn);
    EXPECT_EQ(g_Mouse->m_carriedParent, kLamp);
    EXPECT_EQ(m_player.m_useOnActive, 1);
    // A right click drops the request.
    m_player.m_agentUnderCursor = m_player.m_objectUnderCursor = -1;
    EXPECT_TRUE(m_player.RightClick());
    EXPECT_EQ(m_leader->PendingUseKind, 0);
    EXPECT_EQ(g_Mouse->m_carrying, kCarryNothing);
    // Another frame shows that the dropped request does not start again, and it is this frame that
    // sets the use-on state to -1.
    InputFrame();
    EXPECT_EQ(g_Mouse->m_carrying, kCarryNothing);
    EXPECT_EQ(m_player.m_useOnActive, -1);

    // A request the use consumed ends the use-on cursor.
    m_leader->PendingUseKind = 1;
    // The position and slot from above still stand, so setting the kind alone is enough to raise
    // the same request again.
    InputFrame();
    EXPECT_EQ(g_Mouse->m_carrying, kCarryUseOn);
    m_leader->PendingUseKind = 0;
    InputFrame();
    EXPECT_EQ(g_Mouse->m_carrying, kCarryNothing);

    // A busy class special holds the input back.
    m_leader->m_special->active = 1;
    const auto [x, y] = ScreenPointOfCell(kColumn + 6, kRow + 2);
    // The special is busy, so a click on open ground that would otherwise start a walk does
    // nothing.
    Click(x, y);
    EXPECT_TRUE(Walks().empty());
}

// Compares the two take records and then follows the wait from start to end. The same click is
// made before and after the executor, so the pending request is what makes the difference.
TEST_F(PlayerObjectsTest, TakeRecordsCarryTheObjectsPlaceAndTheWaitEndsWithTheCommand)
{
    const int32_t object = Place(kBlock, 20, 0, kSemSlot);
    const int32_t x = WorldX(object), y = WorldY(object), key = Object(object).tileSlot;
    g_MessageManager->SendObjectTaken(&Object(object));
    g_MessageManager->TakeObject(&Object(object), 3, 0);
    ASSERT_EQ(Posted(), std::vector<int32_t>({MSG_OBJECT_TAKEN, MSG_TAKE_OBJECT}));
    // With no semantics attached the record has its smallest length, which is also the number of
    // bytes handed to the executor below.
    EXPECT_EQ(g_MessageManager->Entry(0).length, kTakeRecordMinimum);
    const auto taken = Payload<TTakeHeader>(0);
    // The notice that an object was taken names no agent, hence -1, while the order to take it
    // carries the agent given.
    EXPECT_EQ(std::vector<int32_t>({taken.x, taken.y, taken.z, taken.count, taken.agent}),
              std::vector<int32_t>({x, y, key, 0, -1}));
    EXPECT_EQ(Payload<TTakeHeader>(1).agent, 3);
    EXPECT_EQ(g_PendingRequest, 1);
    // The world input waits until the take's executor ran.
    const auto [cx, cy] = ScreenPointOfCell(kColumn + 6, kRow + 2);
    Click(cx, cy);
    EXPECT_TRUE(Walks().empty());
    std::vector<uint8_t> bytes(kTakeRecordMinimum);
    std::memcpy(bytes.data(), &g_MessageManager->Entry(1).data[0], bytes.size());
    // The executor is called directly with a copy of the queued bytes. It ends the wait and puts
    // the object into the mouse.
    OnTakeObject(bytes.data(), int32_t(bytes.size()));
    EXPECT_EQ(g_PendingRequest, 0);
    EXPECT_EQ(g_Mouse->m_carrying, kCarryObject) << "taken into the mouse";
    // The mouse has to be empty for the second click, which would otherwise concern the carried
    // object and not the ground.
    g_Mouse->ClearObjectInMouse();
    EXPECT_EQ(m_objects->FindObject(x, y, key), nullptr);
    Click(cx, cy);
    // Exactly one walk: the click made during the wait was dropped and not saved up.
    EXPECT_EQ(Walks().size(), 1u);
}

} // namespace
// The leader's reach is measured from the edge of its own figure's
// footprint: a usable block whose footprint begins 70 pixels east of the
// leader's point is out of reach from the point (the leader walks) and
// within it from the edge of a figure 20 pixels wide on each side.
TEST_F(PlayerObjectsTest, TheLeaderReachesFromTheEdgeOfItsFigure)
{
    m_leader->PriorityRing = 1;
    // From the leader's point at 1920 to the block at 1990 are 70 pixels, too far; from the
    // figure's edge at 1940 they are 50, near enough. The figure is added in the second pass and
    // kept until the end.
    for (const bool figure : {false, true}) {
        SCOPED_TRACE(figure ? "with its figure" : "without a figure");
        g_MessageManager->ClearQueue();
        ForgetWalks();
        m_leader->WalkToObject[0] = m_leader->WalkToObject[1] = m_leader->WalkToObject[2] = -1;
        if (figure) {
            m_leader->m_visualizer = std::make_unique<CVisualizer>();
            m_leader->m_visualizer->agent = m_leader;
            const int32_t cube = m_cubes->AddCube(0, 0);
            ASSERT_GE(cube, 0);
            // The footprint [1900, 1940] x [1350, 1360] round the point (1920, 1360).
            TLiveCube& own = m_cubes->Cube(cube);
            own.x = m_leader->TrueX() - 10;
            own.y = m_leader->TrueY() - 10;
            own.length = 30;
            own.width = 20;
            // The visualizer refers to the cube by its index, and this is how the leader's figure
            // gets its footprint.
            m_leader->m_visualizer->cube = cube;
        }
        // The block's footprint is [1990, 2038] x [1344, 1360].
        const int32_t object = Place(kBlock, 70, 0, kSemWithUse);
        m_player.m_objectUnderCursor = object;
        m_player.m_labelledObject = -1;
        g_Mouse->m_carrying = kCarryNothing;
        EXPECT_TRUE(m_player.ActOnObject());
        if (figure) {
            EXPECT_EQ(Posted(), std::vector<int32_t>{MSG_USE_OBJECT});
            EXPECT_TRUE(Walks().empty());
        } else {
            EXPECT_TRUE(Posted().empty());
            EXPECT_FALSE(Walks().empty());
        }
        m_objects->DeleteObject(WorldX(object), WorldY(object), Object(object).tileSlot);
    }
    // The last pass had the figure, so the visualizer exists here. Its cube is freed first,
    // because the index is read from the visualizer.
    m_cubes->FreeCube(m_leader->m_visualizer->cube);
    m_leader->m_visualizer.reset();
}
