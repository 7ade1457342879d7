// Healing's remainder arithmetic and its arc of sparkles, drain life that
// never kills, the risen's share of their statistics, the lightning's one
// strike and its chain link, and the meteor strike's nine pulses with its
// rings of fire at the caster's hands.
#include "SpellRulesFixture.h"

#include "agents/Visualizer.h"
#include "effects/AnimEffects.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "spells/ProjectileManager.h"
#include "spells/SpellTypes.h"
#include "spells/SpellVisualSupport.h"
#include "support/ManagerTestSupport.h"
#include "support/EffectLists.h"

namespace {

// The type numbers the requests carry. The death effect's 17 is written out in its own test.
constexpr int32_t kLightning = 1;
constexpr int32_t kHealing = 4;
constexpr int32_t kMeteor = 16;
constexpr int32_t kDrain = 24;
constexpr int32_t kResurrect = 32;

class HealingStrikeTest : public SpellRulesFixture {
protected:
    std::vector<int32_t> HealingTrace(CNpc& caster, CNpc& target, int32_t level, int32_t execute, int32_t pulses);
};

// Hit points after each pulse of a healing with the given execute phase.
std::vector<int32_t> HealingStrikeTest::HealingTrace(CNpc& caster, CNpc& target, int32_t level, int32_t execute,
                                                     int32_t pulses)
{
    CSpellInstance* healing = CastOn(kHealing, caster, target, level);
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value. The check below then returns an empty trace, which the callers see as a
    // failure.
    EXPECT_NE(healing, nullptr);
    std::vector<int32_t> trace;
    if (!healing)
        return trace;
    // The execute phase as the case asks, the life following it.
    healing->totalFrames += execute - healing->execute;
    // Both life words must agree, and execute is written last because the line above needs its old
    // value. Going from a phase of 30 to one of 7, for example, takes 23 off the total.
    healing->At(60) = healing->totalFrames;
    healing->execute = execute;
    // The reading follows the pulse, so the first entry already includes what was given at once.
    for (int32_t i = 0; i < pulses; ++i) {
        Pulses(1);
        trace.push_back(target.m_statistics->Hp);
    }
    return trace;
}

TEST_F(HealingStrikeTest, HealingRestoresTheRemainderAtOnceThenItsShareAPulse)
{
    // Against a maximum of 100, level 0 heals 30 in total and level 99 heals 100. The capped case
    // would reach 90 + 30 = 120 and must stop at 100.
    struct Case {
        const char* name;
        int32_t maxHp, hp, level, execute;
        std::vector<int32_t> hpAfterPulses;
    } cases[] = {
        // Total 100 over 30 pulses: 10 at once (100 - 3 x 30), then 3 a
        // pulse once the cast phase (2 pulses) is spent.
        {"100 over 30", 100, 0, 99, 30, {10, 10, 13, 16, 19}},
        // Total 30 over 64 pulses: 0 a pulse, so the whole 30 at once and
        // nothing more.
        {"30 over 64", 100, 10, 0, 64, {40, 40, 40, 40}},
        {"capped", 100, 90, 0, 64, {100, 100, 100}},
        // An execute phase of 0 pulses: no division, all at once (and no
        // healing pulse follows without an execute or after phase).
        {"no execute phase", 100, 0, 0, 0, {30, 30, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNpc& caster = AddNpc(10, 10);
        CNpc& target = AddNpc(c.hp, c.maxHp);
        EXPECT_EQ(HealingTrace(caster, target, c.level, c.execute, int32_t(c.hpAfterPulses.size())),
                  c.hpAfterPulses);
        // The trace may stop long before the healing is over, so the running instance is released
        // before the next case casts its own.
        m_engine.ReleaseAll();
    }
}

// The remainder given at once is part of the total: 30 over 7 pulses gives
// 2 at once and 4 a pulse for 7 pulses, 30 in all, never 32; 30 over 64
// gives all 30 at once, and the caster is free all the same.
TEST_F(HealingStrikeTest, HealingRestoresItsTotalInAll)
{
    CNpc& caster = AddNpc(10, 10, true);
    CNpc& target = AddNpc(0, 100);
    // 24 pulses reach well past the cast phase and the 7 pulses of execute, so the last entry
    // shows the sum at rest: 2 + 7 x 4 = 30.
    const std::vector<int32_t> trace = HealingTrace(caster, target, 0, 7, 24);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), 2);
    EXPECT_EQ(trace.back(), 30);
    m_engine.ReleaseAll();

    CNpc& healer = AddNpc(10, 10, true);
    CNpc& hurt = AddNpc(0, 100);
    // Marks the healer as casting by hand, so that the IsBusy check at the end proves the healing
    // cleared the mark even though its share a pulse is 0.
    healer.m_magic->state |= 1;
    const std::vector<int32_t> atOnce = HealingTrace(healer, hurt, 0, 64, 24);
    ASSERT_FALSE(atOnce.empty());
    EXPECT_EQ(atOnce.back(), 30);
    EXPECT_FALSE(healer.m_magic->IsBusy()) << "the caster is no longer casting";
}

TEST_F(HealingStrikeTest, HealingAPartyCastersTargetRaisesTheLeadersLookUntilItEnds)
{
    CNpc& hero = AddNpc(20, 100, true);
    CSpellInstance* healing = CastOn(kHealing, hero, hero, 99);
    ASSERT_NE(healing, nullptr);
    Pulses(1);
    // The count goes up with the first pulse and has to come down again when the instance ends, or
    // the leader's look would stay raised.
    EXPECT_EQ(m_engine.specialEffectCount, 1);
    RunOut(*healing);
    EXPECT_EQ(m_engine.specialEffectCount, 0);
    EXPECT_EQ(hero.m_statistics->Hp, 100);
    // A dead target gets nothing over the pulses.
    CNpc& dead = AddNpc(0, 100);
    dead.StateFlags |= SF_Dead;
    CSpellInstance* late = CastOn(kHealing, hero, dead, 99);
    ASSERT_NE(late, nullptr);
    Pulses(1);
    // What the first pulse gives is taken as it stands and not compared with zero. The test only
    // fixes that ten more pulses add nothing to it.
    const int32_t atOnce = dead.m_statistics->Hp;
    Pulses(10);
    EXPECT_EQ(dead.m_statistics->Hp, atOnce);
    RunOut(*late);
}

// Begin lays an arc of animation 209 from 32 above the caster, its first
// sparkle 8 pulses late; a cast on two targets begins nothing.
TEST_F(HealingStrikeTest, HealingLaysAnArcOfSparklesFromTheCaster)
{
    for (const bool twoTargets : {false, true}) {
        SCOPED_TRACE(twoTargets ? "two targets" : "one target");
        CAnimEffectList::Clear();
        CNpc& caster = AddNpc(10, 10);
        CNpc& target = AddNpc(10, 100);
        caster.X = 1400;
        caster.Y = 1380;
        caster.Height = 5;
        CSpellInstance* healing = CastOn(kHealing, caster, target);
        ASSERT_NE(healing, nullptr);
        // The second target is added between the cast and the first pulse, because the arc is laid
        // in that pulse and looks at the targets then.
        if (twoTargets)
            healing->targets.push_back(healing->targets[0]);
        Pulses(1);
        const std::vector<CAnimEffect*> effects = LiveAnimEffects();
        if (twoTargets) {
            EXPECT_TRUE(effects.empty());
        } else {
            ASSERT_GE(effects.size(), 3u);
            EXPECT_EQ(effects[0]->m_startDelay, 8);
            for (size_t i = 0; i < effects.size(); ++i) {
                EXPECT_EQ(effects[i]->m_animation, 209);
                EXPECT_EQ(effects[i]->m_list, 2);
                EXPECT_EQ(MadeAt(*effects[i])[2], 5 + 32) << "on the caster's height, 32 up";
                // Each sparkle starts one pulse after the one before it, so the fourth waits 8 + 3
                // = 11 pulses and the arc appears to grow away from the caster.
                EXPECT_EQ(effects[i]->m_startDelay, 8 + int32_t(i));
            }
        }
        m_engine.ReleaseAll();
    }
    // The effect list is static and outlives the fixture, so sparkles left in it would be counted
    // by the next test that looks.
    CAnimEffectList::Clear();
}

TEST_F(HealingStrikeTest, DrainLifeMovesHitPointsToTheCasterButNeverKills)
{
    CNpc& vampire = AddNpc(10, 100);
    CNpc& victim = AddNpc(1, 100);
    CSpellInstance* drain = CastOn(kDrain, vampire, victim, 10);
    ASSERT_NE(drain, nullptr);
    // Begin and the first update: 1 to drain (at least 1), the whole of it
    // in one pulse since the share of 10 pulses is 0.
    Pulses(1);
    // Word 72 is the total to drain and word 68 what is still left of it. The victim keeps its
    // last point, yet the caster is paid the full 1 and goes from 10 to 11.
    EXPECT_EQ(drain->At(72), 1);
    EXPECT_EQ(drain->At(68), 0);
    EXPECT_EQ(victim.m_statistics->Hp, 1);
    EXPECT_EQ(vampire.m_statistics->Hp, 11);
    RunOut(*drain);
    EXPECT_FALSE(drain->active);
    EXPECT_EQ(victim.m_statistics->Hp, 1) << "drain life never kills";
    // Counts the slots still in use in the whole visual table, so a visual left behind by the
    // drain shows up wherever it was put.
    int32_t held = 0;
    for (int32_t slot = 0; slot < m_visuals->Capacity(); ++slot)
        held += m_visuals->At(slot) ? 1 : 0;
    EXPECT_EQ(held, 0) << "both its visuals went with it";

    // The same vampire casts again, so its 51 is the 11 from the first drain plus half of 80. A
    // change to the first half of the test moves this number too.
    CNpc& full = AddNpc(80, 100);
    CSpellInstance* second = CastOn(kDrain, vampire, full, 10);
    ASSERT_NE(second, nullptr);
    RunOut(*second);
    EXPECT_EQ(full.m_statistics->Hp, 40) << "half its hit points";
    EXPECT_EQ(vampire.m_statistics->Hp, 51);
}

TEST_F(HealingStrikeTest, TheRisenKeepTheirShareOfTheirStatisticsAndPartyMembersTheirWholeHitPoints)
{
    CNpc& priest = AddNpc(10, 10);
    CNpc& ghoul = AddNpc(0, 80);
    ghoul.StateFlags |= SF_Dead;
    ghoul.m_statistics->Offense = 30;
    // An odd maximum shows the rounding: half of 21 is 10.5, and the risen gets 10 mana.
    ghoul.m_statistics->MaxMana = 21;
    CNpc& hero = AddNpc(0, 60, true);
    hero.StateFlags |= SF_Dead;
    hero.m_statistics->Offense = 30;
    CSpellInstance* risen = CastOn(kResurrect, priest, ghoul, 10);
    ASSERT_NE(risen, nullptr);
    Pulses(1);
    EXPECT_FALSE(ghoul.StateFlags & SF_Dead);
    EXPECT_EQ(ghoul.m_statistics->Hp, 40);
    EXPECT_EQ(ghoul.m_statistics->BaseMaxHitpoints, 40);
    EXPECT_EQ(ghoul.m_statistics->Mana, 10);
    EXPECT_EQ(ghoul.m_statistics->Offense, 15);
    EXPECT_EQ(ghoul.m_statistics->BaseOffense, 15);
    EXPECT_EQ(ghoul.ClassValues.SummonedBy, priest.Index);
    // The same spell at the same level as the ghoul's. The hero differs in being a party member,
    // so it comes back with 60 of 60 hit points where the ghoul's rule would give 30, and keeps
    // its offense of 30.
    CSpellInstance* back = CastOn(kResurrect, priest, hero, 10);
    ASSERT_NE(back, nullptr);
    RunOut(*risen);
    RunOut(*back);
    EXPECT_EQ(hero.m_statistics->Hp, 60);
    EXPECT_EQ(hero.m_statistics->Offense, 30) << "nothing else is scaled";
}

TEST_F(HealingStrikeTest, LightningStrikesOnlyTheFirstTargetOnceItsCastAndConnectAreSpent)
{
    CNpc& mage = AddNpc(10, 10, true);
    CNpc& ghoul = AddNpc(50, 50);
    CSpellInstance* bolt = CastOn(kLightning, mage, ghoul, 20);
    ASSERT_NE(bolt, nullptr);
    // Two copies of the ghoul make three targets. A strike on each of them would leave 50 - 45 = 5
    // hit points instead of 35.
    bolt->targets.push_back(bolt->targets[0]);
    bolt->targets.push_back(bolt->targets[0]);
    EXPECT_EQ(bolt->At(68), 3) << "cast + connect";
    // Two of the three waiting pulses pass without harm, though the leader's look is already
    // raised. The next pulse strikes and frees the caster at once, before the instance itself is
    // over.
    Pulses(2);
    EXPECT_EQ(ghoul.m_statistics->Hp, 50);
    EXPECT_EQ(m_engine.specialEffectCount, 1);
    Pulses(1);
    EXPECT_EQ(ghoul.m_statistics->Hp, 35) << "one strike of 15, not three";
    EXPECT_EQ(bolt->At(60), 1);
    EXPECT_FALSE(mage.m_magic->IsBusy());
    // Further pulses after the strike, to catch a bolt that would hit again while it fades.
    Pulses(3);
    EXPECT_EQ(ghoul.m_statistics->Hp, 35);
    RunOut(*bolt);
    EXPECT_EQ(m_engine.specialEffectCount, 0);
}

TEST_F(HealingStrikeTest, AChainLinkDealsItsOwnDamageAndLeavesTheCasterAlone)
{
    CNpc& dragon = AddNpc(10, 10, true);
    CNpc& ghoul = AddNpc(50, 50);
    // The dragon is already casting, as it would be in the middle of a chain. A link that cleared
    // this mark on ending would free the caster too early.
    dragon.m_magic->state |= 1;
    CSpellRequest request(88);
    request.Type() = kLightning;
    request.SourceId() = dragon.Index;
    request.TargetId() = ghoul.Index;
    request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
    // The words are indexed by byte offset over four. Offset 72, word 18, carries the link's own
    // damage of 25, so the request needs no level, and no random part is added: 50 - 25 = 25.
    request.words[60 / 4] = 1;
    request.words[72 / 4] = 25;
    request.words[80 / 4] = 1;
    CSpellInstance* link = m_engine.CastSpell(request);
    ASSERT_NE(link, nullptr);
    Pulses(1);
    // The caster is a party member, and a lightning cast in the usual way would have raised this
    // count to 1 by now.
    EXPECT_EQ(m_engine.specialEffectCount, 0);
    RunOut(*link);
    EXPECT_EQ(ghoul.m_statistics->Hp, 25) << "exactly 25";
    EXPECT_TRUE(dragon.m_magic->IsBusy()) << "the casting state is the chain's";
    EXPECT_EQ(m_engine.specialEffectCount, 0);
}

TEST_F(HealingStrikeTest, ALightningWhoseCasterVanishedDealsNothingAndStillEnds)
{
    CNpc& mage = AddNpc(10, 10);
    CNpc& ghoul = AddNpc(50, 50);
    CSpellInstance* bolt = CastOn(kLightning, mage, ghoul, 20);
    ASSERT_NE(bolt, nullptr);
    Pulses(1);
    // The caster goes after the first pulse, while the strike is due in the third. The bolt then
    // has to find its source missing at the very moment it would deal damage.
    m_agents.RemoveAgent(mage.Index);
    // Fewer than 50 pulses means that the instance ended by itself, without the strike it was
    // waiting for.
    EXPECT_LT(RunOut(*bolt), 50);
    EXPECT_EQ(ghoul.m_statistics->Hp, 50);
}

TEST_F(HealingStrikeTest, TheMeteorStrikeLastsNinePulsesAndThrowsInItsEighth)
{
    CNpc& mage = AddNpc(10, 10, true);
    CNpc& ghoul = AddNpc(50, 50);
    CSpellInstance* meteor = CastOn(kMeteor, mage, ghoul, 10);
    ASSERT_NE(meteor, nullptr);
    mage.m_magic->state |= 1;
    std::vector<int32_t> thrown;
    int32_t pulses = 0;
    // The bound of 40 keeps a meteor that never ends from hanging the test.
    while (meteor->active && pulses < 40) {
        const int32_t before = meteor->At(64);
        Pulses(1);
        ++pulses;
        // A change in word 64 marks the throw, as the damage is stored there. The instance must
        // still be active, since a change made by its release is no throw.
        if (meteor->active && meteor->At(64) != before)
            thrown.push_back(pulses);
        if (pulses == 1) {
            EXPECT_EQ(m_engine.specialEffectCount, 1);
        }
    }
    EXPECT_EQ(thrown, std::vector<int32_t>{8}) << "the throw in the eighth update";
    EXPECT_EQ(pulses, 10) << "nine pulses, released at the tenth update";
    EXPECT_EQ(m_engine.specialEffectCount, 0);
    EXPECT_FALSE(mage.m_magic->IsBusy());
}

// The eighth pulse's throw: a fire shot of kind 3 from the caster at each
// agent target, or at a target point with no target agent.
TEST_F(HealingStrikeTest, TheMeteorStrikeThrowsAFireShotAtEachTarget)
{
    for (const bool atPoint : {false, true}) {
        SCOPED_TRACE(atPoint ? "at a point" : "at an agent");
        // Clears out the shots of the round before, so that the shot at slot 0 below belongs to
        // this meteor.
        Projectiles().Clear();
        CNpc& mage = AddNpc(10, 10);
        CNpc& ghoul = AddNpc(50, 50);
        // Any alignment other than the default would do. It is checked on the shot, which has to
        // take it from its caster.
        mage.m_alignment = 3;
        CSpellRequest request(88);
        request.Type() = kMeteor;
        request.SourceId() = mage.Index;
        request.Level() = 10;
        if (atPoint) {
            request.Flags() = kSpellSourceAgent | kSpellTargetPoint;
            request.Target()[0] = 400;
            request.Target()[1] = 0;
            request.Target()[2] = 900;
            request.Target()[3] = 0;
        } else {
            request.TargetId() = ghoul.Index;
            request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
        }
        CSpellInstance* meteor = m_engine.CastSpell(request);
        ASSERT_NE(meteor, nullptr);
        // Seven pulses bring the spell to just before the throw, so the empty list here and the
        // shot after one more pulse pin it to the eighth.
        Pulses(7);
        EXPECT_EQ(Projectiles().LiveCount(), 0);
        Pulses(1);
        ASSERT_GE(Projectiles().LiveCount(), 1);
        const CProjectile& shot = *Projectiles().At(0);
        EXPECT_EQ(shot.launcherKind, 3);
        EXPECT_EQ(shot.shooter, mage.Index);
        // An agent target travels with the shot as its forced result, so the hit is settled at the
        // throw. A shot at a point carries -1 and settles nothing beforehand.
        EXPECT_EQ(shot.forcedResult, atPoint ? -1 : ghoul.Index);
        EXPECT_EQ(shot.alignment, 3);
        EXPECT_EQ(shot.damage, 40);
        EXPECT_EQ(shot.damageKind, 2) << "fire";
        RunOut(*meteor);
        Projectiles().Clear();
    }
}

// In the pulse before the throw a ring of animation 50 is laid on the
// ground at each of the first two special points of the caster's picture;
// a caster without a picture lays none.
TEST_F(HealingStrikeTest, TheMeteorStrikeLaysRingsOfFireAtTheCastersHands)
{
    // FreeSprite wants the address of a sprite pointer. The deleter's own parameter serves, as
    // nothing reads the pointer afterwards.
    struct SpriteFree {
        void operator()(TSprite* sprite) const { FreeSprite(&sprite); }
    };
    std::unique_ptr<CImageManager> images = ImagesWithCounts({});
    // Kept so that the global can be put back at the end. The test's own manager is a local, and
    // the global must not point at it once the test returns.
    CImageManager* previousImages = g_ImageManager;
    g_ImageManager = images.get();
    std::vector<uint16_t> pixels(40 * 60, 1);
    std::unique_ptr<TSprite, SpriteFree> picture(CreateSprite16(pixels.data(), 40, 60));
    // Six pairs of x and y. The first two, (10, 20) and (30, 40), stand for the hands, and -1
    // fills the rest.
    const int16_t points[12] = {10, 20, 30, 40, -1, -1, -1, -1, -1, -1, -1, -1};
    const int32_t image = images->RequestImage(images->AddImage(picture.get(), 0, points, -1), 0);

    for (const bool pictured : {true, false}) {
        SCOPED_TRACE(pictured ? "with a picture" : "without one");
        CAnimEffectList::Clear();
        CNpc& mage = AddNpc(10, 10);
        CNpc& ghoul = AddNpc(50, 50);
        // A height other than 0 tells ground from caster: the rings must lie at 0, not at 7.
        mage.Height = 7;
        if (pictured) {
            mage.m_visualizer = std::make_unique<CVisualizer>();
            mage.m_visualizer->agent = &mage;
            mage.m_visualizer->spriteX = 1000;
            mage.m_visualizer->spriteY = 1200;
            mage.m_visualizer->image = image;
            mage.m_visualizer->imageList = 0;
            mage.m_visualizer->imageData = images->GetImage(image, 0);
        }
        CSpellInstance* meteor = CastOn(kMeteor, mage, ghoul, 10);
        ASSERT_NE(meteor, nullptr);
        Pulses(6);
        EXPECT_TRUE(LiveAnimEffects().empty()) << "nothing before the seventh update";
        Pulses(1);
        const std::vector<CAnimEffect*> effects = LiveAnimEffects();
        if (!pictured) {
            EXPECT_TRUE(effects.empty());
        } else {
            ASSERT_FALSE(effects.empty());
            // The picture's corner at map (1000, 1200) plus each point.
            const int32_t centres[2][2] = {{1010, 1220}, {1030, 1240}};
            int32_t near[2] = {0, 0};
            for (const CAnimEffect* effect : effects) {
                EXPECT_EQ(effect->m_animation, 50);
                EXPECT_EQ(effect->m_list, 2);
                EXPECT_EQ(effect->m_kind, 5);
                EXPECT_EQ(effect->m_startDelay, 0);
                EXPECT_EQ(MadeAt(*effect)[2], 0) << "on the ground";
                // An effect belongs to a hand when it lies within 20 across and 10 down of it. The
                // total is then held against the number of effects to find any that lie elsewhere.
                for (int c = 0; c < 2; ++c)
                    if (std::abs(MadeAt(*effect)[0] - centres[c][0]) <= 20 && std::abs(MadeAt(*effect)[1] - centres[c][1]) <= 10)
                        ++near[c];
            }
            EXPECT_EQ(near[0] + near[1], int32_t(effects.size()));
            EXPECT_EQ(near[0], near[1]) << "one ring at each hand";
        }
        Pulses(1);
        // Compares the counts alone, since the effects gathered a pulse ago may no longer be the
        // live ones.
        EXPECT_EQ(LiveAnimEffects().size(), effects.size()) << "none at the throw";
        RunOut(*meteor);
        Projectiles().Clear();
        // The visualizer holds data from the local image manager, and the agent outlives this
        // test's locals, so it is taken off here.
        mage.m_visualizer.reset();
    }
    CAnimEffectList::Clear();
    g_ImageManager = previousImages;
}

// Variants 0 to 3 show one of the four death visuals, which ends the
// instance; any other shows none and End lets the slot go.
TEST_F(HealingStrikeTest, ADeathEffectShowsTheVisualOfItsVariant)
{
    CNpc& ghoul = AddNpc(0, 10);
    // The class names count from 1, so variant 0 shows the first effect and 3 the fourth. 7 lies
    // outside the range and has no visual.
    struct Case {
        int32_t variant;
        const char* visual;
    } cases[] = {{0, "CDeathEffect1Magic"}, {3, "CDeathEffect4Magic"}, {7, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        CSpellRequest request(72);
        request.Type() = 17;
        request.SourceId() = request.TargetId() = ghoul.Index;
        request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
        // The variant is the last word of the request: offset 68 of 72 bytes, word 17.
        request.words[68 / 4] = c.variant;
        CSpellInstance* death = m_engine.CastSpell(request);
        ASSERT_NE(death, nullptr);
        Pulses(1);
        if (c.visual) {
            ASSERT_NE(death->visual, nullptr);
            EXPECT_STREQ(death->visual->GetClassName(), c.visual);
        } else {
            EXPECT_EQ(death->visual, nullptr);
        }
        // A limit above the 112 pulses, so that a variant without a visual is also seen to end by
        // itself.
        EXPECT_LT(RunOut(*death), 200) << "the default phases, 112 pulses";
    }
}

// A spell on an agent the party cannot see shows nothing on it: its record
// has a picture only while the agent's visualizer is shown.
TEST_F(HealingStrikeTest, AnNpcRecordHasAPictureOnlyWhileTheAgentIsShown)
{
    struct RecordSpriteFree {
        void operator()(TSprite* sprite) const { FreeSprite(&sprite); }
    };
    std::unique_ptr<CImageManager> images = ImagesWithCounts({});
    CImageManager* previousImages = g_ImageManager;
    g_ImageManager = images.get();
    std::vector<uint16_t> pixels(8 * 8, 1);
    std::unique_ptr<TSprite, RecordSpriteFree> picture(CreateSprite16(pixels.data(), 8, 8));
    const int16_t points[12] = {};
    const int32_t image = images->RequestImage(images->AddImage(picture.get(), 0, points, -1), 0);
    CNpc& ghoul = AddNpc(50, 50);
    ghoul.m_visualizer = std::make_unique<CVisualizer>();
    ghoul.m_visualizer->agent = &ghoul;
    ghoul.m_visualizer->image = image;
    ghoul.m_visualizer->imageList = 0;
    ghoul.m_visualizer->imageData = images->GetImage(image, 0);
    CSpellTarget record;
    record.code = kTargetCodeNpc;
    record.kind = kTargetKindNpc;
    record.id = ghoul.Index;
    // One record is refreshed three times over. It has to drop its picture when the agent goes out
    // of sight and take it up again when the agent returns, so nothing may stick from the round
    // before.
    for (const int32_t seen : {1, 0, 1}) {
        SCOPED_TRACE(seen);
        ghoul.m_visualizer->seen = seen;
        const int32_t map = CMagicSemantic::RefreshTarget(record);
        EXPECT_EQ(record.picture != nullptr, seen == 1);
        // With no picture the image index and the returned map are both -1, so neither can be
        // mistaken for a real one.
        EXPECT_EQ(record.imageIndex, seen ? image : -1);
        EXPECT_EQ(map, seen ? ghoul.CurrentMap : -1);
    }
    ghoul.m_visualizer.reset();
    g_ImageManager = previousImages;
}

TEST(SpellRandomPlusTest, ARollPlusItsBaseStaysWithinInt32)
{
    // A range of 0 or below adds nothing, and neither does a range of 1. A sum past the top stays
    // at INT32_MAX: with a base 3 below it, a roll of 9 gives the maximum and does not wrap to a
    // negative number.
    struct Case {
        int32_t range, base;
        int32_t least, most;
    } cases[] = {
        {0, INT32_MAX, INT32_MAX, INT32_MAX},
        {-5, 7, 7, 7},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {1, INT32_MIN, INT32_MIN, INT32_MIN},
        {INT32_MAX, INT32_MIN, INT32_MIN, -1},
        {10, INT32_MAX - 3, INT32_MAX - 3, INT32_MAX},
    };
    for (const Case& c : cases)
        for (int32_t draw = 0; draw < 20; ++draw) {
            // The roll is random, so the bounds are tried on 20 draws a case and no exact value is
            // expected.
            const int32_t roll = SpellRandomPlus(c.range, c.base);
            EXPECT_GE(roll, c.least) << c.range << " " << c.base;
            EXPECT_LE(roll, c.most) << c.range << " " << c.base;
        }
}

TEST_F(HealingStrikeTest, TheStrikesOfTheLargestTableWordsDealTheLargestDamage)
{
    // Drops what was read before, so that the casts below take their numbers from limits.dat. This
    // has to come before the load.
    ForgetSpellTables();
    g_PropertyLists.Reset();
    {
        CPropertyListWriter writer("limits.dat");
        // All five entries hold the same value, so the level of the cast doesn't matter.
        for (const char* table : {"LightningDamage", "LightningRandomDamage", "MeteorStrikeDamage",
                                  "MeteorStrikeRandomDamage"})
            writer.List(table, {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX});
        ASSERT_TRUE(writer.Close());
    }
    g_PropertyLists.Load("limits.dat");
    CNpc& mage = AddNpc(10, 10, true);
    CNpc& ghoul = AddNpc(50, 50);
    CSpellInstance* bolt = CastOn(kLightning, mage, ghoul, 20);
    ASSERT_NE(bolt, nullptr);
    RunOut(*bolt);
    // Base and random damage are both INT32_MAX and their sum is held there. The hit points then
    // go to -2147483597, which still fits, and are not raised to 0.
    EXPECT_EQ(ghoul.m_statistics->Hp, 50 - INT32_MAX);

    Projectiles().Clear();
    CNpc& troll = AddNpc(50, 50);
    CSpellInstance* meteor = CastOn(kMeteor, mage, troll, 10);
    ASSERT_NE(meteor, nullptr);
    Pulses(8);
    ASSERT_GE(Projectiles().LiveCount(), 1);
    EXPECT_EQ(Projectiles().At(0)->damage, INT32_MAX);
    // The same damage as the shot carries, kept in the instance at the throw.
    EXPECT_EQ(meteor->At(64), INT32_MAX);
    RunOut(*meteor);
    Projectiles().Clear();
}

TEST_F(HealingStrikeTest, HealingDrainAndTheRisenTakeTheLargestSharesHeld)
{
    ForgetSpellTables();
    g_PropertyLists.Reset();
    {
        CPropertyListWriter writer("limits.dat");
        for (const char* table : {"HealingBoostRate", "VampireDrainRate", "ResurrectLevel"})
            writer.List(table, {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX});
        ASSERT_TRUE(writer.Close());
    }
    g_PropertyLists.Load("limits.dat");
    CNpc& priest = AddNpc(10, 10);

    CNpc& wounded = AddNpc(10, INT32_MAX);
    CSpellInstance* healing = CastOn(kHealing, priest, wounded, 10);
    ASSERT_NE(healing, nullptr);
    RunOut(*healing);
    EXPECT_EQ(wounded.m_statistics->Hp, INT32_MAX);

    // Five short of its maximum, so the first share already overfills the vampire and its hit
    // points must stop at INT32_MAX.
    CNpc& vampire = AddNpc(INT32_MAX - 5, INT32_MAX);
    CNpc& victim = AddNpc(INT32_MAX, INT32_MAX);
    CSpellInstance* drain = CastOn(kDrain, vampire, victim, 10);
    ASSERT_NE(drain, nullptr);
    Pulses(1);
    // The first share is 2147483647 / 10 = 214748364, which leaves 1932735283 to drain. The victim
    // still ends with 1 hit point, though the total equals all it had.
    EXPECT_EQ(drain->At(68), INT32_MAX - INT32_MAX / 10) << "a tenth of the whole drained";
    RunOut(*drain);
    EXPECT_EQ(vampire.m_statistics->Hp, INT32_MAX);
    EXPECT_EQ(victim.m_statistics->Hp, 1);

    CNpc& ghoul = AddNpc(0, INT32_MAX);
    ghoul.StateFlags |= SF_Dead;
    ghoul.m_statistics->Offense = -5;
    CSpellInstance* risen = CastOn(kResurrect, priest, ghoul, 10);
    ASSERT_NE(risen, nullptr);
    Pulses(1);
    EXPECT_EQ(ghoul.m_statistics->Hp, INT32_MAX);
    // The share is a percentage: -5 x 2147483647 = -10737418235, too large for 32 bits, and a
    // hundredth of that, cut toward zero, is -107374182. The hit points go past the top in the
    // same way and are held at INT32_MAX.
    EXPECT_EQ(ghoul.m_statistics->Offense, -107374182);
    RunOut(*risen);
}

} // namespace
