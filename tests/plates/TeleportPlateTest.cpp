// The teleporter states of a save ("telpstates.000"): one word each,
// written and read back; a damaged file leaves the states as they were.
#include "core/StateFile.h"
#include "plates/TeleportPlate.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

Bytes TeleportFileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TeleporterStatesTest : public testing::Test {
protected:
    ~TeleporterStatesTest() override { g_TeleporterStates.clear(); }
    TempDir m_dir;
};

TEST_F(TeleporterStatesTest, WrittenReadBackAndRewrittenTheSame)
{
    const std::vector<std::vector<int32_t>> tables = {{}, {1, 0, 1}};
    for (const std::vector<int32_t>& states : tables) {
        SCOPED_TRACE(states.size());
        g_TeleporterStates = states;
        ASSERT_TRUE(SaveTeleporterStates("telpstates.000"));
        const Bytes bytes = TeleportFileBytes("telpstates.000");
        ASSERT_EQ(bytes.size(), size_t(kStateFileHeaderBytes) + 4 * states.size());
        EXPECT_EQ(std::memcmp(bytes.data(), "TELP", 4), 0);
        EXPECT_EQ(Int32At(bytes, 8), int32_t(states.size()));
        g_TeleporterStates = {9, 9, 9, 9};
        ASSERT_TRUE(LoadTeleporterStates("telpstates.000"));
        EXPECT_EQ(g_TeleporterStates, states);
        ASSERT_TRUE(SaveTeleporterStates("again.000"));
        EXPECT_EQ(TeleportFileBytes("again.000"), bytes);
    }
}

TEST_F(TeleporterStatesTest, ADamagedFileLeavesTheStates)
{
    g_TeleporterStates = {1, 1};
    ASSERT_TRUE(SaveTeleporterStates("telpstates.000"));
    Bytes bytes = TeleportFileBytes("telpstates.000");
    PutInt32(bytes, 8, 3);
    std::ofstream("telpstates.000", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    g_TeleporterStates = {0};
    EXPECT_FALSE(LoadTeleporterStates("telpstates.000"));
    EXPECT_FALSE(LoadTeleporterStates("missing.000"));
    EXPECT_EQ(g_TeleporterStates, std::vector<int32_t>{0});
}

} // namespace
