/*
 * Item functions are run on a user agent held by recording services, and the tests compare what
 * was recorded with literal results. Apply packs a function number and a parameter into semantics
 * and passes them to ApplyFunction, whose casts, boosts, voices and messages the services note
 * down. Potion values come from a small property file written before the managers start. A result
 * of 1 does not prove an effect, since several uses that change nothing return 1 too, so the
 * recorded effects matter more than the result.
 */
#include "ObjectTestSupport.h"
#include "ObjectUseTestSupport.h"

#include "core/SpellRequest.h"
#include "core/Translator.h"
#include "effects/ExplosionManager.h"
#include "world/PropertyLists.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kUser = 3;
constexpr int32_t kType = 4;
constexpr int32_t kFunctionTestTypes = 10;

// A text table of group 10000 with the given texts, removed again at the end.
class ScopedGameTexts {
public:
    explicit ScopedGameTexts(std::initializer_list<std::pair<int32_t, const char*>> texts)
    {
        // Texts may be listed in any order, as in the kits test with 471 after 477, because the
        // group is sorted before it is handed over. The destructor clears the whole translator, so
        // two of these alive at once would lose each other's texts.
        auto group = std::make_unique<TTextGroup>();
        group->id = kTextGroupGame;
        for (const auto& [id, text] : texts)
            group->AddEntry(id, text, nullptr);
        group->SortEntries();
        g_Translator.groups.push_back(std::move(group));
    }
    ~ScopedGameTexts() { g_Translator.Clear(); }
    ScopedGameTexts(const ScopedGameTexts&) = delete;
    ScopedGameTexts& operator=(const ScopedGameTexts&) = delete;
};

class FunctionTest : public ObjectWorldTest {
protected:
    void SetUp() override
    {
        ObjectWorldTest::SetUp();
        std::filesystem::create_directories("dat");
        // A list with several entries has one row per 20 potion levels, and the rows differ so
        // that a wrong row shows in the result.
        WriteTextFile("dat/props.dat", "list MagicPotion\nentry 10\nentry 20\nentry 30\nentry 40\nentry 50\n"
                                       "list HealthPotion\nentry 200\n"
                                       "list RestorationPotion\nentry 50\n"
                                       "list StaminaPotion\nentry 50\n"
                                       "list StrengthPotion\nentry 3\nentry 4\n"
                                       "list StrengthBoostDuration\nentry 600\nentry 700\n"
                                       "list InvisibilityPotion\nentry 1\n");
        // The reset follows the writing of the file, so lists left by an earlier test cannot
        // answer for this one.
        g_PropertyLists.Reset();
        Boxes().shown.clear();
        Start(kFunctionTestTypes);
        m_services.agents[kUser] = TestAgent{};
    }
    void TearDown() override
    {
        g_PropertyLists.Reset();
        ObjectWorldTest::TearDown();
    }

    int Apply(int function, int parameter = -1, ObjectSemantics* out = nullptr, int32_t user = kUser)
    {
        // A negative parameter leaves kSemFunctionParameter unset, which is a case of its own.
        // ApplyFunction may change these semantics, and out hands the changed copy back to the
        // test.
        ObjectSemantics semantics{};
        SetObjectSemantic(semantics, kSemFunction, function);
        if (parameter >= 0)
            SetObjectSemantic(semantics, kSemFunctionParameter, parameter);
        const int result = m_objects->ApplyFunction(semantics, user, kType);
        if (out)
            *out = semantics;
        return result;
    }
    TestAgent& User() { return m_services.agents[kUser]; }

    // Made before the objects, whose types take their sounds.
    UseWorld m_world{kFunctionTestTypes};
    RecordingUseServices m_services;
};

