// The light library: the records read from light.lib, its errors, the name
// list, and emitting.
#include "graphics/LightLibrary.h"

#include "RecordingRenderer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

int32_t IntAt(const void* record, int offset)
{
    int32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, 4);
    return value;
}

float FloatAt(const void* record, int offset)
{
    float value;
    std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, 4);
    return value;
}

class LightLibraryTest : public testing::Test {
protected:
    CLightLibrary& Read(const std::string& text)
    {
        WriteTextFile("light.lib", text);
        m_library.Read("light.lib");
        return m_library;
    }

    TempDir m_dir;
    CLightLibrary m_library;
};

TEST_F(LightLibraryTest, NormalLightRecord)
{
    Read("{ a lamp } begin normal name \"Lamp\" position ( 10 , -5 , 0 ) radius ( 20 , 80 ) end normal\n");
    ASSERT_EQ(m_library.EntryCount(), 1);
    EXPECT_EQ(m_library.Kind(0), kLightNormal);
    const void* record = m_library.Definition(0);
    const int32_t expected[18] = {10, -5, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 80, 20, 0, 0, 0, 0};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(IntAt(record, 4 * i), expected[i]) << "byte " << 4 * i;
    EXPECT_EQ(m_library.Definition(1), nullptr);
    EXPECT_EQ(m_library.Definition(-1), nullptr);
}

TEST_F(LightLibraryTest, EveryKindAndOption)
{
    Read("begin normal name \"n\" color ( 1 , 0.5 , 0 ) power inside block bridge radius ( 1.9 , 2 ) end normal\n"
         "begin shockwave name \"s\" width 3 radius 4 fadestart 5 fadelength 6 ignore inside outside "
         "end shockwave\n"
         "begin noise name \"z\" radius 7 ignore inside absorb scale ( 1 , -2 , 3 ) shift ( -4 , 5 , 6 ) end noise\n"
         "begin periodic shockwave name \"p\" width 2.5 amplitude 0.25 phase -1.5 radius 8 ignore inside "
         "end periodic shockwave\n"
         "begin polar name \"o\" arms 3 armwidth 4 twist 0.5 offset -9 amplitude 1 radius 10 ignore inside "
         "end polar\n"
         "begin cylinder name \"c\" position ( 1 , 2 , 3 ) position2 ( -4 , 5 , -6 ) radius ( 7 , 8 ) block "
         "bridge end cylinder\n");
    ASSERT_EQ(m_library.EntryCount(), 6);
    struct Field {
        int light, offset;
        int32_t value;
    };
    const Field ints[] = {
        {0, 28, 1}, {0, 44, 1}, {0, 52, 1}, {0, 48, 2}, {0, 56, 1}, {0, 60, 1}, {0, 64, 0}, {0, 68, 0},
        {1, 48, 3}, {1, 52, 4}, {1, 56, 5}, {1, 60, 6}, {1, 64, 1}, {1, 44, 0}, {1, 84, 0},
        {2, 48, 7}, {2, 52, 1}, {2, 56, 1}, {2, 60, 1}, {2, 64, -2}, {2, 68, 3}, {2, 72, 1},
        {2, 76, -4}, {2, 80, 5}, {2, 84, 6}, {2, 104, 0},
        {3, 60, 8}, {3, 64, 1}, {3, 68, 0}, {3, 72, 0},
        {4, 48, 3}, {4, 52, 4}, {4, 60, -9}, {4, 68, 10}, {4, 72, 1}, {4, 96, 0},
        {5, 0, 1}, {5, 4, 2}, {5, 8, 3}, {5, 48, -4}, {5, 52, 5}, {5, 56, -6}, {5, 60, 8}, {5, 64, 7},
        {5, 68, 1}, {5, 72, 1}, {5, 112, 0}, {5, 44, -1},
    };
    for (const Field& f : ints)
        EXPECT_EQ(IntAt(m_library.Definition(f.light), f.offset), f.value) << f.light << " @" << f.offset;
    const struct {
        int light, offset;
        float value;
    } floats[] = {{0, 12, 1.0f}, {0, 16, 0.5f}, {0, 20, 0.0f}, {3, 48, 2.5f}, {3, 52, 0.25f},
                  {3, 56, -1.5f}, {4, 56, 0.5f}, {4, 64, 1.0f}};
    for (const auto& f : floats)
        EXPECT_EQ(FloatAt(m_library.Definition(f.light), f.offset), f.value) << f.light << " @" << f.offset;
    for (int kind = 0; kind < kLightKindCount; ++kind)
        EXPECT_EQ(m_library.Kind(kind), kind);
}

