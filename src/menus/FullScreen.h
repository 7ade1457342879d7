// The full-screen menus: the operations the window procedure and the frames
// call, in this order. The main menu is one of them.
#pragma once

class CFullScreen {
public:
    virtual ~CFullScreen() = default;

    virtual void MouseDown(int button, int x, int y) = 0;
    virtual void MouseUp(int button, int x, int y) = 0;
    virtual void MouseMove(int x, int y) = 0;
    // Each true when the menu took the key or character.
    virtual bool KeyDown(int key, int modifiers) = 0;
    virtual bool Char(int character) = 0;
    virtual bool KeyUp(int key, int modifiers) = 0;
    virtual void Draw() = 0;
    virtual void Update(int flag) = 0;

    bool IsActive() const { return m_active; }
    // Opens the menu once; opening an open menu changes nothing.
    void Open();
    void Close() { m_active = false; }

protected:
    // Builds the menu's page.
    virtual void BuildPage() {}

private:
    bool m_active = false;
};

// The main menu; its pages come with the menus. It takes no input yet and
// draws nothing.
class CMainMenu : public CFullScreen {
public:
    void MouseDown(int, int, int) override {}
    void MouseUp(int, int, int) override {}
    void MouseMove(int, int) override {}
    bool KeyDown(int, int) override { return false; }
    bool Char(int) override { return false; }
    bool KeyUp(int, int) override { return false; }
    void Draw() override {}
    void Update(int) override {}
};

// Made by the loading order; null before.
extern CFullScreen* g_MainMenu;
