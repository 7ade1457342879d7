/*
 * Shows the pictures of scaled list 0 as a grid of thumbnails. The constructor compares image
 * counts with the normal lists and indexes the images that have a size. Draw then walks one
 * screenful of that index, holding each image only while it is drawn. The grid is worked out from
 * the current screen size on each call.
 */
#include "shell/ImageBrowser.h"

#include "core/Error.h"
#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"
#include "core/ShellState.h"

namespace {

constexpr int32_t kThumbnailDepth = -32000;

} // namespace

CImageBrowser::CImageBrowser(CImageManager* normal, std::unique_ptr<CImageManager> scaled)
    : m_normal(normal), m_scaled(std::move(scaled))
{
    // Without both managers the index stays empty and ListsMatch keeps its initial true.
    if (!m_normal || !m_scaled)
        return;
    for (int32_t list : kBrowserCheckedLists) {
        if (list >= m_normal->ListCount() || list >= m_scaled->ListCount())
            continue;
        const int32_t scaledCount = m_scaled->GetImageCount(list);
        const int32_t normalCount = m_normal->GetImageCount(list);
        if (scaledCount != normalCount) {
            m_listsMatch = false;
            Warning("Scaled images don't match normal images in list %d(%d vs %d)", list, scaledCount, normalCount);
        }
    }
    const int32_t count = m_scaled->ListCount() > 0 ? m_scaled->GetImageCount(0) : 0;
    for (int32_t image = 0; image < count; ++image) {
        int32_t width = 0;
        int32_t height = 0;
        m_scaled->GetImageSize(image, 0, &width, &height);
        // Index positions and image numbers can differ: if image 1 has no size, the index starts
        // 0, 2.
        if (width > 0 && height > 0)
            m_index.push_back(image);
    }
}

CImageBrowser::~CImageBrowser() = default;

std::unique_ptr<CImageManager> CImageBrowser::OpenScaledLists()
{
    return std::make_unique<CImageManager>(kScaledImageListDataBase, kScaledImageListIndexBase, kScaledImageListCount,
                                           0u, 0u, 0);
}

int32_t CImageBrowser::Columns() const
{
    return g_ScreenWidth / kImageBrowserCell;
}

int32_t CImageBrowser::Rows() const
{
    return g_ScreenHeight / kImageBrowserCell;
}

void CImageBrowser::CellPosition(int32_t cell, int32_t* x, int32_t* y) const
{
    // At least one column is assumed, to avoid dividing by zero on a screen narrower than a cell.
    // With 1024 pixels there are 8 columns, so cell 10 lies at x 256, y 128.
    const int32_t columns = Columns() > 0 ? Columns() : 1;
    *x = cell % columns * kImageBrowserCell;
    *y = cell / columns * kImageBrowserCell;
}

void CImageBrowser::Draw(int32_t first)
{
    if (!m_scaled || !g_VorskedRenderer || first < 0)
        return;
    const int32_t cells = Columns() * Rows();
    for (int32_t cell = 0; cell < cells && size_t(first + cell) < m_index.size(); ++cell) {
        const int32_t image = m_index[size_t(first + cell)];
        const int32_t slot = m_scaled->RequestImage(image, 0);
        if (slot < 0)
            continue;
        const TImageRecord* record = m_scaled->GetImage(slot, 0);
        if (record && record->Sprite()) {
            int32_t x = 0;
            int32_t y = 0;
            CellPosition(cell, &x, &y);
            g_VorskedRenderer->DrawSprite(record->Sprite(), x + (kImageBrowserCell - record->width) / 2,
                                          y + (kImageBrowserCell - record->height) / 2, kThumbnailDepth, 0, 0, 0, 0);
        }
        // Balances RequestImage for each slot obtained, even when there was no sprite to draw.
        m_scaled->ReleaseImage(slot, 0);
    }
}
