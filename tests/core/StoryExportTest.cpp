/*
 * Checks the export of the game's names for the story scripts: a header of symbol definitions in
 * fixed sections, the localisation files written along with it, and the splicing of that header
 * into a story source behind a marker. The sections are filled by callbacks in g_StoryExporters,
 * which the fixture points at a small made-up world, so the expected files can be spelled out in
 * full. Translations reach the export through g_Translator. Both globals are reset after each
 * fixture test, and the tests work on files with relative names.
 */
#include "core/StoryExport.h"
#include "core/Translator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A small world: names by index, as the owners hold them.
const std::vector<std::string> kNpcs = {"Old Tom", "Mira's Guard"};
const std::vector<std::string> kNpcClasses = {"Villager"};
const std::vector<std::string> kObjects = {"Gate Key"};
// Two entries, so that the header shows the number counting up with the position in the list.
const std::vector<std::string> kObjectClasses = {"Door", "Chest"};
const std::vector<std::string> kItems = {"Sword"};

// Serves both uses of a name list. With localise set, it writes the original names as text lines
// of the given group; otherwise it prints one symbol per name through the format, which must take
// a string and then an int.
void SymbolLines(FILE* file, const std::vector<std::string>& names, const char* format, int32_t group, int localise)
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (localise) {
            WriteLocalizationLine(file, int32_t(i), names[i].c_str(), group);
            continue;
        }
        // MakeIdentifier changes its text in place and needs a terminating zero, so it gets a
        // copy. The world's names are const and must stay as they are for the localisation files.
        std::vector<char> name(names[i].begin(), names[i].end());
        name.push_back(0);
        MakeIdentifier(name.data());
        std::fprintf(file, format, name.data(), int(i));
    }
}

// Fills in the exporter callbacks. The formats differ in their blanks from one kind to the next,
// and the header test compares them to the byte, so a change here has to be made there too.
void InstallWorld()
{
    TStoryExporters& exporters = g_StoryExporters;
    exporters.npcClassSymbols = [](FILE* file, int localise) {
        SymbolLines(file, kNpcClasses, "object {NPC_CLASS_%s,9,(9,%d,0,0)}\n", kTextGroupNpcClasses, localise);
    };
    exporters.storyObjectSymbols = [](FILE* file, int localise) {
        SymbolLines(file, kObjects, "object { OBJECT_%s, 5, (5, %d, 0, 0) } \n", kTextGroupStoryObjects, localise);
    };
    // Gets a path instead of an open file: the object details go to a file of their own,
    // zanobjects.txt, and not into the header.
    exporters.storyObjectInfo = [](const char* path) {
        FILE* file = std::fopen(path, "w");
        std::fprintf(file, "Name:'%s'\nPosition X=%d Y=%d Height=%d Parent=%s (%d)\n", "Gate Key", 1, 2, 3, "none", -1);
        std::fclose(file);
    };
    exporters.objectClassSymbols = [](FILE* file, int localise) {
        SymbolLines(file, kObjectClasses, "object { OBJECT_CLASS_%s, 10, (10, %d, 0, 0) } \n", kTextGroupObjectClasses,
                    localise);
    };
    // Locations and regions take no localise flag, so they appear in the header but have no
    // language file.
    exporters.locationSymbols = [](FILE* file) { std::fprintf(file, "object {LOCATION_%s,8,(8,%d,0,0)}\n", "Well", 0); };
    exporters.regionSymbols = [](FILE* file) { std::fprintf(file, "object {REGION_%s,7,(7,%d,0,0)}\n", "Town", 0); };
    exporters.npcSymbols = [](FILE* file, int localise) {
        SymbolLines(file, kNpcs, "object {NPC_%s,4,(4,%d,0,0)}\n", kTextGroupNpcs, localise);
    };
    // Items are the reverse case: they have a language file and no header section. The format is
    // empty because localise is 1 and it goes unused.
    exporters.itemNames = [](FILE* file) { SymbolLines(file, kItems, "", kTextGroupItems, 1); };
}

const std::string kSeparator = "//" + std::string(100, '*') + "\n";

class StoryExportTest : public testing::Test {
protected:
    void SetUp() override
    {
        InstallWorld();
        // The export does not make this folder itself; without it no language files are written.
        std::filesystem::create_directory("localizations");
    }
    void TearDown() override
    {
        // Takes the callbacks out and empties the translator, so that a text table loaded by one
        // test cannot add translations to the files of the next.
        g_StoryExporters = TStoryExporters{};
        g_Translator.Clear();
    }
    TempDir dir;
};

} // namespace

TEST(MakeIdentifierTest, OnlyLettersAndDigitsStay)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Each byte that is not an ASCII letter or digit becomes one underscore, so the length stays
    // the same: the blank and the quote in "A '1" give two in a row, and the byte E9 gives one.
    const Case cases[] = {
        {"A '1", "A__1"}, {"Abc09xyz", "Abc09xyz"}, {"caf\xE9", "caf_"}, {"a-b.c_d", "a_b_c_d"}, {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        MakeIdentifier(text.data());
        EXPECT_EQ(text, c.out) << c.in;
    }
    // A null pointer must be accepted and do nothing.
    MakeIdentifier(nullptr);
}

