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
#include "support/SkillSetSupport.h"
#include "shell/PlayerObjectHooks.h"
#include "support/SilentSound.h"
#include "sound/VoicePlayer.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the object and armed-mode seams saw.
struct ObjectOrders {
    bool armed[kPlayerObjectModeCount] = {};
    std::vector<int32_t> ended;
    std::vector<std::vector<int32_t>> applied; // mode, x, y, key
    int32_t pickPocketed = -1;
    int32_t telekinesisReach = 0;
    std::vector<std::pair<int32_t, int32_t>> skills; // code, agent
    int32_t skillArmsSpell = -1;
    std::vector<int32_t> specials;
    std::vector<std::vector<int32_t>> splits; // x, y, height, list, inventory, amount
    bool splitPlate = true;
    std::vector<int32_t> attacks;
    bool canCarry = true;
};
ObjectOrders s_objects;

// A class special that notes the targets it is used on; its state and kind
// are the test's.
class RecordingSpecial final : public CHeroSpecial {
public:
    void Activate(int32_t target) override { s_objects.specials.push_back(target); }
};

// The hero's voice, silent and forgetting what it said.
void ForgetVoices()
{
    g_HeroVoice.Stop();
    g_HeroVoice.LastEvent = -1;
    g_VoicePlayer.ClearPlayed();
}

// The voice events heard since: one per line the voice player started.
std::vector<int32_t> HeardVoices()
{
    return std::vector<int32_t>(g_VoicePlayer.Played().size(), g_HeroVoice.LastEvent);
}

class PlayerObjectsTest : public PlayerWorldTest {
protected:
    void SetUp() override
    {
        PlayerWorldTest::SetUp();
        s_objects = ObjectOrders{};
        StartWorld();
        m_leader = &AddLeader(false);
        m_leader->m_special = std::make_unique<RecordingSpecial>();
        m_leader->m_special->kind = 0;
        m_sound = std::make_unique<TSilentSound>();
        WriteVoiceLines(g_HeroVoice.VoiceSet);
        ForgetVoices();

        TPlayerObjectHooks& hooks = g_PlayerObjectHooks;
        hooks.modeArmed = [](const CAgent&, int32_t mode) { return s_objects.armed[mode]; };
        hooks.endMode = [](CAgent&, int32_t mode) {
            s_objects.armed[mode] = false;
            s_objects.ended.push_back(mode);
        };
        hooks.applyModeToObject = [](CAgent&, int32_t mode, int32_t x, int32_t y, int32_t key) {
            s_objects.applied.push_back({mode, x, y, key});
        };
        hooks.applyPickPocket = [](CAgent&, int32_t agent) { s_objects.pickPocketed = agent; };
        hooks.telekinesisReach = [](const CAgent&, int32_t, int32_t, int32_t) { return s_objects.telekinesisReach; };
        hooks.useSkill = [](CAgent& leader, int32_t code, int32_t agent) {
            s_objects.skills.emplace_back(code, agent);
            ArmSpell(leader, s_objects.skillArmsSpell);
        };
        hooks.createSplitPlate = [](int32_t x, int32_t y, int32_t height, int32_t list, int32_t inventory,
                                    int32_t amount) -> CPlate* {
            s_objects.splits.push_back({x, y, height, list, inventory, amount});
            return s_objects.splitPlate ? new NamedPlate("SplitPlate") : nullptr;
        };
        TPlayerControllerSeams controller = PlayerControllerSeams();
        controller.orderAttack = [](CAgent&, int32_t target) { s_objects.attacks.push_back(target); };
        SetPlayerControllerSeams(controller);
        m_inventorySeams = g_InventorySeams;
        TInventorySeams inventory = m_inventorySeams;
        inventory.checkWeight = [](int32_t, int32_t, const ObjectSemantics&) { return s_objects.canCarry; };
        ReplaceHooks(g_InventorySeams, inventory);
        InstallAgentMouseHooks();
        g_MessageManager = new CMessageManager(0, nullptr, nullptr, nullptr, nullptr, nullptr);
        g_PendingRequest = 0;
    }
    void TearDown() override
    {
        // The flights land while their world still stands.
        for (int32_t frame = 0; frame < 1000 && Flying(); ++frame)
            g_ThrownObjects.Update();
        g_PendingRequest = 0;
        ReplaceHooks(g_InventorySeams, m_inventorySeams);
        ForgetVoices();
        m_sound.reset();
        PlayerWorldTest::TearDown();
    }

