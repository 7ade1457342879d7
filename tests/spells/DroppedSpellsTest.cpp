// The spells a save does not keep: what they set outside their slot (flags
// on agents, the leader's look, the armed actions) is not carried by the
// save, and a load or a new game starts with nothing armed.
#include "SummonControlFixture.h"

#include "spells/SummonSpells.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Casts spells on the fixture's agents, pulses the engine until their marks show, and checks what
// a save would carry of them. Engine-wide state, such as the look counter and the armed levels, is
// checked after the pool has gone through a save and a load. Flags on agents are checked inside
// the lifetime of a TDroppedSpellMarks object, which lifts them when constructed and puts them
// back when destroyed. Pulses must therefore run outside that lifetime, and tests that loop over
// several cases release the pool or run their spells out in between.
constexpr int32_t kDroppedLightning = 1;
constexpr int32_t kDroppedHealing = 4;
constexpr int32_t kDroppedPanic = 6;
constexpr int32_t kDroppedTelekinesis = 8;
constexpr int32_t kKeptVanish = 11;
constexpr int32_t kDroppedMeteor = 16;

class DroppedSpellsTest : public SummonControlFixture {
protected:
    // Only the wolf's index is kept, since the tests place wolves themselves; the other three
    // classes are there for the summons.
    DroppedSpellsTest()
    {
        m_wolf = AddCreatureClass("Wolf");
        AddCreatureClass(kRatClass);
        AddCreatureClass(kSkeletonClass);
        AddCreatureClass(kDemonClass);
    }
    // The agent's flag words now: extra flags, state flags.
    static std::pair<uint32_t, uint32_t> Flags(const CAgent& agent) { return {agent.ExtraFlags, agent.StateFlags}; }

    int32_t m_wolf = -1;
};

