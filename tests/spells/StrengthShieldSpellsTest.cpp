// Bless and Strength refreshed on a target that carries them, Strength's
// boost on party members and monsters, and the shields: recharged by a new
// cast, spent by blows through the wired rules, ended when used up or when
// the bearer dies.
#include "SpellRulesFixture.h"

#include "core/SaveStream.h"
#include "rules/RulesHooks.h"
#include "shell/GameWiring.h"
#include "spellfx/InterpreterSpell.h"
#include "spellfx/ScriptedMembers.h"
#include "spellfx/StrengthSpell.h"
#include "spells/SpellTypes.h"

namespace {

constexpr int32_t kBlessType = 0;
constexpr int32_t kStrengthType = 7;
constexpr int32_t kBodyShieldType = 14;
constexpr int32_t kMagicShieldType = 15;
constexpr int32_t kImpactType = 35;

using StrengthShieldTest = SpellRulesFixture;

// Walks the whole pool but counts only active slots, so a released slot that still carries the
// type is left out, while a spent spell whose visual is still fading is counted.
int32_t CountType(const CMagicSemantic& engine, int32_t type)
{
    int32_t count = 0;
    for (int32_t i = 0; i < kSpellPoolSize; ++i)
        count += engine.Instance(i).active && engine.Instance(i).Type() == type ? 1 : 0;
    return count;
}

TEST_F(StrengthShieldTest, ASecondBlessingChangesTheFourBoostsByTheirIdsAndRunsTheFirstVisualOut)
{
    CNpc& hero = AddNpc(50, 50, true);
    CSpellInstance* first = CastOn(kBlessType, hero, hero, 10);
    ASSERT_NE(first, nullptr);
    Pulses(1);
    const CStatistics& statistics = *hero.m_statistics;
    ASSERT_EQ(statistics.BoostlistSize, 4);
    // The ids are copied out before the second cast, because the proof of a refresh is that the
    // same ids stay in the boost list while the values behind them change.
    int32_t ids[4];
    for (int32_t i = 0; i < 4; ++i) {
        // At takes a byte offset into the request, so the four ids lie at bytes 72, 76, 80 and 84,
        // in the order of the boost list.
        ids[i] = first->At(72 + 4 * i);
        EXPECT_EQ(statistics.Boosts()[i].id, ids[i]);
        EXPECT_EQ(statistics.Boosts()[i].value, 5);
    }
    auto* visual = dynamic_cast<CInterpreterSpell*>(first->visual.Get());
    ASSERT_NE(visual, nullptr);

    // The take-over happens inside the cast itself: the checks from here to the visual's counters
    // run before another pulse is given. Level 40 turns boosts of 5 into 7 and sets the life to 96
    // pulses.
    CSpellInstance* second = CastOn(kBlessType, hero, hero, 40);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->At(68), 1) << "the second cast is a refresh";
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(second->At(72 + 4 * i), ids[i]) << "it takes over the boost ids";
    EXPECT_EQ(first->execute, 4 * 24) << "the running blessing lasts the new level's duration";
    EXPECT_EQ(first->At(60), 4 * 24);
    // The sum of the four phases is the visual's very last frame. Both counters have to move
    // together, since one is the place in the whole run and a lone jump would leave them
    // disagreeing.
    const int32_t sum = first->cast + first->connect + first->execute + first->after;
    EXPECT_EQ(visual->frameCounter, sum) << "its visual jumps to its end";
    EXPECT_EQ(visual->phaseCounter, sum);
    Pulses(1);
    EXPECT_EQ(statistics.BoostlistSize, 4) << "no four more boosts";
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(statistics.Boosts()[i].id, ids[i]);
        EXPECT_EQ(statistics.Boosts()[i].value, 7) << "the new level's size";
        EXPECT_EQ(statistics.Boosts()[i].duration, 4 * 24);
    }
    EXPECT_NE(second->visual, nullptr) << "the new cast shows its own visual";
    // A third cast finds the first (not the refresh) again.
    CSpellInstance* third = CastOn(kBlessType, hero, hero, 10);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->At(72), ids[0]);
    // The refreshes hold pool slots of their own beside the first blessing, so all three instances
    // must be run out before the pool can count as empty.
    RunOut(*first);
    RunOut(*second);
    RunOut(*third);
    EXPECT_EQ(m_engine.ActiveCount(), 0);
}