    static bool Flying()
    {
        for (int32_t n = 0; n < g_ThrownObjects.Count(); ++n)
            if (g_ThrownObjects.Flight(n))
                return true;
        return false;
    }

    // A live object of the type at the leader's position plus (dx, dy),
    // with an extra semantic (-1 none); its instance index.
    int32_t Place(int32_t parent, int32_t dx, int32_t dy, int semantic = -1)
    {
        const int32_t index =
            m_objects->CreateObject(parent, m_leader->TrueX() + dx, m_leader->TrueY() + dy, 0, 0, nullptr, false);
        EXPECT_GE(index, 0);
        if (index >= 0 && semantic >= 0) {
            SetObjectSemantic(m_objects->Instance(index)->semantics, semantic, 0);
            m_objects->WriteExternalInfo(m_objects->Instance(index));
        }
        return index;
    }
    CObjectInstance& Object(int32_t index) { return *m_objects->Instance(index); }
    int32_t WorldX(int32_t index) { return Object(index).x + m_world->ViewOriginX(); }
    int32_t WorldY(int32_t index) { return Object(index).y + m_world->ViewOriginY(); }
    std::pair<int32_t, int32_t> ScreenPointOf(int32_t index)
    {
        return {WorldX(index) - m_player.ViewX(), WorldY(index) - m_player.ViewY()};
    }

    // The codes of the queued messages.
    std::vector<int32_t> Posted() const
    {
        std::vector<int32_t> codes;
        for (int32_t n = 0; n < g_MessageManager->Count(); ++n)
            codes.push_back(g_MessageManager->Entry(n).code);
        return codes;
    }
    template <typename T>
    T Payload(int32_t n) const
    {
        T record;
        EXPECT_TRUE(ReadPayload(g_MessageManager->Entry(n), record));
        return record;
    }
    std::string Floating(int32_t number) const
    {
        const char* text = g_Translator.GetText(10000, number);
        return text ? text : std::to_string(number);
    }
    // The object under the cursor as the pick of the frame sees it.
    void Over(int32_t index) { m_player.m_pickHits = {{index, 1, 1}}; }
    int32_t Throws() const
    {
        int32_t count = 0;
        for (const std::string& line : s_debugLines)
            count += line.rfind("Throwing from", 0) == 0;
        return count;
    }
    std::string LastThrow() const
    {
        for (auto it = s_debugLines.rbegin(); it != s_debugLines.rend(); ++it)
            if (it->rfind("Throwing from", 0) == 0)
                return *it;
        return "";
    }
    std::string ThrowText(int32_t fx, int32_t fy, int32_t fh, int32_t tx, int32_t ty, int32_t th) const
    {
        char text[128];
        std::snprintf(text, sizeof text, "Throwing from %d,%d,%d to %d,%d,%d", fx, fy, fh, tx, ty, th);
        return text;
    }

    CPartyMember* m_leader = nullptr;
    TInventorySeams m_inventorySeams;
    std::unique_ptr<TSilentSound> m_sound;
    // The hooks as they were, once the test ends.
    CHookSnapshot m_hooks;
};

