/*
 * Copies a window of the tiled automap background into a 16-bit pixel buffer and draws it as a
 * sprite with agent markers on top. The view's Draw drives the rest: it works out the window's top
 * left corner, has Refresh refill the buffer when needed, then places the markers against that
 * same corner. SetSize has to run first, since without a sprite Draw returns at once. The plate
 * builds the control that holds the view and offers it to the GUI form. The free functions at the
 * end find, toggle and re-open the one plate by its name.
 */
#include "menus/Minimap.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/AlignmentManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "gui/BMLookPictures.h"
#include "gui/BmgLayout.h"
#include "menus/AutomapView.h"
#include "plates/InventoryPlate.h"
#include "plates/PlateManager.h"
#include "rules/PartyManager.h"
#include "rules/Statistics.h"
#include "world/RegionSet.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kMinimapMarkerList = 8;
// Indexed by the result of MinimapMarkerOf, so the order must stay: the party's first member,
// hostile, other.
constexpr int32_t kMinimapMarkerImages[3] = {411, 412, 413};
constexpr int32_t kMinimapLevel = 2;
constexpr int32_t kMinimapLayer = 1;
constexpr int32_t kMinimapPersistKey1 = 14;
constexpr int32_t kMinimapPersistKey2 = 1;
constexpr int32_t kMinimapObject = 0;
// World units per minimap pixel.
constexpr int32_t kMinimapScale = 16;
// The view's first tile row up to which the lower half stays hidden.
constexpr int32_t kMinimapUpperRows = 29;
constexpr int32_t kMinimapHalfRow = 32;

// Estimates the length of (dx, dy) without a square root, from the longer side plus fractions of
// both sides. For 300 by 400 it gives 400 + 12 + 3 + 75 + 37 + 4 + 2 = 533, where the exact length
// is 500, so the sight limit cuts in a little early.
uint32_t MinimapDistance(int32_t dx, int32_t dy)
{
    uint32_t a = uint32_t(dx < 0 ? -dx : dx);
    uint32_t b = uint32_t(dy < 0 ? -dy : dy);
    if (a < b)
        std::swap(a, b);
    return a + a / 32 + a / 128 + b / 4 + b / 8 + b / 64 + b / 128;
}

// The story region an agent stands in (the first of its list), -1 none.
int32_t MinimapRegionOf(const CAgent& agent)
{
    return agent.m_regions.empty() ? -1 : agent.m_regions.front();
}

const TSprite* MarkerSprite(int32_t handle)
{
    int32_t dx = 0, dy = 0;
    return LookPictureSprite(kLookImage, handle, 0, kMinimapMarkerList, &dx, &dy);
}

} // namespace

// ---- CMinimapView

CMinimapView::~CMinimapView()
{
    FreePicture();
    for (int32_t& marker : m_markers) {
        if (marker != -1)
            ReleaseLookPicture(kLookImage, marker, kMinimapMarkerList);
        marker = -1;
    }
}

// The sprite goes before the pixels it was made from. SetSize also calls this, so it must cope
// with a view that has no sprite yet.
void CMinimapView::FreePicture()
{
    if (m_sprite) {
        ReleaseSpriteTexture(m_sprite, 1);
        FreeSprite(&m_sprite);
    }
    m_pixels.clear();
}

// The origin of -1 can't match the clamped, non-negative one that Draw computes, so the next Draw
// refreshes even if the member hasn't moved. When the open fails, Refresh paints plain grey.
void CMinimapView::OpenMap(int32_t map)
{
    if (m_background.Open(map, kMinimapLevel, true))
        m_background.SetView(m_width, m_height, 0, 0);
    m_left = m_top = -1;
}

void CMinimapView::SetSize(int32_t width, int32_t height)
{
    // The size must be settled before OpenMap, which passes it to the background. The plate asks
    // for 200 and gets 192.
    m_width = std::clamp(width, 1, kMinimapMaxSide);
    m_height = std::clamp(height, 1, kMinimapMaxSide);
    OpenMap(std::max(CurrentMap(), 0));
    FreePicture();
    m_pixels.assign(size_t(m_width) * size_t(m_height), kMinimapGrey);
    m_sprite = MakeRectShapeSprite(m_pixels.data(), m_width, m_height, 0);
    int32_t w = 0, h = 0;
    // Marker pictures are requested once and kept across later size changes; a handle still at -1
    // is tried again.
    for (int n = 0; n < 3; ++n)
        if (m_markers[n] == -1)
            m_markers[n] = RequestLookPicture(kLookImage, kMinimapMarkerImages[n], kMinimapMarkerList, &w, &h);
}

