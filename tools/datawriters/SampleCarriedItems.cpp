#include "tools/datawriters/SampleCarriedItems.h"

#include "world/ObjectSemantics.h"

#include <cstdio>

namespace {

struct TCarriedItem {
    const char* name;
    int width;
    int height;
    int32_t weight;
};

constexpr TCarriedItem kCarriedItems[kSampleCarriedItemCount] = {
    {"Book", 24, 28, 2},
    {"Amulet", 20, 26, 1},
    {"Small chest", 32, 22, 20},
    {"Key", 24, 12, 1},
};

const TCarriedItem& Item(int type)
{
    const int index = type - kSampleBookType;
    return kCarriedItems[index >= 0 && index < kSampleCarriedItemCount ? index : 0];
}

} // namespace

CPicture DrawSampleCarriedItem(int type)
{
    const TCarriedItem& item = Item(type);
    CPicture picture(item.width, item.height);
    switch (type) {
    case kSampleBookType:
        // A red leather cover with pale page edges on the right.
        picture.FillRect(0, 0, item.width, item.height, Rgb565(120, 30, 30));
        picture.FillRect(item.width - 4, 2, 3, item.height - 4, Rgb565(235, 225, 200));
        picture.FillRect(3, 0, 2, item.height, Rgb565(80, 20, 20));
        picture.FillRect(8, 8, 10, 3, Rgb565(220, 180, 60));
        break;
    case kSampleAmuletType:
        // A chain and a blue stone set in gold.
        picture.FillRect(4, 0, 2, 12, Rgb565(210, 180, 70));
        picture.FillRect(14, 0, 2, 12, Rgb565(210, 180, 70));
        picture.FillRect(4, 0, 12, 2, Rgb565(210, 180, 70));
        picture.FillEllipse(10, 17, 8, 8, Rgb565(210, 180, 70));
        picture.FillEllipse(10, 17, 5, 5, Rgb565(50, 90, 220));
        break;
    case kSampleKeyType:
        // A brass key: a ring, the shaft and its bit.
        picture.FillEllipse(5, 6, 5, 5, Rgb565(200, 160, 50));
        picture.FillEllipse(5, 6, 2, 2, Rgb565(0, 0, 0));
        picture.FillRect(10, 5, 13, 3, Rgb565(200, 160, 50));
        picture.FillRect(18, 8, 2, 4, Rgb565(200, 160, 50));
        picture.FillRect(21, 8, 2, 3, Rgb565(200, 160, 50));
        break;
    default:
        // A small chest: dark wood, lighter lid, a brass lock.
        picture.FillRect(0, 5, item.width, item.height - 5, Rgb565(110, 65, 30));
        picture.FillRect(0, 0, item.width, 6, Rgb565(150, 95, 45));
        picture.FillRect(13, 6, 6, 5, Rgb565(230, 200, 60));
        break;
    }
    return picture;
}

TCubeRecord SampleCarriedItemCube(int type)
{
    const TCarriedItem& item = Item(type);
    return MakeCubeRecord(0, int16_t(item.height - 1), int16_t(item.width - 1), 12, int16_t(item.height - 4));
}

CParentObject SampleCarriedItemType(int type)
{
    const TCarriedItem& item = Item(type);
    CParentObject parent = NewParentRecord(type);
    std::snprintf(parent.name, sizeof parent.name, "%s", item.name);
    parent.weight = item.weight;
    // As the item list's "Item" line makes a type.
    parent.flags |= kSbDirectMove;
    SetObjectSemantic(parent.defaults, kSemMove, 0);
    SetObjectSemantic(parent.defaults, kSemWithUse, 0);
    SetObjectSemantic(parent.defaults, kSemWalkThrough, 0);
    if (type == kSampleSmallChestType)
        SetObjectSemantic(parent.defaults, kSemValue, kSampleSmallChestValue);
    if (type == kSampleAmuletType)
        SetObjectSemantic(parent.defaults, kSemValue, kSampleAmuletValue);
    // Its number, the lock it opens, is the placed key's own.
    if (type == kSampleKeyType)
        SetObjectSemantic(parent.defaults, kSemKey, 0);
    return parent;
}
