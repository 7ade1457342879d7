// The chat plates on layer 11: the short log (the newest lines of
// "debug.lst", each for a second of game time, at the top of the screen)
// and the input plate (a scrolling view of the log and a line to type in).
// The chat key cycles through nothing, the short log and the input plate. A
// typed line goes nowhere: a box captioned "Send to server" shows it.
#pragma once

#include "gui/BMControl.h"
#include "plates/ControlPlate.h"

#include <cstdint>

class CBMTextItem;
class CFont;

constexpr int kChatPlateLayer = 11;
constexpr char kNonModalChatPlateName[] = "Internal NonModal ChatPlate";
constexpr char kModalChatPlateName[] = "Internal Modal ChatPlate";
constexpr char kChatLayout[] = "chatpl.bmg";
constexpr char kChatLogFile[] = "debug.lst";
constexpr char kChatCaption[] = "Send to server";
constexpr int kModalChatWidth = 640;
constexpr int kModalChatHeight = 120;
// The layout's objects: the input line and the log view.
constexpr int kChatEditObject = 0;
constexpr int kChatViewObject = 1;
// The key event that runs ToggleChatPlate.
constexpr int kChatKeyEvent = 0;

// Up to four log lines taken over after the control was made; each stays
// 24 game ticks. Drawn from screen y = 150 down. Only its text is hit, so
// presses elsewhere reach the layers below.
class CChatLogControl : public CBMControl {
public:
    static constexpr int kSlots = 4;
    static constexpr int32_t kLineTicks = 24;
    static constexpr int kTop = 150;
    static constexpr int kDrawFlag = 512;

    // Owns the item; older lines than it holds now are never shown.
    explicit CChatLogControl(CBMTextItem* item);
    ~CChatLogControl() override;

    int MouseDown(int, int, int) override { return -1; }
    int MouseUp(int, int, int) override { return -1; }
    int MouseMove(int, int) override { return -1; }
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    // Takes over the new log lines and drops expired ones, by the game
    // clock's tick.
    int Refresh() override;
    // Whether the point lies on a shown line's text.
    int HitTest(int x, int y) override;

    // The same at a given tick.
    void TakeLines(uint32_t now);
    // The log line index of a slot, -1 when free.
    int32_t SlotLine(int slot) const { return m_slots[slot].line; }
    uint32_t SlotTime(int slot) const { return m_slots[slot].time; }

private:
    struct Slot {
        int32_t line = -1;
        uint32_t time = 0;
    };
    struct Row {
        const char* start;
        const char* end;
        CFont* font;
        int width;
        int y;
        int height;
    };
    // Each slot's line broken at the screen width, from y = 150.
    template <class Visit>
    void ForEachRow(Visit&& visit);
    void RemoveSlot(int slot);

    CBMTextItem* m_item;
    Slot m_slots[kSlots];
    int32_t m_taken = 0;
};

// The input plate: the first object of "chatpl.bmg" with the line to type
// in ("StringEdit", Enter sends it) and the log view. It claims every key
// but the chat key, which goes on to close it.
class CModalChatPlate : public CControlPlate {
public:
    // Owns both controls, which the layout's objects 0 and 1 take.
    CModalChatPlate();

    int KeyDown(int virtualKey, int modifiers) override;
    int KeyUp(int virtualKey, int modifiers) override;
};

// Closes the short log and opens the input plate; else closes the input
// plate; else opens the short log.
void ToggleChatPlate();
void OpenModalChatPlate();
void OpenNonModalChatPlate();
// Enter in the input line: the text of "StringEdit" in a box captioned
// "Send to server", then the line is emptied. `plate` is the input plate.
void SendChatLine(void* plate, int32_t argument, intptr_t value);
