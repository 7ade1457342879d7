// Visuals saved under their class name: the table of names, its exact
// comparison, and the visuals a saved projectile carries back to the visual
// manager.
#include "ProjectileFixture.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/SaveStream.h"
#include "spells/LaserRibbon.h"
#include "spells/MagicVisualFactory.h"
#include "spellfx/InterpreterSpell.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/SkillOverlay.h"

#include <climits>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using MagicVisualFactoryTest = ProjectileFixture;

// The classes the program builds; the others of the table come back as none.
const char* const kBuiltClasses[] = {
    "CMagicBanish", "CBlessMagic", "CLightningSpell", "CDeathEffect1Magic", "CDeathEffect2Magic",
    "CDeathEffect3Magic", "CDeathEffect4Magic", "CDoubleMagic", "CDragonFire", "CDragonFireTrackingTarget",
    "CDummyLightSpell", "CEagleEyeSpell", "CFearMagic", "CFireBallSpell", "CFireBallExplosionSpell", "CHealingMagic",
    "CIceMagic", "CSimpleIceMagic", "CInvisibilityMagic", "CMagicShield", "CMagicFireDamage", "CMagicPoisonDamage", "CMagicSpiritualDamage",
    "CMagicLightningDamage", "CMagicIceDamage", "CMagicShadows", "CMagicPickPocket", "CMagicLockPick",
    "CMagicCharmMonster", "CMagicSummonRats", "CMagicSummonSkeleton", "CMagicSummonDemon", "CMagicResurrect",
    "CPanicSpell", "CPanicReappearanceSpell", "CPolymorphMagic", "CPushAwayMagic", "CShieldMagic", "CShieldImpactMagic", "CStrengthSpell",
    "CTelekineticSpell", "CTeleportMagic",
    "CTeleportDisappearMagic", "CTeleportAppearMagic", "CVampireMagic", "CVampireHitMagic", "CInterpreterSpell",
    "CEffectSmokeTrail", "CHomingFlareTarget", "CMagicDisarm", "CMagicBackstab", "CMagicPoisoned",
    "CMagicPoisoned2", "CMeteorShower", "CMagicSmokeWallVis", "CMagicSmokeWall", "CMagicSpikesVis", "CMagicSpikes"};

// The bytes go to name.bin at a relative path and replace what is there, so a caller that still
// needs an earlier name.bin must have looked at it first. The result is null when the name gives
// no visual; otherwise the caller owns the new object.
std::unique_ptr<CMagicVisual> ReadBack(const std::string& bytes)
{
    WriteTextFile("name.bin", bytes);
    FILE* file = std::fopen("name.bin", "rb");
    TSaveStream stream;
    stream.SetFile(file);
    std::unique_ptr<CMagicVisual> visual(ReadMagicVisual(stream));
    std::fclose(file);
    return visual;
}

// Builds the record the reader expects: four bytes of length, low byte first, then the name
// without a closing zero. "CFearMagic" becomes 0A 00 00 00 and its ten letters.
std::string NameRecord(const std::string& name)
{
    uint8_t length[4];
    // The length is the string's own size, not a count up to the first zero byte, so a name with a
    // zero inside keeps its full length.
    PutLE32(length, int32_t(name.size()));
    return std::string(reinterpret_cast<const char*>(length), 4) + name;
}

