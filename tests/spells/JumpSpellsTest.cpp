// TeleportJump, Berserk, Leadership and HardenedWall on live agents: the
// jump's path check, the followers a leader may keep, the wall's corpses,
// and the pairing and closing of portals.
#include "ShiftFixture.h"

#include "graphics/DrawCommands.h"
#include "rules/Boost.h"
#include "spellfx/ParticleEmitter.h"
#include "spells/ArmedActions.h"
#include "spells/JumpSpells.h"
#include "world/CellManager.h"
#include "world/RegionSet.h"

#include <cmath>

namespace {

// Runs TeleportJump, Berserk, Leadership, HardenedWall and portals on agents and checks where the
// agents end up, whom they fight, who stays in the party and which portals stay linked. The
// fixture puts its own cell manager and particle list behind the globals for the life of a test.
// CastAtMapPoint serves casts at a point and CastOn casts at an agent; Pulses then steps the
// engine and RunOut takes a spell to its end. The portal tests build on the same fixture and give
// portals their keys by hand.
class JumpSpellsTest : public ShiftFixture {
protected:
    JumpSpellsTest()
    {
        m_cells = std::make_unique<CCellManager>(nullptr, nullptr);
        m_previousCells = g_CellManager;
        g_CellManager = m_cells.get();
        m_previousParticles = g_ParticleSystemList;
        g_ParticleSystemList = &m_particles;
    }
    // The spells and visuals are released while the globals still lead to this fixture's cells and
    // particles. Only then are the old pointers put back, before the members themselves are
    // destroyed.
    ~JumpSpellsTest() override
    {
        m_engine.ReleaseAll();
        m_visuals->ClearAll();
        g_ParticleSystemList = m_previousParticles;
        g_CellManager = m_previousCells;
    }
    // A cast from the caster at the world point of a map point.
    CSpellInstance* CastAtMapPoint(int32_t type, const CAgent& caster, int32_t x, int32_t y, int32_t bytes = 80)
    {
        int32_t h = 0;
        // Converts x and y in place and fills h, so words 10 to 12 below hold world coordinates
        // and not the map point passed in. The byte count has to reach past word 12, that is at
        // least 52 bytes.
        MapToWorld(x, y, h);
        CSpellRequest request(bytes);
        request.Type() = type;
        request.SourceId() = caster.Index;
        request.Flags() = kSpellSourceAgent | kSpellTargetPoint;
        request.Level() = 10;
        request.words[10] = x;
        request.words[11] = y;
        request.words[12] = h;
        return m_engine.CastSpell(request);
    }
    // A creature the agent commands, following the party through Leadership.
    int32_t Follower(const CAgent& leader)
    {
        CNpc& npc = Creature("wolf");
        npc.ClassValues.SummonedBy = leader.Index;
        const int32_t index = npc.Index;
        m_agents.AddToParty(index);
        // The flag can be set only once AddToParty has given the creature a slot; before that
        // FindMember has none to return.
        m_party.Member(m_party.FindMember(index))->flags |= kMemberFollower;
        return index;
    }
    bool Follows(int32_t agent) const
    {
        const int32_t slot = m_party.FindMember(agent);
        return slot >= 0 && (m_party.Member(slot)->flags & kMemberFollower);
    }
    // Walks the whole capacity, not the live size, and accepts just permanent boosts, so a
    // temporary one of the same type is passed over. No match gives 0, the same as a boost of
    // value 0.
    int32_t Boost(const CAgent& agent, int32_t type) const
    {
        const CStatistics& s = *agent.m_statistics;
        for (int32_t i = 0; i < s.BoostCapacity(); ++i)
            if (s.Boosts()[i].type == type && s.Boosts()[i].duration == kBoostPermanent)
                return s.Boosts()[i].value;
        return 0;
    }