TEST_F(PlayerObjectsTest, ALeftClickOnAnObjectUsesPicksUpWalksOrSpeaks)
{
    enum Effect { kUse, kTake, kVoice, kWalk, kNothing };
    struct Case {
        const char* name;
        int semantic;
        bool carryFlag, labelled, useOn, mayPickUp, canCarry, holdAcknowledged;
        int32_t distance;
        Effect effect;
    } cases[] = {
        {"usable in reach", kSemWithUse, false, false, false, true, true, false, 20, kUse},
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
        s_orders.moves.clear();
        m_leader->WalkToObject[0] = m_leader->WalkToObject[1] = m_leader->WalkToObject[2] = -1;
        m_objects->Parent(kBlock).flags = c.carryFlag ? kSbDirectMove : 0;
        const int32_t object = Place(kBlock, c.distance, 0, c.semantic);
        m_player.m_objectUnderCursor = object;
        m_player.m_labelledObject = c.labelled ? object : -1;
        m_player.m_mayPickUp = c.mayPickUp ? 1 : 0;
        s_objects.canCarry = c.canCarry;
        g_Mouse->m_carrying = c.useOn ? kCarryUseOn : kCarryNothing;
        g_Mouse->m_holdAcknowledged = c.holdAcknowledged ? 1 : 0;
        const int32_t x = WorldX(object), y = WorldY(object), key = Object(object).tileSlot;

        EXPECT_TRUE(m_player.ActOnObject());
        const std::vector<int32_t> posted = Posted();
        switch (c.effect) {
        case kUse: {
            ASSERT_EQ(posted, std::vector<int32_t>{MSG_USE_OBJECT});
            const auto use = Payload<TUseObjectRecord>(0);
            EXPECT_EQ(std::vector<int32_t>({use.x, use.y, use.z, use.agent}),
                      std::vector<int32_t>({x, y, key, m_leader->Index}));
            EXPECT_EQ(g_PendingRequest, 0);
            break;
        }
        case kTake: {
            ASSERT_EQ(posted, std::vector<int32_t>{MSG_TAKE_OBJECT});
            const auto take = Payload<TTakeHeader>(0);
            EXPECT_EQ(std::vector<int32_t>({take.x, take.y, take.z, take.count, take.agent}),
                      std::vector<int32_t>({x, y, key, 0, m_leader->Index | kEquipAgentBit}));
            EXPECT_EQ(g_PendingRequest, 1);
            EXPECT_EQ(m_player.m_objectUnderCursor, -1);
            break;
        }
        case kVoice:
            EXPECT_TRUE(posted.empty());
            EXPECT_EQ(HeardVoices(), std::vector<int32_t>{0}) << "the hero says so";
            break;
        case kWalk:
            EXPECT_TRUE(posted.empty());
            EXPECT_FALSE(s_orders.moves.empty());
            EXPECT_EQ(std::vector<int32_t>(m_leader->WalkToObject, m_leader->WalkToObject + 3),
                      std::vector<int32_t>({x, y, key}));
            break;
        case kNothing:
            EXPECT_TRUE(posted.empty());
            EXPECT_TRUE(s_orders.moves.empty());
            break;
        }
        m_objects->DeleteObject(x, y, key);
    }
}

TEST_F(PlayerObjectsTest, ArmedObjectModesAreUsedUpEndedOrAppliedToTheObject)
{
    struct Case {
        int32_t mode;
        bool applied;
    } cases[] = {{kPlayerModeTelekinesis, false}, {kPlayerModePickPocket, false}, {kPlayerModeLockPick, true},
                 {kPlayerModeIdentify, true},     {kPlayerModeRepair, true},      {kPlayerModeLightningCharm, true}};
    const int32_t object = Place(kDoor, 20, 0, kSemWithUse);
    const std::vector<int32_t> at = {WorldX(object), WorldY(object), Object(object).tileSlot};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        g_MessageManager->ClearQueue();
        s_objects.ended.clear();
        s_objects.applied.clear();
        s_objects.armed[c.mode] = true;
        m_player.m_objectUnderCursor = object;
        EXPECT_TRUE(m_player.ActOnObject());
        if (c.applied) {
            ASSERT_EQ(s_objects.applied.size(), 1u);
            EXPECT_EQ(s_objects.applied[0], std::vector<int32_t>({c.mode, at[0], at[1], at[2]}));
            EXPECT_TRUE(Posted().empty()) << "an applied mode does not use the object";
            s_objects.armed[c.mode] = false;
        } else {
            // Telekinesis is used up and pick-pocket ends; the use goes on.
            EXPECT_EQ(s_objects.ended, std::vector<int32_t>{c.mode});
            EXPECT_EQ(Posted(), std::vector<int32_t>{MSG_USE_OBJECT});
        }
    }

    // Out of reach every armed mode ends.
    const int32_t far = Place(kBlock, 300, 0, kSemWithUse);
    s_objects.armed[kPlayerModeLockPick] = s_objects.armed[kPlayerModeRepair] = true;
    s_objects.ended.clear();
    m_player.m_objectUnderCursor = far;
    EXPECT_TRUE(m_player.ActOnObject());
    EXPECT_EQ(s_objects.ended, std::vector<int32_t>({kPlayerModeLockPick, kPlayerModeRepair}));

    // Telekinesis brings a far object into reach.
    s_objects.telekinesisReach = 400;
    g_MessageManager->ClearQueue();
    m_player.m_objectUnderCursor = far;
    EXPECT_TRUE(m_player.ActOnObject());
    EXPECT_EQ(Posted(), std::vector<int32_t>{MSG_USE_OBJECT});
}

