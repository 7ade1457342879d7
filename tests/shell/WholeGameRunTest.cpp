// The sample game as a new player meets it, in two runs of the real program
// from the main menu. The first: NEW, the first type's figure and START
// make the hero; a click on the wanderer by the well opens its conversation,
// whose trade button opens the merchant window; the hero offers the amulet
// it wears for the wanderer's chest, Accept asks whether to give more than
// it gets, and the question's Ok asks the story, which takes the offer and
// finishes the trade; key 2 takes leave; a click on the rat
// beside the house attacks it and the hero kills it; a click on the ground
// walks the hero, a click just below it stops it; Ctrl+F5 saves "w1" through the save window, Escape opens
// the main menu and QUIT, confirmed, ends the program. The saved game holds the bartered
// chest (the amulet in the wanderer's inventory), the dead rat and the
// hero's next level, the hero off its start. With the level's skill point
// the player learns the blessing: the HUD's skills button opens the research
// plate, a click on the blessing's icon and Accept learn it, Accept again
// closes the plate; the HUD's spells button shows the skill bar's pages and
// a click on the blessing's button arms it. The second run: Load game in the
// main menu loads "w1", a right click readies the armed blessing and casts
// it, a click on the village chest opens it (the hero is still in fight mode
// from the rat, its hands empty), Ctrl+F5 saves "w2", Escape opens the menu, Load game loads "w2" over
// the running game and Ctrl+F5 saves "w3" as soon as it
// runs; the same again from the menu saves "w4". The loaded game runs two
// ticks before the save window stops the clock, and in them the world moves
// on: the clock and the game time count, the archer's arrows fly, the
// blessing's phases count and agents act. Every other block of "data.000"
// and every other file of "w3" and "w4" is that of "w2" byte for byte (the
// preview picture aside), and "w3" and "w4" are equal but for the clock's
// timer readings and the agents and the spells: in the two ticks the
// wanderer's walk and the blessing's sparkles draw random numbers whose
// generators a save does not keep. Every shown frame of both runs is
// compared with golden/.
#include "ArmedSpellRun.h"
#include "SaveRunSupport.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleAgents.h"
#include "tools/datawriters/SampleInventories.h"
#include "tools/datawriters/SampleItems.h"
#include "tools/datawriters/SampleLoot.h"
#include "tools/datawriters/SampleWorld.h"
#include "world/CellManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kWholeGameGoldenFile = "whole_game_frames.txt";
constexpr const char* kWholeLoadGoldenFile = "whole_game_load_frames.txt";
constexpr int kWholeEscape = 27;

// Where the mouse is in a frame and what it does there: menu entries and
// plate buttons take the button going down in one frame and up in the next;
// the world takes a click within one frame, under the pointer of the frame
// before; a right click casts.
enum class EWholeAct { Rest, Press, Click, RightClick };
struct TWholeStep {
    int frame;
    EWholeAct act;
    int32_t x, y;
};

TMouseState WholeMouse(const std::vector<TWholeStep>& steps, int frame)
{
    const TWholeStep* step = &steps[0];
    for (const TWholeStep& s : steps)
        if (s.frame <= frame)
            step = &s;
    TMouseState mouse = playback::RestingAt(step->x, step->y);
    if (step->frame != frame)
        return mouse;
    if (step->act == EWholeAct::Press) {
        mouse.leftDown = 1;
        mouse.leftDownX = step->x;
        mouse.leftDownY = step->y;
    } else if (step->act == EWholeAct::Click) {
        mouse = playback::ClickAt(step->x, step->y);
    } else if (step->act == EWholeAct::RightClick) {
        mouse.rightClick = 1;
    }
    return mouse;
}

// A button pressed at `frame` after resting on it two frames.
void WholeAddPress(std::vector<TWholeStep>& steps, int frame, int32_t x, int32_t y)
{
    steps.push_back({frame - 2, EWholeAct::Rest, x, y});
    steps.push_back({frame, EWholeAct::Press, x, y});
    steps.push_back({frame + 1, EWholeAct::Rest, x, y});
}

// A click in the game (a plate's button or the world) at `frame`, the
// pointer resting there the frame before.
void WholeAddClick(std::vector<TWholeStep>& steps, int frame, int32_t x, int32_t y)
{
    steps.push_back({frame - 1, EWholeAct::Rest, x, y});
    steps.push_back({frame, EWholeAct::Click, x, y});
    steps.push_back({frame + 1, EWholeAct::Rest, x, y});
}

