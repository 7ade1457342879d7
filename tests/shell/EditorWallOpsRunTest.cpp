// The wall editor's element operations and the wall-type editor in the
// running program on the sample tree. Keypad 2, numpad + ("stone") and P
// drag a wall of four pieces; then, each by its key and a click on a piece:
// W turns the first piece into the window, C steps the window to its
// shuttered variation, I turns the second piece into the inner wall, T hangs
// a torch on the third and Z, answered with "Ok", toggles the see-through
// flag of the plain piece's type and rewrites static\objects.000. File,
// Save writes the world; its report is closed. Keypad 3 then opens the
// wall-type editor: numpad + makes "stone" current, E, End and C turn its
// first element into a special one, and N, a name and Enter add the wall
// type "brick". Every shown frame is compared with golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleWallPieces.h"
#include "tools/datawriters/SampleWorldManagers.h"
#include "objects/ObjectManager.h"
#include "world/ObjectSemantics.h"
#include "world/ParentObject.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kWallOpsGoldenFile = "editor_wall_ops_frames.txt";
constexpr int kWallOpsFrames = 68;
constexpr int kOpsVkNumpad2 = 0x62;
constexpr int kOpsVkNumpad3 = 0x63;
constexpr int kOpsVkAdd = 0x6B;
constexpr int kOpsVkEnd = 0x23;
constexpr int32_t kOpsPlainPiece = 3;
constexpr int32_t kOpsBarrel = 1;

// The drag from (300, 300) to (556, 300) puts the pieces' feet on the
// screen's row 255, the first piece from x 257, 64 apart; a click aims at
// a piece's middle.
constexpr int32_t kOpsDragX1 = 300, kOpsDragX2 = 556, kOpsDragY = 300;
constexpr int kOpsPress = 8, kOpsRelease = 13;
constexpr int32_t kOpsPieceX = 257 + 32, kOpsPieceY = 255 - 30;
// The question's "Ok" (beside its "Cancel") and the report's.
constexpr int32_t kOpsOkX = 400, kOpsReportOkX = 418, kOpsOkY = 333;
constexpr int32_t kOpsBarFileX = 18, kOpsBarRowY = 7, kOpsBarSaveX = 30, kOpsBarSaveY = 22;

struct TOpsStep {
    int frame;
    bool down;
    int32_t x, y;
};
constexpr TOpsStep kOpsSteps[] = {
    // W on the first piece, C on it again.
    {14, false, kOpsPieceX, kOpsPieceY}, {16, true, kOpsPieceX, kOpsPieceY}, {17, false, kOpsPieceX, kOpsPieceY},
    {20, true, kOpsPieceX, kOpsPieceY}, {21, false, kOpsPieceX, kOpsPieceY},
    // I on the second, T on the third, Z on the fourth and its "Ok".
    {22, false, kOpsPieceX + 64, kOpsPieceY}, {24, true, kOpsPieceX + 64, kOpsPieceY},
    {25, false, kOpsPieceX + 64, kOpsPieceY},
    {26, false, kOpsPieceX + 128, kOpsPieceY}, {28, true, kOpsPieceX + 128, kOpsPieceY},
    {29, false, kOpsPieceX + 128, kOpsPieceY},
    {30, false, kOpsPieceX + 192, kOpsPieceY}, {32, true, kOpsPieceX + 192, kOpsPieceY},
    {33, false, kOpsPieceX + 192, kOpsPieceY},
    {35, false, kOpsOkX, kOpsOkY}, {36, true, kOpsOkX, kOpsOkY}, {37, false, kOpsOkX, kOpsOkY},
    // File, Save.
    {39, false, kOpsBarFileX, kOpsBarRowY}, {40, true, kOpsBarFileX, kOpsBarRowY},
    {41, false, kOpsBarFileX, kOpsBarRowY},
    {43, false, kOpsBarSaveX, kOpsBarSaveY}, {44, true, kOpsBarSaveX, kOpsBarSaveY},
    {45, false, kOpsBarSaveX, kOpsBarSaveY},
    // The save's report closed with its "Ok".
    {47, false, kOpsReportOkX, kOpsOkY}, {48, true, kOpsReportOkX, kOpsOkY}, {49, false, kOpsReportOkX, kOpsOkY},
    {50, false, 400, 450},
};

