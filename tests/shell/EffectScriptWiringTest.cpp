// The effect scripts as the program wires them: the pulse's script clock,
// the frame's end emptying the scripts' lists, and the sample tree's
// blessing scripts compiled and run by the program's run time.
#include "core/Hook.h"
#include "graphics/GlowSprites.h"
#include "graphics/LightLibrary.h"
#include "shell/FrameFunctions.h"
#include "shell/GamePulse.h"
#include "shell/GameWiring.h"
#include "spellfx/RecordingScriptTarget.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/PortalImages.h"
#include "spellfx/ScriptRuntime.h"
#include "support/TestSupport.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleSpells.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Fixture for tests that run effect scripts through the program's global script runtime and
// registry, with a recording target in place of the screen. Both globals outlive a test, so they
// are emptied before and after each one; a test then counts only what it drew itself.
class EffectScriptWiringTest : public ::testing::Test {
protected:
    EffectScriptWiringTest()
    {
        InstallGameWiring();
        g_ScriptRegistry.Free();
        g_ScriptRuntime.SetDrawTarget(&m_target);
        g_ScriptRuntime.ResetFrame();
    }
    ~EffectScriptWiringTest() override
    {
        // The destructor's body runs before the members are destroyed, so the global runtime lets
        // go of m_target while it still exists.
        g_ScriptRuntime.ResetFrame();
        g_ScriptRuntime.SetDrawTarget(nullptr);
        g_ScriptRegistry.Free();
    }
    // As the first member it is built before the constructor's body calls InstallGameWiring, and
    // it is destroyed last of the members.
    CHookSnapshot m_hooks;
    TempDir m_dir;
    CRecordingScriptTarget m_target;
    const int32_t m_noPicture[2] = {-1, 0};
};

TEST_F(EffectScriptWiringTest, ThePulseAdvancesTheScriptClockAndTheDrawnFrameEmptiesTheLists)
{
    // The clock belongs to the global runtime and may start at any value, so the test compares
    // against this reading and not against zero.
    const int32_t before = g_ScriptRuntime.Clock();
    RunPulseTickStep("Script clock");
    EXPECT_EQ(g_ScriptRuntime.Clock(), before + 1);

    std::filesystem::create_directories("magic");
    // The script starts a laser and ends without closing it, so the frame step below has both a
    // filled list and an open laser to reset.
    WriteTextFile("magic/star.mgc", "begin DrawStar(0, 0, 0, 4, 1, 1, 1, 0, 0, 0); StartLaser(0, 0, 0, 0, 1, 1, 1, 1, 0); end");
    auto instance = g_ScriptRuntime.CreateInstance("star.mgc", "");
    ASSERT_TRUE(instance);
    g_ScriptRuntime.RunInstance(*instance, nullptr, m_noPicture, 0, 0, 0);
    // The instance sees the clock as it stands when run: one tick after the reading above, hence
    // before + 1.
    EXPECT_FLOAT_EQ(instance->GetVariable("GlobalTime"), float(before + 1));
    EXPECT_EQ(g_ScriptRuntime.Stars().Count(), 1);
    EXPECT_TRUE(g_ScriptRuntime.LaserOpen());
    RunGameFrameStep("Held mouse");
    EXPECT_EQ(g_ScriptRuntime.Stars().Count(), 0);
    EXPECT_EQ(g_ScriptRuntime.Lasers().Count(), 0);
    EXPECT_FALSE(g_ScriptRuntime.LaserOpen());
}

