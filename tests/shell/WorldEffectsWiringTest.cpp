// The weather, the colouring and the cameras through the program's wiring:
// the pulse steps move the player's view along a camera and rain near it,
// the time of day colours through the twilight, and the spells' storm and
// the agents' lighting reach the weather.
#include "agents/Visualizer.h"
#include "core/GameClock.h"
#include "core/Hook.h"
#include "core/TimeOfDay.h"
#include "effects/BloodSpotList.h"
#include "effects/CameraList.h"
#include "effects/Twilight.h"
#include "effects/Weather.h"
#include "graphics/Targa.h"
#include "graphics/TextBoxes.h"
#include "graphics/VorskedBinding.h"
#include "shell/CompiledStart.h"
#include "shell/EffectWiring.h"
#include "shell/GamePulse.h"
#include "shell/GameWiring.h"
#include "shell/Player.h"
#include "shell/ShellTestSupport.h"
#include "shell/WorldEffectsWiring.h"
#include "spells/ControlSpells.h"
#include "support/NullRenderer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

class WorldEffectsWiringTest : public ShellTest {
protected:
    WorldEffectsWiringTest() : m_keptPlayer(g_Player)
    {
        InstallGameWiring();
        g_Player = &m_player;
        m_player.SetView(1000, 800);
    }
    ~WorldEffectsWiringTest() override { g_Player = m_keptPlayer; }

    CPlayer m_player;
    CPlayer* m_keptPlayer;
};

TEST_F(WorldEffectsWiringTest, ACameraMovesThePlayersViewTickByTick)
{
    std::filesystem::create_directories("dat");
    WriteTextFile("dat/camera.dat", "new movement Pan\nnew step\nposition 1100 800\nspeed 4\n");
    LoadCameraList();
    ASSERT_NE(g_CameraList, nullptr);
    EXPECT_FALSE(g_GameClockHooks.cameraMoves());
    m_player.m_followedAgent = 3;
    g_CameraList->StartMovement(0);
    EXPECT_TRUE(g_GameClockHooks.cameraMoves()) << "every frame carries a tick while it moves";
    EXPECT_EQ(m_player.m_followedAgent, -1) << "the view follows no agent";
    std::vector<int32_t> views;
    for (int tick = 0; tick < 6; ++tick) {
        RunPulseTickStep("Camera");
        views.push_back(m_player.ViewX());
    }
    EXPECT_EQ(views, (std::vector<int32_t>{1000, 1025, 1050, 1100, 1100, 1100}));
    EXPECT_FALSE(g_GameClockHooks.cameraMoves());

    // A loaded game reads the cameras again.
    WriteTextFile("dat/camera.dat", "new movement A\nnew movement B\n");
    ReloadCameraList();
    EXPECT_EQ(g_CameraList->Count(), 2);
}

TEST_F(WorldEffectsWiringTest, TheSpellsStormRainsNearTheViewAndDarkensTheDay)
{
    std::vector<uint8_t> gradient(3 * kTwilightGradientSize, 128);
    std::filesystem::create_directories("static");
    ASSERT_EQ(WriteTarga(gradient.data(), kTwilightGradientSize, 1, kTwilightGradientFile), 1);
    CreateTwilight();
    g_TimeOfDay = new CTimeOfDay;
    g_TimeOfDay->SetTicksPerHour(2880, 120, 120);
    g_TimeOfDay->m_hour = 12;
    StartWeather();
    ASSERT_NE(g_Weather, nullptr);

    EXPECT_FALSE(g_ControlSpellWorldHooks.emitterRunning(1));
    g_ControlSpellWorldHooks.startEmitter(1, 1000 + 400, 800 + 300);
    EXPECT_TRUE(g_ControlSpellWorldHooks.emitterRunning(1));
    RunPulseTickStep("Weather");
    EXPECT_EQ(g_TimeOfDayLinks.rainFlag(), 1);
    EXPECT_TRUE(g_VisualizerWorld.raining());
    EXPECT_EQ(g_TimeOfDay->ColouringTime(), 20 * 2880 + 1) << "rain by day looks like dusk";
    g_TimeOfDay->Update();
    EXPECT_EQ(g_Twilight->State(), CTwilight::kTransition);

    g_ControlSpellWorldHooks.stopEmitter(1);
    RunPulseTickStep("Weather");
    EXPECT_FALSE(g_VisualizerWorld.raining());
    g_TimeOfDay->Update();
    EXPECT_EQ(g_Twilight->State(), CTwilight::kDay);
}

