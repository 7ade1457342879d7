// The view part of the player controller: the world point at the screen's
// top-left corner, the tile window kept around it, edge scrolling, and the
// world drawn every game frame. The rest of the controller (leader, party,
// orders) comes with the agents.
#pragma once

#include <cstdint>
#include <memory>

class CFloorRenderer;

class CPlayerView {
public:
    CPlayerView();
    ~CPlayerView();
    CPlayerView(const CPlayerView&) = delete;
    CPlayerView& operator=(const CPlayerView&) = delete;

    // Places the view (clamped to the world); a view outside the loaded tile
    // window recentres the window on it. The same pair twice does nothing.
    void SetView(int32_t x, int32_t y);
    // The view moves by a step that grows while the cursor stays in a
    // screen edge zone; false (the steps reset) when it is in none.
    bool EdgeScroll(int32_t cursorX, int32_t cursorY);
    // The frame's world: the cover test of the roofs, the floor, the visible
    // objects and the roofs, then the plates.
    void ShowPlayerView();
    // The input step's part of the view: edge scrolling while SHIFT is held
    // or caps lock is on.
    void ProcessWorldInput();

    int32_t ViewX() const { return m_viewX; }
    int32_t ViewY() const { return m_viewY; }
    bool ViewPlaced() const { return m_viewPlaced; }

    int32_t m_scrollZoneX = 32;
    int32_t m_scrollZoneY = 32;
    int32_t m_scrollSpeedX = 0;
    int32_t m_scrollSpeedY = 0;
    int32_t m_scrollFactor = 8;
    int32_t m_scrollMaximum = 32;
    // With draw plates set the view also draws the plates.
    bool m_drawPlates = true;

private:
    int32_t m_viewX = 0;
    int32_t m_viewY = 0;
    bool m_viewPlaced = false;
    int32_t m_lastViewX = -1;
    int32_t m_lastViewY = -1;
    // The floor goes through the render library.
    std::unique_ptr<CFloorRenderer> m_floor;
};

extern CPlayerView* g_PlayerView;

// The game frame's world steps: the world view ("Player view"), the sprite
// sort ("Sort sprites") and edge scrolling before the input is cleared
// ("World input").
void InstallPlayerViewSteps();