TEST_F(MagicVisualFactoryTest, EveryBuiltClassComesBackAsItselfFromItsWrittenName)
{
    TempDir dir;
    for (const char* name : kBuiltClasses) {
        std::unique_ptr<CMagicVisual> made(MakeMagicVisualByName(name));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_STREQ(made->GetClassName(), name);
        FILE* file = std::fopen("name.bin", "wb");
        TSaveStream stream;
        stream.SetFile(file);
        WriteMagicVisual(stream, *made);
        std::fclose(file);
        // Compared before ReadBack runs, because ReadBack writes the same name.bin again from the
        // expected bytes and would hide a wrong record.
        EXPECT_EQ(ReadWholeFile("name.bin"), NameRecord(name));
        std::unique_ptr<CMagicVisual> read = ReadBack(NameRecord(name));
        ASSERT_NE(read, nullptr) << name;
        EXPECT_STREQ(read->GetClassName(), name);
        // The empty object takes back the state the other wrote.
        made->frameCounter = 5;
        // The one stream object is used for each file in turn; SetFile has to follow every fopen,
        // since the FILE it held before is already closed.
        file = std::fopen("state.bin", "wb");
        stream.SetFile(file);
        made->Save(stream);
        std::fclose(file);
        file = std::fopen("state.bin", "rb");
        stream.SetFile(file);
        read->Load(stream);
        // Reaching the end of the file shows that Load took as many bytes as Save wrote. A class
        // whose Load reads one field fewer leaves bytes here, which in a real save would shift
        // everything that follows.
        EXPECT_EQ(std::fgetc(file), EOF) << name << ": the whole state is read";
        std::fclose(file);
        EXPECT_EQ(read->frameCounter, 5) << name;
    }
    // Both objects of each round are destroyed at the end of its pass, so by now no visual is left
    // that could rightly own the shared overlay.
    EXPECT_EQ(MagicSkillOverlay().owner, nullptr) << "the skill visuals let the overlay go";
}

// Kept at namespace scope because the hook is a lambda that captures nothing and so can't reach a
// local of the test.
std::vector<std::string> g_factoryDebugLines;

TEST_F(MagicVisualFactoryTest, AnUnknownNameIsToldToTheDebugPrint)
{
    TempDir dir;
    g_factoryDebugLines.clear();
    const DebugPrintHook kept = SetDebugPrintHook([](const char* text) { g_factoryDebugLines.push_back(text); });
    EXPECT_EQ(ReadBack(NameRecord("CMagicRepair")), nullptr);
    // A known name is read while the hook is still in place, so the count of one line below also
    // proves that a known name prints nothing.
    std::unique_ptr<CMagicVisual> known = ReadBack(NameRecord("CFearMagic"));
    // The earlier hook goes back before the first ASSERT, which would leave the test at once on
    // failure and keep this hook installed for later tests.
    SetDebugPrintHook(kept);
    EXPECT_NE(known, nullptr);
    ASSERT_EQ(g_factoryDebugLines.size(), 1u);
    EXPECT_EQ(g_factoryDebugLines[0], "Unknown spell type CMagicRepair");
}

TEST_F(MagicVisualFactoryTest, NamesAreComparedExactlyAndUnknownOrUnbuiltClassesGiveNone)
{
    TempDir dir;
    // Wrong case, one trailing space and a record of length 0 must all miss; none of them is an
    // error, they only give no visual.
    for (const char* name : {"cfearmagic", "CFearMagic ", "CMagicRepair", "CTreasureAppear", ""})
        EXPECT_EQ(ReadBack(NameRecord(name)), nullptr) << name;
    // Twelve bytes: the ten letters, a zero and an x. A comparison that stopped at the zero would
    // take this for CFearMagic.
    EXPECT_EQ(ReadBack(NameRecord(std::string("CFearMagic\0x", 12))), nullptr);
    // All 256 letters are present in the record, so it is the length that raises the failure and
    // not a file that ends too soon.
    const FatalResult damaged = CatchFatal([] { ReadBack(NameRecord(std::string(256, 'C'))); });
    EXPECT_TRUE(damaged.raised);
}