TEST_F(LightLibraryTest, WordsThatNameNoKindArePassedOver)
{
    Read("begin lantern begin normal name \"a\" end normal begin periodic begin noise name \"b\" end noise");
    ASSERT_EQ(m_library.EntryCount(), 2);
    EXPECT_STREQ(m_library.Name(0), "a");
    EXPECT_STREQ(m_library.Name(1), "b");
}

TEST_F(LightLibraryTest, ErrorsEndTheProgram)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"begin normal name \"a\" radius ( 80 , 20 ) end normal", "CCredits:Expected a number > 80 (line 1)"},
        {"begin normal name \"a\" radius ( -1 , 20 ) end normal", "CCredits:Expected a number > 0 (line 1)"},
        {"begin normal name \"a\"\ncolor ( 1.5 , 0 , 0 ) end normal",
         "CCredits:Expected a number in range 0.0 - 1.0 (line 2)"},
        {"begin periodic shockwave name \"a\" end periodic radius", "CCredits:Expected 'shockwave' (1)"},
        {"begin normal name \"a\" end polar", "CCredits:Expected 'normal' (1)"},
        {"begin cylinder name \"a\" end", "CCredits:Expected 'cylinder' (1)"},
        {"normal", "CCredits:Expected 'begin' (1)"},
        {"begin normal \"a\"", "CCredits:Expected 'name' (1)"},
        {"begin normal name a", "CCredits:Expected 'a string' (1)"},
        {"begin normal name \"a\" position ( 1 , 2 3 )", "CCredits:Expected ',' (1)"},
        {"begin normal name \"a\" position 1", "CCredits:Expected '(' (1)"},
        {"begin normal name \"a\" position ( 1 , 2 , 3 ", "CCredits:Expected ')' (1)"},
        {"begin normal name \"a\" position ( x , 2 , 3 )", "CCredits:Expected a number (1)"},
        {"begin normal name \"a\" color ( -1 , 0 , 0 )", "CCredits:Expected a number (1)"},
        {"begin shockwave name \"a\" ignore outside", "CCredits:Expected 'inside' (1)"},
        {"begin shockwave name \"a\" block end shockwave", "Unknown light option (1)"},
        {"begin normal name \"a\" width 3 end normal", "Unknown light option (1)"},
        {"begin normal name \"a\" position2 ( 1 , 2 , 3 ) end normal", "Unknown light option (1)"},
        {"begin polar name \"a\" arms 0 end polar", "CCredits:Expected a number > 1 (line 1)"},
        {"begin polar name \"a\" amplitude 1.01 end polar",
         "CCredits:Expected a number in range 0.0 - 1.0 (line 1)"},
        {"begin shockwave name \"a\" fadestart -3 end shockwave", "CCredits:Expected a number > 0 (line 1)"},
        {"begin periodic shockwave name \"a\" width -3", "CCredits:Expected a number (1)"},
        {"begin normal name \"a\" position ( 1000000000000.0 , 0 , 0 ) end normal",
         "CCredits:Expected a number in range -1000000 - 1000000 (line 1)"},
        {"begin normal name \"a\" radius ( 0 , 5000000000.0 ) end normal",
         "CCredits:Expected a number in range -1000000 - 1000000 (line 1)"},
        {"begin noise name \"a\" scale ( 1 , -2000000 , 3 ) end noise",
         "CCredits:Expected a number in range -1000000 - 1000000 (line 1)"},
        {"begin polar name \"a\" offset 3000000000.0 end polar",
         "CCredits:Expected a number in range -1000000 - 1000000 (line 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CLightLibrary library;
        WriteTextFile("bad.lib", c.text);
        const FatalResult result = CatchFatal([&] { library.Read("bad.lib"); });
        EXPECT_TRUE(result.raised);
        EXPECT_EQ(result.text, c.message);
    }
    const FatalResult missing = CatchFatal([&] { m_library.Read("static\\light.lib"); });
    EXPECT_EQ(missing.text, "static\\light.lib : file not found");
}

