/*
 * Keeps the plates in layers, each a list with its front plate at entry 0, and passes input,
 * updates and drawing through them. Input is offered from the highest layer down until one takes
 * it, while updates and drawing run from the lowest up. A plate is deleted before its entry is
 * erased, because its destructor asks this manager for its position. Plates may open or reorder
 * others while they are called, so several methods walk a copy of the list or look the entry up
 * again afterwards.
 */
#include "plates/PlateManager.h"

#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "plates/Plate.h"

#include <cstddef>
#include <cstring>

CPlateManager* g_PlateManager = nullptr;

namespace {

// Layers that swallow all input while they hold a plate.
constexpr bool kModal[kPlateLayerCount] = {false, false, false, false, true, true, false, true,
                                           false, true,  true,  false, true, true, false};
constexpr int kEditorLayer = 14;
constexpr int kLeftButton = 0;
constexpr int kRightButton = 1;
constexpr int kMiddleHeld = 2;

bool ValidLayer(int layer)
{
    return layer >= 0 && layer < kPlateLayerCount;
}

} // namespace

// Only raises the close flag, so a plate can be closed from inside its own handlers; Update
// deletes it later.
void ClosePlateCallback(void* plate, int32_t, intptr_t)
{
    if (plate)
        static_cast<CPlate*>(plate)->Close();
}

CPlateManager::CPlateManager()
{
    for (int i = 0; i < kPlateLayerCount; ++i) {
        m_layers[i].passThrough = kModal[i] ? 0 : 1;
        // Layer 14 alone is of the editor kind. ShowGameLayers and ShowEditorLayers always switch
        // the two kinds in opposite directions.
        m_layers[i].kind = i == kEditorLayer ? kEditorLayerKind : kGameLayerKind;
    }
}

CPlateManager::~CPlateManager()
{
    for (int i = kPlateLayerCount - 1; i >= 0; --i) {
        std::vector<Entry>& entries = m_layers[i].entries;
        while (!entries.empty()) {
            // Deleted while its entry exists, so it finds its own position.
            CPlate* plate = entries.back().plate;
            delete plate;
            // Searched for again, since the list may have changed during the delete.
            const int index = m_layers[i].Find(plate);
            if (index >= 0)
                entries.erase(entries.begin() + index);
        }
    }
    // Cleared only once the plates are gone, because their destructors reach the manager through
    // this pointer.
    if (g_PlateManager == this)
        g_PlateManager = nullptr;
}

bool CPlateManager::Hits(const Entry& entry, int x, int y)
{
    // Plates test in their own coordinates: for an entry at 100, 50 the screen point 130, 60
    // becomes 30, 10.
    return entry.plate->HitTest(x - entry.x, y - entry.y) != 0;
}

// ---- a layer

int CPlateManager::Layer::Find(const CPlate* plate) const
{
    // Compares addresses only and never looks into the plate, so callers can use it to learn
    // whether a plate still exists before touching it.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].plate == plate)
            return int(i);
    return -1;
}

// Moves the entry to index 0 and shifts those before it back by one, keeping their order: A B C
// with index 2 becomes C A B. The shifted plates lose the focus. The index must be valid; with 0
// only the focus is set.
void CPlateManager::Layer::BringToFront(int index)
{
    const Entry entry = entries[size_t(index)];
    for (int i = index; i > 0; --i) {
        entries[size_t(i)] = entries[size_t(i - 1)];
        entries[size_t(i)].plate->m_focused = 0;
    }
    entries[0] = entry;
    entry.plate->m_focused = 1;
}

void CPlateManager::Layer::EndCapture()
{
    dragging = 0;
    resizeDirection = 0;
    leftHeld = rightHeld = middleHeld = 0;
    broughtToFront = 0;
}

