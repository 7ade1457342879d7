// Hiding in shadows: the hidden bit once the cast lands, the end by daylight
// and the count of hiding party members; light of heaven: the boosts of a
// monster and of a party member, and a second cast that rewrites the first
// one's boosts by their ids; both through a save; and type 12.
#include "SpellRulesFixture.h"

#include "core/SaveStream.h"
#include "core/TimeOfDay.h"
#include "rules/Boost.h"
#include "spellfx/ScriptedMembers.h"
#include "spells/HidingSpells.h"
#include "spells/SpellTypes.h"

#include <cstdio>

namespace {

// Casts hiding, light of heaven and type 12 on test agents and checks, pulse by pulse, the
// caster's flags, boosts and counters. The fixture installs its own timing table, visual manager,
// property lists and clock, which must be in place before the first cast. A test then casts
// through CastOn or a hand-built request, advances the engine with Pulses or RunOut and reads the
// instance's words by byte offset. The save tests write the engine to a file and load it into a
// second one to compare the two.
constexpr int32_t kHidingTestRate = 24;
// Hiding: cast 2, connect 1, execute 20, after 1; light of heaven takes no
// phases of the table.
constexpr const char* kHidingTimings = "39 0 100 2 1 20 1\n55 0 100 5 5 5 5\n12 0 100 1 1 1 1\n";

class HidingSpellsTest : public SpellRulesFixture {
protected:
    // The base fixture is already built here, so these steps replace what it set up. The text
    // table is written and the compiled one removed before the new manager is made; otherwise the
    // manager could take its timings from the old magic.cmp.
    HidingSpellsTest()
    {
        WriteTextFile("dat/magic.dat", kHidingTimings);
        // The fixture's manager compiled its own table.
        std::filesystem::remove("dat/magic.cmp");
        m_visuals = std::make_unique<CMagicVisualManager>();
        g_MagicVisualManager = m_visuals.get();
        ForgetSpellTables();
        g_PropertyLists.Reset();
        {
            // The values of a list go by cast level: level 30 takes the second, 3 and 20 percent,
            // and level 90 the last, 6 and 50 percent. The block ends the writer's life before the
            // file is loaded.
            CPropertyListWriter writer("props.dat");
            writer.List("LightOfHeavenDuration", {2, 3, 4, 5, 6});
            writer.List("LightOfHeavenBoost", {10, 20, 30, 40, 50});
            EXPECT_TRUE(writer.Close());
        }
        g_PropertyLists.Load("props.dat");
        m_previousTime = g_TimeOfDay;
        m_time.m_hour = 22;
        g_TimeOfDay = &m_time;
    }
    // Spells go first because they hold pointers to visuals, then the visuals. The clock is put
    // back last: m_time dies with this object, and the global must not be left pointing at it.
    ~HidingSpellsTest() override
    {
        m_engine.ReleaseAll();
        m_visuals->ClearAll();
        g_TimeOfDay = m_previousTime;
    }
    // A monster with base resistances 10, 20, 30, 40, offense 50 and
    // defense 60; a party member with character statistics and attributes
    // 10, 20, 30 and maximum stamina 40 besides.
    CNpc& AddLit(bool party)
    {
        CNpc& npc = AddNpc(50, 50, party);
        if (party) {
            auto character = std::make_unique<CCharacterStatistics>();
            character->BaseStrength = 10;
            character->BaseDexterity = 20;
            character->BaseIntelligence = 30;
            character->BaseMaxStamina = 40;
            npc.m_statistics = std::move(character);
        }
        // Taken only after the replacement above. A reference bound earlier would refer to the
        // destroyed statistics of a party member.
        CStatistics& statistics = *npc.m_statistics;
        statistics.BaseResistanceToLightning = 10;
        statistics.BaseResistanceToPoison = 20;
        statistics.BaseResistanceToFire = 30;
        statistics.BaseResistanceToSpirit = 40;
        statistics.BaseOffense = 50;
        statistics.BaseDefense = 60;
        return npc;
    }
    // Returns the first entry of the type within the live part of the list, or null. The pointer
    // leads into the list itself, so fetch it again after pulses that may change the boosts.
    const CBoost* FindBoost(const CStatistics& statistics, int32_t type) const
    {
        for (int32_t i = 0; i < statistics.BoostlistSize; ++i)
            if (statistics.Boosts()[i].type == type)
                return &statistics.Boosts()[i];
        return nullptr;
    }
    int32_t LiveBoosts(const CStatistics& statistics) const { return statistics.BoostlistSize; }
    // Passes the engine's state through a real file. The first fclose flushes the buffered bytes,
    // so the reopened file is complete; the fgetc after Load must hit the end, which catches a
    // Load that reads fewer bytes than Save wrote.
    void SaveAndLoad(CMagicSemantic& into)
    {
        FILE* file = std::fopen("pool.bin", "wb");
        TSaveStream out;
        out.SetFile(file);
        m_engine.Save(out);
        std::fclose(file);
        file = std::fopen("pool.bin", "rb");
        TSaveStream in;
        in.SetFile(file);
        into.Load(in);
        EXPECT_EQ(std::fgetc(file), EOF) << "the whole block is read";
        std::fclose(file);
    }

