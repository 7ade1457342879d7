/*
 * Runs the world's steps of one frame in a fixed order: the hero's cover is settled first, then
 * floor and objects are drawn, and the roofs update last.
 */
#include "world/WorldViewFrame.h"

#include "graphics/SpriteSorter.h"
#include "world/RoofManager.h"
#include "world/World.h"

void DrawWorldView(const TWorldViewFrame& frame, int32_t scrollX, int32_t scrollY, int32_t heroX, int32_t heroY)
{
    if (!frame.world || !frame.sorter || !frame.floor)
        return;
    CWorld& world = *frame.world;
    // Floor and objects take the scroll relative to the view origin; sorter and roofs take it
    // unshifted.
    const int32_t sx = scrollX - world.ViewOriginX();
    const int32_t sy = scrollY - world.ViewOriginY();
    if (frame.roofs)
        frame.roofs->CheckPlayerUnderRoof(world.IsPointCovered(heroX, heroY));
    frame.sorter->m_scrollX = scrollX;
    frame.sorter->m_scrollY = scrollY;
    world.DrawFloor(sx, sy, *frame.floor);
    world.BuildVisibleObjects(sx, sy, *frame.sorter, frame.roofs, frame.effects);
    if (frame.roofs)
        frame.roofs->Update(scrollX, scrollY);
}