void CPlateManager::Layer::Resize(int mx, int my)
{
    Entry& front = entries[0];
    const int w = front.plate->m_width;
    const int h = front.plate->m_height;
    int dx = 0;
    int dy = 0;
    // Directions run clockwise from the top-left corner, so a corner belongs to two sides: 1 is
    // left and top, 5 is right and bottom. An edge such as 4 moves one side only.
    const bool left = resizeDirection == 1 || resizeDirection == 7 || resizeDirection == 8;
    const bool right = resizeDirection >= 3 && resizeDirection <= 5;
    const bool top = resizeDirection >= 1 && resizeDirection <= 3;
    const bool bottom = resizeDirection >= 5 && resizeDirection <= 7;
    // Growth is the distance the mouse lies outside the dragged edge, negative when inside. For a
    // plate at x 100 with width 200, the right edge dragged to 320 gives 20 and the left edge
    // dragged to 90 gives 10.
    if (left)
        dx = front.x - mx;
    else if (right)
        dx = mx - front.x - w;
    if (top)
        dy = front.y - my;
    else if (bottom)
        dy = my - front.y - h;
    if (dx == 0 && dy == 0)
        return;
    CPlate* plate = front.plate;
    plate->Resize(&dx, &dy);
    // The plate may have opened a plate of its own meanwhile.
    const int index = Find(plate);
    if (index < 0)
        return;
    // Growing to the left or top also moves the origin, so the opposite edge stays put. The amount
    // the plate applied counts, not the one asked for: if it took 4 of 10, x goes from 100 to 96.
    if (left)
        entries[size_t(index)].x -= dx;
    if (top)
        entries[size_t(index)].y -= dy;
}

int CPlateManager::Layer::MouseMove(int x, int y)
{
    if (!visible)
        return 0;
    const int dx = x - lastX;
    const int dy = y - lastY;
    // Kept up to date without a drag too, and set again by MouseDown, so the first step of a drag
    // covers just the movement since the press.
    lastX = x;
    lastY = y;
    if (entries.empty())
        return 0;
    if (dragging) {
        entries[0].x += dx;
        entries[0].y += dy;
        return 1;
    }
    if (resizeDirection) {
        Resize(x, y);
        return 1;
    }
    // A copy: a plate may open or bring forward others while it is told.
    const std::vector<Entry> walk = entries;
    for (size_t i = 0; i < walk.size(); ++i) {
        if (!Hits(walk[i], x, y)) {
            walk[i].plate->MouseMove(kMouseElsewhere, kMouseElsewhere);
            continue;
        }
        // Only the first plate hit gets the real position. Those behind it are told the mouse is
        // elsewhere even when they lie under it, and before the hit plate hears its move.
        for (size_t behind = i + 1; behind < walk.size(); ++behind)
            walk[behind].plate->MouseMove(kMouseElsewhere, kMouseElsewhere);
        const int result = walk[i].plate->MouseMove(x - walk[i].x, y - walk[i].y);
        // A modal layer takes the move whatever the plate answers; a pass-through layer lets it go
        // on when the plate did not use it.
        return passThrough ? (result ? 1 : 0) : 1;
    }
    return Unhandled();
}

int CPlateManager::Layer::MouseDown(int button, int x, int y)
{
    if (!visible)
        return 0;
    lastX = x;
    lastY = y;
    if (entries.empty())
        return 0;
    // Other buttons neither reorder plates nor start a drag. They go to each plate under the
    // mouse, front to back, until one uses the press.
    if (button != kLeftButton) {
        bool taken = false;
        const std::vector<Entry> walk = entries;
        for (const Entry& entry : walk) {
            if (Hits(entry, x, y) && entry.plate->MouseDown(button, x - entry.x, y - entry.y)) {
                taken = true;
                break;
            }
        }
        if (!taken && passThrough)
            return 0;
        if (button == kRightButton)
            rightHeld = 1;
        else
            middleHeld = kMiddleHeld;
        return 1;
    }
    int hit = -1;
    // A left press concerns only the frontmost plate under the mouse; those behind it are not
    // asked even if it ignores the press.
    for (size_t i = 0; i < entries.size() && hit < 0; ++i)
        if (Hits(entries[i], x, y))
            hit = int(i);
    if (hit < 0) {
        if (passThrough)
            return 0;
        leftHeld = 1;
        return 1;
    }
    broughtToFront = hit != 0 ? 1 : 0;
    // Raised before the plate hears the press, so that entry 0 is the plate pressed in the lines
    // below.
    if (hit != 0)
        BringToFront(hit);
    CPlate* plate = entries[0].plate;
    const int px = x - entries[0].x;
    const int py = y - entries[0].y;
    // Dragging and resizing act on entry 0, so they start only if the plate left the press unused
    // and is still in front. Find comes before the further calls because the plate may have opened
    // another or be gone by now.
    if (!plate->MouseDown(button, px, py) && dragAllowed && Find(plate) == 0) {
        if (plate->IsDragArea(px, py)) {
            dragging = 1;
            resizeDirection = 0;
        } else {
            resizeDirection = plate->GetResizeDirection(px, py);
        }
    }
    // A left press on a plate counts as taken even when the plate ignored it, so it does not fall
    // through to a lower layer.
    leftHeld = 1;
    return 1;
}

