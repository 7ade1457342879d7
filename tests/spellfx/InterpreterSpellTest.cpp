// Script-driven visuals: their phases, the Source and Target scripts they
// run for the spell's records, targets coming and going, and their saved
// state.
#include "core/SaveStream.h"
#include "core/SymbolTable.h"
#include "ScriptVisualFixture.h"
#include "graphics/Sprite.h"
#include "spellfx/InterpreterSpell.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/RecordingScriptTarget.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/SpellInstance.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Fear's scripts: the Source draws a star at the caster, each Target one at
// its target, and counts its own runs in a constant-initialised variable.
constexpr const char* kFearScripts = "name \"Fear Source\"\n"
                                     "DrawStar(SourceX, SourceY, SourceZ, 4, 1, 1, 1, 0, 0, 0);\n"
                                     "name \"Fear Target\"\n"
                                     "begin const runs := 0; runs := (runs + 1);\n"
                                     "  DrawStar(TargetX, TargetY, TargetZ, 4, 1, 1, 1, 0, 0, 0); end\n";

// The visual's record written to the file; with `marker`, four bytes after
// it, to see that its reading ends there.
bool SaveVisual(CMagicVisual& visual, const std::string& path, bool marker)
{
    // A file that cannot be opened gives false, which the callers assert on before they try to
    // load.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    TSaveStream stream;
    stream.SetFile(file);
    visual.Save(stream);
    // The marker goes through the same FILE as the record and so lands directly behind it.
    if (marker)
        std::fwrite("MARK", 1, 4, file);
    std::fclose(file);
    return true;
}

// Reads from where the load stopped. A load that took too few or too many bytes leaves the
// position elsewhere, so the four bytes differ or the read comes up short, and both give false.
bool TestMarkerFollows(FILE* file)
{
    char mark[4] = {};
    return std::fread(mark, 1, 4, file) == 4 && std::memcmp(mark, "MARK", 4) == 0;
}

// The phases of 16, 16, 64 and 16 frames make a spell of 112 ticks. The source stands at x 7 and
// the targets from x 100 upwards, so the x of a star tells which script object drew it.
class InterpreterSpellTest : public ScriptVisualFixture {
protected:
    InterpreterSpellTest()
        : ScriptVisualFixture("magic/fear.mgc", kFearScripts)
    {
        // The camera centre every run of this view computes.
        g_ScriptRuntime.SetView(0, 0, 640, 480);
        g_ScriptRuntime.BeginDraw(nullptr, 0);
        m_instance.notify = MarkDone;
        SetPhases(16, 16, 64, 16);
        m_instance.source.x = 7;
        // Boxes shown during the set-up are dropped, so a test counts only its own warnings.
        Boxes().shown.clear();
    }
    void SetPhases(int32_t cast, int32_t connect, int32_t execute, int32_t after)
    {
        m_instance.cast = cast;
        m_instance.connect = connect;
        m_instance.execute = execute;
        m_instance.after = after;
    }
    // Targets are added before the visual is started, because starting it is what gives them their
    // script slots. Their x is 100 plus their index, which tells their stars apart.
    void AddTargets(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            CSpellTarget target;
            target.picture = m_picture;
            target.x = 100 + i;
            m_instance.targets.push_back(target);
        }
    }
    CScriptedVisual* StartedFear()
    {
        // The lookup gives null for a class that is not in the table, so it can be dereferenced
        // here only because CFearMagic is listed.
        auto* visual = new CScriptedVisual(*FindScriptedVisualKind("CFearMagic"));
        visual->instance = &m_instance;
        m_manager.AddSpell(visual, 0, true);
        return visual;
    }
    // The x of every star the last Execute queued.
    std::vector<int32_t> StarsOfOneFrame(CMagicVisual& visual)
    {
        // The reset drops stars queued earlier, so the list holds those of this one Execute, in
        // the order they were drawn.
        g_ScriptRuntime.ResetFrame();
        visual.Execute();
        std::vector<int32_t> xs;
        for (int32_t i = 0; i < g_ScriptRuntime.Stars().Count(); ++i)
            xs.push_back(g_ScriptRuntime.Stars().At(i).x);
        return xs;
    }
    // Expected positions go through the runtime's own projection, so the tests do not depend on
    // its numbers, only on the view set in the constructor.
    int32_t ScreenX(float x) const
    {
        int32_t sx = 0, sy = 0;
        g_ScriptRuntime.ScreenPoint(x, 0.0f, 0.0f, sx, sy);
        return sx;
    }

};

