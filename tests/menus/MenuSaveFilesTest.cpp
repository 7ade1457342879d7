// The automap notes of a save ("mapflags.000"): written by their owner,
// read back whole, refused when damaged; the notes object is made on first
// use.
#include "core/StateFile.h"
#include "menus/QuestLogMan.h"
#include "menus/UserNotes.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

struct MenuFileCase {
    const char* name;
    const char* id;
    bool (*save)(const char* path);
    bool (*load)(const char* path);
};

const MenuFileCase kMenuFiles[] = {
    {"mapflags.000", "NOTE", [](const char* p) { return UserNotes().SaveFile(p); },
     [](const char* p) { return CUserNotes().Load(p); }},
};

Bytes MenuFileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(MenuSaveFiles, WrittenReadBackAndRewrittenTheSame)
{
    TempDir dir;
    for (const MenuFileCase& c : kMenuFiles) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.save(c.name));
        const Bytes bytes = MenuFileBytes(c.name);
        ASSERT_EQ(bytes.size(), size_t(kStateFileHeaderBytes));
        EXPECT_EQ(std::memcmp(bytes.data(), c.id, 4), 0);
        EXPECT_EQ(Int32At(bytes, 8), 0);
        EXPECT_TRUE(c.load(c.name));
        ASSERT_TRUE(c.save("again.000"));
        EXPECT_EQ(MenuFileBytes("again.000"), bytes);
    }
    DestroyUserNotes();
}

TEST(MenuSaveFiles, MissingOrDamagedFilesAreRefused)
{
    TempDir dir;
    for (const MenuFileCase& c : kMenuFiles) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.load(c.name)) << "missing";
        ASSERT_TRUE(c.save(c.name));
        const Bytes whole = MenuFileBytes(c.name);
        ASSERT_EQ(whole.size(), size_t(kStateFileHeaderBytes));
        const Bytes bytes(whole.begin(), whole.begin() + 10);
        std::ofstream(c.name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        EXPECT_FALSE(c.load(c.name)) << "cut short";
        ASSERT_TRUE(WriteStateFile(c.name, "OTHR", {}));
        EXPECT_FALSE(c.load(c.name)) << "other kind";
    }
    DestroyUserNotes();
}

TEST(MenuSaveFiles, TheNotesAreMadeOnFirstUse)
{
    DestroyUserNotes();
    EXPECT_EQ(g_UserNotes, nullptr);
    CUserNotes& notes = UserNotes();
    EXPECT_EQ(g_UserNotes, &notes);
    EXPECT_EQ(&UserNotes(), &notes);
    DestroyUserNotes();
    EXPECT_EQ(g_UserNotes, nullptr);
}

} // namespace
