/*
 * Draws the editor's tile palette, image overview and accessory preview into 16-bit surfaces, and
 * builds the Tile Group Window around a palette. The palette and the overview hold cache slots
 * from an image manager while they show them; the preview copies its tiles into one picture and
 * gives the slots back at once. Mouse handling leans on drawing: the palette finds its hovered
 * item while it draws, from the position MouseMove stored, and the overview records there where
 * its entries can be hit. One highlight record is shared by all palettes.
 */
#include "editor/ImageWidgets.h"

#include "editor/AccessoryList.h"
#include "editor/EditorServices.h"
#include "editor/EditorShell.h"
#include "effects/EffectGlow.h"
#include "effects/EffectProcessor.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/SpriteShape.h"
#include "gui/BMGui.h"
#include "gui/BmgLayout.h"
#include "gui/BMSurface.h"
#include "plates/ControlPlate.h"
#include "plates/EditorTextEdit.h"
#include "platform/win32/Win32.h"
#include "world/WorldView.h"

#include <algorithm>
#include <cstdio>

namespace {

// Pixels probed around the pointer on each side: a pointer at 20 tests from 15 to 26.
constexpr int32_t kHoverReach = 5;
constexpr int32_t kOverviewGap = 2;
constexpr int32_t kOverviewList = 2;
constexpr int32_t kAccessoryTileSize = 64;

// The one hover highlight of all palettes.
struct TPaletteHighlight {
    // -1 means no highlight. Otherwise it is the lit item and also part of the effect's key.
    int32_t index = -1;
    const CTilePalette* palette = nullptr;
    int32_t paletteId = 0;
    CEffect* effect = nullptr;
};
TPaletteHighlight g_PaletteHighlight;
// Each palette takes the next number, which keeps its effects apart from another palette's under
// the shared kPaletteHighlightKey.
int32_t g_NextPaletteId = 1;

// The cache slot of an image, -1 when the list lacks it (a number out of
// range shows nothing rather than ending the program).
int32_t RequestWidgetImage(CImageManager* images, int32_t image, int32_t list)
{
    // The list has to pass its range test before GetImageCount is asked about it.
    if (!images || list < 0 || list >= images->ListCount() || image < 0 || image >= images->GetImageCount(list))
        return -1;
    return images->RequestImage(image, list);
}

// Takes the -1 of a failed request as it is and gives null, so callers need to test only the
// sprite.
const TSprite* WidgetSprite(CImageManager* images, int32_t slot, int32_t list)
{
    if (!images || slot == -1)
        return nullptr;
    const TImageRecord* record = images->GetImage(slot, list);
    return record ? record->Sprite() : nullptr;
}

void TileGroupClicked(void*, int32_t index, int32_t)
{
    char text[64];
    std::snprintf(text, sizeof text, "Clicked %d", index);
    MessageBoxA(nullptr, text, "Yo", 0);
}

} // namespace

int32_t EditorPixelFormat()
{
    return WorldViewSettings().pixelFormat;
}

void BlitToEditorSurface(CBMSurface* surface, const TSprite* sprite, int x, int y)
{
    if (!surface || !sprite || !surface->pixels)
        return;
    const int width = surface->right - surface->left;
    const int height = surface->bottom - surface->top;
    if (width <= 0 || height <= 0)
        return;
    // The position is made relative to the clip corner, where the target pointer starts. The last
    // argument is the pixels to skip after each row: a pitch of 1280 bytes is 640 pixels, so a
    // clip 200 wide skips 440.
    BlitSprite16(surface->ClipOrigin(), sprite, width, height, x - surface->left, y - surface->top,
                 surface->pitch / 2 - width);
}

// --- Tile palette ---

CTilePalette::CTilePalette(CImageManager* images) : m_images(images), m_highlightId(g_NextPaletteId++)
{
    m_width = 1;
    m_height = 1;
}

