// Four program-built text controls of the editor, drawn only into the
// surface of their control plate: the state bar's strip of named fields, a
// horizontal menu bar, a vertical pop-up menu and a display-only list of
// indented rows. Texts are drawn as literal text.
#pragma once

#include "gui/BMControl.h"
#include "plates/PlateImage.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// The editor's widgets that draw onto the GUI surface: they take no keys,
// draw nothing through the render library, and are always hit and current.
class CEditorSurfaceWidget : public CBMControl {
public:
    int MouseUp(int, int, int) override { return -1; }
    int HotkeyTest(int, int) override { return -1; }
    int KeyChar(int, int) override { return -1; }
    int KeyBindingInput(int, int) override { return -1; }
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    int Refresh() override { return 1; }
    int HitTest(int, int) override { return 1; }
};

// The screen-wide strip of the state bar: named text fields over a picture
// made of images 37 (left end), 38 (repeated) and 39 (right end) of image
// list 6.
class CStateBarControl : public CEditorSurfaceWidget {
public:
    static constexpr int kImageList = 6;
    static constexpr int kLeftImage = 37;
    static constexpr int kMiddleImage = 38;
    static constexpr int kRightImage = 39;

    struct Field {
        std::string name;
        std::string text;
        bool hasText = false;
        int32_t x = 0;
        int32_t width = 0;
    };

    CStateBarControl();
    ~CStateBarControl() override;

    // Refused when the last field's x plus the new width exceeds the screen
    // width or the new field would start past it; the new field starts where
    // the last one ends, so it may reach past the right edge.
    void AddField(const char* name, int width);
    // The first field of that name (without regard to case) takes a copy.
    void SetFieldText(const char* name, const char* text);
    // Null when none matches.
    const Field* FindField(const char* name) const;
    void Clear();
    int FieldCount() const { return int(m_fields.size()); }

    int MouseDown(int, int, int) override { return -1; }
    int MouseMove(int, int) override { return -1; }
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;

private:
    Field* FindMutable(const char* name);

    std::vector<Field> m_fields;
    CPlateImage m_left;
    CPlateImage m_middle;
    CPlateImage m_right;
};

struct CEditorMenuEntry {
    // At most kTextLimit characters; longer texts are cut.
    std::string text;
    bool highlighted = false;
    bool marked = false;
    int32_t value = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
};

// Entry texts are held in 64-byte buffers.
constexpr size_t kEditorMenuTextLimit = 63;

// A horizontal bar of text entries; a press over an entry makes it the
// clicked entry to poll.
class CEditorMenuBar : public CEditorSurfaceWidget {
public:
    CEditorMenuBar() = default;
    ~CEditorMenuBar() override;

    // Needs GUI font 1.
    void AddItem(const char* text);
    // Without regard to case; null when none matches.
    const CEditorMenuEntry* FindItem(const char* text) const;
    void Clear();
    bool WasClicked() const { return m_clicked != 0; }
    const CEditorMenuEntry* GetClickedItem() const { return m_clickedEntry; }
    int Count() const { return int(m_entries.size()); }
    const CEditorMenuEntry& Entry(int index) const { return m_entries[size_t(index)]; }

    int MouseDown(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;

private:
    // Returns the last entry under the point.
    CEditorMenuEntry* Highlight(int x, int y, int bottom);

    // A deque keeps the clicked entry in place while entries are added.
    std::deque<CEditorMenuEntry> m_entries;
    uint8_t m_clicked = 0;
    const CEditorMenuEntry* m_clickedEntry = nullptr;
};

// Called as (data, entry value, 0).
using TEditorPopupCallback = void (*)(void* data, int32_t value, intptr_t zero);

// A vertical list of entries with values and optional marks; a press calls
// the callback with the entry's value. Its own width and height stay 0; the
// content size is kept apart.
class CEditorPopupMenu : public CEditorSurfaceWidget {
public:
    CEditorPopupMenu() = default;
    ~CEditorPopupMenu() override;

    void SetClickCallback(TEditorPopupCallback function, void* data)
    {
        m_function = function;
        m_data = data;
    }
    // Needs GUI font 1 and a text.
    void AddItem(const char* text, int32_t value, bool marked);
    bool WasClicked() const { return m_clicked != 0; }
    bool WasEntered() const { return m_entered != 0; }
    const CEditorMenuEntry* GetActiveItem() const;
    int Count() const { return int(m_entries.size()); }
    const CEditorMenuEntry& Entry(int index) const { return m_entries[size_t(index)]; }
    int ContentWidth() const { return m_contentWidth; }
    int ContentHeight() const { return m_contentHeight; }

    int MouseDown(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;

private:
    TEditorPopupCallback m_function = nullptr;
    void* m_data = nullptr;
    std::vector<CEditorMenuEntry> m_entries;
    uint8_t m_clicked = 0;
    uint8_t m_entered = 0;
    int m_active = -1;
    int32_t m_contentWidth = 10;
    int32_t m_contentHeight = 10;
};

// Text rows indented by level (10 pixels a level), each indented row
// underlined in white; it takes no input.
class CEditorIndentList : public CEditorSurfaceWidget {
public:
    static constexpr int kRowSpacing = 4;
    static constexpr int kLevelIndent = 10;

    struct Row {
        std::string text;
        int32_t level = 0;
        int32_t spacing = kRowSpacing;
        int32_t value = 0;
        int32_t reserved = 0;
    };

    CEditorIndentList();
    ~CEditorIndentList() override;

    // A null text adds nothing.
    void AddRow(const char* text, int32_t level, int32_t value);
    void Clear();
    int Count() const { return int(m_rows.size()); }
    const Row& RowAt(int index) const { return m_rows[size_t(index)]; }
    int RowHeight() const { return m_rowHeight; }
    int MouseX() const { return m_mouseX; }
    int MouseY() const { return m_mouseY; }

    int MouseDown(int, int, int) override { return -1; }
    int MouseMove(int x, int y) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;

private:
    int32_t m_mouseX = 0;
    int32_t m_mouseY = 0;
    std::vector<Row> m_rows;
    int32_t m_rowHeight = 0;
};
