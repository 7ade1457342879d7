/*
 * Ticks, saves and loads the telekinetic spell's visual against a particle list of the test's own
 * and checks which of its two emitters exist. Start makes the burst, and Tick adds the orbit once
 * the frame counter is far enough. The spell holds both as handles into the shared list, with -1
 * for none, so a test can look a handle up there after the spell has dropped it. The orbit goes
 * with the spell, while the burst runs on in the list until it is spent. A load brings back the
 * frame counter and advances the emitters to match it.
 */
#include "core/SaveStream.h"
#include "spellfx/ParticleEmitter.h"
#include "spellfx/SpellInstance.h"
#include "spellfx/TelekineticSpell.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// The list and the instance belong to the fixture and the spells are locals of the test bodies, so
// each spell is destroyed while the list it removes its orbit from still stands.
class TelekineticSpellTest : public testing::Test {
protected:
    TelekineticSpellTest()
    {
        // The spells reach the list through this global, so it has to be set before one is started
        // or loaded.
        g_ParticleSystemList = &m_particles;
        m_instance.cast = m_instance.connect = m_instance.after = 2;
        m_instance.execute = 100;
    }
    ~TelekineticSpellTest() override { g_ParticleSystemList = nullptr; }

    // Gives a spell tied to the shared instance but not yet started. The test goes on with either
    // Start or Load.
    std::unique_ptr<CTelekineticSpell> Spell()
    {
        auto spell = std::make_unique<CTelekineticSpell>(false);
        spell->instance = &m_instance;
        return spell;
    }

    TempDir m_dir;
    CParticleSystemList m_particles;
    CSpellInstance m_instance;
};

TEST_F(TelekineticSpellTest, TheOrbitBeginsOnFrameEightAndGoesWithTheEnd)
{
    auto spell = Spell();
    spell->Start(0);
    ASSERT_NE(spell->followEmitter, -1);
    EXPECT_EQ(spell->orbitEmitter, -1);
    for (int32_t frame = 0; frame < 8; ++frame) {
        EXPECT_EQ(spell->orbitEmitter, -1) << frame;
        spell->Tick();
    }
    // The loop's eight ticks covered frames 0 to 7, so this ninth one handles frame 8.
    spell->Tick();
    ASSERT_NE(spell->orbitEmitter, -1);
    EXPECT_EQ(spell->orbitTints.size(), size_t(CTelekineticSpell::kTints));
    // The handle is kept aside because the spell sets its own to -1 when the orbit goes.
    const int32_t orbit = spell->orbitEmitter;
    // The end of the visual removes the orbit.
    m_instance.execute = 0;
    // With no execute phase the phases add up to 2 + 2 + 0 + 2 = 6, fewer than the frames already
    // run, so Tick reports the end by a value other than 0.
    while (spell->Tick() == 0) {
    }
    EXPECT_EQ(spell->orbitEmitter, -1);
    EXPECT_EQ(m_particles.GetAt(orbit), nullptr);
}

TEST_F(TelekineticSpellTest, AShortSpellNeverMakesTheOrbit)
{
    // Four frames in all, which is over before frame 8.
    m_instance.cast = m_instance.connect = m_instance.execute = m_instance.after = 1;
    auto spell = Spell();
    spell->Start(0);
    while (spell->Tick() == 0) {
    }
    EXPECT_LT(spell->frameCounter, CTelekineticSpell::kOrbitStartFrame);
    EXPECT_EQ(spell->orbitEmitter, -1);
}

TEST_F(TelekineticSpellTest, ALoadAtFrameTwentyCatchesUpBothEmitters)
{
    auto saved = Spell();
    // Only the counter is set and the saved spell never starts, so the emitters found after the
    // load must have been made by the load.
    saved->frameCounter = 20;
    FILE* out = std::fopen("tk.bin", "wb");
    {
        // The block ends the stream's life before the file under it is closed.
        TSaveStream stream;
        stream.SetFile(out);
        saved->Save(stream);
    }
    std::fclose(out);
    auto loaded = Spell();
    FILE* in = std::fopen("tk.bin", "rb");
    {
        TSaveStream stream;
        stream.SetFile(in);
        loaded->Load(stream);
    }
    std::fclose(in);
    EXPECT_EQ(loaded->frameCounter, 20);
    // 20 pulses of 8 updates outlast the burst's 128; the orbit ran 12 pulses.
    EXPECT_EQ(loaded->followEmitter, -1);
    ASSERT_NE(loaded->orbitEmitter, -1);
    const CParticleEmitter* orbit = m_particles.GetAt(loaded->orbitEmitter);
    ASSERT_NE(orbit, nullptr);
    // 12 pulses of 2 updates are the 24, and 2 * 23 = 46 is the fewest particles they can leave.
    EXPECT_GE(orbit->liveCount, 2 * (24 - 1)) << "a burst of 2 or 3 on each of 24 updates but the first";
}

// A saved frame counter of any size loads at once: the endless orbit is
// caught up only as far as its particles can still show.
TEST_F(TelekineticSpellTest, ALoadAtAHugeFrameCatchesUpTheOrbitInBoundedTime)
{
    // The second value is the largest int32_t, where even one more frame, or a product with the
    // updates per pulse, would overflow.
    for (const int32_t frame : {5000, 2147483647}) {
        SCOPED_TRACE(frame);
        auto saved = Spell();
        saved->frameCounter = frame;
        FILE* out = std::fopen("tk.bin", "wb");
        {
            TSaveStream stream;
            stream.SetFile(out);
            saved->Save(stream);
        }
        std::fclose(out);
        auto loaded = Spell();
        FILE* in = std::fopen("tk.bin", "rb");
        {
            TSaveStream stream;
            stream.SetFile(in);
            loaded->Load(stream);
        }
        std::fclose(in);
        // The bound applies to the catching up alone. The counter itself comes back unchanged.
        EXPECT_EQ(loaded->frameCounter, frame);
        EXPECT_EQ(loaded->followEmitter, -1);
        ASSERT_NE(loaded->orbitEmitter, -1);
        const CParticleEmitter* orbit = m_particles.GetAt(loaded->orbitEmitter);
        ASSERT_NE(orbit, nullptr);
        EXPECT_GT(orbit->liveCount, 0);
        EXPECT_LE(orbit->liveCount, 3 * 60) << "bursts of at most 3 over a life of 60 updates";
    }
}

TEST_F(TelekineticSpellTest, TheBurstOutlivesItsVisual)
{
    int32_t follow = -1;
    {
        // Leaving this block destroys the spell in the middle of its run, without a last Tick to
        // end it.
        auto spell = Spell();
        spell->Start(0);
        follow = spell->followEmitter;
        for (int32_t frame = 0; frame < 10; ++frame)
            spell->Tick();
        ASSERT_NE(spell->orbitEmitter, -1);
    }
    EXPECT_NE(m_particles.GetAt(follow), nullptr);
    int32_t live = 0;
    // Handles may have gaps, so the whole capacity is walked and the empty ones are skipped.
    for (int32_t handle = 0; handle < m_particles.Capacity(); ++handle)
        live += m_particles.GetAt(handle) ? 1 : 0;
    EXPECT_EQ(live, 1) << "only the burst is left";
    // 16 pulses of 8 updates finish it.
    for (int32_t pulse = 0; pulse < 16; ++pulse)
        m_particles.UpdateAll();
    EXPECT_EQ(m_particles.GetAt(follow), nullptr);
}

} // namespace
