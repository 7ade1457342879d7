// The editor's preview of the dungeon shroud: the lower world's rows of the
// shroud grid shrouded and marked over the cells' saved copies, with the
// cells inside the dungeon regions of the current map cleared again.
// Taking the preview back restores every marked cell.
#pragma once

#include "core/Hook.h"
#include "graphics/ShroudMap.h"

#include <cstdint>

struct TShroudPreviewWorld {
    static constexpr char kHookTable[] = "shroud preview";
    // The dungeon region set's entries and their count; null without a set.
    KEL_HOOK(dungeonRegions, const TDungeonRegion*(int32_t* count));
    KEL_HOOK(currentMap, int32_t());
};
extern TShroudPreviewWorld g_ShroudPreviewWorld;

class CShroudPreview {
public:
    // Takes a shown preview back, then shrouds and marks the previewed rows.
    void Show();
    // Restores the marked cells; nothing when no preview is shown.
    void ClearMarks();
    // Shows the preview and clears the cells inside the dungeon regions of
    // the current map: only `entry` when one is given (an entry that is not
    // the dungeon set's clears nothing), else all of them.
    void Apply(const TDungeonRegion* entry);
    bool IsShown() const { return m_shown; }

private:
    bool m_shown = false;
};

extern CShroudPreview g_ShroudPreview;
