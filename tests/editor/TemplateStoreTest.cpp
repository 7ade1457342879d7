// The template store: its binary file round trips field by field, a bad or
// cut file leaves the store as it was, the text form carries no heights and
// no cells without terrain, and the cell optimisation keeps the first best
// offset.
#include "editor/TemplateStore.h"

#include "EditorMessages.h"

#include "core/ByteOrder.h"
#include "editor/EditorData.h"
#include "editor/TerrainRules.h"
#include "tools/datawriters/SampleEditorData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Binary mode keeps every byte as it is on disk, so the fixed offsets the tests read stay right. A
// file that cannot be opened gives an empty vector, so a size check has to come before an index.
std::vector<uint8_t> TemplateFileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening the stream this way empties an existing file first. The cut cases need that: a shorter
// content written over a longer file must not leave the old tail behind it.
void WriteTemplateFileBytes(const char* path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A readable summary of a store: types, their base terrain and templates.
std::string DescribeStore(const CTemplateStore& store)
{
    std::string text;
    // Types and templates are listed in index order, so two stores give the same text only when
    // their order agrees as well as their values.
    for (int32_t t = 0; t < store.GetTypeCount(); ++t) {
        const CTemplateType& type = store.GetType(t);
        text += "type " + type.name + " base " + std::to_string(type.baseTerrain) + "\n";
        for (int32_t n = 0; n < store.GetTemplateCount(t); ++n) {
            const CEditorTemplate& entry = store.GetTemplate(t, n);
            // Each object and cell puts its line break in front of itself and the outline has
            // none, so the single break after the loops ends the template whether or not it has
            // any content. The cut test searches for this " outline" lead to find where a
            // template's text starts.
            text += " outline";
            for (int32_t v = 0; v < entry.outline.GetCount(); ++v)
                text += " " + std::to_string(entry.outline.GetVertices()[v].x) + "," +
                        std::to_string(entry.outline.GetVertices()[v].y);
            for (const TemplateObject& o : entry.objects)
                text += "\n  object " + std::to_string(o.x) + " " + std::to_string(o.y) + " " +
                        std::to_string(o.height) + " " + std::to_string(o.type);
            for (const TemplateTerrainCell& c : entry.cells)
                text += "\n  cell " + std::to_string(c.tileX) + " " + std::to_string(c.tileY) + " " +
                        std::to_string(c.terrain);
            text += "\n";
        }
    }
    return text;
}

class TemplateStoreTest : public testing::Test {
protected:
    // The members are built before this body runs, so the relative "editor" folder is created
    // after m_dir has been set up.
    TemplateStoreTest()
    {
        std::filesystem::create_directories("editor");
        // The order gives the indices the tests count on: none 0, grass 1, sand 2, water 3. Adding
        // a name in the middle would shift the base terrains and cells expected below.
        for (const char* name : {"none", "grass", "sand", "water"})
            m_rules.AddTerrain(name);
        // The store turns terrain indices into names and back through this global, so it has to be
        // set before a test saves, loads, exports or imports.
        g_TerrainRules = &m_rules;
    }
    // The body of the destructor runs before m_rules is destroyed, so the global does not point at
    // a dead table.
    ~TemplateStoreTest() override { g_TerrainRules = nullptr; }

    // Two types: "oaks" on grass with a full template and an empty one,
    // "rocks" without base terrain; negative offsets and a cell without
    // terrain included.
    static void Fill(CTemplateStore& store)
    {
        CTemplateType& oaks = store.AddType("oaks");
        oaks.baseTerrain = 1;
        // The last argument of these calls is a type index, and -1 means the type added last.
        // Objects and cells join the newest template of that type, so the order of the calls
        // decides where they land.
        store.AddTemplate(CEditorPolygon({{0, 0}, {128, 0}, {128, 96}, {0, 96}}), -1);
        // The arguments are x, y, height and type, the same order DescribeStore prints: this one
        // reads "object 10 20 5 3".
        store.AddObject(10, 20, 5, 3, -1);
        store.AddObject(-7, 100, 0, 4, -1);
        store.AddTerrainCell(0, 0, 2, -1);
        store.AddTerrainCell(1, -1, -1, -1);
        // Here the type is named by its index 0 instead of -1. No object or cell follows for this
        // template, so it stays empty.
        store.AddTemplate(CEditorPolygon({{0, 0}, {64, 0}, {32, 64}}), 0);
        store.AddType("rocks");
        store.AddTemplate(CEditorPolygon({{0, 0}, {40, 0}, {40, 40}}), -1);
        // Index 1 is "rocks". The height 3 matters to the text form, which has to lose it.
        store.AddObject(1, 2, 3, 9, 1);
    }

    // The store's files and the sample editor data go into a folder of the
    // test's own.
    TempDir m_dir;
    CTerrainRules m_rules;
};

TEST_F(TemplateStoreTest, TheBinaryFileRoundTripsEveryField)
{
    CTemplateStore store;
    Fill(store);
    ASSERT_TRUE(store.Save("editor/templates.000"));
    // After a successful save only the finished file may remain, with no temporary one beside it.
    EXPECT_FALSE(std::filesystem::exists("editor/templates.000.tmp"));

    const std::vector<uint8_t> bytes = TemplateFileBytes("editor/templates.000");
    ASSERT_GE(bytes.size(), 36u);
    // The string is built up to the first zero byte, so the header text has to be ended by a zero
    // inside its 32 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), kTemplateHeaderText);
    // The header takes bytes 0 to 31 and the type count 32 to 35. The first name's length is then
    // at 36, its five bytes at 40 to 44, and the length of the base terrain's name at 45.
    EXPECT_EQ(GetLE32(&bytes[32]), 2) << "type count";
    EXPECT_EQ(GetLE32(&bytes[36]), 5) << "\"oaks\" and its zero byte";
    EXPECT_EQ(GetLE32(&bytes[45]), 6) << "\"grass\" and its zero byte";

    CTemplateStore loaded;
    // The type added here must be gone after the load, which replaces the content and does not
    // append to it.
    loaded.AddType("replaced");
    ASSERT_TRUE(loaded.Load("editor/templates.000"));
    EXPECT_EQ(DescribeStore(loaded), DescribeStore(store));
    // The text is spelled out as well as compared with the source, so a fault that changed both
    // stores alike would still show.
    EXPECT_EQ(DescribeStore(loaded), "type oaks base 1\n"
                                     " outline 0,0 128,0 128,96 0,96\n"
                                     "  object 10 20 5 3\n"
                                     "  object -7 100 0 4\n"
                                     "  cell 0 0 2\n"
                                     "  cell 1 -1 -1\n"
                                     " outline 0,0 64,0 32,64\n"
                                     "type rocks base -1\n"
                                     " outline 0,0 40,0 40,40\n"
                                     "  object 1 2 3 9\n");

    // A base terrain the table no longer knows loads as none.
    CTerrainRules other;
    other.AddTerrain("none");
    g_TerrainRules = &other;
    // The file holds the base terrain as the name "grass", and the index is looked up again on
    // each load. With a table that has only "none", the same bytes give -1.
    ASSERT_TRUE(loaded.Load("editor/templates.000"));
    EXPECT_EQ(loaded.GetType(0).baseTerrain, -1);
    // The local table ends with this test body, so the global goes back to the fixture's table
    // before that.
    g_TerrainRules = &m_rules;
}

TEST_F(TemplateStoreTest, AnEmptyStoreIsTheHeaderAndACountOfZero)
{
    CTemplateStore store;
    ASSERT_TRUE(store.Save("editor/templates.000"));
    const std::vector<uint8_t> bytes = TemplateFileBytes("editor/templates.000");
    // The size is 32 bytes of header plus 4 bytes of type count, and nothing after them.
    ASSERT_EQ(bytes.size(), 36u);
    EXPECT_EQ(GetLE32(&bytes[32]), 0);
    CTemplateStore loaded;
    loaded.AddType("old");
    // A count of zero is a valid file, not a failed load: the result is true and the type that was
    // there before is dropped.
    EXPECT_TRUE(loaded.Load("editor/templates.000"));
    EXPECT_EQ(loaded.GetTypeCount(), 0);
}

TEST_F(TemplateStoreTest, ABadOrCutFileLeavesTheStoreAsItWas)
{
    CTemplateStore source;
    Fill(source);
    ASSERT_TRUE(source.Save("editor/templates.000"));
    const std::vector<uint8_t> good = TemplateFileBytes("editor/templates.000");
    // The sum walks the file up to the first template's object count: 36 for header and type
    // count, 4 + 5 for "oaks", 4 + 6 for "grass", 4 for the template count, 4 for the vertex count
    // and 4 × 8 for the vertices. That makes 95, and any change to Fill's first type has to be
    // followed here.
    const size_t objectCountAt = 36 + 4 + 5 + 4 + 6 + 4 + 4 + 32;

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    std::vector<uint8_t> b = good;
    // Only one byte inside the 32-byte header changes and the rest stays valid, so nothing but the
    // header comparison can refuse this file.
    b[27] = '3';
    cases.push_back({"another version's header", b});
    // The cuts fall inside the header, the type count, the first name's length, the base terrain's
    // name and the object count. Offset 95 + 20 ends right after the first of two 16-byte objects,
    // and the final cut takes one byte from the last cell count. None of them lies in the last
    // type's outline, where a cut is forgiven.
    for (size_t cut : {size_t(20), size_t(34), size_t(38), size_t(50), objectCountAt + 2, objectCountAt + 20,
                       good.size() - 1})
        cases.push_back({"cut", std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(cut))});
    b = good;
    PutLE32(&b[32], 0x7FFFFFFF);
    cases.push_back({"a type count beyond the file", b});
    b = good;
    PutLE32(&b[32], -1);
    cases.push_back({"a negative type count", b});
    b = good;
    PutLE32(&b[36], 0x10000000);
    cases.push_back({"a name longer than the file", b});
    b = good;
    // A stored length counts the closing zero byte, as the 5 for "oaks" shows, so a length of 0
    // leaves no room even for that byte.
    PutLE32(&b[36], 0);
    cases.push_back({"a name of no bytes", b});
    b = good;
    // The offset is 55, the template count of "oaks". Multiplied by 4 bytes in 32 bits, 0x40000000
    // would wrap to 0 and look as if it fitted.
    PutLE32(&b[36 + 4 + 5 + 4 + 6], 0x40000000);
    cases.push_back({"a template count beyond the file", b});
    b = good;
    // At 16 bytes an object, this count needs more than 32 bits: the low half of the product is
    // 0xFFFFFF00, which is -256 when signed. A size check has to hold out against that.
    PutLE32(&b[objectCountAt], 0x7FFFFFF0);
    cases.push_back({"an object count beyond the file", b});
    b = good;
    PutLE32(&b[objectCountAt], -3);
    cases.push_back({"a negative object count", b});

    for (const Case& c : cases) {
        WriteTemplateFileBytes("editor/templates.000", c.bytes);
        // Each case gets a new store with one known type, so a load that emptied or half filled it
        // before failing would be seen.
        CTemplateStore store;
        store.AddType("kept");
        EXPECT_FALSE(store.Load("editor/templates.000")) << c.what;
        // This has to be an assertion that ends the test, because the next line reads type 0.
        ASSERT_EQ(store.GetTypeCount(), 1) << c.what;
        EXPECT_EQ(store.GetType(0).name, "kept") << c.what;
    }
    CTemplateStore store;
    store.AddType("kept");
    EXPECT_FALSE(store.Load("editor/missing.000"));
    EXPECT_EQ(store.GetTypeCount(), 1) << "a missing file changes nothing";
}