TEST_F(LightLibraryTest, FindLightMatchesTheFirstExactName)
{
    Read("begin normal name \"Torch\" end normal begin polar name \"torch\" end polar "
         "begin noise name \"Torch\" end noise");
    EXPECT_EQ(m_library.FindLight("Torch"), 0);
    EXPECT_EQ(m_library.FindLight("torch"), 1);
    EXPECT_EQ(m_library.FindLight("TORCH"), -1);
    EXPECT_EQ(m_library.FindLight(nullptr), -1);
}

TEST_F(LightLibraryTest, NameListGrowsBy32)
{
    std::string text;
    for (int i = 0; i < 33; ++i)
        text += "\"light " + std::to_string(i) + "\"\n";
    WriteTextFile("light.str", text);
    m_library.ReadNames("light.str");
    EXPECT_EQ(m_library.NameCount(), 33);
    EXPECT_EQ(m_library.NameCapacity(), 64);
    EXPECT_EQ(m_library.NameListEntry(32), "light 32");

    WriteTextFile("bad.str", "\"a\" 12");
    CLightLibrary library;
    EXPECT_EQ(CatchFatal([&] { library.ReadNames("bad.str"); }).text, "CCredits:Expected 'a string' (1)");
}

TEST_F(LightLibraryTest, EmittingMovesTheLightForTheCallOnly)
{
    Read("begin normal name \"n\" position ( 1 , 2 , 3 ) color ( 0.5 , 0.5 , 0.5 ) end normal "
         "begin cylinder name \"c\" position ( 1 , 2 , 3 ) position2 ( 10 , 20 , 30 ) end cylinder "
         "begin shockwave name \"s\" end shockwave begin noise name \"z\" end noise "
         "begin periodic shockwave name \"p\" end periodic shockwave begin polar name \"o\" end polar");
    std::vector<std::vector<uint8_t>> stored;
    for (int i = 0; i < m_library.EntryCount(); ++i) {
        const auto* bytes = static_cast<const uint8_t*>(m_library.Definition(i));
        stored.emplace_back(bytes, bytes + kLightRecordSizes[m_library.Kind(i)]);
    }

    RecordingRenderer renderer;
    for (int i = 0; i < m_library.EntryCount(); ++i)
        m_library.EmitLight(i, 100, -200, 300, 7);
    m_library.EmitColouredLight(0, 0, 0, 0, 9, 0.25f, 0.5f, 1.0f);
    m_library.EmitLight(6, 1, 1, 1, 1);
    m_library.EmitLight(-1, 1, 1, 1, 1);

    ASSERT_EQ(renderer.lights.size(), 7u);
    const int32_t operations[] = {18, 23, 19, 20, 21, 22, 18};
    for (size_t i = 0; i < renderer.lights.size(); ++i)
        EXPECT_EQ(renderer.lights[i].operation, operations[i]);
    const void* normal = renderer.lights[0].record.data();
    EXPECT_EQ(IntAt(normal, 0), 101);
    EXPECT_EQ(IntAt(normal, 4), -198);
    EXPECT_EQ(IntAt(normal, 8), 303);
    EXPECT_EQ(IntAt(normal, 24), 7);
    const void* cylinder = renderer.lights[1].record.data();
    EXPECT_EQ(IntAt(cylinder, 48), 110);
    EXPECT_EQ(IntAt(cylinder, 52), -180);
    EXPECT_EQ(IntAt(cylinder, 56), 330);
    const void* coloured = renderer.lights[6].record.data();
    EXPECT_EQ(FloatAt(coloured, 12), 0.25f);
    EXPECT_EQ(FloatAt(coloured, 16), 0.5f);
    EXPECT_EQ(FloatAt(coloured, 20), 1.0f);
    EXPECT_EQ(IntAt(coloured, 24), 9);

    for (int i = 0; i < m_library.EntryCount(); ++i) {
        const auto* bytes = static_cast<const uint8_t*>(m_library.Definition(i));
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + stored[size_t(i)].size()), stored[size_t(i)]) << i;
    }
}

} // namespace
