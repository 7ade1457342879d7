// The meta-object integrity check on a small meta table: an object is
// suspect when a meta object with a part of its type does not stand
// complete around it.
#include "WallTestSupport.h"

#include "editor/MetaIntegrityCheck.h"
#include "editor/MetaObject.h"

#include <gtest/gtest.h>

namespace {

// "post": one post. "gate": a wall piece and, 64 to the right, a wall
// piece of the other look. "fence": one wall piece of the other look.
const char kIntegrityRules[] = "startsection metaobjects\n"
                               "startdef metaobject NATURE post\n"
                               "object 2 0 0 0\n"
                               "enddef metaobject\n"
                               "startdef metaobject NATURE gate\n"
                               "object 0 0 0 0\n"
                               "object 4 64 0 0\n"
                               "enddef metaobject\n"
                               "startdef metaobject NATURE fence\n"
                               "object 4 0 0 0\n"
                               "enddef metaobject\n"
                               "endsection metaobjects\n";

class MetaIntegrityCheckTest : public WallWorldTest {
protected:
    void SetUp() override
    {
        WallWorldTest::SetUp();
        LoadRules(kIntegrityRules);
        m_x = OriginX() + 640;
        m_y = OriginY() + 700;
    }

    // The external index of the live object the call made.
    int32_t Placed(int32_t index) const
    {
        EXPECT_GE(index, 0);
        return index >= 0 ? Live(index)->externalIndex : -1;
    }

    int32_t m_x = 0;
    int32_t m_y = 0;
};

TEST_F(MetaIntegrityCheckTest, AnObjectIsSuspectOnlyWhereAMetaObjectOfItsTypeStandsIncomplete)
{
    CMetaIntegrityCheck check;
    struct Case {
        const char* what;
        int32_t external;
        bool suspect;
        size_t candidatesLeft;
    };
    // A lone post: its one-part meta object stands whole.
    const int32_t post = Placed(CMetaObjectList::PlaceObject(m_x, m_y, 0, kTypePost, false));
    // A whole gate, 300 units away.
    ASSERT_GE(g_MetaObjectList->PlaceMetaObject(m_x + 300, m_y, 0, Meta("gate"), true, false), 0);
    int32_t gateWall = -1;
    for (CObjectInstance* instance : LiveOfType(kTypeWallX))
        gateWall = instance->externalIndex;
    // A wall piece alone, far from the gate: its gate is incomplete.
    const int32_t loneWall = Placed(CMetaObjectList::PlaceObject(m_x, m_y + 400, 0, kTypeWallX, false));
    // A wall piece of the other look alone: the fence stands, the gate not.
    const int32_t loneOther = Placed(CMetaObjectList::PlaceObject(m_x + 600, m_y + 400, 0, kTypeWallOther, false));
    const Case cases[] = {
        {"a lone post", post, false, 0},
        {"a whole gate's wall", gateWall, false, 0},
        {"a wall piece without the rest of its gate", loneWall, true, 1},
        {"a piece in a fence that stands and a gate that does not", loneOther, true, 1},
        {"no record", 100000, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check.CheckObject(c.external), c.suspect) << c.what;

        EXPECT_EQ(check.Candidates().size(), c.candidatesLeft) << c.what;
        if (c.candidatesLeft == 1) {
            EXPECT_EQ(check.Candidates()[0]->GetName(), std::string("gate")) << c.what;
            EXPECT_FALSE(check.Records().empty()) << c.what << ": its own record at least";
        }
    }
}

TEST_F(MetaIntegrityCheckTest, CompletenessWantsEveryPartAtItsOffsetHeightAndType)
{
    CMetaIntegrityCheck check;
    const CMetaObject& gate = *g_MetaObjectList->GetMetaObject(Meta("gate"));
    const int32_t wall = Placed(CMetaObjectList::PlaceObject(m_x, m_y, 0, kTypeWallX, false));
    // The other piece one unit too far right, then one at its place but
    // raised, then the right one.
    CMetaObjectList::PlaceObject(m_x + 65, m_y, 0, kTypeWallOther, false);
    EXPECT_TRUE(check.CheckObject(wall)) << "displaced";
    CMetaObjectList::PlaceObject(m_x + 64, m_y, 8, kTypeWallOther, false);
    EXPECT_TRUE(check.CheckObject(wall)) << "raised";
    CMetaObjectList::PlaceObject(m_x + 64, m_y, 0, kTypeWallOther, false);
    EXPECT_FALSE(check.CheckObject(wall)) << "whole";
    // Asked for another type than the parts have, nothing is complete.
    EXPECT_FALSE(check.IsCompleteAt(gate, m_x, m_y, 0, kTypeBarrel));
}

} // namespace
