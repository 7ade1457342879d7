// NecroShift, Shapeshift, Ghost and VoraneEye on live agents: the toggles of
// a party member, what other casters keep, the caster's fade, the Eye taking
// the lead and giving it back, and the casts refused for a missing class.
#include "ShiftFixture.h"

#include "spells/TransformationSpells.h"

namespace {

// Adds the Shapeshift cast and a way to run a spell to its end. The tests look at an agent's
// class, its transformation state and the party member's flags, either after the whole spell or at
// the pulse when its delay reaches 0.
class TransformationSpellsTest : public ShiftFixture {
protected:
    // The caster is both source and target. The wanted class goes into the request as a word, so
    // its byte offset is divided by 4; -1 asks for no class in particular.
    CSpellInstance* Shapeshift(const CAgent& caster, int32_t classIndex)
    {
        CSpellRequest request(72);
        request.Type() = kShapeshiftType;
        request.SourceId() = caster.Index;
        request.TargetId() = caster.Index;
        request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
        request.Level() = 10;
        request.words[kShapeshiftClassByte / 4] = classIndex;
        return m_engine.CastSpell(request);
    }
    // Runs the instance out; false when it did not end.
    bool Finish(CSpellInstance* instance)
    {
        // A null instance, from a refused cast, also gives false, so one assertion covers both the
        // cast and its end. The bound of 500 keeps a spell that never ends from passing.
        return instance && RunOut(*instance) < 500 && !instance->active;
    }
};

// The three casts build on each other: the first turns the hero into a skeleton, the second at a
// wolf leaves that shape alone, and the third at a skeleton undoes it.
TEST_F(TransformationSpellsTest, NecroShiftTurnsAMemberIntoItsTargetsClassAndOnlyTheSameClassTurnsItBack)
{
    CPartyMember& hero = Hero();
    CNpc& skeleton = Creature("skeleton");
    // A second skeleton, so that turning back is shown to depend on the class of the target and
    // not on the very agent whose class was taken.
    CNpc& another = Creature("skeleton");
    CNpc& wolf = Creature("wolf");

    ASSERT_TRUE(Finish(CastOn(kNecroShiftType, hero, skeleton)));
    EXPECT_EQ(hero.Transformation.Transformed, 1);
    EXPECT_EQ(hero.GetClass()->classIndex, ClassOf("skeleton"));
    EXPECT_EQ(CurrentFlags() & kMemberNecroShifted, kMemberNecroShifted);
    EXPECT_EQ(hero.m_magic->selectedSpell, kNecroShiftType) << "its next cast turns it back";
    EXPECT_FALSE(hero.m_magic->IsBusy()) << "the end of the spell lets the caster go";

    ASSERT_TRUE(Finish(CastOn(kNecroShiftType, hero, wolf)));
    EXPECT_EQ(hero.Transformation.Transformed, 1) << "cast at a wolf: nothing happens";
    EXPECT_EQ(hero.GetClass()->classIndex, ClassOf("skeleton"));

    ASSERT_TRUE(Finish(CastOn(kNecroShiftType, hero, another)));
    EXPECT_EQ(hero.Transformation.Transformed, 0);
    // `m_player` is the class the hero is expected to return to.
    EXPECT_EQ(hero.GetClass()->classIndex, m_player);
    EXPECT_EQ(CurrentFlags() & kMemberNecroShifted, 0);
}

TEST_F(TransformationSpellsTest, TheCasterFadesToTwentyAtTheChangeAndIsWholeEightUpdatesLater)
{
    CNpc& caster = Creature("wolf");
    // At a point: no class to take, the fade alone.
    CSpellRequest request(72);
    request.Type() = kNecroShiftType;
    request.SourceId() = caster.Index;
    // The target is a point and no target id is set, so the spell runs its fade without a class to
    // take from anyone.
    request.Flags() = kSpellSourceAgent | kSpellTargetPoint;
    request.Level() = 10;
    CSpellInstance* instance = m_engine.CastSpell(request);
    ASSERT_NE(instance, nullptr);
    Pulses(1);
    // The delay is read only after the first pulse. It has to be well above 0 here, so that the
    // loop below really counts down to the change.
    ASSERT_GT(instance->At(kSpellDelayByte), 8);
    while (instance->At(kSpellDelayByte) > 0)
        Pulses(1);
    EXPECT_EQ(caster.m_visualizer->visibility, 20);
    EXPECT_EQ(caster.GetClass()->classIndex, ClassOf("wolf"));
    Pulses(7);
    // Visibility rises by 10 at each update after the change: 20 + 7 x 10 = 90, and the eighth
    // update makes it 100.
    EXPECT_EQ(caster.m_visualizer->visibility, 90);
    Pulses(1);
    EXPECT_EQ(caster.m_visualizer->visibility, 100);
}

// The class is checked after the spell has ended and is still the frog's: a caster outside the
// party is not turned back, unlike the member in the next test.
TEST_F(TransformationSpellsTest, AMonstersShapeshiftWithoutAClassMakesAFrogForGood)
{
    CNpc& wolf = Creature("wolf");
    ASSERT_TRUE(Finish(Shapeshift(wolf, -1)));
    EXPECT_EQ(wolf.GetClass()->classIndex, ClassOf("frog"));
}

TEST_F(TransformationSpellsTest, AMembersShapeshiftLastsTheLifeOfTheSpell)
{
    CPartyMember& hero = Hero();
    CSpellInstance* instance = Shapeshift(hero, ClassOf("wolf"));
    ASSERT_NE(instance, nullptr);
    Pulses(1);
    // The delay reaching 0 marks the pulse of the change. The checks that follow look at the spell
    // while it is still running, before its life is used up.
    while (instance->At(kSpellDelayByte) > 0)
        Pulses(1);
    EXPECT_EQ(hero.Transformation.Transformed, 1);
    EXPECT_EQ(hero.GetClass()->classIndex, ClassOf("wolf"));
    EXPECT_EQ(CurrentFlags() & kMemberShapeshifted, kMemberShapeshifted);
    // No spell is left selected, unlike after NecroShift or Ghost: this shape ends with the life
    // of the spell and needs no second cast. The caster is already free to act while the shape
    // lasts.
    EXPECT_EQ(hero.m_magic->selectedSpell, -1);
    EXPECT_FALSE(hero.m_magic->IsBusy());
    // The rate of 24 pulses a second: a second of shape at least.
    EXPECT_GE(instance->At(kSpellLifeByte), 24);
    // Running the rest of the life out is what gives the hero its own shape back and clears the
    // flag.
    ASSERT_TRUE(Finish(instance));
    EXPECT_EQ(hero.Transformation.Transformed, 0);
    EXPECT_EQ(CurrentFlags() & kMemberShapeshifted, 0);
}

TEST_F(TransformationSpellsTest, AShapeshiftOfTheLargestDurationLastsTheLongestPhase)
{
    // Tables read earlier have to be dropped before the new list is loaded, or the cast could
    // still use the old durations.
    ForgetSpellTables();
    g_PropertyLists.Reset();
    {
        CPropertyListWriter writer("limits.dat");
        writer.List("ShapeShiftDuration", {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX});
        ASSERT_TRUE(writer.Close());
    }
    g_PropertyLists.Load("limits.dat");
    CPartyMember& hero = Hero();
    CSpellInstance* instance = Shapeshift(hero, ClassOf("wolf"));
    ASSERT_NE(instance, nullptr);
    Pulses(1);
    // The duration is held near `kSpellLongestPhase` and does not overflow; less than 1000 may
    // come on top.
    EXPECT_GE(instance->At(kSpellLifeByte), kSpellLongestPhase);
    EXPECT_LT(instance->At(kSpellLifeByte), kSpellLongestPhase + 1000);
    // The spell is released at once, as running it out would take at least `kSpellLongestPhase`
    // pulses.
    m_engine.ReleaseAll();
}

// The first cast raises the event with 1 and the second with 0. The check that no 0 was raised
// after the first cast shows that the later one belongs to the return.
TEST_F(TransformationSpellsTest, GhostTogglesAMemberAndTellsTheStory)
{
    CPartyMember& hero = Hero();
    ASSERT_TRUE(Finish(CastSelf(kGhostType, hero)));
    EXPECT_EQ(hero.GetClass()->classIndex, ClassOf("ghost"));
    EXPECT_EQ(CurrentFlags() & kMemberGhost, kMemberGhost);
    EXPECT_EQ(hero.m_magic->selectedSpell, kGhostType);
    EXPECT_TRUE(Raised(EStoryEvent::kNpcEvent33, hero.Index, 1));
    EXPECT_FALSE(Raised(EStoryEvent::kNpcEvent33, hero.Index, 0));

    ASSERT_TRUE(Finish(CastSelf(kGhostType, hero)));
    EXPECT_EQ(hero.Transformation.Transformed, 0);
    EXPECT_EQ(CurrentFlags() & kMemberGhost, 0);
    EXPECT_TRUE(Raised(EStoryEvent::kNpcEvent33, hero.Index, 0));
}

TEST_F(TransformationSpellsTest, VoraneEyeGivesTheLeadToAnEyeAndTheEyeGivesItBackToSlotZero)
{
    CPartyMember& hero = Hero(3000, 2500);
    // The body's index is kept because the hero is no longer the current agent once the Eye leads.
    const int32_t body = hero.Index;
    ASSERT_TRUE(Finish(CastSelf(kVoraneEyeType, hero)));
    const int32_t eye = m_party.CurrentAgent();
    ASSERT_NE(eye, body);
    CAgent* eyeAgent = m_agents.GetAgent(eye);
    ASSERT_NE(eyeAgent, nullptr);
    EXPECT_EQ(eyeAgent->GetClass()->classIndex, ClassOf("Eye"));
    EXPECT_EQ(eyeAgent->CellX(), m_agents.GetAgent(body)->CellX()) << "the Eye starts at the body";
    EXPECT_EQ(eyeAgent->CellY(), m_agents.GetAgent(body)->CellY());
    EXPECT_EQ(m_party.MemberCount(), 2);
    EXPECT_EQ(CurrentFlags() & kMemberShapeshifted, kMemberShapeshifted);
    // While the Eye leads, the body stays in the party and carries the held flags; they have to be
    // gone when the lead comes back.
    EXPECT_EQ(m_agents.GetAgent(body)->ExtraFlags & kHeldBodyFlags, kHeldBodyFlags);
    ASSERT_NE(eyeAgent->m_magic, nullptr);
    EXPECT_EQ(eyeAgent->m_magic->selectedSpell, kVoraneEyeType);

    // Wherever the Eye has gone, its cast gives the lead back.
    eyeAgent->X += 640;
    // This cast removes the Eye, so `eyeAgent` must not be used after it. The check below looks
    // the agent up by its index instead.
    ASSERT_TRUE(Finish(CastSelf(kVoraneEyeType, *eyeAgent)));
    EXPECT_EQ(m_party.CurrentAgent(), body);
    EXPECT_EQ(m_party.MemberCount(), 1);
    EXPECT_EQ(m_agents.GetAgent(eye), nullptr) << "the Eye is gone";
    EXPECT_EQ(m_agents.GetAgent(body)->ExtraFlags & kHeldBodyFlags, 0u);
}

TEST_F(TransformationSpellsTest, ACastWhoseCreatureClassIsMissingIsRefusedWithItsName)
{
    CNpc& caster = AddNpc(10, 10);
    // The classes are cleared after the caster has been made, so that only the lookups of the
    // casts themselves fail.
    m_agents.ClearClasses();
    Boxes().shown.clear();
    struct Case {
        int32_t type;
        int32_t classByte;
        const char* named;
    };
    // Shapeshift is given -1, so the class it misses is its fallback, the frog.
    for (const Case& c : {Case{kGhostType, 0, "ghost"}, Case{kVoraneEyeType, 0, "Eye"},
                          Case{kShapeshiftType, -1, "frog"}, Case{60, 0, "Hardened Corpse"}}) {
        CSpellRequest request(80);
        request.Type() = c.type;
        request.SourceId() = caster.Index;
        request.TargetId() = caster.Index;
        request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
        request.words[17] = c.classByte;
        EXPECT_EQ(m_engine.CastSpell(request), nullptr) << c.type;
        const std::vector<std::string> texts = ShownBoxTexts(true);
        ASSERT_FALSE(texts.empty()) << c.type;
        EXPECT_NE(texts.back().find(c.named), std::string::npos) << texts.back();
    }
    // A refused cast must not leave an instance behind in the pool.
    EXPECT_EQ(m_engine.ActiveCount(), 0);
}

} // namespace
