#include "shell/EditorFrames.h"

#include "editor/EditMode.h"
#include "editor/EditorShell.h"
#include "editor/WorldCapture.h"
#include "graphics/SpriteSorter.h"
#include "graphics/TextBoxes.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "plates/PlateManager.h"
#include "shell/FrameCommon.h"
#include "core/ShellState.h"
#include "world/RoofManager.h"

namespace {

void SortSprites()
{
    if (g_SpriteSorter)
        g_SpriteSorter->sortspr();
}

void DrawGui()
{
    if (g_BMGui)
        g_BMGui->Draw(g_VorskedRenderer);
}

} // namespace

void RenderEditorFrame()
{
    if (!g_VorskedRenderer || !g_VorskedSurface || !g_EditMode)
        return;
    StartFrame();
    g_EditMode->Update();
    if (g_RoofManager && g_SpriteSorter)
        g_RoofManager->Update(g_SpriteSorter->m_scrollX, g_SpriteSorter->m_scrollY);
    g_EditMode->UpdateObjects();
    SortSprites();
    g_EditMode->DrawSelection();
    g_EditMode->DrawStatus();
    DrawGui();
    g_TextBoxList.DrawAll();
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    EndFrame();
    // The edit mode's key handling reads the pending key.
    g_EditMode->HandleInput(g_PendingKey);
    ClearClicks();
}

void RenderEditorShellFrame()
{
    if (!g_VorskedRenderer || !g_VorskedSurface || !g_EditorShell)
        return;
    StartFrame();
    g_EditorShell->UpdateInput();
    if (g_PlateManager)
        g_PlateManager->Update(0);
    g_EditorShell->OnFrame();
    const int32_t viewX = g_EditorShell->GetViewX();
    const int32_t viewY = g_EditorShell->GetViewY();
    g_VorskedRenderer->SetViewPosition(viewX, viewY);
    if (g_SpriteSorter) {
        g_SpriteSorter->m_scrollX = viewX;
        g_SpriteSorter->m_scrollY = viewY;
    }
    SortSprites();
    DrawGui();
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    DrawCommandsLocked();
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    EndFrame();
    if (g_WorldCapture)
        g_WorldCapture->Step();
    g_EditorShell->UpdateCapture();
    g_EditorShell->ClearMouseEvents();
    ClearClicks();
}
