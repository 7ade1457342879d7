// Telekinesis, the wizard eye, portals and the arming types in the engine:
// their arming fields, roofs, teleport regions, and what a load leaves.
#include "SpellFixture.h"

#include "core/SaveStream.h"
#include "spellfx/EagleEyeSpell.h"
#include "spellfx/ParticleEmitter.h"
#include "spellfx/SkillOverlay.h"
#include "spells/ArmedActions.h"
#include "spells/SpellTypes.h"
#include "tools/datawriters/PropertyListWriter.h"
#include "world/MapManager.h"
#include "world/PropertyLists.h"
#include "world/RegionSet.h"
#include "world/RoofManager.h"

#include <cstdio>
#include <memory>

namespace {

// Gives the tests known spell tables and a particle list, and undoes its changes to globals
// afterwards. Tests cast through CastAt, which returns an instance whose fields stay readable
// after the spell ends, then drive the engine by hand with Update or to the end with RunOut. The
// constructor and destructor both empty the spell tables and property lists, so values written by
// one test do not reach the next.
class WorldSpellsTest : public SpellEngineFixture {
protected:
    WorldSpellsTest()
    {
        ForgetSpellTables();
        g_PropertyLists.Reset();
        {
            // The inner block ends the writer's life before the file is loaded below.
            CPropertyListWriter writer("props.dat");
            // The tests read the first entry of these lists: a level 0 wizard eye lasts 1 second,
            // and telekinesis armed at level 1 reaches 4 steps of 32.
            writer.List("WizardEyeDuration", {1, 2, 3, 4, 5});
            writer.List("TelekinesisDistance", {4, 5, 6, 7, 8});
            EXPECT_TRUE(writer.Close());
        }
        g_PropertyLists.Load("props.dat");
        g_ParticleSystemList = &m_particles;
    }
    ~WorldSpellsTest() override
    {
        // The global points at a member of this fixture, so it has to be cleared before that
        // member is destroyed.
        g_ParticleSystemList = nullptr;
        // Puts back the manager found at construction, since a test may have installed one of its
        // own.
        g_RoofManager = m_oldRoofs;
        ForgetSpellTables();
        g_PropertyLists.Reset();
    }
    // A cast at a world point (x east, y height, z depth) on map 0.
    CSpellInstance* CastAt(int32_t type, int32_t x, int32_t y, int32_t z, int32_t level = 10)
    {
        // The target is passed as a point, with -1 in place of a target index; the four target
        // words below are x, height, z and map.
        CSpellRequest request = FixtureRequest(type, 0, -1, kSpellSourceNone | kSpellTargetPoint, level);
        request.Target()[0] = x;
        request.Target()[1] = y;
        request.Target()[2] = z;
        request.Target()[3] = 0;
        return m_engine.CastSpell(request);
    }
    // Pulses until the instance is released; the count.
    int32_t RunOut(CSpellInstance& instance, int32_t limit = 5000)
    {
        int32_t pulses = 0;
        // The limit keeps a spell that never ends from hanging the run. Reaching it returns 5000
        // with the instance still active, so callers check either the flag or the count.
        while (instance.active && pulses < limit) {
            // The engine runs before the visuals in each pulse, so a visual created by this update
            // gets its first tick in the same pulse.
            m_engine.Update();
            m_visuals->Update();
            ++pulses;
        }
        return pulses;
    }
    int32_t LiveRegions() const
    {
        int32_t live = 0;
        const CRegionSet* regions = m_engine.TeleportRegions();
        // A deleted region keeps its place in the set, so Count alone would overstate the live
        // ones. Without a set the result is 0.
        for (int32_t n = 0; regions && n < regions->Count(); ++n)
            live += regions->At(n).deleted ? 0 : 1;
        return live;
    }

