// The compiled-script cache, the run time's context and the built-ins'
// commands, recorded by a draw target.
#include "graphics/GlowSprites.h"
#include "graphics/LightLibrary.h"
#include "graphics/Sprite.h"
#include "spellfx/RecordingScriptTarget.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/TestGenerators.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Checks how compiled scripts are cached and how a running script turns into variables, lights,
// sprites and deferred glow shapes. The cache tests compile objects out of one script file and
// watch which slots survive. The run-time tests send script text through Run, then read the
// instance's variables or what the recording target received. Dots and sprites reach the target
// during the run, while lasers, stars and quads are queued and need DrawDeferred before they show
// as glows. Both fixtures work on process-wide globals, so they free the registry before and after
// a test.
class ScriptCacheTest : public ::testing::Test {
protected:
    ScriptCacheTest()
    {
        // The path is relative, so it resolves against the working directory of that moment. m_dir
        // is a member and is therefore already constructed when this body runs.
        std::filesystem::create_directories("magic");
        std::string text;
        // Seventeen objects are one more than the cache holds. Each assigns its own number to v,
        // so O3 becomes name "O3" v := 3.
        for (int i = 0; i < 17; ++i)
            text += "name \"O" + std::to_string(i) + "\" v := " + std::to_string(i) + ";\n";
        WriteTextFile("magic/objects.mgc", text);
        // Programs are cached by file and object name, not by content, so leftovers under the same
        // names must go before a test counts slots.
        g_ScriptRegistry.Free();
    }
    ~ScriptCacheTest() override { g_ScriptRegistry.Free(); }
    static std::string Name(int i) { return "O" + std::to_string(i); }
    TempDir m_dir;
};

TEST_F(ScriptCacheTest, TheSeventeenthObjectEvictsTheFirstLoadedEvenWhenUsedEveryFrame)
{
    auto firstInstance = g_ScriptRegistry.CreateInstance("objects.mgc", "O0");
    ASSERT_TRUE(firstInstance);
    // firstInstance keeps this program alive to the end of the test. The address therefore cannot
    // be reused, and comparing against it later is meaningful.
    const CScriptProgram* first = &firstInstance->Program();
    // O0 took the first slot, so O1 to O15 fill the remaining fifteen and nothing is evicted yet.
    for (int i = 1; i < 16; ++i) {
        ASSERT_TRUE(g_ScriptRegistry.GetCompiledScript("objects.mgc", Name(i).c_str()));
        // Used on every frame: a hit does not renew the slot.
        EXPECT_EQ(g_ScriptRegistry.GetCompiledScript("objects.mgc", "O0").get(), first);
    }
    // The seventeenth distinct object needs a slot. Eviction goes by order of loading: O0 was hit
    // a moment ago and goes all the same.
    ASSERT_TRUE(g_ScriptRegistry.GetCompiledScript("objects.mgc", "O16"));
    EXPECT_EQ(g_ScriptRegistry.FindCached("objects.mgc", "O0"), -1);
    for (int i = 1; i <= 16; ++i)
        EXPECT_GE(g_ScriptRegistry.FindCached("objects.mgc", Name(i).c_str()), 0) << i;
    // The running instance keeps its program; a new one compiles a fresh copy.
    firstInstance->Execute();
    EXPECT_FLOAT_EQ(firstInstance->GetVariable("v"), 0.0f);
    auto again = g_ScriptRegistry.CreateInstance("objects.mgc", "O0");
    ASSERT_TRUE(again);
    EXPECT_NE(&again->Program(), first);
    // Compiling O0 again pushes out O1, now the oldest load. The slots are thus reused in
    // rotation.
    EXPECT_EQ(g_ScriptRegistry.FindCached("objects.mgc", "O1"), -1);
}

TEST_F(ScriptCacheTest, RequestsDifferingInCaseShareASlot)
{
    auto program = g_ScriptRegistry.GetCompiledScript("objects.mgc", "O3");
    ASSERT_TRUE(program);
    const int32_t slot = g_ScriptRegistry.FindCached("objects.mgc", "O3");
    // FindCached only looks a program up and gives -1 for a miss. File name and object name are
    // both compared without regard to case.
    EXPECT_EQ(g_ScriptRegistry.FindCached("OBJECTS.MGC", "o3"), slot);
    EXPECT_EQ(g_ScriptRegistry.GetCompiledScript("Objects.Mgc", "o3"), program);
    // The object name still decides the compilation: a lower-case request
    // that misses finds nothing in the file.
    EXPECT_FALSE(g_ScriptRegistry.GetCompiledScript("objects.mgc", "o4"));
}

