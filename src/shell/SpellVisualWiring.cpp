/*
 * Passes the skill overlay's cursor hooks on to the mouse. Both setters find their target through
 * CursorLayer and write fields straight into it, the picture and the parameters separately.
 */
#include "shell/SpellVisualWiring.h"

#include "shell/Mouse.h"
#include "spellfx/SkillOverlay.h"

namespace {

TCursorOverlay* CursorLayer(int32_t layer)
{
    // Layer 0 is the primary overlay and 1 the secondary; another layer, or no mouse, gives null
    // and the setters then change nothing.
    if (!g_Mouse || layer < 0 || layer > 1)
        return nullptr;
    return layer == 0 ? &g_Mouse->m_primaryOverlay : &g_Mouse->m_secondaryOverlay;
}

void SetCursorOverlay(int32_t layer, int32_t slot, int32_t frame, int32_t list)
{
    if (TCursorOverlay* overlay = CursorLayer(layer)) {
        overlay->slot = slot;
        overlay->frame = frame;
        overlay->list = list;
    }
}

void SetCursorOverlayValues(int32_t layer, int32_t parameter0, int32_t parameter1, int32_t flags)
{
    if (TCursorOverlay* overlay = CursorLayer(layer)) {
        overlay->parameter[0] = parameter0;
        overlay->parameter[1] = parameter1;
        overlay->parameter[2] = flags;
    }
}

} // namespace

void InstallSpellVisualWiring()
{
    g_SkillOverlayHooks.setCursorOverlay = SetCursorOverlay;
    g_SkillOverlayHooks.setCursorOverlayValues = SetCursorOverlayValues;
}