CTilePalette::~CTilePalette()
{
    // The shared record must not keep pointing at a palette that is gone. Another palette's
    // highlight is left alone.
    if (g_PaletteHighlight.palette == this)
        DropHighlight();
    SetSource(nullptr);
}

// The fallback is looked up at each call, not stored, so a palette made before the game's manager
// still finds it later.
CImageManager* CTilePalette::Images() const
{
    return m_images ? m_images : g_ImageManager;
}

const CTilePalette* CTilePalette::HighlightOwner()
{
    return g_PaletteHighlight.index == -1 ? nullptr : g_PaletteHighlight.palette;
}

int32_t CTilePalette::HighlightIndex()
{
    return g_PaletteHighlight.index;
}

void CTilePalette::DropHighlight()
{
    TPaletteHighlight& active = g_PaletteHighlight;
    // The key parts must be the ones AddEffect was given in DrawToSurface. The record is reset
    // even when there is no processor to tell.
    if (active.index != -1 && g_EffectProcessor && active.effect)
        g_EffectProcessor->RemoveEffect(kPaletteHighlightKey, active.index, active.paletteId, 0, active.effect);
    active = TPaletteHighlight{};
}

void CTilePalette::ReleaseItems()
{
    CImageManager* images = Images();
    // m_slots and m_lists run in parallel. A slot of -1 was never granted, so there is nothing to
    // release.
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (images && m_slots[i] != -1)
            images->ReleaseImage(m_slots[i], m_lists[i], 0);
    m_slots.clear();
    m_lists.clear();
}

// Rebuilds the strip from the source, which may be the current one, as Refresh does. An item
// without an image still gets an entry, so indices match the source's and ItemCount can be
// compared with its GetCount. The size is the widest sprite by the sum of the heights: 64x40 and
// 48x30 give 64 by 70. With no sprites it stays 1 by 1.
void CTilePalette::SetSource(CPaletteSource* source)
{
    ReleaseItems();
    m_source = source;
    m_width = 1;
    m_height = 1;
    if (!source)
        return;
    CImageManager* images = Images();
    const int32_t count = std::max(source->GetCount(), 0);
    int32_t height = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t image = -1;
        int32_t list = -1;
        source->GetItem(i, &image, &list);
        const int32_t slot = RequestWidgetImage(images, image, list);
        m_slots.push_back(slot);
        m_lists.push_back(list);
        if (const TSprite* sprite = WidgetSprite(images, slot, list)) {
            m_width = std::max<int>(m_width, sprite->width);
            height += sprite->height;
        }
    }
    if (height > 0)
        m_height = height;
}

void CTilePalette::SetCallback(TPaletteCallback function, void* data)
{
    m_clicked = function;
    m_clickedData = data;
}

int CTilePalette::Refresh()
{
    // Only a changed count triggers a rebuild. A source that swaps its pictures but keeps the
    // count needs a new SetSource call.
    if (m_source && m_source->GetCount() != ItemCount())
        SetSource(m_source);
    return 1;
}

int CTilePalette::MouseDown(int, int, int)
{
    return m_hovered;
}

int CTilePalette::MouseUp(int button, int, int)
{
    // The click counts on release of button 0, for the item found under the pointer by the latest
    // draw.
    if (button != 0 || m_hovered == -1)
        return -1;
    if (m_clicked)
        m_clicked(m_clickedData, m_hovered, 0);
    return 0;
}

int CTilePalette::MouseMove(int x, int y)
{
    // An unchanged position answers -1 even inside the strip.
    if (x == m_lastMouseX && y == m_lastMouseY)
        return -1;
    // Stored even when outside, so that the next draw can end the hover.
    m_lastMouseX = x;
    m_lastMouseY = y;
    return x >= 0 && x < m_width && y >= 0 && y < m_height ? 0 : -1;
}

const TSprite* CTilePalette::ItemSprite(int32_t i) const
{
    return WidgetSprite(Images(), m_slots[size_t(i)], m_lists[size_t(i)]);
}

