// The "Projectiles" block: the core record, kind tags and null slots.
#include "ProjectileFixture.h"

#include "core/ByteOrder.h"
#include "core/SaveStream.h"

#include <cstdio>

namespace {

using ProjectileSaveTest = ProjectileFixture;

// Writes the list to a file in the working directory and returns its bytes; each test that calls
// it makes a TempDir first. Closing the file before reading it back flushes the buffered output,
// without which the bytes could be incomplete.
Bytes SavedList()
{
    FILE* file = std::fopen("projectiles.bin", "wb");
    TSaveStream stream;
    stream.SetFile(file);
    Projectiles().Save(stream);
    std::fclose(file);
    const std::string text = ReadWholeFile("projectiles.bin");
    return Bytes(text.begin(), text.end());
}

// Puts the bytes in a file and loads the global list from it. The loaded list replaces the present
// one, so pointers taken from the list earlier must not be used afterwards.
void LoadList(const Bytes& bytes)
{
    WriteTextFile("projectiles.bin", std::string(bytes.begin(), bytes.end()));
    FILE* file = std::fopen("projectiles.bin", "rb");
    TSaveStream stream;
    stream.SetFile(file);
    Projectiles().Load(stream);
    std::fclose(file);
}

TEST_F(ProjectileSaveTest, TheCoreRecordIs52BytesFieldByField)
{
    TempDir dir;
    CProjectile p;
    // The integer fields get values that differ from one another, so two fields written in the
    // wrong order would show.
    p.life = 9;
    p.shooter = 3;
    p.damage = 12;
    p.damageKind = 4;
    p.result = kHitGround;
    p.pierce = 1;
    p.launcherKind = 6;
    p.endArmed = 1;
    p.forcedResult = 2;
    FILE* file = std::fopen("core.bin", "wb");
    TSaveStream stream;
    stream.SetFile(file);
    p.WriteCore(stream);
    std::fclose(file);
    const std::string text = ReadWholeFile("core.bin");
    const Bytes bytes(text.begin(), text.end());
    ASSERT_EQ(bytes.size(), size_t(kProjectileCoreBytes));
    EXPECT_EQ(Int32At(bytes, 0), 9);
    EXPECT_EQ(Int32At(bytes, 4), 3);
    EXPECT_EQ(Int32At(bytes, 12), 12);
    EXPECT_EQ(Int32At(bytes, 24), kHitGround);
    // A flag takes one byte but the next integer starts at a multiple of four, so bytes 29 to 31
    // are filler, as are 37 to 39.
    EXPECT_EQ(bytes[28], 1);
    EXPECT_EQ(Int32At(bytes, 32), 6);
    EXPECT_EQ(bytes[36], 1);
    EXPECT_EQ(Int32At(bytes, 40), 0);
    EXPECT_EQ(Int32At(bytes, 48), 2);
}

TEST_F(ProjectileSaveTest, ARoundTripKeepsNullSlotsAndBringsASplittingArrowBackAsItself)
{
    TempDir dir;
    Projectiles().Add(CreateProjectile("Basic Arrow", 0, 100, 0, 500, 100, 0, 2));
    Projectiles().Add(CreateProjectile("Basic Arrow", 0, 100, 0, 500, 100, 0, 2));
    CProjectile* split = CreateProjectile("Splitting Arrow", 10, 100, 20, 510, 100, 20, 0);
    split->alignment = archers;
    split->damage = 5;
    // An address in memory means nothing to a later run, so loading has to set the hit callback
    // again; the check for a non-empty callback covers that.
    split->onHit = {CProjectile::HitTarget, nullptr, InvokeCallback, nullptr};
    Projectiles().Add(split);
    Projectiles().UpdateAll();
    // Slot 0 runs out early: a null slot before the others.
    Projectiles().At(0)->life = 0;
    Projectiles().UpdateAll();
    ASSERT_EQ(Projectiles().At(0), nullptr);
    const Bytes bytes = SavedList();

    LoadList(bytes);
    ASSERT_EQ(Projectiles().Count(), 3);
    EXPECT_EQ(Projectiles().At(0), nullptr);
    // The cast succeeds only if loading built the real class from its tag; a plain projectile with
    // the same fields would not split.
    auto* loaded = dynamic_cast<CSplittingArrow*>(Projectiles().At(2));
    ASSERT_NE(loaded, nullptr);
    // The id bases follow the slot: 300010 for slot 1 and 300020 for slot 2. Dropping the null
    // slot while loading would shift them.
    EXPECT_EQ(loaded->spriteIdBase, 300020);
    EXPECT_EQ(Projectiles().At(1)->spriteIdBase, 300010);
    EXPECT_EQ(loaded->alignment, archers);
    EXPECT_EQ(loaded->damage, 5);
    // The splitting arrow began with a life of 4 and flew two pulses before the save, so two more
    // bring it to the split.
    EXPECT_EQ(loaded->life, 2);
    EXPECT_EQ(loaded->source[0], 10);
    EXPECT_EQ(loaded->aim[2], 20);
    EXPECT_FALSE(loaded->onHit.Empty());
    // The tag after the list reads where it was written: the record is whole.
    EXPECT_EQ(SavedList(), bytes);
    // It still splits when its flight runs out.
    Projectiles().UpdateAll();
    Projectiles().UpdateAll();
    EXPECT_EQ(Projectiles().LiveCount(), 2 + kSplitArrows);
}

TEST_F(ProjectileSaveTest, ADamagedCountStopsTheLoad)
{
    TempDir dir;
    // Four bytes of 0xff read as a signed count give -1, which must raise the fatal error before
    // any record is read.
    Bytes bytes(4, 0xff);
    const FatalResult fatal = CatchFatal([&] { LoadList(bytes); });
    EXPECT_TRUE(fatal.raised);
    EXPECT_NE(fatal.text.find("projectile count"), std::string::npos) << fatal.text;
}

} // namespace

namespace {

TEST_F(ProjectileSaveTest, ASavedLifeBelowTheCountdownsEndIsDestroyedAtTheNextPulse)
{
    TempDir dir;
    Projectiles().Add(CreateProjectile("Basic Arrow", 0, 100, 0, 500, 100, 0, 0));
    Bytes bytes = SavedList();
    // The record of the first projectile starts after 8 bytes, a 4-byte field and the type name
    // with its closing zero: 8 + 4 + 12 = 24. The check for a life of 32 at that offset guards the
    // sum against a change of format.
    const size_t core = 8 + 4 + sizeof("Basic Arrow");
    ASSERT_EQ(Int32At(bytes, core), 32);
    PutLE32(&bytes[core], -100);
    LoadList(bytes);
    ASSERT_EQ(Projectiles().LiveCount(), 1);
    // The saved -100 is raised to the end of the countdown on loading, so one pulse is enough to
    // remove the projectile.
    EXPECT_EQ(Projectiles().At(0)->life, kLifeEnd);
    Projectiles().UpdateAll();
    EXPECT_EQ(Projectiles().LiveCount(), 0);
}

} // namespace
