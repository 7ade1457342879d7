// The minimap: a small movable plate that shows the explored map around the
// current party member at the 2048 level of the automap background (world
// units / 16), with markers for the member, hostile agents and other agents
// in sight. The HUD's button toggles it; a map change re-opens its picture.
#pragma once

#include "gui/BMControl.h"
#include "menus/TiledBitmap.h"
#include "plates/FormPlate.h"

#include <cstdint>
#include <vector>

class CAgent;
struct TSprite;

constexpr const char* kMinimapPlateName = "MinimapPlate";
constexpr int32_t kMinimapPlateSide = 200;
constexpr int32_t kMinimapMaxSide = 192;
constexpr int32_t kMinimapRefreshes = 8;
constexpr uint16_t kMinimapGrey = 0x5555;
constexpr uint16_t kMinimapUnknown = 1;

class CMinimapView {
public:
    CMinimapView() = default;
    ~CMinimapView();
    CMinimapView(const CMinimapView&) = delete;
    CMinimapView& operator=(const CMinimapView&) = delete;

    // Clamps to 192 each, opens the current map's background and makes the
    // picture.
    void SetSize(int32_t width, int32_t height);
    // Re-opens the background for the map and forces a refresh.
    void OpenMap(int32_t map);
    // Each drawn image takes the counter's value and lowers it.
    void Draw(VorskedRenderer* renderer, int32_t x, int32_t y, int* depth);
    void Refresh();

    int32_t Left() const { return m_left; }
    int32_t Top() const { return m_top; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t Countdown() const { return m_countdown; }
    int32_t RefreshCount() const { return m_refreshCount; }
    const std::vector<uint16_t>& Picture() const { return m_pixels; }
    CTiledBitmap& Background() { return m_background; }

private:
    void FreePicture();
    void DrawMarkers(VorskedRenderer* renderer, int32_t x, int32_t y, int* depth);

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_left = -1;
    int32_t m_top = -1;
    int32_t m_countdown = 0;
    int32_t m_refreshCount = 0;
    CTiledBitmap m_background;
    std::vector<uint16_t> m_pixels;
    TSprite* m_sprite = nullptr;
    int32_t m_markers[3] = {-1, -1, -1};
};

// The GUI control (object 0 of the form "Minimap") that draws the view.
class CMinimapControl : public CBMControl {
public:
    CMinimapControl();
    ~CMinimapControl() override;

    int MouseDown(int, int, int) override { return -1; }
    int MouseUp(int, int, int) override { return -1; }
    int MouseMove(int, int) override { return -1; }
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface*, int, int, int) override {}
    int Refresh() override { return 1; }
    int HitTest(int, int) override { return 0; }

    CMinimapView& View() { return m_view; }

private:
    CMinimapView m_view;
};

class CMinimapPlate : public CFormPlate {
public:
    CMinimapPlate();
    int HitTest(int x, int y) override;

    // Null when the form did not take the control.
    CMinimapControl* Control() const { return m_control; }

private:
    CMinimapControl* m_control = nullptr;
};

// An agent's marker measured against the party's first member: 0 that
// member, 1 hostile to it, 2 any other; -1 none (hidden, without a visual,
// out of the member's sight, or outside the story region it stands in).
int32_t MinimapMarkerOf(const CAgent& agent, const CAgent& first);

// The HUD's minimap button and the minimap key (game event 15): closes the
// plate when it is shown, else shows it.
void ToggleMinimapPlate();
constexpr int kMinimapEvent = 15;
// The map manager's word after the map area changed.
void RefreshMinimap(int32_t map);
// The shown plate, or null.
CMinimapPlate* FindMinimapPlate();
