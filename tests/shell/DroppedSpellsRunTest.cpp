// A save taken while spells run that no save keeps, in the running program
// on the sample tree: two conjurers stand by the hero, one casts the panic
// escape on itself and vanishes, the other summons rats that come hidden,
// and the hero arms its telekinesis with a right click. The game is saved
// while all three run and loaded at once: every agent is drawn (the fleer
// and the rats, which a save of the flags they had would leave unseen for
// good), and the special-effect count, which the leader's light follows, is
// 0 in both saves. That a load arms nothing is shown by the spell engine's
// own test. Every shown frame is compared with the hashes kept in golden/.
#include "ArmedSpellRun.h"
#include "agents/AgentRecord.h"
#include "agents/AgentSave.h"
#include "tools/datawriters/FolderScope.h"
#include "tools/datawriters/SampleLoot.h"
#include "tools/datawriters/SampleTextFile.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

constexpr const char* kDroppedGoldenFile = "dropped_spells_frames.txt";
constexpr int32_t kDroppedTelekinesisType = 8;
constexpr int32_t kDroppedTelekinesisCost = 2;
constexpr char kFleerName[] = "Fleer";
constexpr char kConjurerName[] = "Conjurer";
// West of the hero and south of it, on the sand (map points).
constexpr int32_t kFleerX = 1408 - 128, kFleerY = 1424 + 32;
constexpr int32_t kConjurerX = 1408 - 64, kConjurerY = 1424 + 128;
// The scripts count from the start of the game, 4 pulses before the first
// run's save; the second run's load runs at frame 14.
constexpr int kFleerCasts = 100;
constexpr int kConjurerCasts = 118;
// The hero arms its telekinesis on bare ground south-west of the house.
constexpr int32_t kGroundX = 300, kGroundY = 460;
constexpr int kTelekinesisClick = 100;
// While the escape hides the fleer and the rats are still hidden.
constexpr int kDroppedSave = 130;
// The save loaded at once: Ctrl+F6, "d1", Enter, and Enter to the question.
constexpr int kDroppedLoad = kDroppedSave + 14;
// The loaded game runs a while and is saved again.
constexpr int kAfterSave = kDroppedLoad + 30;
constexpr int kDroppedFrames = kAfterSave + 14;

// The two casters: the class of a villager with magic, each casting its
// spell on itself once its wait is over.
bool WriteDroppedCasters(const char* folder)
{
    CFolderScope scope(folder);
    if (!scope.Entered())
        return false;
    auto caster = [](const char* name, int32_t x, int32_t y, int wait, int32_t spell) {
        return std::string("new npc ") + name + " from " + kConjurerName + "\r\nmove to coords " +
               std::to_string(x) + "," + std::to_string(y) + "\r\nhas magic\r\nend preprocess\r\nwait " +
               std::to_string(wait) + " frames\r\ncast spell " + std::to_string(spell) + " on " + name +
               "\r\nset loop point\r\nwait 1000 frames\r\njump to loop point\r\nend npc\r\n";
    };
    const std::string text = std::string("// Two conjurers by the hero.\r\nnew class ") + kConjurerName +
                             "\r\nset animation name " + kSampleCharacter +
                             "\r\nhas action still\r\nhas action walk\r\nset level 2\r\n"
                             "set alignment Villagers\r\nset trade 0\r\nend class\r\n" +
                             caster(kFleerName, kFleerX, kFleerY, kFleerCasts, 6) +
                             caster(kConjurerName, kConjurerX, kConjurerY, kConjurerCasts, 19);
    return WriteSampleTextFile("dat\\casters.dat", "wb", text) &&
           WriteSampleTextFile("dat\\npclist.dat", "ab", "include dat\\casters.dat\r\n");
}

bool WriteDroppedTree(const char* folder)
{
    return WriteSampleLoot(folder) && WriteDroppedCasters(folder);
}

TMouseState DroppedMouse(int frame)
{
    TMouseState mouse = playback::RestingAt(kGroundX, kGroundY);
    mouse.rightClick = frame == kTelekinesisClick ? 1 : 0;
    return mouse;
}

