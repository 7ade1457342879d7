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

} // namespace

CPlateManager::CPlateManager()
{
    for (int i = 0; i < kPlateLayerCount; ++i) {
        m_layers[i].passThrough = kModal[i] ? 0 : 1;
        m_layers[i].kind = i == kEditorLayer ? 1 : 0;
    }
}

CPlateManager::~CPlateManager()
{
    for (int i = kPlateLayerCount - 1; i >= 0; --i) {
        std::vector<Entry>& entries = m_layers[i].entries;
        while (!entries.empty()) {
            // Deleted while its entry exists, so it finds its own position.
            delete entries.back().plate;
            entries.pop_back();
        }
    }
    if (g_PlateManager == this)
        g_PlateManager = nullptr;
}

void CPlateManager::AddPlate(int layer, CPlate* plate, int x, int y, int noCascade)
{
    if (layer < 0 || layer >= kPlateLayerCount || !plate)
        return;
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    if (x + plate->m_width > g_ScreenWidth)
        x = g_ScreenWidth - plate->m_width;
    if (y + plate->m_height > g_ScreenHeight)
        y = g_ScreenHeight - plate->m_height;
    std::vector<Entry>& entries = m_layers[layer].entries;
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
            i = size_t(-1);
        }
    }
    for (Entry& entry : entries)
        entry.plate->m_focused = 0;
    entries.insert(entries.begin(), Entry{plate, x, y});
    plate->m_focused = 1;
}

void CPlateManager::Update(int ticked)
{
    for (Layer& layer : m_layers) {
        if (!layer.visible)
            continue;
        for (size_t i = 0; i < layer.entries.size();) {
            CPlate* plate = layer.entries[i].plate;
            if (plate->IsClosing()) {
                delete plate;
                layer.entries.erase(layer.entries.begin() + ptrdiff_t(i));
                continue;
            }
            plate->Update(ticked);
            ++i;
        }
    }
}

void CPlateManager::Draw(VorskedRenderer* renderer, int* depth)
{
    for (Layer& layer : m_layers) {
        if (!layer.visible)
            continue;
        for (size_t i = layer.entries.size(); i-- > 0;)
            layer.entries[i].plate->Draw(renderer, layer.entries[i].x, layer.entries[i].y, depth);
    }
}

CPlate* CPlateManager::FindPlate(const char* name, const CPlate* after) const
{
    if (!name)
        return nullptr;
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
    for (const Layer& layer : m_layers)
        for (const Entry& entry : layer.entries)
            if (entry.plate == plate) {
                *x = entry.x;
                *y = entry.y;
                return true;
            }
    return false;
}

bool CPlateManager::Hits(const Entry& entry, int x, int y)
{
    return entry.plate->HitTest(x - entry.x, y - entry.y) != 0;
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
    if (layer < 0 || layer >= kPlateLayerCount || !m_layers[layer].visible)
        return false;
    for (const Entry& entry : m_layers[layer].entries)
        if (Hits(entry, x, y))
            return true;
    return false;
}

void CPlateManager::SetLayerVisible(int layer, int visible)
{
    if (layer < 0 || layer >= kPlateLayerCount)
        return;
    m_layers[layer].visible = visible;
    if (g_BMGui)
        g_BMGui->Tooltip().ClearIfCurrent(nullptr, 1);
}

bool CPlateManager::IsLayerVisible(int layer) const
{
    return layer >= 0 && layer < kPlateLayerCount && m_layers[layer].visible;
}

bool CPlateManager::IsPassThrough(int layer) const
{
    return layer >= 0 && layer < kPlateLayerCount && m_layers[layer].passThrough;
}

template <class Offer>
int CPlateManager::OfferToFrontPlates(Offer&& offer)
{
    for (int layer = kPlateLayerCount - 1; layer >= 0; --layer) {
        const Layer& entries = m_layers[layer];
        if (!entries.visible || entries.entries.empty())
            continue;
        CPlate* front = entries.entries.front().plate;
        if (front && !front->IsClosing() && offer(front))
            return 1;
    }
    return 0;
}

template <class Give>
int CPlateManager::GiveToPlateAt(int x, int y, Give&& give)
{
    for (int layer = kPlateLayerCount - 1; layer >= 0; --layer) {
        if (!m_layers[layer].visible)
            continue;
        for (const Entry& entry : m_layers[layer].entries) {
            if (entry.plate && !entry.plate->IsClosing() && Hits(entry, x, y)) {
                give(entry.plate, x - entry.x, y - entry.y);
                return 1;
            }
        }
    }
    return 0;
}

int CPlateManager::MouseMove(int x, int y)
{
    return GiveToPlateAt(x, y, [](CPlate* plate, int px, int py) { plate->MouseMove(px, py); });
}

int CPlateManager::MouseDown(int button, int x, int y)
{
    return GiveToPlateAt(x, y, [button](CPlate* plate, int px, int py) { plate->MouseDown(button, px, py); });
}

int CPlateManager::MouseUp(int button, int x, int y)
{
    return GiveToPlateAt(x, y, [button](CPlate* plate, int px, int py) { plate->MouseUp(button, 0, px, py); });
}

int CPlateManager::MouseWheel(int step)
{
    return OfferToFrontPlates([&](CPlate* plate) { return plate->MouseWheel(step); });
}

int CPlateManager::KeyDown(int virtualKey, int modifiers)
{
    return OfferToFrontPlates([&](CPlate* plate) { return plate->KeyDown(virtualKey, modifiers); });
}

int CPlateManager::KeyUp(int virtualKey, int modifiers)
{
    return OfferToFrontPlates([&](CPlate* plate) { return plate->KeyUp(virtualKey, modifiers); });
}

int CPlateManager::Char(int character)
{
    return OfferToFrontPlates([&](CPlate* plate) { return plate->Char(character, 0); });
}

int CPlateManager::PlateCount(int layer) const
{
    return layer >= 0 && layer < kPlateLayerCount ? int(m_layers[layer].entries.size()) : 0;
}

CPlate* CPlateManager::PlateAt(int layer, int entry) const
{
    if (entry < 0 || entry >= PlateCount(layer))
        return nullptr;
    return m_layers[layer].entries[size_t(entry)].plate;
}
