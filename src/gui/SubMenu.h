// Pop-up submenus: a tree of text entries opening under the pointer, each
// with an id and a callback run on a click. With them in one source: a
// pointer that cycles three animations and a test of sprite coverage.
// No screen builds them.
#pragma once

#include <cstdint>
#include <string>

struct TSprite;

// Called with the entry's id.
using TSubMenuCallback = void (*)(int id);

class CSubMenu {
public:
    CSubMenu(const char* text, int id, int vertical, TSubMenuCallback callback);
    // Frees the text only; the children belong to whoever made them.
    ~CSubMenu() = default;
    CSubMenu(const CSubMenu&) = delete;
    CSubMenu& operator=(const CSubMenu&) = delete;

    void AddChild(CSubMenu* entry);
    void Draw(int x, int y);
    void Update(int x, int y, int pointerX, int pointerY, int click);

    const char* Text() const { return m_text.c_str(); }
    int Id() const { return m_id; }
    bool IsOpen() const { return m_open != 0; }
    CSubMenu* FirstChild() const { return m_firstChild; }
    CSubMenu* NextSibling() const { return m_nextSibling; }

    int32_t m_alwaysOpen = 0;

private:
    // Where the children start.
    void ChildStart(int x, int y, int* childX, int* childY) const;

    std::string m_text;
    int32_t m_id;
    CSubMenu* m_firstChild = nullptr;
    CSubMenu* m_nextSibling = nullptr;
    uint8_t m_open = 0;
    TSubMenuCallback m_callback;
    int32_t m_vertical;
};

// The test tree: built once into a global, drawn and updated at (100, 100).
CSubMenu* BuildSubMenuTestTree();
void DrawSubMenuTest();
void UpdateSubMenuTest(int pointerX, int pointerY, int click);
void FreeSubMenuTestTree();

// A pointer that shows one of three animations (animation 31 of list 1).
class CAnimatedPointer {
public:
    CAnimatedPointer();
    ~CAnimatedPointer();
    CAnimatedPointer(const CAnimatedPointer&) = delete;
    CAnimatedPointer& operator=(const CAnimatedPointer&) = delete;

    // The current frame's hot spot at the position.
    void Position(int* x, int* y) const;
    void SetPosition(int x, int y) { m_x = x, m_y = y; }
    // 0 to 2; other values change nothing. The frame restarts.
    void Select(int index);
    void NextFrame();
    void Release();

    int Selected() const { return m_index; }
    int Frame() const { return m_frame; }

private:
    int32_t m_handles[3] = {-1, -1, -1};
    int32_t m_current = -1;
    int32_t m_index = 0;
    int32_t m_frame = 0;
    int32_t m_frameCount = 0;
    int32_t m_x = 0, m_y = 0;
    int32_t m_offsetX[3] = {};
    int32_t m_offsetY[3] = {};
};

// 1 when each of the 64 rows from firstRow on holds a span at least 64
// pixels long that starts at or before xLimit.
int SpriteCoversBlock(const TSprite* sprite, int xLimit, int firstRow);
