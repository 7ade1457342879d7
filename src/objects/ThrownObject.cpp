/*
 * Flies thrown objects from one map point to another and strikes hostile agents on the way.
 * CThrownObjectList::Add puts a flight in the first free slot, and Launch works out its number of
 * steps and starting velocity. Each Update of the list then advances every flight by one step: it
 * moves the position and the cube, tests for hits and hands a sprite to the sorter. When the steps
 * run out the object is dropped at its target, and the next Update frees the flight. Positions are
 * kept as world floats and converted to map coordinates where needed.
 */
#include "objects/ThrownObject.h"

#include "core/Config.h"
#include "core/Error.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "graphics/ScreenText.h"
#include "graphics/SpriteSorter.h"
#include "objects/ObjectAgentSeams.h"
#include "objects/ObjectManager.h"
#include "world/CubeManager.h"
#include "world/World.h"

#include <cmath>

CThrownObjectList g_ThrownObjects;

namespace {

constexpr float kGroundPerFrame = 20.0f;
constexpr float kFramesPerUnit = 0.05f;
constexpr int32_t kThrowStrike = 20;
constexpr int32_t kSortKey = 780000;
constexpr int32_t kFlightSortFlags = 0x8a;
// The game rate without a configuration.
constexpr int32_t kUnconfiguredGameRate = 24;

CCubeManager* Cubes()
{
    return g_ObjectManager ? g_ObjectManager->Cubes() : nullptr;
}

int32_t OriginX()
{
    return g_World ? g_World->ViewOriginX() : 0;
}

int32_t OriginY()
{
    return g_World ? g_World->ViewOriginY() : 0;
}

// The world point (x, y height, z) as map x, map y and height.
void ToMap(const float* world, int32_t* x, int32_t* y, int32_t* height)
{
    *x = int32_t(world[0]);
    *y = int32_t(world[1]);
    *height = int32_t(world[2]);
    // Converts in place: the three values go in as world coordinates, cut toward zero, and come
    // out as map x, map y and height.
    WorldToMap(*x, *y, *height);
}

} // namespace

// The flight owns its image request and its cube. Negative values mark what was never obtained,
// and the managers are checked because they may already be gone.
CThrownObject::~CThrownObject()
{
    if (picture != -1 && g_ObjectManager && g_ObjectManager->Images())
        g_ObjectManager->Images()->ReleaseImage(picture, 0);
    if (cube >= 0 && Cubes())
        Cubes()->FreeCube(cube);
}

void CThrownObject::Launch(int32_t fromX, int32_t fromY, int32_t fromHeight, int32_t toX, int32_t toY,
                           int32_t toHeight, int32_t objectType, const ObjectSemantics& thrown)
{
    DebugPrint("Throwing from %d,%d,%d to %d,%d,%d", fromX, fromY, fromHeight, toX, toY, toHeight);
    MapToWorldPosition(fromX, fromY, fromHeight, position);
    MapToWorldPosition(toX, toY, toHeight, target);
    // Only the ground distance counts here; the difference in height goes into the vertical speed
    // below.
    const float dx = target[0] - position[0];
    const float dz = target[2] - position[2];
    const float distance = std::sqrt(dx * dx + dz * dz);
    acceleration[0] = 0;
    acceleration[1] = -1;
    acceleration[2] = 0;
    if (distance > 0) {
        velocity[0] = dx * kGroundPerFrame / distance;
        velocity[2] = dz * kGroundPerFrame / distance;
        // One step covers 20 units of ground, so a distance of 200 gives 200 * 0.05 = 10 steps. A
        // distance of 15 gives 0.75, which would be cut to no steps, so it is raised to one.
        float g = distance * kFramesPerUnit;
        if (int32_t(g) == 0)
            g = 1.0f;
        framesLeft = int32_t(g);
        // Gravity takes 1 from the vertical speed at each step, about 0.5 * g * g of height over
        // the flight, and the starting speed makes up for it. A level throw of 10 steps starts at
        // 50 / 10 = 5 upwards.
        velocity[1] = ((target[1] - position[1]) + 0.5f * g * g) / g;
    } else {
        // Straight up or down: no direction to fly in, it lands at once.
        framesLeft = 0;
    }
    type = objectType;
    semantics = thrown;
    if (g_ObjectManager && g_ObjectManager->Images())
        picture = g_ObjectManager->Images()->RequestImage(type, 0);
    if (CCubeManager* cubes = Cubes()) {
        cube = cubes->AddCube(type, 0);
        TLiveCube& placed = cubes->Cube(cube);
        // Cubes are placed relative to the view origin, while the flight itself keeps positions
        // independent of the view.
        placed.x = fromX + placed.offsetX - OriginX();
        placed.y = fromY + placed.offsetY - OriginY();
        placed.z = fromHeight;
        placed.base = int16_t(fromHeight);
    }
    // Update uses this sprite without a check, so Launch must run before the first Update.
    sortSprite = std::make_unique<CSortSprite>();
}

