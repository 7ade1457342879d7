// The start screen: a 640 x 480 menu from "startup.bmg" whose buttons start
// the game in one of three start modes or close the program. It draws into
// its own buffer, copied centred onto the screen. Nothing creates it in
// play; the window procedure and the story reach it only while it exists.
#pragma once

#include <cstdint>
#include <memory>

class CBMControl;
class VorskedSurface;

constexpr int kStartScreenWidth = 640;
constexpr int kStartScreenHeight = 480;

class CStartScreen {
public:
    explicit CStartScreen(CBMControl* secondRoot);
    ~CStartScreen();
    CStartScreen(const CStartScreen&) = delete;
    CStartScreen& operator=(const CStartScreen&) = delete;

    void Open();
    void Update();
    void Draw(VorskedSurface* surface);
    bool MouseDown(int button, int x, int y);
    bool MouseUp(int button, int x, int y);
    bool MouseMove(int x, int y);
    bool KeyDown(int key, int modifiers);
    bool Char(int character);
    bool KeyUp(int key, int modifiers);
    void Close();
    // A modal control that takes all input while it exists; replaces the old one.
    void SetChild(CBMControl* child);
    void RequestChildDestruction() { m_destroyChild = 1; }
    void TearDown();

    bool IsActive() const { return m_active != 0; }
    const uint16_t* Buffer() const { return m_buffer.get(); }
    // The callbacks' request to close.
    int32_t m_closeRequest = 0;

private:
    // The position in buffer coordinates.
    void ToBuffer(int& x, int& y) const;
    // The child, else the second root and then the root; true when taken.
    template <class Offer>
    bool OfferInput(Offer offer);
    void DestroyRoot();

    CBMControl* m_root = nullptr;
    CBMControl* m_secondRoot = nullptr;
    int32_t m_active = 0;
    std::unique_ptr<uint16_t[]> m_buffer;
    CBMControl* m_child = nullptr;
    int32_t m_destroyChild = 0;
};

// Nothing sets it in play.
extern CStartScreen* g_StartScreen;

// The story's call: closes the start screen when there is one.
void CloseStartScreen();
