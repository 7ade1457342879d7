// The editor's rule file "editor\editor.dat" read by the wall rules' readers
// (meta objects and edge rules); then every wall type's elements searched
// and filled by the wall builder, and every meta object measured.
#include "fuzz/FuzzSupport.h"

#include "editor/EdgeRules.h"
#include "editor/EditorData.h"
#include "editor/MetaObject.h"
#include "editor/MetaObjectGroups.h"
#include "editor/WallBuilder.h"

#include <cstdlib>

// Results of the measuring and searching calls are dropped; what counts is that they run through
// and that no invariant check reaches abort.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    FuzzWriteFile("editor\\editor.dat", data, size);
    InstallWallRuleReaders();
    g_MetaObjectList = new CMetaObjectList;
    NatureGroups = new CObjectGroupList;
    NatureLocations = new CObjectGroupList;
    TorchList = new CTorchList;
    LoadEditorData();

    const CMetaObjectList& metas = *g_MetaObjectList;
    for (int32_t m = 0; m < metas.GetCount(); ++m) {
        const CMetaObject& meta = *metas.GetMetaObject(m);
        // An object's stored index has to equal its place in the list, because the extent calls
        // below look it up by that place. A part count equal to kMaxMetaParts still passes.
        if (meta.index != m || meta.GetPartCount() > kMaxMetaParts)
            std::abort();
        meta.GetSizeX(false);
        meta.GetSizeY(false);
        meta.GetSizeZ(false);
        metas.GetExtentX(m);
        metas.GetExtentHeight(m);
        metas.GetExtentDepth(m);
    }
    CEdgeRules& rules = g_EdgeRules;
    CWallBuilder builder;
    for (int32_t t = 0; t < rules.GetCount(); ++t) {
        for (int32_t e = 0; e < rules.GetElementCount(t); ++e) {
            const int32_t meta = rules.GetElementMeta(t, e);
            // The wall type is asked for only when the meta belongs to a wall, and it has to name
            // a type below the count.
            if (rules.IsWallMeta(meta) && rules.WallTypeOfMeta(meta) >= rules.GetCount())
                std::abort();
            rules.FindNextVariant(t, e);
            // Even elements pass true and odd ones false, so a type with two or more elements
            // exercises both values of the flag.
            rules.FindNextMinElement(meta, t, rules.GetElementType(t, e), e % 2 == 0);
        }
        for (int axis = 0; axis < 2; ++axis) {
            builder.FillRandom(t, 640, axis != 0, false);
            if (builder.GetResultCount() > CWallBuilder::kResultLimit)
                std::abort();
            builder.FillWithEnds(t, 300, axis != 0, true, rules.GetElementMeta(t, 0), rules.GetElementMeta(t, 0));
            // The steps depend on each other: Solve runs only after Prepare and BuildTable
            // succeed, and it gets the same length of 300 the table was built for.
            if (builder.Prepare(t, axis != 0, false) && builder.BuildTable(300))
                builder.Solve(300, axis != 0, 32);
        }
    }
    for (int32_t n = 0; n < rules.GetCaseCount(); ++n)
        for (int edge = 0; edge < kEdgeCount; ++edge)
            if (rules.GetCase(n)->meta[edge] >= metas.GetCount())
                std::abort();
    // The table takes the rules with it.
    delete g_MetaObjectList;
    g_MetaObjectList = nullptr;
    // The reference is to the global g_EdgeRules, so it outlives the deleted list. Both counts
    // must be back at zero, or the next input would start with this one's rules.
    if (rules.GetCount() != 0 || rules.GetCaseCount() != 0)
        std::abort();
    delete NatureGroups;
    NatureGroups = nullptr;
    delete NatureLocations;
    NatureLocations = nullptr;
    delete TorchList;
    TorchList = nullptr;
    return 0;
}
