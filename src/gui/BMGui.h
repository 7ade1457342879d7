// The one GUI manager: the font table of every GUI text, the registries of
// program objects and click callbacks that layout files name by integer id,
// the screen-sized drawing surface through which plates and menus draw
// controls into their own buffers, the tooltip, the hotkey flags every
// control reads, and an optional root control.
#pragma once

#include "gui/BMControl.h"

#include <cstdint>
#include <vector>

class CFont;
class VorskedRenderer;
struct CBMSurface;

// The text under the pointer; the text belongs to the control that set it.
class CBMTooltip {
public:
    // A non-null text other than the current one (as a pointer) becomes
    // the current one.
    void SetText(const char* text);
    // Clears the text when it is `text` or when `force` is set.
    void ClearIfCurrent(const char* text, int force);
    void MouseMove(int x, int y);
    // A text box below, right of or above the pointer, where it fits.
    void Draw();
    // A centred text box at the pointer + 16.
    void DrawToSurface(CBMSurface* surface);

    const char* Text() const { return m_text; }
    int X() const { return m_x; }
    int Y() const { return m_y; }

private:
    int m_x = -1;
    int m_y = -1;
    const char* m_text = nullptr;
};

// The tooltip box's three style values: the fractions 0.3, 0.5 and 0.9 of
// full intensity as the render library's box fill takes them (0 to 255).
constexpr int32_t kTooltipStyle[3] = {76, 127, 229};

// The first object of a layout file; a missing file is fatal.
CBMControl* LoadBmgObject(const char* file);

class CBMGui {
public:
    explicit CBMGui(int tooltipFont);
    virtual ~CBMGui();
    CBMGui(const CBMGui&) = delete;
    CBMGui& operator=(const CBMGui&) = delete;

    // Font records; each returns the new record count.
    int AddBitmapFont(const char* file, int a, int b, int c, int d);
    int AddSystemFont(const char* face, int pointSize, int red, int green, int blue, int red2, int green2,
                      int blue2);
    // With "use8bitfont" the records with a file are loaded, otherwise the
    // records with a face are built; the others stay null.
    void BuildFonts(int is565);
    // Per tick: the surface (remade when the screen size or pixel layout
    // changed), the fonts (rebuilt when the layout or the records changed)
    // and the root's refresh.
    void Update();

    // Registering an id again replaces its entry. The index of a replaced
    // entry, or the new count.
    int RegisterObject(int id, void* object);
    void* FindObject(int id);
    int RegisterCallback(int id, TBMCallback function, void* data, intptr_t value);
    // Null (the outputs untouched) for a negative or unknown id.
    TBMCallback FindCallback(int id, void** data, intptr_t* value) const;

    int MouseMove(int x, int y);
    int MouseDown(int button, int x, int y);
    int MouseUp(int button, int x, int y);
    int HotkeyTest(int virtualKey, int modifiers);
    int KeyBindingInput(int virtualKey, int modifiers);
    virtual int KeyChar(int character, int second);

    // The root and the tooltip through the renderer, depth from -99999999.
    void Draw(VorskedRenderer* renderer);
    // The root and the tooltip into the screen surface.
    void DrawToSurface();
    // How plates and menus draw their controls into their own buffers.
    void DrawObjectToSurface(CBMControl* control, int x, int y);
    // "logs\font%02d.log" for every built font.
    void WriteFontLogs();
    // The first object of the layout file becomes the root.
    void LoadRoot(const char* file);
    // A root made elsewhere replaces the current one; the GUI owns it.
    void SetRoot(CBMControl* root);
    void ClearFontRecords();
    void ReleaseFonts();

    // Font n, null when not built.
    CFont* GetFont(int n) const;
    int FontRecordCount() const { return int(m_records.size()); }
    int BuiltFontCount() const { return m_builtCount; }
    CBMSurface* Surface() const { return m_surface; }
    CBMControl* Root() const { return m_root; }
    CBMTooltip& Tooltip() { return m_tooltip; }
    int TooltipFont() const { return m_tooltipFont; }

    int m_showHotkeys = 1;
    int m_hotkeyCapture = 0;

private:
    struct FontRecord {
        char* file = nullptr;
        char* face = nullptr;
        int32_t size = 0;
        int32_t values[4] = {};
        uint8_t colours[6] = {};
    };

    void DestroyFonts();
    void RebuildFonts(int is565);
    void PublishFonts();

    CBMSurface* m_surface = nullptr;
    CBMControl* m_root = nullptr;
    CBMTooltip m_tooltip;
    int m_tooltipFont;
    std::vector<void*> m_objects;
    std::vector<int> m_objectIds;
    int m_cachedId = -1;
    int m_cachedIndex = -1;
    std::vector<TBMCallback> m_callbacks;
    std::vector<int> m_callbackIds;
    std::vector<void*> m_callbackData;
    std::vector<intptr_t> m_callbackValues;
    std::vector<FontRecord> m_records;
    std::vector<CFont*> m_fonts;
    int m_builtCount = 0;
};

extern CBMGui* g_BMGui;
