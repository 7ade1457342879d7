// The editor's image widgets: the tile palette (a vertical strip of images
// from an item source, with a hover highlight and a click callback), the
// flowing image overview and the pannable preview of one tile accessory.
// All draw only into their control plate's surface.
#pragma once

#include "gui/BMControl.h"

#include <cstdint>
#include <memory>
#include <vector>

class CEffect;
class CImageManager;
class CPlate;
struct TSprite;

// The items a tile palette shows; the palette does not own it.
class CPaletteSource {
public:
    virtual ~CPaletteSource() = default;
    virtual int32_t GetCount() = 0;
    // Image -1: the item has no picture.
    virtual void GetItem(int32_t index, int32_t* image, int32_t* list) = 0;
};

// Six items: item i is image i of list 0.
class CTestPaletteSource : public CPaletteSource {
public:
    int32_t GetCount() override { return 6; }
    void GetItem(int32_t index, int32_t* image, int32_t* list) override
    {
        *image = index;
        *list = 0;
    }
};

// Called as (data, item index, 0).
using TPaletteCallback = void (*)(void* data, int32_t index, int32_t unused);

// The palettes' hover highlight: one at a time for all of them.
constexpr int32_t kPaletteHighlightKey = 103;

class CTilePalette : public CBMControl {
public:
    // The images come from `images`; null: the game's image manager.
    explicit CTilePalette(CImageManager* images = nullptr);
    ~CTilePalette() override;

    // Releases the old items' images; null empties the palette.
    void SetSource(CPaletteSource* source);
    void SetCallback(TPaletteCallback function, void* data);

    int32_t ItemCount() const { return int32_t(m_slots.size()); }
    int32_t Hovered() const { return m_hovered; }
    CPaletteSource* Source() const { return m_source; }
    int32_t ItemSlot(int32_t i) const { return m_slots[size_t(i)]; }

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    int HotkeyTest(int, int) override { return -1; }
    int KeyChar(int, int) override { return -1; }
    int KeyBindingInput(int, int) override { return -1; }
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override;
    int HitTest(int, int) override { return 1; }

    // The palette whose item is highlighted, null for none.
    static const CTilePalette* HighlightOwner();
    static int32_t HighlightIndex();

protected:
    CImageManager* Images() const;
    const TSprite* ItemSprite(int32_t i) const;
    void ReleaseItems();
    static void DropHighlight();

    CImageManager* m_images;
    CPaletteSource* m_source = nullptr;
    std::vector<int32_t> m_slots;
    std::vector<int32_t> m_lists;
    int32_t m_hovered = -1;
    TPaletteCallback m_clicked = nullptr;
    void* m_clickedData = nullptr;
    int32_t m_lastMouseX = -1;
    int32_t m_lastMouseY = -1;
    // The highlight's key part that names this palette.
    int32_t m_highlightId;
};

// Called as (data, entry value, 0).
using TImageListCallback = void (*)(void* data, int32_t value, int32_t unused);

// Pictures of the editor's tile list (list 2 of the scaled image lists)
// flowing left to right in rows.
class CImageListView : public CBMControl {
public:
    // The images come from `images`; null: the editor's scaled lists.
    explicit CImageListView(CImageManager* images = nullptr);
    ~CImageListView() override;

    struct TEntry {
        int32_t slot = -1;
        int32_t value = 0;
        int32_t x = -1;
        int32_t y = -1;
        int32_t width = 0;
        int32_t height = 0;
    };

    void SetCallback(TImageListCallback function, void* data);
    void AddImage(int32_t image, int32_t value);
    void Clear();
    int32_t Selected() const { return m_selected; }
    const std::vector<TEntry>& Entries() const { return m_entries; }

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int, int, int) override { return 0; }
    int MouseMove(int, int) override { return 0; }
    int HotkeyTest(int, int) override { return -1; }
    int KeyChar(int, int) override { return -1; }
    int KeyBindingInput(int, int) override { return -1; }
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override { return 1; }
    int HitTest(int, int) override { return 0; }

private:
    CImageManager* Images() const;

    CImageManager* m_images;
    TImageListCallback m_clicked = nullptr;
    void* m_clickedData = nullptr;
    int32_t m_selected = -1;
    std::vector<TEntry> m_entries;
};

// The offsets' marker: centre the picture on the next draw.
constexpr int32_t kPreviewCentre = 999999;
// The largest accessory the preview composes, in tiles each way.
constexpr int32_t kMaxPreviewTiles = 32;

class CAccessoryPreview : public CBMControl {
public:
    // Images from `images`; null: the editor's scaled lists.
    explicit CAccessoryPreview(CImageManager* images = nullptr);
    ~CAccessoryPreview() override;

    // Composes accessory n of the editor's accessory list.
    void SetAccessory(int32_t n);
    int32_t Accessory() const { return m_accessory; }
    bool HasPicture() const { return m_picture != nullptr; }
    int32_t OffsetX() const { return m_offsetX; }
    int32_t OffsetY() const { return m_offsetY; }
    int32_t PictureWidth() const { return m_pictureWidth; }
    int32_t PictureHeight() const { return m_pictureHeight; }

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    int HotkeyTest(int, int) override { return -1; }
    int KeyChar(int, int) override { return -1; }
    int KeyBindingInput(int, int) override { return -1; }
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override { return 1; }
    int HitTest(int, int) override { return -1; }

private:
    CImageManager* Images() const;

    CImageManager* m_images;
    int32_t m_lastX = 0;
    int32_t m_lastY = 0;
    bool m_dragging = false;
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
    TSprite* m_picture = nullptr;
    int32_t m_pictureWidth = 0;
    int32_t m_pictureHeight = 0;
    int32_t m_accessory = 0;
};

// The stand-alone Tile Group Window: a palette over the test source in the
// layout "Tile Group Window", not yet on a layer. Its click says
// "Clicked %d" in a message box.
CPlate* CreateTileGroupWindow();

constexpr char kTileGroupWindowObject[] = "Tile Group Window";
constexpr char kTileGroupPaletteName[] = "tile_palette";
constexpr int kTileGroupWindowWidth = 112;
constexpr int kTileGroupWindowHeight = 480;
// The control plate of the layout "Tile Group Window" with the palette as
// its object 0, draggable; null without the layout. The form owns the
// palette; without a form holding it the palette is deleted.
class CControlPlate;
CControlPlate* MakeTileGroupPlate(CTilePalette* palette);

// The editor's pixel format for effects: 1 for 5-6-5.
int32_t EditorPixelFormat();

// Blits the sprite with its top-left at (x, y) of the surface's buffer,
// clipped to the surface.
void BlitToEditorSurface(CBMSurface* surface, const TSprite* sprite, int x, int y);
