// Sprite lists: reading the objects of a list file, choosing frames, and
// what one emission draws, recorded by a draw target.
#include "core/SaveStream.h"
#include "core/SymbolTable.h"
#include "graphics/Sprite.h"
#include "graphics/SymbolImages.h"
#include "spellfx/RecordingScriptTarget.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/SpriteList.h"
#include "spellfx/TestGenerators.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Exercises sprite lists from text to drawn result: a list is written to a file, parsed or emitted
// by a small script, and what reaches the recording draw target is compared with expected frames,
// positions, colours and depths. Most drawing tests build an instance with Emitter and step it
// with RunAt, while the parser and the frame chooser are also called directly. The runtime, script
// registry and prefab table are global, so the fixture empties or sets them before each test and
// withdraws its own objects afterwards. Hidden per-emission state lives in the instance's symbol
// table and clipped copies in its clip buffers, and several tests count both.
class SpriteListTest : public ::testing::Test {
protected:
    SpriteListTest()
    {
        std::filesystem::create_directories("magic");
        // As the program does: images kept in a table are saved and freed with it.
        InstallSymbolImageHooks();
        // Lists in these tests reach this generator as prefab index 41. It has to be registered
        // before a list is parsed, because an unknown index makes the parser refuse the whole
        // list, as index 99 shows further down.
        RegisterPrefab(kTestPrefabId, &m_generator);
        // Tests reuse the names t.sl and e.mgc with different contents, so scripts and lists kept
        // from an earlier test are dropped before this one writes its own.
        g_ScriptRegistry.Free();
        g_ScriptRuntime.SpriteLists().Free();
        g_ScriptRuntime.SetDrawTarget(&m_target);
        g_ScriptRuntime.SetView(0, 0, 640, 480);
        g_ScriptRuntime.ResetFrame();
        Boxes().shown.clear();
    }
    ~SpriteListTest() override
    {
        // The global runtime outlives the fixture, so its pointer to m_target is withdrawn before
        // that member is destroyed.
        g_ScriptRuntime.SetDrawTarget(nullptr);
        g_ScriptRuntime.SpriteLists().Free();
        g_ScriptRegistry.Free();
        // The generator is passed along with the id because only the current holder of an id can
        // remove it. A test that registers another generator under this id must therefore put
        // m_generator back before it ends.
        UnregisterPrefab(kTestPrefabId, &m_generator);
    }
    // The warning a list that does not read leaves.
    std::string Rejection(const std::string& text)
    {
        WriteTextFile("magic/t.sl", text);
        Boxes().shown.clear();
        // The parser is called directly instead of through the runtime's cache, so each call reads
        // the text just written. A list that unexpectedly parses fails here and is named by its
        // text.
        EXPECT_FALSE(ParseSpriteList("t.sl", "x")) << text;
        const auto texts = ShownBoxTexts(true);
        return texts.empty() ? std::string() : texts.back();
    }
    // An instance whose script emits the list "x" of t.sl once at the
    // world's origin, after the given statements.
    std::unique_ptr<CScriptInstance> Emitter(const std::string& list, const std::string& script = "")
    {
        WriteTextFile("magic/t.sl", list);
        // The given statements run before the emission, so an EmitSpriteList among them takes the
        // earlier emission number. The final argument, 10, is added to the 100 that RunAt passes,
        // which gives the first draw a depth of 110.
        WriteTextFile("magic/e.mgc", "begin " + script + " EmitSpriteList(\"t.sl\", \"x\", 0, 0, 0, 10); end");
        return g_ScriptRuntime.CreateInstance("e.mgc", "");
    }
    // Where the emissions at world x = dx, y = z = 0 land.
    static std::pair<int32_t, int32_t> Origin(float dx = 0.0f)
    {
        int32_t x = 0, y = 0;
        // The expected position comes from the runtime's own projection under the view set in the
        // constructor, so tests compare offsets from it and do not depend on fixed screen
        // coordinates.
        g_ScriptRuntime.ScreenPoint(dx, 0.0f, 0.0f, x, y);
        return {x, y};
    }
    // The clipped copy the emission keeps for its one image entity, or null.
    static const TSprite* KeptClipCopy(CScriptInstance& instance, int32_t emission)
    {
        const TSprite* kept = nullptr;
        // Copies are keyed by emission and by the serial of the list entity, and the test does not
        // know that serial, so it tries them upwards and takes the first hit. This identifies the
        // copy only while the emission has a single clipped image.
        for (int32_t serial = 1; serial < 100000 && !kept; ++serial)
            kept = instance.ClipBuffers().Find(emission, serial);
        return kept;
    }
    // The table's entries that `counts` picks.
    template <class Counts>
    static int32_t CountEntries(const TSymbol* root, Counts counts)
    {
        int32_t count = 0;
        std::vector<const TSymbol*> pending;
        if (root)
            pending.push_back(root);
        // The tree is walked with an explicit stack, so a lopsided table cannot exhaust the call
        // stack. Visiting order does not matter for a count, and an empty table leaves the stack
        // empty and gives 0.
        while (!pending.empty()) {
            const TSymbol* node = pending.back();
            pending.pop_back();
            count += counts(*node);
            for (const TSymbol* child : {node->left, node->right})
                if (child)
                    pending.push_back(child);
        }
        return count;
    }
    static int32_t CountTableImages(const TSymbol* root)
    {
        return CountEntries(root, [](const TSymbol& node) { return node.type == kSymImage; });
    }
    // Entries named "% ...": the hidden state of emissions and delays.
    static int32_t CountHiddenEntries(const TSymbol* root)
    {
        // Only the first two characters are compared, so "% 5 CSLImage 7 TimeStarted" counts while
        // a script variable such as "v" does not.
        return CountEntries(root, [](const TSymbol& node) { return std::strncmp(node.name, "% ", 2) == 0; });
    }
    // Returns false if the file cannot be opened or the instance reports failure. The file is
    // closed before returning, so callers can read it or ask for its size at once.
    static bool SaveInstance(const CScriptInstance& instance, const char* path)
    {
        FILE* file = std::fopen(path, "wb");
        if (!file)
            return false;
        TSaveStream stream;
        stream.SetFile(file);
        const bool saved = instance.Save(stream);
        std::fclose(file);
        return saved;
    }
    // Loads into an existing instance, so callers first create one from the script and then fill
    // it from the file. The result is false if the file is absent or the instance refuses the
    // content.
    static bool LoadInstance(CScriptInstance& instance, const char* path)
    {
        FILE* file = std::fopen(path, "rb");
        if (!file)
            return false;
        TSaveStream stream;
        stream.SetFile(file);
        const bool loaded = instance.Load(stream);
        std::fclose(file);
        return loaded;
    }
    // Copies the sprite's whole block so that pixels can be compared after the buffer they came
    // from has been reused or freed. A null sprite gives an empty vector, and its size is never
    // asked for.
    static std::vector<uint8_t> SpriteBytes(const TSprite* sprite)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(sprite);
        return sprite ? std::vector<uint8_t>(bytes, bytes + SpriteBlockSize(sprite)) : std::vector<uint8_t>();
    }
    // Sets the global clock before running, since animation frames and delays are measured against
    // it. The sprite is the object's own picture, used as the clipping mask; with the default
    // null, an entity marked for clipping is drawn whole.
    void RunAt(CScriptInstance& instance, int32_t clock, const TSprite* sprite = nullptr)
    {
        g_ScriptRuntime.SetClock(clock);
        g_ScriptRuntime.RunInstance(instance, sprite, m_noPicture, 0, 100, 0);
    }

    TempDir m_dir;
    CHookSnapshot m_hooks;
    // The runtime and the prefab table hold plain pointers to these members. They are built before
    // the constructor body registers them and destroyed after the destructor body withdraws them.
    CCountingGenerator m_generator{8};
    CRecordingScriptTarget m_target;
    const int32_t m_noPicture[2] = {-1, 0};
};

