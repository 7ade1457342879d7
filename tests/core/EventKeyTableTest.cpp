#include "core/EventKeyTable.h"
#include "core/KeyNames.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class EventKeyTableTest : public testing::Test {
protected:
    ~EventKeyTableTest() override
    {
        ForgetTables();
        for (GameEventHandler& handler : g_GameEventHandlers)
            handler = nullptr;
    }
    // The text of "keylist.txt" just written (`written` 1), with both tables
    // forgotten and the boxes cleared for the reading again.
    static std::string ReopenedAfter(int written)
    {
        EXPECT_EQ(written, 1);
        const std::string text = ReadWholeFile("keylist.txt");
        ForgetTables();
        Boxes().shown.clear();
        return text;
    }
    // Both tables go; the next use reads "keylist.txt" again.
    static void ForgetTables()
    {
        delete g_EventKeyTable;
        g_EventKeyTable = nullptr;
        delete g_IconKeyList;
        g_IconKeyList = nullptr;
    }
    TempDir m_dir;
};

int g_fired[kGameEventCount];

template <int N>
void Fire()
{
    ++g_fired[N];
}

} // namespace

TEST_F(EventKeyTableTest, FileLinesBindEventsAndIcons)
{
    WriteTextFile("keylist.txt", "# a comment line\n"
                                 "-2\t- f5\t-\n"         // event 1 is fixed: scroll lock stays
                                 "-6\t- f6\t-\n"         // event 5
                                 "-7\t- f6\t-\n"         // event 6 takes f6 from event 5
                                 "-10\t-\t-\ti\n"        // event 9 on the character i
                                 "-11\tctrl SHIFT F5\t-\n" // event 10, modifiers in any order
                                 "3\t- f6\t-\n"          // an icon on event 6's key: dropped
                                 "4\t- f9\t-\n"          // an icon on fixed event 3's key: dropped
                                 "5\t-\t-\tq\n");        // an icon on q
    CEventKeyTable* table = GetEventKeyTable();
    struct Case {
        int event;
        TKey key;
    } cases[] = {
        {0, {0, 0x2A, 0}}, {1, {0, 0x91, 0}}, {2, {0, 0x77, 0}}, {3, {0, 0x78, 0}},
        {5, {}},           {6, {0, 0x75, 0}}, {9, {'i', 0, 0}},  {10, {0, 0x74, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table->EventKey(c.event), c.key) << c.event;
    CIconKeyList* icons = GetIconKeyList();
    ASSERT_EQ(icons->Entries().size(), 1u);
    EXPECT_EQ(icons->Find(5), (TKey{'q', 0, 0}));

    // Written back: shift before ctrl, names in lower case; read again the same.
    ASSERT_EQ(table->Write(), 1);
    const std::string written = ReadWholeFile("keylist.txt");
    EXPECT_EQ(written.rfind("# List of keybindings.  File automatically generated\n", 0), 0u);
    EXPECT_NE(written.find("-11\tshift ctrl f5\t-\n"), std::string::npos);
    EXPECT_NE(written.find("-10\t-\t-\ti\n"), std::string::npos);
    EXPECT_NE(written.find("-6\t- -\t-\n"), std::string::npos);
    EXPECT_NE(written.find("# Floating icon keys : ******************************\n5\t-\t-\tq\n"),
              std::string::npos);
    ForgetTables();
    for (const Case& c : cases)
        EXPECT_EQ(GetEventKeyTable()->EventKey(c.event), c.key) << c.event << " after the round trip";
    EXPECT_EQ(GetIconKeyList()->Find(5), (TKey{'q', 0, 0}));
}

// Letters and digits have no names in the key table; bound with Ctrl or
// Alt they are written under their own letter and read back the same.
TEST_F(EventKeyTableTest, CtrlAndAltLetterKeysSurviveTheFile)
{
    struct Case {
        int event;
        TKey key;
        const char* line;
    } cases[] = {
        {13, {0, 'P', 1}, "-14\tctrl p\t-\n"},
        {9, {0, 'K', 3}, "-10\talt ctrl k\t-\n"},
        {10, {0, '7', 2}, "-11\talt 7\t-\n"},
        {19, {0, 'Z', 5}, "-20\tshift ctrl z\t-\n"},
        {15, {'m', 0, 0}, "-16\t-\t-\tm\n"},
    };
    for (const Case& c : cases)
        GetEventKeyTable()->SetEventKey(c.event, c.key);
    const std::string written = ReopenedAfter(GetEventKeyTable()->Write());
    for (const Case& c : cases)
        EXPECT_NE(written.find(c.line), std::string::npos) << c.line << written;
    for (const Case& c : cases) {
        EXPECT_EQ(GetEventKeyTable()->EventKey(c.event), c.key) << c.line;
        EXPECT_EQ(GetEventKeyTable()->GetEventOfKey(c.key), c.event);
    }
    EXPECT_TRUE(Boxes().shown.empty()) << "no line was damaged";
    // A single letter names its key in either case; other words stay unknown.
    EXPECT_EQ(KeyBindingCode("Q"), 'Q');
    EXPECT_EQ(KeyBindingCode("q"), 'Q');
    EXPECT_EQ(KeyBindingCode("-"), 0);
    EXPECT_EQ(KeyBindingCode("pp"), 0);
    EXPECT_EQ(KeyBindingCode("f5"), 0x74);
    EXPECT_STREQ(KeyBindingName(0x74), "f5");
    EXPECT_STREQ(KeyBindingName(0xBA), "vk_ba");
    EXPECT_STREQ(KeyBindingName(0), "-");
}

// Every other key without a name (comma, semicolon, F13, ...) is written
// under a code form, "vk_" and its key code in hex, and a character the
// line cannot hold (a dash, a blank or a control character) as "char_"
// and its code; both read back the same, for events and for icons.
TEST_F(EventKeyTableTest, EveryKeyIsWrittenUnderANameThatReadsBack)
{
    struct Case {
        int32_t id; // below 0 an event, above 0 an icon
        TKey key;
        const char* line;
    } cases[] = {
        {-5, {0, 0xBC, 1}, "-5\tctrl vk_bc\t-\n"},
        {-6, {0, 0xBA, 2}, "-6\talt vk_ba\t-\n"},
        {-7, {0, 0x7C, 4}, "-7\tshift vk_7c\t-\n"},
        {-8, {0, 0xFE, 0}, "-8\t- vk_fe\t-\n"},
        {-9, {0, 0x5B, 3}, "-9\talt ctrl vk_5b\t-\n"},
        {-10, {'-', 0, 0}, "-10\t- char_2d\t-\n"},
        {-11, {'\n', 0, 0}, "-11\t- char_0a\t-\n"},
        {-12, {1, 0, 0}, "-12\t- char_01\t-\n"},
        {-13, {0x7F, 0, 0}, "-13\t- char_7f\t-\n"},
        {-14, {0xE9, 0, 0}, "-14\t-\t-\t\xE9\n"},
        {-15, {'#', 0, 0}, "-15\t-\t-\t#\n"},
        {7, {0, 0xDE, 1}, "7\tctrl vk_de\t-\n"},
        {8, {' ', 0, 0}, "8\t- char_20\t-\n"},
    };
    for (const Case& c : cases) {
        if (c.id < 0)
            GetEventKeyTable()->SetEventKey(~c.id, c.key);
        else
            GetIconKeyList()->Assign(c.id, c.key);
    }
    const std::string written = ReopenedAfter(GetEventKeyTable()->Save());
    for (const Case& c : cases)
        EXPECT_NE(written.find(c.line), std::string::npos) << c.line << written;
    for (const Case& c : cases) {
        const TKey read = c.id < 0 ? GetEventKeyTable()->EventKey(~c.id) : GetIconKeyList()->Find(c.id);
        EXPECT_EQ(read, c.key) << c.line;
    }
    EXPECT_TRUE(Boxes().shown.empty()) << "no line was damaged";
    // The code forms in any case; nothing outside them names a key.
    EXPECT_EQ(KeyBindingCode("VK_BC"), 0xBC);
    for (const char* word : {"vk_", "vk_0", "vk_00", "vk_1ff", "vk_zz", "vk_bcx", "char_2d"})
        EXPECT_EQ(KeyBindingCode(word), 0) << word;
}

TEST_F(EventKeyTableTest, KeysTriggerTheirEvents)
{
    for (int& fired : g_fired)
        fired = 0;
    g_GameEventHandlers[1] = Fire<1>;
    g_GameEventHandlers[9] = Fire<9>;
    CEventKeyTable* table = GetEventKeyTable(); // no file: only the fixed keys
    EXPECT_EQ(table->OnKey(0, 0x91, 0), 1);
    EXPECT_EQ(table->OnKey('a', 0, 0), 0) << "a typed letter triggers nothing";
    EXPECT_EQ(g_fired[1], 1);

    table->SetEventKey(9, {'i', 0, 0});
    table->SetEventKey(9, {'j', 0, 0});
    EXPECT_EQ(table->OnKey('i', 0, 0), 0);
    EXPECT_EQ(table->OnKey('j', 0, 0), 1);
    EXPECT_EQ(g_fired[9], 1);
    // An event without a handler still counts as triggered.
    EXPECT_EQ(table->OnKey(0, 0x77, 0), 1);

    // While the bindings window is open only the fixed keys act.
    table->m_enabled = 0;
    EXPECT_EQ(table->OnKey('j', 0, 0), 0);
    EXPECT_EQ(table->OnKey(0, 0x91, 0), 1);
    table->m_enabled = 1;

    // Removing a key keeps every other key findable; fixed keys cannot be removed.
    table->SetEventKey(12, {0, 0x70, 1});
    table->RemoveKey({'j', 0, 0});
    table->RemoveKey({0, 0x91, 0});
    EXPECT_EQ(table->GetEventOfKey({'j', 0, 0}), kGameEventCount);
    EXPECT_EQ(table->GetEventOfKey({0, 0x91, 0}), 1);
    EXPECT_EQ(table->GetEventOfKey({0, 0x70, 1}), 12);
    EXPECT_EQ(table->GetEventOfKey({0, 0x2A, 0}), 0);
}

// The file is read line by line, each line word by word: a line that does
// not read costs only itself (with a warning naming it); an id of 0 ends the
// reading.
TEST_F(EventKeyTableTest, ADamagedLineCostsOnlyItself)
{
    struct Case {
        const char* text;
        TKey event4, event5, event6, event9;
        std::vector<int> warnedLines;
        TKey icon12;
    };
    const TKey f6{0, 0x75, 0};
    const TKey f2{0, 0x71, 0};
    const TKey f7{0, 0x76, 0};
    const TKey f9Ctrl{0, 0x78, 1};
    const Case cases[] = {
        {"-6\t- f6\t-\n-10\t- f2\t-\n", {}, f6, {}, f2, {}, {}},
        {"# comment\n-6 shift ctrl f6 -\n", {}, {0, 0x75, 5}, {}, {}, {}, {}},
        {"-6\t- f6\t-\n0\n-10\t- f2\t-\n", {}, f6, {}, {}, {}, {}},
        {"-6\t- f6\t-\nbad\n-10\t- f2\t-\n", {}, f6, {}, f2, {2}, {}},
        // Read as words, "-8" is the key name of -7's entry, and "f7" no id.
        {"-6\t- f6\t-\n-7\n-8\t- f7\t-\n-10\t- f2\t-\n", {}, f6, {}, f2, {3}, {}},
        {"-6\t- f6\t-\n-10\t- f2", {}, f6, {}, {}, {2}, {}},
        // An entry may run over several lines: line ends separate words as
        // blanks do.
        {"-6\n- f6\n-\n-10\t- f2\t-\n", {}, f6, {}, f2, {}, {}},
        {"-6\tshift\nctrl f6\t-\n-7 - f7 -\n", {}, {0, 0x75, 5}, f7, {}, {}, {}},
        // Modifiers without a key are no key: that entry alone is lost, and
        // the reading goes on at the next line.
        {"-5\tctrl -\t-\n-6\t- f6\t-\n", {}, f6, {}, {}, {1}, {}},
        // Comment lines are skipped inside an entry too.
        {"-6\t- f6\n# between\n-\n", {}, f6, {}, {}, {}, {}},
        // Two entries on one line both count.
        {"-6\t- f6\t- -7 - f7 -\n", {}, f6, f7, {}, {}, {}},
        // A line an earlier version wrote for a key without a name: lost
        // alone, the bindings and quick-bar keys after it are read.
        {"# Event\n-5\tctrl -\t-\n# Pause\n-6\t- f6\t-\n# Floating icon keys : ***\n12\tctrl f9\t-\n", {},
         f6, {}, {}, {2}, f9Ctrl},
    };
    for (const Case& c : cases) {
        ForgetTables();
        Boxes().shown.clear();
        WriteTextFile("keylist.txt", c.text);
        CEventKeyTable* table = GetEventKeyTable();
        EXPECT_EQ(table->EventKey(4), c.event4) << c.text;
        EXPECT_EQ(table->EventKey(5), c.event5) << c.text;
        EXPECT_EQ(table->EventKey(6), c.event6) << c.text;
        EXPECT_EQ(table->EventKey(9), c.event9) << c.text;
        EXPECT_EQ(table->EventKey(1), (TKey{0, 0x91, 0})) << c.text;
        std::vector<int> warned;
        for (const ShownBox& box : Boxes().shown) {
            int line = 0;
            if (std::sscanf(box.text.c_str(), "keylist.txt line %d is damaged", &line) == 1)
                warned.push_back(line);
        }
        EXPECT_EQ(warned, c.warnedLines) << c.text;
        Boxes().shown.clear();
        EXPECT_EQ(GetIconKeyList()->Find(12), c.icon12) << c.text;
    }
}

TEST_F(EventKeyTableTest, ReadWithFixedAndRemovingEventKeys)
{
    CEventKeyTable* table = GetEventKeyTable();
    FILE* file = std::tmpfile();
    std::fputs("-1\t- f6\t-\n-5\t- f6\t-\n-6\tshift - f7\t-\n", file);
    std::rewind(file);
    table->ReadWithFixed(file);
    std::fclose(file);
    EXPECT_EQ(table->EventKey(0), (TKey{0, 0x2A, 0})) << "the fixed key is set over the file's";
    EXPECT_EQ(table->EventKey(4), (TKey{0, 0x75, 0}));
    EXPECT_EQ(table->EventKey(5), (TKey{0, 0x76, 4}));

    table->RemoveEventKey(4);
    table->RemoveEventKey(0);  // fixed: stays
    table->RemoveEventKey(20); // outside: nothing
    EXPECT_EQ(table->EventKey(4), TKey{});
    EXPECT_EQ(table->GetEventOfKey({0, 0x2A, 0}), 0);
    EXPECT_EQ(table->GetEventOfKey({0, 0x76, 4}), 5);
}

TEST_F(EventKeyTableTest, NamesAreWrittenAboveTheirLines)
{
    CEventKeyTable* table = GetEventKeyTable();
    table->SetName(1, "Key bindings");
    table->SetName(13, "Pause");
    table->SetEventKey(13, {0, 0x74, 5});
    EXPECT_STREQ(table->Name(13), "Pause");
    ASSERT_EQ(table->Save(), 1);
    const std::string written = ReadWholeFile("keylist.txt");
    EXPECT_NE(written.find("# Key bindings  (fixed)\n-2\t- scrolllock\t-\n"), std::string::npos) << written;
    EXPECT_NE(written.find("# Pause\n-14\tshift ctrl f5\t-\n"), std::string::npos) << written;
    table->FreeNames();
    EXPECT_STREQ(table->Name(13), "");
}

// The file is replaced whole or not at all: a write that cannot be made
// keeps the old bindings and leaves no temporary file.
TEST_F(EventKeyTableTest, ASaveThatCannotBeWrittenKeepsTheOldFile)
{
    WriteTextFile("keylist.txt", "-14\t- f7\t-\n");
    CEventKeyTable* table = GetEventKeyTable();
    table->SetEventKey(13, {0, 0x74, 5});
    std::filesystem::create_directory("keylist.txt.tmp");
    EXPECT_EQ(table->Save(), 0);
    EXPECT_EQ(ReadWholeFile("keylist.txt"), "-14\t- f7\t-\n");
    std::filesystem::remove("keylist.txt.tmp");

    ASSERT_EQ(table->Save(), 1);
    EXPECT_NE(ReadWholeFile("keylist.txt").find("-14\tshift ctrl f5\t-\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("keylist.txt.tmp"));
}

TEST_F(EventKeyTableTest, IconListFindsAndRemovesKeys)
{
    std::vector<int32_t> cleared;
    static std::vector<int32_t>* s_cleared = nullptr;
    s_cleared = &cleared;
    SetIconKeyClearedHook([](int32_t icon) { s_cleared->push_back(icon); });
    CIconKeyList* icons = GetIconKeyList();
    icons->Assign(3, {'q', 0, 0});
    icons->Assign(4, {0, 0x70, 1});
    icons->Append(9, {});
    struct Case {
        TKey key;
        int index;
    } cases[] = {
        {{'q', 0, 0}, 0}, {{'q', 0x70, 1}, 0}, // a character compares alone
        {{0, 0x70, 1}, 1}, {{0, 0x70, 0}, -1}, {{'w', 0, 0}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(icons->FindByKey(c.key), c.index) << int(c.key.character) << " " << c.key.virtualKey;

    // Another icon taking q: icon 3 loses it and its control is told.
    icons->Assign(5, {'q', 0, 0});
    EXPECT_EQ(icons->Find(3), TKey{});
    EXPECT_EQ(icons->Find(5), (TKey{'q', 0, 0}));
    // Giving an icon the key it holds stores it again, taking nothing.
    icons->Assign(5, {'q', 0, 0});
    EXPECT_EQ(icons->RemoveKey({0, 0x70, 1}), 0);
    EXPECT_EQ(icons->RemoveKey({0, 0x70, 1}), -1);
    EXPECT_EQ(icons->Find(4), TKey{});
    EXPECT_EQ(cleared, (std::vector<int32_t>{3, 4}));
    SetIconKeyClearedHook(nullptr);
}
