// Items thrown by the player: each flight follows a ballistic arc in world
// coordinates, is drawn while it flies, may strike hostile agents on its
// way, and lands as an object of the world at the target point.
#pragma once

#include "world/ObjectSemantics.h"

#include <cstdint>
#include <memory>
#include <vector>

class CSortSprite;

class CThrownObject {
public:
    CThrownObject() = default;
    ~CThrownObject();
    CThrownObject(const CThrownObject&) = delete;
    CThrownObject& operator=(const CThrownObject&) = delete;

    // From and to are map-plane points (x, y, height).
    void Launch(int32_t fromX, int32_t fromY, int32_t fromHeight, int32_t toX, int32_t toY, int32_t toHeight,
                int32_t type, const ObjectSemantics& semantics);
    // One frame; true when the flight is over.
    bool Update();
    void DrawDebug() const;

    float position[3] = {};
    float velocity[3] = {};
    float acceleration[3] = {};
    float target[3] = {};
    // Frames until the landing; 0 lands on the next update, -1 finished.
    int32_t framesLeft = -1;
    ObjectSemantics semantics{};
    int32_t type = 0;
    int32_t picture = -1;
    int32_t cube = -1;
    std::unique_ptr<CSortSprite> sortSprite;
    int32_t listIndex = 0;

private:
    void StrikeAgents(int32_t oldX, int32_t oldY, int32_t newX, int32_t newY, int32_t height);
};

class CThrownObjectList {
public:
    CThrownObjectList() = default;
    ~CThrownObjectList();
    CThrownObjectList(const CThrownObjectList&) = delete;
    CThrownObjectList& operator=(const CThrownObjectList&) = delete;

    // The flight's slot.
    int32_t Add(int32_t fromX, int32_t fromY, int32_t fromHeight, int32_t toX, int32_t toY, int32_t toHeight,
                int32_t type, const ObjectSemantics& semantics);
    void Update();
    void DrawDebug() const;

    int32_t Count() const { return int32_t(m_flights.size()); }
    CThrownObject* Flight(int32_t n) const { return m_flights[size_t(n)].get(); }

private:
    std::vector<std::unique_ptr<CThrownObject>> m_flights;
};

extern CThrownObjectList g_ThrownObjects;
