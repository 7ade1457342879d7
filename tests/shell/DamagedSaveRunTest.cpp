// Damaged saves loaded in the running program on the sample tree: the game
// is saved as "d1" in a first run; a copy whose data.000 has a few bytes
// flipped, and one whose data.000 is cut to half, are each loaded through
// the load window in a run of their own. The load is refused with one
// message naming the save and the block, and the game plays on: the hero
// walks where the player clicks and the game saves again. A third copy,
// whose map notes and teleporter states are cut short, loads, and the game
// plays on the same way. Every shown frame of those runs is compared with
// the hashes kept in golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kDamagedFirstSave = 4;
constexpr int kDamagedFirstFrames = kDamagedFirstSave + 12;
// The load window opens after frame 4; the refused load runs at the start
// of frame 14. The hero then walks down to the left and the game is saved.
constexpr int kDamagedLoadFrame = 4;
constexpr int kDamagedAimFrame = 17;
constexpr int kDamagedClickFrame = 20;
constexpr int kDamagedSaveFrame = 46;
constexpr int kDamagedFrames = kDamagedSaveFrame + 12;
constexpr int32_t kDamagedClickDx = -64;
constexpr int32_t kDamagedClickDy = 48;

void DamageFile(const std::string& path, void (*damage)(Bytes& data))
{
    Bytes data = ReadBinaryFile(path);
    damage(data);
    WriteBinaryFile(path, data);
}

// The agents block's first count with three of its bytes flipped.
void FlipAgentCount(const std::string& folder)
{
    DamageFile(folder + "/data.000", [](Bytes& data) {
        const size_t at = playback::SavedBlockStart(data, kBlockAgents) + 4;
        ASSERT_GT(at, 4u);
        for (size_t i = 0; i < 3; ++i)
            data[at + i] ^= 0x5A;
    });
}

void CutDataToHalf(const std::string& folder)
{
    DamageFile(folder + "/data.000", [](Bytes& data) { data.resize(data.size() / 2); });
}

// The map notes and the teleporter states cut inside their first list and
// pair; the hero's name in the preview tells that the save was loaded.
void CutNotesAndTeleporters(const std::string& folder)
{
    for (const char* name : {"/mapflags.000", "/telpstates.000"})
        DamageFile(folder + name, [](Bytes& data) { data.resize(6); });
    DamageFile(folder + "/quickinfo.000", [](Bytes& data) {
        ASSERT_GT(data.size(), 4u + kQuickInfoTextBytes);
        std::memset(&data[4], 0, kQuickInfoTextBytes);
        std::memcpy(&data[4], "Loaded", 6);
    });
}

struct TDamagedSave {
    const char* slot;
    void (*damage)(const std::string& folder);
    // The block the refusal names; none for a save that loads.
    const char* block;
    const char* golden;
};

constexpr TDamagedSave kDamagedSaves[] = {
    {"f1", FlipAgentCount, "block Agents", "damaged_save_flipped_frames.txt"},
    {"c1", CutDataToHalf, "block ", "damaged_save_cut_frames.txt"},
    {"n1", CutNotesAndTeleporters, nullptr, "damaged_save_notes_frames.txt"},
};

