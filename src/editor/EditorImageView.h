// The editor's picture of one image of an image list (the property
// dialog's picture of an object type): 64 × 64, placed in a form through
// the GUI's object registry, drawn only into its plate's surface.
#pragma once

#include "gui/BMControl.h"

#include <cstdint>

class CImageManager;

class CEditorImageView : public CBMControl {
public:
    // The images come from `images`, which may be null (nothing shown).
    explicit CEditorImageView(CImageManager* images);
    // Releases the image (kept cached).
    ~CEditorImageView() override;

    // Ignored without an image manager or when either is -1; else the
    // current image is released at once and the new one requested.
    void SetImage(int32_t image, int32_t list);
    // Step with wrap-around over the list's size; the image shown, or -1
    // without an image manager or list.
    int32_t PreviousImage();
    int32_t NextImage();

    int32_t Image() const { return m_image; }
    int32_t List() const { return m_list; }
    int32_t Slot() const { return m_slot; }
    CImageManager* Images() const { return m_images; }

    int MouseDown(int, int, int) override { return -1; }
    int MouseUp(int, int, int) override { return -1; }
    int MouseMove(int, int) override { return -1; }
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override { return 0; }
    int HitTest(int x, int y) override;

private:
    int32_t Step(int32_t by);
    int32_t Request();
    void Release(int32_t freeNow);

    CImageManager* m_images;
    int32_t m_image = -1;
    int32_t m_list = -1;
    int32_t m_slot = -1;
};
