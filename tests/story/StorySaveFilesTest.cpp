// The conversation and story files of a save ("dialogs.000", "story.000"):
// written by their owners, read back whole, refused when damaged.
#include "core/StateFile.h"
#include "story/DialogWrapper.h"
#include "story/ZandreEngine.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

struct StoryFileCase {
    const char* name;
    const char* id;
    bool (*save)(const char* path);
    bool (*load)(const char* path);
};

const StoryFileCase kStoryFiles[] = {
    {"dialogs.000", "DLGS", [](const char* p) { return g_DialogWrapper.Save(p); },
     [](const char* p) { return CDialogWrapper().Load(p); }},
    {"story.000", "STRY", SaveZandre, LoadZandre},
};

Bytes StoryFileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(StorySaveFiles, WrittenReadBackAndRewrittenTheSame)
{
    TempDir dir;
    for (const StoryFileCase& c : kStoryFiles) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.save(c.name));
        const Bytes bytes = StoryFileBytes(c.name);
        ASSERT_EQ(bytes.size(), size_t(kStateFileHeaderBytes));
        EXPECT_EQ(std::memcmp(bytes.data(), c.id, 4), 0);
        EXPECT_EQ(Int32At(bytes, 4), 1);
        EXPECT_EQ(Int32At(bytes, 8), 0);
        EXPECT_TRUE(c.load(c.name));
        ASSERT_TRUE(c.save("again.000"));
        EXPECT_EQ(StoryFileBytes("again.000"), bytes);
    }
}

TEST(StorySaveFiles, MissingOrDamagedFilesAreRefused)
{
    TempDir dir;
    for (const StoryFileCase& c : kStoryFiles) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.load(c.name)) << "missing";
        ASSERT_TRUE(c.save(c.name));
        Bytes bytes = StoryFileBytes(c.name);
        // A count the file does not hold.
        PutInt32(bytes, 8, 1);
        std::ofstream(c.name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        EXPECT_FALSE(c.load(c.name)) << "cut short";
        // A record the story does not know; the dialog state's words are its
        // flags.
        AppendInt32(bytes, 3);
        std::ofstream(c.name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        EXPECT_EQ(c.load(c.name), std::strcmp(c.id, "DLGS") == 0) << "one record";
        // The other owner's file.
        ASSERT_TRUE(kStoryFiles[&c == &kStoryFiles[0] ? 1 : 0].save(c.name));
        EXPECT_FALSE(c.load(c.name)) << "other kind";
    }
}

} // namespace
