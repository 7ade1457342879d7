// The forest editor in the running program on the sample tree, started with
// "-editor": "Mode" and "Forests" select it; 'A' without a template type
// says so and starts a new polygon, four clicks draw the target, keypad +
// selects the sample's "oak copse" and 'G' lays out templates in the target
// for a few frames until 'X' stops it; "Extra", "Generate" and "Generate
// All" paint the templates' floors and place their trees and barrels, and
// "File" and "Save" save the world. The new objects' records lie inside the
// target; every shown frame is compared with golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kEditorForestGoldenFile = "editor_forest_frames.txt";
constexpr int kEditorForestFrames = 60;
constexpr int kForestVkAdd = 0x6B;
constexpr int32_t kForestTreeType = 0;
constexpr int32_t kForestBarrelType = 1;

struct TForestStep {
    int frame;
    bool down;
    int32_t x, y;
};

// The command bar's menus and their entries; the target's corners (the
// view starts at the world's corner, so screen points are world points).
constexpr int32_t kForestFileX = 18, kForestModeX = 108, kForestExtraX = 158, kForestBarY = 7;
constexpr int32_t kForestModeItemY = 192;
constexpr int32_t kForestGenerateY = 76, kForestAllX = 340, kForestAllY = 127;
constexpr int32_t kForestSaveY = 22;
constexpr int32_t kForestX0 = 150, kForestY0 = 150, kForestX1 = 650, kForestY1 = 450;

constexpr TForestStep kForestSteps[] = {
    {0, false, 400, 300},
    {3, false, kForestModeX, kForestBarY},       {4, true, kForestModeX, kForestBarY},
    {5, false, kForestModeX, kForestBarY},       {7, false, kForestModeX, kForestModeItemY},
    {8, true, kForestModeX, kForestModeItemY},   {9, false, kForestModeX, kForestModeItemY},
    {10, false, 400, 300},
    {13, false, kForestX0, kForestY0},           {14, true, kForestX0, kForestY0},
    {15, false, kForestX1, kForestY0},           {16, true, kForestX1, kForestY0},
    {17, false, kForestX1, kForestY1},           {18, true, kForestX1, kForestY1},
    {19, false, kForestX0, kForestY1},           {20, true, kForestX0, kForestY1},
    {21, false, 400, 520},
    {38, false, kForestExtraX, kForestBarY},     {39, true, kForestExtraX, kForestBarY},
    {40, false, kForestExtraX, kForestBarY},     {42, false, kForestExtraX, kForestGenerateY},
    {43, true, kForestExtraX, kForestGenerateY}, {44, false, kForestExtraX, kForestGenerateY},
    {46, false, kForestAllX, kForestAllY},       {47, true, kForestAllX, kForestAllY},
    {48, false, kForestAllX, kForestAllY},       {50, false, kForestFileX, kForestBarY},
    {51, true, kForestFileX, kForestBarY},       {52, false, kForestFileX, kForestBarY},
    {54, false, kForestFileX, kForestSaveY},     {55, true, kForestFileX, kForestSaveY},
    {56, false, kForestFileX, kForestSaveY},     {58, false, 400, 520},
};

TMouseState EditorForestMouse(int frame)
{
    return playback::StepMouse(kForestSteps, frame);
}

// The used records of the type that the run added to the sample's.
std::vector<ExternalObjectInfo> AddedRecords(const std::vector<ExternalObjectInfo>& before,
                                             const std::vector<ExternalObjectInfo>& after, int32_t type)
{
    std::vector<ExternalObjectInfo> added;
    for (size_t n = 0; n < after.size(); ++n) {
        const ExternalObjectInfo& record = after[n];
        const bool old = n < before.size() && !IsFreeRecord(before[n]);
        if (!old && !IsFreeRecord(record) && record.parent == type)
            added.push_back(record);
    }
    return added;
}

TEST_F(ShellTest, TheForestEditorLaysOutTemplatesInAnAreaAndSavesTheWorld)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    const std::vector<ExternalObjectInfo> before = playback::ReadSavedObjects("dynamic/objects.000");
    const std::string worldBefore = ReadWholeFile("dynamic/world.000");
    WriteImplementation(kHeadlessLibrary);
    playback::WritePlayback("editor.rec", kEditorForestFrames, EditorForestMouse,
                            {{11, 'A', 0}, {22, kForestVkAdd, 0}, {24, 'G', 0}, {36, 'X', 0}});
    const ProgramResult result = playback::RunEditorPlayback(m_dir.Path(), "editor.rec", "", "forest.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("forest.err");

    const std::vector<ExternalObjectInfo> after = playback::ReadSavedObjects("dynamic/objects.000");
    const std::vector<ExternalObjectInfo> trees = AddedRecords(before, after, kForestTreeType);
    const std::vector<ExternalObjectInfo> barrels = AddedRecords(before, after, kForestBarrelType);
    // Four templates laid out: a copse of three trees and three of a tree
    // and a barrel.
    EXPECT_EQ(trees.size(), 6u);
    EXPECT_EQ(barrels.size(), 3u);
    for (const std::vector<ExternalObjectInfo>* placed : {&trees, &barrels})
        for (const ExternalObjectInfo& record : *placed) {
            EXPECT_GE(record.x, kForestX0 - 64);
            EXPECT_LE(record.x, kForestX1 + 64);
            EXPECT_GE(record.y, kForestY0 - 64);
            EXPECT_LE(record.y, kForestY1 + 64);
        }
    EXPECT_TRUE(ReadWholeFile("dynamic/world.000") != worldBefore) << "the world was saved with the new objects";

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kEditorForestGoldenFile);
}

} // namespace