    std::unique_ptr<CCellManager> m_cells;
    CCellManager* m_previousCells = nullptr;
    CParticleSystemList m_particles;
    CParticleSystemList* m_previousParticles = nullptr;
};

TEST_F(JumpSpellsTest, TeleportJumpLandsOnTheTargetCellOnlyWhenAPathLeadsThere)
{
    CPartyMember& hero = Hero(3200, 1600);
    const int32_t column = hero.CellX(), row = hero.CellY();
    const int32_t goalX = 3200 + 320, goalY = 1600 + 64;

    CSpellInstance* walled = nullptr;
    {
        // Walled in: every cell within two of its own blocked.
        for (int32_t du = -2; du <= 2; ++du)
            for (int32_t dv = -2; dv <= 2; ++dv)
                if (du != 0 || dv != 0)
                    m_cells->CellAt(column + du, row + dv).flags |= kCellBlocked;
        walled = CastAtMapPoint(kTeleportJumpType, hero, goalX, goalY);
        ASSERT_NE(walled, nullptr);
        // Marks the hero's magic state by hand, so that the IsBusy check below shows a failed jump
        // letting its caster go as well.
        hero.m_magic->state |= 1;
        EXPECT_LE(RunOut(*walled), 3) << "no path: the spell ends at once";
        EXPECT_EQ(hero.CellX(), column);
        EXPECT_EQ(hero.CellY(), row);
        EXPECT_FALSE(hero.m_magic->IsBusy());
    }
    for (int32_t du = -2; du <= 2; ++du)
        for (int32_t dv = -2; dv <= 2; ++dv)
            m_cells->CellAt(column + du, row + dv).flags &= uint16_t(~kCellBlocked);
    CSpellInstance* jump = CastAtMapPoint(kTeleportJumpType, hero, goalX, goalY);
    ASSERT_NE(jump, nullptr);
    Pulses(1);
    EXPECT_GT(jump->At(kSpellDelayByte), 1) << "the line of effects to the point sets the delay";
    RunOut(*jump);
    // The column is skewed by y: (3520 + 1664) / 32 = 162, and the row is 1664 / 32 = 52. From
    // (3200, 1600), column 150 and row 50, the jump covers 12 columns and 2 rows.
    EXPECT_EQ(hero.CellX(), (goalX + goalY) / 32);
    EXPECT_EQ(hero.CellY(), goalY / 32);
    EXPECT_EQ(hero.m_visualizer->visibility, 100) << "faded out and in again";
}

TEST_F(JumpSpellsTest, LeadershipKeepsTheLaterFollowersUpToTheCapAndSendsAFollowerAway)
{
    CPartyMember& hero = Hero();
    // Joining order decides who stays: with a cap of two and three followers, the one who joined
    // first is let go.
    const int32_t earlier = Follower(hero);
    const int32_t later = Follower(hero);
    CNpc& wolf = Creature("wolf");
    wolf.ClassValues.SummonedBy = hero.Index;
    const int32_t fresh = wolf.Index;

    // LeadershipLevel 2: one earlier follower may stay beside the new one.
    CSpellInstance* lead = CastOn(kLeadershipType, hero, wolf);
    ASSERT_NE(lead, nullptr);
    RunOut(*lead);
    EXPECT_FALSE(Follows(earlier));
    EXPECT_EQ(m_party.FindMember(earlier), -1);
    EXPECT_TRUE(Follows(later));
    EXPECT_TRUE(Follows(fresh));

    // Cast at a follower: it goes.
    lead = CastOn(kLeadershipType, hero, *m_agents.GetAgent(later));
    ASSERT_NE(lead, nullptr);
    RunOut(*lead);
    EXPECT_EQ(m_party.FindMember(later), -1);
    EXPECT_TRUE(Follows(fresh));

    // A creature someone else commands only sees the effects.
    CNpc& stranger = Creature("wolf");
    lead = CastOn(kLeadershipType, hero, stranger);
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(lead->At(kLeadershipRefusedByte), 0);
    RunOut(*lead);
    EXPECT_EQ(m_party.FindMember(stranger.Index), -1);
}

TEST_F(JumpSpellsTest, TheWallRunsAcrossTheCastersLineOfSightAndNeverDividesByZero)
{
    struct Case {
        int32_t sx, sz;
        int32_t x[kWallCorpses], z[kWallCorpses];
    };
    // The centre at (1000, 2000).
    const Case cases[] = {
        // From 120 south: 96 apart, from 120 on one side to 264 on the other.
        {1000, 1880, {880, 976, 1072, 1168, 1264}, {2000, 2000, 2000, 2000, 2000}},
        // From 240 west: 48 apart along z.
        {760, 2000, {1000, 1000, 1000, 1000, 1000}, {2120, 2072, 2024, 1976, 1928}},
        // On the centre: along x, 96 apart.
        {1000, 2000, {1120, 1024, 928, 832, 736}, {2000, 2000, 2000, 2000, 2000}},
    };
    for (const Case& c : cases) {
        int32_t x[kWallCorpses], z[kWallCorpses];
        // The spacing is 11520 divided by the distance to the centre: 11520 / 120 = 96 and 11520 /
        // 240 = 48. The first corpse stands 120 from the centre and the others step toward the far
        // side, so in the first case x runs 880, 976, 1072, 1168, 1264. At distance 0 there is
        // nothing to divide by, and a fixed direction along x with a step of 96 is expected.
        SpellHardenedWall::CorpsePoints(c.sx, c.sz, 1000, 2000, x, z);
        for (int32_t n = 0; n < kWallCorpses; ++n) {
            EXPECT_EQ(x[n], c.x[n]) << c.sx << "," << c.sz << " corpse " << n;
            EXPECT_EQ(z[n], c.z[n]) << c.sx << "," << c.sz << " corpse " << n;
        }
    }
}

TEST_F(JumpSpellsTest, AWallRaisesFiveResistantCorpsesOfTheCasterAndASecondWallFellsTheFirst)
{
    CNpc& caster = Creature("wolf", 3200, 1600);
    caster.m_alignment = 3;
    CNpc& enemy = Creature("wolf", 3400, 1700);
    enemy.StartFight(caster.Index, 0);
    CSpellInstance* wall = CastAtMapPoint(kHardenedWallType, caster, 3200, 1800);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->startDelay, 1) << "the wall stands before Begin";
    Pulses(1);
    ASSERT_EQ(wall->TargetCount(), kWallCorpses);
    std::vector<int32_t> corpses;
    for (const CSpellTarget& target : wall->targets) {
        CAgent* corpse = m_agents.GetAgent(target.id);
        ASSERT_NE(corpse, nullptr);
        // The ids are copied out because they are needed after the wall has run out and again when
        // the second one stands.
        corpses.push_back(target.id);
        EXPECT_EQ(corpse->GetClass()->classIndex, ClassOf("Hardened Corpse"));
        EXPECT_EQ(corpse->ClassValues.SummonedBy, caster.Index);
        EXPECT_EQ(corpse->m_alignment, 3);
        EXPECT_EQ(corpse->m_statistics->Level, 3);
    }
    // Lightning, poison, fire, spirit; the last corpse all four.
    for (int32_t n = 0; n < kWallCorpses; ++n)
        for (int32_t b = 0; b < 4; ++b)
            EXPECT_EQ(Boost(*m_agents.GetAgent(corpses[size_t(n)]), 6 + b), n == b || n == 4 ? 11 : 0) << n << b;
    RunOut(*wall);
    ASSERT_NE(enemy.m_fight, nullptr);
    EXPECT_NE(std::find(corpses.begin(), corpses.end(), enemy.m_fight->target), corpses.end())
        << "the caster's attacker turns on a corpse";