// A file cut inside the outline of its last type's template loses only
// that template, and says so.
TEST_F(TemplateStoreTest, AFileCutInsideItsLastOutlineKeepsTheTemplatesBefore)
{
    EditorMessageLayer messages;
    CTemplateStore source;
    Fill(source);
    ASSERT_TRUE(source.Save("editor/templates.000"));
    const std::vector<uint8_t> good = TemplateFileBytes("editor/templates.000");
    // "rocks": its name, no base terrain, one template whose outline of three
    // vertices is followed by one object and no cells.
    const size_t lastOutlineAt = good.size() - (4 + 24 + 4 + 16 + 4);
    // Reading the vertex count at that place proves the offset before the cuts are made from it.
    ASSERT_EQ(GetLE32(&good[lastOutlineAt]), 3);
    // The cuts leave half of the vertex count, the whole count without a vertex, and 13 bytes of
    // vertices, which is one full vertex and 5 bytes of the second.
    for (const size_t cut : {lastOutlineAt + 2, lastOutlineAt + 4, lastOutlineAt + 17}) {
        SCOPED_TRACE(cut);
        // Messages of the pass before are dropped, so the list compared below holds only what this
        // load reported.
        DeleteEditorMessages();
        WriteTemplateFileBytes("editor/templates.000",
                               std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(cut)));
        CTemplateStore loaded;
        // The file was written under a path with a slash and is loaded under one with a backslash.
        // Load has to accept that spelling, and its message repeats the path as it was given.
        ASSERT_TRUE(loaded.Load("editor\\templates.000"));
        // The whole store but the last template.
        const std::string whole = DescribeStore(source);
        // The text is cut where the last template's outline starts, so the line "type rocks base
        // -1" must still be there: the type stays, with no templates.
        EXPECT_EQ(DescribeStore(loaded), whole.substr(0, whole.find(" outline 0,0 40,0 40,40")));
        // The message counts templates from 1, so index 0 is reported as "template 1".
        EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{"editor\\templates.000 is cut short in template 1 of "
                                                                 "type \"rocks\": that template is left out"});
    }
}