// The saved agents whose record says the agent of that index summoned them;
// their extra flags.
std::vector<uint32_t> SavedSummonFlags(const Bytes& data, int32_t summoner)
{
    const size_t tagLength = std::strlen(kSavedAgentTag) + 1;
    Bytes tag(4 + tagLength);
    tag[0] = uint8_t(tagLength);
    std::memcpy(tag.data() + 4, kSavedAgentTag, tagLength);
    constexpr size_t kSummonedBy = offsetof(TAgentRecord, ClassValues) + offsetof(TClassValues, SummonedBy);
    constexpr size_t kExtraFlags = offsetof(TAgentRecord, ExtraFlags);
    std::vector<uint32_t> flags;
    for (auto at = std::search(data.begin(), data.end(), tag.begin(), tag.end()); at != data.end();
         at = std::search(at + 1, data.end(), tag.begin(), tag.end())) {
        const size_t record = size_t(at - data.begin()) + tag.size() + 4;
        if (record + sizeof(TAgentRecord) <= data.size() && Int32At(data, record - 4) >= kSavedNpc &&
            Int32At(data, record + kSummonedBy) == summoner)
            flags.push_back(uint32_t(Int32At(data, record + kExtraFlags)));
    }
    return flags;
}

// The special-effect count of the save's spell block.
int32_t SavedSpecialEffects(const Bytes& data)
{
    const size_t end = armed::AfterTag(data, "End check teleport regions");
    return end == 0 ? -1 : Int32At(data, end);
}

TEST_F(ShellTest, ASaveWhileDroppedSpellsRunLoadsWithEveryAgentDrawn)
{
    playback::TSavedHero before;
    armed::SaveArmedSampleGame(m_dir.Path(), kDroppedTelekinesisType, kDroppedTelekinesisCost, before,
                               WriteDroppedTree);
    if (HasFatalFailure())
        return;
    std::vector<playback::TPlaybackKey> keys;
    armed::AddLoadKeys(keys);
    playback::AddSaveKeys(keys, kDroppedSave, "d1");
    keys.push_back({kDroppedLoad, playback::kF5 + 1, playback::kCtrl});
    keys.push_back({kDroppedLoad + 3, 'D', 0});
    keys.push_back({kDroppedLoad + 4, '1', 0});
    keys.push_back({kDroppedLoad + 5, playback::kEnter, 0});
    keys.push_back({kDroppedLoad + 8, playback::kEnter, 0});
    playback::AddSaveKeys(keys, kAfterSave, "d2");
    std::filesystem::remove_all("frames");
    playback::WritePlayback("dropped.rec", kDroppedFrames, DroppedMouse, keys);
    ProgramResult result = playback::RunPlayback(m_dir.Path(), "dropped.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::string saved = "savegames/d1/data.000";
    playback::TSavedHero hero;
    ASSERT_TRUE(playback::ReadSavedHero(saved, hero));
    EXPECT_EQ(hero.statistics.Mana, before.statistics.Mana - kDroppedTelekinesisCost) << "the telekinesis was cast";
    CNpc fleer, conjurer;
    ASSERT_TRUE(playback::ReadSavedNpc(saved, kFleerName, fleer));
    ASSERT_TRUE(playback::ReadSavedNpc(saved, kConjurerName, conjurer));
    EXPECT_GT(fleer.Locked, 0) << "the escape runs: its caster is held";
    EXPECT_FALSE(fleer.ExtraFlags & XF_Invisible) << "the escape's hiding is not saved";
    const Bytes data = ReadBinaryFile(saved);
    const std::vector<uint32_t> rats = SavedSummonFlags(data, conjurer.Index);
    ASSERT_FALSE(rats.empty()) << "the rats were summoned";
    for (uint32_t flags : rats)
        EXPECT_FALSE(flags & XF_Invisible) << "the rats' hiding is not saved";
    EXPECT_EQ(SavedSpecialEffects(data), 0);

    const std::string again = "savegames/d2/data.000";
    playback::TSavedHero loaded;
    ASSERT_TRUE(playback::ReadSavedHero(again, loaded));
    EXPECT_EQ(loaded.statistics.Mana, hero.statistics.Mana) << "no spell was paid for";
    ASSERT_TRUE(playback::ReadSavedNpc(again, kFleerName, fleer));
    EXPECT_FALSE(fleer.ExtraFlags & XF_Invisible) << "the fleer is drawn";
    for (uint32_t flags : SavedSummonFlags(ReadBinaryFile(again), conjurer.Index))
        EXPECT_FALSE(flags & XF_Invisible) << "the rats are drawn";
    EXPECT_EQ(SavedSpecialEffects(ReadBinaryFile(again)), 0) << "the light is steady";

    const FrameHashList made = HashFrameFiles(SortedFrameFiles("frames"));
    ASSERT_GE(made.size(), size_t(kDroppedFrames));
    playback::ExpectGoldenFrames(made, kDroppedGoldenFile);
}

} // namespace
