/*
 * Small rule files are written to a temporary folder and loaded, and what the loader hands to its
 * section readers is compared with what is expected. Most loads use recording readers, which note
 * their section and lines in globals that RecordingReaders clears, so it is called anew for a load
 * whose record is checked. Other tests put the real meta object reader, or the game's whole
 * wiring, in their place to check the messages and the loaded rules. Paths are relative, so a
 * TempDir has to be alive before a file is written or loaded.
 */
#include "editor/EditorData.h"

#include "EditorMessages.h"
#include "editor/AccessoryList.h"
#include "editor/EdgeRules.h"
#include "editor/MetaObject.h"
#include "editor/MetaObjectGroups.h"
#include "editor/TerrainRules.h"

#include "core/Hook.h"
#include "core/ParseSentence.h"
#include "platform/win32/GamePath.h"
#include "shell/GameWiring.h"
#include "support/SampleTree.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleCarriedItems.h"
#include "tools/datawriters/SampleEditorData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every section reader call: the section and the lines it read, its
// closing line included.
struct TSectionCall {
    int section;
    std::vector<std::string> lines;
};
// The readers get nothing but the open file, so what they see is gathered in globals.
std::vector<TSectionCall> g_sectionCalls;
int g_finishCalls = 0;
int g_afterLoadCalls = 0;

// Indexed by section number, so the order must follow the kEditorSection constants.
const char* const kEditorDataClosings[kEditorSectionCount] = {
    "endsection terrain", "endsection attachrules", "endsection metaobjects", "endsection accessories",
    "endsection edgerules",
};

// The section is a template argument because a reader is called with the file alone and could not
// tell otherwise which section it serves.
template <int Section>
void RecordSection(FILE* file)
{
    TSectionCall call{Section, {}};
    auto sentence = std::make_unique<TParseSentence>("", nullptr, false);
    char line[kEditorDataLineSize];
    // Reads up to its closing line or the end of the file. The line is stored before it is tested,
    // so the closing line is recorded too, and the file is left just behind it for the loader to
    // go on.
    while (ReadEditorDataLine(file, line)) {
        call.lines.push_back(line);
        // A line that cannot be split into words does not close the section, whatever it begins
        // with.
        if (SplitEditorDataWords(*sentence, line) && sentence->Match(kEditorDataClosings[Section]))
            break;
    }
    g_sectionCalls.push_back(call);
}

// Building the set also clears the record of the load before, so results must be read before the
// next call.
TEditorDataReaders RecordingReaders()
{
    g_sectionCalls.clear();
    g_finishCalls = 0;
    g_afterLoadCalls = 0;
    TEditorDataReaders readers;
    readers.sections[kEditorSectionTerrain] = RecordSection<kEditorSectionTerrain>;
    // Registered, yet never run: the attachrules lines are read by nothing.
    readers.sections[kEditorSectionAttachRules] = RecordSection<kEditorSectionAttachRules>;
    readers.sections[kEditorSectionMetaObjects] = RecordSection<kEditorSectionMetaObjects>;
    readers.sections[kEditorSectionAccessories] = RecordSection<kEditorSectionAccessories>;
    readers.sections[kEditorSectionEdgeRules] = RecordSection<kEditorSectionEdgeRules>;
    readers.finish = [] { ++g_finishCalls; };
    readers.afterLoad = [] { ++g_afterLoadCalls; };
    return readers;
}

void WriteEditorDataFile(const std::string& text)
{
    // A failed ASSERT leaves just this helper, not the test that called it.
    ASSERT_TRUE(GameMakeFolder("editor"));
    WriteTextFile("editor/editor.dat", text);
}

// Keeps the order of the calls and their repeats, so a section opened twice is listed twice.
std::vector<int> CalledSections()
{
    std::vector<int> sections;
    for (const TSectionCall& call : g_sectionCalls)
        sections.push_back(call.section);
    return sections;
}

} // namespace

