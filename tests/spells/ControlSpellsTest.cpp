#include "SummonControlFixture.h"

#include "agents/AgentEffect.h"
#include "agents/AgentFight.h"
#include "agents/Visualizer.h"
#include "spellfx/MagicVisual.h"
#include "spells/ControlSpells.h"
#include "effects/BoltEffect.h"
#include "spells/WeaponProcSpells.h"

#include "support/EffectLists.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// What Timestop asked of the view and the weather.
std::vector<int32_t> s_timestopShakes;
std::vector<int32_t> s_timestopEmitters;

class ControlSpellsTest : public SummonControlFixture {
protected:
    ControlSpellsTest()
    {
        m_wolf = AddCreatureClass("Wolf");
        m_caster = &AddMonster(m_wolf, m_good);
    }
    CNpc& Victim(int32_t resistance = 0) { return AddMonster(m_wolf, m_evil, resistance); }
    CSpellInstance* Cast(int32_t type, const CAgent& target, int32_t bytes = 88)
    {
        return CastOn(type, *m_caster, target, 10, bytes);
    }
    // Saves and loads the pool when asked, then runs the instance out.
    void FinishMaybeReloaded(int32_t index, bool reload)
    {
        if (reload)
            SaveAndLoadPool();
        CSpellInstance& running = m_engine.Instance(index);
        ASSERT_TRUE(running.active);
        RunOut(running);
        EXPECT_FALSE(running.active);
    }

    // A victim with a visualizer that takes overlays.
    CNpc& ShownVictim()
    {
        CNpc& victim = Victim();
        victim.m_visualizer = std::make_unique<CVisualizer>();
        victim.m_visualizer->agent = &victim;
        victim.m_visualizer->image = 0;
        return victim;
    }
    static int32_t Overlays(const CNpc& npc, int32_t key)
    {
        int32_t count = 0;
        for (const CAgentEffect* e = npc.m_visualizer->effects; e; e = e->next)
            count += e->kind == kEffectSpell && e->key == key ? 1 : 0;
        return count;
    }

    int32_t m_wolf = -1;
    CNpc* m_caster = nullptr;
};

// Curse, Blind, Charm and Magicattractor mark their target with an overlay
// of their own key once they land, and End takes it off, also after a load.
TEST_F(ControlSpellsTest, EachMarkOfAControlSpellGoesAtItsEndAlsoAfterALoad)
{
    const struct {
        int32_t type, bytes, key;
    } cases[] = {
        {kSpellCurse, 68, kCurseOverlayKey},
        {kSpellBlind, 68, kBlindOverlayKey},
        {kSpellCharm, 72, kCharmOverlayKey},
        {kSpellAttractor, 84, kAttractorOverlayKey},
    };
    for (const auto& c : cases)
        for (const bool reload : {false, true}) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << (reload ? ", saved and loaded" : ""));
            CNpc& victim = ShownVictim();
            CSpellInstance* spell = Cast(c.type, victim, c.bytes);
            ASSERT_NE(spell, nullptr);
            const int32_t index = m_engine.IndexOf(*spell);
            Pulses(1);
            Pulses(spell->At(kSpellDelayByte));
            EXPECT_EQ(Overlays(victim, c.key), 1);
            FinishMaybeReloaded(index, reload);
            EXPECT_EQ(Overlays(victim, c.key), 0);
        }
}