TMouseState WallOpsMouse(int frame)
{
    if (frame < kOpsPress)
        return playback::RestingAt(kOpsDragX1, kOpsDragY);
    if (frame < kOpsRelease) {
        const int32_t step = std::min(frame - kOpsPress, 3);
        const int32_t x = kOpsDragX1 + (kOpsDragX2 - kOpsDragX1) * step / 3;
        return playback::DraggedTo(kOpsDragX1, kOpsDragY, x, kOpsDragY);
    }
    if (frame < kOpsSteps[0].frame)
        return playback::RestingAt(kOpsDragX2, kOpsDragY);
    return playback::StepMouse(kOpsSteps, frame);
}

std::vector<playback::TPlaybackKey> WallOpsKeys()
{
    std::vector<playback::TPlaybackKey> keys = {
        {2, kOpsVkNumpad2, 0}, {4, kOpsVkAdd, 0}, {6, 'P', 0},
        {14, 'W', 0}, {18, 'C', 0}, {22, 'I', 0}, {26, 'T', 0}, {30, 'Z', 0},
        // The wall-type editor.
        {51, kOpsVkNumpad3, 0}, {53, kOpsVkAdd, 0}, {54, 'E', 0}, {55, kOpsVkEnd, 0}, {56, 'C', 0},
        {58, 'E', 0}, {59, 'N', 0},
    };
    int frame = 60;
    for (const char c : std::string("BRICK"))
        keys.push_back({frame++, c, 0});
    keys.push_back({frame, playback::kEnter, 0});
    return keys;
}

// The new records of a type in "dynamic\objects.000", sorted by x.
std::vector<ExternalObjectInfo> NewOpsRecords(const std::vector<ExternalObjectInfo>& before, int32_t type)
{
    std::vector<ExternalObjectInfo> found =
        playback::RecordsOfType(playback::ReadSavedObjects("dynamic/objects.000"), type);
    found.erase(std::remove_if(found.begin(), found.end(),
                               [&](const ExternalObjectInfo& record) {
                                   return std::any_of(before.begin(), before.end(), [&](const ExternalObjectInfo& old) {
                                       return old.parent == record.parent && old.x == record.x && old.y == record.y;
                                   });
                               }),
                found.end());
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    return found;
}

// The objects of the saved world's window round a point: type and
// absolute position, sorted.
std::vector<std::tuple<int32_t, int32_t, int32_t>> SavedOpsObjects(int32_t x, int32_t y)
{
    for (const char* name : {"world", "objects", "extfree"})
        std::filesystem::copy_file(std::string("dynamic/") + name + ".001", std::string("dynamic/") + name + ".000",
                                   std::filesystem::copy_options::overwrite_existing);
    TSampleWorldManagers sample;
    CWorld world(kWorldFile, 64, 64, sample.World());
    world.CenterOn(std::max(0, x - 1024), std::max(0, y - 1024));
    std::vector<std::tuple<int32_t, int32_t, int32_t>> found;
    for (int32_t i = 0; i < sample.objects->InstanceCount(); ++i) {
        const CObjectInstance* instance = sample.objects->Instance(i);
        found.emplace_back(instance->parent, world.ViewOriginX() + instance->x, world.ViewOriginY() + instance->y);
    }
    std::sort(found.begin(), found.end());
    return found;
}

CParentObject OpsParentRecord(const Bytes& file, int32_t type)
{
    const size_t at = size_t(type) * size_t(kParentRecordSize);
    return at + size_t(kParentRecordSize) <= file.size() ? ReadParentRecord(&file[at]) : CParentObject{};
}

