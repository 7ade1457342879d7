// The scrolling list that every diary page fills: text lines and pictures,
// laid out top to bottom, with the item under the mouse highlighted and a
// click handed to the page.
#pragma once

#include "gui/BMControl.h"

#include <cstdint>
#include <memory>
#include <vector>

class CPreparedString;

struct TDiaryListItem {
    std::unique_ptr<CPreparedString> normalText;
    std::unique_ptr<CPreparedString> hoverText;
    int32_t pictureList = -1;
    int32_t picture = -1;
    int32_t x = 0;
    int32_t yStep = 0;
    int32_t value = 0;
};

// Where one item lies, as a layout pass decides it.
struct TDiaryItemPlace {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Called as (owner, value, 0) when a hovered item is clicked.
using TDiaryListCallback = void (*)(void* owner, int32_t value, int32_t);

class CDiaryList : public CBMControl {
public:
    CDiaryList(TDiaryListCallback callback, void* owner);
    ~CDiaryList() override;

    void Clear();
    // The list owns the texts from now on.
    void AddText(CPreparedString* text, int x, int yStep, int value);
    void AddTextPair(CPreparedString* normal, CPreparedString* hover, int x, int yStep, int value);
    void AddPicture(int list, int picture, int x, int yStep, int value);
    int GetCount() const { return int(m_items.size()); }
    const TDiaryListItem& Item(int n) const { return *m_items[size_t(n)]; }

    // Lays the items out and decides the hovered one (the last item that
    // holds the stored mouse position); returns the places in item order.
    std::vector<TDiaryItemPlace> LayOut();
    int Hovered() const { return m_hovered; }

    int MouseDown(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    int Width() override;
    int Height() override;
    // The renderer path draws nothing; the pages draw into their buffers.
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override { return 0; }
    int HitTest(int x, int y) override;

private:
    const CPreparedString* ShownText(int n) const;

    std::vector<std::unique_ptr<TDiaryListItem>> m_items;
    void* m_owner;
    TDiaryListCallback m_callback;
    int32_t m_hovered = -1;
    int32_t m_mouseX = -1;
    int32_t m_mouseY = -1;
    int32_t m_cursor = 0;
    int32_t m_contentWidth = 0;
};