// Cut inside the first of several templates of the last type, the file
// still gives every type, and that type's templates up to the cut.
TEST_F(TemplateStoreTest, AFileCutInsideTheFirstOfSeveralLastTemplatesKeepsTheTypes)
{
    EditorMessageLayer messages;
    CTemplateStore source;
    Fill(source);
    // With the one from Fill, "rocks" now has five templates, each with its own outline or object
    // so that they differ.
    for (int32_t n = 0; n < 4; ++n) {
        source.AddTemplate(CEditorPolygon({{0, 0}, {64, 0}, {64, 64 + n}}), -1);
        source.AddObject(n, n, 0, 3, -1);
    }
    ASSERT_TRUE(source.Save("editor/templates.000"));
    const std::vector<uint8_t> good = TemplateFileBytes("editor/templates.000");
    CTemplateStore full;
    ASSERT_TRUE(full.Load("editor/templates.000"));
    const int32_t last = source.GetTypeCount() - 1;
    // The uncut file is read first: it gives all five, so the zero found after a cut comes from
    // the cut alone.
    ASSERT_EQ(full.GetTemplateCount(last), 5);
    // The last type's name, its base-terrain length and its template count.
    const std::string& name = source.GetType(last).name;
    // From the start of the name the sum steps over its letters, the closing zero byte and the
    // 4-byte base terrain length. That length is 0 for this type, so no name bytes follow and the
    // template count comes next.
    const size_t countAt = size_t(std::search(good.begin(), good.end(), name.begin(), name.end()) - good.begin()) +
                           name.size() + 1 + 4;
    ASSERT_EQ(GetLE32(&good[countAt]), 5);
    // The first template starts at countAt + 4. The cuts leave 2 bytes of its vertex count, or the
    // whole count and 6 of the 8 bytes of its first vertex.
    for (const size_t cut : {countAt + 4 + 2, countAt + 4 + 10}) {
        SCOPED_TRACE(cut);
        DeleteEditorMessages();
        WriteTemplateFileBytes("editor/templates.000",
                               std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(cut)));
        CTemplateStore loaded;
        ASSERT_TRUE(loaded.Load("editor\\templates.000"));
        ASSERT_EQ(loaded.GetTypeCount(), source.GetTypeCount());
        EXPECT_EQ(loaded.GetType(last).name, name);
        // The count in the file still says five, but the very first template is incomplete, so
        // none is kept.
        EXPECT_EQ(loaded.GetTemplateCount(last), 0);
        // The types before the last one lie wholly ahead of the cut and must keep all their
        // templates.
        for (int32_t t = 0; t < last; ++t)
            EXPECT_EQ(loaded.GetTemplateCount(t), source.GetTemplateCount(t));
        // One message is enough for the cut, although five templates were announced and none
        // arrived.
        EXPECT_EQ(EditorMessageTexts().size(), 1u);
    }
}

