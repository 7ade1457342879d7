// A bordered, resizable plate around a form: the form is drawn into a
// buffer of the plate's size less the frame, with the frame's pictures
// around it. An optional content control replaces the form for input and
// drawing until it is marked finished.
#pragma once

#include "plates/Plate.h"

#include <cstdint>
#include <vector>

class CBMControl;
struct TSprite;

// Draws a frame of eight pictures (top-left, top, top-right, left, right,
// bottom-left, bottom, bottom-right) around the rectangle; the three other
// corners one depth nearer than the rest. Missing pictures are skipped.
void DrawPlateFrame(VorskedRenderer* renderer, const TSprite* const pictures[8], int x, int y, int depth,
                    int width, int height);

class CFramedPlate : public CPlate {
public:
    // Owns the form; the size is fitted to it.
    explicit CFramedPlate(CBMControl* form);
    ~CFramedPlate() override;

    // Sizes of at least 41 and, unless the plate only grows, room for the
    // form inside the frame. Remembers the size it replaces.
    void Fit(int width, int height);
    // Owns the control, deleting the one it replaces.
    void SetContent(CBMControl* content);
    CBMControl* Content() const { return m_content; }
    // The content is deleted at the next update.
    void FinishContent() { m_contentFinished = 1; }
    CBMControl* Form() const { return m_form; }

    int GetResizeDirection(int x, int y) override;
    int HitTest(int x, int y) override;
    int IsDragArea(int x, int y) override;
    int MouseWheel(int) override { return 0; }
    int MouseMove(int x, int y) override;
    int MouseDown(int button, int x, int y) override;
    // A right release that is not a hold closes the plate.
    int MouseUp(int button, int held, int x, int y) override;
    int KeyDown(int virtualKey, int modifiers) override;
    int Char(int character, intptr_t lParam) override;
    int KeyUp(int virtualKey, int modifiers) override;
    void Resize(int* dx, int* dy) override;
    void RestoreSize() override;
    void Update(int ticked) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

    // Whether the inside of the frame starts a drag.
    int32_t m_innerDrag = 1;
    // Whether a right click closes the plate.
    int32_t m_rightClickClose = 1;

    static constexpr int kFrame = 20;

private:
    CBMControl* Target() const;
    void FreePicture();

    CBMControl* m_form;
    int32_t m_frameImages[11];
    int32_t m_dirty = 1;
    std::vector<uint16_t> m_pixels;
    TSprite* m_sprite = nullptr;
    CBMControl* m_content = nullptr;
    int32_t m_contentFinished = 0;
};