void CMinimapView::Refresh()
{
    ++m_refreshCount;
    if (m_pixels.empty())
        return;
    if (!m_background.IsOpen()) {
        std::fill(m_pixels.begin(), m_pixels.end(), kMinimapGrey);
        ReleaseSpriteTexture(m_sprite, 0);
        return;
    }
    m_background.Update(m_left, m_top);
    m_background.RefreshShroud();
    ReleaseSpriteTexture(m_sprite, 0);
    // With the view's first tile row at 29 or less, rows from 32 on are painted as unknown; from
    // first row 30 they are shown.
    const bool hideLower = m_top / kAutomapTileSide <= kMinimapUpperRows;
    for (int32_t j = 0; j < m_height; ++j) {
        const int32_t py = m_top + j;
        const int32_t row = py / kAutomapTileSide;
        uint16_t* line = m_pixels.data() + size_t(j) * size_t(m_width);
        if (hideLower && row >= kMinimapHalfRow) {
            std::fill(line, line + m_width, kMinimapUnknown);
            continue;
        }
        // Each pass copies up to the next tile edge or the end of the line. If px lies 10 pixels
        // before an edge, the first run is 10 long and the next starts at column 0 of the
        // following tile. The remainders need a non-negative origin, which Draw ensures.
        for (int32_t i = 0; i < m_width;) {
            const int32_t px = m_left + i;
            const int32_t column = px / kAutomapTileSide;
            const int32_t run = std::min(m_width - i, kAutomapTileSide - px % kAutomapTileSide);
            if (const uint16_t* tile = m_background.TileAt(column, row))
                std::memcpy(line + i, tile + (py % kAutomapTileSide) * kAutomapTileSide + px % kAutomapTileSide,
                            size_t(run) * 2);
            else
                std::fill(line + i, line + i + run, kMinimapUnknown);
            i += run;
        }
    }
}

void CMinimapView::Draw(VorskedRenderer* renderer, int32_t x, int32_t y, int* depth)
{
    if (!m_sprite || !renderer)
        return;
    // Centres on the current party member, or on the automap's view position when there is none. A
    // member at TrueX 3200 is at picture column 200, so a view 192 wide starts at 104.
    const CAgent* member = g_AgentManager ? g_AgentManager->GetAgent(CurrentPartyMember()) : nullptr;
    int32_t left = 0, top = 0;
    if (member) {
        left = member->TrueX() / kMinimapScale - m_width / 2;
        top = (member->TrueY() - member->Height) / kMinimapScale - m_height / 2;
    } else {
        int32_t viewX = 0, viewY = 0;
        g_AutomapHooks.viewPosition(&viewX, &viewY);
        left = viewX / kMinimapScale - m_width / 2;
        top = viewY / kMinimapScale - m_height / 2;
    }
    // Clamped before the comparison, so a member standing at an edge stops
    // refreshing like one standing anywhere else.
    left = std::max(left, 0);
    top = std::max(top, 0);
    // Keeps the window inside the picture: 2048 wide with a view of 192 allows a left of at most
    // 1856. The outer max covers a picture smaller than the view.
    if (m_background.ScaleX() > 0)
        left = std::max(0, std::min(left, m_background.ScaleX() - m_width));
    if (m_background.ScaleY() > 0)
        top = std::max(0, std::min(top, m_background.ScaleY() - m_height));
    const bool same = left == m_left && top == m_top;
    // A moved view refreshes and sets the countdown to 8; the next eight draws at the same place
    // refresh again and count down to 0. After that the picture is kept until the origin changes
    // or a map is opened.
    if (!same || m_countdown >= 1) {
        m_countdown = same ? m_countdown - 1 : kMinimapRefreshes;
        m_left = left;
        m_top = top;
        Refresh();
    }
    renderer->DrawSprite(m_sprite, x, y, (*depth)--, 0, 0, 0, 0);
    DrawMarkers(renderer, x, y, depth);
    --*depth;
}

void CMinimapView::DrawMarkers(VorskedRenderer* renderer, int32_t x, int32_t y, int* depth)
{
    const TSprite* markers[3];
    // All three pictures must be available, otherwise no marker is drawn.
    for (int n = 0; n < 3; ++n)
        if (m_markers[n] == -1 || !(markers[n] = MarkerSprite(m_markers[n])))
            return;
    // Sight, region and hostility are the party's first member's.
    const CAgent* first = g_AgentManager && g_PartyManager && g_PartyManager->MemberCount() > 0
                              ? g_AgentManager->GetAgent(g_PartyManager->GetMemberAgent(0))
                              : nullptr;
    if (!first)
        return;
    for (int32_t index : g_AgentManager->SlotList()) {
        const CAgent* agent = g_AgentManager->GetAgent(index);
        const int32_t marker = agent ? MinimapMarkerOf(*agent, *first) : -1;
        if (marker < 0)
            continue;
        // Same conversion as in Draw, less three pixels to shift the marker up and left. The
        // member at TrueX 3200 with a left of 104 gets 93. Markers whose corner falls on or
        // outside the view's edge are skipped.
        const int32_t mx = agent->TrueX() / kMinimapScale - m_left - 3;
        const int32_t my = (agent->TrueY() - agent->Height) / kMinimapScale - m_top - 3;
        if (mx <= 0 || mx >= m_width || my <= 0 || my >= m_height)
            continue;
        renderer->DrawSprite(markers[marker], x + mx, y + my, (*depth)--, 0, 0, 0, 0);
    }
}

