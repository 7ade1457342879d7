// The property editor's sample of every meta object: one row per group, a
// row of attachments that wraps at the world's east edge, one row per wall
// type, each row as high as its tallest meta object plus 10.
#include "WallTestSupport.h"

#include "editor/PropertyEditor.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class PropertyGenerateTest : public WallWorldTest {};

TEST_F(PropertyGenerateTest, RowsFollowTheGroupsAndEachObjectMovesOnByItsWidthAndDepth)
{
    LoadRules("startsection metaobjects\n"
              "group a\n"
              "startdef metaobject NATURE one\nobject 3 0 0 0\nenddef metaobject\n"
              "startdef metaobject NATURE two\nobject 3 0 0 0\nobject 3 20 0 0\nenddef metaobject\n"
              "group b\n"
              "startdef metaobject NATURE post\nobject 2 0 0 0\nenddef metaobject\n"
              "endsection metaobjects\n");
    m_world->CenterOn(0, 0);
    ASSERT_LT(OriginX(), kGenerateRowX) << "the rows lie in the loaded window";
    ASSERT_LT(OriginY(), kGenerateStartY);
    const int32_t before = LiveCount();
    CPropertyEditor editor(nullptr);
    editor.GenerateObjects();
    ASSERT_EQ(LiveCount() - before, 4) << "every part of every meta object";

    // The barrels' footprint corners: (500, row a) and after "one" has
    // moved x on by its size x + size z + 10.
    const CMetaObject* one = g_MetaObjectList->GetMetaObject(Meta("one"));
    const CMetaObject* two = g_MetaObjectList->GetMetaObject(Meta("two"));
    const CMetaObject* post = g_MetaObjectList->GetMetaObject(Meta("post"));
    const int32_t rowA = kGenerateStartY + std::max(one->GetSizeY(false) + one->GetSizeZ(false),
                                                    two->GetSizeY(false) + two->GetSizeZ(false)) +
                         kGenerateGap;
    const int32_t rowB = rowA + post->GetSizeY(false) + post->GetSizeZ(false) + kGenerateGap;
    const ImageCube barrel = GetObjectImageCube(kTypeBarrel);
    std::vector<std::pair<int32_t, int32_t>> barrels;
    for (CObjectInstance* instance : LiveOfType(kTypeBarrel))
        barrels.emplace_back(OriginX() + instance->x + barrel.x0, OriginY() + instance->y + barrel.y0);
    std::sort(barrels.begin(), barrels.end());
    const int32_t second = kGenerateRowX + one->GetSizeX(false) + one->GetSizeZ(false) + kGenerateGap;
    EXPECT_EQ(barrels, (std::vector<std::pair<int32_t, int32_t>>{
                           {kGenerateRowX, rowA}, {second, rowA}, {second + 20, rowA}}));
    const ImageCube postCube = GetObjectImageCube(kTypePost);
    const std::vector<CObjectInstance*> posts = LiveOfType(kTypePost);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(OriginX() + posts[0]->x + postCube.x0, kGenerateRowX);
    EXPECT_EQ(OriginY() + posts[0]->y + postCube.y0, rowB);
}

} // namespace