TEST_F(SpriteListTest, TheNamedObjectIsFoundPastOthersWithNestedBlocks)
{
    // The object "other" comes first and contains nested begin/end pairs, so finding "x" depends
    // on skipping whole blocks and not stopping at the first end. The text also covers a braced
    // comment and a keyword in capitals.
    WriteTextFile("magic/t.sl", "{ a comment }\n"
                                "name \"other\" begin list begin prefab index 41 normal end prefab\n"
                                "  begin list end list end list\n"
                                "name \"x\" begin LIST begin prefab index 41 bpp8 flipx end prefab\n"
                                "  begin prefab index 41 normal xpos := (Width * 2); alpha := 0.5; end prefab\n"
                                "  clip end list\n");
    auto root = ParseSpriteList("t.sl", "x");
    ASSERT_TRUE(root);
    auto* list = dynamic_cast<CSpriteList*>(root.get());
    ASSERT_NE(list, nullptr);
    // The trailing "clip" is a switch of the list itself and not a third element, hence two
    // elements and a separate clipSwitch.
    ASSERT_EQ(list->elements.size(), 2u);
    EXPECT_EQ(list->clipSwitch, 1);
    EXPECT_EQ(list->elements[0]->flipFlags, kSLMirrorX);
    std::ostringstream printed;
    root->Print(printed);
    EXPECT_NE(printed.str().find("CSpriteList : \nParameters : \n"), std::string::npos);
    EXPECT_NE(printed.str().find("Element 1: \nCSLImage : \n"), std::string::npos);
    EXPECT_NE(printed.str().find("Prefab\n"), std::string::npos);
    EXPECT_TRUE(ShownBoxTexts().empty());

    // Names compare exactly; a missing object is told once.
    EXPECT_FALSE(ParseSpriteList("t.sl", "X"));
    ASSERT_EQ(ShownBoxTexts(true).size(), 1u);
    EXPECT_EQ(ShownBoxTexts(true)[0], "Scriptlist:Warning:Script is empty or object X not found");
    // The count stays at 1 because the box from the missing object "X" is still recorded and the
    // absent file adds none.
    EXPECT_FALSE(ParseSpriteList("absent.sl", "x"));
    EXPECT_EQ(ShownBoxTexts(true).size(), 1u) << "a missing file only draws nothing";
}