TEST(EditorDataTest, OpeningLinesHandTheFileToTheirReader)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<int> sections;
    };
    // 1121 characters before the line break, more than the 1023 that ReadingLines shows to come
    // back whole.
    const std::string longLine = "startsection terrain" + std::string(1100, ' ') + "x\n";
    std::string manyWords = "startsection terrain";
    // Two words and 40 more make 42, too many for one sentence.
    for (int i = 0; i < 40; ++i)
        manyWords += " w";
    const Case cases[] = {
        {"letter case", "StartSection TERRAIN\nendsection terrain\n", {kEditorSectionTerrain}},
        {"blanks and a comma", "  startsection ,  \t terrain\nendsection terrain\n", {kEditorSectionTerrain}},
        {"a third word", "startsection terrain now\nendsection terrain\n", {}},
        {"CR-LF lines", "startsection edgerules\r\nendsection edgerules\r\n", {kEditorSectionEdgeRules}},
        {"every section, any order, again",
         "startsection edgerules\nendsection edgerules\nstartsection accessories\nendsection accessories\n"
         "startsection metaobjects\nendsection metaobjects\nstartsection terrain\nendsection terrain\n"
         "startsection edgerules\nendsection edgerules\n",
         {kEditorSectionEdgeRules, kEditorSectionAccessories, kEditorSectionMetaObjects, kEditorSectionTerrain,
          kEditorSectionEdgeRules}},
        // The attachrules lines are read as lines outside sections, so an
        // opening line inside it opens its section.
        {"attachrules", "startsection attachrules\nstartsection terrain\nendsection terrain\nendsection attachrules\n",
         {kEditorSectionTerrain}},
        // Without its closing line a section takes the rest of the file.
        {"unclosed", "startsection terrain\nstartsection edgerules\nendsection edgerules\n", {kEditorSectionTerrain}},
        // An overlong line and one of more words than a sentence holds open
        // nothing and end nothing.
        {"overlong line", longLine + "startsection terrain\n", {kEditorSectionTerrain}},
        {"too many words", manyWords + "\nstartsection accessories\nendsection accessories\n",
         {kEditorSectionAccessories}},
        // The last line keeps its last character without a line break.
        {"no final line break", "startsection metaobjects", {kEditorSectionMetaObjects}},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so no rule file is left over from the one before.
        TempDir dir;
        WriteEditorDataFile(c.text);
        LoadEditorData(RecordingReaders());
        EXPECT_EQ(CalledSections(), c.sections) << c.what;
        // Both hooks run once per load, however many sections were opened, even none.
        EXPECT_EQ(g_finishCalls, 1) << c.what;
        EXPECT_EQ(g_afterLoadCalls, 1) << c.what;
    }
}

TEST(EditorDataTest, ReadersContinueAfterTheirClosingLine)
{
    TempDir dir;
    WriteEditorDataFile("// rules\n"
                        "startsection terrain\n"
                        "startdef terrain grass\n"
                        "endsection terrain\n"
                        "outside\n"
                        "startsection edgerules\n"
                        "startdef edgerules stone\n"
                        "case 0a\n"
                        "endsection edgerules\n");
    LoadEditorData(RecordingReaders());
    ASSERT_EQ(g_sectionCalls.size(), 2u);
    // The opening line is used up by the loader and is not among the reader's lines. The line
    // "outside" appears in neither record, as it stands between the two sections.
    EXPECT_EQ(g_sectionCalls[0].lines, (std::vector<std::string>{"startdef terrain grass", "endsection terrain"}));
    EXPECT_EQ(g_sectionCalls[1].lines,
              (std::vector<std::string>{"startdef edgerules stone", "case 0a", "endsection edgerules"}));

    // A section without a reader is read as lines outside sections.
    TEditorDataReaders onlyEdges = RecordingReaders();
    // The set is changed after RecordingReaders has cleared the record. The loader now walks the
    // terrain lines itself and still finds the edgerules opening behind them.
    onlyEdges.sections[kEditorSectionTerrain] = nullptr;
    LoadEditorData(onlyEdges);
    EXPECT_EQ(CalledSections(), (std::vector<int>{kEditorSectionEdgeRules}));
}

