/*
 * Creates and destroys the object manager and works out what an item weighs and is worth. Both
 * figures start from the item's semantics and ask g_ObjectSeams about container contents and item
 * shape. An empty hook leaves the plain figure.
 */
#include "objects/ObjectManager.h"

#include "world/ObjectSeams.h"

#include <algorithm>
#include <cstdint>

CObjectManager* g_ObjectManager = nullptr;

CObjectManager::CObjectManager(const char* parentsFile, CImageManager* images, CCubeManager* cubes,
                               CAnimationManager* animations, const char* externalFile, const char* freeListFile)
    : CObjectStore(parentsFile, images, cubes, animations, externalFile, freeListFile)
{
}

CObjectManager::~CObjectManager()
{
    // Destroying a manager that is not the current one must leave the global alone.
    if (g_ObjectManager == this)
        g_ObjectManager = nullptr;
}

int32_t CObjectManager::GetItemWeight(int32_t parent, const ObjectSemantics& semantics) const
{
    const int count = GetObjectSemantic(semantics, kSemCount);
    const int32_t amount = HasSemantic(semantics, kSemCount) && count > 0 ? count : 1;
    // Summed in 64 bits: 3000000 items of weight 1000 would overflow int before the clamp below.
    int64_t weight = int64_t(amount) * Parent(parent).weight;
    const TObjectSeams& seams = g_ObjectSeams;
    if (HasSemantic(semantics, kSemInventory) && seams.containerWeight)
        weight += seams.containerWeight(GetObjectSemantic(semantics, kSemInventory));
    // Counts come from files: a heap too heavy for int weighs the most there is.
    return int32_t(std::clamp<int64_t>(weight, INT32_MIN, INT32_MAX));
}

int32_t CObjectManager::GetItemValue(const ObjectSemantics& semantics) const
{
    const int32_t value = GetObjectSemantic(semantics, kSemValue);
    const TObjectSeams& seams = g_ObjectSeams;
    TItemShape shape{};
    if (!HasSemantic(semantics, kSemItemStatistic) || !seams.itemShape ||
        !seams.itemShape(GetObjectSemantic(semantics, kSemItemStatistic), &shape))
        return value;
    if (shape.identified == 0)
        return 100;
    // Value 200 with shape 3 of 4 gives 150; the result is at least 1, also when the maximum shape
    // is 0.
    const int64_t scaled = shape.maximumShape ? int64_t(value) * shape.shape / shape.maximumShape : 0;
    return scaled < 1 ? 1 : int32_t(scaled);
}