int CPlateManager::Layer::MouseUp(int button, int held, int x, int y)
{
    if (!visible || entries.empty())
        return 0;
    if (button == kLeftButton) {
        leftHeld = 0;
        // The release that ends a drag or resize is not shown to this layer's plates, as none of
        // them used the press that began it.
        if (dragging || resizeDirection) {
            dragging = 0;
            resizeDirection = 0;
            return Unhandled();
        }
    } else if (button == kRightButton) {
        rightHeld = 0;
    } else {
        middleHeld = 0;
    }
    const std::vector<Entry> walk = entries;
    for (const Entry& entry : walk) {
        if (Hits(entry, x, y)) {
            if (entry.plate->MouseUp(button, held, x - entry.x, y - entry.y))
                return 1;
        } else if (button == kLeftButton) {
            // A plate the mouse has left still hears of the left release, so it can drop what it
            // began on the press. Once a plate takes the release, those behind it are not told.
            entry.plate->MouseUp(button, 0, -1, -1);
        }
    }
    return Unhandled();
}

// ---- the manager

void CPlateManager::AddPlate(int layer, CPlate* plate, int x, int y, int noCascade)
{
    if (!ValidLayer(layer) || !plate)
        return;
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    // The right and bottom limits are applied last and win over the zero limits: a plate 900 wide
    // on a screen of 800 ends at x -100.
    if (x + plate->m_width > g_ScreenWidth)
        x = g_ScreenWidth - plate->m_width;
    if (y + plate->m_height > g_ScreenHeight)
        y = g_ScreenHeight - plate->m_height;
    Layer& target = m_layers[layer];
    std::vector<Entry>& entries = target.entries;
    // Only the low byte counts, so 0x100 still cascades.
    if (!(noCascade & 0xFF)) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].x != x || entries[i].y != y)
                continue;
            x += kPlateCascade;
            y += kPlateCascade;
            if (x + plate->m_width > g_ScreenWidth) {
                x = g_ScreenWidth - plate->m_width;
                break;
            }
            if (y + plate->m_height > g_ScreenHeight) {
                y = g_ScreenHeight - plate->m_height;
                break;
            }
            // Wraps to 0 at the loop's increment, so the shifted spot is checked against all
            // entries from the start. With plates at the wanted spot and one step beyond it, the
            // new one lands two steps away. Reaching the screen edge ends the search even if that
            // spot is occupied.
            i = size_t(-1);
        }
    }
    entries.push_back(Entry{plate, x, y});
    // Appended last and then brought forward, which also takes the focus from the former front
    // plate.
    target.BringToFront(int(entries.size()) - 1);
    if (!target.passThrough)
        for (int above = layer + 1; above < kPlateLayerCount; ++above)
            m_layers[above].EndCapture();
}

void CPlateManager::RemovePlate(int layer, CPlate* plate)
{
    if (!ValidLayer(layer))
        return;
    Layer& target = m_layers[layer];
    // A plate that this layer does not hold is left alone and not deleted.
    if (target.Find(plate) < 0)
        return;
    delete plate;
    const int index = target.Find(plate);
    if (index >= 0)
        target.entries.erase(target.entries.begin() + index);
    // Whichever entry went, the front plate holds the focus afterwards.
    if (!target.entries.empty())
        target.entries[0].plate->m_focused = 1;
}

void CPlateManager::SetPlatePosition(int layer, CPlate* plate, int x, int y)
{
    if (!ValidLayer(layer))
        return;
    const int index = m_layers[layer].Find(plate);
    if (index < 0)
        return;
    // Taken as given, without the screen limits AddPlate applies.
    m_layers[layer].entries[size_t(index)].x = x;
    m_layers[layer].entries[size_t(index)].y = y;
}