TEST_F(StoryExportTest, HeaderHoldsEverySectionInOrder)
{
    ASSERT_TRUE(ExportStoryHeader("storyexport.tmp"));
    std::string header = ReadWholeFile("storyexport.tmp");
    std::string firstLine = header.substr(0, header.find('\n'));
    // The text of the first line is not compared. Its length and its leading slashes are checked,
    // and then the line itself is put in front of the expected text.
    EXPECT_EQ(firstLine.size(), 91u);
    EXPECT_EQ(firstLine.rfind("//", 0), 0u);
    std::string expected = firstLine + "\n\n" + kSeparator +
                           "//Npc Classes\n\n"
                           "object {NPC_CLASS_Villager,9,(9,0,0,0)}\n" +
                           kSeparator +
                           "//QStory objects\n\n"
                           "object { OBJECT_Gate_Key, 5, (5, 0, 0, 0) } \n" +
                           kSeparator +
                           "//Object classes\n\n"
                           "object { OBJECT_CLASS_Door, 10, (10, 0, 0, 0) } \n"
                           "object { OBJECT_CLASS_Chest, 10, (10, 1, 0, 0) } \n" +
                           kSeparator +
                           "//Locations\n\n"
                           "object {LOCATION_Well,8,(8,0,0,0)}\n" +
                           kSeparator +
                           "//Regions\n\n"
                           "object {REGION_Town,7,(7,0,0,0)}\n" +
                           kSeparator +
                           "//Npcs\n\n"
                           "object {NPC_Old_Tom,4,(4,0,0,0)}\n"
                           "object {NPC_Mira_s_Guard,4,(4,1,0,0)}\n" +
                           kSeparator;
    EXPECT_EQ(header, expected);
    EXPECT_EQ(ReadWholeFile("zanobjects.txt"), "Name:'Gate Key'\nPosition X=1 Y=2 Height=3 Parent=none (-1)\n");
    // Here the names keep their blanks and quotes. Number 1 is "Mira's Guard" in this file and
    // NPC_Mira_s_Guard in the header, so the number is what ties the two together.
    EXPECT_EQ(ReadWholeFile("localizations/npcs.txt"), "0,\"Old Tom\"\n1,\"Mira's Guard\"\n");
    EXPECT_EQ(ReadWholeFile("localizations/npcclasses.txt"), "0,\"Villager\"\n");
    EXPECT_EQ(ReadWholeFile("localizations/objectclasses.txt"), "0,\"Door\"\n1,\"Chest\"\n");
    EXPECT_EQ(ReadWholeFile("localizations/zandreobjects.txt"), "0,\"Gate Key\"\n");
    EXPECT_EQ(ReadWholeFile("localizations/itemtext.txt"), "0,\"Sword\"\n");
}

TEST_F(StoryExportTest, HeaderThatCannotBeCreatedFails)
{
    EXPECT_FALSE(ExportStoryHeader("no/such/folder/storyexport.tmp"));
    // The folder exists at this point, so the missing file shows that a header which cannot be
    // opened stops the language files as well.
    EXPECT_FALSE(std::filesystem::exists("localizations/npcs.txt"));
    // Missing owners and a missing localisation folder leave empty sections.
    g_StoryExporters = TStoryExporters{};
    // This removes a folder only if it is empty, which holds because the failed export wrote
    // nothing into it.
    std::filesystem::remove("localizations");
    ASSERT_TRUE(ExportStoryHeader("storyexport.tmp"));
    std::string header = ReadWholeFile("storyexport.tmp");
    EXPECT_NE(header.find("//Regions\n\n" + kSeparator + "//Npcs\n\n" + kSeparator), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("localizations"));
}