TEST_F(PlayerObjectsTest, ARightClickOnAnObjectAppliesInReachAndEndsTheFirstModeOutOfReach)
{
    const int32_t near = Place(kDoor, 20, 0, kSemWithUse);
    const int32_t far = Place(kBlock, 300, 0, kSemWithUse);
    s_objects.armed[kPlayerModeIdentify] = true;
    m_player.m_objectUnderCursor = near;
    EXPECT_TRUE(m_player.RightClickObject());
    ASSERT_EQ(s_objects.applied.size(), 1u);
    EXPECT_EQ(s_objects.applied[0][0], kPlayerModeIdentify);

    s_objects.armed[kPlayerModePickPocket] = true;
    m_player.m_objectUnderCursor = far;
    EXPECT_TRUE(m_player.RightClickObject());
    EXPECT_EQ(s_objects.ended, std::vector<int32_t>{kPlayerModePickPocket});
    EXPECT_TRUE(s_objects.armed[kPlayerModeIdentify]);
    EXPECT_TRUE(m_player.RightClickObject());
    EXPECT_FALSE(m_player.RightClickObject()) << "no mode left";
}

TEST_F(PlayerObjectsTest, TheRightClickCastsTheArmedSpellElseUsesTheSkillElseTheSpecial)
{
    struct Case {
        const char* name;
        int32_t spell, skill;
        bool noMagic;
        bool lockPickLearnt;
        int32_t lockPicks, skillArmsSpell, specialState;
        bool result;
        int32_t casts, skillUses, specials;
        int32_t text; // 0 none
    } cases[] = {
        {"spell without target", 7, -1, false, false, 0, -1, 0, true, 1, 0, 0, 0},
        {"spell in a no-magic region", 7, -1, true, false, 0, -1, 0, true, 0, 0, 0, 452},
        {"spell 40 without its item", 40, -1, false, true, 0, -1, 0, true, 0, 0, 0, 453},
        {"spell 40 without the skill", 40, -1, false, false, 1, -1, 0, true, 0, 0, 0, 454},
        {"spell 40 ready", 40, -1, false, true, 1, -1, 0, true, 1, 0, 0, 0},
        {"skill", -1, 12, false, false, 0, -1, 0, true, 0, 1, 0, 0},
        {"skill that arms a spell", -1, 12, false, false, 0, 7, 0, true, 1, 1, 0, 0},
        {"skill in a no-magic region", -1, 12, true, false, 0, -1, 0, true, 0, 0, 0, 87},
        {"nothing armed: the special", -1, -1, false, false, 0, -1, 0, false, 0, 0, 1, 0},
        {"nothing armed, special active", -1, -1, false, false, 0, -1, 1, false, 0, 0, 0, 0},
    };
    // The lock pick's requirements: the skill set's lock-pick skill and the
    // picks in the hero's inventory, read through the skills' wiring.
    InstallSkillWiring();
    g_PlayerObjectHooks.useSkill = [](CAgent& leader, int32_t code, int32_t agent) {
        s_objects.skills.emplace_back(code, agent);
        ArmSpell(leader, s_objects.skillArmsSpell);
    };
    CSkillSet skills;
    AddEverySkill(skills);
    CSkillSet* const oldSkills = std::exchange(g_SkillSet, &skills);
    auto* lockpick = dynamic_cast<CLockpickSkill*>(skills.GetSkill(kSkillLockpick));
    ASSERT_NE(lockpick, nullptr);
    constexpr int32_t kLockPickType = 1;
    lockpick->lockPickItem = kLockPickType;
    CreateInventoryManagers(m_objects.get());
    m_leader->InventoryList = 0;
    m_leader->Inventory = g_InventoryManagers[0]->CreateInventory();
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
    CConfig* const oldConfig = std::exchange(g_Config, &config);
    m_leader->m_visualizer = std::make_unique<CVisualizer>();
    m_leader->m_visualizer->agent = m_leader;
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
        s_orders.casts = 0;
        ArmSpell(*m_leader, c.spell);
        s_objects.skills.clear();
        s_objects.specials.clear();
        lockpick->learnt = c.lockPickLearnt ? 1 : 0;
        setLockPicks(c.lockPicks);
        s_objects.skillArmsSpell = c.skillArmsSpell;
        m_leader->m_special->active = c.specialState;
        m_leader->ArmedSkill = c.skill;
        m_player.m_noMagic = c.noMagic ? 1 : 0;
        m_player.m_floatingMessage.clear();
        m_player.m_agentUnderCursor = m_player.m_objectUnderCursor = -1;
        const int32_t floatingBefore = c.text ? floatingOverLeader(Floating(c.text)) : 0;
        EXPECT_EQ(m_player.RightClick(), c.result);
        EXPECT_EQ(s_orders.casts, c.casts);
        EXPECT_EQ(int32_t(s_objects.skills.size()), c.skillUses);
        EXPECT_EQ(int32_t(s_objects.specials.size()), c.specials);
        EXPECT_EQ(m_player.m_floatingMessage, "") << "not at the cursor";
        if (c.text) {
            EXPECT_EQ(floatingOverLeader(Floating(c.text)), floatingBefore + 1);
        }
    }
    g_Config = oldConfig;
    m_leader->m_visualizer.reset();
    m_leader->Inventory = -1;
    DestroyInventoryManagers();
    g_SkillSet = oldSkills;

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
        ASSERT_TRUE(m_leader->MoveTo(kColumn + 6, kRow + 2));
        ASSERT_TRUE(m_leader->HasPath());
        const bool used = m_player.RightClick();
        if (kind != 2) {
            EXPECT_FALSE(used) << "the busy special keeps the click";
        }
        EXPECT_EQ(m_leader->HasPath(), kind != 2);
        EXPECT_TRUE(s_objects.specials.empty());
        m_leader->ClearPath();
    }
}

