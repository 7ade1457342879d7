// The plate manager: fifteen stacked layers of plates (0 at the bottom),
// each with its front plate in entry 0. It owns the plates it is given,
// places them, updates and draws them, lets the player drag plates by their
// drag area and resize them by their edges, and deletes those whose close
// flag is set. Pass-through layers hand input that hits none of their
// plates on to the layers below; modal layers swallow all input while they
// hold a plate. Keys and the wheel go to the front plates only.
#pragma once

#include <cstdint>
#include <vector>

class CPlate;
class VorskedRenderer;

constexpr int kPlateLayerCount = 15;
// The root plate's layer, where released function keys start hotkey
// capture.
constexpr int kQuickBarLayer = 6;
// Plates added at a spot already taken move on by this much.
constexpr int kPlateCascade = 30;
// The layer kinds.
constexpr int kGameLayerKind = 0;
constexpr int kEditorLayerKind = 1;
// The point a plate is told the mouse went to when it is elsewhere: over
// another plate of its layer, or handled by a higher layer.
constexpr int kMouseElsewhere = -10000;
constexpr int kMouseTakenAbove = -9999;

class CPlateManager {
public:
    CPlateManager();
    // Deletes every plate, top layer first, each layer from its back entry,
    // each while its entry still exists.
    ~CPlateManager();
    CPlateManager(const CPlateManager&) = delete;
    CPlateManager& operator=(const CPlateManager&) = delete;

    // Puts the plate in front on the layer at (x, y), clamped to the
    // screen; unless noCascade (its low byte), it moves on by 30 pixels
    // while another plate of the layer sits at the same point. A layer
    // outside 0 to 14 leaves the plate with the caller. Adding to a modal
    // layer ends the drags and holds of the layers above it.
    void AddPlate(int layer, CPlate* plate, int x, int y, int noCascade);
    // Deletes the plate at once; the new front plate gets the focus.
    void RemovePlate(int layer, CPlate* plate);
    void SetPlatePosition(int layer, CPlate* plate, int x, int y);
    // Visible layers from 0 up: closed plates are deleted (the new front
    // plate gets the focus), the others updated.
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
    // Whether a layer is dragging or resizing a plate.
    bool IsMouseCaptured() const;
    // Also clears the GUI tooltip.
    void SetLayerVisible(int layer, int visible);
    bool IsLayerVisible(int layer) const;
    bool IsPassThrough(int layer) const;
    // Every layer of the kind; the first one's flag.
    void SetKindVisible(int kind, int visible);
    bool IsKindVisible(int kind) const;
    void ShowGameLayers();
    void ShowEditorLayers();

    // Keys, characters and the wheel (+1 forward, -1 back): offered to the
    // front plate of each visible layer from the top until one takes it or
    // a modal layer holds a plate. Non-zero when taken.
    int KeyDown(int virtualKey, int modifiers);
    // Whether a plate that the keys reach holds them: a text field of a
    // front plate with the focus.
    bool HoldsKeyFocus() const;
    int KeyUp(int virtualKey, int modifiers);
    int Char(int character, intptr_t lParam = 0);
    int MouseWheel(int step);
    // The mouse in screen coordinates; buttons 0 left, 1 right, 2 middle;
    // held: the press became a hold or a drag. Non-zero when taken.
    int MouseMove(int x, int y);
    int MouseDown(int button, int x, int y);
    int MouseUp(int button, int held, int x, int y);

    int PlateCount(int layer) const;
    CPlate* PlateAt(int layer, int entry) const;
    // The layer's resize direction (0 none, 1 to 8) and drag flag.
    int ResizeDirection(int layer) const;
    bool IsDragging(int layer) const;

private:
    struct Entry {
        CPlate* plate;
        int32_t x;
        int32_t y;
    };
    struct Layer {
        int32_t kind = kGameLayerKind;
        std::vector<Entry> entries;
        int32_t lastX = 0;
        int32_t lastY = 0;
        int32_t dragging = 0;
        int32_t resizeDirection = 0;
        int32_t dragAllowed = 1;
        int32_t broughtToFront = 0;
        int32_t leftHeld = 0;
        int32_t rightHeld = 0;
        int32_t middleHeld = 0;
        int32_t passThrough = 1;
        int32_t visible = 1;

        int Find(const CPlate* plate) const;
        // Rotates the entry to the front; only the front plate is focused.
        void BringToFront(int index);
        void EndCapture();
        int MouseMove(int x, int y);
        int MouseDown(int button, int x, int y);
        int MouseUp(int button, int held, int x, int y);
        void Resize(int x, int y);
        int Unhandled() const { return passThrough ? 0 : 1; }
    };
    static bool Hits(const Entry& entry, int x, int y);
    template <class Offer>
    int OfferToFrontPlates(Offer&& offer);

    Layer m_layers[kPlateLayerCount];
};

extern CPlateManager* g_PlateManager;

// A click callback that closes the plate given as its data.
void ClosePlateCallback(void* plate, int32_t argument, intptr_t value);
