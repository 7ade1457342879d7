// The automap notes of a save ("mapflags.000"): written by their owner,
// read back whole, refused when damaged; the notes object is made on first
// use.
#include "menus/UserNotes.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// A file that cannot be opened gives an empty result, not an error.
Bytes MenuFileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteMenuFileBytes(const char* path, const Bytes& bytes)
{
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any Load reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

} // namespace

TEST(MenuSaveFiles, ThreeEmptyListsAreTwentyFourBytesAndReadBack)
{
    TempDir dir;
    // Drops notes left by an earlier test; the expected bytes hold only for empty lists.
    DestroyUserNotes();
    ASSERT_TRUE(UserNotes().SaveFile("mapflags.000"));
    const Bytes bytes = MenuFileBytes("mapflags.000");
    // Three empty lists take eight zero bytes each: 3 * 8 = 24.
    EXPECT_EQ(bytes, Bytes(24, 0));
    EXPECT_TRUE(CUserNotes().Load("mapflags.000"));
    ASSERT_TRUE(UserNotes().SaveFile("again.000"));
    EXPECT_EQ(MenuFileBytes("again.000"), bytes);
    DestroyUserNotes();
}

TEST(MenuSaveFiles, MissingOrCutFilesAreNotWhole)
{
    TempDir dir;
    EXPECT_FALSE(CUserNotes().Load("mapflags.000")) << "missing";
    // Ten bytes hold the first empty list (8) and 2 bytes of the second, so reading fails partway.
    WriteMenuFileBytes("mapflags.000", Bytes(10, 0));
    CUserNotes cut;
    EXPECT_FALSE(cut.Load("mapflags.000")) << "cut short";
    EXPECT_EQ(cut.Count(kPlayerNotes), 0) << "the first list is empty, the others are missing";
    DestroyUserNotes();
}

TEST(MenuSaveFiles, TheNotesAreMadeOnFirstUse)
{
    DestroyUserNotes();
    EXPECT_EQ(g_UserNotes, nullptr);
    CUserNotes& notes = UserNotes();
    EXPECT_EQ(g_UserNotes, &notes);
    // A second call must return the same object, not make another.
    EXPECT_EQ(&UserNotes(), &notes);
    DestroyUserNotes();
    EXPECT_EQ(g_UserNotes, nullptr);
}