// The main menu's entries and the new-hero screen's buttons.
constexpr int32_t kWholeMenuX = 400, kWholeNewY = 296, kWholeLoadY = 336, kWholeQuitY = 536;
constexpr int32_t kWholeFirstTypeX = 157, kWholeFirstTypeY = 200, kWholeStartX = 747, kWholeStartY = 555;
// At the start the view is centred on the hero in the house's doorway: the
// wanderer stands by the well below it, the rat east of it.
constexpr int32_t kWholeWandererX = 452, kWholeWandererY = 335;
constexpr int32_t kWholeRatX = 460, kWholeRatY = 275;
// The conversation plate's trade button; in the merchant window the hero's
// worn amulet (its kept box), the wanderer's chest (its kept box) and Accept.
constexpr int32_t kWholeTradeButtonX = 140, kWholeTradeButtonY = 570;
constexpr int32_t kWholeAmuletX = 238, kWholeAmuletY = 238;
constexpr int32_t kWholeChestX = 562, kWholeChestY = 232;
constexpr int32_t kWholeAcceptX = 375, kWholeAcceptY = 460;
// The amulet is worth more than the chest: Accept asks first, and Ok goes on.
constexpr int32_t kWholeQuestionOkX = 366, kWholeQuestionOkY = 312;
// Once the fight is over, the walk's goal on the sand east of the house;
// the cast's spot south-east of the hero.
constexpr int32_t kWholeWalkX = 560, kWholeWalkY = 250;
constexpr int32_t kWholeCastX = 250, kWholeCastY = 120;
// The village chest where the loaded game shows it: the hero, in fight mode
// since the rat and with no weapon, walks there and opens it.
constexpr int32_t kWholeVillageChestX = 388, kWholeVillageChestY = 422;
constexpr int kWholeChestClick = 28;
// The frames the walk to the chest takes before the save.
constexpr int kWholeChestWalk = 100;
// The wanderer by the well takes its first step of its own in this frame
// of the second run, drawing from the table random generator once.
constexpr int kWholeWandererDraw = 79;
// A click just below the hero stops its walk before the first save: a
// loaded save would walk it on, and the right click would only stop it.
constexpr int kWholeStopFrame = 172;
constexpr int32_t kWholeStopX = playback::kCentreX, kWholeStopY = playback::kCentreY + 24;
// The HUD's skills and spells buttons; on the research plate the blessing's
// icon and Accept; the blessing's button on the skill bar (its group's
// column, left of the sword's).
constexpr int32_t kWholeSkillsButtonX = 570, kWholeSkillsButtonY = 570;
constexpr int32_t kWholeSpellsButtonX = 310, kWholeSpellsButtonY = 570;
constexpr int32_t kWholeBlessIconX = 534, kWholeBlessIconY = 201;
constexpr int32_t kWholeResearchAcceptX = 630, kWholeResearchAcceptY = 430;
constexpr int32_t kWholeBlessButtonX = 662, kWholeBlessButtonY = 481;

constexpr int kWholeFirstRunFrames = 250;
constexpr int kWholeSecondRunFrames = kWholeChestWalk + 150;
// The ticks the loaded game runs before its save window stops the clock.
constexpr uint32_t kWholeLoadTicks = 2;

std::vector<TWholeStep> WholeFirstRunSteps()
{
    std::vector<TWholeStep> steps;
    WholeAddPress(steps, 2, kWholeMenuX, kWholeNewY);
    WholeAddPress(steps, 6, kWholeFirstTypeX, kWholeFirstTypeY);
    WholeAddPress(steps, 25, kWholeStartX, kWholeStartY);
    steps.push_back({28, EWholeAct::Rest, kWholeWandererX, kWholeWandererY});
    steps.push_back({31, EWholeAct::Click, kWholeWandererX, kWholeWandererY});
    WholeAddPress(steps, 40, kWholeTradeButtonX, kWholeTradeButtonY);
    WholeAddPress(steps, 46, kWholeAmuletX, kWholeAmuletY);
    WholeAddPress(steps, 51, kWholeChestX, kWholeChestY);
    WholeAddPress(steps, 57, kWholeAcceptX, kWholeAcceptY);
    WholeAddPress(steps, 61, kWholeQuestionOkX, kWholeQuestionOkY);
    steps.push_back({66, EWholeAct::Rest, kWholeRatX, kWholeRatY});
    steps.push_back({71, EWholeAct::Click, kWholeRatX, kWholeRatY});
    steps.push_back({147, EWholeAct::Rest, kWholeWalkX, kWholeWalkY});
    steps.push_back({150, EWholeAct::Click, kWholeWalkX, kWholeWalkY});
    steps.push_back({151, EWholeAct::Rest, kWholeWalkX, kWholeWalkY});
    WholeAddClick(steps, 154, kWholeSkillsButtonX, kWholeSkillsButtonY);
    WholeAddClick(steps, 157, kWholeBlessIconX, kWholeBlessIconY);
    WholeAddClick(steps, 160, kWholeResearchAcceptX, kWholeResearchAcceptY);
    WholeAddClick(steps, 163, kWholeResearchAcceptX, kWholeResearchAcceptY);
    WholeAddClick(steps, 166, kWholeSpellsButtonX, kWholeSpellsButtonY);
    WholeAddClick(steps, 169, kWholeBlessButtonX, kWholeBlessButtonY);
    WholeAddClick(steps, kWholeStopFrame, kWholeStopX, kWholeStopY);
    WholeAddPress(steps, 229, kWholeMenuX, kWholeQuitY);
    return steps;
}