// Magicattractor slows its target once the approach is over, and End gives
// back the speed fitting how the target moves then.
TEST_F(ControlSpellsTest, MagicattractorSlowsAndRestoresTheSpeedForTheWayItMovesAtEnd)
{
    const struct {
        const char* name;
        bool runningAtBegin, runningAtEnd, reload;
        int32_t slowed, restored;
    } cases[] = {
        {"walks throughout", false, false, false, 8, 16},
        {"runs throughout", true, true, false, 4, 16},
        {"stops running", true, false, false, 4, 8},
        {"starts running", false, true, false, 8, 32},
        {"runs, saved and loaded", true, false, true, 4, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CNpc& victim = Victim();
        victim.Walkspeed = 16;
        victim.ClassValues.FightSpeed = 12;
        if (c.runningAtBegin)
            victim.StateFlags |= SF_Running;
        CSpellInstance* slow = Cast(kSpellAttractor, victim, 84);
        ASSERT_NE(slow, nullptr);
        EXPECT_EQ(Cast(kSpellAttractor, victim, 84), nullptr) << "one at a time";
        const int32_t index = m_engine.IndexOf(*slow);
        Pulses(1);
        Pulses(slow->At(kSpellDelayByte));
        EXPECT_EQ(victim.Walkspeed, c.slowed);
        EXPECT_EQ(victim.ClassValues.FightSpeed, 24);
        if (c.runningAtEnd)
            victim.StateFlags |= SF_Running;
        else
            victim.StateFlags &= ~SF_Running;
        FinishMaybeReloaded(index, c.reload);
        EXPECT_EQ(victim.Walkspeed, c.restored);
        EXPECT_EQ(victim.ClassValues.FightSpeed, 12);
    }
}

// Curse with CurseOffenseLost 20 on Offense 50 adds an Offense boost of
// -10, lasting the curse's remaining life; the lock comes at Begin.
TEST_F(ControlSpellsTest, CurseLowersOffenseAndDefenseByItsPercentages)
{
    CNpc& victim = Victim();
    CStatistics& s = *victim.m_statistics;
    CSpellInstance* curse = Cast(kSpellCurse, victim);
    ASSERT_NE(curse, nullptr);
    Pulses(1);
    EXPECT_GT(victim.Locked, 0);
    s.Offense = 50;
    s.Defense = 30;
    Pulses(curse->At(kSpellDelayByte));
    std::vector<std::pair<int32_t, int32_t>> boosts;
    for (int32_t i = 0; i < s.BoostCapacity(); ++i)
        if (s.Boosts()[i].type != 0 || s.Boosts()[i].value != 0)
            boosts.emplace_back(s.Boosts()[i].type, s.Boosts()[i].value);
    EXPECT_NE(std::find(boosts.begin(), boosts.end(), std::make_pair(2, -10)), boosts.end());
    EXPECT_NE(std::find(boosts.begin(), boosts.end(), std::make_pair(3, -15)), boosts.end());
    RunOut(*curse);
    EXPECT_FALSE(curse->active);
}

// Curse and Blind take their percentages in 64 bits; what they take is held
// within the int32 range.
TEST_F(ControlSpellsTest, CurseAndBlindTakeTheirPercentagesOfAnyWordHeld)
{
    ForgetSpellTables();
    g_PropertyLists.Reset();
    {
        CPropertyListWriter writer("limits.dat");
        writer.List("CurseOffenseLost", {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX});
        writer.List("CurseDefenseLost", {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN});
        writer.List("CurseResistanceLost", {100, 100, 100, 100, 100});
        writer.List("CurseDuration", {2, 2, 2, 2, 2});
        writer.List("BlindSightLost", {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX});
        writer.List("BlindDuration", {2, 2, 2, 2, 2});
        ASSERT_TRUE(writer.Close());
    }
    g_PropertyLists.Load("limits.dat");
    auto boostsOf = [](const CStatistics& s) {
        std::vector<std::pair<int32_t, int32_t>> boosts;
        for (int32_t i = 0; i < s.BoostCapacity(); ++i)
            if (s.Boosts()[i].type != 0 || s.Boosts()[i].value != 0)
                boosts.emplace_back(s.Boosts()[i].type, s.Boosts()[i].value);
        std::sort(boosts.begin(), boosts.end());
        return boosts;
    };

    CNpc& cursed = Victim();
    CStatistics& s = *cursed.m_statistics;
    CSpellInstance* curse = Cast(kSpellCurse, cursed);
    ASSERT_NE(curse, nullptr);
    Pulses(1);
    s.Offense = 50;
    s.Defense = 30;
    s.ResistanceToFire = INT32_MIN;
    s.ResistanceToPoison = INT32_MAX;
    s.ResistanceToLightning = -7;
    s.ResistanceToSpirit = 0;
    Pulses(curse->At(kSpellDelayByte));
    const std::vector<std::pair<int32_t, int32_t>> cursedBoosts = {
        {2, -1073741823}, {3, 644245094}, {6, 7}, {7, -INT32_MAX}, {8, INT32_MAX}, {9, 0}};
    EXPECT_EQ(boostsOf(s), cursedBoosts);
    RunOut(*curse);

    CNpc& blinded = Victim();
    CSpellInstance* blind = Cast(kSpellBlind, blinded);
    ASSERT_NE(blind, nullptr);
    Pulses(1);
    blinded.m_statistics->Sight = 40;
    Pulses(blind->At(kSpellDelayByte));
    const std::vector<std::pair<int32_t, int32_t>> blindedBoosts = {{4, -858993458}};
    EXPECT_EQ(boostsOf(*blinded.m_statistics), blindedBoosts);
    RunOut(*blind);
}

// Blind takes half the sight and stops the target's fight; End clears the
// agent flag it leaves.
TEST_F(ControlSpellsTest, BlindTakesSightStopsTheFightAndEndClearsItsFlag)
{
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "saved and loaded" : "straight");
        CNpc& victim = Victim();
        victim.m_fight = std::make_unique<CAgentFight>();
        victim.m_fight->Init(victim, m_caster->Index, 0);
        CSpellInstance* blind = Cast(kSpellBlind, victim);
        ASSERT_NE(blind, nullptr);
        const int32_t index = m_engine.IndexOf(*blind);
        Pulses(1);
        victim.m_statistics->Sight = 40;
        Pulses(blind->At(kSpellDelayByte));
        EXPECT_EQ(victim.m_fight, nullptr) << "the fight stopped";
        bool found = false;
        for (int32_t i = 0; i < victim.m_statistics->BoostCapacity(); ++i)
            found |= victim.m_statistics->Boosts()[i].type == 4 && victim.m_statistics->Boosts()[i].value == -20;
        EXPECT_TRUE(found) << "a sight boost of -20";
        victim.StateFlags |= kBlindAgentFlag;
        FinishMaybeReloaded(index, reload);
        EXPECT_FALSE(victim.StateFlags & kBlindAgentFlag);
    }
}