    CSpellInstance* second = CastAtMapPoint(kHardenedWallType, caster, 3200, 1800);
    ASSERT_NE(second, nullptr);
    Pulses(1);
    for (int32_t corpse : corpses) {
        const CAgent* agent = m_agents.GetAgent(corpse);
        // A felled corpse may already be gone from the agents or still be dying, so a missing
        // agent passes as well as one with either state flag.
        EXPECT_TRUE(!agent || (agent->StateFlags & (SF_Dying | SF_Dead))) << corpse;
    }
}

TEST_F(JumpSpellsTest, BerserkFlashesTheCasterBesideItsTargetIntoAFight)
{
    CNpc& caster = Creature("wolf", 3200, 1600);
    // By the column rule of the jump test the two start at columns 150 and 163, rows 50 and 53.
    // The row check would hold even without a move, so it is the column check that proves the
    // flash.
    CNpc& target = Creature("wolf", 3520, 1696);
    CSpellInstance* flash = CastOn(kBerserkType, caster, target);
    ASSERT_NE(flash, nullptr);
    RunOut(*flash);
    EXPECT_LE(std::abs(caster.CellX() - target.CellX()), 4);
    EXPECT_LE(std::abs(caster.CellY() - target.CellY()), 4);
    ASSERT_NE(caster.m_fight, nullptr);
    EXPECT_EQ(caster.m_fight->target, target.Index);
}

