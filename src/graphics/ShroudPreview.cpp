#include "graphics/ShroudPreview.h"

TShroudPreviewWorld g_ShroudPreviewWorld;
CShroudPreview g_ShroudPreview;

void CShroudPreview::Show()
{
    // Marking restores the earlier marks first, so a shown preview is taken
    // back before the rows are shrouded again.
    g_ShroudMap.MarkRegions(nullptr, 0, g_ShroudPreviewWorld.currentMap(), nullptr);
    m_shown = true;
}

void CShroudPreview::ClearMarks()
{
    if (!m_shown)
        return;
    g_ShroudMap.ClearMarks();
    m_shown = false;
}

void CShroudPreview::Apply(const TDungeonRegion* entry)
{
    int32_t count = 0;
    const TDungeonRegion* regions = g_ShroudPreviewWorld.dungeonRegions(&count);
    const bool ofTheSet = entry && regions && entry >= regions && entry < regions + count;
    // An entry without an outline would otherwise stand for every region.
    if (!regions || count <= 0 || (entry && (!ofTheSet || !entry->polygon))) {
        Show();
        return;
    }
    g_ShroudMap.MarkRegions(regions, count, g_ShroudPreviewWorld.currentMap(), entry ? entry->polygon : nullptr);
    m_shown = true;
}