TEST_F(TemplateStoreTest, ATemplateWithAnEmptyOutlineIsSkippedAndTheNextOneReads)
{
    CTemplateStore store;
    store.AddType("mixed");
    store.AddTemplate(CEditorPolygon(), -1);
    // This object and the cell belong to the template without an outline. They must vanish with it
    // and must not end up in the template that follows.
    store.AddObject(1, 1, 0, 2, -1);
    store.AddTerrainCell(0, 0, 1, -1);
    store.AddTemplate(CEditorPolygon({{0, 0}, {64, 0}, {64, 64}}), -1);
    store.AddObject(5, 6, 7, 8, -1);
    ASSERT_TRUE(store.Save("editor/templates.000"));
    CTemplateStore loaded;
    ASSERT_TRUE(loaded.Load("editor/templates.000"));
    EXPECT_EQ(DescribeStore(loaded), "type mixed base -1\n"
                                     " outline 0,0 64,0 64,64\n"
                                     "  object 5 6 7 8\n");
    // A template without objects and cells writes two zero counts.
    CTemplateStore bare;
    bare.AddType("bare");
    bare.AddTemplate(CEditorPolygon({{0, 0}, {8, 0}, {8, 8}}), -1);
    ASSERT_TRUE(bare.Save("editor/templates.000"));
    const std::vector<uint8_t> bytes = TemplateFileBytes("editor/templates.000");
    // The parts are 36 for header and type count, 4 + 5 for "bare", 4 for an empty base terrain, 4
    // for the template count, 4 for the vertex count, 24 for three vertices and 4 + 4 for the two
    // counts: 89 bytes.
    ASSERT_EQ(bytes.size(), 36u + 4 + 5 + 4 + 4 + 4 + 24 + 4 + 4);
    // The object count comes before the cell count, so these two reads cover the last eight bytes
    // of the file.
    EXPECT_EQ(GetLE32(&bytes[bytes.size() - 8]), 0);
    EXPECT_EQ(GetLE32(&bytes[bytes.size() - 4]), 0);
    ASSERT_TRUE(loaded.Load("editor/templates.000"));
    EXPECT_EQ(DescribeStore(loaded), "type bare base -1\n outline 0,0 8,0 8,8\n");
}

