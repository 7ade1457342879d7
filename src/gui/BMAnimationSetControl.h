// A push button whose every look is a weighted set of images or animations:
// one entry of each set is shown at a time and replaced by a fresh pick when
// its animation has run through (images: on every refresh).
#pragma once

#include "gui/BMControl.h"
#include "gui/BMLookPictures.h"

#include <cstdint>

struct KelSoundInstance;
struct TSprite;

// A source entry of a set as layouts give it.
struct TBMLookSource {
    int32_t kind; // 0 animation, 1 image
    int32_t number;
    int32_t list;
    int32_t weight;
};

struct TBMLookEntry {
    int32_t kind;
    int32_t handle;
    int32_t list;
    int32_t cumulative;
};

class CBMAnimationSetControl : public CBMControl {
public:
    // Ends the program ("Illegal CBMAnimationSetControl") without a normal
    // and a highlight set.
    CBMAnimationSetControl(int normalCount, const TBMLookSource* normal, int highlightCount,
                           const TBMLookSource* highlight, int pressedCount, const TBMLookSource* pressed,
                           int disabledCount, const TBMLookSource* disabled);
    ~CBMAnimationSetControl() override;

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override;
    int HitTest(int x, int y) override;

    void SetClickSound(int sound0, int sound1, int sound2, int variant);
    void SetHighlightSound(int sound0, int sound1, int sound2, int variant);
    void SetHotArea(int x1, int y1, int x2, int y2);
    // -1 picks at random; other values always choose by that value.
    void SetFixedPicks(int normal, int highlight, int pressed, int disabled);
    // An animation slot that is already requested, played once over the looks.
    void StartOverlay(int slot, int list);

    // The entry shown by the look, -1 for an empty set.
    int CurrentEntry(int look) const { return m_current[look]; }
    int FrameCounter(int look) const { return m_frame[look]; }
    int TotalWeight(int look) const { return m_total[look]; }
    int OverlayFrame() const { return m_overlayFrame; }

    // The first entry whose cumulative weight is at least the pick value,
    // -1 without entries.
    int PickWeightedEntry(int look);

private:
    int32_t BuildLookTable(int count, const TBMLookSource* source, TBMLookEntry** table);
    void ReleaseLookTable(int count, TBMLookEntry* table);
    const TSprite* EntrySprite(int look, int entry, int frame, int32_t* offsetX, int32_t* offsetY) const;
    const TSprite* ChoosePicture(int state, int32_t* offsetX, int32_t* offsetY) const;

    int32_t m_count[4] = {};
    TBMLookEntry* m_tables[4] = {};
    int32_t m_frame[4] = {};
    int32_t m_current[4] = {-1, -1, -1, -1};
    int32_t m_total[4] = {};
    int32_t m_fixedPick[4] = {-1, -1, -1, -1};
    int32_t m_overlayFrame = -1;
    int32_t m_overlaySlot = -1;
    int32_t m_overlayList = 0;
    int32_t m_useShape = 1;
    int32_t m_hotArea[4] = {};
    int32_t m_clickSound[4] = {-1, -1, -1, -1};
    KelSoundInstance* m_clickInstance = nullptr;
    int32_t m_hovering = 0;
    int32_t m_hoverSound[4] = {-1, -1, -1, -1};
    KelSoundInstance* m_hoverInstance = nullptr;
};
