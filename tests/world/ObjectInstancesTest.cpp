/*
 * Checks how the object manager hands out, numbers and deletes object instances. A test writes the
 * type file, and in one case the cube file, before it calls Start, because the manager takes its
 * types from what lies on disk then. An instance ties together a cube, a picture, an animation and
 * a sort sprite held by other stores, so the checks look at those stores as well as at the
 * instance.
 */
#include "objects/ObjectTestSupport.h"

#include "core/IndMemMan.h"
#include "graphics/SpriteSorter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ObjectInstancesTest = ObjectWorldTest;

} // namespace

TEST_F(ObjectInstancesTest, ANewInstanceCopiesItsTypeAndTakesACube)
{
    struct Case {
        int32_t flags;
        int16_t wallKind;
        bool boxedSprite;
    };
    // Light blockers and bridges take a sprite with a second (light) box.
    const Case cases[] = {
        {0, 5, false},
        {kSbForceBackwall | kSbForceLeftwall | kSbForceFloor, 2, false},
        {kSbForceLeftwall | kSbForceFloor, 0, false},
        {kSbForceFloor, 1, false},
        {kSbLightBlocker | kSbLightBridge, 5, true},
        {kSbLightBridge, 5, true},
        {kSbLightBlocker, 5, true},
    };
    const int32_t count = int32_t(std::size(cases));
    std::vector<CParentObject> parents = DefaultParents(count);
    std::vector<TCubeRecord> cubes;
    for (int32_t n = 0; n < count; ++n) {
        parents[size_t(n)].flags = cases[n].flags;
        SetObjectSemantic(parents[size_t(n)].defaults, kSemValue, 100 + n);
        TCubeRecord cube{};
        // The offset tells the cubes apart: finding n in the live cube later proves that type n
        // was given cube record n.
        cube.offsetX = int16_t(n);
        cube.extent = 30;
        // The cubes on file share wall kind 5, so a 2, 0 or 1 in the live cube comes from a force
        // flag. Backwall wins over leftwall, which wins over floor: the three flags together give
        // 2, the last two give 0.
        cube.wallKind = 5;
        cubes.push_back(cube);
    }
    WriteParents(parents);
    ASSERT_TRUE(WriteCubeListFile("static\\imagelists\\collide.0", cubes));
    CObjectManager& objects = Start(count);

    for (int32_t n = 0; n < count; ++n) {
        CObjectInstance* instance = objects.NewInstance(n);
        EXPECT_EQ(instance->index, n);
        EXPECT_EQ(instance->parent, n);
        EXPECT_EQ(objects.Instance(n), instance);
        EXPECT_EQ(GetObjectSemantic(instance->semantics, kSemValue), 100 + n);
        EXPECT_EQ(instance->animation, -1);
        EXPECT_EQ(instance->imageBlock, -1);
        EXPECT_EQ(instance->externalIndex, -1);
        EXPECT_EQ(instance->sound, nullptr);
        const TLiveCube& cube = m_cubes->Cube(instance->cube);
        EXPECT_EQ(cube.offsetX, n);
        EXPECT_EQ(cube.extent, 30);
        EXPECT_EQ(cube.wallKind, cases[n].wallKind) << n;
        EXPECT_EQ(cube.flags, kCubeInUse | kCubeWalkThrough);
        ASSERT_NE(instance->sortSprite, nullptr);
        EXPECT_EQ(dynamic_cast<CBoxedSortSprite*>(instance->sortSprite) != nullptr, cases[n].boxedSprite) << n;
    }
    EXPECT_EQ(objects.InstanceCount(), count);
    // The manager's end releases its instances with their sprites (the leak
    // checker of the sanitizer build sees any left).
    Stop();
}

TEST_F(ObjectInstancesTest, InstancesStayWhereTheyAreWhileTheListGrows)
{
    WriteParents(DefaultParents(2));
    CObjectManager& objects = Start(2);
    CObjectInstance* first = objects.NewInstance(1);
    first->x = 123;
    std::vector<CObjectInstance*> made;
    // With the first one made above this gives 5001 instances, numbered 0 to 5000. A pointer kept
    // by a caller has to stay good through such growth.
    for (int i = 0; i < 5000; ++i)
        made.push_back(objects.NewInstance(i % 2));
    EXPECT_EQ(first->x, 123);
    EXPECT_EQ(first->index, 0);
    EXPECT_EQ(made.back()->index, 5000);
    EXPECT_TRUE(Boxes().shown.empty());

    // Deleting moves the later ones down; their records stay where they are.
    CObjectInstance* third = made[1];
    // made[0] has index 1 and made[1] index 2; deleting the former renumbers the latter to 1 while
    // its pointer stays good.
    objects.DeleteInstance(made[0]);
    EXPECT_EQ(third->index, 1);
    EXPECT_EQ(objects.Instance(1), third);
    EXPECT_EQ(objects.Instance(objects.InstanceCount() - 1)->index, objects.InstanceCount() - 1);
    EXPECT_EQ(objects.InstanceCount(), 5000);
    objects.ClearInstances();
    EXPECT_EQ(objects.InstanceCount(), 0);
}

TEST_F(ObjectInstancesTest, DeletingReleasesCubePictureAnimationAndSortSprite)
{
    WriteParents(DefaultParents(3));
    CObjectManager& objects = Start(3, 2);
    CObjectInstance* keep = objects.NewInstance(0);
    CObjectInstance* gone = objects.NewInstance(2);
    // The numbers are copied out first, since the instance must not be read once DeleteInstance
    // has released it.
    const int32_t cube = gone->cube;
    // A new instance starts with picture and animation at -1, so the test fills in both itself;
    // deletion has to release whatever these fields name.
    gone->imageBlock = m_images->RequestImage(2, 0);
    gone->animation = m_animations->RequestAnimation(1, 1, 1);
    TIndMemMan* images = m_images->GetCache(0);
    TIndMemMan* animations = m_animations->GetCache(1);
    const int32_t image = gone->imageBlock;
    const int32_t animation = gone->animation;
    ASSERT_EQ(images->Entry(image)->references, 1);
    ASSERT_EQ(animations->Entry(animation)->references, 1);
    ASSERT_TRUE(m_images->GetCache(1)->AnyBlockInUse()) << "the animation's frames are held";

    objects.DeleteInstance(gone);
    EXPECT_EQ(m_cubes->Cube(cube).flags, 0);
    EXPECT_EQ(m_cubes->FirstFree(), cube);
    EXPECT_EQ(images->Entry(image)->references, 0);
    EXPECT_EQ(animations->Entry(animation)->references, 0);
    EXPECT_FALSE(m_images->GetCache(1)->AnyBlockInUse());
    // The sort sprites go with their instances (the sanitizer build's leak
    // checker sees any left).
    EXPECT_EQ(objects.InstanceCount(), 1);
    EXPECT_EQ(objects.Instance(0), keep);

    const int32_t kept = keep->cube;
    objects.ClearInstances();
    EXPECT_EQ(m_cubes->Cube(kept).flags, 0);
}
