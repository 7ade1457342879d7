#include "tools/datawriters/SampleDoor.h"

#include "tools/datawriters/AnimationListWriter.h"
#include "world/ObjectSemantics.h"

#include <cstdio>

namespace {

constexpr int kDoorSize = 64;
// The panel's width in each frame, seen swinging about its hinge.
constexpr int kDoorPanelWidths[kSampleDoorFrames] = {60, 30, 10};

} // namespace

CPicture DrawSampleDoor(int frame)
{
    CPicture door(kDoorSize, kDoorSize);
    if (frame < 0 || frame >= kSampleDoorFrames)
        return door;
    const int width = kDoorPanelWidths[frame];
    // The frame post at the hinge, then the boards; the swung panel is darker.
    door.FillRect(0, 0, 2, kDoorSize, Rgb565(60, 40, 20));
    const int shade = 20 * frame;
    door.FillRect(2, 0, width, kDoorSize, Rgb565(120 - shade, 75 - shade / 2, 35));
    for (int board = 2 + 10; board < 2 + width; board += 10)
        door.FillRect(board, 0, 1, kDoorSize, Rgb565(80 - shade / 2, 50, 25));
    if (frame == 0)
        door.FillRect(2 + width - 8, 30, 4, 4, Rgb565(220, 190, 60));
    return door;
}

TCubeRecord SampleDoorCube()
{
    return MakeCubeRecord(0, 63, 64, 8, 60);
}

std::vector<CParentObject> SampleDoorTypes()
{
    std::vector<CParentObject> types;
    for (int frame = 0; frame < kSampleDoorFrames; ++frame)
        types.push_back(NewParentRecord(kSampleDoorType + frame));
    CParentObject& door = types[0];
    std::snprintf(door.name, sizeof door.name, "Door");
    door.animation = 0;
    SetObjectSemantic(door.defaults, kSemDoor, kSampleDoorKey);
    SetObjectSemantic(door.defaults, kSemClosed, 0);
    // Used by a click; shown, like the walls, while the roof is faded out.
    SetObjectSemantic(door.defaults, kSemWithUse, 0);
    SetObjectSemantic(door.defaults, kSemInside, 0);
    return types;
}

bool AddSampleDoorAnimation(CAnimationListWriter& writer)
{
    std::vector<TAnimationFrame> frames;
    for (int frame = 0; frame < kSampleDoorFrames; ++frame)
        frames.push_back(MakeAnimationFrame(kSampleObjectCount + frame, kDoorSize, kDoorSize));
    return writer.AddAnimation(0, frames) == 0;
}