    CTimeOfDay m_time;
    CTimeOfDay* m_previousTime = nullptr;
};

TEST_F(HidingSpellsTest, TheCasterHidesOnceTheCastLandsAndComesOutWhenItsLifeRunsOut)
{
    CNpc& thief = AddNpc(50, 50, true);
    // Far into the covered half of the map: no daylight there.
    thief.Y = 0x9000;
    CSpellInstance* hiding = CastOn(kHidingType, thief, thief);
    ASSERT_NE(hiding, nullptr);
    // The life is the sum of the four phases, 2 + 1 + 20 + 1 = 24, and the delay is cast plus
    // connect, 2 + 1 = 3. The bit is therefore due on the third pulse and not on the second.
    EXPECT_EQ(hiding->At(kSpellLifeByte), 24);
    EXPECT_EQ(hiding->At(kSpellDelayByte), 3);
    Pulses(2);
    EXPECT_FALSE(thief.ExtraFlags & XF_InShadows) << "not before the delay ran out";
    EXPECT_EQ(m_engine.specialEffectCount, 1) << "a party member hiding";
    ASSERT_NE(hiding->visual, nullptr);
    EXPECT_STREQ(hiding->visual->GetClassName(), "CMagicShadows");
    Pulses(1);
    EXPECT_TRUE(thief.ExtraFlags & XF_InShadows);
    RunOut(*hiding);
    EXPECT_FALSE(thief.ExtraFlags & XF_InShadows);
    EXPECT_EQ(m_engine.specialEffectCount, 0);
    EXPECT_EQ(m_engine.ActiveCount(), 0);
}

TEST_F(HidingSpellsTest, DaylightOutdoorsEndsTheHidingFromEightToNineteenOnly)
{
    // Without a world there is no tile under the caster: outdoors.
    struct TCase {
        // The hours 7 and 8, and 19 and 20, pin both borders of the daylight: 8 and 19 still end
        // the spell, 7 and 20 do not. The last case keeps noon but moves the caster to 0x8000,
        // where the hour does not matter.
        int32_t hour;
        int32_t mapY;
        bool ends;
    } const cases[] = {
        {7, 100, false}, {8, 100, true}, {12, 100, true}, {19, 100, true}, {20, 100, false}, {12, 0x8000, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << " h, y " << c.mapY);
        m_time.m_hour = c.hour;
        CNpc& thief = AddNpc(50, 50, false);
        thief.Y = c.mapY;
        CSpellInstance* hiding = CastOn(kHidingType, thief, thief);
        ASSERT_NE(hiding, nullptr);
        // Five pulses go past the delay of 3, so a hiding that the daylight spares has had time to
        // set its bit.
        Pulses(5);
        EXPECT_EQ(hiding->At(kSpellLifeByte) == 0, c.ends);
        EXPECT_EQ((thief.ExtraFlags & XF_InShadows) != 0, !c.ends) << "the hidden bit only once the cast landed";
        m_engine.ReleaseAll();
        m_visuals->ClearAll();
    }
}

TEST_F(HidingSpellsTest, ACancelAfterTheDaylightEndedItTakesTheCountBackOnce)
{
    CNpc& thief = AddNpc(50, 50, true);
    CNpc& other = AddNpc(50, 50, true);
    thief.Y = other.Y = 0x9000;
    CSpellInstance* first = CastOn(kHidingType, thief, thief);
    CSpellInstance* second = CastOn(kHidingType, other, other);
    ASSERT_TRUE(first && second);
    Pulses(4);
    EXPECT_EQ(m_engine.specialEffectCount, 2);
    // The thief steps into the daylight and is cancelled again before its
    // visual has run out.
    m_time.m_hour = 12;
    thief.Y = 100;
    other.Y = 0x9000;
    Pulses(1);
    // Life is 0 while the instance is still active. The test needs this window, in which the
    // daylight has ended the spell but a cancel can still reach it.
    EXPECT_EQ(first->At(kSpellLifeByte), 0);
    ASSERT_TRUE(first->active);
    m_engine.EndSpellsOnTarget(thief.Index);
    // The count must go from 2 to 1 over the daylight and the cancel together. Were both to
    // subtract, it would read 0 here although the other member still hides.
    EXPECT_EQ(m_engine.specialEffectCount, 1) << "the other one still hides";
    EXPECT_TRUE(other.ExtraFlags & XF_InShadows);
    RunOut(*first);
    EXPECT_EQ(m_engine.specialEffectCount, 1);
}

TEST_F(HidingSpellsTest, AHidingComesBackFromASaveWithItsVisualAndItsCount)
{
    CNpc& thief = AddNpc(50, 50, true);
    thief.Y = 0x9000;
    CSpellRequest request(68);
    request.Type() = kHidingType;
    request.SourceId() = request.TargetId() = thief.Index;
    request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
    CSpellInstance* hiding = m_engine.CastSpell(request);
    ASSERT_NE(hiding, nullptr);
    Pulses(5);
    const int32_t frame = hiding->visual->frameCounter;
    const int32_t life = hiding->At(kSpellLifeByte);
    CMagicSemantic loaded;
    SaveAndLoad(loaded);
    const CSpellInstance& back = loaded.Instance(0);
    ASSERT_TRUE(back.active);
    // The loaded words are read straight from the request, indexed by byte offset divided by 4,
    // and compared with values noted before the save.
    EXPECT_EQ(back.request.words[kSpellLifeByte / 4], life);
    ASSERT_NE(back.visual, nullptr);
    EXPECT_STREQ(back.visual->GetClassName(), "CMagicShadows");
    EXPECT_EQ(back.visual->frameCounter, frame);
    EXPECT_EQ(loaded.specialEffectCount, 1);
    // The loaded hiding still knows it was counted.
    loaded.EndSpellsOnTarget(thief.Index);
    EXPECT_EQ(loaded.specialEffectCount, 0);
    loaded.ReleaseAll();
    hiding->visual = nullptr;
}

TEST_F(HidingSpellsTest, LightOfHeavenBoostsAMonsterAndAPartyMemberByTheirBaseValues)
{
    struct TCase {
        bool party;
        // Boost type and its value at 20 percent.
        std::vector<std::pair<int32_t, int32_t>> boosts;
    } const cases[] = {
        {false,
         {{kBoostResistanceToLightning, 2},
          {kBoostResistanceToPoison, 4},
          {kBoostResistanceToFire, 6},
          {kBoostResistanceToSpirit, 8},
          {kBoostOffense, 10},
          {kBoostDefense, 12}}},
        {true,
         {{kBoostResistanceToLightning, 2},
          {kBoostResistanceToPoison, 4},
          {kBoostResistanceToFire, 6},
          {kBoostResistanceToSpirit, 8},
          {kBoostStrength, 2},
          {kBoostDexterity, 4},
          {kBoostMaxStamina, 8},
          {kBoostIntelligence, 6}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.party ? "party member" : "monster");
        CNpc& caster = AddLit(c.party);
        CSpellInstance* light = CastOn(kLightOfHeavenType, caster, caster, 30);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->totalFrames, 8);
        Pulses(1);
        // The light starts with its 8 frames on top of 3 * 24 = 72, so one pulse leaves 79. After
        // the other seven, 72 remain, and the boosts hold 73, one more.
        EXPECT_EQ(light->At(kSpellLifeByte), 3 * kHidingTestRate + 7);
        Pulses(7);
        const CStatistics& statistics = *caster.m_statistics;
        ASSERT_EQ(LiveBoosts(statistics), int32_t(c.boosts.size()));
        for (size_t i = 0; i < c.boosts.size(); ++i) {
            const CBoost* boost = FindBoost(statistics, c.boosts[i].first);
            ASSERT_NE(boost, nullptr) << c.boosts[i].first;
            EXPECT_EQ(boost->value, c.boosts[i].second) << c.boosts[i].first;
            EXPECT_EQ(boost->duration, 3 * kHidingTestRate + 1) << "what is left of the light";
            EXPECT_EQ(boost->id, light->At(kLightFirstBoostByte + 4 * int32_t(i)));
        }
        if (c.party) {
            EXPECT_EQ(FindBoost(statistics, kBoostOffense), nullptr);
            EXPECT_EQ(FindBoost(statistics, kBoostDefense), nullptr);
        }
        RunOut(*light);
    }
}

TEST_F(HidingSpellsTest, LightOfHeavenTakesItsPercentageOfAnyWordHeld)
{
    ForgetSpellTables();
    g_PropertyLists.Reset();
    {
        CPropertyListWriter writer("limits.dat");
        writer.List("LightOfHeavenDuration", {2, 3, 4, 5, 6});
        writer.List("LightOfHeavenBoost", {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX});
        ASSERT_TRUE(writer.Close());
    }
    g_PropertyLists.Load("limits.dat");
    CNpc& caster = AddLit(false);
    CStatistics& statistics = *caster.m_statistics;
    statistics.BaseResistanceToFire = INT32_MIN;
    statistics.BaseDefense = INT32_MAX;
    statistics.BaseResistanceToSpirit = -1;
    CSpellInstance* light = CastOn(kLightOfHeavenType, caster, caster, 30);
    ASSERT_NE(light, nullptr);
    Pulses(8);
    // Base values 10, 20, INT32_MIN, -1, 50 and INT32_MAX.
    const std::pair<int32_t, int32_t> expected[] = {
        {kBoostResistanceToLightning, 214748364}, {kBoostResistanceToPoison, 429496729},
        {kBoostResistanceToFire, INT32_MIN},      {kBoostResistanceToSpirit, -21474836},
        {kBoostOffense, 1073741823},              {kBoostDefense, INT32_MAX}};
    // The product is worked out wider than 32 bits, cut toward zero and then held to the range. At
    // 2147483647 percent, 10 gives 214748364.7 and so 214748364, -1 gives -21474836, and the two
    // extreme bases stay at their ends.
    for (const auto& [type, value] : expected) {
        const CBoost* boost = FindBoost(statistics, type);
        ASSERT_NE(boost, nullptr) << type;
        EXPECT_EQ(boost->value, value) << type;
    }
    RunOut(*light);
}

TEST_F(HidingSpellsTest, ASecondLightRewritesTheFirstOnesBoostsAndDurationInsteadOfStacking)
{
    CNpc& caster = AddLit(false);
    CSpellInstance* first = CastOn(kLightOfHeavenType, caster, caster, 10);
    ASSERT_NE(first, nullptr);
    Pulses(20);
    const CStatistics& statistics = *caster.m_statistics;
    ASSERT_EQ(LiveBoosts(statistics), 6);
    int32_t ids[kLightBoosts];
    for (int32_t i = 0; i < kLightBoosts; ++i)
        ids[i] = first->At(kLightFirstBoostByte + 4 * i);

    CSpellInstance* second = CastOn(kLightOfHeavenType, caster, caster, 90);
    ASSERT_NE(second, nullptr);
    // The new instance is marked as a refresh and carries the first one's ids, which lets it
    // rewrite the same six entries instead of adding its own.
    EXPECT_EQ(second->At(kLightRefreshByte), 1);
    for (int32_t i = 0; i < kLightBoosts; ++i)
        EXPECT_EQ(second->At(kLightFirstBoostByte + 4 * i), ids[i]) << i;
    EXPECT_EQ(first->At(kSpellLifeByte), 6 * kHidingTestRate) << "the first light lasts the new duration from now";
    EXPECT_EQ(first->execute, 6 * kHidingTestRate);
    const int32_t pulses = RunOut(*second);
    EXPECT_EQ(pulses, 9) << "the refresh lives its 8 pulses";
    EXPECT_EQ(LiveBoosts(statistics), 6) << "one set of boosts";
    const CBoost* offense = FindBoost(statistics, kBoostOffense);
    ASSERT_NE(offense, nullptr);
    // Offense is the fifth boost of a monster, hence ids[4]. Its value is 50 percent of the base
    // 50, that is 25.
    EXPECT_EQ(offense->id, ids[4]);
    EXPECT_EQ(offense->value, 25) << "the second cast's percentage";
    EXPECT_EQ(offense->duration, 6 * kHidingTestRate);
    // A third cast finds the first light again, not the refresh.
    CSpellInstance* third = CastOn(kLightOfHeavenType, caster, caster, 10);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->At(kLightFirstBoostByte), ids[0]);
    RunOut(*third);
    RunOut(*first);
    EXPECT_EQ(m_engine.ActiveCount(), 0);
}