void CPlateManager::Update(int ticked)
{
    for (Layer& layer : m_layers) {
        // Plates closed in a hidden layer are not deleted by this loop until the layer is shown
        // again.
        if (!layer.visible)
            continue;
        // Serves only for comparing addresses at the end; the plate may be deleted by then.
        const CPlate* front = layer.entries.empty() ? nullptr : layer.entries[0].plate;
        // A copy: deleting or updating a plate may open others.
        std::vector<CPlate*> plates;
        plates.reserve(layer.entries.size());
        for (const Entry& entry : layer.entries)
            plates.push_back(entry.plate);
        for (CPlate* plate : plates) {
            // An earlier plate in this pass may have removed this one, so it must be looked up
            // before it is touched.
            if (layer.Find(plate) < 0)
                continue;
            if (!plate->IsClosing()) {
                plate->Update(ticked);
                continue;
            }
            // Deleted while its entry exists, so it finds its own position.
            delete plate;
            const int index = layer.Find(plate);
            if (index >= 0)
                layer.entries.erase(layer.entries.begin() + index);
        }
        // The plate that comes to the front when the front one closed takes
        // the focus, as when it is brought forward.
        if (!layer.entries.empty() && layer.entries[0].plate != front)
            layer.entries[0].plate->m_focused = 1;
    }
}

void CPlateManager::Draw(VorskedRenderer* renderer, int* depth)
{
    for (Layer& layer : m_layers) {
        if (!layer.visible)
            continue;
        // The test reads i before the decrement, so the unsigned index runs from size - 1 down to
        // 0 and the front plate is drawn last, over the others.
        for (size_t i = layer.entries.size(); i-- > 0;)
            layer.entries[i].plate->Draw(renderer, layer.entries[i].x, layer.entries[i].y, depth);
    }
}

CPlate* CPlateManager::FindPlate(const char* name, const CPlate* after) const
{
    if (!name)
        return nullptr;
    // With a null after, the first match is returned. Otherwise matches are skipped up to and
    // including after, so feeding each result back in visits all plates of that name. A plate of
    // another name as after yields null.
    bool passed = after == nullptr;
    for (const Layer& layer : m_layers) {
        for (const Entry& entry : layer.entries) {
            const char* plateName = entry.plate->Name();
            if (!plateName || std::strcmp(plateName, name) != 0)
                continue;
            if (passed)
                return entry.plate;
            if (entry.plate == after)
                passed = true;
        }
    }
    return nullptr;
}

bool CPlateManager::GetPlatePosition(const CPlate* plate, int32_t* x, int32_t* y) const
{
    // Hidden layers are searched too. When the plate is not found, x and y stay untouched.
    for (const Layer& layer : m_layers)
        for (const Entry& entry : layer.entries)
            if (entry.plate == plate) {
                *x = entry.x;
                *y = entry.y;
                return true;
            }
    return false;
}

bool CPlateManager::IsOverPlate(int x, int y) const
{
    for (int layer = 0; layer < kPlateLayerCount; ++layer)
        if (IsOverLayer(layer, x, y))
            return true;
    return false;
}

bool CPlateManager::IsOverLayer(int layer, int x, int y) const
{
    if (!ValidLayer(layer) || !m_layers[layer].visible)
        return false;
    for (const Entry& entry : m_layers[layer].entries)
        if (Hits(entry, x, y))
            return true;
    return false;
}

bool CPlateManager::IsMouseCaptured() const
{
    // Only a drag or resize counts as capture; a held button alone does not.
    for (const Layer& layer : m_layers)
        if (layer.dragging || layer.resizeDirection)
            return true;
    return false;
}

void CPlateManager::SetLayerVisible(int layer, int visible)
{
    if (!ValidLayer(layer))
        return;
    m_layers[layer].visible = visible;
    if (g_BMGui)
        g_BMGui->Tooltip().ClearIfCurrent(nullptr, 1);
}

bool CPlateManager::IsLayerVisible(int layer) const
{
    return ValidLayer(layer) && m_layers[layer].visible;
}

bool CPlateManager::IsPassThrough(int layer) const
{
    return ValidLayer(layer) && m_layers[layer].passThrough;
}

void CPlateManager::SetKindVisible(int kind, int visible)
{
    for (Layer& layer : m_layers)
        if (layer.kind == kind)
            layer.visible = visible;
}

bool CPlateManager::IsKindVisible(int kind) const
{
    // The first layer of the kind answers for all of them. That holds while they are switched
    // together, but SetLayerVisible can make a single one differ.
    for (const Layer& layer : m_layers)
        if (layer.kind == kind)
            return layer.visible != 0;
    return false;
}

