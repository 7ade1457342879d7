// The wall tests' world: the real object manager over a small set of types
// with known boxes, the view away from the world's corner, and the editor's
// meta-object table, group lists, torch list and edge rules made fresh.
#pragma once

#include "world/WorldTestSupport.h"

#include "core/ShellState.h"
#include "editor/EdgeRules.h"
#include "editor/EditorData.h"
#include "editor/MetaObject.h"
#include "editor/MetaObjectGroups.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Types: an x-direction wall piece 63 long, a depth-direction one 127 deep,
// a post as wide as half its depth, a barrel, a wall piece of another look,
// a lever that is in use (protected), and an inner wall piece.
enum : int32_t { kTypeWallX, kTypeWallDepth, kTypePost, kTypeBarrel, kTypeWallOther, kTypeLever, kTypeWallInner, kWallTestTypeCount };

inline std::vector<CParentObject> WallTestTypes()
{
    std::vector<CParentObject> types;
    for (int32_t n = 0; n < kWallTestTypeCount; ++n)
        types.push_back(NewParentRecord(n));
    SetObjectSemantic(types[kTypeLever].defaults, kSemLever, 1);
    return types;
}

// MakeCubeRecord (x0, y0, width, depth, height).
inline std::vector<TCubeRecord> WallTestBoxes()
{
    return {MakeCubeRecord(0, 0, 63, 8, 60),  MakeCubeRecord(0, 0, 8, 254, 60), MakeCubeRecord(0, 0, 8, 16, 70),
            MakeCubeRecord(2, 4, 16, 16, 20), MakeCubeRecord(0, 0, 63, 8, 60),  MakeCubeRecord(0, 0, 16, 16, 30),
            MakeCubeRecord(0, 0, 63, 8, 60)};
}

class WallWorldTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        g_EditorFlag = 1;
        StartManagers(WallTestTypes(), WallTestBoxes());
        OpenWorld();
        g_World = m_world.get();
        g_ObjectManager = m_objects.get();
        m_world->CenterOn(1024, 2048);
        g_MetaObjectList = new CMetaObjectList;
        NatureGroups = new CObjectGroupList;
        NatureLocations = new CObjectGroupList;
        TorchList = new CTorchList;
        g_EdgeRules.Reset();
    }
    void TearDown() override
    {
        delete g_MetaObjectList;
        g_MetaObjectList = nullptr;
        delete NatureGroups;
        NatureGroups = nullptr;
        delete NatureLocations;
        NatureLocations = nullptr;
        delete TorchList;
        TorchList = nullptr;
        g_EdgeRules.Reset();
        g_ObjectManager = nullptr;
        g_World = nullptr;
        g_EditorFlag = 0;
        WorldTest::TearDown();
    }

    // Reads the text as "editor\editor.dat" through the editor's loader with
    // the wall rules' readers.
    void LoadRules(const std::string& text)
    {
        ASSERT_TRUE(GameMakeFolder("editor"));
        WriteTextFile("editor/editor.dat", text);
        const TEditorDataReaders saved = EditorDataReaders();
        EditorDataReaders() = TEditorDataReaders();
        InstallWallRuleReaders();
        LoadEditorData();
        EditorDataReaders() = saved;
    }

    int32_t Meta(const char* name) const { return g_MetaObjectList->FindByName(name); }
    int32_t OriginX() const { return m_world->ViewOriginX(); }
    int32_t OriginY() const { return m_world->ViewOriginY(); }
    CObjectInstance* Live(int32_t n) const { return m_objects->Instance(n); }
    int32_t LiveCount() const { return m_objects->InstanceCount(); }

    // The live instances of the type, in the manager's order.
    std::vector<CObjectInstance*> LiveOfType(int32_t type) const
    {
        std::vector<CObjectInstance*> found;
        for (int32_t i = 0; i < LiveCount(); ++i)
            if (Live(i)->parent == type)
                found.push_back(Live(i));
        return found;
    }
};