// The whole table in its order: every name comes back as its own class, or
// as none while its class is not built; never as another class.
TEST_F(MagicVisualFactoryTest, EachOfTheFiftyEightNamesGivesItsOwnClassOrNone)
{
    const char* const kTableNames[] = {
        "CMagicBanish", "CBlessMagic", "CLightningSpell", "CDeathEffect1Magic", "CDeathEffect2Magic",
        "CDeathEffect3Magic", "CDeathEffect4Magic", "CDoubleMagic", "CDragonFire", "CDragonFireTrackingTarget",
        "CDummyLightSpell", "CEagleEyeSpell", "CFearMagic", "CFireBallSpell", "CFireBallExplosionSpell",
        "CHealingMagic", "CIceMagic", "CSimpleIceMagic", "CInvisibilityMagic", "CMagicShield", "CMagicFireDamage",
        "CMagicPoisonDamage", "CMagicSpiritualDamage", "CMagicLightningDamage", "CMagicIceDamage", "CMeteorShower",
        "CMagicShadows", "CMagicPickPocket", "CMagicLockPick", "CMagicCharmMonster", "CMagicSummonRats",
        "CMagicSummonSkeleton", "CMagicSummonDemon", "CMagicResurrect", "CPanicSpell", "CPanicReappearanceSpell",
        "CPolymorphMagic", "CPushAwayMagic", "CShieldMagic", "CShieldImpactMagic", "CMagicSmokeWallVis",
        "CMagicSmokeWall", "CMagicSpikesVis", "CMagicSpikes", "CStrengthSpell", "CTelekineticSpell",
        "CTeleportMagic", "CTeleportDisappearMagic", "CTeleportAppearMagic", "CVampireMagic", "CVampireHitMagic",
        "CInterpreterSpell", "CEffectSmokeTrail", "CHomingFlareTarget", "CMagicDisarm", "CMagicBackstab",
        "CMagicPoisoned", "CMagicPoisoned2"};
    // Stops the build when a name is added or dropped without the count being changed on purpose.
    static_assert(std::size(kTableNames) == 58);
    TempDir dir;
    int32_t built = 0;
    for (const char* name : kTableNames) {
        std::unique_ptr<CMagicVisual> read = ReadBack(NameRecord(name));
        if (!read)
            continue;
        ++built;
        EXPECT_STREQ(read->GetClassName(), name);
    }
    // kBuiltClasses holds 58 names too, so as the lists stand every name of the table has to come
    // back. The loop's skip for a missing class matters only when kBuiltClasses is the shorter
    // list.
    EXPECT_GE(built, int32_t(std::size(kBuiltClasses)));
}

TEST_F(MagicVisualFactoryTest, ANameLengthOutsideZeroTo255FailsTheLoadWithoutReadingOn)
{
    TempDir dir;
    for (int32_t length : {-1, INT32_MIN, 256, INT32_MAX}) {
        SCOPED_TRACE(length);
        uint8_t bytes[4];
        PutLE32(bytes, length);
        // A real class name follows the bad length, so the failure can't be put down to missing or
        // unknown letters after it.
        const std::string record = std::string(reinterpret_cast<const char*>(bytes), 4) + "CFearMagic";
        const FatalResult damaged = CatchFatal([&] { ReadBack(record); });
        EXPECT_TRUE(damaged.raised);
        EXPECT_NE(damaged.text.find("Damaged save file"), std::string::npos) << damaged.text;
    }
    // 255 is still a length: a name that long is read whole and known to none.
    EXPECT_EQ(ReadBack(NameRecord(std::string(255, 'C'))), nullptr);
}

// The projectile list saved, dropped with every visual and read back, as a
// load does; the whole file is read.
void ReloadProjectiles(CMagicVisualManager& manager, const char* path)
{
    // The ASSERT macros return from this helper only, which must therefore be void; after a
    // failure the calling test still goes on.
    FILE* file = std::fopen(path, "wb");
    ASSERT_NE(file, nullptr);
    TSaveStream stream;
    stream.SetFile(file);
    Projectiles().Save(stream);
    std::fclose(file);
    // List and manager are both emptied before the load, so whatever the tests find afterwards was
    // rebuilt from the file and is no leftover of the first run.
    Projectiles().Clear();
    manager.ClearAll();
    file = std::fopen(path, "rb");
    ASSERT_NE(file, nullptr);
    stream.SetFile(file);
    Projectiles().Load(stream);
    EXPECT_EQ(std::fgetc(file), EOF) << "the whole list is read";
    std::fclose(file);
}