TEST_F(SpriteListTest, ABrokenListIsSkippedWithItsFileAndLine)
{
    struct TCase {
        const char* text;
        const char* message;
    };
    const TCase cases[] = {
        {"name \"x\" begin prefab index 41 normal clipentity begin prefab index 41 normal end prefab end prefab",
         "ClipEntity not allowed here (1)"},
        {"name \"x\" begin list clipentity begin prefab index 41 normal end prefab\n"
         "clipentity begin prefab index 41 normal end prefab end list",
         "Only one clipentity allowed (2)"},
        {"name \"x\"\nbegin prefab index 99 normal end prefab", "Prefab 99 doesn't exist (2)"},
        {"name \"x\" begin prefab index 41 fancy end prefab", "Expected a type identification (1)"},
        {"name \"x\" begin prefab index 41 normal xpos 3; end prefab", "Expected ':=' (1)"},
        {"name \"x\" begin prefab index 41 normal xpos := 3 end prefab", "Expected ';' (1)"},
        {"name \"x\" begin sprite end sprite", "Unknown entity type (1)"},
        {"name \"x\"\n\nbegin prefab index -1 normal end prefab", "Expected a number >= 0 (3)"},
        {"name \"x\" begin prefab index x normal end prefab", "BMGui:Expected a number (1)"},
        {"name \"x\" begin image index 0 normal end image", "Expected 'list' (1)"},
        {"name \"x\" begin prefab index 41 normal directional 0 end prefab", "Expected a number >= 1 (1)"},
        {"name \"x\" begin prefab index 41 normal end image", "Expected 'prefab' (1)"},
        {"7", "Expected 'begin' or 'name' (1)"},
        {"name 7", "Expected 'Object name (string)' (1)"},
        {"name \"o\" begin list begin list end list end image", "SkipObject:Begin/End mismatch"},
    };
    for (const TCase& c : cases) {
        const std::string message = Rejection(c.text);
        EXPECT_NE(message.find("magic\\t.sl"), std::string::npos) << c.text << " -> " << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << c.text << " -> " << message;
    }
}

// Both nesting forms are tried at 100000 levels, plain lists inside lists and lists inside clip
// entities. Each has to stop at the parser's depth limit with a message, since one nested call per
// level could otherwise use up the stack. The second text has no closing words at all, so the
// limit must act while blocks are still being opened.
TEST_F(SpriteListTest, ListsNestedTooDeeplyAreRefusedNotAStackOverflow)
{
    std::string lists = "name \"x\" ";
    std::string ends;
    for (int i = 0; i < 100000; ++i) {
        lists += "begin list ";
        ends += "end list ";
    }
    const std::string deep = Rejection(lists + ends);
    EXPECT_NE(deep.find("Nested too deeply ("), std::string::npos) << deep;
    std::string clips = "name \"x\" ";
    for (int i = 0; i < 100000; ++i)
        clips += "begin list clipentity ";
    const std::string clipped = Rejection(clips);
    EXPECT_NE(clipped.find("Nested too deeply ("), std::string::npos) << clipped;
    // A few levels, as lists really nest, still read.
    WriteTextFile("magic/t.sl", "name \"x\" begin list begin list begin list begin prefab index 41 normal end prefab "
                                "end list end list end list");
    g_ScriptRuntime.SpriteLists().Free();
    EXPECT_TRUE(ParseSpriteList("t.sl", "x"));
}

TEST_F(SpriteListTest, AnimationFramesFollowTheirModes)
{
    struct TCase {
        int32_t mode, t, frame;
    };
    // All cases use eight frames, 0 to 7. Looping wraps, so time 11 gives 11 - 8 = 3, and reversed
    // looping gives 7 - (9 - 8) = 6 at time 9. Playing once stays on its end frame, 7 forwards and
    // 0 reversed, and an unknown mode gives frame 0.
    const TCase cases[] = {
        {kSLLoop, 3, 3},           {kSLLoop, 11, 3},          {kSLPlayOnce, 6, 6},
        {kSLPlayOnce, 7, 7},       {kSLPlayOnce, 40, 7},      {kSLPlayOnceReversed, 0, 7},
        {kSLPlayOnceReversed, 7, 0}, {kSLPlayOnceReversed, 9, 0}, {kSLLoopReversed, 9, 6},
        {99, 5, 0},
    };
    for (const TCase& c : cases) {
        int32_t flags = 0;
        EXPECT_EQ(SelectAnimationFrame(c.mode, c.t, 8, 1, 0, 0, flags), c.frame) << c.mode << " at " << c.t;
        EXPECT_EQ(flags, 0);
    }
    int32_t flags = 0;
    // A direction cannot be taken from a movement of 0, 0, so the result is -1 instead of a frame
    // number.
    EXPECT_EQ(SelectAnimationFrame(kSLDirectional, 0, 8, 1, 0, 0, flags), -1) << "standing still shows nothing";
    // Moving right, left, up and down on the screen: the quarter of the
    // heading picks the mirror bits.
    struct TMove {
        int32_t x, y, frame, flags;
    };
    // The eight frames cover one quarter turn, from 0 for horizontal movement to 7 for vertical,
    // with the diagonal landing on 3. The other quarters reuse them through the mirror flags:
    // right and left both use frame 0 and differ only in kSLMirrorX. Screen y grows downwards, so
    // -5 is up.
    const TMove moves[] = {{5, 0, 0, kSLMirrorY}, {-5, 0, 0, kSLMirrorX | kSLMirrorY}, {0, -5, 7, 0},
                           {0, 5, 7, kSLMirrorY}, {5, -5, 3, 0}};
    for (const TMove& m : moves) {
        flags = 0;
        EXPECT_EQ(SelectAnimationFrame(kSLDirectional, 3, 8, 1, m.x, m.y, flags), m.frame) << m.x << "," << m.y;
        EXPECT_EQ(flags, m.flags) << m.x << "," << m.y;
    }
    const int32_t random = SelectAnimationFrame(kSLRandomFrame, 0, 8, 1, 0, 0, flags);
    EXPECT_TRUE(random >= 0 && random < 8);
}