TEST_F(InterpreterSpellTest, FearEntersItsSecondPhaseOnTheSixteenthTickAndEndsOnTheHundredAndTwelfth)
{
    CScriptedVisual* fear = StartedFear();
    EXPECT_STREQ(fear->GetClassName(), "CFearMagic");
    // Each visual has a block of ten million ids according to its place in the manager; at index 1
    // the base would be 12000000. Ids counted up from the base stay clear of the next visual's as
    // long as they keep within the block.
    EXPECT_EQ(fear->spriteIdBase, m_manager.IndexOf(fear) * 10000000 + 2000000);
    for (int32_t tick = 1; tick <= 15; ++tick)
        ASSERT_EQ(fear->Tick(), 0) << tick;
    EXPECT_EQ(fear->phase, 0);
    EXPECT_EQ(fear->Tick(), 0);
    EXPECT_EQ(fear->phase, 1) << "on tick 16";
    // The end comes at 16 + 16 + 64 + 16 = 112, the sum of all four phases.
    for (int32_t tick = 17; tick <= 111; ++tick)
        ASSERT_EQ(fear->Tick(), 0) << tick;
    EXPECT_EQ(fear->Tick(), 1) << "on tick 112";
    EXPECT_EQ(fear->interpreter->spellTime, 111) << "the finishing tick advances nothing";
}

TEST_F(InterpreterSpellTest, EndingEarlyInTheCastLeavesOnlyTheAfterPhase)
{
    CScriptedVisual* fear = StartedFear();
    for (int i = 0; i < 5; ++i)
        fear->Tick();
    // After five ticks the cast is not over, yet the next tick enters phase 1 at once. The end
    // moves from 112 to 16, the length of the after phase alone, and the frames already counted
    // are part of it.
    fear->EndNow();
    EXPECT_EQ(fear->Tick(), 0);
    EXPECT_EQ(fear->phase, 1);
    // The phase counter is 6; the spell ends when it reaches the after phase.
    for (int32_t counter = 7; counter < 16; ++counter)
        ASSERT_EQ(fear->Tick(), 0) << counter;
    EXPECT_EQ(fear->Tick(), 1);
}

TEST_F(InterpreterSpellTest, TheSourceRunsWhileCastingAndEveryTargetAfterwards)
{
    AddTargets(2);
    CScriptedVisual* fear = StartedFear();
    EXPECT_EQ(fear->interpreter->targetCount, 2);
    // Frame 0 is still in the cast, so the caster's star stands alone although two targets already
    // have slots.
    EXPECT_EQ(StarsOfOneFrame(*fear), (std::vector<int32_t>{ScreenX(7)}));
    // Jumping to frame 20 passes the end of the cast at 16, but the phase changes in a tick, so
    // one is needed before the targets are drawn.
    fear->SetFrame(20);
    fear->Tick();
    EXPECT_EQ(fear->frameCounter, 21);
    EXPECT_EQ(StarsOfOneFrame(*fear), (std::vector<int32_t>{ScreenX(7), ScreenX(100), ScreenX(101)}));

    // Removal frees one slot and leaves the other target in its own: the star at 101 stays and
    // only the one at 100 goes.
    fear->RemoveTarget(0);
    EXPECT_EQ(fear->interpreter->targetCount, 1);
    EXPECT_EQ(StarsOfOneFrame(*fear), (std::vector<int32_t>{ScreenX(7), ScreenX(101)}));
    // None of these calls may change the count: target 0 is gone already, 63 was never added and
    // -4 is no index at all.
    fear->RemoveTarget(0);
    fear->RemoveTarget(63);
    fear->RemoveTarget(-4);
    EXPECT_EQ(fear->interpreter->targetCount, 1);

    // A record without a picture is not run.
    m_instance.targets[1].picture = nullptr;
    EXPECT_EQ(StarsOfOneFrame(*fear), (std::vector<int32_t>{ScreenX(7)}));
    m_instance.source.picture = nullptr;
    EXPECT_TRUE(StarsOfOneFrame(*fear).empty());
    EXPECT_TRUE(ShownBoxTexts().empty());
}

