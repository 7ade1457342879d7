// The "Magic" block: what the pool writes, what a load rebuilds, and the
// damage a load refuses.
#include "SpellFixture.h"

#include "core/SaveStream.h"
#include "shell/GameWiring.h"
#include "shell/SaveManager.h"
#include "spells/ProjectileManager.h"
#include "spells/ProjectileTypes.h"
#include "spells/SpellTypes.h"

namespace {

using MagicSaveTest = SpellEngineFixture;

// Writes through the stream into a file and gives its bytes back.
template <typename Write>
Bytes Written(Write write)
{
    FILE* file = std::fopen("magic.bin", "wb");
    TSaveStream stream;
    stream.SetFile(file);
    write(stream);
    // Closing flushes the buffered bytes, so the file has to be closed before it is read back.
    std::fclose(file);
    const std::string text = ReadWholeFile("magic.bin");
    return Bytes(text.begin(), text.end());
}

// The counterpart of Written: puts the given bytes in the file and lets the caller read them
// through a stream. Tests alter the bytes in between to imitate damage.
template <typename Read>
void ReadBack(const Bytes& bytes, Read read)
{
    WriteTextFile("magic.bin", std::string(bytes.begin(), bytes.end()));
    FILE* file = std::fopen("magic.bin", "rb");
    TSaveStream stream;
    stream.SetFile(file);
    read(stream);
    std::fclose(file);
}

TEST_F(MagicSaveTest, ThirtyRunningOfWhichTenDropWriteTwentyEntriesAndTheLoadFreesTheTen)
{
    // The test rests on one type that is saved and one that is not, so a change in the catalogue
    // is reported here and not as a wrong count further down.
    ASSERT_TRUE(SpellTypeSaves(kFixtureSaved));
    ASSERT_FALSE(SpellTypeSaves(kFixtureDropped));
    // Slots 2, 5, 8 and so on up to 29 get the dropped type: 10 of 30.
    for (int i = 0; i < 30; ++i)
        ASSERT_NE(Cast(i % 3 == 2 ? kFixtureDropped : kFixtureSaved), nullptr);
    m_engine.heroManaCost[7] = 25;
    m_engine.specialEffectCount = 2;
    const Bytes bytes = Written([&](TSaveStream& s) { m_engine.Save(s); });

    // Walks the block by hand. It starts with the pool size in 4 bytes, then each slot has its
    // active word and its type. A type of -1 ends the entry after those 8 bytes; otherwise 32
    // bytes of instance data, the request's size and the request itself follow.
    size_t at = 0;
    EXPECT_EQ(Int32At(bytes, at), kSpellPoolSize);
    at += 4;
    int full = 0, dropped = 0, free = 0;
    std::vector<size_t> droppedAt;
    for (int i = 0; i < kSpellPoolSize; ++i) {
        const int32_t active = Int32At(bytes, at), type = Int32At(bytes, at + 4);
        at += 8;
        // Dropped and free slots both carry type -1. The active word tells them apart: a dropped
        // spell was still running when it was written.
        if (type == -1) {
            (active ? dropped : free) += 1;
            // The offset has already moved past the two words, so 8 is taken off to point back at
            // the active word, which is patched below.
            if (active)
                droppedAt.push_back(at - 8);
            continue;
        }
        ++full;
        EXPECT_EQ(type, kFixtureSaved);
        EXPECT_EQ(Int32At(bytes, at + 20), 1) << "the instance's active";
        const int32_t size = Int32At(bytes, at + 32);
        EXPECT_EQ(size, 68);
        EXPECT_EQ(Int32At(bytes, at + 36), size) << "the request begins with its size";
        // 36 bytes are the instance data and the size word; with a request of 68 bytes the step is
        // 104.
        at += 36 + size_t(size);
    }
    EXPECT_EQ(full, 20);
    EXPECT_EQ(dropped, 10);
    // 128 slots less the 30 that were cast.
    EXPECT_EQ(free, 98);

    CMagicSemantic loaded;
    ReadBack(bytes, [&](TSaveStream& s) { loaded.Load(s); });
    EXPECT_EQ(loaded.ActiveCount(), 20);
    EXPECT_EQ(loaded.FirstFree(), 2) << "the first dropped slot is free again";
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(loaded.Instance(i).active, i % 3 == 2 ? 0 : 1) << i;
    // A function's address means nothing in a later run, so the load has to set the callback again
    // from the spell's type.
    EXPECT_EQ(loaded.Instance(0).notify, &MarkDone);
    EXPECT_EQ(loaded.Instance(0).Type(), kFixtureSaved);
    EXPECT_EQ(loaded.heroManaCost[7], 25);
    EXPECT_EQ(loaded.specialEffectCount, 2);
    // It writes the same block again, with the dropped slots free.
    Bytes expected = bytes;
    // The loaded engine has these slots free, so their active word is now 0. That is the one
    // difference allowed between the two blocks.
    for (size_t offset : droppedAt)
        PutInt32(expected, offset, 0);
    const Bytes again = Written([&](TSaveStream& s) { loaded.Save(s); });
    EXPECT_EQ(again, expected);
}

TEST_F(MagicSaveTest, DamagedBlocksAreRefused)
{
    ASSERT_NE(Cast(kFixtureSaved), nullptr);
    const Bytes good = Written([&](TSaveStream& s) { m_engine.Save(s); });
    // The first entry's request size lies at 4 + 8 + 32.
    constexpr size_t kSizeAt = 44;
    // Each case overwrites a single word of a good block. Offset 0 is the pool size; offset 8 is
    // the first entry's type, after the pool size and the active word.
    struct Case {
        const char* name;
        size_t at;
        int32_t value;
        const char* fatal;
    } cases[] = {
        {"another pool size", 0, 64, "Amount mismatch in CMagicSemantic::Load()"},
        {"a request too large", kSizeAt, 124, "Damaged save file: spell request of 124 bytes"},
        {"a request too small", kSizeAt, 8, "Damaged save file: spell request of 8 bytes"},
        {"a type that is not saved", 8, kFixtureDropped, "Damaged save file: spell 0 of type 1"},
        {"a type without rules", 8, 38, "Damaged save file: spell 0 of type 38"},
    };
    for (const Case& c : cases) {
        // A fresh copy keeps the damage of one case out of the next.
        Bytes bytes = good;
        PutInt32(bytes, c.at, c.value);
        const FatalResult result = CatchFatal([&] { ReadBack(bytes, [](TSaveStream& s) { CMagicSemantic::Check(s); }); });
        EXPECT_TRUE(result.raised) << c.name;
        EXPECT_EQ(result.text, c.fatal) << c.name;
    }
    // The first request starts at byte 48, so 60 bytes end 12 bytes into it. The text of the error
    // is left open here.
    Bytes cut(good.begin(), good.begin() + 60);
    EXPECT_TRUE(CatchFatal([&] { ReadBack(cut, [](TSaveStream& s) { CMagicSemantic::Check(s); }); }).raised);
    // The good block passes the check and leaves the engine alone.
    ReadBack(good, [](TSaveStream& s) { CMagicSemantic::Check(s); });
    EXPECT_EQ(m_engine.ActiveCount(), 1);
}

TEST_F(MagicSaveTest, TheMagicBlockRoundTripsThroughTheWiredSaveHandlers)
{
    // The handlers are looked up by block and must be installed first.
    InstallGameWiring();
    const TSaveBlockHandlers& handlers = SaveBlockHandlers(kBlockMagic);
    ASSERT_TRUE(handlers.save && handlers.load && handlers.check);
    EXPECT_STREQ(SaveBlockTag(kBlockMagic), "MagicV0.935 25-02-2002");
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(Cast(i == 1 ? kFixtureDropped : kFixtureSaved), nullptr);
    const Bytes bytes = Written([&](TSaveStream& s) {
        // The tag is written and checked by the caller; the handlers deal with what comes after
        // it. Each read below therefore has to take the tag off before calling one.
        s.WriteString(SaveBlockTag(kBlockMagic));
        handlers.save(s);
    });
    // The game's engine is emptied, so a check that wrote into it would show up as running spells.
    m_engine.ReleaseAll();
    ReadBack(bytes, [&](TSaveStream& s) {
        s.CheckTag(SaveBlockTag(kBlockMagic));
        handlers.check(s);
    });
    EXPECT_EQ(m_engine.ActiveCount(), 0) << "the check reads into a scratch engine";
    ReadBack(bytes, [&](TSaveStream& s) {
        s.CheckTag(SaveBlockTag(kBlockMagic));
        handlers.load(s);
    });
    EXPECT_EQ(m_engine.ActiveCount(), 2);
    // Slot 1 held the type that is not saved, so slots 0 and 2 are running and 1 is the lowest
    // free one.
    EXPECT_EQ(m_engine.FirstFree(), 1);
}

// A projectile holds plain pointers to its visuals. The load replaces the visuals, so projectiles
// left over from before it would point at freed ones.
TEST_F(MagicSaveTest, ALoadClearsTheProjectilesBeforeTheVisualsTheyName)
{
    Projectiles().Clear();
    ASSERT_NE(Cast(kFixtureSaved), nullptr);
    const Bytes bytes = Written([&](TSaveStream& s) { m_engine.Save(s); });
    // Uses the type's registered creator, so the projectile really owns a slot in the visual pool.
    Projectiles().Add(CreateProjectile("Shockwave", 100, 20, 300, 0, 0, 0, 0));
    ASSERT_EQ(Projectiles().LiveCount(), 1);
    const CMagicVisual* carried = Projectiles().At(0)->visuals[0];
    ASSERT_NE(carried, nullptr);
    ASSERT_TRUE(m_visuals->Holds(carried));
    ReadBack(bytes, [&](TSaveStream& s) { m_engine.Load(s); });
    EXPECT_EQ(Projectiles().LiveCount(), 0) << "no projectile outlives the visuals it names";
    EXPECT_EQ(m_engine.ActiveCount(), 1);
    Projectiles().Clear();
}

TEST_F(MagicSaveTest, TheCheckLeavesNoVisualOfItsScratchPoolWithTheGame)
{
    // Counts the occupied slots across the whole capacity, since visuals need not lie next to each
    // other.
    const auto visuals = [&] {
        int32_t count = 0;
        for (int32_t slot = 0; slot < m_visuals->Capacity(); ++slot)
            count += m_visuals->At(slot) ? 1 : 0;
        return count;
    };
    CSpellInstance* blessing = Cast(0, kSpellSourceNone | kSpellTargetPoint);
    ASSERT_NE(blessing, nullptr);
    // The blessing gets its visual during an update and not in the cast, so one pass has to run
    // before saving.
    m_engine.Update();
    ASSERT_NE(blessing->visual, nullptr);
    ASSERT_EQ(visuals(), 1);
    const Bytes good = Written([&](TSaveStream& s) { m_engine.Save(s); });
    ReadBack(good, [](TSaveStream& s) { CMagicSemantic::Check(s); });
    // The check rebuilds spells and their visuals in a scratch engine, but those visuals live in
    // the game's shared pool and must be removed from it again.
    EXPECT_EQ(visuals(), 1) << "the scratch blessing's visual went with it";
    // Damaged after the pool: the visuals read so far go as well.
    Bytes cut(good.begin(), good.end() - 8);
    EXPECT_TRUE(CatchFatal([&] { ReadBack(cut, [](TSaveStream& s) { CMagicSemantic::Check(s); }); }).raised);
    EXPECT_EQ(visuals(), 1);
    for (int32_t slot = 0; slot < m_visuals->Capacity(); ++slot) {
        if (const CMagicVisual* visual = m_visuals->At(slot)) {
            // A count of 1 could also mean the scratch visual stayed and the game's own was lost,
            // so the owner is compared too.
            EXPECT_EQ(visual->instance, blessing);
        }
    }
}

} // namespace
