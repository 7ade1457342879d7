/*
 * Holds one image of the cache by its slot and asks the cache for the record at each use, so no
 * sprite pointer is kept.
 */
#include "plates/PlateImage.h"

#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"

void CPlateImage::Set(int32_t image, int32_t list)
{
    // A number the list does not hold would be fatal in the cache.
    const bool held = g_ImageManager && image >= 0 && image < g_ImageManager->GetImageCount(list);
    const int32_t slot = held ? g_ImageManager->RequestImage(image, list) : -1;
    // After the request, so setting the same picture again never leaves it without a holder in
    // between.
    Release();
    m_image = image;
    m_list = list;
    m_slot = slot;
}

void CPlateImage::Release()
{
    if (m_slot >= 0 && g_ImageManager)
        g_ImageManager->ReleaseImage(m_slot, m_list);
    // With the slot at -1, a further Release gives nothing back twice.
    m_slot = -1;
    m_image = -1;
    m_list = -1;
}

const TSprite* CPlateImage::Sprite() const
{
    if (m_slot < 0 || !g_ImageManager)
        return nullptr;
    const TImageRecord* record = g_ImageManager->GetImage(m_slot, m_list);
    return record ? record->Sprite() : nullptr;
}

int32_t CPlateImage::Width() const
{
    const TSprite* sprite = Sprite();
    return sprite ? sprite->width : 0;
}

int32_t CPlateImage::Height() const
{
    const TSprite* sprite = Sprite();
    return sprite ? sprite->height : 0;
}