TEST_F(SpriteListTest, AlphaRoundsAndAFullyTransparentEntityIsNotDrawn)
{
    struct TCase {
        const char* alpha;
        size_t drawn;
        int32_t value;
    };
    // Alpha is limited to 0..1 and scaled to 0..255: 0.5 is 127.5 and becomes 127, while 2.0
    // becomes 255. The value 0.001 is only 0.255, which ends as 0, so it is skipped just like the
    // negative one.
    const TCase cases[] = {{"0.001", 0, 0}, {"0.5", 1, 127}, {"2.0", 1, 255}, {"(0 - 1)", 0, 0}};
    for (const TCase& c : cases) {
        // Each case rewrites t.sl under the same object name, so the cached list must go first or
        // the previous alpha would be drawn again.
        g_ScriptRuntime.SpriteLists().Free();
        m_target.effects.clear();
        auto instance = Emitter(std::string("name \"x\" begin prefab index 41 bpp16add alpha := ") + c.alpha +
                                "; end prefab");
        ASSERT_TRUE(instance);
        RunAt(*instance, 0);
        ASSERT_EQ(m_target.effects.size(), c.drawn) << c.alpha;
        if (c.drawn) {
            EXPECT_EQ(m_target.effects[0].alpha, c.value) << c.alpha;
            EXPECT_EQ(m_target.effects[0].flags, 1 << 21);
            EXPECT_EQ(m_target.effects[0].colour, 1 << 21) << "the colour word is the render flags";
            EXPECT_EQ(m_target.effects[0].mode, 4);
        }
    }
}

TEST_F(SpriteListTest, EachDelayOfAListKeepsItsOwnValue)
{
    // Two delays in one entity and one in another: each holds its own value.
    auto instance = Emitter("name \"x\" begin list\n"
                            "  begin prefab index 41 normal xpos := delay(7, 100); ypos := delay(-3, 100); end prefab\n"
                            "  begin prefab index 41 normal xpos := delay(11, 100); end prefab\n"
                            "  end list");
    ASSERT_TRUE(instance);
    // The first run takes the samples and the second, one pulse later, must hold them, as the
    // interval is 100. The three constants differ, so delays sharing one stored value would show
    // up as a wrong coordinate.
    for (int32_t clock : {3, 4}) {
        m_target.effects.clear();
        RunAt(*instance, clock);
        const auto origin = Origin();
        ASSERT_EQ(m_target.effects.size(), 2u) << clock;
        EXPECT_EQ(m_target.effects[0].x, origin.first + 7) << clock;
        EXPECT_EQ(m_target.effects[0].y, origin.second - 3) << clock;
        EXPECT_EQ(m_target.effects[1].x, origin.first + 11) << clock;
        EXPECT_EQ(m_target.effects[1].y, origin.second) << clock;
    }
}

TEST_F(SpriteListTest, AListDrawnInPlaceOfAnotherHoldsNoneOfTheOthersDelayedValues)
{
    // The script draws "x" while Phase is 0, then "y" in the same emission.
    WriteTextFile("magic/t.sl", "name \"x\" begin prefab index 41 normal xpos := delay(7, 100); end prefab\n"
                                "name \"y\" begin prefab index 41 normal xpos := delay(11, 100); end prefab\n");
    WriteTextFile("magic/e.mgc", "begin if (Phase < 1) then EmitSpriteList(\"t.sl\", \"x\", 0, 0, 0, 10);"
                                 " else EmitSpriteList(\"t.sl\", \"y\", 0, 0, 0, 10); end");
    auto instance = g_ScriptRuntime.CreateInstance("e.mgc", "");
    ASSERT_TRUE(instance);
    const auto origin = Origin();
    // Phase has not been set yet and reads as 0, so the first branch runs and stores a sample of 7
    // for emission 5.
    RunAt(*instance, 3);
    ASSERT_EQ(m_target.effects.size(), 1u);
    EXPECT_EQ(m_target.effects[0].x, origin.first + 7);
    instance->SetVariable("Phase", 1.0f);
    m_target.effects.clear();
    // One pulse later the sample of 7 would still be within its interval of 100. If stored values
    // were keyed by the emission alone, "y" would pick it up and land at 7 instead of 11.
    RunAt(*instance, 4);
    ASSERT_EQ(m_target.effects.size(), 1u);
    EXPECT_EQ(m_target.effects[0].x, origin.first + 11) << "its own value, not the other list's";
}

