// The split window: how many pieces of a stack to move. Its kind decides
// what OK does: 0 moves pieces between a trade's kept and offered sides,
// 1 drops pieces of a carried stack into the world, 2 moves pieces between
// inventories (taken from an entry, or dropped from the mouse).
#pragma once

#include "plates/ControlPlate.h"
#include "world/ObjectSemantics.h"

#include <cstdint>

class CBMStringEditControl;
class CBMDragHandleControl;

constexpr int32_t kSplitPlateWidth = 198;
constexpr int32_t kSplitPlateHeight = 211;
constexpr int32_t kSplitPlateLayer = 10;
constexpr int32_t kSplitSliderTravel = 109;

enum : int32_t {
    kSplitTrade = 0,
    kSplitWorld = 1,
    kSplitInventory = 2,
};

struct TSplitData {
    int32_t kind = kSplitTrade;
    int32_t parent = -1;
    int32_t amount = 0;
    ObjectSemantics semantics{};
    // Kind 0: the entry's inventory; kind 1 and 2: the source.
    int32_t sourceInventory = -1;
    int32_t sourceList = 0;
    int32_t entry = -1;
    // Kind 1: the drop point in the world.
    int32_t x = 0, y = 0, height = 0;
    // Kind 2: where the part goes, and where a carried stack came from.
    int32_t targetInventory = -1;
    int32_t targetList = 0;
    int32_t targetX = 0, targetY = 0;
    int32_t sourceX = 0, sourceY = 0;
};

class CSplitPlate : public CControlPlate {
public:
    CSplitPlate(int32_t parent, int32_t list, int32_t amount);
    ~CSplitPlate() override = default;

    void SetData(const TSplitData& data) { m_data = data; }
    const TSplitData& Data() const { return m_data; }

    // The number in the field, 0 when it holds none.
    int32_t Number() const;
    void SetNumber(int32_t number);
    void OneMore();
    void OneLess();
    // The slider moved to the fraction.
    void SliderMoved(float fraction);
    // OK: acts on a number within 1..amount, then closes; false otherwise.
    bool Accept();
    void Cancel();
    bool OkEnabled() const { return m_okEnabled; }
    float SliderFraction() const;

    // A right click that closes the window cancels it, so a carried stack
    // goes back to its inventory.
    int MouseUp(int button, int held, int x, int y) override;

private:
    void NumberChanged();

    CBMStringEditControl* m_edit = nullptr;
    CBMDragHandleControl* m_slider = nullptr;
    CBMControl* m_okButton = nullptr;
    bool m_okEnabled = true;
    bool m_done = false;
    TSplitData m_data;
};

CSplitPlate* OpenTradeSplitPlate(int32_t inventoryId, int32_t entry, int32_t parent, int32_t amount);
CSplitPlate* OpenSplitPlate(int32_t x, int32_t y, int32_t height, int32_t sourceList, int32_t sourceInventory,
                            const ObjectSemantics& semantics, int32_t parent, int32_t amount);
CSplitPlate* OpenInventorySplitPlate(const ObjectSemantics& semantics, int32_t sourceInventory, int32_t sourceList,
                                     int32_t parent, int32_t amount, int32_t targetInventory, int32_t targetList,
                                     int32_t targetX, int32_t targetY, int32_t sourceX, int32_t sourceY,
                                     int32_t sourceEntry);
// Adds the plate at the cursor on the split layer.
void AddSplitPlateAtCursor(CSplitPlate* plate);