TEST_F(StoryExportTest, LocalisationCarriesTranslationsOnceTheTableHasThem)
{
    ExportLocalizations();
    std::string first = ReadWholeFile("localizations/npcs.txt");
    // A second export replaces the files instead of adding to them.
    ExportLocalizations();
    EXPECT_EQ(ReadWholeFile("localizations/npcs.txt"), first);

    // A translator fills in the file; the tools compile it into the table.
    WriteTextFile("localizations/npcs.txt", "0,\"Old Tom\",\"Der alte Tom\",\"Ein Bauer\"\n1,\"Mira's Guard\"\n");
    WriteTextFile("localizations/itemtext.txt", "0,\"Sword\",\"Schwert\"\n");
    // A separate translator compiles the edited files, so the translations can reach the export
    // only by way of text.cmp and g_Translator.
    TTranslator tools;
    tools.AddTextFile("localizations/npcs.txt", kTextGroupNpcs);
    tools.AddTextFile("localizations/itemtext.txt", kTextGroupItems);
    ASSERT_EQ(tools.WriteCompiled("localizations/text.cmp"), 1);
    // The file was written under a path with a forward slash and is loaded with a backslash; both
    // must lead to the same file.
    ASSERT_EQ(g_Translator.LoadCompiled("localizations\\text.cmp"), 1);

    ExportLocalizations();
    // The first npc comes back with both of its extra texts. The second had none and stays a plain
    // line, without empty fields.
    EXPECT_EQ(ReadWholeFile("localizations/npcs.txt"), "0,\"Old Tom\",\"Der alte Tom\",\"Ein Bauer\"\n1,\"Mira's Guard\"\n");
    EXPECT_EQ(ReadWholeFile("localizations/itemtext.txt"), "0,\"Sword\",\"Schwert\"\n");
    EXPECT_EQ(ReadWholeFile("localizations/npcclasses.txt"), "0,\"Villager\"\n");
}

namespace {

struct SpliceCase {
    const char* name;
    std::string story;
    std::string result; // empty: the story stays as it was
};

} // namespace

TEST_F(StoryExportTest, HeaderIsSplicedAfterTheMarkerLine)
{
    const std::string header = "//generated\r\nobject {NPC_A,4,(4,0,0,0)}\n";
    // What follows the marker line is replaced by the header. The marker is found in any case, the
    // first one counts, and at least two bytes must follow it: "ExportHook" with both line end
    // bytes is spliced, with one or no byte after it the story stays untouched.
    const std::vector<SpliceCase> cases = {
        {"marker line", "story begin\r\n// ExportHook\r\nold header\r\nmore\r\n",
         "story begin\r\n// ExportHook\r\n" + header},
        {"marker in lower case", "x\r\n//exporthook\r\nold", "x\r\n//exporthook\r\n" + header},
        {"first marker counts", "EXPORTHOOK\r\nmid\r\nExportHook\r\nend", "EXPORTHOOK\r\n" + header},
        {"marker with exactly two bytes after it", "ExportHook\r\n", "ExportHook\r\n" + header},
        {"bare line feeds lose no byte of the header", "a\n// ExportHook\nold\n", "a\n// ExportHook\n" + header},
        {"marker in the last two bytes", "abc ExportHoo" "k\r", ""},
        {"marker at the very end", "abc ExportHook", ""},
        {"no marker", "story without a hook\r\n", ""},
    };
    for (const SpliceCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTextFile("header.tmp", header);
        WriteTextFile("story.raw", c.story);
        InsertStoryHeader("header.tmp", "story.raw");
        EXPECT_EQ(ReadWholeFile("story.raw"), c.result.empty() ? c.story : c.result);
        // The splice works through a temporary file named after the story, which must be gone
        // whether or not a marker was found.
        EXPECT_FALSE(std::filesystem::exists("story.$$$"));
    }
}

TEST_F(StoryExportTest, SpliceThatCannotCompleteLeavesTheStoryWhole)
{
    const std::string story = "keep\r\nExportHook\r\nall of this\r\n";
    // No header file: the tail would be lost for nothing.
    WriteTextFile("story.raw", story);
    InsertStoryHeader("missing.tmp", "story.raw");
    EXPECT_EQ(ReadWholeFile("story.raw"), story);
    // The temporary file cannot be created.
    WriteTextFile("header.tmp", "new");
    // A folder that already has the temporary file's name keeps that file from being created,
    // which must leave the story's bytes alone.
    std::filesystem::create_directory("story.$$$");
    InsertStoryHeader("header.tmp", "story.raw");
    EXPECT_EQ(ReadWholeFile("story.raw"), story);
    std::filesystem::remove("story.$$$");
    // A missing story is left missing.
    InsertStoryHeader("header.tmp", "none.raw");
    EXPECT_FALSE(std::filesystem::exists("none.raw"));
}

TEST_F(StoryExportTest, EditorCommandSplicesTheExportIntoTheStorySource)
{
    std::filesystem::create_directory("StoryEditor");
    WriteTextFile("StoryEditor/storyheader.raw", "rules\r\n//ExportHook\r\nstale\r\n");
    ASSERT_TRUE(g_StoryExport.ExportStoryHeader("storyexport.tmp"));
    // The path differs from the real folder in case and uses a backslash; it still has to find the
    // existing StoryEditor folder.
    g_StoryExport.InsertStoryHeader("storyexport.tmp", "storyeditor\\storyheader.raw");
    std::string story = ReadWholeFile("StoryEditor/storyheader.raw");
    EXPECT_EQ(story, "rules\r\n//ExportHook\r\n" + ReadWholeFile("storyexport.tmp"));
    // Guards against a second folder in lower case being made. This check needs a file system that
    // tells upper and lower case apart.
    EXPECT_FALSE(std::filesystem::exists("storyeditor"));
}