TEST_F(SpriteListTest, AnInstanceLoadedUnderAnotherClockGoesOnFromWhereItWas)
{
    // An animation of eight frames (frame n is n + 1 wide) and a value
    // sampled every 10 pulses.
    auto first = Emitter("name \"x\" begin prefab index 41 normal end prefab", "v := delay(GlobalTime, 10);");
    ASSERT_TRUE(first);
    RunAt(*first, 1000);
    // Three pulses after the start the loop shows frame 3, which is 4 wide, while v still holds
    // the sample taken at 1000.
    RunAt(*first, 1003);
    ASSERT_EQ(m_target.effects.size(), 2u);
    EXPECT_EQ(m_target.effects[1].sprite->width, 4) << "frame 3";
    EXPECT_FLOAT_EQ(first->GetVariable("v"), 1000.0f);
    ASSERT_TRUE(SaveInstance(*first, "clock.sav"));

    // A program started a moment ago loads it.
    g_ScriptRuntime.SetClock(20);
    auto second = g_ScriptRuntime.CreateInstance("e.mgc", "");
    ASSERT_TRUE(second);
    ASSERT_TRUE(LoadInstance(*second, "clock.sav"));
    m_target.effects.clear();
    // The save was made at clock 1003 and loaded at 20, so times move by -983 and the start at
    // 1000 counts as 17. At clock 21 the animation is 4 pulses old, which is frame 4, 5 pixels
    // wide. The sampled value itself is not a time mark and stays 1000.
    RunAt(*second, 21);
    ASSERT_EQ(m_target.effects.size(), 1u);
    EXPECT_EQ(m_target.effects[0].sprite->width, 5) << "the animation goes on: frame 4";
    EXPECT_FLOAT_EQ(second->GetVariable("v"), 1000.0f) << "held until its next sample";
    // The last sample now counts as taken at 17, so the next is due at 27 and the run at 28 takes
    // it.
    RunAt(*second, 28);
    EXPECT_FLOAT_EQ(second->GetVariable("v"), 28.0f) << "sampled again 10 pulses after the last";
}

TEST_F(SpriteListTest, AListsClippedCopiesGoWithTheList)
{
    std::vector<uint16_t> maskPixels(4 * 4, 0);
    maskPixels[0] = 0xFFFF;
    TSprite* mask = CreateSprite16(maskPixels.data(), 4, 4);
    auto instance = Emitter("name \"x\" begin prefab index 41 normal clip clipxpos := 0; end prefab");
    ASSERT_TRUE(instance);
    RunAt(*instance, 0, mask);
    ASSERT_EQ(instance->ClipBuffers().Count(), 1);
    // The list leaves the cache (as the oldest of seventeen does) and is
    // read again for the next draw.
    g_ScriptRuntime.SpriteLists().Free();
    // Freeing the list removes its copies from an instance that is still alive, so copies
    // belonging to lists that have gone cannot pile up.
    EXPECT_EQ(instance->ClipBuffers().Count(), 0);
    RunAt(*instance, 1, mask);
    EXPECT_EQ(instance->ClipBuffers().Count(), 1);
    instance.reset();
    FreeSprite(&mask);
}

// Lists leave the cache and are read again (as the oldest of seventeen
// does) over a long play: the entries of the lists that went must go from
// every table, those of the lists still drawn must stay as they are.
TEST_F(SpriteListTest, AListsHiddenEntriesGoWithTheListAndTheLivingOnesStay)
{
    const std::string list = "name \"x\" begin list\n"
                             "  begin prefab index 41 normal xpos := delay(GlobalTime, 1000); end prefab\n"
                             "  end list";
    auto instance = Emitter(list, "v := delay(GlobalTime, 10);");
    ASSERT_TRUE(instance);
    // A second instance of the same script draws the same cached list but has its own table. It
    // shows that freeing a list cleans every table it left entries in.
    auto other = g_ScriptRuntime.CreateInstance("e.mgc", "");
    ASSERT_TRUE(other);
    RunAt(*other, 100);
    RunAt(*instance, 100);
    // A list held outside the cache, drawn by the instance in its emission.
    std::unique_ptr<CSLAbstractSprite> held = ParseSpriteList("t.sl", "x");
    ASSERT_TRUE(held);
    CSLAbstractSprite& heldImage = *static_cast<CSpriteList&>(*held).elements.at(0);
    TScriptTable table;
    // The table is given the address of the instance's root pointer, so entries made by this
    // direct emission land in the instance's own table beside those of the cached list.
    table.root = instance->TableRoot();
    int32_t depth = 0, spriteId = 0;
    EmitSpriteListTree(*held, &table, nullptr, 0, 0, depth, spriteId, nullptr, nullptr, 0);
    // The script's delay 2, each list 4 (its start and movement) + 1 (its
    // image's start) + 2 (the image's delay).
    const int32_t perList = 7;
    const int32_t drawn = CountHiddenEntries(instance->Table());
    // That makes 2 + 2 * 7 = 16 entries here, for the script's delay, the cached list and the held
    // list. The other instance has 2 + 7 = 9, as it never drew the held list.
    ASSERT_EQ(drawn, 2 + 2 * perList);
    ASSERT_EQ(CountHiddenEntries(other->Table()), 2 + perList);

    // Each turn drops the cached list with its 7 entries and draws a freshly read one that adds 7,
    // so the total must stay at 16. Entries left behind would raise it by 7 a turn.
    for (int32_t clock = 101; clock <= 108; ++clock) {
        g_ScriptRuntime.SpriteLists().Free();
        m_target.effects.clear();
        RunAt(*instance, clock);
        ASSERT_EQ(m_target.effects.size(), 1u) << clock;
        EXPECT_EQ(CountHiddenEntries(instance->Table()), drawn) << "at " << clock;
    }
    // This instance was not run in the loop, so its 7 list entries can only have gone through the
    // freeing of the list.
    EXPECT_EQ(CountHiddenEntries(other->Table()), 2) << "only its script's delay";
    EXPECT_FLOAT_EQ(instance->GetVariable("v"), 100.0f) << "the script's delay holds its value";
    char name[96];
    // Hidden names are built from the emission number, the class, the entity's serial and the
    // field. The serial keeps the held list's entries apart from those of the cached list, though
    // both were read from the same object.
    std::snprintf(name, sizeof name, "%% 5 CSLImage %d TimeStarted", int(heldImage.Serial()));
    EXPECT_FLOAT_EQ(SymGetFloat(SymFind(name, instance->Table())), 100.0f) << "the held list's start stays";
    std::snprintf(name, sizeof name, "%% 5 CSLAbstractSprite %d LastX", int(held->Serial()));
    EXPECT_NE(SymFind(name, instance->Table()), nullptr);
    // The delay was sampled at clock 100 with an interval of 1000, so at 108 it must still return
    // 100. A result of 108 would mean its stored sample had been lost and taken again.
    EXPECT_FLOAT_EQ(heldImage.xOffset->Evaluate(table), 100.0f) << "the held list's delay keeps its sample";

    // The held list was never in the cache, so this shows that destroying a list is enough to
    // remove its entries. The count falls from 16 to 9, and the run at 109 leaves it there because
    // the cached list is still the one drawn last.
    held.reset();
    EXPECT_EQ(CountHiddenEntries(instance->Table()), drawn - perList);
    m_target.effects.clear();
    RunAt(*instance, 109);
    EXPECT_EQ(m_target.effects.size(), 1u);
    EXPECT_EQ(CountHiddenEntries(instance->Table()), drawn - perList);
}