// The cache and the instances share ownership of a program. Eviction drops only the cache's share,
// so a script that is still running keeps its code.
TEST_F(ScriptCacheTest, AnEvictedProgramIsFreedWithItsLastInstance)
{
    auto instance = g_ScriptRegistry.CreateInstance("objects.mgc", "O0");
    ASSERT_TRUE(instance);
    // A weak pointer watches the program without becoming an owner. A shared one would keep it
    // alive and the last check could not succeed.
    std::weak_ptr<CScriptProgram> watched = g_ScriptRegistry.CachedProgram(g_ScriptRegistry.FindCached("objects.mgc", "O0"));
    // Sixteen further objects are exactly enough to push O0 out, which leaves the instance as the
    // only owner.
    for (int i = 1; i <= 16; ++i)
        ASSERT_TRUE(g_ScriptRegistry.GetCompiledScript("objects.mgc", Name(i).c_str()));
    EXPECT_FALSE(watched.expired());
    instance.reset();
    EXPECT_TRUE(watched.expired());
}

// The global run time is pointed at this fixture's recorder, with a fixed 640 by 480 view so that
// screen positions can be computed by hand.
class ScriptRuntimeTest : public ::testing::Test {
protected:
    ScriptRuntimeTest()
    {
        std::filesystem::create_directories("magic");
        g_ScriptRegistry.Free();
        g_ScriptRuntime.SetDrawTarget(&m_target);
        g_ScriptRuntime.SetView(100, 200, 640, 480);
        g_ScriptRuntime.ResetFrame();
    }
    ~ScriptRuntimeTest() override
    {
        // The destructor body runs before the members are destroyed, so the global run time lets
        // go of m_target while it still exists.
        g_ScriptRuntime.ResetFrame();
        g_ScriptRuntime.SetDrawTarget(nullptr);
        g_ScriptRuntime.SpriteLists().Free();
        g_ScriptRegistry.Free();
    }
    // Compiles the text as a file of its own and runs it once with base depth 50 and sprite id
    // 7000. The caller owns the returned instance, which is null when the script could not be
    // created.
    std::unique_ptr<CScriptInstance> Run(const std::string& text, const TSprite* sprite = nullptr, int32_t mirror = 0)
    {
        WriteTextFile("magic/run.mgc", text);
        // The file name is the same on each call, so without this the cache would hand back the
        // program of the previous text.
        g_ScriptRegistry.Free();
        auto instance = g_ScriptRuntime.CreateInstance("run.mgc", "");
        // An EXPECT is used because a fatal ASSERT cannot be placed in a function that returns a
        // value. The null check below covers the failed case.
        EXPECT_TRUE(instance) << text;
        if (instance)
            g_ScriptRuntime.RunInstance(*instance, sprite, m_picture, mirror, 50, 7000);
        return instance;
    }
    // The screen point of a world point as the run time projects it.
    std::pair<int32_t, int32_t> Screen(int32_t x, int32_t y, int32_t z) const
    {
        const int32_t* c = g_ScriptRuntime.Camera();
        // Height is drawn as a diagonal shift of half its size. A point 20 above the camera centre
        // moves 10 to the right and 10 up. The 320 and 240 are half the view's size.
        const int32_t h = (z - c[2]) / 2;
        return {x - c[0] + 320 + h, c[1] + 240 - y - h};
    }
    TempDir m_dir;
    CRecordingScriptTarget m_target;
    const int32_t m_picture[2] = {-1, 0};
};

TEST_F(ScriptRuntimeTest, ARunSetsTheTimesTheScreenAndTheCameraCentre)
{
    g_ScriptRuntime.SetClock(41);
    auto instance = Run("x := LocalTime;");
    ASSERT_TRUE(instance);
    // LocalTime is still 0 on the first run of a new instance, although the global clock already
    // stands at 41.
    EXPECT_FLOAT_EQ(instance->GetVariable("x"), 0.0f);
    EXPECT_FLOAT_EQ(instance->GetVariable("%Time"), 41.0f);
    EXPECT_FLOAT_EQ(instance->GetVariable("GlobalTime"), 41.0f);
    EXPECT_FLOAT_EQ(instance->GetVariable("ScreenWidth"), 640.0f);
    EXPECT_FLOAT_EQ(instance->GetVariable("ScreenHeight"), 480.0f);
    // CenterX and CenterZ are the world coordinates of the camera, not the middle of the screen in
    // pixels.
    EXPECT_FLOAT_EQ(instance->GetVariable("CenterX"), float(g_ScriptRuntime.Camera()[0]));
    EXPECT_FLOAT_EQ(instance->GetVariable("CenterZ"), float(g_ScriptRuntime.Camera()[2]));
    // The base for draw ids lies 1000 above the sprite id handed to the run: 7000 + 1000.
    EXPECT_EQ(g_ScriptRuntime.SpriteIdBase(), 8000);
    g_ScriptRuntime.AdvanceClock();
    EXPECT_EQ(g_ScriptRuntime.Clock(), 42);
}