TEST_F(MagicVisualFactoryTest, AShockwavesScriptVisualIsSavedWithItsProjectileAndHandedBackOnLoad)
{
    TempDir dir;
    CMagicVisualManager manager;
    CMagicVisualManager* previous = g_MagicVisualManager;
    // Installed before the projectiles are created and kept until they are cleared, since the test
    // follows their visuals through this manager. It is a local, so the old pointer has to return
    // before the test ends.
    g_MagicVisualManager = &manager;
    Projectiles().Add(CreateProjectile("Shockwave", 100, 20, 300, 0, 0, 0, 0));
    // The arrow carries no visual. It stands second in the list to show that the load doesn't hand
    // the shockwave's visual to a neighbour.
    Projectiles().Add(CreateProjectile("Basic Arrow", 0, 100, 0, 500, 100, 0, 2));
    for (int i = 0; i < 3; ++i) {
        Projectiles().UpdateAll();
        manager.Update();
    }
    ReloadProjectiles(manager, "list.bin");
    ASSERT_EQ(Projectiles().LiveCount(), 2);
    CProjectile* shockwave = Projectiles().At(0);
    ASSERT_NE(shockwave->visuals[0], nullptr);
    EXPECT_EQ(shockwave->visuals[1], nullptr);
    EXPECT_TRUE(manager.Holds(shockwave->visuals[0]));
    // The links must hold both ways and point at the newly loaded projectile's own instance; the
    // addresses from before the save are useless after the reload.
    EXPECT_EQ(shockwave->visuals[0]->instance, &shockwave->instance);
    EXPECT_EQ(shockwave->instance.visual, shockwave->visuals[0]);
    const auto* script = static_cast<const CInterpreterSpell*>(shockwave->visuals[0].Get());
    EXPECT_EQ(script->interpreter->spellName, "Shockwave");
    // Three updates ran before the save, so the count goes on from 3 instead of starting again.
    EXPECT_EQ(script->frameCounter, 3);
    EXPECT_EQ(Projectiles().At(1)->visuals[0], nullptr);
    // The loaded flight ends its visual as a started one does.
    for (int i = 0; i < 80 && Projectiles().LiveCount() > 0; ++i) {
        Projectiles().UpdateAll();
        manager.Update();
    }
    EXPECT_EQ(Projectiles().LiveCount(), 0);
    // Cleared while the global pointer still leads to this manager, and before the local manager
    // is destroyed.
    Projectiles().Clear();
    manager.ClearAll();
    g_MagicVisualManager = previous;
}

TEST_F(MagicVisualFactoryTest, ALaserArrowInFlightComesBackWithItsRibbon)
{
    TempDir dir;
    CMagicVisualManager manager;
    CMagicVisualManager* previous = g_MagicVisualManager;
    g_MagicVisualManager = &manager;
    Projectiles().Add(CreateProjectile("Spline Laser Arrow", 0, 100, 0, 900, 100, 0, 1));
    for (int i = 0; i < 3; ++i) {
        Projectiles().UpdateAll();
        manager.Update();
    }
    ReloadProjectiles(manager, "laser.bin");
    ASSERT_EQ(Projectiles().LiveCount(), 1);
    // The ribbon's class stands in neither list of names above, yet it must return with its
    // projectile. The dynamic_cast gives null for any other class, so a plain script visual in its
    // place fails the next check.
    const auto* ribbon = dynamic_cast<const CLaserRibbonSpell*>(Projectiles().At(0)->visuals[0].Get());
    ASSERT_NE(ribbon, nullptr) << "the ribbon is back";
    EXPECT_STREQ(ribbon->GetClassName(), "CLaserRibbonSpell");
    EXPECT_EQ(ribbon->entries.size(), size_t(kLaserRibbonColours));
    // The entries and colours must be complete after the load, not just the object itself, or the
    // ribbon would come back without its parts.
    EXPECT_EQ(ribbon->colours, LaserRibbonColours());
    ASSERT_NE(ribbon->interpreter, nullptr);
    EXPECT_EQ(ribbon->interpreter->spellName, "Spline Laser Arrow");
    EXPECT_EQ(ribbon->frameCounter, 3);
    Projectiles().Clear();
    manager.ClearAll();
    g_MagicVisualManager = previous;
}

} // namespace
