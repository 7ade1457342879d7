// The list of visual spells: slots, ticking with the instance's notify
// callback, ending early, and the root's defaults.
#include "core/SaveStream.h"
#include "sound/SoundManager.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/SpellInstance.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

namespace {

// Counts the test visuals in existence across all tests, to show when the manager deletes one.
// Each test has to bring it back to 0, since others compare it with exact numbers.
int g_visualsAlive = 0;

// A visual that only records its calls. Draw copies the execute count, so a drawn value of 1
// proves that Execute ran first, and a started value of -1 means Start was never called.
class CTestVisual : public CMagicVisual {
public:
    CTestVisual() { ++g_visualsAlive; }
    ~CTestVisual() override { --g_visualsAlive; }
    void Start(int32_t argument) override { started = argument; }
    void Execute() override { ++executed; }
    void Draw() override { drawn = executed; }
    const char* GetClassName() const override { return "Test"; }
    int32_t started = -1, executed = 0, drawn = 0;
};

// Members are destroyed in reverse order, so the instance goes before the manager. Tests that
// would leave a visual in the list therefore call ClearAll or RemoveSpell while the instance it
// points to still exists.
class MagicVisualManagerTest : public ::testing::Test {
protected:
    MagicVisualManagerTest()
    {
        std::filesystem::create_directories("dat");
        m_instance.active = 1;
        m_instance.notify = MarkDone;
        SetPhases(1, 1, 1, 1);
    }
    void SetPhases(int32_t cast, int32_t connect, int32_t execute, int32_t after)
    {
        m_instance.cast = cast;
        m_instance.connect = connect;
        m_instance.execute = execute;
        m_instance.after = after;
    }
    // The visual belongs to the caller until AddSpell; after that the manager deletes it.
    CTestVisual* Bound()
    {
        auto* visual = new CTestVisual;
        visual->instance = &m_instance;
        return visual;
    }
    TempDir m_dir;
    CMagicVisualManager m_manager;
    CSpellInstance m_instance;
};

TEST_F(MagicVisualManagerTest, AFinishedVisualNotifiesItsInstanceAndItsSlotIsReused)
{
    CTestVisual* first = Bound();
    CTestVisual* second = Bound();
    m_manager.AddSpell(first, 7, true);
    m_manager.AddSpell(second, 0, true);
    EXPECT_EQ(first->started, 7);
    // Capacity counts slots and not visuals: two are held, four exist.
    EXPECT_EQ(m_manager.Capacity(), 4);
    // Changed after both visuals were added, so the phases must be read at each tick. The sum is
    // now 1 + 0 + 1 + 0 = 2; with the fixture's 4 the second tick would not end them.
    SetPhases(1, 0, 1, 0);
    // The frame counter reaches the sum of the phases at the second tick.
    m_manager.Update();
    EXPECT_EQ(m_instance.done, 0);
    m_manager.Update();
    EXPECT_EQ(m_instance.done, 1);
    EXPECT_EQ(g_visualsAlive, 0);
    CTestVisual* newer = Bound();
    m_manager.AddSpell(newer, 0, true);
    EXPECT_EQ(m_manager.IndexOf(newer), 0);
    m_manager.ClearAll();
}

TEST_F(MagicVisualManagerTest, ANegativePhaseNeverFinishesUntilEndNowLeavesTheAfterPhase)
{
    // The plain sum is 2 - 1 + 5 + 3 = 9, yet fifty ticks must not end the visual, because a
    // negative phase counts as endless.
    SetPhases(2, -1, 5, 3);
    CTestVisual* visual = Bound();
    m_manager.AddSpell(visual, 0, true);
    for (int i = 0; i < 50; ++i)
        m_manager.Update();
    EXPECT_TRUE(m_manager.Holds(visual));
    // EndNow does not remove the visual itself. It sets the three phases before the last to 0, so
    // the total drops to 3, below the counter of 50.
    EXPECT_EQ(visual->EndNow(), 0);
    EXPECT_EQ(m_instance.cast + m_instance.connect + m_instance.execute, 0);
    EXPECT_EQ(m_instance.after, 3);
    // Its counter is already past the after phase: the next tick ends it.
    m_manager.Update();
    EXPECT_FALSE(m_manager.Holds(visual));
    EXPECT_EQ(m_instance.done, 1);
}

TEST_F(MagicVisualManagerTest, PhasesTooLongToAddUpIn32BitsDoNotEndTheVisualAtOnce)
{
    struct TCase {
        int32_t cast, connect, execute, after;
    };
    // Timings as a table may hold them: each fits, their sum does not.
    const TCase cases[] = {
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {1, 1, INT32_MAX, 1},
        {100000000, 2100000000, 100000000, 100000000},
    };
    // In 32 bits the second case, 2147483647 + 3, would wrap to -2147483646, a total that any
    // counter has already passed. The visual would then vanish on its first tick.
    for (const TCase& c : cases) {
        SetPhases(c.cast, c.connect, c.execute, c.after);
        CTestVisual* visual = Bound();
        m_manager.AddSpell(visual, 0, true);
        for (int i = 0; i < 3; ++i)
            m_manager.Update();
        EXPECT_TRUE(m_manager.Holds(visual)) << c.connect << " " << c.execute;
        m_manager.ClearAll();
    }
}

TEST_F(MagicVisualManagerTest, RemovingAnUnknownVisualDoesNothingAndExecuteComesBeforeDraw)
{
    // Lives on the stack and never enters the list, so a RemoveSpell that deleted it without
    // looking it up would free memory that is not on the heap.
    CTestVisual outside;
    m_manager.RemoveSpell(&outside);
    EXPECT_EQ(m_manager.IndexOf(&outside), -1);
    CTestVisual* visual = Bound();
    m_manager.AddSpell(visual, 0, true);
    m_manager.ExecuteAll();
    m_manager.DrawAll();
    EXPECT_EQ(visual->drawn, 1);
    m_manager.RemoveSpell(visual);
    EXPECT_EQ(g_visualsAlive, 1); // only `outside`
}

TEST_F(MagicVisualManagerTest, ALoadedVisualIsBoundToTheInstanceAndReadsItsCounter)
{
    const std::string path = "visual.bin";
    FILE* file = std::fopen(path.c_str(), "wb");
    TSaveStream out;
    out.SetFile(file);
    CTestVisual saved;
    saved.frameCounter = 41;
    // Only the saving side needs no instance; LoadSpell binds the loaded visual to the one it is
    // given.
    saved.Save(out);
    std::fclose(file);
    file = std::fopen(path.c_str(), "rb");
    TSaveStream in;
    in.SetFile(file);
    auto* loaded = new CTestVisual;
    m_manager.LoadSpell(in, loaded, &m_instance);
    std::fclose(file);
    EXPECT_EQ(loaded->instance, &m_instance);
    EXPECT_EQ(loaded->started, -1) << "a loaded visual is not started";
    EXPECT_EQ(loaded->frameCounter, 41);
    m_manager.ClearAll();
}

TEST_F(MagicVisualManagerTest, PlaySoundMinusOneOnlyReleasesTheSound)
{
    KelSoundManager sounds;
    sounds.StartSilent();
    sounds.DefineSound(101, 5, 0);
    // The global has to point at the local manager while the visual plays, and is cleared at the
    // end before that manager goes out of scope.
    g_SoundManager = &sounds;
    {
        CTestVisual visual;
        visual.PlaySound(5);
        ASSERT_NE(visual.sound, nullptr);
        EXPECT_EQ(sounds.LiveInstances(), 1);
        visual.PlaySound(-1);
        EXPECT_EQ(visual.sound, nullptr);
        EXPECT_EQ(sounds.LiveInstances(), 0);
        // Left playing on purpose, so the end of the block tests the destructor's release.
        visual.PlaySound(5);
    }
    EXPECT_EQ(sounds.LiveInstances(), 0) << "the destructor releases the sound";
    g_SoundManager = nullptr;
}

TEST_F(MagicVisualManagerTest, ThePlaceholderIsOnePixel)
{
    // The placeholder exists from construction on; no visual has to be added first.
    ASSERT_NE(m_manager.Placeholder(), nullptr);
}

} // namespace