TEST_F(StrengthShieldTest, ASecondStrengthChangesItsBoostAndMovesTheRunningVisualToTheEndOfConnect)
{
    CNpc& caster = AddNpc(50, 50, true);
    CNpc& hero = AddNpc(50, 50, true);
    CSpellInstance* first = CastOn(kStrengthType, caster, hero, 10);
    ASSERT_NE(first, nullptr);
    // Overwrites the delay before the first pulse. It counts 2, 1, 0: after one pulse the boost
    // list is still empty, and after the second the strength lands.
    first->At(64) = 2;
    Pulses(1);
    const CStatistics& statistics = *hero.m_statistics;
    EXPECT_EQ(statistics.BoostlistSize, 0);
    Pulses(1);
    ASSERT_EQ(statistics.BoostlistSize, 1) << "it lands when its delay runs out";
    EXPECT_EQ(statistics.Boosts()[0].type, 10) << "a party member's strength";
    EXPECT_EQ(statistics.Boosts()[0].value, 4);
    EXPECT_EQ(first->At(72), statistics.Boosts()[0].id);
    // The life counts down only from the landing: of the two pulses given so far the first went to
    // the delay and the second took one off 48, which leaves 47.
    EXPECT_EQ(first->At(60), 2 * 24 - 1);
    EXPECT_FALSE(caster.m_magic->IsBusy());
    auto* visual = dynamic_cast<CStrengthSpell*>(first->visual.Get());
    ASSERT_NE(visual, nullptr);

    CSpellInstance* second = CastOn(kStrengthType, caster, hero, 60);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->At(68), 1);
    EXPECT_EQ(second->At(72), first->At(72)) << "the id is reused";
    EXPECT_EQ(first->execute, 5 * 24);
    EXPECT_EQ(first->At(60), 5 * 24);
    // Unlike the blessing's visual, which jumps past all its phases, this one goes back or forward
    // to the start of execute, so it plays on for the 120 pulses the running strength has just
    // been given.
    EXPECT_EQ(visual->frameCounter, first->cast + first->connect);
    EXPECT_EQ(visual->phaseCounter, first->cast + first->connect);
    Pulses(2);
    EXPECT_EQ(statistics.BoostlistSize, 1);
    EXPECT_EQ(statistics.Boosts()[0].value, 7);
    EXPECT_EQ(statistics.Boosts()[0].duration, 5 * 24);
    EXPECT_EQ(second->visual, nullptr) << "a refresh shows no visual of its own";
    // The refresh has to run out first, while the running strength still has life left. In the
    // opposite order the test could not tell whether the end of a refresh takes the running spell
    // with it.
    RunOut(*second);
    EXPECT_FALSE(second->active);
    EXPECT_TRUE(first->active) << "the refresh ending leaves the running strength";
    RunOut(*first);
    EXPECT_EQ(m_engine.ActiveCount(), 0);
}

// Monsters keep the strength boost without effect: its type is one only
// characters apply.
TEST_F(StrengthShieldTest, StrengthOnAMonsterAddsTheDamageBoostThatMonstersIgnore)
{
    CNpc& caster = AddNpc(50, 50, false);
    CNpc& ghoul = AddNpc(30, 30, false);
    // A known base makes the boost visible if it were applied: the recomputed offense must come
    // out as exactly 12 although the boost list holds an entry.
    ghoul.m_statistics->BaseOffense = 12;
    CSpellInstance* strength = CastOn(kStrengthType, caster, ghoul, 10);
    ASSERT_NE(strength, nullptr);
    EXPECT_EQ(strength->At(64), 1) << "without a delay from the caster it lands at once";
    Pulses(1);
    ASSERT_EQ(ghoul.m_statistics->BoostlistSize, 1);
    EXPECT_EQ(ghoul.m_statistics->Boosts()[0].type, 15);
    ghoul.m_statistics->Recompute();
    EXPECT_EQ(ghoul.m_statistics->Offense, 12);
    EXPECT_EQ(ghoul.m_statistics->MaxHitpoints, 30);
    EXPECT_FALSE(ghoul.StateFlags & SF_Remains) << "the strengthened agent stays drawn";
    // A dying target ends it at the next pulse.
    ghoul.StateFlags |= SF_Dying;
    Pulses(1);
    // The pulse ends only the life. The instance may keep its slot while its visual finishes,
    // which is why it is still run out before it is expected to be inactive.
    EXPECT_EQ(strength->At(60), 0);
    RunOut(*strength);
    EXPECT_FALSE(strength->active);
}

