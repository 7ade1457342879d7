// The pattern of the editor's windows: a plate that owns an inner control
// plate holding the window's form (loaded from a layout file, with the
// program-built widgets registered before the load) and its pixel buffer.
// The window's own size stays 0; on screen it is the inner plate. Editor
// windows stand on plate layer 14, remember their position under the keys
// (3, window id, 1, 0) and never resize; a press anywhere that no control
// takes drags them. The fonts every editor widget draws with live here too.
#pragma once

#include "gui/BMControl.h"
#include "plates/ControlPlate.h"
#include "plates/Plate.h"

#include <cstdint>
#include <vector>

class CBMControl;
class CFont;

constexpr int kEditorPlateLayer = 14;
constexpr int kEditorWindowDefaultX = 10;
constexpr int kEditorWindowDefaultY = 10;
constexpr int32_t kEditorWindowPersistKey = 3;

// GUI font 21, the normal text of lists, menus and the status bar; null
// when the GUI has fewer fonts.
CFont* GetEditorFont();
// GUI font 1: selected rows, highlighted entries, marks; it measures rows.
CFont* GetEditorHighlightFont();
// The larger of the two fonts' line heights (a missing font counts 0).
int GetEditorRowHeight();

class CEditorWindow : public CPlate {
public:
    CEditorWindow() = default;
    // Deletes the inner plate when the window class has not done so.
    ~CEditorWindow() override;

    int GetResizeDirection(int, int) override { return 0; }
    int HitTest(int x, int y) override;
    int IsDragArea(int, int) override { return 1; }
    int MouseWheel(int) override { return 0; }
    int MouseMove(int x, int y) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int held, int x, int y) override;
    int KeyDown(int virtualKey, int modifiers) override;
    int Char(int character, intptr_t lParam) override;
    int KeyUp(int virtualKey, int modifiers) override;
    bool HoldsKeyFocus() override;
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    // Passes the tick on; the window closes when the inner plate closed
    // itself.
    void Update(int ticked) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

    CControlPlate* InnerPlate() const { return m_inner; }
    // The form, null without an inner plate.
    CBMControl* GetForm() const;
    // The control of that name in the form, null when there is none.
    CBMControl* FindControl(const char* name) const;
    template <class T>
    T* Find(const char* name) const
    {
        return dynamic_cast<T*>(FindControl(name));
    }

protected:
    // A program-built widget for the layout's custom control of that id, and
    // a handler for its buttons of that callback id; both are for the next
    // Assemble only.
    void RegisterWidget(int id, CBMControl* widget);
    void RegisterHandler(int id, TBMCallback function, void* data, intptr_t value);
    // Loads the object of the layout file and wraps it in an inner plate of
    // width × height; then the registrations are dropped, so that no later
    // layout takes a widget or a handler of this window. False when the
    // layout has no such object (the window then has no inner plate and
    // hits nothing).
    bool Assemble(const char* file, const char* object, int width, int height);
    // Whether the form holds the widget (found by its name): a widget that
    // no custom control took stays its creator's to delete.
    bool FormHolds(CBMControl* widget) const;
    // Deletes the inner plate, its form and the widgets the form holds.
    void DeleteInnerPlate();

    CControlPlate* m_inner = nullptr;

private:
    std::vector<int> m_widgetIds;
    std::vector<int> m_handlerIds;
};

// A control plate whose picture goes to the renderer with the last drawing
// argument 0 instead of the control plate's 3; otherwise a control plate.
class CEditorControlPlate : public CControlPlate {
public:
    CEditorControlPlate(CBMControl* form, int width, int height);
};

// The position stored under the four keys into *x, *y; both unchanged when
// there is no such entry (or it is not 8 bytes).
void GetEditorWindowPos(int32_t key0, int32_t key1, int32_t key2, int32_t key3, int32_t* x, int32_t* y);
// Puts the window on the editor's layer at its remembered position
// (default (10, 10)) and names the keys under which it remembers it when
// it goes.
void OpenEditorWindow(CPlate* window, int32_t id);