TEST_F(SpriteListTest, AListDrawsItsElementsInOrderWithThePublishedFacts)
{
    auto instance = Emitter("name \"x\" begin list\n"
                            "  begin prefab index 41 bpp8 red := 0.5; green := 2; blue := (0 - 1); end prefab\n"
                            "  begin prefab index 41 normal flipx xpos := (Width + AnimDeltaX); ypos := 3.9; end prefab\n"
                            "  red := 0.5; end list");
    ASSERT_TRUE(instance);
    RunAt(*instance, 3);
    ASSERT_EQ(m_target.effects.size(), 2u);
    // These refer into the target's vector, so they are valid only until the effects are cleared
    // below.
    const TRecordedEffect& first = m_target.effects[0];
    const TRecordedEffect& second = m_target.effects[1];
    // Both show picture 0 of the generator: the emission has just started.
    EXPECT_EQ(first.sprite->width, 1);
    const auto origin = Origin();
    EXPECT_EQ(first.x, origin.first);
    EXPECT_EQ(first.y, origin.second);
    EXPECT_EQ(first.depth, 110);
    EXPECT_EQ(first.drawId, 1000 + 5 * 100);
    EXPECT_EQ(first.flags, 1 << 15);
    // Red is 0.5 * 0.5 = 0.25 of 255, or 63 (0x3F). Green 2 is limited to 1 and gives 0xFF, and
    // blue -1 is limited to 0.
    EXPECT_EQ(first.colour, 0x3FFF00) << "factors clamped to 0..1, the list's red applied too";
    EXPECT_EQ(first.alpha, 255);
    // Each draw and each element steps the depth down and the id up.
    EXPECT_EQ(second.depth, 108);
    EXPECT_EQ(second.drawId, 1502);
    // The offset uses values published for the picture being drawn: picture 0 is 1 wide and its
    // AnimDeltaX is 0. The vertical offset of 3.9 loses its fraction and becomes 3.
    EXPECT_EQ(second.x, origin.first + 1 + 0);
    EXPECT_EQ(second.y, origin.second + 3);
    EXPECT_EQ(second.flags, kSLMirrorX);
    EXPECT_FLOAT_EQ(instance->GetVariable("Width"), 1.0f);

    // Three pulses later the loop has moved on three pictures.
    m_target.effects.clear();
    RunAt(*instance, 6);
    ASSERT_EQ(m_target.effects.size(), 2u);
    EXPECT_EQ(m_target.effects[0].sprite->width, 4);
    // Picture 3 is 4 wide and has an AnimDeltaX of 3, so the same expression now gives 7.
    EXPECT_EQ(m_target.effects[1].x, origin.first + 4 + 3);
    EXPECT_FLOAT_EQ(instance->GetVariable("AnimDeltaX"), 3.0f);
    EXPECT_FLOAT_EQ(instance->GetVariable("AnimDeltaY"), -3.0f);
}

