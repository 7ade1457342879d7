// The whole-map overview: one pixel per tile (the average colour of its
// floor picture), scrolled over the screen, with a rectangle at the mouse;
// the block of rectangle 0 moves to rectangle 1.
#include "shell/EditMode.h"

#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/ShellState.h"
#include "graphics/ImageListFormat.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "platform/win32/GamePath.h"
#include "shell/Mouse.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace {

// Counted in overview pixels, so one key press scrolls by 64 tiles.
constexpr int32_t kOverviewScrollStep = 64;
constexpr int32_t kOverviewMark = 10;
constexpr int32_t kOverviewDepth = 0;

// Without a configuration the pixels are taken as 5-6-5, otherwise as 5-6-5 or 5-5-5 by its
// setting.
bool OverviewIs565()
{
    return !g_Config || g_Config->rgb565 != 0;
}

// The average of a plain tile picture, per channel.
uint16_t AverageTilePixel(const uint16_t* pixels, bool is565)
{
    // Green begins at bit 5 in both formats; only its width and the place of red differ.
    constexpr int greenShift = 5;
    const uint32_t greenMask = is565 ? 0x3F : 0x1F;
    const int redShift = is565 ? 11 : 10;
    // The channels are summed apart so that none carries into another. The largest sum, 4096 x 63
    // = 258048, fits easily, and the division rounds down: half the pixels at 31 and half at 0
    // give 15.
    uint32_t red = 0, green = 0, blue = 0;
    constexpr int32_t kCount = kTileUnits * kTileUnits;
    for (int32_t i = 0; i < kCount; ++i) {
        red += (pixels[i] >> redShift) & 0x1F;
        green += (pixels[i] >> greenShift) & greenMask;
        blue += pixels[i] & 0x1F;
    }
    red /= kCount;
    green /= kCount;
    blue /= kCount;
    return uint16_t(red << redShift | green << greenShift | blue);
}

} // namespace

// The screen buffer lives only while the overview is on. The map picture is kept when it closes,
// so opening it again needs no new calculation.
void CEditMode::ToggleOverviewBuffer()
{
    if (m_overviewOn) {
        m_overviewOn = false;
        m_overviewScreen.clear();
        m_overviewScreen.shrink_to_fit();
        FreeSprite(&m_overviewSprite);
        return;
    }
    m_overviewOn = true;
    m_overviewScreen.assign(size_t(std::max(g_ScreenWidth, 0)) * size_t(std::max(g_ScreenHeight, 0)), 0);
}

void CEditMode::BuildOverviewPicture()
{
    Warning("Stand by for map calculation...");
    // Filled before the early returns below: the picture then has its full size, which
    // CopyOverviewToScreen relies on, and Update does not start the calculation again on every
    // frame. Tiles that cannot be read stay 0.
    m_overviewPicture.assign(size_t(kOverviewWidth) * kOverviewHeight, 0);
    if (!g_World)
        return;
    const bool is565 = OverviewIs565();
    // One average per tile picture, indexed by image number, so the pass over the world only has
    // to look colours up.
    std::vector<uint16_t> averages;
    if (g_ImageManager) {
        const int32_t count = g_ImageManager->GetImageCount(kTileImageList);
        averages.assign(size_t(std::max(count, 0)), 0);
        for (int32_t image = 0; image < count; ++image) {
            const int32_t slot = g_ImageManager->RequestImage(image, kTileImageList);
            if (slot < 0)
                continue;
            const TImageRecord* record = g_ImageManager->GetImage(slot, kTileImageList);
            // AverageTilePixel reads a full block of plain pixels, which sprite data is not, so
            // sprites keep the average 0.
            if (record && record->data && !(record->flags & kImageIsSprite))
                averages[size_t(image)] = AverageTilePixel(static_cast<const uint16_t*>(record->data), is565);
            g_ImageManager->ReleaseImage(slot, kTileImageList);
        }
    }
    // The world file is read row by row: one read per row, not per tile.
    FILE* file = g_World->IsOpen() ? GameFopen(g_World->FileName().c_str(), "rb") : nullptr;
    if (!file)
        return;
    std::vector<uint8_t> bytes;
    for (int32_t row = 0; row < kWorldRows; ++row) {
        const int64_t start = g_World->RowOffset(row);
        const int64_t end = g_World->RowOffset(row + 1);
        // A row runs up to the start of the next one. One that is shorter than its own offset
        // table, or that cannot be reached in the file, is skipped and stays 0.
        if (end - start < kRowTableSize || std::fseek(file, long(start), SEEK_SET) != 0)
            continue;
        bytes.resize(size_t(end - start));
        if (std::fread(bytes.data(), bytes.size(), 1, file) != 1)
            continue;
        for (int32_t column = 0; column < kWorldColumns; ++column) {
            // The row's table: each tile's offset counted from the byte after it.
            const size_t at = size_t(kRowTableSize) + uint16_t(GetLE16(&bytes[size_t(column) * 2]));
            // The offset was taken as unsigned, so 40000 does not turn negative. A tile whose
            // header would run past the end of the row is left out.
            if (at + kTileHeaderSize > bytes.size())
                continue;
            const int16_t floor = GetLE16(&bytes[at]);
            if (floor >= 0 && size_t(floor) < averages.size())
                m_overviewPicture[size_t(row) * kOverviewWidth + size_t(column)] = averages[size_t(floor)];
        }
    }
    std::fclose(file);
}

