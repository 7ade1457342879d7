// The property dialog in the running program on the sample tree, started
// with "-editor" and driven by recorded input: a right drag scrolls to the
// village, keypad 3 shows the wall-type editor with the village's objects,
// keypad 5 selects the object editor, View, "Roofs" hides the roofs, P
// opens the dialog on the house door under the pointer and Ctrl+L applies
// the sample's light template (shown on the "Semantics" page). Right
// drags then scroll the view far away, which frees the door's live object,
// and back; the dialog's Save stores its controls. The door's own record
// holds the light, and no other record does. Every shown frame is compared
// with golden/.
#include "WorldPlayback.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleDoor.h"
#include "world/ExternalObjectInfo.h"
#include "world/ObjectSemantics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kPropertyRunGoldenFile = "editor_property_dialog_frames.txt";
constexpr int kPropertyRunFrames = 79;
constexpr int kPropertyRunNumpad3 = 0x63, kPropertyRunNumpad5 = 0x65;
// The sample's light template: Ctrl+L ticks the light with the value 200.
constexpr int32_t kPropertyRunLight = 200;

// The door on the screen once the view shows the village; View, "Roofs"
// hides the house's roof over it; the dialog's "Semantics" page and its
// Save, the dialog at the editor windows' default place.
constexpr int32_t kPropRunDoorX = 400, kPropRunDoorY = 360;
constexpr int32_t kPropRunBarY = 7, kPropRunViewX = 206, kPropRunRoofsX = 220, kPropRunRoofsY = 34;
constexpr int32_t kPropRunSemanticsX = 276, kPropRunTabY = 74;
constexpr int32_t kPropRunSaveX = 80, kPropRunSaveY = 387;
// A right drag 200 pixels from its anchor scrolls 500 world units a frame:
// ten frames take the view 5000 units away, past the loaded window.
constexpr playback::TMouseStep kPropertyRunSteps[] = {
    {0, false, 300, 200},
    {2, false, 400, 300, true}, {3, false, 600, 500, true}, {5, false, 600, 500},
    {8, false, kPropRunDoorX, kPropRunDoorY},
    {16, false, kPropRunViewX, kPropRunBarY}, {17, true, kPropRunViewX, kPropRunBarY}, {18, false, kPropRunViewX, kPropRunBarY},
    {20, false, kPropRunRoofsX, kPropRunRoofsY}, {21, true, kPropRunRoofsX, kPropRunRoofsY}, {22, false, kPropRunRoofsX, kPropRunRoofsY},
    {24, false, kPropRunDoorX, kPropRunDoorY},
    {32, false, kPropRunSemanticsX, kPropRunTabY}, {33, true, kPropRunSemanticsX, kPropRunTabY},
    {34, false, kPropRunSemanticsX, kPropRunTabY},
    {36, false, 500, 500, true}, {37, false, 700, 500, true}, {47, false, 700, 500},
    {50, false, 500, 500, true}, {51, false, 300, 500, true}, {61, false, 300, 500},
    {64, false, kPropRunSaveX, kPropRunSaveY}, {66, true, kPropRunSaveX, kPropRunSaveY},
    {67, false, kPropRunSaveX, kPropRunSaveY},
    {70, false, 700, 560},
};

TMouseState PropertyRunMouse(int frame)
{
    return playback::StepMouse(kPropertyRunSteps, frame);
}

std::vector<ExternalObjectInfo> Records(const char* path)
{
    const Bytes bytes = ReadBinaryFile(path);
    std::vector<ExternalObjectInfo> records;
    for (size_t at = 0; at + kExternalRecordSize <= bytes.size(); at += kExternalRecordSize)
        records.push_back(ReadExternalRecordBytes(&bytes[at]));
    return records;
}

TEST_F(ShellTest, APropertyDialogOnTheDoorStoresIntoItAfterTheViewWentAwayAndBack)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    playback::WritePlayback("editor.rec", kPropertyRunFrames, PropertyRunMouse,
                            {{10, kPropertyRunNumpad3, 0}, {14, kPropertyRunNumpad5, 0}, {27, 'P', 0},
                             {30, 'L', playback::kCtrl}});
    const ProgramResult result = playback::RunEditorPlayback(m_dir.Path(), "editor.rec", "", "errors.txt");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("errors.txt");

    int doors = 0;
    int lit = 0;
    for (const ExternalObjectInfo& record : Records("dynamic/objects.000")) {
        if (IsFreeRecord(record))
            continue;
        const bool door = record.parent == kSampleDoorType;
        doors += door;
        if (HasSemantic(record.semantics, kSemLight) &&
            GetObjectSemantic(record.semantics, kSemLight) == kPropertyRunLight) {
            ++lit;
            EXPECT_TRUE(door) << "type " << record.parent << " at " << record.x << "," << record.y;
        }
    }
    EXPECT_EQ(doors, 1);
    EXPECT_EQ(lit, 1) << "the door's record holds the light";

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kPropertyRunGoldenFile);
}

} // namespace