TEST_F(TemplateStoreTest, TheTextFormCarriesNoHeightsAndNoCellsWithoutTerrain)
{
    CTemplateStore store;
    Fill(store);
    ASSERT_TRUE(store.ExportText("editor/templates.dat"));
    const std::string text = ReadWholeFile("editor/templates.dat");
    // An object is written as x, y and type, so 10, 20, 5, 3 becomes 10, 20, 3. Terrain goes out
    // by name, the cell at (1, -1) is left out because it has none, and "rocks" gets no "base
    // terrain" line.
    EXPECT_EQ(text, "type\noaks\nbase terrain\ngrass\n"
                    "template\n4\n0\n0\n128\n0\n128\n96\n0\n96\n"
                    "object\n10\n20\n3\nobject\n-7\n100\n4\n"
                    "terrain\n0\n0\nsand\n"
                    "template\n3\n0\n0\n64\n0\n32\n64\n"
                    "type\nrocks\ntemplate\n3\n0\n0\n40\n0\n40\n40\nobject\n1\n2\n9\n");

    CTemplateStore imported;
    imported.AddType("replaced");
    ASSERT_TRUE(imported.ImportText("editor/templates.dat"));
    // Import cannot bring back what the text does not hold: the heights 5 and 3 come back as 0,
    // and "oaks" has one cell instead of two.
    EXPECT_EQ(DescribeStore(imported), "type oaks base 1\n"
                                       " outline 0,0 128,0 128,96 0,96\n"
                                       "  object 10 20 0 3\n"
                                       "  object -7 100 0 4\n"
                                       "  cell 0 0 2\n"
                                       " outline 0,0 64,0 32,64\n"
                                       "type rocks base -1\n"
                                       " outline 0,0 40,0 40,40\n"
                                       "  object 1 2 0 9\n");
}

TEST_F(TemplateStoreTest, ImportTakesKeywordsInAnyCaseAndDropsLinesWithoutTarget)
{
    // Windows line ends, a last line without one, lines before any type or
    // template, an unknown terrain and unknown lines.
    WriteTextFile("editor/templates.dat", "object\n1\n2\n3\ncomment\nTYPE\nbushes\r\nterrain\n0\n0\ngrass\n"
                                          "Base Terrain\nsand\r\nTemplate\n3\n0\n0\n9\n0\n9\n9\n"
                                          "terrain\n2\n3\nlava\nterrain\n4\n5\nwater");
    CTemplateStore store;
    ASSERT_TRUE(store.ImportText("editor/templates.dat"));
    // The first object has no type yet, and the "grass" cell comes before the first template, so
    // both are dropped. The unknown "lava" does give a cell, with terrain -1, and "water" is read
    // although the file ends without a line break.
    EXPECT_EQ(DescribeStore(store), "type bushes base 2\n"
                                    " outline 0,0 9,0 9,9\n"
                                    "  cell 2 3 -1\n"
                                    "  cell 4 5 3\n");
    EXPECT_FALSE(store.ImportText("editor/missing.dat"));
    EXPECT_EQ(store.GetTypeCount(), 1) << "a missing file changes nothing";
}