    CParticleSystemList m_particles;
    // Read while the fixture is being built, before a test body can replace the global.
    CRoofManager* m_oldRoofs = g_RoofManager;
};

TEST_F(WorldSpellsTest, TelekinesisArmsLevelOneAtLevelZeroAndEndsOnceTheMouseUsesIt)
{
    // By the conversion used in the portal test, map x is x + z / 2 and map y is 65536 - z / 2, so
    // z = 131072 lands on map point (65536, 0).
    CSpellInstance* instance = CastAt(kSpellTelekinesis, 0, 0, 131072, 0);
    ASSERT_NE(instance, nullptr);
    // The field is armed by the first update, and the visual is checked after it too.
    m_engine.Update();
    EXPECT_EQ(m_engine.armedTelekinesisLevel, 1);
    ASSERT_NE(instance->visual, nullptr);
    EXPECT_STREQ(instance->visual->GetClassName(), "CTelekineticSpell");
    m_engine.Update();
    EXPECT_TRUE(instance->active);
    EXPECT_EQ(m_engine.armedTelekinesisLevel, 1);
    // Armed level 1 picks the first distance, 4, and 4 * 32 gives a reach of 128.
    EXPECT_EQ(SpellTelekinesis::Reach(m_engine), 4 * 32);
    // The mouse used it: the next update ends the instance.
    m_engine.EndTelekinesis();
    // The reach drops to 0 at once because it follows the armed field, while the instance itself
    // waits for the next update to end.
    EXPECT_EQ(SpellTelekinesis::Reach(m_engine), 0);
    m_engine.Update();
    EXPECT_EQ(instance->At(kSpellLifeByte), 0);
    EXPECT_EQ(m_engine.armedTelekinesisLevel, 0);
}

TEST_F(WorldSpellsTest, TheLargestTableWordsHoldTheEyesPhaseAndTheReach)
{
    // Both words overflow 32 bits once scaled, the duration by 24 frames a second and the distance
    // by 32. The phase must stop at plus or minus kSpellLongestPhase, and the reach at the 32-bit
    // limit of the same sign.
    struct Case {
        int32_t word;
        int32_t execute, reach;
    } cases[] = {
        {INT32_MAX, kSpellLongestPhase, INT32_MAX},
        {INT32_MIN, -kSpellLongestPhase, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Without dropping the tables and lists, the values loaded by the constructor or the
        // previous case could still answer.
        ForgetSpellTables();
        g_PropertyLists.Reset();
        {
            CPropertyListWriter writer("limits.dat");
            // The same word fills all five entries, so the result does not depend on which level
            // is looked up.
            writer.List("WizardEyeDuration", {c.word, c.word, c.word, c.word, c.word});
            writer.List("TelekinesisDistance", {c.word, c.word, c.word, c.word, c.word});
            ASSERT_TRUE(writer.Close());
        }
        g_PropertyLists.Load("limits.dat");
        CSpellInstance* eye = CastAt(kSpellWizardEye, 0, 0, 131072, 0);
        ASSERT_NE(eye, nullptr);
        EXPECT_EQ(eye->execute, c.execute);
        m_engine.ReleaseAll();
        // Setting the field by hand is enough, as the reach needs no live telekinesis instance.
        m_engine.armedTelekinesisLevel = 1;
        EXPECT_EQ(SpellTelekinesis::Reach(m_engine), c.reach);
        m_engine.armedTelekinesisLevel = 0;
    }
}

TEST_F(WorldSpellsTest, APortalsRegionLivesFromBeginToEndWithItsFourCorners)
{
    // The corners come as x, y pairs and form a slanted box: 96 wide, 48 high, with the lower edge
    // shifted 48 to the left.
    int32_t c[8];
    SpellPortal::RegionCorners(1000, 2000, 10, c);
    const int32_t want[8] = {969, 1994, 1065, 1994, 1017, 2042, 921, 2042};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(c[i], want[i]) << i;
    // Map point (1000, 2000), height 10, as a world point.
    const int32_t z = 2 * (65536 - 2000);
    // Here z is 127072 and half of it 63536, so x is 1000 - 63536 = -62536; adding the half back
    // gives map x 1000.
    CSpellInstance* instance = CastAt(kSpellPortal, 1000 - z / 2, 10, z);
    ASSERT_NE(instance, nullptr);
    // Casting alone makes no region; it appears with the first update.
    EXPECT_EQ(LiveRegions(), 0);
    m_engine.Update();
    ASSERT_EQ(LiveRegions(), 1);
    // The instance keeps the index of its region in its own data, which is how the end of the
    // spell finds the region to delete.
    const int32_t region = instance->At(kPortalRegionOwnerByte);
    ASSERT_GE(region, 0);
    const CRegionSet& regions = *m_engine.TeleportRegions();
    EXPECT_EQ(regions.At(region).map, g_MapManager.GetCurrentMap());
    // At y 2010, 16 below the top edge, the slanted sides run from 953 to 1049, so x 1000 is
    // inside.
    EXPECT_NE(regions.Contains(region, 1000, 2010, g_MapManager.GetCurrentMap()), 0);
    RunOut(*instance);
    EXPECT_FALSE(instance->active);
    EXPECT_EQ(LiveRegions(), 0);
}

TEST_F(WorldSpellsTest, ALoadLeavesNoPortalRegionWithoutItsPortal)
{
    // At the world's corner: the region is kept inside the world, so the
    // save reads back.
    CSpellInstance* portal = CastAt(kSpellPortal, 0, 0, 131072);
    ASSERT_NE(portal, nullptr);
    m_engine.Update();
    ASSERT_EQ(LiveRegions(), 1);
    // A region nobody owns, as an older save may carry.
    m_engine.TeleportRegions()->BeginRegion();
    // The order is begin, add points, finish. The four points are (0, 0), (10, 10), (20, 0) and
    // (30, 10).
    for (int32_t i = 0; i < 4; ++i)
        m_engine.TeleportRegions()->AddPoint(10 * i, 10 * (i % 2));
    m_engine.TeleportRegions()->FinishRegion();
    ASSERT_EQ(LiveRegions(), 2);
    FILE* out = std::fopen("portal.bin", "wb");
    {
        // The stream is gone before the file is closed, and closing flushes the bytes that the
        // read below depends on.
        TSaveStream stream;
        stream.SetFile(out);
        m_engine.Save(stream);
    }
    std::fclose(out);
    FILE* in = std::fopen("portal.bin", "rb");
    // A fatal error during the load is caught and returned, so the file is still closed and the
    // text can be shown.
    const FatalResult load = CatchFatal([&] {
        TSaveStream stream;
        stream.SetFile(in);
        m_engine.Load(stream);
    });
    std::fclose(in);
    ASSERT_FALSE(load.raised) << load.text;
    EXPECT_EQ(LiveRegions(), 1) << "the portal's own region stays";
    // The loaded spell is looked up by the index the portal had before the save.
    CSpellInstance& loaded = m_engine.Instance(m_engine.IndexOf(*portal));
    ASSERT_TRUE(loaded.active);
    // Running the loaded portal to its end shows that it still owns the surviving region after the
    // load, because the count then falls to 0.
    RunOut(loaded);
    EXPECT_EQ(LiveRegions(), 0);
}

TEST_F(WorldSpellsTest, TheWizardEyeOpensTheRoofsOverItsPointAndClosesThemAtEndOrRelease)
{
    CRoofManager roofs;
    g_RoofManager = &roofs;
    auto roof = std::make_unique<CRoof>();
    // The roof covers x 900 to 1100 and y 1900 to 2100, with the eye's map point (1000, 2000) in
    // the middle.
    roof->x = 900;
    roof->y = 1900;
    roof->width = 200;
    roof->heightPixels = 200;
    // The manager takes ownership in the next line, so the test keeps a reference to watch the
    // roof through.
    CRoof& piece = *roof;
    roofs.AddRoof(std::move(roof));
    const int32_t z = 2 * (65536 - 2000);
    for (const bool released : {false, true}) {
        SCOPED_TRACE(released ? "released by a load" : "run to its end");
        // The first pass may leave the roof partly faded, so both values are reset before the
        // second.
        piece.hidden = 0;
        piece.fade = 0;
        CSpellInstance* eye = CastAt(kSpellWizardEye, 1000 - z / 2, 0, z, 0);
        ASSERT_NE(eye, nullptr);
        EXPECT_EQ(eye->execute, 24) << "one second at the default rate";
        m_engine.Update();
        m_engine.Update();
        EXPECT_EQ(piece.hidden, 1);
        // A release skips the spell's normal end, yet it must close the roof just the same.
        if (released)
            m_engine.ReleaseAll();
        else
            RunOut(*eye);
        EXPECT_FALSE(eye->active);
        // Closed, or fading back in.
        EXPECT_TRUE(piece.hidden == 0 || piece.fade > 0);
    }
}

// The wizard eye shows the eagle eye, which takes its fog cells on its first
// tick and lives through the spell's four phases.
TEST_F(WorldSpellsTest, TheWizardEyeShowsAnEagleEyeForItsWholeLife)
{
    const int32_t z = 2 * (65536 - 2000);
    CSpellInstance* eye = CastAt(kSpellWizardEye, 1000 - z / 2, 0, z, 0);
    ASSERT_NE(eye, nullptr);
    m_engine.Update();
    ASSERT_NE(eye->visual, nullptr);
    EXPECT_STREQ(eye->visual->GetClassName(), "CEagleEyeSpell");
    auto* eagle = dynamic_cast<CEagleEyeSpell*>(eye->visual.Get());
    ASSERT_NE(eagle, nullptr);
    // The visual exists after the engine's update but has not ticked yet; the visuals' own update
    // below is what gives it the cells.
    EXPECT_FALSE(eagle->HasCells());
    m_visuals->Update();
    EXPECT_TRUE(eagle->HasCells()) << "taken on the first tick";
    EXPECT_EQ(eagle->radius, kEagleEyeRadius);
    // Read before the run, while the instance is still active.
    const int32_t total = eye->totalFrames;
    EXPECT_EQ(total, eye->cast + eye->connect + eye->execute + eye->after);
    const int32_t pulses = RunOut(*eye);
    // One engine update has already passed before counting starts, so the count is compared with a
    // margin of two pulses.
    EXPECT_GE(pulses, total - 2);
    EXPECT_LE(pulses, total + 2);
}

TEST_F(WorldSpellsTest, ArmingTypesSetTheirFieldAndLapseOnceItIsClear)
{
    // A pointer to member lets one loop check a different armed field for each type.
    struct TCase {
        int32_t type;
        int32_t CMagicSemantic::* field;
        const char* visual;
        int32_t overlayAnimation;
    };
    const TCase cases[] = {
        {kSpellLockpick, &CMagicSemantic::armedLockPickLevel, "CMagicLockPick", 38},
        {kSpellPickpocket, &CMagicSemantic::armedPickPocketLevel, "CMagicPickPocket", 51},
        {kSpellIdentify, &CMagicSemantic::armedIdentifyLevel, "CMagicLockPick", 38},
        {kSpellRepair, &CMagicSemantic::armedRepairLevel, "CMagicRepair", 275},
        {kSpellLightningCharm, &CMagicSemantic::armedLightningCharmLevel, "CMagicLockPick", 38},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.type);
        CSpellInstance* instance = CastAt(c.type, 0, 0, 131072);
        ASSERT_NE(instance, nullptr);
        m_engine.Update();
        // The default cast level of 10 still arms the field at 1 for these types.
        EXPECT_EQ(m_engine.*c.field, 1);
        // The skill's own visual, which plays its cursor overlay.
        ASSERT_NE(instance->visual, nullptr);
        EXPECT_STREQ(instance->visual->GetClassName(), c.visual);
        EXPECT_TRUE(MagicSkillOverlay().Owns(instance->visual));
        EXPECT_EQ(MagicSkillOverlay().first.id, c.overlayAnimation);
        // Kept now because the instance will have been released by the time it is compared.
        const int32_t after = instance->after;
        m_engine.Update();
        EXPECT_TRUE(instance->active);
        // The shell's cancel order: -1 to the Apply operation.
        switch (c.type) {
        case kSpellLockpick:
            m_engine.ApplyLockPick(-1, -1, -1);
            break;
        case kSpellPickpocket:
            // The mark gets a value other than -1 so that the cancel can be seen to reset it. The
            // first cancel returns -1, and a second one finds nothing armed and returns 0.
            m_engine.pickPocketMark = 7;
            EXPECT_EQ(m_engine.ApplyPickPocket(-1), -1);
            EXPECT_EQ(m_engine.pickPocketMark, -1);
            EXPECT_EQ(m_engine.ApplyPickPocket(-1), 0) << "nothing armed any more";
            break;
        case kSpellIdentify:
            m_engine.ApplyIdentifyToWorldItem(0, 0, -1);
            break;
        case kSpellRepair:
            m_engine.ApplyRepairToWorldItem(0, 0, -1);
            break;
        default:
            m_engine.ApplyLightningCharmToWorldItem(0, 0, -1);
            break;
        }
        EXPECT_EQ(m_engine.*c.field, 0);
        // Clearing the field cuts the wait short: what remains is the after phase and a few
        // pulses. A spell that failed to lapse would run up to the limit and break this bound.
        EXPECT_LE(RunOut(*instance), after + 3) << "ends once its visual's after phase has run";
        EXPECT_EQ(MagicSkillOverlay().owner, nullptr) << "the deleted visual let the overlay go";
    }
}

TEST_F(WorldSpellsTest, AnArmingNeverUsedLapsesAndItsEndClearsTheField)
{
    CSpellInstance* instance = CastAt(kSpellRepair, 0, 0, 131072);
    ASSERT_NE(instance, nullptr);
    const int32_t total = instance->totalFrames;
    m_engine.Update();
    EXPECT_EQ(m_engine.armedRepairLevel, 1);
    const int32_t pulses = RunOut(*instance);
    // The update above used one pulse of the total, so at least total - 1 remain when nobody uses
    // the repair.
    EXPECT_GE(pulses, total - 1);
    EXPECT_EQ(m_engine.armedRepairLevel, 0);
}

} // namespace
