/*
 * Supplies the bed's picture, foot and object type, each built afresh on every call. Picture and
 * foot share the size constants, so a change of size carries into both.
 */
#include "tools/datawriters/SampleBed.h"

#include "world/ObjectSemantics.h"

#include <cstdio>

CPicture DrawSampleBed()
{
    CPicture bed(kSampleBedWidth, kSampleBedHeight);
    // Painted from the bottom up: each later shape covers the earlier ones, and the insets leave
    // the brown frame showing around the edge.
    bed.FillRect(0, 0, kSampleBedWidth, kSampleBedHeight, Rgb565(90, 55, 25));
    bed.FillRect(2, 4, kSampleBedWidth - 4, kSampleBedHeight - 6, Rgb565(235, 230, 215));
    bed.FillEllipse(kSampleBedWidth / 2, 8, 9, 4, Rgb565(250, 250, 245));
    bed.FillRect(2, 14, kSampleBedWidth - 4, kSampleBedHeight - 16, Rgb565(60, 90, 160));
    bed.FillRect(2, 14, kSampleBedWidth - 4, 2, Rgb565(200, 200, 220));
    return bed;
}

TCubeRecord SampleBedCube()
{
    return MakeCubeRecord(0, kSampleBedHeight - 1, kSampleBedWidth - 1, 16, 20);
}

CParentObject SampleBedType()
{
    CParentObject bed = NewParentRecord(kSampleBedType);
    std::snprintf(bed.name, sizeof bed.name, "Bed");
    // Added with |= to keep the flags the new record already has.
    bed.flags |= kSbSleep;
    SetObjectSemantic(bed.defaults, kSemWithUse, 0);
    SetObjectSemantic(bed.defaults, kSemInside, 0);
    return bed;
}