TEST_F(SpriteListTest, EachEmissionKeepsItsOwnStartAndMovement)
{
    auto instance = Emitter("name \"x\" begin prefab index 41 normal end prefab",
                            "if (second > 0) then EmitSpriteList(\"t.sl\", \"x\", 10, 0, 0, 10);");
    ASSERT_TRUE(instance);
    // The variable "second" is not set yet and reads as 0, so only the final emission runs and
    // takes number 5 at world x 0.
    RunAt(*instance, 20);
    instance->SetVariable("second", 1.0f);
    m_target.effects.clear();
    RunAt(*instance, 22);
    ASSERT_EQ(m_target.effects.size(), 2u);
    // The conditional emission is the run's first (5): it started two
    // pulses ago, as the first of the earlier run; the second (6) starts now.
    EXPECT_EQ(m_target.effects[0].sprite->width, 3);
    EXPECT_EQ(m_target.effects[1].sprite->width, 1);
    EXPECT_EQ(m_target.effects[0].x, Origin(10.0f).first);
    // Emission 5 was drawn at world x 0 before and moved right by 10; 6 is new.
    bool movedFound = false;
    // The list's serial is not known to the test, so the table is searched for the name with each
    // serial in turn. Both emissions draw the same list, so the serial found for emission 5 also
    // names the entry of emission 6.
    for (int32_t serial = 1; serial < 100000 && !movedFound; ++serial) {
        char name[96];
        std::snprintf(name, sizeof name, "%% 5 CSLAbstractSprite %d MoveX", int(serial));
        if (const TSymbol* node = SymFind(name, instance->Table())) {
            movedFound = true;
            EXPECT_EQ(SymGetLong(node), 10);
            std::snprintf(name, sizeof name, "%% 6 CSLAbstractSprite %d MoveX", int(serial));
            ASSERT_NE(SymFind(name, instance->Table()), nullptr);
            EXPECT_EQ(SymGetLong(SymFind(name, instance->Table())), 0);
        }
    }
    EXPECT_TRUE(movedFound);
}

TEST_F(SpriteListTest, AClippedEntityDrawsACachedCopyCutByTheObjectsPicture)
{
    std::vector<uint16_t> maskPixels(4 * 4, 0);
    maskPixels[0] = 0xFFFF;
    TSprite* mask = CreateSprite16(maskPixels.data(), 4, 4);
    // With a single picture the frame is the same at every clock, so the later run can be expected
    // to reuse the very same clipped buffer.
    CCountingGenerator wide(1);
    RegisterPrefab(42, &wide);
    auto instance = Emitter("name \"x\" begin prefab index 42 normal clip clipxpos := 0; end prefab");
    ASSERT_TRUE(instance);
    RunAt(*instance, 0, mask);
    ASSERT_EQ(m_target.effects.size(), 1u);
    const TSprite* clipped = m_target.effects[0].sprite;
    EXPECT_NE(clipped, wide.GetImage(0)) << "a clipped copy is drawn";
    EXPECT_EQ(clipped->width, 1);
    EXPECT_EQ(KeptClipCopy(*instance, 5), clipped) << "kept beside the table";
    EXPECT_EQ(instance->ClipBuffers().Count(), 1);
    EXPECT_EQ(CountTableImages(instance->Table()), 0) << "the table holds no image";
    m_target.effects.clear();
    RunAt(*instance, 1, mask);
    ASSERT_EQ(m_target.effects.size(), 1u);
    EXPECT_EQ(m_target.effects[0].sprite, clipped) << "the buffer is reused";
    // Without the object's picture there is nothing to clip by.
    m_target.effects.clear();
    RunAt(*instance, 2);
    ASSERT_EQ(m_target.effects.size(), 1u);
    EXPECT_EQ(m_target.effects[0].sprite, wide.GetImage(0));
    // The instance goes first, then the registration, and only then the mask. The registration
    // must be gone before the local generator leaves scope, or the prefab table would keep a
    // pointer to it.
    instance.reset();
    UnregisterPrefab(42, &wide);
    FreeSprite(&mask);
}

// The clipped copy is made from the images at each draw: a save leaves it
// out, and the loaded instance draws the same pixels at the same place.
TEST_F(SpriteListTest, ASaveCarriesNoClipBufferAndTheLoadedInstanceDrawsTheSame)
{
    // The object's picture covers the first column's rows 0 and 2 only.
    std::vector<uint16_t> maskPixels(4 * 4, 0);
    maskPixels[0] = maskPixels[8] = 0xFFFF;
    TSprite* mask = CreateSprite16(maskPixels.data(), 4, 4);
    CCountingGenerator wide(1);
    RegisterPrefab(42, &wide);
    auto first = Emitter("name \"x\" begin prefab index 42 normal clip clipxpos := 0; end prefab");
    ASSERT_TRUE(first);
    RunAt(*first, 0, mask);
    ASSERT_EQ(m_target.effects.size(), 1u);
    // The record is copied because the target's vector is cleared before the second draw. Its
    // sprite pointer still refers to a buffer of the first instance, so the pixels are copied
    // separately.
    const TRecordedEffect drawn = m_target.effects[0];
    const std::vector<uint8_t> pixels = SpriteBytes(drawn.sprite);
    ASSERT_NE(pixels, SpriteBytes(wide.GetImage(0))) << "the mask cuts the picture";
    ASSERT_EQ(first->ClipBuffers().Count(), 1);

    ASSERT_TRUE(SaveInstance(*first, "clipped.sav"));
    std::ifstream in("clipped.sav", std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved.find("Clipped"), std::string::npos) << "no clip entry is written";
    TSymbol* reread = nullptr;
    {
        FILE* file = std::fopen("clipped.sav", "rb");
        ASSERT_NE(file, nullptr);
        // The saved instance has four bytes ahead of its symbol table. They are stepped over so
        // that SymLoad can read the table alone, without the instance's own loading dropping
        // anything from it.
        std::fseek(file, 4, SEEK_SET);
        EXPECT_NE(SymLoad(&reread, file), 0);
        std::fclose(file);
    }
    EXPECT_EQ(CountTableImages(reread), 0) << "no image content is written";
    SymFreeTree(&reread);

    auto second = g_ScriptRuntime.CreateInstance("e.mgc", "");
    ASSERT_TRUE(second);
    ASSERT_TRUE(LoadInstance(*second, "clipped.sav"));
    EXPECT_EQ(second->ClipBuffers().Count(), 0) << "made again on demand";
    m_target.effects.clear();
    // The same clock and mask as in the first draw are used, so a difference in pixels or
    // placement can come only from the save and load.
    RunAt(*second, 0, mask);
    ASSERT_EQ(m_target.effects.size(), 1u);
    const TRecordedEffect again = m_target.effects[0];
    EXPECT_EQ(SpriteBytes(again.sprite), pixels);
    EXPECT_EQ(again.x, drawn.x);
    EXPECT_EQ(again.y, drawn.y);
    EXPECT_EQ(again.depth, drawn.depth);
    EXPECT_EQ(again.flags, drawn.flags);
    EXPECT_EQ(again.alpha, drawn.alpha);
    EXPECT_EQ(second->ClipBuffers().Count(), 1);
    first.reset();
    second.reset();
    UnregisterPrefab(42, &wide);
    FreeSprite(&mask);
}