TEST_F(InterpreterSpellTest, ASixtyFifthTargetIsRefusedWithAWarning)
{
    AddTargets(65);
    CScriptedVisual* fear = StartedFear();
    // Slots 0 to 63 are filled in order, which puts target 63 in slot 63. The target with index 64
    // finds none, and the spell goes on without it after a single warning.
    EXPECT_EQ(fear->interpreter->targetCount, 64);
    EXPECT_EQ(fear->slotMap[63], 63);
    ASSERT_EQ(ShownBoxTexts(true).size(), 1u);
    EXPECT_EQ(ShownBoxTexts(true)[0], "CMagicInterpreter::AddTarget : too many Targets !");
    // Only slot 5 is free after the removal, so the new target has to land there.
    fear->RemoveTarget(5);
    EXPECT_EQ(fear->AddScriptTarget(5), 5) << "a freed slot takes a new target";
    EXPECT_EQ(fear->slotMap[5], 5);
    // Without its Target object a target gets no slot.
    WriteTextFile("magic/lone.mgc", "name \"Lone Source\" x := 1;");
    CInterpreterSpell lone("Lone", "lone.mgc");
    EXPECT_EQ(lone.AddScriptTarget(0), -1);
    EXPECT_EQ(lone.slotMap[0], -1);
}

TEST_F(InterpreterSpellTest, ASavedVisualComesBackWithItsScriptState)
{
    AddTargets(3);
    CScriptedVisual* fear = StartedFear();
    // Removing the middle target leaves a gap between slots 0 and 2, so the load has to restore
    // each target to its own slot and not pack them together.
    fear->RemoveTarget(1);
    fear->SetFrame(30);
    fear->Tick();
    g_ScriptRuntime.ResetFrame();
    // Two runs bring the scripts' `runs` to 2. A variable started afresh by the load would read 0
    // or 1 instead.
    fear->Execute();
    fear->Execute();
    const std::string path = m_dir.Path() + "/visual.sav";
    ASSERT_TRUE(SaveVisual(*fear, path, false));

    // With false the visual starts without an interpreter; the load makes it from the saved spell
    // name and file.
    auto* loaded = new CScriptedVisual(*FindScriptedVisualKind("CFearMagic"), false);
    EXPECT_FALSE(loaded->interpreter);
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    TSaveStream stream;
    stream.SetFile(file);
    m_manager.LoadSpell(stream, loaded, &m_instance);
    // The position after the load is kept before seeking to the end. If the two are equal, the
    // load left no byte of the record unread.
    const long end = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    EXPECT_EQ(end, std::ftell(file)) << "the whole record is read";
    std::fclose(file);

    EXPECT_EQ(loaded->frameCounter, 31);
    EXPECT_EQ(loaded->phaseCounter, 31);
    EXPECT_EQ(loaded->phase, 1);
    // The base follows the loaded visual's own place in the manager. The saved visual is still
    // there, so the two have different bases.
    EXPECT_EQ(loaded->spriteIdBase, m_manager.IndexOf(loaded) * 10000000 + 2000000);
    ASSERT_TRUE(loaded->interpreter);
    EXPECT_EQ(loaded->interpreter->spellName, "Fear");
    EXPECT_EQ(loaded->interpreter->file, "fear.mgc");
    EXPECT_EQ(loaded->interpreter->targetCount, 2);
    EXPECT_FALSE(loaded->interpreter->targets[1]);
    EXPECT_EQ(loaded->interpreter->targetIndices[2], 2);
    EXPECT_EQ(loaded->interpreter->spellTime, fear->interpreter->spellTime);
    for (int32_t slot : {0, 2}) {
        ASSERT_TRUE(loaded->interpreter->targets[slot]);
        EXPECT_FLOAT_EQ(loaded->interpreter->targets[slot]->GetVariable("runs"), 2.0f) << "const kept";
        EXPECT_EQ(loaded->interpreter->targets[slot]->localTime, fear->interpreter->targets[slot]->localTime);
    }
    // The slot maps are copied into vectors because comparing the arrays directly would compare
    // their addresses.
    EXPECT_EQ(std::vector<int32_t>(std::begin(loaded->slotMap), std::end(loaded->slotMap)),
              std::vector<int32_t>(std::begin(fear->slotMap), std::end(fear->slotMap)));
    // It goes on drawing where the saved one was.
    EXPECT_EQ(StarsOfOneFrame(*loaded), (std::vector<int32_t>{ScreenX(7), ScreenX(100), ScreenX(102)}));
    // The next run counts on from the saved 2, which shows that the initialiser is not run again.
    EXPECT_FLOAT_EQ(loaded->interpreter->targets[0]->GetVariable("runs"), 3.0f);
}

