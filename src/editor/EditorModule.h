// The base of the world editor's modules, and the two input records the
// editor shell hands the active module every frame.
#pragma once

#include <cstdint>

class CEditorMapView;
class CObjectInstance;

// The frame's key: the virtual-key code that went down since the last
// frame (0 none), Shift and Ctrl held, and whether the key is held now.
struct EditorKeyRecord {
    uint8_t key = 0;
    uint8_t shift = 0;
    uint8_t ctrl = 0;
    uint8_t down = 0;
};

// The frame's mouse, in view pixels; the cell is the 64-unit world square
// under the pointer. Left presses count only outside the plates.
struct EditorMouseRecord {
    int32_t x = 0;
    int32_t y = 0;
    int32_t cellX = 0;
    int32_t cellY = 0;
    bool leftPressed = false;
    bool leftReleased = false;
    bool rightPressed = false;
    bool rightReleased = false;
    bool leftDown = false;
    bool rightDown = false;
    bool shift = false;
    bool ctrl = false;
};

class CEditorModule {
public:
    explicit CEditorModule(CEditorMapView* view);
    virtual ~CEditorModule();
    CEditorModule(const CEditorModule&) = delete;
    CEditorModule& operator=(const CEditorModule&) = delete;

    // A command the shell did not handle: the view's commands by default.
    virtual int OnCommand(int32_t id);
    // The view's floor, plates, cursor and objects, and "undefined module".
    virtual void OnFrame();
    // Shift with '1' to '6' toggles a view layer; true when handled.
    virtual bool OnKey(const EditorKeyRecord& key);
    // Keeps the pointer position; overrides call it too.
    virtual void OnMouse(const EditorMouseRecord& mouse);
    // The live object under a 4 x 4 box at the pointer, as the last sort
    // picked it, into the picked object.
    virtual void PickObjectAtCursor();

    CEditorMapView* View() const { return m_view; }
    CObjectInstance* PickedObject() const { return m_pickedObject; }
    int32_t MouseX() const { return m_mouseX; }
    int32_t MouseY() const { return m_mouseY; }

protected:
    CEditorMapView* m_view;
    CObjectInstance* m_pickedObject = nullptr;
    int32_t m_mouseX = 0;
    int32_t m_mouseY = 0;
};