TEST_F(EffectScriptWiringTest, TheSampleBlessingScriptsCompileAndDraw)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    CLightLibrary lights;
    lights.Read("static\\light.lib");
    CLightLibrary* previous = g_LightLibrary;
    g_LightLibrary = &lights;
    // The manager the loading order makes registers the portal pictures the
    // halo draws.
    CMagicVisualManager manager;
    // Emptied here so that the check for shown boxes further down covers this test alone.
    Boxes().shown.clear();

    auto source = g_ScriptRuntime.CreateInstance("bless.mgc", "Bless Source");
    auto target = g_ScriptRuntime.CreateInstance("Bless.mgc", "Bless Target");
    ASSERT_TRUE(source);
    ASSERT_TRUE(target);
    // The lookups spell file and script names in another case than the calls that created them,
    // and must still find the cached entries; a found index is zero or more.
    EXPECT_GE(g_ScriptRegistry.FindCached("BLESS.MGC", "bless source"), 0);
    EXPECT_GE(g_ScriptRegistry.FindCached("bless.mgc", "Bless Target"), 0);

    source->SetVariable("SpellTime", 12.0f);
    source->SetVariable("SourceX", 500.0f);
    source->SetVariable("SourceY", 10.0f);
    g_ScriptRuntime.RunInstance(*source, nullptr, m_noPicture, 0, 100, 0);
    target->SetVariable("TargetX", 520.0f);
    g_ScriptRuntime.RunInstance(*target, nullptr, m_noPicture, 0, 100, 0);
    g_LightLibrary = previous;

    // Six dots circle the caster, lit by the torch; the target has its star
    // and its halo, the rippling portal picture tinted golden.
    ASSERT_EQ(m_target.effects.size(), 7u);
    // The source script ran first, so its six dots hold indices 0 to 5 and the target's halo
    // follows at 6.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(m_target.effects[i].sprite, g_ScriptRuntime.Discs().Get(6));
        EXPECT_EQ(m_target.effects[i].depth, 101);
    }
    const TRecordedEffect& halo = m_target.effects[6];
    EXPECT_EQ(halo.sprite, PortalFrameGenerator(kPortalRipple).GetImage(0));
    EXPECT_EQ(halo.flags, 0x8000);
    // Read as red, green and blue this is 127, 102 and 25.
    EXPECT_EQ(halo.colour, 0x7F6619);
    EXPECT_EQ(halo.depth, 101);
    EXPECT_TRUE(ShownBoxTexts().empty());
    ASSERT_EQ(m_target.lights.size(), 1u);
    // Looked up in the local library, because the global pointer has already been put back.
    EXPECT_EQ(m_target.lights[0].light, lights.FindLight("Torch"));
    ASSERT_EQ(m_target.deferred.size(), 1u);
    // The star is recorded among the deferred drawings, which is why the effects number seven and
    // not eight.
    EXPECT_EQ(m_target.deferred[0].kind, TScriptDeferred::kStar);
}

// The spells whose visuals draw their own pictures still run their Source
// and Target scripts: the sample tree holds them, and they draw nothing.
TEST_F(EffectScriptWiringTest, TheSampleHoldsTheQuietScriptsOfTheSpellsThatDrawThemselves)
{
    ASSERT_TRUE(WriteSampleEffectScripts("."));
    Boxes().shown.clear();
    const char* const spells[][2] = {{"lightning.mgc", "Lightning"},
                                     {"healing.mgc", "Healing"},
                                     {"panic.mgc", "Panic"},
                                     {"panicapp.mgc", "Panic Reappearance"}};
    for (const auto& [file, spell] : spells) {
        SCOPED_TRACE(file);
        // The suffix completes the script's name, as in "Healing Source"; four files with two ends
        // each make eight runs.
        for (const char* end : {" Source", " Target"}) {
            auto instance = g_ScriptRuntime.CreateInstance(file, (std::string(spell) + end).c_str());
            ASSERT_TRUE(instance) << spell << end;
            instance->SetVariable("SpellTime", 3.0f);
            g_ScriptRuntime.RunInstance(*instance, nullptr, m_noPicture, 0, 100, 0);
        }
    }
    // Nothing empties the target inside the loops, so one check here covers all eight runs.
    EXPECT_TRUE(m_target.effects.empty());
    EXPECT_TRUE(ShownBoxTexts().empty()) << "no script is missing";
}

} // namespace