TEST_F(TemplateStoreTest, OptimisingMovesObjectsByTheFirstOffsetOfFewestCells)
{
    // Without cubes an object covers the one cell of its point. Objects at
    // x 31 and 32 cover two cells; moved by (0, 1) they share one, the
    // first such offset in i-then-j order.
    CTemplateStore store;
    store.AddType("t");
    store.AddTemplate(CEditorPolygon({{0, 0}, {64, 0}, {64, 64}}), -1);
    // The column of a cell comes from x + y. At y 0 the sums are 31 and 32, in columns 0 and 1; at
    // y 1 they are 32 and 33, both in column 1. The offset (1, 0) would do as well, but (0, 1) is
    // tried earlier.
    store.AddObject(31, 0, 0, 0, -1);
    store.AddObject(32, 0, 0, 0, -1);
    store.AddTerrainCell(0, 0, 1, -1);
    store.AddTemplate(CEditorPolygon({{0, 0}, {64, 0}, {64, 64}}), -1);
    // This pair already shares one cell, so no offset can do better and a tie must not move it. It
    // also shows that each template gets an offset of its own.
    store.AddObject(0, 0, 0, 0, -1);
    store.AddObject(1, 0, 0, 0, -1);
    store.OptimizeType(0);
    EXPECT_EQ(DescribeStore(store), "type t base -1\n"
                                    " outline 0,0 64,0 64,64\n"
                                    "  object 31 1 0 0\n"
                                    "  object 32 1 0 0\n"
                                    "  cell 0 0 1\n"
                                    " outline 0,0 64,0 64,64\n"
                                    "  object 0 0 0 0\n"
                                    "  object 1 0 0 0\n")
        << "the outline and cells stay; objects already best stay";
}

TEST_F(TemplateStoreTest, TheSampleStoreLoadsAfterTheEditorsRuleFileOnlyWithATerrainTable)
{
    ASSERT_TRUE(WriteSampleEditorData("."));
    CTemplateStore sample;
    FillSampleTemplates(sample);
    // The reader table is copied and then emptied, so the template store's loader is the only one
    // that LoadEditorData finds here.
    const TEditorDataReaders saved = EditorDataReaders();
    EditorDataReaders() = TEditorDataReaders();
    InstallTemplateStoreLoader();
    g_TemplateStore.Clear();
    // The first load runs without a terrain table and must leave the cleared global store empty.
    // The second, with the table set, has to fill it from the same files.
    g_TerrainRules = nullptr;
    LoadEditorData();
    EXPECT_EQ(g_TemplateStore.GetTypeCount(), 0) << "no terrain table, no templates";
    g_TerrainRules = &m_rules;
    LoadEditorData();
    // The readers are put back before the assertion below, which could end the test early and
    // leave other tests with the short table.
    EditorDataReaders() = saved;
    EXPECT_EQ(DescribeStore(g_TemplateStore), DescribeStore(sample));
    ASSERT_EQ(g_TemplateStore.GetTypeCount(), 2);
    EXPECT_EQ(g_TemplateStore.GetType(0).name, "oak copse");
    // The store is a global that outlives this test, so the sample is taken out again.
    g_TemplateStore.Clear();
}

TEST(CellFootprintTest, PairsAreDistinctAndTheSetGrows)
{
    CCellFootprint footprint;
    // The first number runs from 0 to 69 and then again from 0 to 29, so 100 inserts hold 70
    // distinct pairs.
    for (int32_t n = 0; n < 100; ++n)
        footprint.Insert(n % 70, 1);
    EXPECT_EQ(footprint.Count(), 70);
    // Only the second number differs from the pair (0, 1) already held, and that is enough to
    // count as a new cell.
    footprint.Insert(0, 2);
    EXPECT_EQ(footprint.Count(), 71);
    footprint.Clear();
    EXPECT_EQ(footprint.Count(), 0);
    // The set was just cleared, so the count of 1 comes from this object alone.
    footprint.AddObject(40, 70, 0);
    EXPECT_EQ(footprint.Count(), 1) << "a type without a cube covers its one cell";
}

} // namespace
