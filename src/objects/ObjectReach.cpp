// Whether an agent can use an object from where it stands: the distance
// from the agent to the object's footprint, and the objects in between.
#include "objects/ObjectManager.h"

#include "graphics/DrawCommands.h"
#include "objects/ObjectUseServices.h"
#include "world/CubeManager.h"
#include "world/PathFinder.h"
#include "world/QuickObjectGrid.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct Rect {
    int left, right, top, bottom;
};

// The box of a live cube's footprint: [x - r, x + length] × [y, y + r].
Rect FootprintBox(const TLiveCube& cube)
{
    const int r = cube.width / 2;
    return {cube.x - r, cube.x + cube.length, cube.y, cube.y + r};
}

} // namespace

bool CObjectManager::CanReachObject(int32_t windowX, int32_t windowY, int32_t actor, const CObjectInstance* object,
                                    int32_t reach, bool skipLineTest) const
{
    CObjectUseServices& services = ObjectUseServices();
    int32_t ax = 0, ay = 0, az = 0;
    if (!object || !services.AgentPosition(actor, &ax, &ay, &az))
        return false;
    const bool seen = services.IsPromoted(actor) && services.HasVisualizer(actor);
    return CanReachObjectFrom(ax - windowX, ay - windowY, seen, seen ? services.AgentCube(actor) : -1, object, reach,
                              skipLineTest);
}

bool CObjectManager::CanReachObjectFrom(int32_t ax, int32_t ay, bool seen, int32_t actorCube,
                                        const CObjectInstance* object, int32_t reach, bool skipLineTest) const
{
    if (!object)
        return false;
    const TLiveCube* cube = Cubes() && object->cube >= 0 ? &Cubes()->Cube(object->cube) : nullptr;
    if (!cube)
        return DistanceEstimate(object->x - ax, object->y - ay) <= reach;
    const Rect box = FootprintBox(*cube);
    const int ox = (box.left + box.right) / 2;
    const int oy = (box.top + box.bottom) / 2;
    int x1 = ax, y1 = ay, x2 = ox, y2 = oy;
    int fromX = ax, fromY = ay;
    int toX = ox, toY = oy;
    // Measured to where the line enters the object's footprint and, for an
    // actor with a figure, from where it leaves the actor's own.
    if (ClipLineToRect(x1, y1, x2, y2, box.left, box.right, box.top, box.bottom)) {
        toX = x1;
        toY = y1;
        const bool hasCube = seen && actorCube >= 0 && actorCube < Cubes()->LiveCount();
        if (hasCube) {
            const Rect own = FootprintBox(Cubes()->Cube(actorCube));
            int a1 = ax, b1 = ay, a2 = ox, b2 = oy;
            if (ClipLineToRect(a1, b1, a2, b2, own.left, own.right, own.top, own.bottom)) {
                fromX = a2;
                fromY = b2;
            }
        }
    }
    if (DistanceEstimate(toX - fromX, toY - fromY) > reach)
        return false;
    if (!skipLineTest && seen &&
        g_QuickObjectGrid.LineHitsObject(ax, ay, ox, oy, object->height, 0, object->cube, 0, 0))
        return false;
    return true;
}
