// Controls that show many lines of text inside a scroll bar and draw only
// into surfaces: the text view (the lines of a text item, wrapped), the
// list view (two lists of entries, the lower one numbered answers chosen by
// click or digit key) and the answer list (entries with headers set apart).
// Each works out its height and the entry under the pointer while drawing.
#pragma once

#include "graphics/PreparedString.h"
#include "gui/BMControl.h"

#include <memory>
#include <vector>

class CBMTextItem;
class CFont;
class CTextString;

// Called as (view, entry index, data).
using TBMSelectCallback = void (*)(CBMControl* view, int index, void* data);

// What the three share: drawn only into surfaces, the whole area hit, and a
// press taken as a move (an entry is chosen on release).
class CBMSurfaceTextControl : public CBMControl {
public:
    int MouseDown(int, int x, int y) override { return MouseMove(x, y); }
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    int Refresh() override { return 1; }
    int HitTest(int, int) override { return 1; }
};

class CBMTextViewControl : public CBMSurfaceTextControl {
public:
    // Owns the item.
    CBMTextViewControl(CBMTextItem* item, int selectable);
    ~CBMTextViewControl() override;

    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;

    int HighlightedLine() const { return m_highlighted; }

    int m_spacing = 0;
    int m_alignment = 0;
    int m_selectable;
    TBMSelectCallback m_callback = nullptr;
    void* m_callbackData = nullptr;

private:
    CBMTextItem* m_item;
    int m_highlighted = -1;
    int m_pointerX = -1;
    int m_pointerY = -1;
};

// Entries given by the plates.
class CBMTextSource {
public:
    virtual ~CBMTextSource() = default;
    virtual int GetCount() = 0;
    virtual void GetText(CTextString& text, int index) = 0;
    // -1 for an ordinary entry, else the header's id.
    virtual int GetHeaderId(int index) = 0;
    virtual CFont* GetFont(int index) = 0;
    virtual CFont* GetHighlightFont(int index) = 0;
};

class CBMListViewControl : public CBMSurfaceTextControl {
public:
    // Owns both sources (either may be null).
    CBMListViewControl(CBMTextSource* sourceA, int selectableA, CBMTextSource* sourceB, int selectableB);
    ~CBMListViewControl() override;

    void Rebuild();

    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    int KeyChar(int character, int second) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;

    int HighlightedEntry() const { return m_highlighted; }
    int HighlightedList() const { return m_highlightedList; }
    const CPreparedString& Prepared(int list, int entry) const { return *m_lists[list].normal[size_t(entry)]; }
    // The entry of that list under the last pointer position as the last
    // drawing laid the entries out, selectable or not; -1 for none.
    int EntryAtPointer(int list) const;

    int m_gap = 0;
    int m_spacing[2] = {};
    uint8_t m_numbering = 0;
    int m_alignment[2] = {};
    uint8_t m_rebuild = 1;
    int m_wrapWidth = 0;
    int m_selectable[2];
    TBMSelectCallback m_callbacks[2] = {};
    void* m_callbackData[2] = {};

private:
    struct List {
        CBMTextSource* source;
        std::vector<std::unique_ptr<CPreparedString>> normal;
        std::vector<std::unique_ptr<CPreparedString>> highlighted;
    };
    void RebuildList(int list);
    bool Choose(int list, int entry);

    List m_lists[2];
    int m_highlighted = -1;
    int m_highlightedList = -1;
    int m_pointerX = -1;
    int m_pointerY = -1;
};

class CBMAnswerListControl : public CBMSurfaceTextControl {
public:
    // Owns the source.
    CBMAnswerListControl(CBMTextSource* source, int selectable);
    ~CBMAnswerListControl() override;

    void Rebuild(int width);

    void SetViewSize(int width, int height) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;

    int HighlightedEntry() const { return m_highlighted; }
    int TopHeaderId() const { return m_topHeader; }

    int m_spacing = 10;
    int m_alignment = 0;
    uint8_t m_rebuild = 1;
    int m_wrapWidth = 0;
    int m_selectable;
    TBMSelectCallback m_callback = nullptr;
    void* m_callbackData = nullptr;

private:
    CBMTextSource* m_source;
    int m_topHeader = -1;
    std::vector<std::unique_ptr<CPreparedString>> m_normal;
    std::vector<std::unique_ptr<CPreparedString>> m_highlightedStrings;
    int m_highlighted = -1;
    int m_pointerX = -1;
    int m_pointerY = -1;
};