// The count goes from 0 to 1 by the spell and to 2 by hand, standing for an effect that is kept.
// After the load it must be 1: a result of 2 would leave the leader's look on with no spell left
// to end it, and 0 would drop the kept effect too.
TEST_F(DroppedSpellsTest, ASaveKeepsTheLeadersLookOnlyForTheSpellsItKeeps)
{
    struct Case {
        const char* name;
        int32_t type;
        bool onSelf;
    } cases[] = {
        {"lightning", kDroppedLightning, false},
        {"healing", kDroppedHealing, true},
        {"meteor strike", kDroppedMeteor, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_engine.ReleaseAll();
        // Set after the release, so that each case starts from 0 whatever the release did to the
        // count.
        m_engine.specialEffectCount = 0;
        CNpc& hero = AddNpc(50, 100, true);
        CNpc& rat = AddMonster(m_wolf, m_evil);
        CSpellInstance* spell = CastOn(c.type, hero, c.onSelf ? hero : rat);
        ASSERT_NE(spell, nullptr);
        Pulses(1);
        ASSERT_EQ(m_engine.specialEffectCount, 1) << "the leader's look while it runs";
        // Another effect the save keeps (the wizard's swap, hiding).
        ++m_engine.specialEffectCount;
        SaveAndLoadPool();
        EXPECT_EQ(m_engine.specialEffectCount, 1) << "the dropped spell's share is not loaded";
    }
}

// A spell has to remember whether it raised the look instead of asking at its End whether the
// caster is in the party. Going by the flag at End would leave the count at 1 for the hero who
// left, and take it to -1 for the stranger who joined.
TEST_F(DroppedSpellsTest, ACasterThatLeftThePartyStillTakesBackTheLookItRaised)
{
    for (int32_t type : {kDroppedLightning, kDroppedHealing, kDroppedMeteor}) {
        SCOPED_TRACE(type);
        m_engine.specialEffectCount = 0;
        CNpc& hero = AddNpc(50, 100, true);
        CNpc& rat = AddMonster(m_wolf, m_evil);
        CSpellInstance* spell = CastOn(type, hero, type == kDroppedHealing ? hero : rat);
        ASSERT_NE(spell, nullptr);
        Pulses(1);
        ASSERT_EQ(m_engine.specialEffectCount, 1);
        // Cleared while the spell runs, between the pulse that raised the count and the End that
        // must lower it.
        hero.StateFlags &= ~uint32_t(SF_PartyMember);
        RunOut(*spell);
        EXPECT_EQ(m_engine.specialEffectCount, 0);
        // One that joins the party mid-spell raised nothing and lowers nothing.
        CNpc& stranger = AddNpc(50, 100);
        CSpellInstance* later = CastOn(type, stranger, type == kDroppedHealing ? stranger : rat);
        ASSERT_NE(later, nullptr);
        Pulses(1);
        stranger.StateFlags |= SF_PartyMember;
        RunOut(*later);
        EXPECT_EQ(m_engine.specialEffectCount, 0);
    }
}

// Telekinesis is armed by a real cast, the other levels by writing the engine's fields directly.
// For the levels 0 means not armed; the pick-pocket victim and mark use -1 instead.
TEST_F(DroppedSpellsTest, ALoadLeavesNothingArmed)
{
    CNpc& hero = AddNpc(50, 100, true);
    CSpellInstance* telekinesis = CastOn(kDroppedTelekinesis, hero, hero);
    ASSERT_NE(telekinesis, nullptr);
    Pulses(1);
    ASSERT_NE(m_engine.armedTelekinesisLevel, 0);
    m_engine.armedLockPickLevel = m_engine.armedPickPocketLevel = m_engine.armedRepairLevel = 1;
    m_engine.armedLightningCharmLevel = m_engine.armedIdentifyLevel = 1;
    m_engine.pickPocketVictim = 3;
    m_engine.pickPocketMark = 9;
    SaveAndLoadPool();
    // Telekinesis itself is dropped as well, so nothing is left running that could arm it again.
    EXPECT_EQ(m_engine.ActiveCount(), 0);
    const std::vector<int32_t> armed = {m_engine.armedTelekinesisLevel,   m_engine.armedLockPickLevel,
                                        m_engine.armedPickPocketLevel,    m_engine.armedRepairLevel,
                                        m_engine.armedLightningCharmLevel, m_engine.armedIdentifyLevel};
    EXPECT_EQ(armed, std::vector<int32_t>(6, 0));
    EXPECT_EQ(m_engine.pickPocketVictim, -1);
    EXPECT_EQ(m_engine.pickPocketMark, -1);
}

// While the save of the agents is written, the flags that a dropped spell
// set (and would clear at its End) are off; afterwards they are back.
TEST_F(DroppedSpellsTest, TheAgentsASaveWritesCarryNoFlagOfASpellItDrops)
{
    // start casts the spell and returns the agent that should carry its flag, or null if there is
    // none; pulses is how much longer to wait for the flag. A mask of 0 in extra or state makes
    // the checks on that word pass trivially, so each case tests just the word it names.
    struct Case {
        const char* name;
        std::function<CAgent*()> start;
        int32_t pulses;
        uint32_t extra, state;
    };
    const Case cases[] = {
        {"the panic escape hides its caster",
         [&]() -> CAgent* {
             CNpc& hero = AddNpc(50, 100, true);
             CastOn(kDroppedPanic, hero, hero);
             return &hero;
         },
         20, XF_Invisible, 0},
        {"rats come hidden",
         [&]() -> CAgent* {
             CNpc& caster = AddMonster(m_wolf, m_good);
             CSpellInstance* rats = CastAt(kSpellSummonRats, caster, 320, 0, 640);
             // The creature can only be read from the spell's targets once the summons has made
             // it, so these pulses run inside start and the case asks for no more.
             Pulses(2);
             return rats && !rats->targets.empty() ? SpellRecordAgent(rats->targets[0]) : nullptr;
         },
         0, XF_Invisible, 0},
        {"the skeleton keeps its special look",
         [&]() -> CAgent* {
             CNpc& caster = AddMonster(m_wolf, m_good);
             CSpellInstance* skeleton = CastAt(kSpellSummonSkeleton, caster, 320, 0, 640);
             Pulses(2);
             return skeleton && !skeleton->targets.empty() ? SpellRecordAgent(skeleton->targets[0]) : nullptr;
         },
         0, 0, SF_Remains},
        {"the demonic aide comes hidden",
         [&]() -> CAgent* {
             CNpc& caster = AddMonster(m_wolf, m_good);
             CSpellInstance* demon = CastAt(kSpellSummonDemon, caster, 320, 0, 640);
             Pulses(2);
             return demon && !demon->targets.empty() ? SpellRecordAgent(demon->targets[0]) : nullptr;
         },
         0, XF_Invisible, 0},
        {"the mimic hides its creature",
         [&]() -> CAgent* {
             CNpc& caster = AddMonster(m_wolf, m_good);
             CSpellInstance* mimic = m_engine.CastSpell(MimicRequest(caster, m_wolf, 320, 640));
             Pulses(2);
             return mimic && !mimic->targets.empty() ? SpellRecordAgent(mimic->targets[0]) : nullptr;
         },
         0, XF_Invisible, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the previous case's spell, so that the marks lifted below belong to this one.
        m_engine.ReleaseAll();
        CAgent* marked = c.start();
        ASSERT_NE(marked, nullptr);
        Pulses(c.pulses);
        // Taken before XF_Flying is added, which is why the comparison at the end adds that bit.
        const auto before = Flags(*marked);
        ASSERT_EQ(before.first & c.extra, c.extra) << "the spell set its flag";
        ASSERT_EQ(before.second & c.state, c.state);
        // Bits set by no spell stay as they are.
        marked->ExtraFlags |= XF_Flying;
        {
            // The inner block bounds this object's life: its destructor puts the flags back at the
            // closing brace, ahead of the comparisons that follow.
            const TDroppedSpellMarks lifted(&m_engine);
            EXPECT_EQ(marked->ExtraFlags & c.extra, 0u);
            EXPECT_EQ(marked->StateFlags & c.state, 0u);
            EXPECT_TRUE(marked->ExtraFlags & XF_Flying);
        }
        // The whole words are compared, not just the spell's bits, so a flag lost or added by the
        // lifting would show as well.
        EXPECT_EQ(Flags(*marked).first, before.first | XF_Flying) << "back once the agents are written";
        EXPECT_EQ(Flags(*marked).second, before.second);
    }
}

// Whatever pulse a save ends on, a creature a summons made is written
// with none of the flags the dropped spell hides it with: after the load
// it is seen.
TEST_F(DroppedSpellsTest, ASummonedCreatureIsWrittenSeenAtEveryPulse)
{
    struct Case {
        const char* name;
        std::function<CSpellInstance*(CNpc&)> cast;
    };
    const Case cases[] = {
        {"rats", [&](CNpc& caster) { return CastAt(kSpellSummonRats, caster, 320, 0, 640); }},
        {"skeleton", [&](CNpc& caster) { return CastAt(kSpellSummonSkeleton, caster, 320, 0, 640); }},
        {"demonic aide", [&](CNpc& caster) { return CastAt(kSpellSummonDemon, caster, 320, 0, 640); }},
        {"mimic", [&](CNpc& caster) { return m_engine.CastSpell(MimicRequest(caster, m_wolf, 320, 640)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_engine.ReleaseAll();
        CNpc& caster = AddMonster(m_wolf, m_good);
        const CSpellInstance* spell = c.cast(caster);
        ASSERT_NE(spell, nullptr);
        int32_t seenCreatures = 0;
        // Runs until the spell ends by itself; 400 pulses is only a limit against one that never
        // does.
        for (int32_t pulse = 0; pulse < 400 && spell->active; ++pulse) {
            Pulses(1);
            // Made anew on each pulse and gone at the end of the loop body, so the spell finds its
            // own flags in place when it is pulsed again.
            const TDroppedSpellMarks lifted(&m_engine);
            for (int32_t index = 0; index < m_agents.Count(); ++index) {
                const CAgent* agent = m_agents.GetAgent(index);
                // A slot may be empty, and the caster and creatures of other casters are passed
                // over. The caster is new in each case, so its index picks out this case's
                // creatures.
                if (!agent || agent->ClassValues.SummonedBy != caster.Index)
                    continue;
                ++seenCreatures;
                EXPECT_EQ(agent->ExtraFlags & XF_Invisible, 0u) << "pulse " << pulse;
                EXPECT_EQ(agent->StateFlags & SF_Remains, 0u) << "pulse " << pulse;
            }
        }
        // Counts sightings, not creatures: one creature present for 30 pulses adds 30. Zero would
        // mean that the checks above never ran.
        EXPECT_GT(seenCreatures, 0);
    }
}

// Two spells hide the hero through the same bit, and only the panic escape is dropped. Lifting the
// bit for it alone would write the hero visible although the vanishing goes on after the load, so
// a flag is lifted only if no kept spell holds it.
TEST_F(DroppedSpellsTest, AFlagThatASpellTheSaveKeepsHoldsTooIsWritten)
{
    CNpc& hero = AddNpc(50, 100, true);
    CastOn(kDroppedPanic, hero, hero);
    Pulses(20);
    // Checked before the vanishing is cast, to show that the panic escape had set the flag by
    // itself.
    ASSERT_TRUE(hero.ExtraFlags & XF_Invisible);
    ASSERT_NE(CastOn(kKeptVanish, hero, hero), nullptr);
    Pulses(2);
    const TDroppedSpellMarks lifted(&m_engine);
    EXPECT_TRUE(hero.ExtraFlags & XF_Invisible) << "the vanishing, which the save keeps, hides it too";
}

} // namespace
