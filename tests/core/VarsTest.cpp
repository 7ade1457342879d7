/*
 * Checks a set of named integers grouped into categories, where names are compared without regard
 * to case. Lookups by name, by value and by save number run on sets built with Add and on sets
 * read back through the global save stream. Saving also hands out the save numbers, so it has to
 * come before a search by number. Hooks can watch reads and writes, and a read hook may change the
 * value the caller gets.
 */
#include "core/SaveStream.h"
#include "core/Vars.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The stored length counts the terminator, so "a1" is the number 3 followed by 'a', '1' and a
// zero.
void PutString(Bytes& bytes, const char* text)
{
    AppendInt32(bytes, int32_t(std::strlen(text) + 1));
    bytes.insert(bytes.end(), text, text + std::strlen(text) + 1);
}

class VarsTest : public testing::Test {
protected:
    void SaveTo(TVars& vars)
    {
        FILE* file = std::fopen("vars.bin", "wb");
        g_SaveStream.SetFile(file);
        vars.Save();
        // The stream is detached before the file is closed, so the global does not keep a closed
        // handle.
        g_SaveStream.SetFile(nullptr);
        std::fclose(file);
    }
    void LoadFrom(TVars& vars)
    {
        FILE* file = std::fopen("vars.bin", "rb");
        g_SaveStream.SetFile(file);
        // The cleanup sits in a destructor so that it also runs when Load is left by an exception,
        // and the next case starts with no file set.
        struct Close {
            FILE* file;
            ~Close()
            {
                g_SaveStream.SetFile(nullptr);
                std::fclose(file);
            }
        } closer{file};
        vars.Load();
    }
    TempDir dir;
};

struct Call {
    std::string kind, category, name;
    int32_t value;
    bool operator==(const Call&) const = default;
};

// Notes each value as the hook receives it, then adds replaceBy to it on a get, so the caller sees
// the changed number while the record keeps the first one.
class RecordingHooks : public TVarsHooks {
public:
    void OnGet(const char* category, const char* name, int32_t* value) override
    {
        calls.push_back({"get", category, name, *value});
        *value += replaceBy;
    }
    void OnSet(const char* category, const char* name, int32_t value) override
    {
        calls.push_back({"set", category, name, value});
    }
    std::vector<Call> calls;
    int32_t replaceBy = 0;
};

} // namespace

TEST_F(VarsTest, LookupsIgnoreCaseAndLeaveTheOutputWhenMissing)
{
    TVars vars;
    EXPECT_EQ(vars.Add("Gate", "Doors", 4), 1);
    EXPECT_EQ(vars.Add("Well", "Doors", 5), 2);
    int32_t value = 77;
    EXPECT_EQ(vars.GetValue("gate", "Doors", &value), 1);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(vars.GetValue("GATE", "doors", &value), 1);

    struct Missing {
        const char* name;
        const char* category;
    };
    // A null category counts as missing, and 77 staying in place shows that a failed lookup
    // doesn't write its output.
    for (const Missing& m : {Missing{"Gate", "Windows"}, Missing{"Tower", "Doors"}, Missing{"Gate", nullptr}}) {
        value = 77;
        EXPECT_EQ(vars.GetValue(m.name, m.category, &value), 0);
        EXPECT_EQ(value, 77);
    }
    EXPECT_STREQ(vars.GetName("DOORS", 5), "Well");
    EXPECT_EQ(vars.GetName("Doors", 6), nullptr);
    EXPECT_EQ(vars.GetName("Windows", 5), nullptr);
    vars.SetValue("WELL", "doors", 50);
    EXPECT_STREQ(vars.GetName("Doors", 50), "Well");
    vars.SetValue("Nothing", "Doors", 1);
    vars.SetValue("Well", "Nothing", 1);
    EXPECT_STREQ(vars.GetName("Doors", 50), "Well");
}

TEST_F(VarsTest, RepeatedNamesKeepBothEntriesAndTheFirstWins)
{
    TVars vars;
    EXPECT_EQ(vars.Add("twin", "Cat", 1), 1);
    EXPECT_EQ(vars.Add("TWIN", "cat", 2), 2);
    EXPECT_EQ(vars.CategoryCount(), 1);
    EXPECT_EQ(vars.FindCategory("CAT")->Count(), 2);
    int32_t value = 0;
    vars.GetValue("twin", "Cat", &value);
    EXPECT_EQ(value, 1);
    // Only the first twin changes: it goes from 1 to 10 while the second keeps 2.
    vars.SetValue("twin", "Cat", 10);
    TVarsEntry* second = vars.FindCategory("Cat")->Entry(1);
    EXPECT_EQ(second->value, 2);
    TVarsEntry* found = nullptr;
    EXPECT_EQ(vars.FindEntry("Twin", "cat", &found), 1);
    EXPECT_EQ(found->value, 10);
}