TEST_F(ScriptRuntimeTest, LasersBecomeGlowLinesBetweenTheirScreenPoints)
{
    // The node after EndLaser belongs to no open laser and is dropped. The second laser is never
    // ended and still gets its record.
    auto instance = Run("begin StartLaser(0, 10, 20, 30, 1, 0.5, 0, 3.6, 4); LaserNode(40, 20, 30); "
                        "EndLaser(40, 60, 30); LaserNode(0, 0, 0); StartLaser(1, 0, 0, 0, 0, 0, 1, 1, 0); end");
    ASSERT_TRUE(instance);
    ASSERT_EQ(m_target.deferred.size(), 2u);
    // A deferred depth is the run's base depth plus the script's last argument, here 50 + 4.
    EXPECT_EQ(m_target.deferred[0].depth, 54);
    EXPECT_EQ(m_target.deferred[0].kind, TScriptDeferred::kLaser);
    const auto& laser = *static_cast<const TLaserRecord*>(m_target.deferred[0].record);
    // The start point, one node and the end point make three. The width of 3.6 comes out as 4.
    EXPECT_EQ(laser.pointCount, 3);
    EXPECT_EQ(laser.width, 4);
    // Green 0.5 × 63 + 0.45 truncates to 31.
    const int32_t colour = (31 << 11) + (31 << 5) + 0;
    EXPECT_EQ(laser.colour, colour);
    m_target.DrawDeferred(g_ScriptRuntime);
    const auto a = Screen(10, 20, 30), b = Screen(40, 20, 30), e = Screen(40, 60, 30);
    // Three points give two lines that share the middle point, so a laser of n points draws n - 1
    // lines.
    ASSERT_EQ(m_target.glows.size(), 2u);
    EXPECT_EQ(m_target.glows[0].values, (std::vector<int32_t>{a.first, a.second, b.first, b.second, colour, 4}));
    EXPECT_EQ(m_target.glows[1].values, (std::vector<int32_t>{b.first, b.second, e.first, e.second, colour, 4}));
    // The second laser has one point and draws nothing.
    EXPECT_EQ(static_cast<const TLaserRecord*>(m_target.deferred[1].record)->pointCount, 1);
}

TEST_F(ScriptRuntimeTest, ALaserPastTwoHundredFiftySixPointsIsClosed)
{
    auto instance = Run("begin StartLaser(0, 0, 0, 0, 1, 1, 1, 1, 0); i := 0; "
                        "while (i < 300) do begin LaserNode(i, 0, 0); i := (i + 1); end end");
    ASSERT_TRUE(instance);
    // The start point counts too, so the script asks for 301 points. The count stops at the limit
    // and the laser is closed without an EndLaser, which makes the remaining nodes no-ops.
    EXPECT_EQ(g_ScriptRuntime.Lasers().At(0).pointCount, kLaserMaxPoints);
    EXPECT_FALSE(g_ScriptRuntime.LaserOpen());
}