void CPlateManager::ShowGameLayers()
{
    SetKindVisible(kGameLayerKind, 1);
    SetKindVisible(kEditorLayerKind, 0);
}

void CPlateManager::ShowEditorLayers()
{
    SetKindVisible(kGameLayerKind, 0);
    SetKindVisible(kEditorLayerKind, 1);
}

int CPlateManager::ResizeDirection(int layer) const
{
    return ValidLayer(layer) ? m_layers[layer].resizeDirection : 0;
}

bool CPlateManager::IsDragging(int layer) const
{
    return ValidLayer(layer) && m_layers[layer].dragging;
}

// ---- input

template <class Offer>
int CPlateManager::OfferToFrontPlates(Offer&& offer)
{
    // Only the front plate of each visible layer is asked. A closing one is passed over, yet its
    // layer still ends the walk with 1 if it is modal.
    for (int layer = kPlateLayerCount - 1; layer >= 0; --layer) {
        const Layer& target = m_layers[layer];
        if (!target.visible || target.entries.empty())
            continue;
        CPlate* front = target.entries.front().plate;
        if ((!front->IsClosing() && offer(front)) || !target.passThrough)
            return 1;
    }
    return 0;
}

int CPlateManager::MouseMove(int x, int y)
{
    // A layer in the middle of a drag or resize gets the move alone, even with a higher layer
    // under the mouse, so a fast drag does not lose its plate.
    for (int layer = kPlateLayerCount - 1; layer >= 0; --layer) {
        if (m_layers[layer].dragging || m_layers[layer].resizeDirection) {
            m_layers[layer].MouseMove(x, y);
            return 1;
        }
    }
    for (int layer = kPlateLayerCount - 1; layer >= 0; --layer) {
        if (!m_layers[layer].MouseMove(x, y))
            continue;
        // Lower layers hear kMouseTakenAbove in place of the real position, and their answers are
        // ignored.
        for (int below = layer - 1; below >= 0; --below)
            m_layers[below].MouseMove(kMouseTakenAbove, kMouseTakenAbove);
        return 1;
    }
    return 0;
}

int CPlateManager::MouseDown(int button, int x, int y)
{
    for (int layer = kPlateLayerCount - 1; layer >= 0; --layer)
        if (m_layers[layer].MouseDown(button, x, y))
            return 1;
    return 0;
}

int CPlateManager::MouseUp(int button, int held, int x, int y)
{
    for (int layer = kPlateLayerCount - 1; layer >= 0; --layer)
        if (m_layers[layer].MouseUp(button, held, x, y))
            return 1;
    return 0;
}

int CPlateManager::MouseWheel(int step)
{
    return OfferToFrontPlates([&](CPlate* plate) { return plate->MouseWheel(step); });
}

int CPlateManager::KeyDown(int virtualKey, int modifiers)
{
    return OfferToFrontPlates([&](CPlate* plate) { return plate->KeyDown(virtualKey, modifiers); });
}

bool CPlateManager::HoldsKeyFocus() const
{
    // Follows the same walk as OfferToFrontPlates, so only plates that a key could reach are
    // asked. A modal layer without focus hides any focus below it.
    for (int layer = kPlateLayerCount - 1; layer >= 0; --layer) {
        const Layer& target = m_layers[layer];
        if (!target.visible || target.entries.empty())
            continue;
        CPlate* front = target.entries.front().plate;
        if (!front->IsClosing() && front->HoldsKeyFocus())
            return true;
        if (!target.passThrough)
            return false;
    }
    return false;
}

int CPlateManager::KeyUp(int virtualKey, int modifiers)
{
    return OfferToFrontPlates([&](CPlate* plate) { return plate->KeyUp(virtualKey, modifiers); });
}

int CPlateManager::Char(int character, intptr_t lParam)
{
    return OfferToFrontPlates([&](CPlate* plate) { return plate->Char(character, lParam); });
}

int CPlateManager::PlateCount(int layer) const
{
    return ValidLayer(layer) ? int(m_layers[layer].entries.size()) : 0;
}

CPlate* CPlateManager::PlateAt(int layer, int entry) const
{
    // PlateCount is 0 for an invalid layer, so this check covers the layer number as well.
    if (entry < 0 || entry >= PlateCount(layer))
        return nullptr;
    return m_layers[layer].entries[size_t(entry)].plate;
}