TEST_F(PlayerObjectsTest, ARightClickOnAnAgentUsesTheSkillPickPocketOrTheSpecial)
{
    CNpc& other = AddOther(kColumn + 5, kRow + 5);
    struct Case {
        const char* name;
        int32_t spell, skill;
        bool noMagic, pickPocket;
        int32_t specialState;
        int32_t text;
        bool attack, special, skillUsed, picked;
    } cases[] = {
        {"fight skill", -1, 76, false, false, 0, 0, true, false, true, false},
        {"other skill", -1, 12, false, false, 0, 0, false, false, true, false},
        {"skill, no magic", -1, 76, true, false, 0, 89, false, false, false, false},
        {"spell, no magic", 20, -1, true, false, 0, 88, false, false, false, false},
        {"special", -1, -1, false, false, 0, 0, false, true, false, false},
        {"active special, no magic", -1, -1, true, false, 1, 90, false, false, false, false},
        {"pick-pocket", -1, 12, false, true, 0, 0, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArmSpell(*m_leader, c.spell);
        m_leader->ArmedSkill = c.skill;
        m_leader->StateFlags &= ~uint32_t(SF_FightMode);
        m_player.m_noMagic = c.noMagic ? 1 : 0;
        s_objects.armed[kPlayerModePickPocket] = c.pickPocket;
        m_leader->m_special->active = c.specialState;
        s_objects.attacks.clear();
        s_objects.specials.clear();
        s_objects.skills.clear();
        s_objects.pickPocketed = -1;
        m_player.m_floatingMessage.clear();
        m_player.m_agentUnderCursor = other.Index;
        EXPECT_TRUE(m_player.RightClickAgent());
        EXPECT_EQ(m_player.m_floatingMessage, c.text ? Floating(c.text) : "");
        EXPECT_EQ(s_objects.attacks, c.attack ? std::vector<int32_t>{other.Index} : std::vector<int32_t>{});
        EXPECT_EQ((m_leader->StateFlags & SF_FightMode) != 0, c.attack);
        EXPECT_EQ(s_objects.specials, c.special ? std::vector<int32_t>{other.Index} : std::vector<int32_t>{});
        EXPECT_EQ(s_objects.skills.size(), c.skillUsed ? 1u : 0u);
        EXPECT_EQ(s_objects.pickPocketed, c.picked ? other.Index : -1);
        if (c.pickPocket) {
            EXPECT_FALSE(s_objects.armed[kPlayerModePickPocket]) << "pick-pocket ends";
        }
    }
}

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
        s_objects.telekinesisReach = 400;
        const int32_t object = Place(kBlock, c.distance, 0, c.semantic);
        const int32_t x = WorldX(object), y = WorldY(object), key = Object(object).tileSlot;
        const int32_t height = Object(object).height;
        Over(object);
        const auto [sx, sy] = ScreenPointOf(object);
        Press(sx + 2, sy - 4);
        InputFrame();
        if (c.moved)
            MoveMouse(sx + 5, sy - 4);
        FakeTimer::Now() += 600;
        InputFrame();
        EXPECT_EQ(g_Mouse->m_carrying == kCarryObject, c.lifted);
        if (c.lifted) {
            EXPECT_EQ(g_Mouse->m_worldKey, key);
            EXPECT_EQ(g_Mouse->m_worldOriginX, x);
            EXPECT_EQ(g_Mouse->m_worldOriginY, y);
            EXPECT_EQ(g_Mouse->m_grabOffsetX, -2);
            EXPECT_EQ(g_Mouse->m_grabOffsetY, 4 - height);
            // Released away from the leader: it flies from where it lay.
            const int32_t throwsBefore = Throws();
            m_player.m_pickHits.clear();
            Release(sx + 62, sy + 36);
            InputFrame();
            EXPECT_EQ(g_Mouse->m_carrying, kCarryNothing);
            EXPECT_EQ(g_Mouse->m_worldKey, -1);
            ASSERT_EQ(Throws(), throwsBefore + 1);
            const std::string flight = LastThrow();
            EXPECT_EQ(flight.rfind(ThrowText(x, y, 0, 0, 0, 0).substr(0, ThrowText(x, y, 0, 0, 0, 0).find(" to")), 0),
                      0u)
                << flight;
            EXPECT_EQ(m_objects->FindObject(x, y, key), nullptr) << "taken out of the world at once";
        } else {
            Release(sx + 5, sy - 4);
            InputFrame();
            m_objects->DeleteObject(x, y, key);
        }
        FakeTimer::Now() += 100;
        InputFrame();
    }
}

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
        g_Mouse->SetObjectInMouse(kBlock, stack, 0, 5, c.amount, 10, 12, -1);
        g_Mouse->m_grabOffsetX = g_Mouse->m_grabOffsetY = 0;
        const int32_t throwsBefore = Throws();
        HoldKey(VK_CONTROL, c.ctrl);
        // Near the screen's corner: the plate stays inside it.
        const int32_t sx = g_ScreenWidth - 20, sy = g_ScreenHeight - 20;
        MoveMouse(sx, sy);
        InputFrame();
        HoldKey(VK_CONTROL, false);
        EXPECT_EQ(g_Mouse->m_carrying, kCarryNothing);
        const int32_t dropX = sx + m_player.ViewX(), dropY = sy + m_player.ViewY();
        switch (c.effect) {
        case Case::kThrow:
            ASSERT_EQ(Throws(), throwsBefore + 1);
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
            EXPECT_EQ(std::vector<int32_t>(s_objects.splits[0].begin() + 3, s_objects.splits[0].end()),
                      std::vector<int32_t>({0, 5, 3}));
            CPlate* plate = g_PlateManager->FindPlate("SplitPlate", nullptr);
            ASSERT_NE(plate, nullptr);
            int32_t px = 0, py = 0;
            ASSERT_TRUE(g_PlateManager->GetPlatePosition(plate, &px, &py));
            EXPECT_EQ(px, g_ScreenWidth - 172);
            EXPECT_EQ(py, g_ScreenHeight - 132);
            plate->Close();
            g_PlateManager->Update(0);
            EXPECT_EQ(Throws(), throwsBefore);
            break;
        }
        case Case::kBack:
            EXPECT_EQ(Posted(), std::vector<int32_t>{MSG_MOVE_TO_INVENTORY});
            EXPECT_EQ(Payload<TMoveRecord>(0).inventory, 5);
            EXPECT_EQ(Throws(), throwsBefore);
            break;
        }
    }
}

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
    m_player.m_pickHits.clear();
    Release(sx + 60, sy + 30);
    InputFrame();
    const std::vector<std::string> boxes = ShownBoxTexts(true);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Object went wrong in ObjectInMouseTakenCorrectly - Autofixing it by creating cloned "
                            "object. Everything should be ok");
    EXPECT_EQ(g_Mouse->m_carrying, kCarryNothing);
    EXPECT_EQ(Throws(), 1);
    // The copy was taken out of the world for its flight.
    EXPECT_EQ(m_objects->FindObject(x, y, key), nullptr);
}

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
            EXPECT_EQ(GetSemantic(back.values, back.mask, kSemCount), c.amount - 1);
            EXPECT_EQ(std::vector<int32_t>({back.inventory, back.x, back.y}), std::vector<int32_t>({5, 10, 12}));
        }
        if (c.posted.back() == MSG_DROP_AND_USE_ON) {
            const auto use = Payload<TDropAndUseRecord>(int32_t(c.posted.size()) - 1);
            EXPECT_EQ(use.parent, kLamp);
            EXPECT_EQ(GetObjectSemantic(use.semantics, kSemCount), 1);
            EXPECT_EQ(std::vector<int32_t>({use.targetX, use.targetY, use.targetZ, use.agent}),
                      std::vector<int32_t>({WorldX(c.target), WorldY(c.target), Object(c.target).tileSlot,
                                            m_leader->Index}));
            EXPECT_EQ(g_PendingRequest, 1);
            g_Mouse->ClearObjectInMouse();
        } else {
            EXPECT_EQ(g_Mouse->m_carrying, kCarryNothing) << "sent back";
        }
        m_player.m_pickHits.clear();
    }
}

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
    InputFrame();
    EXPECT_EQ(g_Mouse->m_carrying, kCarryNothing);
    EXPECT_EQ(m_player.m_useOnActive, -1);

    // A request the use consumed ends the use-on cursor.
    m_leader->PendingUseKind = 1;
    InputFrame();
    EXPECT_EQ(g_Mouse->m_carrying, kCarryUseOn);
    m_leader->PendingUseKind = 0;
    InputFrame();
    EXPECT_EQ(g_Mouse->m_carrying, kCarryNothing);

    // A busy class special holds the input back.
    m_leader->m_special->active = 1;
    const auto [x, y] = ScreenPointOfCell(kColumn + 6, kRow + 2);
    Click(x, y);
    EXPECT_TRUE(s_orders.moves.empty());
}