// The .mgc file changed between save and load: a Source or Target object
// that cannot be made now leaves its saved state unread, and the rest of
// the record is read from its place.
TEST_F(InterpreterSpellTest, AScriptObjectGoneSinceTheSaveIsSkippedAndTheRestRead)
{
    constexpr const char* kFearTargetOnly = "name \"Fear Target\"\n"
                                            "begin const runs := 0; runs := (runs + 1);\n"
                                            "  DrawStar(TargetX, TargetY, TargetZ, 4, 1, 1, 1, 0, 0, 0); end\n";
    constexpr const char* kFearSourceOnly = "name \"Fear Source\"\n"
                                            "DrawStar(SourceX, SourceY, SourceZ, 4, 1, 1, 1, 0, 0, 0);\n";
    // `source` and `targets` are what the loaded visual should have. They follow the script text
    // at load time, so a Source that was missing at the save is present once the file defines it.
    struct Case {
        const char* name;
        const char* atSave;
        const char* atLoad;
        bool source;
        int32_t targets;
    } cases[] = {
        {"the Source renamed", kFearScripts, kFearTargetOnly, false, 2},
        {"the Target renamed", kFearScripts, kFearSourceOnly, true, 0},
        {"both gone", kFearScripts, "", false, 0},
        {"no Source then or now", kFearTargetOnly, kFearTargetOnly, false, 2},
        {"the Source new since", kFearTargetOnly, kFearScripts, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Visuals of the previous case are removed before its script is replaced and the registry
        // emptied.
        m_manager.ClearAll();
        m_instance.targets.clear();
        WriteTextFile("magic/fear.mgc", c.atSave);
        // Freeing the registry drops the scripts read so far, so the visual started next is built
        // from the text just written. The same is done again before the load.
        g_ScriptRegistry.Free();
        AddTargets(2);
        CScriptedVisual* fear = StartedFear();
        fear->SetFrame(30);
        fear->Tick();
        g_ScriptRuntime.ResetFrame();
        fear->Execute();
        // The marker is what shows that the skipped state was passed over by its exact length: one
        // byte too few or too many and it would not be found.
        const std::string path = m_dir.Path() + "/visual.sav";
        ASSERT_TRUE(SaveVisual(*fear, path, true));

        WriteTextFile("magic/fear.mgc", c.atLoad);
        g_ScriptRegistry.Free();
        auto* loaded = new CScriptedVisual(*FindScriptedVisualKind("CFearMagic"), false);
        FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        TSaveStream stream;
        stream.SetFile(file);
        const FatalResult load = CatchFatal([&] { m_manager.LoadSpell(stream, loaded, &m_instance); });
        EXPECT_FALSE(load.raised) << load.text;
        EXPECT_TRUE(TestMarkerFollows(file)) << "the record ends where it ended";
        std::fclose(file);
        // A load that broke off may have left the visual half built, so the checks on its
        // interpreter are passed over and the next case runs.
        if (load.raised)
            continue;
        ASSERT_TRUE(loaded->interpreter);
        EXPECT_EQ(bool(loaded->interpreter->source), c.source);
        EXPECT_EQ(loaded->interpreter->targetCount, c.targets);
        EXPECT_EQ(loaded->interpreter->spellTime, fear->interpreter->spellTime);
        // The index table is read in every case, even where no Target object can be made and the
        // target count is 0.
        EXPECT_EQ(loaded->interpreter->targetIndices[1], 1);
    }
}

// Saved before its Source ran and with no target, the record holds the
// Source's empty state; the load reads it as such and ends where the record
// ends.
TEST_F(InterpreterSpellTest, AVisualSavedBeforeItsSourceRanReadsWhole)
{
    CScriptedVisual* fear = StartedFear();
    // The Source object exists from the start, but no Execute has run it yet, so what is saved is
    // the state of a script without a run behind it.
    ASSERT_TRUE(fear->interpreter->source);
    const std::string path = m_dir.Path() + "/visual.sav";
    ASSERT_TRUE(SaveVisual(*fear, path, true));
    auto* loaded = new CScriptedVisual(*FindScriptedVisualKind("CFearMagic"), false);
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    TSaveStream stream;
    stream.SetFile(file);
    const FatalResult load = CatchFatal([&] { m_manager.LoadSpell(stream, loaded, &m_instance); });
    EXPECT_FALSE(load.raised) << load.text;
    EXPECT_TRUE(TestMarkerFollows(file)) << "the record ends where it ended";
    std::fclose(file);
    ASSERT_TRUE(loaded->interpreter);
    EXPECT_TRUE(loaded->interpreter->source);
    EXPECT_EQ(loaded->interpreter->targetCount, 0);
}

TEST_F(InterpreterSpellTest, TheBlessingKeepsItsMotesThroughASave)
{
    auto* bless = new CBlessMagic;
    bless->instance = &m_instance;
    m_manager.AddSpell(bless, 0, true);
    EXPECT_STREQ(bless->GetClassName(), "CBlessMagic");
    for (int32_t i = 0; i < CBlessMagic::kMotes; ++i) {
        EXPECT_EQ(bless->motes[i][0], 999999);
        // The fourth value of a mote is its own index, and the fifth its colour. Red and green are
        // equal and at least 128 while blue is 0, so the colours are yellows from 0x808000
        // upwards.
        EXPECT_EQ(bless->motes[i][3], i);
        const int32_t colour = bless->motes[i][4];
        // The red side is not masked, so the equality also shows that nothing is set above the red
        // byte.
        EXPECT_EQ(colour >> 16, (colour >> 8) & 0xFF) << "red equals green";
        EXPECT_GE(colour >> 16, 128);
        EXPECT_EQ(colour & 0xFF, 0);
    }
    // A value set by hand tells a restored mote from one that was merely set up anew.
    bless->motes[4][2] = 77;
    const std::string path = m_dir.Path() + "/bless.sav";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    TSaveStream stream;
    stream.SetFile(file);
    bless->Save(stream);
    // The length is taken before the file is closed and compared with the position after the load,
    // to see that exactly the written bytes are read.
    const long size = std::ftell(file);
    std::fclose(file);
    file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    stream.SetFile(file);
    auto* loaded = new CBlessMagic(false);
    m_manager.LoadSpell(stream, loaded, &m_instance);
    EXPECT_EQ(std::ftell(file), size);
    std::fclose(file);
    EXPECT_EQ(loaded->motes[4][2], 77);
    EXPECT_EQ(loaded->motes[30][4], bless->motes[30][4]);
    EXPECT_EQ(loaded->interpreter->spellName, "Bless");
}

TEST_F(InterpreterSpellTest, EveryPlainMemberNamesItsObjects)
{
    int32_t count = 0;
    // The table has no stored length; an entry with a null class name ends it.
    for (const TScriptedVisualKind* kind = ScriptedVisualKinds(); kind->className; ++kind, ++count) {
        // Made with false, the visual does not build its interpreter, so the test needs no script
        // file for any of the kinds.
        CScriptedVisual visual(*kind, false);
        EXPECT_STREQ(visual.GetClassName(), kind->className);
        EXPECT_NE(std::string(kind->file).find(".mgc"), std::string::npos);
    }
    // A kind added to the table or taken from it has to be counted here as well.
    EXPECT_EQ(count, 26);
    EXPECT_STREQ(FindScriptedVisualKind("CVampireHitMagic")->spellName, "Vampire Hit");
    // The class name and the spell name need not be alike: this plain class name stands for
    // Antimagic. The blessing has a class of its own and is therefore not found in the table.
    EXPECT_STREQ(FindScriptedVisualKind("CInterpreterSpell")->spellName, "Antimagic");
    EXPECT_EQ(FindScriptedVisualKind("CBlessMagic"), nullptr);
}

} // namespace
