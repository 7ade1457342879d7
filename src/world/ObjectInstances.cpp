/*
 * Creates and destroys the live instances and keeps their list dense. A new instance takes a cube,
 * its type's default semantics and a sort sprite before it joins the list. ReleaseInstance gives
 * back what an instance holds, and both DeleteInstance and ClearInstances call it before the entry
 * goes. The index field repeats the place in the list, so a deletion renumbers the entries behind
 * it.
 */
#include "world/ObjectStore.h"

#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/SpriteSorter.h"
#include "world/CubeManager.h"

#include <algorithm>

namespace {

// The first matching flag wins, so backwall beats floor; with none set the cube keeps its kind.
int16_t WallKind(int32_t flags, int16_t copied)
{
    if (flags & kSbForceBackwall)
        return 2;
    if (flags & kSbForceLeftwall)
        return 0;
    if (flags & kSbForceFloor)
        return 1;
    return copied;
}

// Light blockers and bridges carry a second (light) box.
CSortSprite* NewSortSprite(int32_t flags)
{
    if (flags & (kSbLightBlocker | kSbLightBridge))
        return new CBoxedSortSprite;
    return new CSortSprite;
}

} // namespace

CObjectInstance* CObjectStore::NewInstance(int32_t parent)
{
    const CParentObject& type = Parent(parent);
    auto instance = std::make_unique<CObjectInstance>();
    if (m_cubes) {
        instance->cube = m_cubes->AddCube(parent, 0);
        TLiveCube& cube = m_cubes->Cube(instance->cube);
        cube.wallKind = WallKind(type.flags, cube.wallKind);
    }
    instance->semantics = type.defaults;
    instance->parent = parent;
    instance->index = InstanceCount();
    instance->sortSprite = NewSortSprite(type.flags);
    m_instances.push_back(std::move(instance));
    return m_instances.back().get();
}

void CObjectStore::ReleaseInstance(CObjectInstance& instance)
{
    if (m_cubes && instance.cube >= 0)
        m_cubes->FreeCube(instance.cube);
    instance.cube = -1;
    if (instance.imageBlock != -1 && m_images)
        m_images->ReleaseImage(instance.imageBlock, 0);
    instance.imageBlock = -1;
    if (instance.animation != -1 && m_animations) {
        // The images go first because they are reached through the animation, which the next call
        // gives up.
        m_animations->ReleaseAnimationImages(m_animations->GetAnimation(instance.animation, 1), 0);
        m_animations->ReleaseAnimation(instance.animation, 1, 0);
    }
    instance.animation = -1;
    delete instance.sortSprite;
    instance.sortSprite = nullptr;
}

void CObjectStore::DeleteInstance(CObjectInstance* instance)
{
    if (!instance)
        return;
    auto found = m_instances.end();
    // When the entry at that index is not this instance, the list is searched by pointer instead.
    if (instance->index >= 0 && instance->index < InstanceCount() && Instance(instance->index) == instance)
        found = m_instances.begin() + instance->index;
    else
        found = std::find_if(m_instances.begin(), m_instances.end(),
                             [instance](const std::unique_ptr<CObjectInstance>& held) { return held.get() == instance; });
    if (found == m_instances.end())
        return;
    ReleaseInstance(*instance);
    // Erasing destroys the instance. Deleting index 2 of five moves entries 3 and 4 down, and the
    // loop renumbers just those.
    found = m_instances.erase(found);
    for (; found != m_instances.end(); ++found)
        (*found)->index = int32_t(found - m_instances.begin());
}

void CObjectStore::ClearInstances()
{
    // CObjectInstance has no destructor of its own, so clearing the list alone would leave cubes,
    // images and sprites taken.
    for (const auto& instance : m_instances)
        ReleaseInstance(*instance);
    m_instances.clear();
}

void CObjectStore::RereadLightObjects()
{
    for (const auto& instance : m_instances) {
        // The type's defaults decide here, not the instance's current semantics.
        const ObjectSemantics& defaults = Parent(instance->parent).defaults;
        if (HasSemantic(defaults, kSemLight) && HasSemantic(defaults, kSemTransforms))
            ReadExternalInfo(instance.get());
    }
}