TEST_F(ScriptRuntimeTest, StarsAndQuadsAreDeferredGlowSquaresAndQuads)
{
    // The quad takes four corners of six values, position then colour, followed by two numbers for
    // the whole shape. The corners here are red, green, blue and white.
    auto instance = Run("begin DrawStar(10, 0, 0, 9, 0, 1, 0, 0.25, 0.75, 2); "
                        "DrawQuad(0, 0, 0, 1, 0, 0, 10, 0, 0, 0, 1, 0, 10, 10, 0, 0, 0, 1, 0, 10, 0, 1, 1, 1, 2.7, -3); end");
    ASSERT_TRUE(instance);
    ASSERT_EQ(m_target.deferred.size(), 2u);
    EXPECT_EQ(m_target.deferred[0].depth, 52);
    // -3 + 0.45 truncates toward zero.
    EXPECT_EQ(m_target.deferred[1].depth, 48);
    m_target.DrawDeferred(g_ScriptRuntime);
    ASSERT_EQ(m_target.glows.size(), 2u);
    const auto s = Screen(10, 0, 0);
    EXPECT_EQ(m_target.glows[0].kind, 's');
    // The size of 9 is halved as an integer, so the square reaches 4 pixels to either side of the
    // projected point. Full green alone is 63 << 5.
    EXPECT_EQ(m_target.glows[0].values, (std::vector<int32_t>{s.first - 4, s.second - 4, s.first + 4, s.second + 4, 63 << 5}));
    EXPECT_FLOAT_EQ(m_target.glows[0].parameter1, 0.25f);
    EXPECT_FLOAT_EQ(m_target.glows[0].parameter2, 0.75f);
    const auto p0 = Screen(0, 0, 0), p1 = Screen(10, 0, 0), p2 = Screen(10, 10, 0), p3 = Screen(0, 10, 0);
    EXPECT_EQ(m_target.glows[1].kind, 'q');
    // Corner colours are packed as 5-6-5, so white is 0xFFFF. The 2.7 is cut to 2 here without the
    // 0.45 that the depth receives.
    EXPECT_EQ(m_target.glows[1].values,
              (std::vector<int32_t>{p0.first, p0.second, 31 << 11, p1.first, p1.second, 63 << 5, p2.first, p2.second, 31,
                                    p3.first, p3.second, 0xFFFF, 2}));
}

TEST_F(ScriptRuntimeTest, DotsAndCirclesUseTheGlowSetsPlacedByTheirRequestedSize)
{
    auto instance = Run("begin DrawDot(0, 0, 0, 2, 1, 0.5, 0, 3); DrawDot(0, 0, 0, 100, 0, 0, 1, 0); "
                        "DrawCircle(0, 0, 0, 12, 1, 1, 1, 0); end");
    ASSERT_TRUE(instance);
    ASSERT_EQ(m_target.effects.size(), 3u);
    const auto p = Screen(0, 0, 0);
    const TRecordedEffect& small = m_target.effects[0];
    EXPECT_EQ(small.sprite->width, 5);
    // The sprite is 5 wide but is placed by half the requested size, 2 / 2 = 1. The dot of size
    // 100 below gets the 64 wide sprite and is still moved by 50.
    EXPECT_EQ(small.x, p.first - 1);
    EXPECT_EQ(small.y, p.second - 1);
    EXPECT_EQ(small.depth, 53);
    EXPECT_EQ(small.drawId, 8000);
    EXPECT_EQ(small.mode, 4);
    EXPECT_EQ(small.flags, 0x8000);
    EXPECT_EQ(small.alpha, 255);
    // Dot colours have eight bits a channel: 0.5 × 255 is 127.5 and is cut to 0x7F.
    EXPECT_EQ(small.colour, 0xFF7F00);
    EXPECT_EQ(m_target.effects[1].sprite->width, 64);
    EXPECT_EQ(m_target.effects[1].x, p.first - 50);
    // Draw ids count up from the base within a run, so the second dot has 8001.
    EXPECT_EQ(m_target.effects[1].drawId, 8001);
    EXPECT_EQ(m_target.effects[2].sprite, g_ScriptRuntime.Rings().Get(12));
    EXPECT_EQ(m_target.effects[2].sprite->width, 32);
    EXPECT_EQ(m_target.effects[2].colour, 0xFFFFFF);
}