// A charm turns the target to the caster's side and back at End, by the
// alignment's id kept in the request and its name in a save; every charm
// makes the next one harder.
TEST_F(ControlSpellsTest, CharmTurnsTheTargetAndGivesItsAlignmentBackAtEnd)
{
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "saved and loaded" : "straight");
        CNpc& victim = Victim(20);
        CSpellInstance* charm = Cast(kSpellCharm, victim, 72);
        ASSERT_NE(charm, nullptr);
        const int32_t index = m_engine.IndexOf(*charm);
        Pulses(1);
        EXPECT_EQ(charm->At(kCharmOldAlignmentByte), m_evil);
        EXPECT_EQ(charm->At(kControlFailedByte), 0);
        Pulses(charm->At(kSpellDelayByte));
        EXPECT_EQ(victim.m_alignment, m_good);
        EXPECT_EQ(victim.m_statistics->BaseResistanceToSpirit, 30);
        if (reload) {
            SaveAndLoadPool();
            EXPECT_EQ(m_engine.Instance(index).At(kCharmOldAlignmentByte), m_evil) << "found again by name";
        }
        FinishMaybeReloaded(index, false);
        EXPECT_EQ(victim.m_alignment, m_evil);
    }
}

// A charm of a target whose resistance equals CharmResistance fails and
// changes nothing.
TEST_F(ControlSpellsTest, ACharmAtTheResistanceFailsAndChangesNothing)
{
    CNpc& victim = Victim(40);
    CSpellInstance* charm = Cast(kSpellCharm, victim, 72);
    ASSERT_NE(charm, nullptr);
    Pulses(1);
    EXPECT_EQ(charm->At(kControlFailedByte), 1);
    RunOut(*charm);
    EXPECT_FALSE(charm->active);
    EXPECT_EQ(victim.m_alignment, m_evil);
    EXPECT_EQ(victim.m_statistics->BaseResistanceToSpirit, 40);
}