// Takes coordinates relative to the view origin. Party member 0 counts as the thrower; without
// one, or without the seams that judge and deliver a hit, nothing is struck. At most one agent is
// struck per call.
void CThrownObject::StrikeAgents(int32_t oldX, int32_t oldY, int32_t newX, int32_t newY, int32_t height)
{
    const TObjectAgentSeams& seams = g_ObjectAgentSeams;
    const int32_t thrower = seams.partyMember ? seams.partyMember(0) : -1;
    if (thrower < 0 || !seams.isHostile || !seams.hitByAgent)
        return;
    // Agent numbers below zero mean no agent, and the thrower can't be hit by its own throw.
    auto hostile = [&](int32_t agent) { return agent >= 0 && agent != thrower && seams.isHostile(agent, thrower); };
    int32_t hit = -1;
    CCubeManager* cubes = Cubes();
    if (seams.findCollidingAgent && cube >= 0 && cubes) {
        const TLiveCube& placed = cubes->Cube(cube);
        const int32_t agent = seams.findCollidingAgent(cube, placed.x, placed.y, height);
        if (hostile(agent))
            hit = agent;
    }
    // Reached only when the cube test found no hostile agent. It checks the path from the old to
    // the new position for several points of the cube, so an agent passed between two steps can
    // still be found.
    if (hit < 0 && seams.findHostileHit && cube >= 0 && cubes) {
        const TLiveCube& placed = cubes->Cube(cube);
        const int32_t r = placed.width / 2;
        const CParentObject* parent =
            g_ObjectManager && type < g_ObjectManager->ParentCount() ? &g_ObjectManager->Parent(type) : nullptr;
        // The cube's origin, its far x corner, the two corners half its depth
        // away and the type's anchor.
        const int32_t points[5][2] = {{placed.offsetX, placed.offsetY},
                                      {placed.offsetX + placed.length, placed.offsetY},
                                      {placed.offsetX - r / 2, placed.offsetY + r / 2},
                                      {placed.offsetX + placed.length - r / 2, placed.offsetY + r / 2},
                                      {parent ? parent->anchorX : 0, parent ? parent->anchorY : 0}};
        for (const auto& point : points) {
            const int32_t agent = seams.findHostileHit(oldX + point[0], oldY + point[1], newX + point[0],
                                                       newY + point[1], height, thrower);
            if (hostile(agent)) {
                hit = agent;
                break;
            }
        }
    }
    if (hit >= 0)
        seams.hitByAgent(hit, thrower, kThrowStrike, 1);
}