TEST_F(ScriptRuntimeTest, EmissionsAreNumberedFromFiveOnEveryRun)
{
    CCountingGenerator generator(3);
    // The generator is registered by address, so it has to be unregistered again before this local
    // goes out of scope.
    RegisterPrefab(kTestPrefabId, &generator);
    WriteTextFile("magic/a", "name \"x\" begin prefab index 41 normal end prefab");
    WriteTextFile("magic/b", "name \"x\" begin prefab index 41 normal end prefab");
    for (const char* text : {"begin EmitSpriteList(\"a\", \"x\", 0, 0, 0, 0); EmitSpriteList(\"b\", \"x\", 0, 0, 0, 0); end",
                             "begin EmitDummySpriteList(); EmitSpriteList(\"a\", \"x\", 0, 0, 0, 0); "
                             "EmitSpriteList(\"b\", \"x\", 0, 0, 0, 0); end"}) {
        // The target gathers effects across runs, so the first script's two would otherwise be
        // counted again with the second's.
        m_target.effects.clear();
        auto instance = Run(text);
        ASSERT_TRUE(instance);
        ASSERT_EQ(m_target.effects.size(), 2u);
        const bool dummy = std::string(text).find("Dummy") != std::string::npos;
        // A dummy emission uses up number 5 without drawing anything, which moves the two real
        // lists to 6 and 7.
        const int32_t first = dummy ? 6 : 5;
        // Emissions get id ranges a hundred apart. Number 5 starts at 8500 and number 6 at 8600.
        EXPECT_EQ(m_target.effects[0].drawId, 8000 + first * 100);
        EXPECT_EQ(m_target.effects[1].drawId, 8000 + (first + 1) * 100);
        // After the run the variable holds the last number given out: 6 without the dummy, 7 with
        // it.
        EXPECT_FLOAT_EQ(instance->GetVariable("%UniqueID"), float(first + 1));
    }
    UnregisterPrefab(kTestPrefabId, &generator);
}

TEST_F(ScriptRuntimeTest, LightsAreFoundWithoutRegardToCaseAndScaledForOneEmission)
{
    WriteTextFile("light.lib", "begin normal name \"Glow Light\" color ( 0.5 , 0.25 , 1 ) radius ( 20 , 80 ) end normal\n");
    CLightLibrary library;
    library.Read("light.lib");
    CLightLibrary* previous = g_LightLibrary;
    g_LightLibrary = &library;
    auto instance = Run("begin EmitLight(\"glow light\", 10, 20, 30, 2, 7.9); EmitLight(\"none\", 0, 0, 0, 1, 1); "
                        "EmitLightWithColor(\"GLOW LIGHT\", 0, 0, 0, 0.5, 3, 1, 0, 0); end");
    // The global is put back before the first ASSERT, since a failing one leaves the test at once
    // and the library is a local.
    g_LightLibrary = previous;
    ASSERT_TRUE(instance);
    // Three lights are asked for but only two arrive, because an unknown name emits nothing.
    ASSERT_EQ(m_target.lights.size(), 2u);
    const int32_t* c = g_ScriptRuntime.Camera();
    const TRecordedLight& plain = m_target.lights[0];
    EXPECT_EQ(plain.light, 0);
    EXPECT_EQ(plain.dx, 10 - c[0]);
    EXPECT_EQ(plain.dy, 20 - c[1]);
    EXPECT_EQ(plain.dz, 30 - c[2]);
    // The strength of 7.9 is cut to 7. Adding 0.45 first, as depths do, would have made it 8.
    EXPECT_EQ(plain.strength, 7);
    EXPECT_FALSE(plain.coloured);
    // During the emission the library's own record carries the scaled colour: red 0.5 × 2 = 1.
    EXPECT_FLOAT_EQ(plain.recordRed, 1.0f);
    const TRecordedLight& coloured = m_target.lights[1];
    EXPECT_TRUE(coloured.coloured);
    EXPECT_EQ(coloured.strength, 3);
    EXPECT_FLOAT_EQ(coloured.red, 1.0f);
    // The record's colour is back after the emission.
    float red = 0.0f;
    // The definition is read as raw bytes at the offset kLightRed, and memcpy does that without
    // any demand on alignment.
    std::memcpy(&red, static_cast<const char*>(library.Definition(0)) + kLightRed, sizeof red);
    EXPECT_FLOAT_EQ(red, 0.5f);
}