// Stacks the sprites downwards and finds the hovered item on the way. Items without a sprite take
// no room, just as SetSource gave them no height.
void CTilePalette::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    const int32_t previous = m_hovered;
    m_hovered = -1;
    int32_t offset = 0;
    for (int32_t i = 0; i < ItemCount(); ++i) {
        const TSprite* sprite = ItemSprite(i);
        if (!sprite)
            continue;
        const TSprite* shown = sprite;
        // Subtracting the offset moves the pointer into the sprite's own rows: pointer y 70 over a
        // sprite at offset 64 probes from 1 to 12.
        if (SpriteRectHitTest(sprite, m_lastMouseX - kHoverReach, m_lastMouseY - offset - kHoverReach,
                              m_lastMouseX + kHoverReach + 1, m_lastMouseY - offset + kHoverReach + 1)) {
            m_hovered = i;
            if (g_EffectProcessor) {
                // The glow is made anew when the hover reaches another item or the highlight is
                // not this palette's. Otherwise the running effect goes on from frame to frame.
                if (i != previous || g_PaletteHighlight.palette != this) {
                    DropHighlight();
                    const TGlowParameters parameters{100, 0, 0, 9.0f, 0.5f, 0.1f, 0.1f, 30.0f};
                    auto* glow = new CEffectGlow;
                    glow->Init(sprite, 0, 0, -1, EditorPixelFormat(), &parameters);
                    g_EffectProcessor->AddEffect(glow, kPaletteHighlightKey, i, m_highlightId, 0);
                    g_PaletteHighlight = TPaletteHighlight{i, this, m_highlightId, glow};
                }
                // When Apply gives null, the plain sprite is drawn.
                if (TSprite* lit = g_EffectProcessor->Apply(const_cast<TSprite*>(sprite), kPaletteHighlightKey, i,
                                                            m_highlightId, 0))
                    shown = lit;
            }
        }
        BlitToEditorSurface(surface, shown, x, y + offset);
        offset += sprite->height;
    }
    // The pointer has left the items. A highlight that another palette has taken since stays.
    if (m_hovered == -1 && g_PaletteHighlight.palette == this)
        DropHighlight();
}

// --- Image overview ---

CImageListView::CImageListView(CImageManager* images) : m_images(images) {}

CImageListView::~CImageListView()
{
    Clear();
}

CImageManager* CImageListView::Images() const
{
    return m_images ? m_images : g_ScaledImageManager;
}

void CImageListView::SetCallback(TImageListCallback function, void* data)
{
    m_clicked = function;
    m_clickedData = data;
}

// An image that cannot be had still takes an entry, with slot -1 and no size. Drawing skips it,
// its x stays -1, and so no click reaches it.
void CImageListView::AddImage(int32_t image, int32_t value)
{
    TEntry entry;
    entry.value = value;
    entry.slot = RequestWidgetImage(Images(), image, kOverviewList);
    if (const TSprite* sprite = WidgetSprite(Images(), entry.slot, kOverviewList)) {
        entry.width = sprite->width;
        entry.height = sprite->height;
    }
    m_entries.push_back(entry);
}

void CImageListView::Clear()
{
    CImageManager* images = Images();
    for (const TEntry& entry : m_entries)
        if (images && entry.slot != -1)
            images->ReleaseImage(entry.slot, kOverviewList, 0);
    m_entries.clear();
    // The selection is an index and would point at an unrelated entry once the list is refilled.
    m_selected = -1;
}

// Compares with the places the last draw stored, which are relative to the list's own corner. Any
// button selects.
int CImageListView::MouseDown(int, int x, int y)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const TEntry& entry = m_entries[i];
        // An entry not drawn yet has no place to be hit at.
        if (entry.x < 0)
            continue;
        if (x >= entry.x && x < entry.x + entry.width && y >= entry.y && y < entry.y + entry.height) {
            m_selected = int32_t(i);
            // Nothing of the list is touched after the callback, which may therefore clear or
            // refill it.
            if (m_clicked)
                m_clicked(m_clickedData, entry.value, 0);
            break;
        }
    }
    return 0;
}