void CEditMode::OverviewKeys(int key)
{
    switch (key) {
    case VK_ESCAPE:
        ToggleOverviewBuffer();
        break;
    case 'M':
        // An empty picture is the sign for Update to calculate it anew, which happens in the same
        // call.
        m_overviewPicture.clear();
        break;
    case VK_DOWN:
        // This limit is loose; CopyOverviewToScreen pulls the scroll back so that the last
        // screenful stays in view.
        m_overviewScrollY = std::min(m_overviewScrollY + kOverviewScrollStep, kOverviewHeight);
        break;
    case VK_UP:
        m_overviewScrollY = std::max(m_overviewScrollY - kOverviewScrollStep, 0);
        break;
    case VK_NUMPAD8:
        m_rectHeight = std::max(m_rectHeight - 1, 0);
        break;
    case VK_NUMPAD2:
        m_rectHeight = std::min(m_rectHeight + 1, kOverviewHeight - 1);
        break;
    case VK_NUMPAD4:
        m_rectWidth = std::max(m_rectWidth - 1, 0);
        break;
    case VK_NUMPAD6:
        m_rectWidth = std::min(m_rectWidth + 1, kOverviewWidth - 1);
        break;
    case 'H':
        // Flips between 0 and 1. The rectangle left behind keeps its last place while the other
        // one follows the mouse, which is how source and target are both set before 'X'.
        m_activeRect ^= 1;
        break;
    case 'X':
        MoveMapBlock();
        break;
    default:
        break;
    }
}

void CEditMode::Update()
{
    // Keys come first, so closing the overview with Escape ends this call before anything is
    // drawn.
    OverviewKeys(g_PendingKey);
    if (!m_overviewOn)
        return;
    if (m_overviewPicture.empty())
        BuildOverviewPicture();
    // The copy must come before the mark: it wipes the screen buffer and settles the scroll
    // position from which MarkOverviewRect works out its tiles.
    CopyOverviewToScreen();
    MarkOverviewRect();
    FreeSprite(&m_overviewSprite);
    if (g_ScreenWidth > 0 && g_ScreenHeight > 0 && !m_overviewScreen.empty())
        m_overviewSprite = ConvertBitmapToSprite16(m_overviewScreen.data(), g_ScreenWidth, g_ScreenHeight);
    if (g_VorskedRenderer && m_overviewSprite) {
        g_VorskedRenderer->SetViewPosition(0, 0);
        g_VorskedRenderer->DrawSprite(m_overviewSprite, 0, 0, kOverviewDepth, 0, 0, 0, 0);
    }
    if (g_Mouse)
        g_Mouse->ClearClicks();
}

void CEditMode::CopyOverviewToScreen()
{
    const int32_t width = std::min(g_ScreenWidth, kOverviewWidth);
    const int32_t height = std::min(g_ScreenHeight, kOverviewHeight);
    // The scroll is limited before the buffer check, so it is valid for MarkOverviewRect even if
    // nothing is copied. It also keeps each row copy inside the picture.
    m_overviewScrollX = std::clamp(m_overviewScrollX, 0, kOverviewWidth - width);
    m_overviewScrollY = std::clamp(m_overviewScrollY, 0, kOverviewHeight - height);
    // The buffer got its size when the overview was opened; if the screen has become larger since,
    // nothing is copied.
    if (m_overviewScreen.size() < size_t(g_ScreenWidth) * size_t(g_ScreenHeight))
        return;
    // On a screen larger than the overview, the part beside and below it stays 0.
    std::fill(m_overviewScreen.begin(), m_overviewScreen.end(), uint16_t(0));
    for (int32_t row = 0; row < height; ++row)
        std::copy_n(&m_overviewPicture[size_t(m_overviewScrollY + row) * kOverviewWidth + size_t(m_overviewScrollX)],
                    width, &m_overviewScreen[size_t(row) * size_t(g_ScreenWidth)]);
}