std::vector<playback::TPlaybackKey> WholeFirstRunKeys()
{
    std::vector<playback::TPlaybackKey> keys = {{66, '2', 0}};
    playback::AddSaveKeys(keys, 205, "w1");
    keys.push_back({221, kWholeEscape, 0});
    keys.push_back({237, playback::kEnter, 0});
    return keys;
}

std::vector<TWholeStep> WholeSecondRunSteps()
{
    std::vector<TWholeStep> steps;
    WholeAddPress(steps, 2, kWholeMenuX, kWholeLoadY);
    steps.push_back({12, EWholeAct::Rest, kWholeCastX, kWholeCastY});
    steps.push_back({20, EWholeAct::RightClick, kWholeCastX, kWholeCastY});
    steps.push_back({21, EWholeAct::Rest, kWholeCastX, kWholeCastY});
    WholeAddClick(steps, kWholeChestClick, kWholeVillageChestX, kWholeVillageChestY);
    WholeAddPress(steps, kWholeChestWalk + 66, kWholeMenuX, kWholeLoadY);
    WholeAddPress(steps, kWholeChestWalk + 100, kWholeMenuX, kWholeLoadY);
    WholeAddPress(steps, kWholeChestWalk + 134, kWholeMenuX, kWholeQuitY);
    return steps;
}

// The load window takes the typed name; loading over the running game asks
// first, and Ctrl+F5 three frames after the answer opens the save window
// once the loaded game has run its two ticks.
std::vector<playback::TPlaybackKey> WholeSecondRunKeys()
{
    std::vector<playback::TPlaybackKey> keys = {{6, 'W', 0}, {7, '1', 0}, {8, playback::kEnter, 0}};
    playback::AddSaveKeys(keys, kWholeChestWalk + 50, "w2");
    // Twice: Escape, Load game (pressed four frames later), "w2", the
    // question, and the save as "w3" and "w4".
    for (const auto& [at, name] : {std::pair{kWholeChestWalk + 62, "w3"}, std::pair{kWholeChestWalk + 96, "w4"}}) {
        keys.push_back({at, kWholeEscape, 0});
        keys.push_back({at + 8, 'W', 0});
        keys.push_back({at + 9, '2', 0});
        keys.push_back({at + 10, playback::kEnter, 0});
        keys.push_back({at + 13, playback::kEnter, 0});
        keys.push_back({at + 16, playback::kF5, playback::kCtrl});
        keys.push_back({at + 28, 'W', 0});
        keys.push_back({at + 29, name[1], 0});
        keys.push_back({at + 30, playback::kEnter, 0});
    }
    keys.push_back({kWholeChestWalk + 130, kWholeEscape, 0});
    keys.push_back({kWholeChestWalk + 141, playback::kEnter, 0});
    return keys;
}

ProgramResult WholeRunFromTheMenu(const std::string& folder, const char* recording, int frames,
                                  const std::vector<TWholeStep>& steps, const std::vector<playback::TPlaybackKey>& keys,
                                  const char* errors, const std::vector<int>& gameDraws = {})
{
    playback::WritePlayback(
        recording, frames, [&](int frame) { return WholeMouse(steps, frame); }, keys, gameDraws);
    WriteImplementation(kHeadlessLibrary);
    WriteTextFile("ci.cfg", std::string("width 800\nheight 600\nmacro play\nmacro file ") + recording + "\n");
    std::filesystem::remove_all("frames");
    std::filesystem::create_directories("frames");
    const std::string frameFolder = (std::filesystem::current_path() / "frames").string();
    return RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, folder, frameFolder.c_str(), 240, errors);
}

bool WholeIsAmulet(const TInventoryItem& item)
{
    return HasSemantic(item.semantics, kSemItemStatistic) &&
           GetObjectSemantic(item.semantics, kSemItemStatistic) == kSampleAmuletStatistic;
}

