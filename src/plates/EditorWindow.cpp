/*
 * Wraps an inner control plate, built from a layout object, in a window that forwards input, ticks
 * and drawing to it and closes once the inner plate has closed. Widgets and handlers must be
 * registered before Assemble, which loads the form while they stand in the shared g_BMGui
 * registries and then clears their ids. Without an inner plate the forwarded calls return 0 or
 * false and nothing is drawn. The free functions pick the fonts and open a window at its stored
 * position.
 */
#include "plates/EditorWindow.h"

#include "core/ByteOrder.h"
#include "core/Persist.h"
#include "graphics/Font.h"
#include "gui/BMGui.h"
#include "gui/BmgLayout.h"
#include "plates/ControlPlate.h"
#include "plates/PlateManager.h"

#include <algorithm>

CFont* GetEditorFont()
{
    return g_BMGui ? g_BMGui->GetFont(21) : nullptr;
}

CFont* GetEditorHighlightFont()
{
    return g_BMGui ? g_BMGui->GetFont(1) : nullptr;
}

int GetEditorRowHeight()
{
    const CFont* normal = GetEditorFont();
    const CFont* highlight = GetEditorHighlightFont();
    return std::max(normal ? int(normal->LineHeight()) : 0, highlight ? int(highlight->LineHeight()) : 0);
}

CEditorWindow::~CEditorWindow()
{
    DeleteInnerPlate();
}

void CEditorWindow::DeleteInnerPlate()
{
    delete m_inner;
    m_inner = nullptr;
}

void CEditorWindow::RegisterWidget(int id, CBMControl* widget)
{
    // Without a GUI the id is not recorded either, so m_widgetIds lists just the ids that Assemble
    // has to clear.
    if (!g_BMGui)
        return;
    g_BMGui->RegisterObject(id, widget);
    m_widgetIds.push_back(id);
}

void CEditorWindow::RegisterHandler(int id, TBMCallback function, void* data, intptr_t value)
{
    if (!g_BMGui)
        return;
    g_BMGui->RegisterCallback(id, function, data, value);
    m_handlerIds.push_back(id);
}

bool CEditorWindow::Assemble(const char* file, const char* object, int width, int height)
{
    // The old form goes before the new one is loaded, so a failed load leaves no inner plate
    // rather than the previous one.
    DeleteInnerPlate();
    CBMControl* form = g_BMGui ? LoadBmgObject(file, object, 0) : nullptr;
    // This stands before the check of the form, so the registrations are dropped after a failed
    // load too.
    if (g_BMGui) {
        for (const int id : m_widgetIds)
            g_BMGui->RegisterObject(id, nullptr);
        for (const int id : m_handlerIds)
            g_BMGui->RegisterCallback(id, nullptr, nullptr, 0);
    }
    m_widgetIds.clear();
    m_handlerIds.clear();
    if (!form)
        return false;
    m_inner = new CControlPlate(form, width, height);
    return true;
}

bool CEditorWindow::FormHolds(CBMControl* widget) const
{
    // The pointers are compared because another control may carry the same name. A widget without
    // a name counts as not held.
    return widget && widget->Name() && FindControl(widget->Name()) == widget;
}

CBMControl* CEditorWindow::GetForm() const
{
    return m_inner ? m_inner->GetForm() : nullptr;
}

CBMControl* CEditorWindow::FindControl(const char* name) const
{
    CBMControl* form = GetForm();
    return form && name ? form->MatchName(name) : nullptr;
}

int CEditorWindow::HitTest(int x, int y)
{
    return m_inner ? m_inner->HitTest(x, y) : 0;
}

int CEditorWindow::MouseMove(int x, int y)
{
    return m_inner ? m_inner->MouseMove(x, y) : 0;
}

int CEditorWindow::MouseDown(int button, int x, int y)
{
    return m_inner ? m_inner->MouseDown(button, x, y) : 0;
}

int CEditorWindow::MouseUp(int button, int held, int x, int y)
{
    return m_inner ? m_inner->MouseUp(button, held, x, y) : 0;
}

bool CEditorWindow::HoldsKeyFocus()
{
    return m_inner && m_inner->HoldsKeyFocus();
}

int CEditorWindow::KeyDown(int virtualKey, int modifiers)
{
    return m_inner ? m_inner->KeyDown(virtualKey, modifiers) : 0;
}

int CEditorWindow::Char(int character, intptr_t lParam)
{
    return m_inner ? m_inner->Char(character, lParam) : 0;
}

int CEditorWindow::KeyUp(int virtualKey, int modifiers)
{
    return m_inner ? m_inner->KeyUp(virtualKey, modifiers) : 0;
}

void CEditorWindow::Update(int ticked)
{
    if (!m_inner)
        return;
    m_inner->Update(ticked);
    // Tested after the inner update, so a close during this tick is passed on in the same tick;
    // IsClosing keeps Close from being called again.
    if (!IsClosing() && m_inner->IsClosing())
        Close();
}

void CEditorWindow::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    if (m_inner)
        m_inner->Draw(renderer, x, y, depth);
}

CEditorControlPlate::CEditorControlPlate(CBMControl* form, int width, int height) : CControlPlate(form, width, height)
{
    m_drawLast = 0;
}

void GetEditorWindowPos(int32_t key0, int32_t key1, int32_t key2, int32_t key3, int32_t* x, int32_t* y)
{
    CPersist* persist = GetPersist();
    // An entry is two little-endian 32-bit numbers, x then y, hence 8 bytes.
    if (!persist || persist->GetSize(key0, key1, key2, key3) != 8)
        return;
    uint8_t position[8];
    // The buffer starts with the caller's position, so if GetData writes nothing, the same numbers
    // are read back.
    PutLE32(position, *x);
    PutLE32(position + 4, *y);
    persist->GetData(key0, key1, key2, key3, position);
    *x = GetLE32(position);
    *y = GetLE32(position + 4);
}

void OpenEditorWindow(CPlate* window, int32_t id)
{
    if (!window)
        return;
    int32_t x = kEditorWindowDefaultX;
    int32_t y = kEditorWindowDefaultY;
    // These keys must match those given to SetPersistKeys below, or the window would not reopen
    // where it was left.
    GetEditorWindowPos(kEditorWindowPersistKey, id, 1, 0, &x, &y);
    window->SetPersistKeys(kEditorWindowPersistKey, id, 1, 0);
    if (g_PlateManager)
        g_PlateManager->AddPlate(kEditorPlateLayer, window, x, y, 0);
}