TEST_F(ShellTest, TheWallEditorsElementOperationsAndTheWallTypeEditor)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    const std::vector<ExternalObjectInfo> before = playback::ReadSavedObjects("dynamic/objects.000");
    const Bytes typesBefore = ReadBinaryFile("static/objects.000");
    playback::WritePlayback("wallops.rec", kWallOpsFrames, WallOpsMouse, WallOpsKeys());
    const ProgramResult result = playback::RunEditorPlayback(m_dir.Path(), "wallops.rec", "", "wallops.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("wallops.err");

    // The plain pieces left: the third and the fourth.
    const std::vector<ExternalObjectInfo> plain = NewOpsRecords(before, kOpsPlainPiece);
    ASSERT_EQ(plain.size(), 2u);
    const int32_t x = plain[0].x - 128;
    const int32_t y = plain[0].y;
    EXPECT_EQ(plain[1].x, x + 192);
    EXPECT_EQ(plain[1].y, y);
    // The first is the shuttered window (the window stepped on), the second
    // the inner wall with the inside mark, and the torch hangs where the
    // third's cube starts, marked as well.
    EXPECT_TRUE(NewOpsRecords(before, kSampleWindowType).empty());
    const std::vector<ExternalObjectInfo> shutters = NewOpsRecords(before, kSampleShutterType);
    ASSERT_EQ(shutters.size(), 1u);
    EXPECT_EQ(shutters[0].x, x);
    EXPECT_EQ(shutters[0].y, y);
    EXPECT_FALSE(HasSemantic(shutters[0].semantics.mask, kSemInside));
    const std::vector<ExternalObjectInfo> inner = NewOpsRecords(before, kSampleInnerWallType);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].x, x + 64);
    EXPECT_EQ(inner[0].y, y);
    EXPECT_TRUE(HasSemantic(inner[0].semantics.mask, kSemInside));
    const std::vector<ExternalObjectInfo> torches = NewOpsRecords(before, kSampleTorchType);
    ASSERT_EQ(torches.size(), 1u);
    EXPECT_EQ(torches[0].x, x + 128);
    EXPECT_EQ(torches[0].y, y);
    EXPECT_TRUE(HasSemantic(torches[0].semantics.mask, kSemInside));

    // The plain piece's type sees through no longer; every type is
    // written, the others' flags as they were.
    const Bytes typesAfter = ReadBinaryFile("static/objects.000");
    ASSERT_EQ(typesAfter.size(), typesBefore.size());
    for (int32_t type = 0; size_t(type + 1) * size_t(kParentRecordSize) <= typesAfter.size(); ++type) {
        const CParentObject now = OpsParentRecord(typesAfter, type);
        const CParentObject was = OpsParentRecord(typesBefore, type);
        EXPECT_EQ(now.flags, type == kOpsPlainPiece ? was.flags ^ kSbNoLookThrough : was.flags) << type;
        EXPECT_EQ(std::string(now.name), std::string(was.name)) << type;
    }

    // The saved world holds the wall as it was left, with its two posts.
    const auto saved = SavedOpsObjects(x, y);
    const auto holds = [&](int32_t type, int32_t px, int32_t py) {
        return std::find(saved.begin(), saved.end(), std::make_tuple(type, px, py)) != saved.end();
    };
    EXPECT_TRUE(holds(kSampleShutterType, x, y));
    EXPECT_TRUE(holds(kSampleInnerWallType, x + 64, y));
    EXPECT_TRUE(holds(kOpsPlainPiece, x + 128, y));
    EXPECT_TRUE(holds(kSampleTorchType, x + 128, y));
    EXPECT_TRUE(holds(kOpsPlainPiece, x + 192, y));
    std::vector<std::pair<int32_t, int32_t>> posts;
    for (const auto& [type, px, py] : saved)
        if (type == kOpsBarrel && py >= y - 32 && py <= y + 32 && px >= x - 64 && px <= x + 320)
            posts.emplace_back(px, py);
    EXPECT_EQ(posts.size(), 2u);

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kWallOpsGoldenFile);
}

} // namespace
