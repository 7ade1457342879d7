// Editor module 19: marks objects as the property of an NPC of the editor's
// NPC list (semantic 26 holds the NPC's index). The owner is chosen from a
// list; a click sets (Ctrl: clears) the owner of the object under the
// pointer, and Shift-drawn rectangles set or clear it for every object
// under them.
#pragma once

#include "editor/EditorModule.h"

#include <cstdint>
#include <memory>
#include <vector>

class CLookupWindow;

enum EOwnerEditorCommand : int32_t {
    kOwnerCommandSelect = 19001,
    kOwnerCommandSet = 19002,
    kOwnerCommandClear = 19003,
};

constexpr int32_t kOwnerModuleCommand = 4019;

// Whether segment (a, b)-(c, d) crosses (e, f)-(g, h) at a point inside
// both; touching at an end or running along each other is no crossing.
bool SegmentsCross(double a, double b, double c, double d, double e, double f, double g, double h);

// A rectangle drawn on the map from a start to an end corner (world
// units). Dragged towards lower right or upper left it is upright; towards
// upper right or lower left it is a parallelogram along the map's diagonal
// (its box height below 1).
class CSelectionRect {
public:
    void SetStart(int32_t x, int32_t y);
    void SetEnd(int32_t x, int32_t y);
    void Normalize();
    // False without a box.
    bool GetBox(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const;
    // -1 until both corners are set.
    int32_t GetDiagonal() const;
    void Draw(int32_t originX, int32_t originY, int32_t colour) const;
    // Whether an object footprint with its left corner at (px, py), w along
    // x and d along the diagonal, meets the box.
    bool HitsFootprint(int32_t px, int32_t py, int32_t w, int32_t d) const;

    int32_t startX = -1;
    int32_t startY = -1;
    int32_t endX = -1;
    int32_t endY = -1;
    int32_t boxX = -1;
    int32_t boxY = 0;
    int32_t boxWidth = 0;
    int32_t boxHeight = 0;
};

class COwnerEditor : public CEditorModule {
public:
    explicit COwnerEditor(CEditorMapView* view);
    ~COwnerEditor() override;

    int OnCommand(int32_t id) override;
    void OnFrame() override;
    bool OnKey(const EditorKeyRecord& key) override;
    void OnMouse(const EditorMouseRecord& mouse) override;

    static void OnLookupEvent(void* module, int32_t value, CLookupWindow* window);
    void CloseLookup();
    void ClearRects();
    // Sets (or clears) semantic 26 of every live object under a rectangle.
    void ApplyOwner(bool set);
    void SetOwner(int32_t owner);

    int32_t Owner() const { return m_owner; }
    const CSelectionRect* CurrentRect() const { return m_current.get(); }
    const std::vector<std::unique_ptr<CSelectionRect>>& Rects() const { return m_rects; }
    CLookupWindow* Lookup() const { return m_lookup; }

private:
    int32_t m_owner = -1;
    std::unique_ptr<CSelectionRect> m_current;
    std::vector<std::unique_ptr<CSelectionRect>> m_rects;
    CLookupWindow* m_lookup = nullptr;
};

CEditorModule* MakeOwnerEditor(CEditorMapView* view);

// The owner the owner editor chose last (-1 none): the mark the world's
// property-field update gives the objects of the story's region 0.
int32_t MarkedOwner();
// The map-update hook that asks for it.
void InstallOwnerEditorHooks();