// Moves the active rectangle to the mouse and brightens it on the screen. Rectangles are kept in
// tiles with x1 and y1 left out: scroll 100, mouse 20 and width 5 give x0 120 and x1 125, columns
// 120 to 124.
void CEditMode::MarkOverviewRect()
{
    const int32_t mx = g_Mouse ? g_Mouse->m_x : 0;
    const int32_t my = g_Mouse ? g_Mouse->m_y : 0;
    const int32_t x0 = std::min(m_overviewScrollX + mx, kOverviewWidth - 1);
    const int32_t y0 = std::min(m_overviewScrollY + my, kOverviewHeight - 1);
    const int32_t x1 = std::min(x0 + m_rectWidth, kOverviewWidth - 1);
    const int32_t y1 = std::min(y0 + m_rectHeight, kOverviewHeight - 1);
    // Stored before the buffer check, because MoveMapBlock needs the rectangle whether or not it
    // is drawn.
    m_rects[m_activeRect] = {x0, y0, x1, y1};
    if (m_overviewScreen.size() < size_t(g_ScreenWidth) * size_t(g_ScreenHeight))
        return;
    const bool is565 = OverviewIs565();
    const int redShift = is565 ? 11 : 10;
    const uint32_t greenMax = is565 ? 0x3F : 0x1F;
    const int sx0 = std::max(x0 - m_overviewScrollX, 0), sx1 = std::min(x1 - m_overviewScrollX, g_ScreenWidth);
    const int sy0 = std::max(y0 - m_overviewScrollY, 0), sy1 = std::min(y1 - m_overviewScrollY, g_ScreenHeight);
    for (int32_t y = sy0; y < sy1; ++y)
        for (int32_t x = sx0; x < sx1; ++x) {
            uint16_t& pixel = m_overviewScreen[size_t(y) * size_t(g_ScreenWidth) + size_t(x)];
            uint32_t red = (pixel >> redShift) & 0x1F;
            uint32_t green = (pixel >> 5) & greenMax;
            uint32_t blue = pixel & 0x1F;
            // Each channel stops at its maximum, since a carry would spill into its neighbour: red
            // 28 becomes 31, not 38. Rectangle 0 is raised in all three channels and turns whiter,
            // rectangle 1 only in red.
            red = std::min<uint32_t>(red + kOverviewMark, 0x1F);
            if (m_activeRect == 0) {
                green = std::min<uint32_t>(green + kOverviewMark, greenMax);
                blue = std::min<uint32_t>(blue + kOverviewMark, 0x1F);
            }
            pixel = uint16_t(red << redShift | green << 5 | blue);
        }
}

// Every tile of the block is read before any is written, so a block moved
// over itself keeps its tiles; tiles whose place would lie outside the world
// stay where they are.
void CEditMode::MoveMapBlock()
{
    if (!g_World)
        return;
    // Rectangle 0 gives the size of the block; of rectangle 1 only the top left corner counts.
    // With x0 at 10 and 50, column 12 goes to column 52.
    const TOverviewRect& from = m_rects[0];
    const TOverviewRect& to = m_rects[1];
    struct TMovedTile {
        int32_t column, row, toColumn, toRow;
        TileRecord record;
    };
    std::vector<TMovedTile> tiles;
    for (int32_t column = from.x0; column < from.x1; ++column)
        for (int32_t row = from.y0; row < from.y1; ++row) {
            const int32_t toColumn = to.x0 + column - from.x0;
            const int32_t toRow = to.y0 + row - from.y0;
            if (column < 0 || row < 0 || column >= kWorldColumns || row >= kWorldRows || toColumn < 0 || toRow < 0 ||
                toColumn >= kWorldColumns || toRow >= kWorldRows)
                continue;
            TMovedTile tile{column, row, toColumn, toRow, {}};
            g_World->ReadTile(column, row, &tile.record);
            tiles.push_back(tile);
        }
    // The overflow objects of the block, taken off their tiles.
    struct TMovedOverflow {
        int32_t toColumn, toRow;
        uint32_t a, b;
    };
    // Gathered before the next loop drops these objects from the world's list, each with its new
    // tile. An object names its tile as row x kWorldColumns + column.
    std::vector<TMovedOverflow> overflow;
    for (const TMovedTile& tile : tiles)
        for (const TOverflowObject& object : g_World->GetOverflowList())
            if (object.tile == tile.row * kWorldColumns + tile.column)
                overflow.push_back({tile.toColumn, tile.toRow, object.a, object.b});
    // Either stays empty or gets one entry per moved tile, so index i means the same tile in both
    // lists.
    std::vector<uint16_t> pixels;
    // All old places are cleared before any new one is filled. In a single loop, a block moved one
    // column right would put column 10 into 11 and then wipe it when 11 had its turn.
    for (const TMovedTile& tile : tiles) {
        g_World->DropOverflowObjectsOfTile(tile.column * kTileUnits, tile.row * kTileUnits);
        if (!m_overviewPicture.empty()) {
            uint16_t& pixel = m_overviewPicture[size_t(tile.row) * kOverviewWidth + size_t(tile.column)];
            pixels.push_back(pixel);
            pixel = 0;
        }
        g_World->ClearTileRecord(tile.column, tile.row);
    }
    for (size_t i = 0; i < tiles.size(); ++i) {
        const TMovedTile& tile = tiles[i];
        g_World->PutTileRecord(tile.toColumn, tile.toRow, tile.record);
        if (!pixels.empty())
            m_overviewPicture[size_t(tile.toRow) * kOverviewWidth + size_t(tile.toColumn)] = pixels[i];
    }
    // Overflow entries take world units where PutTileRecord takes tiles, so column 5 is passed as
    // 320.
    for (const TMovedOverflow& object : overflow)
        g_World->AddOverflowEntry(object.toColumn * kTileUnits, object.toRow * kTileUnits, object.a, object.b);
    // The loaded window is made again from the moved tiles.
    m_viewPlaced = false;
    SetView(m_viewX, m_viewY);
    g_World->RebuildCellGrid();
}
