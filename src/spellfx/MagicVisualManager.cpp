/*
 * Holds visuals by owning pointer in slots that are reused, and drives them in two rhythms: Update
 * ticks them and deletes the finished, while ExecuteAll and DrawAll run them for a frame. AddSpell
 * fills a slot for both new and loaded visuals; LoadSpell passes the instance to it through
 * m_loading. Callbacks may change the list during a pass, so the passes go by index.
 */
#include "spellfx/MagicVisualManager.h"

#include "core/Error.h"
#include "graphics/DrawCommands.h"
#include "graphics/Sprite.h"
#include "spellfx/PortalImages.h"
#include "spellfx/SkillOverlay.h"
#include "spellfx/SpellInstance.h"

#include <algorithm>

CMagicVisualManager* g_MagicVisualManager = nullptr;

namespace {

constexpr size_t kVisualSlotGrowth = 4;

} // namespace

CMagicVisualManager::CMagicVisualManager()
{
    for (int32_t id = kPortalRipple; id <= kPortalArch; ++id)
        RegisterPrefab(id, &PortalFrameGenerator(id));
    LoadTimingTable();
    const uint16_t pixel = 1;
    m_placeholder = ConvertBitmapToSprite16(&pixel, 1, 1);
}

CMagicVisualManager::~CMagicVisualManager()
{
    for (int32_t id = kPortalRipple; id <= kPortalArch; ++id)
        UnregisterPrefab(id, &PortalFrameGenerator(id));
    ClearAll();
    FreeSprite(&m_placeholder);
}

int32_t CMagicVisualManager::AddSpell(CMagicVisual* spell, int32_t argument, bool start)
{
    auto slot = std::find(m_spells.begin(), m_spells.end(), nullptr);
    if (slot == m_spells.end()) {
        // Resizing may move the storage, so the slot is found again by index: a full list of 4
        // grows to 8 and the visual goes into slot 4.
        const size_t first = m_spells.size();
        m_spells.resize(first + kVisualSlotGrowth, nullptr);
        slot = m_spells.begin() + std::ptrdiff_t(first);
    }
    *slot = spell;
    // A started visual keeps the instance its caller has set; only a loading one is bound here.
    if (start)
        spell->Start(argument);
    else
        spell->instance = m_loading;
    return 1;
}

void CMagicVisualManager::RemoveSpell(const CMagicVisual* spell)
{
    const int32_t slot = IndexOf(spell);
    if (slot < 0)
        return;
    CMagicVisual* held = m_spells[size_t(slot)];
    // Emptied before the delete, so that nothing run by the destructor finds a dying visual in the
    // list.
    m_spells[size_t(slot)] = nullptr;
    delete held;
}

void CMagicVisualManager::RemoveSpellsOf(const CSpellInstance* instance)
{
    if (!instance)
        return;
    for (CMagicVisual*& spell : m_spells) {
        if (!spell || spell->instance != instance)
            continue;
        CMagicVisual* held = spell;
        spell = nullptr;
        delete held;
    }
}

int32_t CMagicVisualManager::IndexOf(const CMagicVisual* spell) const
{
    if (!spell)
        return -1;
    const auto found = std::find(m_spells.begin(), m_spells.end(), spell);
    return found == m_spells.end() ? -1 : int32_t(found - m_spells.begin());
}

void CMagicVisualManager::Update()
{
    // A notify callback may add visuals: the size is read every step.
    for (size_t slot = 0; slot < m_spells.size(); ++slot) {
        CMagicVisual* spell = m_spells[slot];
        if (!spell || !spell->Tick())
            continue;
        // The visual still exists during the callback, which may look it up or remove it.
        if (spell->instance && spell->instance->notify)
            spell->instance->notify(spell->instance);
        // The callback may have removed it already.
        if (m_spells[slot] == spell) {
            m_spells[slot] = nullptr;
            delete spell;
        }
    }
    for (int32_t id = kPortalRipple; id <= kPortalArch; ++id)
        PortalFrameGenerator(id).Step();
    MagicSkillOverlay().Update();
}

void CMagicVisualManager::SetView(int32_t scrollX, int32_t scrollY, int32_t width, int32_t height)
{
    // With scrollX 100 and width 640, x is 420 before MapToWorld converts the three values in
    // place.
    int32_t x = scrollX + width / 2, y = scrollY + height / 2, z = 0;
    MapToWorld(x, y, z);
    m_camera[0] = x;
    m_camera[1] = y;
    m_camera[2] = z;
}

void CMagicVisualManager::ExecuteAll()
{
    for (size_t slot = 0; slot < m_spells.size(); ++slot)
        if (m_spells[slot])
            m_spells[slot]->Execute();
}

void CMagicVisualManager::DrawAll()
{
    for (size_t slot = 0; slot < m_spells.size(); ++slot)
        if (m_spells[slot])
            m_spells[slot]->Draw();
}

void CMagicVisualManager::ClearAll()
{
    for (CMagicVisual*& spell : m_spells) {
        delete spell;
        spell = nullptr;
    }
}

void CMagicVisualManager::LoadSpell(TSaveStream& stream, CMagicVisual* spell, CSpellInstance* instance)
{
    // Must be set before AddSpell, which copies it into the visual, so that Load already runs with
    // its instance bound.
    m_loading = instance;
    AddSpell(spell, 0, false);
    spell->Load(stream);
    m_loading = nullptr;
}
