// The base of every in-game window (plate): its size, the close flag its
// owner sets to have the plate manager delete it, its name, and the keys
// under which its position is remembered. The plate manager keeps where it
// is.
#pragma once

#include <cstdint>

class VorskedRenderer;

class CPlate {
public:
    CPlate() = default;
    // Remembers the plate's position under its keys when key 0 is set and a
    // layer holds it.
    virtual ~CPlate();
    CPlate(const CPlate&) = delete;
    CPlate& operator=(const CPlate&) = delete;

    // Coordinates are relative to the plate's top-left corner; results are
    // non-zero when the plate used the input.
    // 0 none, 1 to 8 clockwise from the top-left corner.
    virtual int GetResizeDirection(int x, int y) = 0;
    virtual int HitTest(int x, int y) = 0;
    virtual int IsDragArea(int x, int y) = 0;
    virtual int MouseWheel(int step);
    virtual int MouseMove(int x, int y) = 0;
    virtual int MouseDown(int button, int x, int y) = 0;
    virtual int MouseUp(int button, int held, int x, int y) = 0;
    virtual int KeyDown(int virtualKey, int modifiers) = 0;
    virtual int Char(int character, intptr_t lParam) = 0;
    virtual int KeyUp(int virtualKey, int modifiers) = 0;
    // Grows by *dx, *dy, writing back the amounts applied.
    virtual void Resize(int* dx, int* dy) = 0;
    virtual void RestoreSize() = 0;
    // ticked: 1 once per game tick, 0 once per frame.
    virtual void Update(int ticked) = 0;
    virtual void Draw(VorskedRenderer* renderer, int x, int y, int* depth) = 0;
    // Whether a field of the plate takes the typed keys now.
    virtual bool HoldsKeyFocus() { return false; }

    void SetName(const char* name);
    const char* Name() const { return m_name; }
    void Close() { m_close = 1; }
    bool IsClosing() const { return m_close != 0; }
    void SetPersistKeys(int32_t key0, int32_t key1, int32_t key2, int32_t key3);
    const int32_t* PersistKeys() const { return m_persistKeys; }

    int32_t m_focused = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_previousWidth = 0;
    int32_t m_previousHeight = 0;

private:
    int32_t m_close = 0;
    char* m_name = nullptr;
    int32_t m_persistKeys[4] = {};
};

// A plate that takes no input and cannot be resized: it only updates and
// draws.
class CInputlessPlate : public CPlate {
public:
    int GetResizeDirection(int, int) override { return 0; }
    int HitTest(int, int) override { return 0; }
    int IsDragArea(int, int) override { return 0; }
    int MouseMove(int, int) override { return 0; }
    int MouseDown(int, int, int) override { return 0; }
    int MouseUp(int, int, int, int) override { return 0; }
    int KeyDown(int, int) override { return 0; }
    int Char(int, intptr_t) override { return 0; }
    int KeyUp(int, int) override { return 0; }
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
};