// The order of the tests matters: the first member gets its marker before sight and region are
// looked at, so it shows even with a sight of 0.
int32_t MinimapMarkerOf(const CAgent& agent, const CAgent& first)
{
    if ((agent.StateFlags & (SF_Dead | SF_Remains)) || (agent.ExtraFlags & XF_Invisible))
        return -1;
    const auto* npc = dynamic_cast<const CNpc*>(&agent);
    if (!npc || !npc->m_visualizer)
        return -1;
    if (&agent == &first)
        return 0;
    // The larger of the current and base sight counts, so a lowered sight doesn't shrink the
    // range. Without statistics it is 0, which rules out everyone else.
    const int32_t sight =
        first.m_statistics ? std::max(first.m_statistics->Sight, first.m_statistics->BaseSight) : 0;
    // One point of sight is 32 world units. Sight 14 reaches 448: an agent 431 away along one axis
    // measures 447 and passes, one at 432 measures 448 and is dropped.
    if (MinimapDistance(agent.TrueX() - first.TrueX(), agent.TrueY() - first.TrueY()) >=
        uint32_t(32 * std::max(sight, 0)))
        return -1;
    // A first member outside every story region sets no region limit. If it stands in one but the
    // region set is missing, no other agent is marked.
    const int32_t region = MinimapRegionOf(first);
    const CRegionSet* regions = g_RegionSets[kRegionStory];
    if (region != -1 && !(regions && regions->Contains(region, agent.TrueX(), agent.TrueY(), agent.CurrentMap)))
        return -1;
    return AlignmentsHostile(agent.m_alignment, first.m_alignment) ? 1 : 2;
}

// ---- CMinimapControl

CMinimapControl::CMinimapControl()
{
    m_width = kMinimapPlateSide;
    m_height = kMinimapPlateSide;
}

CMinimapControl::~CMinimapControl() = default;

void CMinimapControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int, int)
{
    m_view.Draw(renderer, x, y, depth);
}

// ---- CMinimapPlate

CMinimapPlate::CMinimapPlate()
{
    m_width = kMinimapPlateSide;
    m_height = kMinimapPlateSide;
    SetName(kMinimapPlateName);
    auto* control = new CMinimapControl;
    control->SetName("minimap");
    control->View().SetSize(kMinimapPlateSide, kMinimapPlateSide);
    // The control must be registered while the form loads, so that the form can pick it up by
    // object number. The entry is cleared straight afterwards, leaving no pointer behind to a
    // control that may be deleted below.
    if (g_BMGui)
        g_BMGui->RegisterObject(kMinimapObject, control);
    CBMControl* form = LoadBmgObject("automap.bmg", "Minimap", 0);
    if (g_BMGui)
        g_BMGui->RegisterObject(kMinimapObject, nullptr);
    SetForm(form);
    // The form's custom control took it when the form shows it.
    if (form && form->MatchName("minimap") == control)
        m_control = control;
    else
        delete control;
}

// The whole 200 by 200 square counts as a hit, from 0 to 199 on both axes, whatever the form shows
// there.
int CMinimapPlate::HitTest(int x, int y)
{
    return x >= 0 && x < kMinimapPlateSide && y >= 0 && y < kMinimapPlateSide;
}

CMinimapPlate* FindMinimapPlate()
{
    return g_PlateManager ? dynamic_cast<CMinimapPlate*>(g_PlateManager->FindPlate(kMinimapPlateName, nullptr))
                          : nullptr;
}

void ToggleMinimapPlate()
{
    if (!g_PlateManager)
        return;
    if (CPlate* shown = g_PlateManager->FindPlate(kMinimapPlateName, nullptr)) {
        shown->Close();
        return;
    }
    auto* plate = new CMinimapPlate;
    // The position passed in leaves 32 pixels free at the right, as the plate is 200 wide: on a
    // screen 1024 wide it is 792.
    AddPlateWhereRemembered(plate, kMinimapLayer, kMinimapPersistKey1, kMinimapPersistKey2, g_ScreenWidth - 232, 32);
}

// Does nothing while the plate is closed, because a new plate opens the current map itself in
// SetSize. The picture is redrawn by the next Draw, not here.
void RefreshMinimap(int32_t map)
{
    CMinimapPlate* plate = FindMinimapPlate();
    if (plate && plate->Control())
        plate->Control()->View().OpenMap(map);
}