TEST_F(JumpSpellsTest, BerserkFlashesWhenItsCastPhaseEndsAndTheArcsOnlyLengthenItsLife)
{
    CNpc& caster = Creature("wolf", 3200, 1600);
    CNpc& target = Creature("wolf", 3520, 1696);
    const int32_t column = caster.CellX();
    CSpellInstance* flash = CastOn(kBerserkType, caster, target);
    ASSERT_NE(flash, nullptr);
    const int32_t cast = flash->cast;
    ASSERT_GT(cast, 2);
    Pulses(1);
    EXPECT_EQ(flash->At(kSpellDelayByte), cast - 1) << "the delay is the cast phase, not the flourish";
    EXPECT_GT(flash->At(kSpellLifeByte), cast + 48) << "arcs 4 and 5 add to the life";
    // One pulse has gone, so these leave a delay of 1 and the caster must still be in its old
    // column. The next pulse completes the cast phase and moves it.
    Pulses(cast - 2);
    EXPECT_EQ(caster.CellX(), column);
    Pulses(1);
    EXPECT_LE(std::abs(caster.CellX() - target.CellX()), 4) << "the flash at the end of the cast phase";
    ASSERT_NE(caster.m_fight, nullptr);
    EXPECT_EQ(caster.m_fight->target, target.Index);
    EXPECT_TRUE(flash->active) << "the instance lives on while the arcs play";
}

TEST_F(JumpSpellsTest, AMembersFlashDrainsItsStaminaHeldAtTheTablesExtremeWords)
{
    struct Case {
        // A drain of 50 takes 500 from 1000. The negative extreme adds instead and is held at
        // INT32_MAX. In the last case an amount held to 32 bits first would leave 0, so INT32_MIN
        // shows that the full amount is subtracted and the result held afterwards.
        int32_t drain, stamina, after;
    } cases[] = {
        {50, 1000, 500},
        {INT32_MIN, INT32_MAX, INT32_MAX},
        {INT32_MAX, INT32_MAX, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drain);
        ForgetSpellTables();
        g_PropertyLists.Reset();
        {
            CPropertyListWriter writer("limits.dat");
            writer.List("FlashStaminaDrain", {c.drain, c.drain, c.drain, c.drain, c.drain});
            ASSERT_TRUE(writer.Close());
        }
        g_PropertyLists.Load("limits.dat");
        CPartyMember& hero = Hero(3200, 1600);
        CNpc& target = Creature("wolf", 3520, 1696);
        hero.StaminaCounter = c.stamina;
        CSpellInstance* flash = CastOn(kBerserkType, hero, target);
        ASSERT_NE(flash, nullptr);
        // The flash comes at the end of the cast phase; one pulse more makes sure that it is over
        // when the counter is read.
        Pulses(flash->cast + 1);
        EXPECT_EQ(hero.StaminaCounter, c.after);
        m_engine.ReleaseAll();
    }
}

TEST_F(JumpSpellsTest, AWallCastRightBesideItsCentreRaisesNoCorpseOffTheMap)
{
    // One unit from the centre the corpses stand 11520 apart: near the
    // map's edge all but the first fall outside it.
    CNpc& caster = Creature("wolf", 3200, 60000);
    // CastAtMapPoint takes map points, so this request is built by hand: the point is converted
    // first and the one unit is added in world coordinates. Distance 1 gives the spacing 11520 /
    // 1.
    int32_t x = 3200, y = 60000, h = 0;
    MapToWorld(x, y, h);
    CSpellRequest request(84);
    request.Type() = kHardenedWallType;
    request.SourceId() = caster.Index;
    request.Flags() = kSpellSourceAgent;
    request.Level() = 10;
    request.words[kWallCentreByte / 4] = x + 1;
    request.words[kWallCentreByte / 4 + 1] = y;
    request.words[kWallCentreByte / 4 + 2] = h;
    CSpellInstance* wall = m_engine.CastSpell(request);
    ASSERT_NE(wall, nullptr);
    Pulses(1);
    EXPECT_EQ(wall->TargetCount(), 1);
    for (const CSpellTarget& target : wall->targets) {
        const CAgent* corpse = m_agents.GetAgent(target.id);
        ASSERT_NE(corpse, nullptr);
        EXPECT_GE(corpse->TrueX(), 0);
        EXPECT_LT(corpse->TrueY(), 65536);
        EXPECT_LE(std::abs(corpse->CellY() - caster.CellY()), 4) << "the first corpse stands 120 from the centre";
    }
    RunOut(*wall);
}

