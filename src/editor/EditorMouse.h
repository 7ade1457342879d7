// The world editor's own mouse: the polled window mouse, the object type
// held in it with its semantics, and the cursor picture drawn each frame.
#pragma once

#include "gui/PolledMouse.h"
#include "world/ObjectSemantics.h"

#include <cstdint>

class CEditorMouse : public CPolledMouse {
public:
    explicit CEditorMouse(HWND window);
    ~CEditorMouse() override;

    // Takes an object of that type with those semantics into the mouse.
    void SetObjectInMouse(int32_t parent, const ObjectSemantics& semantics);
    void ClearObjectInMouse();
    bool HasObjectInMouse() const { return m_holding != 0; }
    int32_t GetObjectInMouseType() const { return m_heldParent; }
    const ObjectSemantics& GetObjectInMouseSemantics() const { return m_heldSemantics; }

    // The cursor, and the held object's picture under it.
    void Draw();

    // A playback's recorded state; the right button rides in the right-held
    // field, which the editor reads as the button being down.
    void ApplyEditorState(const TMouseState& state);
    TMouseState EditorState() const;

    // The older edit mode keeps it equal to its object height.
    int32_t m_heldHeight = 0;

private:
    int32_t m_holding = 0;
    int32_t m_heldParent = -1;
    ObjectSemantics m_heldSemantics{};
    int32_t m_heldBlock = -1;
    int32_t m_cursorSlot = -1;
    int32_t m_frame = 0;
    uint32_t m_frameTime = 0;
};
