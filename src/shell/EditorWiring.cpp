/*
 * Fills the hooks of the world passes and the shroud preview with functions that reach the
 * editor's messages, the dungeon regions and the current map.
 */
#include "shell/EditorWiring.h"

#include "editor/EditorServices.h"
#include "graphics/ShroudPreview.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"
#include "world/WorldPass.h"

namespace {

// The text is shown as it is, never as a format.
void ShowWorldPassMessage(const char* text)
{
    ShowEditorMessage("%s", text ? text : "");
}

const TDungeonRegion* DungeonRegionsForPreview(int32_t* count)
{
    const CRegionSet* set = g_RegionSets[kRegionDungeon];
    *count = set ? set->Count() : 0;
    // An empty set answers like a missing one, null with a count of 0.
    return set && set->Count() > 0 ? set->Records() : nullptr;
}

int32_t CurrentMapForPreview()
{
    return g_MapManager.GetCurrentMap();
}

} // namespace

void InstallEditorWiring()
{
    g_WorldPassHooks.showEditorMessage = ShowWorldPassMessage;
    g_ShroudPreviewWorld.dungeonRegions = DungeonRegionsForPreview;
    g_ShroudPreviewWorld.currentMap = CurrentMapForPreview;
}