// Portals cast by one caster share its key.
class PortalPairTest : public JumpSpellsTest {
protected:
    // The key is written between the cast and the first pulse, so portals of one caster can be put
    // into different pairs. A failed cast comes back as null and is left alone.
    CSpellInstance* Portal(int32_t x, int32_t y, int32_t key)
    {
        CSpellInstance* portal = CastAtMapPoint(kSpellPortal, *m_caster, x, y, 76);
        if (portal)
            portal->At(kPortalPairKeyByte) = key;
        return portal;
    }
    // Gives the region the portal owns. The tests read it after a pulse, and -1 means that it owns
    // none.
    int32_t Region(const CSpellInstance* portal) const { return portal->request.words[kPortalRegionOwnerByte / 4]; }

    CNpc* m_caster = &Creature("wolf");
};

TEST_F(PortalPairTest, TheSearchFindsTheNextPortalOfTheKeyRoundThePool)
{
    CSpellInstance* a = Portal(2000, 2000, 7);
    CSpellInstance* other = Portal(6000, 2000, 8);
    CSpellInstance* b = Portal(4000, 3000, 7);
    CSpellInstance* c = Portal(5000, 4000, 7);
    ASSERT_TRUE(a && other && b && c);
    Pulses(1);
    int32_t x = 0, y = 0, key = 0, map = 0;
    // The search goes on from the given portal in pool order a, other, b, c. It skips other
    // because of its key 8 and returns b, with the point moved by -32 and 96 to (3968, 3096).
    ASSERT_EQ(m_engine.FindLinkedPortal(Region(a), &x, &y, &key, &map), 1);
    EXPECT_EQ(x, 4000 - 32);
    EXPECT_EQ(y, 3000 + 96);
    EXPECT_EQ(key, 7);
    EXPECT_EQ(map, 0);
    ASSERT_EQ(m_engine.FindLinkedPortal(Region(c), &x, &y, &key, &map), 1);
    EXPECT_EQ(x, 2000 - 32) << "from the last, round to the pool's start";
    EXPECT_EQ(m_engine.FindLinkedPortal(Region(other), &x, &y, &key, &map), 0) << "a key without a second portal";
    EXPECT_EQ(m_engine.FindLinkedPortal(999, &x, &y, &key, &map), 0) << "a region of no portal";

    // The result is not a count of closed portals: three of them go, yet it is 1.
    EXPECT_EQ(m_engine.ClosePortals(7), 1);
    for (CSpellInstance* portal : {a, b, c}) {
        EXPECT_EQ(portal->At(kSpellLifeByte), 0);
        EXPECT_EQ(Region(portal), -1) << "its region goes with it";
    }
    EXPECT_EQ(m_engine.FindLinkedPortal(Region(other), &x, &y, &key, &map), 0);
    EXPECT_GT(other->At(kSpellLifeByte), 0) << "another key's portal stays";
    // A new pair on the closed portal's spot links.
    RunOut(*a);
    CSpellInstance* again = Portal(2000, 2000, 9);
    CSpellInstance* partner = Portal(4000, 3000, 9);
    ASSERT_TRUE(again && partner);
    Pulses(1);
    const CRegionSet& regions = *m_engine.TeleportRegions();
    // The lookup goes by position, so it could return the closed portal's region if that were
    // still there; key 9 below shows that the new portal's region was found.
    const int32_t found = regions.FindRegionAt(2000, 2000 + 8, 0, 0);
    ASSERT_GE(found, 0);
    EXPECT_EQ(m_engine.FindLinkedPortal(found, &x, &y, &key, &map), 1);
    EXPECT_EQ(key, 9);
}

} // namespace
