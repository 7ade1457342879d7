// The plate manager: fifteen stacked layers of plates (0 at the bottom),
// each with its front plate in entry 0. It owns the plates it is given,
// places them, updates and draws them and deletes those whose close flag is
// set. Keys and the wheel go to the front plates, the mouse to the plate
// under it.
#pragma once

#include <cstdint>
#include <vector>

class CPlate;
class VorskedRenderer;

constexpr int kPlateLayerCount = 15;
// The quick-bar plate's layer, where released function keys start hotkey
// capture.
constexpr int kQuickBarLayer = 6;
// Plates added at a spot already taken move on by this much.
constexpr int kPlateCascade = 30;

class CPlateManager {
public:
    CPlateManager();
    // Deletes every plate, top layer first, each layer from its back entry.
    ~CPlateManager();
    CPlateManager(const CPlateManager&) = delete;
    CPlateManager& operator=(const CPlateManager&) = delete;

    // Puts the plate in front on the layer at (x, y), clamped to the
    // screen; unless noCascade (its low byte), it moves on by 30 pixels
    // while another plate of the layer sits at the same point. A layer
    // outside 0 to 14 leaves the plate with the caller.
    void AddPlate(int layer, CPlate* plate, int x, int y, int noCascade);
    // Visible layers from 0 up: closed plates are deleted, the others
    // updated.
    void Update(int ticked);
    // Visible layers from 0 up, each from its back entry to the front.
    void Draw(VorskedRenderer* renderer, int* depth);
    // The first plate of that name (case-sensitive) in layer order, each
    // layer from the front; with `after`, the first match after it.
    CPlate* FindPlate(const char* name, const CPlate* after) const;
    // False, the outputs untouched, when no layer holds the plate.
    bool GetPlatePosition(const CPlate* plate, int32_t* x, int32_t* y) const;
    bool IsOverPlate(int x, int y) const;
    // Whether the point hits a plate of the layer while it is visible.
    bool IsOverLayer(int layer, int x, int y) const;
    // Also clears the GUI tooltip.
    void SetLayerVisible(int layer, int visible);
    bool IsLayerVisible(int layer) const;
    bool IsPassThrough(int layer) const;

    // Keys for the key-bindings window: offered to the front plate of each
    // visible layer from the top until one takes it (non-zero).
    int KeyDown(int virtualKey, int modifiers);
    int KeyUp(int virtualKey, int modifiers);
    int Char(int character);
    // The wheel (+1 forward, -1 back), offered as keys are.
    int MouseWheel(int step);
    // The mouse, screen coordinates: to the plate under the pointer, the
    // top layer first (non-zero when one lies under it).
    int MouseMove(int x, int y);
    int MouseDown(int button, int x, int y);
    int MouseUp(int button, int x, int y);

    int PlateCount(int layer) const;
    CPlate* PlateAt(int layer, int entry) const;

private:
    struct Entry {
        CPlate* plate;
        int32_t x;
        int32_t y;
    };
    struct Layer {
        int32_t kind = 0;
        std::vector<Entry> entries;
        int32_t passThrough = 1;
        int32_t visible = 1;
    };
    static bool Hits(const Entry& entry, int x, int y);
    template <class Offer>
    int OfferToFrontPlates(Offer&& offer);
    template <class Give>
    int GiveToPlateAt(int x, int y, Give&& give);

    Layer m_layers[kPlateLayerCount];
};

extern CPlateManager* g_PlateManager;