// The cage turns by 0.1 a pulse, its angle a float of its own that a save
// keeps; a permanent cage never ends by itself but ends when its target
// dies; a cage on a target held in ice fails.
TEST_F(ControlSpellsTest, CageTurnsSurvivesASaveAndAPermanentOneEndsOnlyWithItsTarget)
{
    CNpc& victim = Victim();
    CSpellRequest request(76);
    request.Type() = kSpellCage;
    request.SourceId() = m_caster->Index;
    request.TargetId() = victim.Index;
    request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
    request.words[kCagePermanentByte / 4] = 1;
    CSpellInstance* cage = m_engine.CastSpell(request);
    ASSERT_NE(cage, nullptr);
    const int32_t index = m_engine.IndexOf(*cage);
    CAnimEffectList::Clear();
    // Sixteen pulses of approach, the last seven of them already turning.
    Pulses(14);
    EXPECT_NEAR(CageAngle(*cage), 0.5f, 1e-4f);
    EXPECT_FALSE(LiveBolts().empty()) << "the approach draws its bolts";
    CAnimEffectList::Clear();
    SaveAndLoadPool();
    CSpellInstance& loaded = m_engine.Instance(index);
    ASSERT_TRUE(loaded.active);
    EXPECT_NEAR(CageAngle(loaded), 0.5f, 1e-4f);
    Pulses(400);
    EXPECT_TRUE(loaded.active) << "a permanent cage goes on";
    victim.StateFlags |= SF_Dying;
    Pulses(2);
    EXPECT_FALSE(loaded.active);

    CNpc& frozen = Victim();
    frozen.ExtraFlags |= XF_Frozen;
    CSpellInstance* failed = Cast(kSpellCage, frozen, 76);
    ASSERT_NE(failed, nullptr);
    Pulses(1);
    EXPECT_EQ(failed->At(kControlFailedByte), 1);
    EXPECT_EQ(frozen.Locked, 0);
    EXPECT_EQ(RunOut(*failed), 30);
}

// A damaged save whose cage angle is no number turns from 0 again; its bars
// stand around the target.
TEST_F(ControlSpellsTest, ACageLoadedWithAnAngleThatIsNoNumberTurnsFromZero)
{
    for (const float damaged : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        CNpc& victim = Victim();
        CSpellInstance* cage = Cast(kSpellCage, victim, 76);
        ASSERT_NE(cage, nullptr);
        const int32_t index = m_engine.IndexOf(*cage);
        Pulses(10);
        SetCageAngle(*cage, damaged);
        SaveAndLoadPool();
        CSpellInstance& loaded = m_engine.Instance(index);
        ASSERT_TRUE(loaded.active);
        EXPECT_EQ(CageAngle(loaded), 0.0f);
        CAnimEffectList::Clear();
        Pulses(1);
        ASSERT_FALSE(LiveBolts().empty());
        int32_t x = loaded.targets[0].x, y = loaded.targets[0].y, z = loaded.targets[0].z;
        WorldToMap(x, y, z);
        for (const CBoltEffect* bolt : LiveBolts())
            EXPECT_LE(std::abs(bolt->m_from[0] - x), 200) << "a bar beside the target";
        m_engine.ReleaseAll();
    }
}

// The ice block holds its target until End, once at a time, and comes back
// from a save with its visual.
TEST_F(ControlSpellsTest, TheIceBlockHoldsItsTargetUntilEndAlsoAfterALoad)
{
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "saved and loaded" : "straight");
        CNpc& victim = Victim();
        CSpellInstance* ice = Cast(kSpellIceBlock, victim, 64);
        ASSERT_NE(ice, nullptr);
        EXPECT_EQ(Cast(kSpellIceBlock, victim, 64), nullptr) << "one at a time";
        const int32_t index = m_engine.IndexOf(*ice);
        Pulses(3);
        EXPECT_TRUE(victim.ExtraFlags & XF_Frozen);
        if (reload) {
            SaveAndLoadPool();
            ASSERT_NE(m_engine.Instance(index).visual, nullptr);
            EXPECT_STREQ(m_engine.Instance(index).visual->GetClassName(), "CSimpleIceMagic");
        }
        FinishMaybeReloaded(index, false);
        EXPECT_FALSE(victim.ExtraFlags & XF_Frozen);
    }
}