void CImageListView::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    if (!surface)
        return;
    const int32_t clipWidth = surface->right - surface->left;
    int32_t rowX = 0;
    int32_t rowY = 0;
    int32_t rowHeight = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        TEntry& entry = m_entries[i];
        const TSprite* sprite = WidgetSprite(Images(), entry.slot, kOverviewList);
        if (!sprite)
            continue;
        // Wraps when the entry would pass the right edge. In a clip of 200, entries 64 wide go to
        // 0, 66 and 132; the fourth would end at 262 and starts a new row. An entry wider than the
        // clip is still drawn, at the start of a row.
        if (clipWidth < rowX + entry.width) {
            rowY += rowHeight + kOverviewGap;
            rowHeight = 0;
            rowX = 0;
        }
        BlitToEditorSurface(surface, sprite, x + rowX, y + rowY);
        if (int32_t(i) == m_selected) {
            const int left = x + rowX;
            const int top = y + rowY;
            const int right = left + entry.width;
            const int bottom = top + entry.height;
            // The right and bottom lines lie just past the picture, inside the gap of 2, so the
            // next picture does not cover them.
            surface->DrawLine(left, top, right, top, 0xFFFF);
            surface->DrawLine(right, top, right, bottom, 0xFFFF);
            surface->DrawLine(right, bottom, left, bottom, 0xFFFF);
            surface->DrawLine(left, bottom, left, top, 0xFFFF);
        }
        entry.x = rowX;
        entry.y = rowY;
        rowX += entry.width + kOverviewGap;
        rowHeight = std::max(rowHeight, entry.height);
    }
    m_width = clipWidth;
    m_height = rowY + rowHeight;
}

// --- Accessory preview ---

CAccessoryPreview::CAccessoryPreview(CImageManager* images) : m_images(images) {}

CAccessoryPreview::~CAccessoryPreview()
{
    FreeSprite(&m_picture);
}

CImageManager* CAccessoryPreview::Images() const
{
    return m_images ? m_images : g_ScaledImageManager;
}

// Composes the tiles into one sprite. A refused number, 0 included, returns before any member
// changes, so the previous picture stays.
void CAccessoryPreview::SetAccessory(int32_t n)
{
    const int32_t count = g_AccessoryList ? g_AccessoryList->GetCount() : 0;
    if (n <= 0 || n >= count) {
        ShowEditorMessage("No accessory %d to preview", n);
        return;
    }
    const ::Accessory* accessory = g_AccessoryList->GetAccessory(n);
    if (!accessory || accessory->sizeX <= 0 || accessory->sizeY <= 0)
        return;
    // Bounds the buffer: 32 tiles of 64 pixels make 2048 each way, or 8 MB at two bytes a pixel.
    if (accessory->sizeX > kMaxPreviewTiles || accessory->sizeY > kMaxPreviewTiles) {
        ShowEditorMessage("Accessory %d is too large to preview", n);
        return;
    }
    m_offsetX = kPreviewCentre;
    m_offsetY = kPreviewCentre;
    m_accessory = n;
    const int32_t width = accessory->sizeX * kAccessoryTileSize;
    const int32_t height = accessory->sizeY * kAccessoryTileSize;
    std::vector<uint16_t> pixels(size_t(width) * size_t(height), 0);
    CImageManager* images = Images();
    // Tiles are drawn in list order, so a later one lies over an earlier one. Places without a
    // tile keep the value 0.
    for (const AccessoryTile& tile : accessory->tiles) {
        if (tile.x < 0 || tile.y < 0 || tile.x >= accessory->sizeX || tile.y >= accessory->sizeY)
            continue;
        const int32_t slot = RequestWidgetImage(images, tile.picture, kOverviewList);
        if (const TSprite* sprite = WidgetSprite(images, slot, kOverviewList))
            BlitSprite16(pixels.data(), sprite, width, height, tile.x * kAccessoryTileSize,
                         tile.y * kAccessoryTileSize, 0);
        // The pixels are already in the buffer, so the slot is not needed any longer.
        if (slot != -1)
            images->ReleaseImage(slot, kOverviewList, 0);
    }
    FreeSprite(&m_picture);
    m_picture = CreateSprite16(pixels.data(), width, height);
    m_pictureWidth = width;
    m_pictureHeight = height;
}