TEST_F(ScriptRuntimeTest, ARandomSpriteOffsetFindsAnOpaquePixelOrGivesZero)
{
    // A pixel of 0 counts as transparent. Only the last one is set, so (1, 1) is the single
    // possible answer and the random choice cannot disturb the test.
    const uint16_t one[4] = {0, 0, 0, 7};
    TSprite* corner = CreateSprite16(one, 2, 2);
    auto instance = Run("GetRandomSpriteOffset();", corner);
    ASSERT_TRUE(instance);
    EXPECT_FLOAT_EQ(instance->GetVariable("SpriteOffsetX"), 1.0f);
    EXPECT_FLOAT_EQ(instance->GetVariable("SpriteOffsetY"), 1.0f);
    auto mirrored = Run("GetRandomSpriteOffset();", corner, 0x20);
    // Mirroring does not change the offset. A flipped one would be 0 in a picture two pixels wide.
    EXPECT_FLOAT_EQ(mirrored->GetVariable("SpriteOffsetX"), 1.0f);
    const uint16_t none[4] = {0, 0, 0, 0};
    TSprite* empty = CreateSprite16(none, 2, 2);
    auto blank = Run("GetRandomSpriteOffset();", empty);
    EXPECT_FLOAT_EQ(blank->GetVariable("SpriteOffsetX"), 0.0f);
    EXPECT_FLOAT_EQ(blank->GetVariable("SpriteOffsetY"), 0.0f);
    // A picture of no width has nothing to pick from.
    TSprite* flat = CreateSprite16(none, 0, 0);
    auto zero = Run("GetRandomSpriteOffset();", flat);
    EXPECT_FLOAT_EQ(zero->GetVariable("SpriteOffsetX"), 0.0f);
    FreeSprite(&corner);
    FreeSprite(&empty);
    FreeSprite(&flat);
}

TEST_F(ScriptRuntimeTest, TheFramesListsKeepTheirRecordsInPlaceAndTheirStorage)
{
    std::string text = "begin";
    for (int i = 0; i < 40; ++i)
        text += " DrawStar(0, 0, 0, 2, 1, 1, 1, 0, 0, 0);";
    auto instance = Run(text + " AddSoundObject(1, 2, 3); end");
    ASSERT_TRUE(instance);
    ASSERT_EQ(m_target.deferred.size(), 40u);
    // The target keeps a plain pointer to the record, so adding the other 39 stars must not move
    // the first one.
    EXPECT_EQ(m_target.deferred[0].record, &g_ScriptRuntime.Stars().At(0));
    EXPECT_EQ(g_ScriptRuntime.Stars().Capacity(), 64);
    EXPECT_NE(SymFind("SoundHandle", instance->Table()), nullptr);
    g_ScriptRuntime.ResetFrame();
    // A reset empties the list but keeps its 64 places, so the next frame can fill them without
    // allocating.
    EXPECT_EQ(g_ScriptRuntime.Stars().Count(), 0);
    EXPECT_EQ(g_ScriptRuntime.Stars().Capacity(), 64);
}

// Points and sizes from a script are clamped to the screen's integer range
// rather than overflowing.
TEST_F(ScriptRuntimeTest, FarOffPointsAndHugeSizesDoNotOverflow)
{
    auto instance = Run("begin DrawStar(1e12, -1e12, 1e12, 1e12, 1, 1, 1, 0, 0, "
                        "1e12); DrawDot(-1e12, 0, 0, -1e12, 1, 1, 1, 0); end");
    ASSERT_TRUE(instance);
    m_target.DrawDeferred(g_ScriptRuntime);
    ASSERT_EQ(m_target.glows.size(), 1u);
    EXPECT_EQ(m_target.glows[0].values[2], INT32_MAX);
    // The base depth of 50 is added to an already huge value, so the sum has to stop at INT32_MAX
    // instead of wrapping to a negative depth.
    EXPECT_EQ(m_target.deferred[0].depth, INT32_MAX);
    ASSERT_EQ(m_target.effects.size(), 1u);
    // A hugely negative size falls back to the same 5 wide sprite that a size of 2 gets.
    EXPECT_EQ(m_target.effects[0].sprite->width, 5);
}

TEST_F(ScriptRuntimeTest, DirectDrawingNeedsNoInstance)
{
    // Native code can draw with only a base depth. The 9 given here plus the dot's own 1 makes the
    // recorded 10.
    g_ScriptRuntime.BeginDraw(nullptr, 9);
    EXPECT_EQ(g_ScriptRuntime.CurrentInstance(), nullptr);
    const float values[8] = {0, 0, 0, 5, 1, 1, 1, 1};
    g_ScriptRuntime.DrawDot(nullptr, values);
    const float sprite[4] = {0, 0, 0, 0};
    const char* strings[2] = {"a", "b"};
    // No file is written for these names, and the emission adds no effect: the dot remains the
    // only one recorded.
    g_ScriptRuntime.EmitSpriteList(strings, sprite);
    g_ScriptRuntime.GetRandomSpriteOffset(nullptr, nullptr);
    ASSERT_EQ(m_target.effects.size(), 1u);
    EXPECT_EQ(m_target.effects[0].depth, 10);
    EXPECT_EQ(m_target.effects[0].drawId, -10000000 + 100000);
}

} // namespace