TEST_F(VarsTest, SaveNumbersRunAcrossTheSet)
{
    TVars vars;
    vars.Add("a1", "A", 10);
    vars.Add("a2", "A", 11);
    vars.Add("b1", "B", 12);
    TVarsEntry* entry = nullptr;
    EXPECT_EQ(vars.FindBySaveNumber(0, &entry), 0) << "numbers are given by saving";
    SaveTo(vars);

    // Layout: category slot count, one used flag for each slot, then for each used category its
    // entry count, name and entry flags, followed by the name, value and save number of each used
    // entry.
    Bytes expected;
    AppendInt32(expected, 2);
    AppendInt32(expected, 1);
    AppendInt32(expected, 1);
    AppendInt32(expected, 2);
    PutString(expected, "A");
    AppendInt32(expected, 1);
    AppendInt32(expected, 1);
    PutString(expected, "a1");
    AppendInt32(expected, 10);
    AppendInt32(expected, 0);
    PutString(expected, "a2");
    AppendInt32(expected, 11);
    AppendInt32(expected, 1);
    AppendInt32(expected, 1);
    PutString(expected, "B");
    AppendInt32(expected, 1);
    PutString(expected, "b1");
    AppendInt32(expected, 12);
    AppendInt32(expected, 2);
    EXPECT_EQ(ReadBinaryFile("vars.bin"), expected);

    // The count runs on from one category to the next: a1 and a2 take 0 and 1, so b1 gets 2.
    ASSERT_EQ(vars.FindBySaveNumber(2, &entry), 1);
    EXPECT_STREQ(entry->Name(), "b1");

    TVars loaded;
    loaded.Add("stale", "Old", 1);
    LoadFrom(loaded);
    EXPECT_EQ(loaded.FindCategory("Old"), nullptr);
    ASSERT_EQ(loaded.FindBySaveNumber(2, &entry), 1);
    EXPECT_STREQ(entry->Name(), "b1");
    ASSERT_EQ(loaded.FindBySaveNumber(1, &entry), 1);
    EXPECT_STREQ(entry->Name(), "a2");
    EXPECT_EQ(entry->value, 11);
    EXPECT_STREQ(loaded.GetName("A", 10), "a1");
    EXPECT_EQ(loaded.FindBySaveNumber(3, &entry), 0);
}

TEST_F(VarsTest, EmptySetIsOneCount)
{
    TVars vars;
    SaveTo(vars);
    EXPECT_EQ(ReadBinaryFile("vars.bin"), (Bytes{0, 0, 0, 0}));
    TVars loaded;
    loaded.Add("x", "y", 1);
    LoadFrom(loaded);
    EXPECT_EQ(loaded.CategoryCount(), 0);
}

TEST_F(VarsTest, HooksSeeSetsAlwaysAndGetsOnlyForFoundEntries)
{
    TVars vars;
    RecordingHooks hooks;
    hooks.replaceBy = 100;
    vars.SetHooks(&hooks);
    // Add calls no hook, although the hooks are already set: the list below starts with the get.
    vars.Add("known", "Cat", 3);

    int32_t value = 0;
    EXPECT_EQ(vars.GetValue("KNOWN", "cat", &value), 1);
    EXPECT_EQ(value, 103);
    EXPECT_EQ(vars.GetValue("unknown", "Cat", &value), 0);
    vars.SetValue("unknown", "CAT", 7);
    vars.SetValue("known", "Cat", 8);
    vars.SetValue("known", "NoCategory", 9);
    // Hooks get the spelling the caller used, not the stored one. A set is reported even for an
    // unknown entry as long as its category exists, but not for an unknown category.
    EXPECT_EQ(hooks.calls, (std::vector<Call>{{"get", "cat", "KNOWN", 3},
                                              {"set", "CAT", "unknown", 7},
                                              {"set", "Cat", "known", 8}}));
}

TEST_F(VarsTest, CategoriesOfOneNameFromASavedSet)
{
    // Two categories called "A", and a free category slot between them.
    Bytes bytes;
    AppendInt32(bytes, 3);
    AppendInt32(bytes, 1);
    AppendInt32(bytes, 0);
    AppendInt32(bytes, 1);
    AppendInt32(bytes, 1);
    PutString(bytes, "A");
    AppendInt32(bytes, 1);
    PutString(bytes, "first");
    AppendInt32(bytes, 1);
    AppendInt32(bytes, 0);
    AppendInt32(bytes, 2);
    PutString(bytes, "a");
    AppendInt32(bytes, 0);
    // A flag of 7 marks a used slot just as 1 does.
    AppendInt32(bytes, 7);
    PutString(bytes, "second");
    AppendInt32(bytes, 2);
    AppendInt32(bytes, 1);
    WriteBinaryFile("vars.bin", bytes);
    TVars vars;
    LoadFrom(vars);
    // Free slots are dropped while loading, so 3 category slots become 2 categories and the 2
    // entry slots of "a" become 1 entry.
    ASSERT_EQ(vars.CategoryCount(), 2);
    EXPECT_EQ(vars.Category(1)->Count(), 1);

    int32_t value = 0;
    // GetValue and FindEntry go on to a later category of the same name, while GetName and
    // SetValue stop at the first.
    EXPECT_EQ(vars.GetValue("second", "A", &value), 1);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(vars.GetName("A", 2), nullptr) << "only the first category of the name";
    TVarsEntry* entry = nullptr;
    EXPECT_EQ(vars.FindEntry("second", "a", &entry), 1);
    vars.SetValue("second", "A", 5);
    EXPECT_EQ(entry->value, 2) << "sets reach only the first category";
}

TEST_F(VarsTest, DamagedSavedSetsStopTheProgram)
{
    Bytes hugeCount;
    AppendInt32(hugeCount, 0x7FFFFFFF);
    Bytes negative;
    AppendInt32(negative, 1);
    AppendInt32(negative, 1);
    // The slot count of 1 and the used flag before it make this number the entry count.
    AppendInt32(negative, -4);
    Bytes cut;
    AppendInt32(cut, 1);
    AppendInt32(cut, 1);
    AppendInt32(cut, 1);
    PutString(cut, "A");
    AppendInt32(cut, 1);
    // The file ends where the value of this entry would follow.
    PutString(cut, "x");
    for (const Bytes& bytes : {hugeCount, negative, cut, Bytes{}}) {
        WriteBinaryFile("vars.bin", bytes);
        TVars vars;
        FatalResult result = CatchFatal([&] { LoadFrom(vars); });
        EXPECT_TRUE(result.raised);
        EXPECT_NE(result.text.find("Damaged save file"), std::string::npos) << result.text;
    }
}