TEST_F(HidingSpellsTest, ALightCastWithAShortRequestKeepsItsBoostIdsThroughASave)
{
    CNpc& caster = AddLit(false);
    CSpellRequest request(68);
    request.Type() = kLightOfHeavenType;
    request.SourceId() = request.TargetId() = caster.Index;
    request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
    CSpellInstance* light = m_engine.CastSpell(request);
    ASSERT_NE(light, nullptr);
    Pulses(9);
    // The sixth id must be nonzero before the save; otherwise the comparison below could pass on
    // an id that was never written.
    ASSERT_NE(light->At(kLightFirstBoostByte + 20), 0);
    CMagicSemantic loaded;
    SaveAndLoad(loaded);
    const CSpellInstance& back = loaded.Instance(0);
    ASSERT_TRUE(back.active);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(back.request.words[kLightFirstBoostByte / 4 + i], light->At(kLightFirstBoostByte + 4 * i)) << i;
    EXPECT_EQ(back.request.words[kSpellLifeByte / 4], light->At(kSpellLifeByte));
    loaded.ReleaseAll();
}

TEST_F(HidingSpellsTest, TypeTwelveLetsItsCasterGoAndEnds)
{
    CNpc& caster = AddNpc(50, 50, false);
    CSpellInstance* instance = CastOn(12, caster, caster);
    ASSERT_NE(instance, nullptr);
    EXPECT_STREQ(SpellTypeRules(12)->name, "type 12");
    // The row for this type gives 1 to each of its four phases, yet the spell is over in two
    // pulses and does not live through their sum of 4.
    EXPECT_EQ(RunOut(*instance), 2);
}

} // namespace