TEST_F(StrengthShieldTest, ASecondShieldRechargesTheFirstAndOnlyPlaysItsCasting)
{
    CNpc& hero = AddNpc(50, 50, true);
    CSpellInstance* shield = CastOn(kBodyShieldType, hero, hero, 10);
    ASSERT_NE(shield, nullptr);
    // Bytes 68 and 72 both start at the points the level gives, 20 at level 10 and 60 at level 40,
    // and a recharge writes both again.
    EXPECT_EQ(shield->At(68), 20);
    EXPECT_EQ(shield->At(72), 20);
    // The execute phase is so long that time does not end a shield in practice. Code that waits
    // for one to finish must use up its points or mark its bearer dead first.
    EXPECT_EQ(shield->execute, 100000000);
    Pulses(3);
    // Lowering the points first shows that a recharge replaces them: the result is 60, where
    // adding to what was left would give 65.
    shield->At(68) = 5;
    CSpellInstance* again = CastOn(kBodyShieldType, hero, hero, 40);
    ASSERT_NE(again, nullptr);
    // The shields keep their refresh mark at byte 80, because byte 68, which marks a refresh for
    // Bless and Strength, holds the points here. Mixing up the two offsets would read points as a
    // flag.
    EXPECT_EQ(again->At(80), 1);
    EXPECT_EQ(shield->At(68), 60) << "recharged to the new level's points";
    EXPECT_EQ(shield->At(72), 60);
    const int32_t pulses = RunOut(*again);
    // RunOut returns the pulses it needed. Ten at most, against an execute phase of 100000000,
    // shows that the refresh did not take over the shield's long life.
    EXPECT_LE(pulses, 10) << "the refresh lives only its casting";
    EXPECT_TRUE(shield->active);
    EXPECT_EQ(CountType(m_engine, kBodyShieldType), 1);
    // A refresh with no points left does not end the running shield.
    CSpellInstance* third = CastOn(kBodyShieldType, hero, hero, 10);
    ASSERT_NE(third, nullptr);
    third->At(68) = 0;
    Pulses(1);
    EXPECT_TRUE(shield->active);
    EXPECT_GT(shield->At(60), 0);
    RunOut(*third);
}

// A spell whose life ran out waits for its visual to fade: a cast in that
// time is a spell of its own, not a refresh of the spent one.
TEST_F(StrengthShieldTest, ACastWhileTheSpentSpellsVisualFadesIsNotARefresh)
{
    CNpc& hero = AddNpc(50, 50, true);
    CSpellInstance* shield = CastOn(kBodyShieldType, hero, hero, 10);
    ASSERT_NE(shield, nullptr);
    Pulses(3);
    // Zero points stand for a shield used up by blows, without needing the rules wired. The next
    // pulse notices them and sets the life at byte 60 to 0.
    shield->At(68) = 0;
    Pulses(1);
    ASSERT_EQ(shield->At(60), 0);
    ASSERT_TRUE(shield->active) << "still fading";
    CSpellInstance* next = CastOn(kBodyShieldType, hero, hero, 10);
    ASSERT_NE(next, nullptr);
    // The spent shield is still active, on the same bearer and of the same type, yet it is passed
    // over. Being active is therefore not enough to be refreshed; there must be life left.
    EXPECT_EQ(next->At(80), 0) << "a shield of its own";
    EXPECT_EQ(next->At(68), 20);
    Pulses(3);
    EXPECT_EQ(FindRunningShield(m_engine, hero.Index, kBodyShieldType), next);

    CSpellInstance* blessing = CastOn(kBlessType, hero, hero, 10);
    ASSERT_NE(blessing, nullptr);
    // Stops at the first pulse that leaves no life, before the visual has finished. The limit of
    // 200 turns a life that never runs down into a failed check below instead of an endless loop.
    for (int32_t pulse = 0; pulse < 200 && blessing->At(60) != 0; ++pulse)
        Pulses(1);
    ASSERT_EQ(blessing->At(60), 0);
    ASSERT_TRUE(blessing->active) << "still fading";
    // Read before the next cast, since a refresh would take over this very id. A different id
    // afterwards shows that new boosts were added.
    const int32_t spentId = blessing->At(72);
    CSpellInstance* again = CastOn(kBlessType, hero, hero, 10);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->At(68), 0) << "a blessing of its own";
    Pulses(1);
    EXPECT_NE(again->At(72), spentId) << "with boosts of its own";
    RunOut(*next);
    RunOut(*again);
}

