/*
 * Checks two readers of sound data against small files written on the spot. The reverb test puts
 * three made-up regions behind the world hooks, writes one preset tied to one of them, then enters
 * and leaves regions by index and watches the active list. The sound list test reads a text file
 * entry by entry. Both need their file in place before the reader runs.
 */
#include "SoundTestSupport.h"

#include "sound/ReverbManager.h"
#include "sound/SoundListReader.h"
#include "sound/SoundWorld.h"

#include <fstream>

namespace {

const char* ReverbRegionName(int32_t kind, int32_t index)
{
    static const char* const kNames[] = {"Hall2", "Crypt10", "Open"};
    return kind == kReverbRegionKind && index >= 0 && index < 3 ? kNames[index] : nullptr;
}

int32_t ReverbRegionCount(int32_t kind)
{
    return kind == kReverbRegionKind ? 3 : 0;
}

void WriteReverbs()
{
    std::filesystem::create_directories("sound");
    FILE* file = std::fopen("sound/reverbs.dat", "wb");
    // Layout: the preset count, the name after its length, thirteen values, the region count, then
    // the region name after its length; region:Hall2 is 7 + 5 = 12 characters.
    WriteLE32(file, 1);
    WriteLE32(file, 4);
    std::fwrite("Cave", 1, 4, file);
    for (int32_t n = 0; n < 13; ++n)
        WriteLE32(file, n);
    WriteLE32(file, 1);
    WriteLE32(file, 12);
    std::fwrite("region:Hall2", 1, 12, file);
    std::fclose(file);
}

} // namespace

TEST_F(SoundTest, ReverbRegionsStackByTheNumberTheirNamesEndWith)
{
    CHookSnapshot hooks;
    g_SoundWorldHooks.regionCount = ReverbRegionCount;
    g_SoundWorldHooks.regionName = ReverbRegionName;
    WriteReverbs();
    SMReverbManager reverbs;
    reverbs.Load();
    ASSERT_TRUE(reverbs.IsLoaded());
    EXPECT_EQ(ReverbPriority("Open"), 0);
    EXPECT_EQ(ReverbPriority("Crypt10"), 10);
    reverbs.EnterRegion(0);
    reverbs.EnterRegion(1);
    ASSERT_NE(reverbs.Current(), nullptr);
    EXPECT_EQ(reverbs.Current()->region, 1);
    // The higher number leads: Crypt10 gives 10 and Hall2 gives 2, so region 0 waits at the back.
    EXPECT_EQ(reverbs.Active().back().region, 0);
    ASSERT_NE(reverbs.Active().back().preset, nullptr);
    EXPECT_EQ(reverbs.Active().back().preset->name, "Cave");
    reverbs.LeaveRegion(1);
    EXPECT_EQ(reverbs.Current()->region, 0);
    reverbs.EnterRegion(7);
    EXPECT_EQ(reverbs.Active().size(), 1u) << "not a reverb region";
    // Region 0 is still active from above, so this is its second entry.
    reverbs.EnterRegion(0);
    reverbs.LeaveRegion(0);
    EXPECT_EQ(reverbs.Active().size(), 1u) << "entered twice, left once";
}

TEST_F(SoundTest, TheSoundListReadsVariablesKeysNamesAndThe3dLine)
{
    // The variable is declared as Fire and used as fire: the lookup ignores case and the key reads
    // 1,12,0,3.
    std::ofstream("sounds.txt") << "var Fire,12\nkey 1,fire,0,3\nname boom.wav\n3d\nkey 2,0,0,0\nname hiss.wav\n";
    CSoundListReader reader("sounds.txt");
    TSoundListEntry entry;
    ASSERT_TRUE(reader.ReadEntry(entry));
    EXPECT_EQ(std::vector<int32_t>(entry.key, entry.key + 4), (std::vector<int32_t>{1, 12, 0, 3}));
    EXPECT_EQ(entry.name, "boom.wav");
    EXPECT_TRUE(entry.is3D);
    ASSERT_TRUE(reader.ReadEntry(entry));
    EXPECT_EQ(entry.key[0], 2);
    EXPECT_EQ(entry.name, "hiss.wav");
    // The same entry object held a 3D sound before, so each read must clear what the last one set.
    EXPECT_FALSE(entry.is3D);
    EXPECT_FALSE(reader.ReadEntry(entry));
    CSoundListReader missing("none.txt");
    EXPECT_FALSE(missing.ReadEntry(entry));
}