// Records the light records the renderer is handed, as many bytes as the
// largest record.
class LightRecordingRenderer : public NullRenderer {
public:
    void EmitNormalLight(const void* record) override { Keep(0, record); }
    void EmitCylinderLight(const void* record) override { Keep(5, record); }

    struct TEmitted {
        int32_t kind;
        std::array<uint8_t, 116> bytes;
    };
    std::vector<TEmitted> emitted;

private:
    void Keep(int32_t kind, const void* record)
    {
        TEmitted e{kind, {}};
        std::memcpy(e.bytes.data(), record, e.bytes.size());
        emitted.push_back(e);
    }
};

TEST(WorldEffectsLightTest, AnAgentsLightReachesTheRendererWholeAndZeroFilled)
{
    CHookSnapshot hooks;
    InstallGameWiring();
    LightRecordingRenderer renderer;
    VorskedRenderer* const kept = g_VorskedRenderer;
    g_VorskedRenderer = &renderer;
    TAgentLight light{};
    light.red = 1.0f;
    light.green = 0.8f;
    light.blue = 0.6f;
    light.intensity = 1.0f;
    light.outer = 320;
    light.inner = 220;
    light.one1 = light.one2 = 1;
    g_VisualizerWorld.drawLight(0, light);
    g_VisualizerWorld.drawLight(5, light); // read as a cylinder: 116 bytes
    g_VisualizerWorld.drawLight(9, light); // no such kind
    g_VorskedRenderer = kept;
    ASSERT_EQ(renderer.emitted.size(), 2u);
    for (const auto& e : renderer.emitted) {
        EXPECT_EQ(std::memcmp(e.bytes.data(), &light, sizeof light), 0) << "kind " << e.kind;
        EXPECT_TRUE(std::all_of(e.bytes.begin() + sizeof light, e.bytes.end(), [](uint8_t b) { return b == 0; }))
            << "kind " << e.kind << ": the rest of the record is not zero";
    }
    EXPECT_EQ(renderer.emitted[0].kind, 0);
    EXPECT_EQ(renderer.emitted[1].kind, 5);
}

} // namespace

// A new game whose start set is refused leaves the running game as it was:
// the blood spots on its ground stay.
TEST_F(WorldEffectsWiringTest, ARefusedNewGameKeepsTheRunningGamesBloodSpots)
{
    CBloodSpotList::FreeAll();
    CBloodSpotList::AddSpot(1000, 800, 0);
    CBloodSpotList::AddSpot(1040, 820, 0);
    Boxes().shown.clear();
    EXPECT_FALSE(StartFromCompiledStart("main\\nothing"));
    EXPECT_EQ(CBloodSpotList::Count(), 2);
    const std::vector<std::string> texts = ShownBoxTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("cannot be loaded"), std::string::npos) << texts[0];
    CBloodSpotList::FreeAll();
}

// A new game keeps nothing of the last game's world effects: a blow's
// number still floating over a fight when New game is chosen is gone too.
TEST_F(WorldEffectsWiringTest, ANewGameFreesTheLastGamesFloatingTexts)
{
    g_FloatText.Add(1000, 800, "%d", 250);
    CBloodSpotList::AddSpot(1000, 800, 0);
    FreeWorldEffects();
    for (int32_t i = 0; i < g_FloatText.Count(); ++i)
        EXPECT_EQ(g_FloatText.Entry(i)->m_active, 0) << "text " << i << " still floats";
    EXPECT_EQ(CBloodSpotList::Count(), 0);
}