// Timestop shakes the view and starts the storm, slows every hostile
// promoted agent once through Magicattractor, and undoes the shake and the
// storm at End; the slowed agents get their speed back when their own
// spells end, after a load too.
TEST_F(ControlSpellsTest, TimestopSlowsEveryHostileOnceAndUndoesItsWorldChangesAtEnd)
{
    std::vector<int32_t>& shakes = s_timestopShakes;
    std::vector<int32_t>& emitterCalls = s_timestopEmitters;
    shakes.clear();
    emitterCalls.clear();
    g_WeaponProcHooks.shakeView = [](int32_t amplitude) { s_timestopShakes.push_back(amplitude); };
    g_ControlSpellWorldHooks.emitterRunning = [](int32_t) { return false; };
    g_ControlSpellWorldHooks.startEmitter = [](int32_t emitter, int32_t, int32_t) {
        s_timestopEmitters.push_back(emitter);
    };
    g_ControlSpellWorldHooks.stopEmitter = [](int32_t emitter) { s_timestopEmitters.push_back(-emitter); };
    CNpc& foe = Victim();
    foe.Walkspeed = 16;
    CNpc& dead = Victim();
    dead.StateFlags |= SF_Dead;
    CNpc& friendly = AddMonster(m_wolf, m_good);
    friendly.Walkspeed = 16;
    CSpellRequest request(72);
    request.Type() = kSpellTimestop;
    request.SourceId() = m_caster->Index;
    request.TargetId() = -1;
    request.Flags() = kSpellSourceAgent | kSpellTargetNone;
    CSpellInstance* timestop = m_engine.CastSpell(request);
    ASSERT_NE(timestop, nullptr);
    Pulses(1 + 8);
    EXPECT_EQ(shakes, std::vector<int32_t>{8});
    EXPECT_EQ(emitterCalls, std::vector<int32_t>{kTimestopEmitter});
    const int32_t slow = m_engine.FindSpellOnTarget(foe.Index, kSpellAttractor, 0);
    ASSERT_GE(slow, 0);
    EXPECT_EQ(m_engine.FindSpellOnTarget(foe.Index, kSpellAttractor, slow + 1), -1) << "once";
    EXPECT_EQ(m_engine.FindSpellOnTarget(dead.Index, kSpellAttractor, 0), -1);
    EXPECT_EQ(m_engine.FindSpellOnTarget(friendly.Index, kSpellAttractor, 0), -1);
    for (int32_t i = 0; i < 100 && foe.Walkspeed == 16; ++i)
        Pulses(1);
    EXPECT_EQ(foe.Walkspeed, 8);
    EXPECT_EQ(friendly.Walkspeed, 16);
    // Timestop does not survive a save; the slowing does and ends.
    SaveAndLoadPool();
    EXPECT_EQ(m_engine.FindSpellOnTarget(foe.Index, kSpellAttractor, 0), slow);
    for (int32_t i = 0; i < 400 && m_engine.ActiveCount() > 0; ++i)
        Pulses(1);
    EXPECT_EQ(foe.Walkspeed, 16);

    // Run to its End without a load: the shake and the storm go.
    shakes.clear();
    emitterCalls.clear();
    CSpellInstance* again = m_engine.CastSpell(request);
    ASSERT_NE(again, nullptr);
    RunOut(*again);
    EXPECT_EQ(shakes.back(), 0);
    EXPECT_EQ(emitterCalls.back(), -kTimestopEmitter);
    for (int32_t i = 0; i < 400 && m_engine.ActiveCount() > 0; ++i)
        Pulses(1);
    EXPECT_EQ(foe.Walkspeed, 16);
}

} // namespace