TEST_F(FunctionTest, ManaPotionSaysItsLineOnlyWhenDrunkEmpty)
{
    struct Case {
        int32_t mana, max;
        int32_t after;
        std::vector<int32_t> voices;
    };
    // Voice 23 needs an empty start and a full end: 0 + 10 fills 10 and speaks, 1 + 10 fills 11
    // but did not start empty, and 0 + 10 of 100 is not full. A start below zero counts as empty,
    // so -5 + 10 = 5 speaks.
    const Case cases[] = {
        {0, 10, 10, {23}},
        {1, 11, 11, {}},
        {0, 100, 10, {}},
        {-5, 5, 5, {23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mana);
        m_services.voices.clear();
        User().vitals.mana = c.mana;
        User().vitals.maxMana = c.max;
        EXPECT_EQ(Apply(0, 0), 1);
        EXPECT_EQ(User().vitals.mana, c.after);
        EXPECT_EQ(m_services.voices, c.voices);
    }
}

TEST_F(FunctionTest, PotionLevelBandsAreClamped)
{
    struct Case {
        int parameter;
        int32_t gain;
    };
    // The row is the level divided by 20, cut to the five rows: 19 gives row 0 (10), 20 row 1
    // (20), 79 row 3 (40) and 150 the last (50). With -1 no level is set and row 0 is used.
    const Case cases[] = {{150, 50}, {99, 50}, {19, 10}, {20, 20}, {-1, 10}, {79, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        User().vitals.mana = 1;
        User().vitals.maxMana = 1000;
        Apply(0, c.parameter);
        EXPECT_EQ(User().vitals.mana, 1 + c.gain);
    }
}

TEST_F(FunctionTest, PotionsNeedALivingPartyMember)
{
    User().vitals.hitPoints = 2;
    User().vitals.maxHitPoints = 100;
    // While bit 0x100 is set the hit points stay at 2, though the call returns 1. Once it is
    // cleared, 2 + 200 is cut to the maximum of 100, and the single voice 22 belongs to that
    // second use.
    User().flags |= 0x100;
    EXPECT_EQ(Apply(1, 0), 1);
    EXPECT_EQ(User().vitals.hitPoints, 2);
    User().flags &= ~0x100;
    EXPECT_EQ(Apply(1, 0), 1);
    EXPECT_EQ(User().vitals.hitPoints, 100);
    EXPECT_EQ(m_services.voices, (std::vector<int32_t>{22}));

    m_services.agents[9] = TestAgent{};
    m_services.agents[9].flags = 0;
    m_services.agents[9].vitals.mana = 0;
    EXPECT_EQ(Apply(0, 0, nullptr, 9), 1);
    EXPECT_EQ(m_services.agents[9].vitals.mana, 0);
    EXPECT_EQ(Apply(0, 0, nullptr, -1), 1);
}

TEST_F(FunctionTest, RestorationStaminaStrengthAndInvisibility)
{
    // The entries for restoration and stamina are percentages of the maximum: 50 adds 50 of 100
    // hit points, 20 of 40 mana and 10 of 20 stamina. The stamina counter holds 300 for each
    // point.
    User().vitals = TVitals{10, 100, 10, 40, 2, 20};
    Apply(4, 0);
    EXPECT_EQ(User().vitals.hitPoints, 60);
    EXPECT_EQ(User().vitals.mana, 30);
    Apply(5, 0);
    EXPECT_EQ(User().vitals.stamina, 12);
    EXPECT_EQ(User().staminaCounter, 300 * 12);
    // Level 25 falls in the second row, hence strength 4 for 700.
    Apply(2, 25);
    EXPECT_EQ(m_services.boosts, (std::vector<std::vector<int32_t>>{{10, 4, 700}}));
    Apply(3);
    EXPECT_EQ(m_services.casts, (std::vector<std::vector<int32_t>>{{13, kUser, 0}}));
    // Each potion's own sound, at the listener.
    EXPECT_EQ(m_world.Sounds(), (std::vector<std::vector<int32_t>>(4, {kType, 0})));
}

TEST_F(FunctionTest, FoodFillsTheStomach)
{
    ScopedGameTexts texts({{478, "Too full"}});
    User().vitals = TVitals{10, 100, 10, 100, 5, 20};
    // Food 2: fullness 5, boost 12 of 5 for 2 hours, 10 mana.
    EXPECT_EQ(Apply(6, 2), 1);
    EXPECT_EQ(m_services.boosts, (std::vector<std::vector<int32_t>>{{12, 5, 200}}));
    EXPECT_EQ(User().vitals.mana, 20);
    EXPECT_EQ(User().stomach[0][0], 5);
    // Food 1 (fullness 10) fits only into an empty stomach.
    EXPECT_EQ(Apply(6, 1), 0);
    EXPECT_EQ(m_services.floated, (std::vector<std::string>{"Too full"}));
    // By this time the stomach has emptied, so the food refused a moment ago is accepted.
    m_services.now = 2000;
    EXPECT_EQ(Apply(6, 1), 1);
    EXPECT_EQ(User().vitals.hitPoints, 20);
    // Food 14: a stamina loss on the counter.
    m_services.now = 5000;
    EXPECT_EQ(Apply(6, 14), 1);
    EXPECT_EQ(User().staminaCounter, -40);
}

TEST_F(FunctionTest, FullStomachRefusesFood)
{
    ScopedGameTexts texts({{478, "Too full"}});
    // The slots hold no fullness, only a later time in their second value, so the refusal comes
    // from having no free slot.
    for (auto& slot : User().stomach) {
        slot[0] = 0;
        slot[1] = 5000;
    }
    EXPECT_EQ(Apply(6, 13), 0);
    EXPECT_EQ(m_services.floated, (std::vector<std::string>{"Too full"}));
    EXPECT_TRUE(m_world.Sounds().empty());
}

TEST_F(FunctionTest, InvalidFoodIdStopsTheUse)
{
    EXPECT_EQ(Apply(6, 23), 0);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_NE(BoxTexts()[0].find("Invalid food Id 23"), std::string::npos);
}

// What the trap effects of the items did: {4 (damage), damage type, level}
// of each explosion and hit, {5 (spawn), 0, level} of each polymorph.
std::vector<std::vector<int32_t>> g_trapItemEffects;

TEST_F(FunctionTest, TrapItemsSpareThoseWhoDetectThem)
{
    CHookSnapshot hooks;
    CExplosionManager explosions;
    g_ExplosionManager = &explosions;
    // The user stands in the world; its hits and the polymorph requests are
    // recorded.
    g_TrapSeams.agent = [](int32_t agent, TTrapActor* actor) {
        actor->x = 100;
        actor->y = 200;
        return agent == kUser;
    };
    g_TrapSeams.hitByAgent = [](int32_t agent, int32_t, int32_t value, int32_t) {
        if (agent == kUser)
            g_trapItemEffects.push_back({kTrapDamageEffect, kTrapMelee, value});
    };
    g_SpellEngineHooks.castRequest = [](const TSpellRequest& request) {
        if (request.targetId == kUser)
            g_trapItemEffects.push_back({kTrapSpawnEffect, 0, request.level});
        return 0;
    };
    struct Case {
        int function, parameter, detect;
        std::vector<std::vector<int32_t>> effects;
    };
    // Skill 35 spares the user when it is at least the item's level: 40 against 40 does, 39 does
    // not, and -1 means the skill is missing. Function 24 cuts level 150 to 99, while function 27
    // turns it into 1; no level at all also gives 1.
    const Case cases[] = {
        {23, 40, 40, {}},
        {23, 40, 39, {{4, 4, 40}}},
        {24, 150, -1, {{4, 2, 99}}},
        {26, -1, -1, {{4, 8, 1}}},
        {27, 150, -1, {{5, 0, 1}}},
        {28, 7, 0, {{4, 0, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function * 1000 + c.parameter);
        g_trapItemEffects.clear();
        explosions.Clear();
        m_services.skills.clear();
        if (c.detect >= 0)
            m_services.skills[35] = c.detect;
        ObjectSemantics after{};
        EXPECT_EQ(Apply(c.function, c.parameter, &after), 1);
        // Poison clouds are explosions of kind 4; the others carry their type.
        for (const TExplosion& explosion : explosions.Explosions()) {
            EXPECT_EQ(explosion.x, 100);
            EXPECT_EQ(explosion.y, 200);
            g_trapItemEffects.push_back(
                {kTrapDamageEffect, explosion.kind == 4 ? kTrapPoison : explosion.damageType, explosion.level});
        }
        EXPECT_EQ(g_trapItemEffects, c.effects);
        // The function is used up even when the user was spared.
        EXPECT_FALSE(HasSemantic(after, kSemFunction));
    }
    // The manager is a local of this test, so the global must not outlive it.
    g_ExplosionManager = nullptr;
}

TEST_F(FunctionTest, SkillBooksTeachSkills)
{
    // The skill is the function number less 49: 50 teaches 1 and 145 teaches 96, while 146 returns
    // 1 and teaches nothing.
    EXPECT_EQ(Apply(50), 1);
    EXPECT_EQ(Apply(145), 1);
    EXPECT_EQ(Apply(146), 1);
    EXPECT_EQ(m_services.improved, (std::vector<int32_t>{1, 96}));
    User().flags = 0;
    EXPECT_EQ(Apply(60), 0);
}

TEST_F(FunctionTest, KitsPoisonsLockPicksBooksAndCreatures)
{
    ScopedGameTexts texts({{469, "no booby"}, {474, "nothing armed"}, {475, "not learnt"}, {476, "wrong skill"},
                           {477, "no picks"}, {471, "no kit 2"}});
    EXPECT_EQ(Apply(11), 1);
    EXPECT_EQ(Apply(14), 0);
    // A skill at level 0 counts as learnt; what stopped the first try was the missing entry.
    m_services.skills[36] = 0;
    EXPECT_EQ(Apply(11), 1);
    EXPECT_EQ(m_services.boobyTraps, (std::vector<std::vector<int32_t>>{{1, kType}}));

    EXPECT_EQ(Apply(17), 0);
    // The armed skill is looked up through its code: 77 stands for code 34 here, which must be
    // learnt before the poison is applied, and code 12 is refused even when learnt.
    m_services.agents[kUser].armedSkill = 77;
    m_services.skillCodes[77] = 34;
    EXPECT_EQ(Apply(17), 0);
    m_services.skills[34] = 20;
    EXPECT_EQ(Apply(17), 0);
    EXPECT_EQ(m_services.poisons, (std::vector<std::vector<int32_t>>{{34, kType}}));
    m_services.skillCodes[77] = 12;
    m_services.skills[12] = 0;
    EXPECT_EQ(Apply(17), 0);

    EXPECT_EQ(Apply(20), 1);
    m_services.skills[39] = 0;
    EXPECT_EQ(Apply(20), 1);
    EXPECT_EQ(m_services.armed, (std::vector<int32_t>{39}));
    // One message for each refusal, in the order of the calls above; the uses that worked said
    // nothing.
    EXPECT_EQ(m_services.said, (std::vector<std::string>{"no booby", "no kit 2", "nothing armed", "not learnt",
                                                         "wrong skill", "no picks"}));

    EXPECT_EQ(Apply(31, 12), 1);
    EXPECT_EQ(m_services.books, (std::vector<int32_t>{12}));
    EXPECT_EQ(Apply(35, 150), 1);
    EXPECT_EQ(m_services.classNames, (std::vector<std::string>{"giant spider"}));
    EXPECT_EQ(m_services.casts, (std::vector<std::vector<int32_t>>{{7, kUser, 1}}));
    EXPECT_EQ(Apply(29), 1);
}

} // namespace
