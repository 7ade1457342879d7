// The automap: a full-screen map of the explored world with its open flag.
// The frames and the window procedure call these operations; the map's
// drawing and paging come with the maps.
#pragma once

#include <cstdint>

class VorskedSurface;

class CAutomapView {
public:
    // The map's size in pixels and the screen it covers.
    CAutomapView(int32_t mapWidth, int32_t mapHeight, int32_t screenWidth, int32_t screenHeight);
    virtual ~CAutomapView() = default;
    CAutomapView(const CAutomapView&) = delete;
    CAutomapView& operator=(const CAutomapView&) = delete;

    virtual void Draw(VorskedSurface*) {}
    virtual void Update() {}
    // Button 0 left, 1 right.
    virtual void MouseDown(int, int, int) {}
    virtual void MouseUp(int, int, int) {}
    virtual void MouseMove(int, int) {}
    // Each true when the map took the key or character.
    virtual bool KeyDown(int, int) { return false; }
    virtual bool Char(int) { return false; }
    virtual bool KeyUp(int, int) { return false; }

    bool IsOpen() const { return m_open != 0; }
    void Open() { m_open = 1; }
    void Close() { m_open = 0; }

    int32_t m_mapWidth;
    int32_t m_mapHeight;
    int32_t m_screenWidth;
    int32_t m_screenHeight;

private:
    int32_t m_open = 0;
};

extern CAutomapView* g_AutomapView;
