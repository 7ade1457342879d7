// The debug text over an agent: its framed picture, its lifetime in ticks,
// its place over the agent every frame, and that it takes no input.
#include "support/FontFixture.h"
#include "support/HookRestorer.h"
#include "support/InertPlate.h"
#include "support/NullRenderer.h"
#include "support/TestSupport.h"

#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "plates/PlateManager.h"
#include "plates/TextPlate.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Keeps the arguments of one draw call that the tests check. The sprite is only pointed to and
// still belongs to its plate.
struct TextPlateDraw {
    const TSprite* sprite;
    int32_t x, y, depth;
};

// Records sprite draws in the order they arrive, so a test can count them and read their places
// without a screen. Tests clear the list between frames.
class TextPlateRecorder final : public NullRenderer {
public:
    void DrawSprite(const TSprite* sprite, int32_t x, int32_t y, int32_t depth, int32_t, int32_t, int32_t,
                    int32_t) override
    {
        draws.push_back({sprite, x, y, depth});
    }
    std::vector<TextPlateDraw> draws;
};

// The sprite's pixels over a background of 0xDEAD.
std::vector<uint16_t> TextPlatePixels(const TSprite* sprite)
{
    // The blit leaves see-through pixels alone, so a pixel that still reads 0xDEAD was not covered
    // by the sprite.
    std::vector<uint16_t> pixels(size_t(sprite->width) * size_t(sprite->height), 0xDEAD);
    BlitSprite16(pixels.data(), sprite, sprite->width, sprite->height, 0, 0, 0);
    return pixels;
}

// Agent 7 stands where the test puts it; other agents are not drawn.
int32_t g_textAgentX = 300;
int32_t g_textAgentY = 200;

// Stands in for the game's lookup of an agent on screen. For any agent but 7 it returns false and
// leaves x and y untouched.
bool TextAgentPlace(int32_t agent, int32_t* x, int32_t* y)
{
    if (agent != 7)
        return false;
    *x = g_textAgentX;
    *y = g_textAgentY;
    return true;
}

// Gives each test a fresh plate manager and a hook that places agent 7. The hook snapshot is a
// member and so exists before SetUp replaces the hook.
class TextPlateTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_font = MakeFixtureFont();
        g_PlateManager = new CPlateManager;
        g_TextPlateHooks.agentScreenPlace = TextAgentPlace;
        // The place is reset for each test because one of them moves the agent.
        g_textAgentX = 300;
        g_textAgentY = 200;
    }
    void TearDown() override
    {
        // The plates hold plain pointers to the font. Deleting the manager here, before the
        // fixture's members are destroyed, means the font outlives them.
        delete g_PlateManager;
        g_PlateManager = nullptr;
    }
    int DebugTexts() const { return g_PlateManager->PlateCount(kTextPlateLayer); }

    CHookSnapshot m_hooks;
    std::unique_ptr<CFont> m_font;
};

} // namespace

TEST_F(TextPlateTest, ClosesOnTheLastTickedUpdateAndFramesDoNotCount)
{
    g_PlateManager->AddPlate(kTextPlateLayer, new CTextPlate(201, "Who goes there?", 7, m_font.get(), 40), 0, 0, 1);
    // The argument of Update tells a tick from a mere frame. A hundred frames are more than the
    // lifetime of 40, so counting them would have closed the plate.
    for (int frame = 0; frame < 100; ++frame)
        g_PlateManager->Update(0);
    auto* plate = static_cast<CTextPlate*>(g_PlateManager->PlateAt(kTextPlateLayer, 0));
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->Lifetime(), 40) << "frame-only updates do not count";
    for (int tick = 1; tick < 40; ++tick)
        g_PlateManager->Update(1);
    EXPECT_FALSE(plate->IsClosing()) << "39 ticks";
    // Closing and deleting happen in separate updates, so the plate can still be asked here. After
    // the next update the pointer must not be used.
    g_PlateManager->Update(1);
    EXPECT_TRUE(plate->IsClosing()) << "the 40th ticked update closes it";
    g_PlateManager->Update(0);
    EXPECT_EQ(DebugTexts(), 0) << "the manager deletes it on its next update";
}

TEST_F(TextPlateTest, ALifetimeOfZeroClosesOnTheFirstTick)
{
    // This plate lives on the stack and is updated directly; handing it to the manager would have
    // it deleted there.
    CTextPlate plate(201, "x", 7, m_font.get(), 0);
    plate.Update(0);
    EXPECT_FALSE(plate.IsClosing());
    plate.Update(1);
    EXPECT_TRUE(plate.IsClosing());
}