TEST_F(StrengthShieldTest, BlowsSpendTheShieldThroughTheWiredRulesFlashItsImpactAndEndItWhenUsedUp)
{
    // The wiring must be in place before the first blow, because the statistics code reaches the
    // shields in the spell pool through the rules hooks.
    InstallGameWiring();
    CNpc& hero = AddNpc(50, 50, true);
    CNpc& ghoul = AddNpc(30, 30, false);
    CSpellInstance* shield = CastOn(kMagicShieldType, hero, hero, 10);
    ASSERT_NE(shield, nullptr);
    Pulses(3);
    ASSERT_EQ(shield->At(68), 30);
    // A lightning blow of 12 is absorbed whole.
    EXPECT_EQ(ghoul.m_statistics->EffectHitMonster(*hero.m_statistics, 1, 12), 0);
    EXPECT_EQ(hero.m_statistics->Hp, 50);
    // The points go down by the damage absorbed: 30 less 12 leaves 18, and the bearer keeps all 50
    // hit points.
    EXPECT_EQ(shield->At(68), 18);
    EXPECT_EQ(CountType(m_engine, kImpactType), 1) << "the blow flashes the impact";
    // The search gives a slot index, negative when nothing is found, so it is checked before it is
    // used to read the pool. No pulse lies between the blow and this search: the impact is cast
    // within the hit.
    const int32_t impact = m_engine.FindSpellOnTarget(hero.Index, kImpactType, 0);
    ASSERT_GE(impact, 0);
    // The impact does not inherit the level 10 of the shield that was struck; it is cast at 99 and
    // without a start delay.
    EXPECT_EQ(m_engine.Instance(impact).Level(), 99);
    EXPECT_EQ(m_engine.Instance(impact).startDelay, 0);
    // The body shield does not take magic blows.
    EXPECT_EQ(g_RulesHooks.findShield(hero.Index, kBodyShieldType), nullptr);
    // A blow of 25 passes the 18 left by 7.
    EXPECT_EQ(ghoul.m_statistics->EffectHitMonster(*hero.m_statistics, 1, 25), 1);
    EXPECT_EQ(hero.m_statistics->Hp, 43);
    // The whole blow is taken off the points, 18 less 25, while only the 7 left over reach the hit
    // points, 50 down to 43. A used-up shield can thus be below zero, and a test for exactly 0
    // would miss it.
    EXPECT_EQ(shield->At(68), -7);
    Pulses(1);
    EXPECT_EQ(shield->At(60), 0) << "used up: it ends at its next update";
    // The hook stops offering the shield as soon as its life is 0, although the instance may still
    // hold its slot until it has been run out.
    EXPECT_EQ(g_RulesHooks.findShield(hero.Index, kMagicShieldType), nullptr);
    RunOut(*shield);
    EXPECT_FALSE(shield->active);
    Pulses(5);
    EXPECT_EQ(m_engine.ActiveCount(), 0) << "the impacts ended too";
}

TEST_F(StrengthShieldTest, AShieldOnAnAgentThatDiesEndsAtTheNextUpdateWithPointsLeft)
{
    CNpc& hero = AddNpc(50, 50, true);
    CSpellInstance* shield = CastOn(kBodyShieldType, hero, hero, 10);
    ASSERT_NE(shield, nullptr);
    Pulses(3);
    hero.StateFlags |= SF_Dead;
    Pulses(1);
    EXPECT_EQ(shield->At(60), 0);
    EXPECT_EQ(shield->execute, 0);
    // Points left over show that the bearer's death ended the shield, and not an empty store of
    // points.
    EXPECT_GT(shield->At(68), 0);
    RunOut(*shield);
    EXPECT_FALSE(shield->active);
}