// "" when equal, else where the bytes first part.
std::string WholeDifference(const Bytes& saved, const Bytes& again)
{
    if (saved == again)
        return "";
    size_t at = 0;
    while (at < saved.size() && at < again.size() && saved[at] == again[at])
        ++at;
    return "sizes " + std::to_string(saved.size()) + " and " + std::to_string(again.size()) +
           ", first difference at byte " + std::to_string(at);
}

TEST_F(ShellTest, ANewPlayerTalksTradesFightsCastsSavesAndLoadsTheSampleGame)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    ASSERT_TRUE(WriteSampleLoot("."));

    // The first run: the new game to the saved "w1" and the menu's QUIT.
    ProgramResult result = WholeRunFromTheMenu(m_dir.Path(), "first.rec", kWholeFirstRunFrames, WholeFirstRunSteps(),
                                               WholeFirstRunKeys(), "first.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("first.err");
    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kWholeGameGoldenFile);

    const std::string first = "savegames/w1/data.000";
    ASSERT_TRUE(std::filesystem::exists(first)) << "no save through the save window";
    // The trade: the chest came, the amulet went to another inventory (the
    // wanderer's).
    const std::vector<TInventoryItem> items = playback::ItemsAtExit(kSampleHeroInventory);
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const TInventoryItem& item) {
        return item.objectType == kSampleWandererWare;
    })) << "the hero holds no bartered chest";
    EXPECT_TRUE(std::none_of(items.begin(), items.end(), WholeIsAmulet)) << "the hero kept its amulet";
    int32_t amulets = 0;
    for (int32_t index = 0; index < 8; ++index)
        if (index != kSampleHeroInventory) {
            const std::vector<TInventoryItem> others = playback::ItemsAtExit(index);
            amulets += int32_t(std::count_if(others.begin(), others.end(), WholeIsAmulet));
        }
    EXPECT_EQ(amulets, 1) << "the amulet is not with the wanderer";
    // The fight: the rat is dead and was worth the hero's next level.
    CNpc rat;
    ASSERT_TRUE(playback::ReadSavedNpc(first, kSampleRatName, rat)) << "no saved rat";
    EXPECT_NE(rat.StateFlags & SF_Dead, 0u) << "the rat lives";
    playback::TSavedHero hero;
    ASSERT_TRUE(playback::ReadSavedHero(first, hero));
    EXPECT_EQ(hero.statistics.Level, 2) << "no level gained";
    // The walk took the hero off the centre of the "Hero start" cell.
    const int32_t startX = kSampleFloorColumn * 64 + 2 * 64, startY = kSampleFloorRow * 64 + 2 * 64 + kCellUnits / 2;
    EXPECT_NE(std::pair(hero.agent.CellX(), hero.agent.CellY()), std::pair(CellU(startX, startY), CellV(startY)))
        << "the hero did not walk";

    // The blessing's skill armed from the skill bar; the spell waits for the
    // first right click, its price set by the learnt skill.
    EXPECT_NE(hero.agent.ArmedSkill, -1) << "nothing armed the blessing";
    // The blow at the rat left the hero in fight mode, its hands empty.
    EXPECT_NE(hero.agent.StateFlags & SF_FightMode, 0u) << "the hero left fight mode";
    const Bytes saved = ReadBinaryFile(first);
    const size_t magic = armed::SavedHeroMagic(first);
    ASSERT_GT(magic, 0u) << "the saved hero has no magic";
    EXPECT_EQ(Int32At(saved, magic + 8), -1) << "a spell was armed already";
    const size_t costs = armed::SavedManaCosts(saved);
    ASSERT_GT(costs, 0u);
    const int32_t blessCost = Int32At(saved, costs + 4 * size_t(kSampleHeroSpell));
    EXPECT_GT(blessCost, 0) << "the learnt blessing has no price";
    ASSERT_GE(hero.statistics.Mana, blessCost) << "the hero lacks the mana";

    // The second run: load "w1" from the menu, cast, save "w2", load it
    // from the menu over the running game and save "w3".
    result = WholeRunFromTheMenu(m_dir.Path(), "second.rec", kWholeSecondRunFrames, WholeSecondRunSteps(),
                                 WholeSecondRunKeys(), "second.err", {kWholeWandererDraw});
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("second.err");
    const std::vector<std::filesystem::path> secondFiles = SortedFrameFiles("frames");
    // A click on the village chest in the loaded game opens it all the same.
    const std::vector<bool> chestShown = playback::FramesShowing(secondFiles, playback::ShowsContainerWindow);
    EXPECT_NE(std::find(chestShown.begin(), chestShown.end(), true), chestShown.end())
        << "with the blessing armed and in fight mode the village chest did not open";
    playback::ExpectGoldenFrames(HashFrameFiles(secondFiles), kWholeLoadGoldenFile);

    playback::TSavedHero cast;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/w2/data.000", cast)) << "no save after the cast";
    EXPECT_EQ(cast.statistics.Mana, hero.statistics.Mana - blessCost) << "the cast was not paid";
    EXPECT_EQ(cast.agent.ArmedSkill, -1);
    EXPECT_EQ(cast.agent.ArmedSpellSkill, hero.agent.ArmedSkill) << "the blessing was not the armed spell";

    // "w3" and "w4" are "w2" loaded and saved as soon as the game runs.
    const auto played = SaveBlocks(ReadBinaryFile("savegames/w2/data.000"));
    const auto third = SaveBlocks(ReadBinaryFile("savegames/w3/data.000"));
    const auto fourth = SaveBlocks(ReadBinaryFile("savegames/w4/data.000"));
    ASSERT_EQ(played.size(), size_t(kSaveBlockCount + 1));
    ASSERT_EQ(third.size(), played.size());
    ASSERT_EQ(fourth.size(), played.size());
    const auto listed = [](const char* tag, std::initializer_list<int> blocks) {
        for (const int block : blocks)
            if (std::string(tag) == SaveBlockTag(block))
                return true;
        return false;
    };
    for (size_t i = 0; i < third.size(); ++i) {
        const char* tag = third[i].first.c_str();
        EXPECT_EQ(third[i].first, played[i].first);
        EXPECT_EQ(fourth[i].first, third[i].first);
        Bytes before = third[i].second;
        Bytes after = fourth[i].second;
        if (third[i].first == SaveBlockTag(kBlockGameclock)) {
            ASSERT_EQ(played[i].second.size(), size_t(kGameClockSaveBytes));
            ASSERT_EQ(before.size(), size_t(kGameClockSaveBytes));
            EXPECT_EQ(GetLE32(before.data()), GetLE32(played[i].second.data()) + kWholeLoadTicks)
                << "ticks carried out";
            MaskClockReadings(before, after);
        }
        if (!listed(tag, {kBlockAgents, kBlockTime, kBlockGameclock, kBlockMagic, kBlockProjectiles})) {
            EXPECT_EQ(WholeDifference(played[i].second, third[i].second), "") << "block \"" << tag << "\"";
        }
        if (!listed(tag, {kBlockAgents, kBlockMagic})) {
            EXPECT_EQ(WholeDifference(before, after), "") << "block \"" << tag << "\"";
        }
    }
    // The hero stood still through the ticks: its statistics are the same.
    playback::TSavedHero loaded, again;
    ASSERT_TRUE(playback::ReadSavedHero("savegames/w3/data.000", loaded));
    ASSERT_TRUE(playback::ReadSavedHero("savegames/w4/data.000", again));
    for (const playback::TSavedHero* saved : {&loaded, &again}) {
        EXPECT_EQ(saved->statistics.Level, cast.statistics.Level);
        EXPECT_EQ(saved->statistics.Experience, cast.statistics.Experience);
        EXPECT_EQ(saved->statistics.Hp, cast.statistics.Hp);
        EXPECT_EQ(saved->statistics.Mana, cast.statistics.Mana);
        EXPECT_EQ(std::pair(saved->agent.CellX(), saved->agent.CellY()),
                  std::pair(cast.agent.CellX(), cast.agent.CellY()));
    }
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("savegames/w2"))
        names.insert(entry.path().filename().string());
    for (const char* again : {"savegames/w3", "savegames/w4"}) {
        std::set<std::string> namesAgain;
        for (const auto& entry : std::filesystem::directory_iterator(again))
            namesAgain.insert(entry.path().filename().string());
        EXPECT_EQ(namesAgain, names) << again;
    }
    for (const std::string& name : names) {
        if (name == "data.000" || name == "shot.xxx")
            continue;
        Bytes before = ReadBinaryFile("savegames/w2/" + name);
        Bytes after = ReadBinaryFile("savegames/w3/" + name);
        Bytes last = ReadBinaryFile("savegames/w4/" + name);
        // The preview's picture is the screen's; its header is the game's.
        if (name == "quickinfo.000")
            for (Bytes* bytes : {&before, &after, &last})
                bytes->resize(std::min(bytes->size(), size_t(kQuickInfoHeaderBytes)));
        EXPECT_EQ(WholeDifference(before, after), "") << name;
        EXPECT_EQ(WholeDifference(after, last), "") << name;
    }
}

} // namespace