int CAccessoryPreview::MouseDown(int, int x, int y)
{
    if (m_picture) {
        m_dragging = true;
        m_lastX = x;
        m_lastY = y;
    }
    return 0;
}

int CAccessoryPreview::MouseUp(int, int, int)
{
    m_dragging = false;
    return 0;
}

// Adds the movement since the last event. The limits are applied by the next draw, which knows the
// clip.
int CAccessoryPreview::MouseMove(int x, int y)
{
    if (m_dragging) {
        m_offsetX += x - m_lastX;
        m_offsetY += y - m_lastY;
        m_lastX = x;
        m_lastY = y;
    }
    return 0;
}

namespace {

// A picture larger than the clip never shows a gap; a smaller one centres.
int32_t PreviewOffset(int32_t offset, int32_t clip, int32_t size)
{
    // Clip 200 and size 512 allow offsets from -312 to 0: 40 becomes 0 and -400 becomes -312. With
    // size 100 the result is 50 whatever the offset.
    if (clip < size) {
        if (offset > 0)
            return 0;
        return std::max(offset, clip - size);
    }
    return (clip - size) / 2;
}

} // namespace

void CAccessoryPreview::DrawToSurface(CBMSurface* surface, int, int, int)
{
    if (!m_picture || !surface)
        return;
    const int32_t clipWidth = surface->right - surface->left;
    const int32_t clipHeight = surface->bottom - surface->top;
    if (m_offsetX == kPreviewCentre || m_offsetY == kPreviewCentre) {
        m_offsetX = (clipWidth - m_pictureWidth) / 2;
        m_offsetY = (clipHeight - m_pictureHeight) / 2;
    }
    // The limited offsets are stored back, so a drag past the edge does not pile up and dragging
    // back moves the picture at once.
    m_offsetX = PreviewOffset(m_offsetX, clipWidth, m_pictureWidth);
    m_offsetY = PreviewOffset(m_offsetY, clipHeight, m_pictureHeight);
    // The clip corner is added because BlitToEditorSurface subtracts it again.
    BlitToEditorSurface(surface, m_picture, surface->left + m_offsetX, surface->top + m_offsetY);
}

// --- The stand-alone Tile Group Window ---

CControlPlate* MakeTileGroupPlate(CTilePalette* palette)
{
    palette->SetName(kTileGroupPaletteName);
    // Registered just for the load, so that the layout can pick it up as object 0, and withdrawn
    // straight after.
    if (g_BMGui)
        g_BMGui->RegisterObject(0, palette);
    CBMControl* form = g_BMGui ? LoadBmgObject(kEditorPlateLayout, kTileGroupWindowObject, 0) : nullptr;
    if (g_BMGui)
        g_BMGui->RegisterObject(0, nullptr);
    if (!form || form->MatchName(kTileGroupPaletteName) != palette)
        delete palette;
    if (!form)
        return nullptr;
    auto* plate = new CControlPlate(form, kTileGroupWindowWidth, kTileGroupWindowHeight);
    plate->m_wholeDrag = 1;
    return plate;
}

CPlate* CreateTileGroupWindow()
{
    // Static because the palette keeps a bare pointer to its source and outlives this call.
    static CTestPaletteSource source;
    auto* palette = new CTilePalette;
    palette->SetSource(&source);
    palette->SetCallback(TileGroupClicked, nullptr);
    CControlPlate* plate = MakeTileGroupPlate(palette);
    if (plate)
        plate->SetPersistKeys(3, 1, 1, 0);
    return plate;
}