TEST_F(StrengthShieldTest, EveryTypeHereReleasesItsSlotWithoutAVisualManager)
{
    CNpc& hero = AddNpc(50, 50, true);
    g_MagicVisualManager = nullptr;
    for (int32_t type : {kBlessType, kStrengthType, kBodyShieldType, kMagicShieldType, kImpactType, 1, 4, 16, 17, 24,
                         32}) {
        SCOPED_TRACE(type);
        CSpellInstance* instance = CastOn(type, hero, hero, 10);
        ASSERT_NE(instance, nullptr);
        // With points left a shield would outlast the limit of 2000 pulses given to RunOut below,
        // so its points are taken away after two pulses.
        if (type == kBodyShieldType || type == kMagicShieldType) {
            Pulses(2);
            instance->At(68) = 0;
        }
        EXPECT_LT(RunOut(*instance, 2000), 2000);
        EXPECT_FALSE(instance->active);
    }
    // The count is shared by the whole loop and checked once at the end, so a raise left standing
    // by any one of the types would still show here.
    EXPECT_EQ(m_engine.specialEffectCount, 0) << "every raise was lowered again";
}

// A refresh that took a lower slot than the running shield holds no points
// of its own: the blows find the running shield behind it.
TEST_F(StrengthShieldTest, TheBlowsFindTheRunningShieldBehindARefreshInALowerSlot)
{
    InstallGameWiring();
    CNpc& hero = AddNpc(50, 50, true);
    CNpc& ghoul = AddNpc(30, 30, false);
    // The bolt only holds slot 0, which pushes the shield into slot 1. Once the bolt has run out
    // the refresh gets the free slot 0, and a search in slot order meets it before the shield.
    CSpellInstance* bolt = CastOn(1, ghoul, hero, 10);
    ASSERT_NE(bolt, nullptr);
    CSpellInstance* shield = CastOn(kBodyShieldType, hero, hero, 10);
    ASSERT_EQ(m_engine.IndexOf(*shield), 1);
    hero.m_statistics->Hp = 50;
    RunOut(*bolt);
    CSpellInstance* refresh = CastOn(kBodyShieldType, hero, hero, 10);
    ASSERT_EQ(m_engine.IndexOf(*refresh), 0);
    ASSERT_EQ(refresh->At(80), 1);
    int32_t* points = g_RulesHooks.findShield(hero.Index, kBodyShieldType);
    // Addresses are compared, not values: the hook hands out the points word inside the shield's
    // own request, so what a blow takes off is taken off the shield itself.
    EXPECT_EQ(points, &shield->At(68));
}

// Strength and the shields survive a save with their visuals: the loaded
// pool holds them with their points, look and boost id, each bound to a
// visual of its class.
TEST_F(StrengthShieldTest, StrengthAndAShieldComeBackFromASaveWithTheirVisuals)
{
    CNpc& hero = AddNpc(50, 50, true);
    CSpellInstance* strength = CastOn(kStrengthType, hero, hero, 10);
    CSpellRequest request(88);
    request.Type() = kMagicShieldType;
    request.SourceId() = request.TargetId() = hero.Index;
    request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
    // The look is given as a byte offset, while words is indexed in steps of four bytes, hence the
    // division.
    request.words[kShieldLookByte / 4] = 1;
    CSpellInstance* shield = m_engine.CastSpell(request);
    ASSERT_NE(strength, nullptr);
    ASSERT_NE(shield, nullptr);
    Pulses(3);
    // A level 10 magic shield starts with 30 points, so 11 after the load can only have come from
    // the file and not from working the level out again.
    shield->At(68) = 11;
    ASSERT_NE(shield->visual, nullptr);
    const int32_t shieldFrame = shield->visual->frameCounter;
    FILE* file = std::fopen("pool.bin", "wb");
    TSaveStream out;
    out.SetFile(file);
    m_engine.Save(out);
    std::fclose(file);

    // The load clears every visual, those of this engine's instances too.
    CMagicSemantic loaded;
    file = std::fopen("pool.bin", "rb");
    TSaveStream in;
    in.SetFile(file);
    loaded.Load(in);
    std::fclose(file);
    const CSpellInstance& strong = loaded.Instance(0);
    const CSpellInstance& shielded = loaded.Instance(1);
    ASSERT_TRUE(strong.active && shielded.active);
    EXPECT_EQ(strong.request.words[72 / 4], strength->At(72)) << "the boost id";
    ASSERT_NE(strong.visual, nullptr);
    EXPECT_STREQ(strong.visual->GetClassName(), "CStrengthSpell");
    EXPECT_EQ(shielded.request.words[68 / 4], 11);
    EXPECT_EQ(shielded.request.words[kShieldLookByte / 4], 1);
    ASSERT_NE(shielded.visual, nullptr);
    EXPECT_STREQ(shielded.visual->GetClassName(), "CMagicShield");
    EXPECT_EQ(shielded.visual->frameCounter, shieldFrame);
    loaded.ReleaseAll();
    // These two pointers belong to the first engine, but the load has cleared the visuals they
    // name. They are dropped here so that the fixture does not reach them when it takes its engine
    // down.
    strength->visual = shield->visual = nullptr;
}