TEST_F(TextPlateTest, ThePictureIsTheTextFramedOnAnOpaqueFill)
{
    CTextPlate one(201, "Who goes there?", 7, m_font.get(), 40);
    EXPECT_EQ(one.m_width, 201);
    EXPECT_EQ(one.m_height, kFixtureGlyphHeight + 32) << "one line and the frame's 16 above and below";
    const TSprite* picture = one.Picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 201);
    EXPECT_EQ(picture->height, kFixtureGlyphHeight + 32);
    const std::vector<uint16_t> pixels = TextPlatePixels(picture);
    // Row 5, column 5 lies before the text, which starts at (16, 16), so the value comes from the
    // fill. Had it been see-through, 0xDEAD would remain.
    EXPECT_EQ(pixels[5 * 201 + 5], 1u) << "the inside is opaque, not see-through";
    // Looks along the row 3 below the top of the text, from column 16 to 59. One ink pixel is
    // enough, as which columns carry ink depends on the glyphs.
    bool ink = false;
    for (int x = 16; x < 60; ++x)
        ink = ink || pixels[size_t(16 + 3) * 201 + size_t(x)] == kFixtureInk;
    EXPECT_TRUE(ink) << "the text from (16, 16)";

    // Broken at width - 32: a narrow plate takes more lines.
    CTextPlate narrow(60, "Who goes there?", 7, m_font.get(), 40);
    // The frame takes 32 of the width, so the text has 28 pixels to a line here and 169 in the
    // wider plate.
    EXPECT_GT(narrow.m_height, one.m_height);
    // What is left without the frame must be a whole number of lines.
    EXPECT_EQ((narrow.m_height - 32) % kFixtureGlyphHeight, 0);
}

TEST_F(TextPlateTest, FollowsTheAgentEveryFrame)
{
    g_PlateManager->AddPlate(kTextPlateLayer, new CTextPlate(201, "Halt", 7, m_font.get(), 40), 0, 0, 1);
    TextPlateRecorder renderer;
    int depth = -1000;
    g_PlateManager->Draw(&renderer, &depth);
    ASSERT_EQ(renderer.draws.size(), 1u);
    const int height = kFixtureGlyphHeight + 32;
    // The plate is shifted left by (201 - 100) / 2 = 50, which puts it at 250. Its height is taken
    // off the agent's y, so its lower edge is at 200.
    EXPECT_EQ(renderer.draws[0].x, 300 - (201 - 100) / 2);
    EXPECT_EQ(renderer.draws[0].y, 200 - height) << "resting on the agent's head";
    // Draw lowers the depth it is handed before using it, so -1000 becomes -1001.
    EXPECT_EQ(renderer.draws[0].depth, -1001);

    // The agent moves with no Update in between, so the new place can only have been asked for
    // during Draw.
    g_textAgentX = 120;
    g_textAgentY = 90;
    renderer.draws.clear();
    depth = -1000;
    g_PlateManager->Draw(&renderer, &depth);
    ASSERT_EQ(renderer.draws.size(), 1u);
    EXPECT_EQ(renderer.draws[0].x, 120 - 50);
    EXPECT_EQ(renderer.draws[0].y, 90 - height);

    // An agent that is not drawn shows no text.
    g_PlateManager->AddPlate(kTextPlateLayer, new CTextPlate(201, "Gone", 8, m_font.get(), 40), 0, 0, 1);
    renderer.draws.clear();
    g_PlateManager->Draw(&renderer, &depth);
    // The layer now holds two plates. The hook answers false for agent 8, so only the one over
    // agent 7 is drawn.
    EXPECT_EQ(renderer.draws.size(), 1u);
}

TEST_F(TextPlateTest, TakesNoInputSoClicksReachTheLayersBelow)
{
    // The entry is at (0, 0) and 640 wide, so the point (10, 10) would hit it if the plate took
    // part in hit tests.
    g_PlateManager->AddPlate(kTextPlateLayer, new CTextPlate(640, "Who goes there?", 7, m_font.get(), 40), 0, 0, 1);
    EXPECT_FALSE(g_PlateManager->IsOverPlate(10, 10));
    EXPECT_EQ(g_PlateManager->MouseDown(0, 10, 10), 0);
    EXPECT_EQ(g_PlateManager->MouseUp(0, 0, 10, 10), 0);
    EXPECT_EQ(g_PlateManager->KeyDown('A', 0), 0);
    EXPECT_EQ(g_PlateManager->Char('a'), 0);
    EXPECT_EQ(g_PlateManager->KeyUp('A', 0), 0);
}

TEST_F(TextPlateTest, TwoAgentsDebugTextsBothStayOverTheirAgents)
{
    ShowAgentDebugText(7, "first");
    // Both texts are for agent 7, so the second must neither replace the first nor be refused.
    ShowAgentDebugText(7, "second");
    ASSERT_EQ(DebugTexts(), 2);
    for (int entry = 0; entry < 2; ++entry) {
        auto* plate = static_cast<CTextPlate*>(g_PlateManager->PlateAt(kTextPlateLayer, entry));
        EXPECT_EQ(plate->m_width, kDebugTextWidth);
        EXPECT_EQ(plate->Lifetime(), kDebugTextLifetime);
        // Starting from -1 shows that the zeros were really written by the call.
        int32_t x = -1;
        int32_t y = -1;
        ASSERT_TRUE(g_PlateManager->GetPlatePosition(plate, &x, &y));
        EXPECT_EQ(x, 0) << "no cascade: the entry is added to the agent's place";
        EXPECT_EQ(y, 0);
    }
}