TEST(EditorDataTest, WithoutTheFileOnlyTheTemplatesLoad)
{
    TempDir dir;
    LoadEditorData(RecordingReaders());
    EXPECT_TRUE(g_sectionCalls.empty());
    // finish belongs to a file that was read, while afterLoad runs with or without one.
    EXPECT_EQ(g_finishCalls, 0);
    EXPECT_EQ(g_afterLoadCalls, 1);
    // Nothing registered: the file is walked and nothing else happens.
    WriteEditorDataFile("startsection terrain\nendsection terrain\n");
    // With all readers at their defaults the load must get through the file without calling any of
    // them.
    LoadEditorData(TEditorDataReaders());
    EXPECT_STREQ(GetEditorSectionLine(kEditorSectionAccessories), "startsection accessories");
    // One past the last section gives an empty text and not a read beyond the table.
    EXPECT_STREQ(GetEditorSectionLine(EEditorDataSection(kEditorSectionCount)), "");
}

TEST(EditorDataTest, ReadingLines)
{
    TempDir dir;
    WriteTextFile("lines.txt", "one\r\ntwo\n\n" + std::string(1023, 'a') + "\n" + std::string(1024, 'b') + "\nlast");
    // Opened as binary, so the carriage return of the first line reaches ReadEditorDataLine, which
    // has to drop it.
    FILE* file = GameFopen("lines.txt", "rb");
    ASSERT_NE(file, nullptr);
    char line[kEditorDataLineSize];
    std::vector<std::string> lines;
    while (ReadEditorDataLine(file, line))
        lines.push_back(line);
    std::fclose(file);
    // 1023 characters come back whole. The line of 1024 comes back as a single empty one with its
    // rest skipped, so the next read gives "last". The empty line in the file is also returned as
    // empty, so an empty text does not mean the end.
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", std::string(1023, 'a'), "", "last"}));
}

TEST(EditorDataTest, TheSampleRulesReachEverySectionReader)
{
    // Through the registered readers, as the editor loads them, in the
    // program's wiring.
    CHookSnapshot hooks;
    InstallGameWiring();
    TempDir dir;
    ASSERT_TRUE(PlaceSampleTree(dir.Path().c_str()));
    EXPECT_EQ(ReadWholeFile("editor/editor.dat"), SampleEditorDataText());
    // LoadEditorData without an argument uses the registered set, which is reached by reference.
    // It is copied, replaced for one load and put back before the checks, so a failing check
    // cannot leave the recorders registered.
    TEditorDataReaders saved = EditorDataReaders();
    EditorDataReaders() = RecordingReaders();
    LoadEditorData();
    EditorDataReaders() = saved;
    // attachrules is missing although a recorder is registered for it.
    EXPECT_EQ(CalledSections(), (std::vector<int>{kEditorSectionTerrain, kEditorSectionMetaObjects,
                                                  kEditorSectionAccessories, kEditorSectionEdgeRules}));
    ASSERT_EQ(g_sectionCalls.size(), 4u);
    EXPECT_EQ(g_sectionCalls[0].lines.front(), "startdef terrain none");
    EXPECT_EQ(g_sectionCalls[3].lines.back(), "endsection edgerules");
    EXPECT_EQ(g_finishCalls, 1);
}

