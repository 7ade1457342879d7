/*
 * Shows one image of an image list and holds a single requested slot for it. SetImage and Step
 * both release the old slot, change the numbers and request anew, and DrawToSurface draws whatever
 * the slot then gives. A slot of -1 means that nothing is held and nothing is drawn.
 */
#include "editor/EditorImageView.h"

#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "gui/BMSurface.h"

namespace {

constexpr int kImageViewSize = 64;

} // namespace

CEditorImageView::CEditorImageView(CImageManager* images) : m_images(images)
{
    m_width = kImageViewSize;
    m_height = kImageViewSize;
}

CEditorImageView::~CEditorImageView()
{
    Release(0);
}

void CEditorImageView::Release(int32_t freeNow)
{
    // The slot is given back together with the list it was requested from, so this must run before
    // m_list changes.
    if (m_images && m_slot != -1)
        m_images->ReleaseImage(m_slot, m_list, freeNow);
    m_slot = -1;
}

void CEditorImageView::SetImage(int32_t image, int32_t list)
{
    if (!m_images || image == -1 || list == -1)
        return;
    Release(1);
    m_image = image;
    m_list = list;
    m_slot = Request();
}

// A number the list lacks shows nothing rather than failing the request.
int32_t CEditorImageView::Request()
{
    if (m_list < 0 || m_list >= m_images->ListCount() || m_image < 0 || m_image >= m_images->GetImageCount(m_list))
        return -1;
    return m_images->RequestImage(m_image, m_list);
}

int32_t CEditorImageView::Step(int32_t by)
{
    if (!m_images || m_list < 0 || m_list >= m_images->ListCount())
        return -1;
    const int32_t size = m_images->GetImageCount(m_list);
    if (size <= 0)
        return -1;
    Release(0);
    // Adding size makes a negative remainder positive: from image 0 of 5, a step of -1 gives (-1 +
    // 5) % 5 = 4, and from 4 a step of 1 gives 0.
    m_image = ((m_image + by) % size + size) % size;
    m_slot = Request();
    return m_image;
}

int32_t CEditorImageView::PreviousImage()
{
    return Step(-1);
}

int32_t CEditorImageView::NextImage()
{
    return Step(1);
}

void CEditorImageView::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    if (!surface || !m_images || m_slot == -1)
        return;
    TImageRecord* record = m_images->GetImage(m_slot, m_list);
    const TSprite* sprite = record ? record->Sprite() : nullptr;
    const int width = surface->right - surface->left;
    const int height = surface->bottom - surface->top;
    if (!sprite || width <= 0 || height <= 0)
        return;
    // The position is made relative to the clip area. The last argument is the gap between rows in
    // 16-bit pixels, hence the pitch in bytes halved less the width.
    BlitSprite16(surface->ClipOrigin(), sprite, width, height, x - surface->left, y - surface->top,
                 surface->pitch / 2 - width);
}

int CEditorImageView::HitTest(int x, int y)
{
    // The edges at 0 do not count: with a size of 64, positions 1 to 63 hit.
    return x > 0 && x < m_width && y > 0 && y < m_height ? -1 : 0;
}