// True tells the list to free the flight. framesLeft above zero means flying, 0 means landing in
// this call and -1 means finished.
bool CThrownObject::Update()
{
    if (picture == -1 || framesLeft == -1)
        return true;
    const TObjectAgentSeams& seams = g_ObjectAgentSeams;
    if (framesLeft == 0) {
        int32_t x = 0;
        int32_t y = 0;
        int32_t height = 0;
        // Lands at the stored target and not at the last flight position, so rounding along the
        // way does not shift the drop.
        ToMap(target, &x, &y, &height);
        seams.dropObject(x, y - height, height, type, semantics.mask, semantics.values);
        // Without a configuration this gives 8 * 24 = 192.
        seams.placeAttractor(x, y, 8 * (g_Config ? g_Config->gameRate : kUnconfiguredGameRate));
        // The flight stays in its slot for now; the next Update sees -1 and returns true.
        framesLeft = -1;
        return false;
    }
    float old[3];
    for (int i = 0; i < 3; ++i) {
        // The speed changes before the move, so a flight launched with a vertical speed of 5 rises
        // by 4 in its first step.
        velocity[i] += acceleration[i];
        old[i] = position[i];
        position[i] += velocity[i];
    }
    int32_t x = 0;
    int32_t y = 0;
    int32_t height = 0;
    ToMap(position, &x, &y, &height);
    int32_t oldX = 0;
    int32_t oldY = 0;
    int32_t oldHeight = 0;
    ToMap(old, &oldX, &oldY, &oldHeight);
    CCubeManager* cubes = Cubes();
    if (cubes && cube >= 0) {
        TLiveCube& placed = cubes->Cube(cube);
        placed.x = x + placed.offsetX - OriginX();
        placed.y = y + placed.offsetY - OriginY();
        placed.z = height;
        placed.base = int16_t(height);
    }
    StrikeAgents(oldX - OriginX(), oldY - OriginY(), x - OriginX(), y - OriginY(), height);

    CSortSprite& sprite = *sortSprite;
    sprite.Init();
    sprite.m_sortFlags = kFlightSortFlags;
    if (g_ObjectManager && g_ObjectManager->Images())
        sprite.m_image = g_ObjectManager->Images()->GetImage(picture, 0);
    sprite.m_x = x - OriginX();
    sprite.m_y = y - OriginY();
    sprite.m_renderValue1 = height;
    sprite.m_cubeIndex = uint32_t(cube);
    // The slot number keeps the ids of flights apart: slot 3 gets 780003.
    sprite.m_cacheId = kSortKey + listIndex;
    // These two corners span the cube's box for sorting. They are built from map coordinates
    // without the view origin, unlike m_x and m_y, and then converted in place to world
    // coordinates.
    if (cubes && cube >= 0) {
        const TLiveCube& placed = cubes->Cube(cube);
        sprite.m_world1[0] = x + placed.offsetX;
        sprite.m_world1[1] = y + placed.offsetY;
        sprite.m_world1[2] = height;
        sprite.m_world2[0] = x + placed.offsetX + placed.length + placed.width / 2;
        sprite.m_world2[1] = y + placed.offsetY - placed.width / 2;
        sprite.m_world2[2] = height + placed.extent;
        MapToWorld(sprite.m_world1[0], sprite.m_world1[1], sprite.m_world1[2]);
        MapToWorld(sprite.m_world2[0], sprite.m_world2[1], sprite.m_world2[2]);
    }
    DebugPrint("Motion - Height = %d Y=%d", height, y);
    // Without an image nothing is drawn, but the flight still moves, strikes and counts down.
    if (g_SpriteSorter && sprite.m_image)
        g_SpriteSorter->Add(&sprite);
    --framesLeft;
    return false;
}

void CThrownObject::DrawDebug() const
{
    CCubeManager* cubes = Cubes();
    if (!cubes || cube < 0)
        return;
    const TLiveCube& placed = cubes->Cube(cube);
    TIsoBox box{};
    box.offsetX = placed.offsetX;
    box.offsetY = placed.offsetY;
    box.width = placed.length;
    box.height = placed.extent;
    box.depth = placed.width;
    int32_t x = 0;
    int32_t y = 0;
    int32_t height = 0;
    ToMap(position, &x, &y, &height);
    // The height is taken off y because a higher object appears further up the screen.
    DrawIsoBox(box, x - OriginX(), y - OriginY() - height, 0x7fff);
    ScreenPrintf(x - OriginX(), y - OriginY() - height, "%6.4f", double(position[1]));
}

CThrownObjectList::~CThrownObjectList() = default;

int32_t CThrownObjectList::Add(int32_t fromX, int32_t fromY, int32_t fromHeight, int32_t toX, int32_t toY,
                               int32_t toHeight, int32_t type, const ObjectSemantics& semantics)
{
    // Reuses the first empty slot, so the list grows only when all slots are taken.
    size_t slot = 0;
    while (slot < m_flights.size() && m_flights[slot])
        ++slot;
    if (slot == m_flights.size())
        m_flights.emplace_back();
    m_flights[slot] = std::make_unique<CThrownObject>();
    // Must be set before the first Update, which derives the sprite's cache id from it.
    m_flights[slot]->listIndex = int32_t(slot);
    m_flights[slot]->Launch(fromX, fromY, fromHeight, toX, toY, toHeight, type, semantics);
    return int32_t(slot);
}

void CThrownObjectList::Update()
{
    for (auto& flight : m_flights)
        if (flight && flight->Update())
            flight.reset();
}

void CThrownObjectList::DrawDebug() const
{
    for (const auto& flight : m_flights)
        if (flight)
            flight->DrawDebug();
}