namespace {

// What keeps the rules from loading is told once, naming the file and the
// line; a byte-order mark is passed over.
TEST(EditorDataTest, AFileThatCannotLoadWholeIsToldWithItsLine)
{
    TempDir dir;
    EditorMessageLayer messages;
    CMetaObjectList metas;
    const struct {
        const char* name;
        const char* text;  // null: no file
        std::vector<int> sections;
        std::vector<std::string> messages;
    } cases[] = {
        {"missing", nullptr, {},
         {"editor\\editor.dat cannot be read: the editor has no terrains, objects, accessories or wall types"}},
        {"byte-order mark", "\xEF\xBB\xBFstartsection terrain\nendsection terrain\n", {kEditorSectionTerrain}, {}},
        {"unclosed section",
         "startsection attachrules\nendsection attachrules\nstartsection terrain\nstartdef terrain grass\n"
         "startsection edgerules\ncase 0a\nendsection edgerules\n",
         {kEditorSectionTerrain},
         {"editor\\editor.dat line 3: \"startsection terrain\" has no \"endsection terrain\"; the sections after it "
          "are not read"}},
        {"comma in a name",
         "startsection metaobjects\n// stones\ngroup big, rocks\nstartdef metaobject NATURE a\nobject 0 0 0 0\n"
         "enddef metaobject\nendsection metaobjects\nstartsection edgerules\nendsection edgerules\n",
         {kEditorSectionEdgeRules}, {"editor\\editor.dat line 3 is not understood: group big, rocks"}},
        {"unclosed, its reader sees the next section",
         "startsection metaobjects\nstartsection edgerules\nendsection edgerules\n", {},
         {"editor\\editor.dat line 1: \"startsection metaobjects\" has no \"endsection metaobjects\"; the sections "
          "after it are not read"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages are compared as a whole list, so those of the case before have to go first.
        DeleteEditorMessages();
        // Removed for each case, so one with a null text really loads without a file.
        std::filesystem::remove("editor/editor.dat");
        if (c.text)
            WriteEditorDataFile(c.text);
        TEditorDataReaders readers = RecordingReaders();
        static CMetaObjectList* s_metas;
        // The lambda below captures nothing and reaches the list through this static pointer.
        s_metas = &metas;
        readers.sections[kEditorSectionMetaObjects] = [](FILE* file) { s_metas->Load(file); };
        LoadEditorData(readers);
        // The real meta object reader has replaced its recorder, so a metaobjects section does not
        // show up here. That is why the last case expects no calls at all.
        EXPECT_EQ(CalledSections(), c.sections);
        EXPECT_EQ(EditorMessageTexts(), c.messages);
        // afterLoad runs even when the file is missing or a section is left unclosed.
        EXPECT_EQ(g_afterLoadCalls, 1);
    }
    // The list is shared by all cases, so the object of the comma case is still found here, at
    // index 0. It stands after the line that was not understood.
    EXPECT_EQ(metas.FindByName("a"), 0) << "the rest of the section is read";
}

// The sample's rules, read by the editor's own readers, give no message.
TEST(EditorDataTest, TheSampleRulesLoadWithoutAMessage)
{
    CHookSnapshot hooks;
    InstallGameWiring();
    TempDir dir;
    ASSERT_TRUE(PlaceSampleTree(dir.Path().c_str()));
    EditorMessageLayer messages;
    // The game's own readers run in this test, so the globals that hold the rules are made before
    // the load.
    g_TerrainRules = new CTerrainRules;
    MakeMetaObjectTables();
    g_AccessoryList = new CAccessoryList;
    LoadEditorData();
    // The streamed text is evaluated only when the check fails, so front is not called on an empty
    // list.
    EXPECT_TRUE(EditorMessageTexts().empty()) << EditorMessageTexts().front();
    EXPECT_GT(g_MetaObjectList->GetCount(), 0);
    // What the editor hands out for a door or chest it locks is the key
    // item alone, never the chest.
    std::vector<int32_t> keyTypes;
    // A null entry, or one with any other number of parts than one, becomes -1 and fails the
    // comparison, so a chest listed together with its key would be noticed.
    for (const CMetaObject* key : g_MetaObjectList->GetKeyList())
        keyTypes.push_back(key && key->GetPartCount() == 1 ? key->GetFirstType() : -1);
    EXPECT_EQ(keyTypes, std::vector<int32_t>{kSampleKeyType});
    // Taken down in the reverse order of their making, with the pointers deleted here set to null
    // so that later tests do not meet freed rules. g_EdgeRules is an object and not a pointer, so
    // it is reset instead.
    delete g_AccessoryList;
    g_AccessoryList = nullptr;
    DeleteMetaObjectTables();
    delete g_TerrainRules;
    g_TerrainRules = nullptr;
    g_EdgeRules.Reset();
}

} // namespace