TEST_F(PlayerObjectsTest, TakeRecordsCarryTheObjectsPlaceAndTheWaitEndsWithTheCommand)
{
    const int32_t object = Place(kBlock, 20, 0, kSemSlot);
    const int32_t x = WorldX(object), y = WorldY(object), key = Object(object).tileSlot;
    g_MessageManager->SendObjectTaken(&Object(object));
    g_MessageManager->TakeObject(&Object(object), 3, 0);
    ASSERT_EQ(Posted(), std::vector<int32_t>({MSG_OBJECT_TAKEN, MSG_TAKE_OBJECT}));
    EXPECT_EQ(g_MessageManager->Entry(0).length, kTakeRecordMinimum);
    const auto taken = Payload<TTakeHeader>(0);
    EXPECT_EQ(std::vector<int32_t>({taken.x, taken.y, taken.z, taken.count, taken.agent}),
              std::vector<int32_t>({x, y, key, 0, -1}));
    EXPECT_EQ(Payload<TTakeHeader>(1).agent, 3);
    EXPECT_EQ(g_PendingRequest, 1);
    // The world input waits until the take's executor ran.
    const auto [cx, cy] = ScreenPointOfCell(kColumn + 6, kRow + 2);
    Click(cx, cy);
    EXPECT_TRUE(s_orders.moves.empty());
    std::vector<uint8_t> bytes(kTakeRecordMinimum);
    std::memcpy(bytes.data(), &g_MessageManager->Entry(1).data[0], bytes.size());
    OnTakeObject(bytes.data(), int32_t(bytes.size()));
    EXPECT_EQ(g_PendingRequest, 0);
    EXPECT_EQ(g_Mouse->m_carrying, kCarryObject) << "taken into the mouse";
    g_Mouse->ClearObjectInMouse();
    EXPECT_EQ(m_objects->FindObject(x, y, key), nullptr);
    Click(cx, cy);
    EXPECT_EQ(s_orders.moves.size(), 1u);
}

} // namespace
