// The portal's visual: the door of stars, its brightness through the
// phases, the swirl drawn inwards and the generated arch over the target.
#include "core/RandomTable.h"
#include "ScriptVisualFixture.h"
#include "graphics/Sprite.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/PortalImages.h"
#include "spellfx/RecordingScriptTarget.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/SpellInstance.h"
#include "spellfx/TeleportMagic.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class TeleportMagicTest : public ScriptVisualFixture {
protected:
    TeleportMagicTest()
        : ScriptVisualFixture("magic/portal.mgc", "name \"Portal Source\" x := 1;\nname \"Portal Target\" x := 2;\n")
    {
        m_instance.cast = 2;
        m_instance.connect = 2;
        m_instance.execute = 30;
        m_instance.after = 10;
        CSpellTarget target;
        target.picture = m_picture;
        target.height = 40;
        m_instance.targets = {target};
    }
    CTeleportMagic* Started()
    {
        auto* portal = new CTeleportMagic;
        portal->instance = &m_instance;
        m_manager.AddSpell(portal, 0, true);
        return portal;
    }
    // Ticks until the script frame counter is f.
    static void TickTo(CTeleportMagic& portal, int32_t f)
    {
        while (portal.phaseCounter < f)
            portal.Tick();
    }
    size_t DrawnOnce(CTeleportMagic& portal)
    {
        m_target.effects.clear();
        portal.Execute();
        return m_target.effects.size();
    }

};

TEST_F(TeleportMagicTest, TheDoorOfStarsHasTwoPostsAndAnArch)
{
    SeedRand(9);
    CTeleportMagic* portal = Started();
    EXPECT_STREQ(portal->GetClassName(), "CTeleportMagic");
    EXPECT_EQ(portal->stars[0].x, -70);
    EXPECT_EQ(portal->stars[0].y, -5);
    EXPECT_EQ(portal->stars[7].y, 82);
    EXPECT_EQ(portal->stars[8].x, 50);
    EXPECT_EQ(portal->stars[16].x, 50);
    EXPECT_EQ(portal->stars[16].y, 95);
    // The top of the arch: 0.5 × 3.141 falls just short of a right angle.
    EXPECT_EQ(portal->stars[21].x, -9);
    EXPECT_EQ(portal->stars[21].y, 154);
    for (const auto& star : portal->stars) {
        EXPECT_GE(star.c, 0.1f);
        EXPECT_LE(star.a, 0.11f);
    }
    for (int32_t i = 0; i < CTeleportMagic::kParticles; ++i) {
        EXPECT_FLOAT_EQ(portal->particles[i].radius, float(i) / 45.0f * 100.0f + 50.0f);
        EXPECT_GE(portal->particles[i].size, 2);
        EXPECT_LE(portal->particles[i].size, 5);
    }
}

TEST_F(TeleportMagicTest, BrightnessFadesInOpensAndFadesOut)
{
    CTeleportMagic* portal = Started();
    struct TCase {
        int32_t f;
        float brightness;
    };
    // Cast and connect end at 4; the fade-in runs 16 to 25; open to 34; the
    // after phase of 10 fades it out.
    const TCase cases[] = {{3, 1.0f}, {10, 1.0f}, {16, 0.0f}, {21, 0.5f}, {30, 1.0f}, {34, 1.0f}, {39, 0.5f}};
    for (const TCase& c : cases) {
        TickTo(*portal, c.f);
        portal->Tick();
        EXPECT_NEAR(portal->brightness, c.brightness, 1e-5f) << c.f;
    }
}

TEST_F(TeleportMagicTest, ItDrawsFromElevenPulsesAfterTheConnectOn)
{
    CTeleportMagic* portal = Started();
    TickTo(*portal, 14);
    EXPECT_EQ(DrawnOnce(*portal), 0u);
    TickTo(*portal, 15);
    // 27 stars, the four innermost particles (7.5 closer now, inside radius
    // 50) and the arch.
    ASSERT_EQ(DrawnOnce(*portal), 32u);
    const TRecordedEffect& arch = m_target.effects.back();
    EXPECT_EQ(arch.sprite, PortalFrameGenerator(kPortalArch).GetImage(15));
    EXPECT_EQ(arch.depth, 44);
    EXPECT_EQ(arch.flags, 0x8000);
    EXPECT_EQ(arch.colour, 255 * 153 / 256);
    EXPECT_EQ(m_target.effects[0].depth, 39);
    EXPECT_EQ(m_target.effects[0].colour & 0xFF, int32_t(0.6f * portal->brightness * 255.0f));

    // Over a hundred ticks later particles have come in.
    TickTo(*portal, 120);
    m_instance.execute = -1;
    EXPECT_GT(DrawnOnce(*portal), 32u);
    EXPECT_EQ(m_target.effects.back().colour, 255 * 153 / 256) << "an endless portal stays at full alpha";
    m_instance.execute = 30;
    portal->SetFrame(39);
    DrawnOnce(*portal);
    EXPECT_EQ(m_target.effects.back().colour, (255 - 255 * 5 / 10) * 153 / 256) << "fading in the after phase";

    m_instance.targets[0].picture = nullptr;
    EXPECT_EQ(DrawnOnce(*portal), 0u) << "a target without a picture shows no portal";
}

} // namespace
