/*
 * Draws coloured cubes around objects by their treasure state and changes that state with mouse
 * clicks. Each frame the view is drawn first and the cubes over it, with colours taken from the
 * semantics held in the instances. A click reads the object's external record, edits the semantics
 * and writes them to both the world and the record, so the next frame shows the new colour. The
 * constructor and destructor keep the command bar's check mark in step with the module's life.
 */
#include "editor/TreasureEditor.h"

#include "editor/CommandBar.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/StateBar.h"
#include "objects/ObjectManager.h"
#include "world/ObjectInstance.h"
#include "world/ObjectSemantics.h"
#include "world/World.h"

namespace {

// 16-bit colours with 5 bits red, 6 green and 5 blue.
constexpr int32_t kTreasureRed = 0xF800;
constexpr int32_t kTreasureGreen = 0x07E0;
constexpr int32_t kTreasureWhite = 0xFFFF;

// Red for a holder, green for a possible one, else `otherwise`.
int32_t TreasureColourOf(const CObjectInstance& instance, int32_t otherwise)
{
    // Tested before the inventory, because a marked object has both semantics and would otherwise
    // show green.
    if (HasSemantic(instance.semantics, kSemTreasure))
        return kTreasureRed;
    if (HasSemantic(instance.semantics, kSemInventory))
        return kTreasureGreen;
    return otherwise;
}

// The instance's tile entry and its external record, then its semantics
// read back from that record.
void WriteTreasureInstance(CObjectInstance& instance)
{
    // Instance positions count from the view origin, so the origin is added to get the world
    // position that the external record takes.
    const int32_t originX = g_World ? g_World->ViewOriginX() : 0;
    const int32_t originY = g_World ? g_World->ViewOriginY() : 0;
    if (g_World)
        g_World->UpdateObject(kUpdateRewrite, originX, originY, &instance, false);
    g_ObjectManager->StoreExternalInfo(instance.externalIndex, instance.semantics, originX + instance.x,
                                       originY + instance.y, instance.height, instance.parent);
    g_ObjectManager->ReadExternalInfo(&instance);
}

} // namespace

CEditorModule* MakeTreasureEditor(CEditorMapView* view)
{
    return new CTreasureEditor(view);
}

CTreasureEditor::CTreasureEditor(CEditorMapView* view) : CEditorModule(view)
{
    if (m_view)
        m_view->SelectProperties("TREASURE_EDIT");
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kTreasureModuleCommand, true);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
    }
    if (g_StateBar)
        g_StateBar->SetText("module_name", "%s", "Treasure Editor");
    if (m_view)
        m_view->SetModeText("%s", "treasure editing mode");
}

CTreasureEditor::~CTreasureEditor()
{
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kTreasureModuleCommand, false);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
    }
}

void CTreasureEditor::OnFrame()
{
    if (!m_view)
        return;
    m_view->Draw();
    if (!g_ObjectManager)
        return;
    for (int32_t i = 0; i < g_ObjectManager->InstanceCount(); ++i) {
        const CObjectInstance* instance = g_ObjectManager->Instance(i);
        if (!instance)
            continue;
        // -2 is no colour; it stands for an object with neither semantic, which gets no cube.
        const int32_t colour = TreasureColourOf(*instance, -2);
        if (colour != -2)
            m_view->DrawObjectCube(instance, colour);
    }
    // Drawn after the loop so that the picked object shows a cube even when it cannot hold
    // treasure, then in white.
    if (m_pickedObject)
        m_view->DrawObjectCube(m_pickedObject, TreasureColourOf(*m_pickedObject, kTreasureWhite));
}

bool CTreasureEditor::OnKey(const EditorKeyRecord& key)
{
    CEditorModule::OnKey(key);
    return true;
}

void CTreasureEditor::OnMouse(const EditorMouseRecord& mouse)
{
    CEditorModule::OnMouse(mouse);
    // The pick is renewed before the click is looked at, so the click acts on what is under the
    // cursor now.
    PickObjectAtCursor();
    if (!mouse.leftPressed || !m_pickedObject || !g_ObjectManager)
        return;
    CObjectInstance& instance = *m_pickedObject;
    if (mouse.ctrl) {
        g_ObjectManager->ReadExternalInfo(&instance);
        RemoveObjectSemantic(instance.semantics, kSemTreasure);
    } else {
        // An object without an inventory, or one already marked, is left alone and nothing is
        // written.
        if (!HasSemantic(instance.semantics, kSemInventory) || HasSemantic(instance.semantics, kSemTreasure))
            return;
        g_ObjectManager->ReadExternalInfo(&instance);
        SetSemanticBytes(instance.semantics.values, instance.semantics.mask, kSemTreasure, 0, 0);
        SetSemanticBytes(instance.semantics.values, instance.semantics.mask, kSemGenerated, 0, 0);
    }
    WriteTreasureInstance(instance);
}
