// What the program writes for itself goes under the user's data folder, in
// a folder of the data tree it runs on: two trees never share a cache.
#include "platform/win32/UserDataPath.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(UserDataPathTest, EachDataTreeHasAFolderOfItsOwn)
{
    TempDir dir;
    const std::string root = std::filesystem::current_path().string();
    std::filesystem::create_directories("one");
    std::filesystem::create_directories("two/one");

    std::filesystem::current_path(root + "/one");
    const std::string first = UserDataPath("dat\\statuspl.cmp", false);
    EXPECT_EQ(UserDataPath("dat\\statuspl.cmp", false), first) << "the same tree, the same place";
    std::filesystem::current_path(root + "/two/one");
    const std::string second = UserDataPath("dat\\statuspl.cmp", false);
    std::filesystem::current_path(root);

    const std::string folder = UserDataFolder();
    ASSERT_FALSE(folder.empty());
    for (const std::string& path : {first, second}) {
        EXPECT_EQ(path.rfind(folder + "/", 0), 0u) << path;
        EXPECT_EQ(path.substr(path.size() - 17), "/dat/statuspl.cmp") << path;
    }
    EXPECT_NE(first, second) << "two trees of one name share a cache";

    // Only paths inside the folder.
    std::filesystem::current_path(root + "/one");
    EXPECT_EQ(UserDataPath("..\\..\\escape", false), "");
    EXPECT_EQ(UserDataPath("/etc/passwd", false), "");
    std::filesystem::current_path(root);
}