TMouseState DamagedSaveMouse(int frame)
{
    if (frame == kDamagedClickFrame)
        return playback::ClickAt(playback::kCentreX + kDamagedClickDx, playback::kCentreY + kDamagedClickDy);
    if (frame >= kDamagedAimFrame)
        return playback::RestingAt(playback::kCentreX + kDamagedClickDx, playback::kCentreY + kDamagedClickDy);
    return playback::RestingAt(playback::kCentreX, playback::kCentreY);
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(ShellTest, ADamagedSaveIsRefusedWithAMessageAndTheGamePlaysOn)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    const ProgramResult first =
        playback::PlayRestingAndSave(m_dir.Path(), "first.rec", kDamagedFirstFrames, kDamagedFirstSave, "d1");
    ASSERT_TRUE(first.exited) << "the program did not end by itself";
    ASSERT_EQ(first.exitCode, 0);
    playback::TSavedHero saved;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/d1/data.000", saved));

    for (const TDamagedSave& damaged : kDamagedSaves) {
        SCOPED_TRACE(damaged.slot);
        const std::string slot = std::string("savegames/") + damaged.slot;
        std::filesystem::remove_all(slot);
        std::filesystem::remove_all("savegames/a1");
        std::filesystem::copy("savegames/d1", slot, std::filesystem::copy_options::recursive);
        damaged.damage(slot);

        std::vector<playback::TPlaybackKey> keys;
        playback::AddLoadKeys(keys, kDamagedLoadFrame, damaged.slot);
        playback::AddSaveKeys(keys, kDamagedSaveFrame, "a1");
        playback::WritePlayback("damaged.rec", kDamagedFrames, DamagedSaveMouse, keys);
        std::filesystem::remove_all("frames");
        const ProgramResult result = playback::RunPlayback(m_dir.Path(), "damaged.rec", "", "damaged.err");
        const std::string errors = ReadWholeFile("damaged.err");
        ASSERT_TRUE(result.exited) << "the program did not end by itself\n" << errors;
        EXPECT_EQ(result.exitCode, 0) << errors;

        // A refusal is one message, naming the save's file and the block;
        // the notes and teleporters cost only themselves and the save loads.
        if (damaged.block) {
            // The save's name first, in words; the file and the block after.
            const std::string refusal = "The saved game \"" + std::string(damaged.slot) +
                                        "\" cannot be loaded: it is damaged.\n(savegames\\" + damaged.slot +
                                        "\\data.000, " + damaged.block;
            EXPECT_EQ(Occurrences(errors, refusal), 1u) << errors;
            EXPECT_EQ(Occurrences(errors, "cannot be loaded"), 1u) << errors;
            EXPECT_EQ(Occurrences(errors, "Damaged save file"), 0u) << errors;
        } else {
            EXPECT_EQ(Occurrences(errors, "cannot be loaded"), 0u) << errors;
        }
        const Bytes preview = ReadBinaryFile("savegames/a1/quickinfo.000");
        ASSERT_GT(preview.size(), 4u + kQuickInfoTextBytes);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&preview[4])) == "Loaded", damaged.block == nullptr);

        // The game went on: the hero walked, and the game saved again.
        playback::TSavedHero after;
        ASSERT_TRUE(playback::ReadSavedHero("savegames/a1/data.000", after)) << "no save after the refusal";
        EXPECT_NE(after.agent.CellX(), saved.agent.CellX()) << "the hero did not walk";
        playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), damaged.golden);
    }
}

// LOAD on the start-up menu (no game runs yet), pressed in one frame and let
// go in the next; the name is typed into the load window and Enter loads at
// once.
constexpr playback::TMouseStep kMenuLoadSteps[] = {
    {0, false, 400, 300}, {4, false, 400, 336}, {5, true, 400, 336}, {6, false, 400, 336}, {8, false, 600, 100},
};
constexpr int kMenuLoadFrames = 40;

// With no game to go back to, a refused load opens the menu it came from
// again, instead of a game that was never started.
TEST_F(ShellTest, ADamagedSaveLoadedFromTheStartMenuIsRefusedAndTheMenuStays)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    const ProgramResult first =
        playback::PlayRestingAndSave(m_dir.Path(), "first.rec", kDamagedFirstFrames, kDamagedFirstSave, "d1");
    ASSERT_TRUE(first.exited) << "the program did not end by itself";
    std::filesystem::copy("savegames/d1", "savegames/f1", std::filesystem::copy_options::recursive);
    FlipAgentCount("savegames/f1");

    const std::vector<playback::TPlaybackKey> keys = {{10, 'F', 0}, {11, '1', 0}, {12, playback::kEnter, 0}};
    playback::WritePlayback(
        "menu.rec", kMenuLoadFrames, [](int frame) { return playback::StepMouse(kMenuLoadSteps, frame); }, keys);
    WriteImplementation(kHeadlessLibrary);
    WriteTextFile("ci.cfg", "width 800\nheight 600\nmacro play\nmacro file menu.rec\n");
    std::filesystem::remove_all("frames");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    const ProgramResult result =
        RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, m_dir.Path(), frames.c_str(), 240, "menu.err");
    const std::string errors = ReadWholeFile("menu.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself\n" << errors;
    EXPECT_EQ(result.exitCode, 0) << errors;
    EXPECT_EQ(Occurrences(errors, "The saved game \"f1\" cannot be loaded: it is damaged.\n(savegames\\f1\\data.000, "
                                  "block Agents"),
              1u)
        << errors;

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    const std::vector<bool> hud = playback::FramesShowing(files, playback::ShowsHud);
    ASSERT_FALSE(hud.empty());
    EXPECT_FALSE(hud.back()) << "the last frame shows a game nobody started";
    playback::ExpectGoldenFrames(HashFrameFiles(files), "damaged_save_menu_frames.txt");
}

} // namespace
