// The clue book: made by the loading order; its frame is reached by nothing.
#pragma once

class CClueBook {
public:
    virtual ~CClueBook() = default;

    virtual void Update() {}
    // Button 0 left, 1 right.
    virtual void MouseDown(int, int, int) {}
    virtual void MouseUp(int, int, int) {}
    virtual void MouseMove(int, int) {}

    bool IsOpen() const { return m_open; }
    void Open() { m_open = true; }
    void Close() { m_open = false; }

private:
    bool m_open = false;
};

extern CClueBook* g_ClueBook;