// Healing, the shields, the impact and the resurrection each make the
// visual of their own class, the look byte picking the second script file.
TEST_F(StrengthShieldTest, EachTypeMakesItsOwnVisualClassWithTheScriptItsLookPicks)
{
    struct TCase {
        int32_t type;
        // Byte offset of the look in the request, or -1 for a type that has none; the request's
        // words are then left as they are.
        int32_t lookByte;
        int32_t look;
        const char* className;
        const char* spellName;
        const char* file;
    };
    // The two magic shield rows differ only in look and file: look 0 picks magicshield.mgc and
    // look 1 newmagicshield.mgc, with the same class and spell name. The impact reads its look
    // from byte 64 instead.
    const TCase cases[] = {
        {4, -1, 0, "CHealingMagic", "Healing", "healing.mgc"},
        {kBodyShieldType, kShieldLookByte, 1, "CShieldMagic", "Shield", "newshield.mgc"},
        {kMagicShieldType, kShieldLookByte, 0, "CMagicShield", "Magicshield", "magicshield.mgc"},
        {kMagicShieldType, kShieldLookByte, 1, "CMagicShield", "Magicshield", "newmagicshield.mgc"},
        {kImpactType, 64, 1, "CShieldImpactMagic", "Shield Impact", "newshield.mgc"},
        {32, -1, 0, "CMagicResurrect", "Resurrect", "msummon.mgc"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.className);
        CNpc& caster = AddNpc(50, 50);
        // The resurrection is given a dead target with 0 hit points; the others get one at 10 of
        // 50, which leaves healing something to restore.
        CNpc& target = AddNpc(c.type == 32 ? 0 : 10, 50);
        if (c.type == 32)
            target.StateFlags |= SF_Dead;
        CSpellRequest request(88);
        request.Type() = c.type;
        request.SourceId() = caster.Index;
        request.TargetId() = target.Index;
        request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
        request.Level() = 10;
        if (c.lookByte >= 0)
            request.words[c.lookByte / 4] = c.look;
        CSpellInstance* instance = m_engine.CastSpell(request);
        ASSERT_NE(instance, nullptr);
        Pulses(1);
        ASSERT_NE(instance->visual, nullptr);
        EXPECT_STREQ(instance->visual->GetClassName(), c.className);
        const auto* visual = dynamic_cast<const CInterpreterSpell*>(instance->visual.Get());
        ASSERT_NE(visual, nullptr);
        ASSERT_NE(visual->interpreter, nullptr);
        EXPECT_EQ(visual->interpreter->spellName, c.spellName);
        EXPECT_EQ(visual->interpreter->file, c.file);
        EXPECT_EQ(dynamic_cast<const CScriptedVisual*>(instance->visual.Get()), nullptr) << "not a plain script visual";
    }
    // The body shield's own field: no impact yet, so its scripts see the
    // frame counter plus 999999.
    CNpc& bearer = AddNpc(50, 50);
    CSpellInstance* shield = CastOn(kBodyShieldType, bearer, bearer, 10);
    ASSERT_NE(shield, nullptr);
    Pulses(1);
    const auto* body = dynamic_cast<const CShieldMagic*>(shield->visual.Get());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->lastImpact, -999999);
}

} // namespace