// Saves made while the clipped copies lived in the table still load; the
// copies they carry are dropped, so the next save writes no image.
TEST_F(SpriteListTest, AnOlderSavesClippedCopiesAreDroppedOnLoad)
{
    auto instance = Emitter("name \"x\" begin prefab index 41 normal end prefab");
    ASSERT_TRUE(instance);
    std::vector<uint16_t> pixels(2 * 2, 0x1234);
    TSymbol* copy = SymInsert("% 5 CSLImage 7 ClippedSprite", instance->TableRoot());
    copy->type = kSymImage;
    // The table takes ownership of this sprite through the hooks installed by the fixture, so the
    // test does not free it.
    copy->value.image = CreateSprite16(pixels.data(), 2, 2);
    TSymbol* other = SymInsert("% 5 CSLImage 7 ClippedSpriteAlloc", instance->TableRoot());
    other->type = kSymLong;
    other->value.l = 64;
    instance->SetVariable("kept", 3.0f);
    ASSERT_TRUE(SaveInstance(*instance, "older.sav"));
    ASSERT_TRUE(LoadInstance(*instance, "older.sav"));
    EXPECT_EQ(CountTableImages(instance->Table()), 0);
    const TSymbol* loaded = SymFind("% 5 CSLImage 7 ClippedSprite", instance->Table());
    ASSERT_NE(loaded, nullptr);
    // The entry keeps its name but becomes a plain number, so nothing is left that would be
    // written or freed as an image.
    EXPECT_EQ(loaded->type, kSymLong);
    EXPECT_FLOAT_EQ(instance->GetVariable("kept"), 3.0f);
    ASSERT_TRUE(SaveInstance(*instance, "resaved.sav"));
    EXPECT_LT(std::filesystem::file_size("resaved.sav"), std::filesystem::file_size("older.sav"));
}

TEST_F(SpriteListTest, ListsAreCachedAndGeneratorsFreedWhenIdle)
{
    WriteTextFile("magic/t.sl", "name \"x\" begin prefab index 41 normal end prefab");
    // The file name is matched without regard to case, so "T.SL" and "t.sl" share one cached list.
    // The object name must match exactly, and a negative index means that it is not cached.
    CSLAbstractSprite* list = g_ScriptRuntime.GetSpriteList("T.SL", "x");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(g_ScriptRuntime.GetSpriteList("t.sl", "x"), list);
    EXPECT_GE(g_ScriptRuntime.SpriteLists().FindCached("t.sl", "x"), 0);
    EXPECT_LT(g_ScriptRuntime.SpriteLists().FindCached("t.sl", "X"), 0);

    // With two pictures, index 5 wraps to 1, which is 2 wide, and index 3 wraps to 1, whose
    // vertical delta is -1. The second argument is the keep-alive limit of 3, so the fourth step
    // without use frees the pictures.
    CCountingGenerator idle(2, 3);
    ASSERT_NE(idle.GetImage(5), nullptr);
    EXPECT_EQ(idle.GetImage(5)->width, 2);
    EXPECT_EQ(idle.GetDeltaY(3), -1);
    for (int i = 0; i < 4; ++i)
        idle.Step();
    EXPECT_FALSE(idle.Generated()) << "freed at the step after the keep-alive limit";
    EXPECT_NE(idle.GetImage(0), nullptr);
    // The calls before the steps shared one generation, and the request after the freeing made the
    // second.
    EXPECT_EQ(idle.generated, 2);

    // Registering an id again replaces its generator; only the holder removes it.
    CCountingGenerator other(1);
    RegisterPrefab(kTestPrefabId, &other);
    EXPECT_EQ(PrefabGenerator(FindPrefab(kTestPrefabId)), &other);
    // The id now belongs to the other generator, so this call has to leave the entry in place.
    UnregisterPrefab(kTestPrefabId, &m_generator);
    EXPECT_GE(FindPrefab(kTestPrefabId), 0);
    // Hands the id back to the fixture's generator before the local one goes out of scope, which
    // also lets the destructor's unregistering find its own entry.
    RegisterPrefab(kTestPrefabId, &m_generator);
}

} // namespace
