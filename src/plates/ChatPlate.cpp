/*
 * Lets the player follow the log file and type a line, through two plates that share one layer.
 * The short log polls its text item on Refresh, stamps new lines with the game tick and keeps them
 * in a small queue, which drawing and hit testing both walk row by row. The input plate is built
 * from a layout that takes over an edit control and a log view registered for it just before
 * loading. ToggleChatPlate moves between the two, looking past plates that are already closing.
 */
#include "plates/ChatPlate.h"

#include "core/EventKeyTable.h"
#include "core/GameClock.h"
#include "core/ShellState.h"
#include "graphics/Font.h"
#include "gui/BMGui.h"
#include "gui/BMStringEditControl.h"
#include "gui/BMSurface.h"
#include "gui/BMTextItem.h"
#include "gui/BMTextViewControl.h"
#include "gui/BmgLayout.h"
#include "platform/win32/Win32.h"
#include "plates/FormPlate.h"
#include "plates/PlateManager.h"

#include <string>

namespace {

// The input line's width inside the 640-pixel plate.
constexpr int kChatFieldWidth = 600;

uint32_t ChatClockTick()
{
    // Without a clock the tick stays 0, so lines taken at 0 do not expire.
    return g_GameClock ? g_GameClock->Record().gameTicks : 0;
}

// Whether the key or character is the one the chat event is bound to.
bool IsChatKey(int character, int virtualKey, int modifiers)
{
    if (!g_EventKeyTable)
        return false;
    const TKey& key = g_EventKeyTable->EventKey(kChatKeyEvent);
    if (!key.IsBound())
        return false;
    // A call with a character matches by character alone and ignores the modifiers. With character
    // 0 only a binding that has no character can match, by virtual key and exact modifiers.
    if (character)
        return key.character && key.character == uint8_t(character);
    return !key.character && key.virtualKey == virtualKey && key.modifiers == modifiers;
}

// A plate of that name that is not closing already.
CPlate* FindOpenChatPlate(const char* name)
{
    // Passing the last plate found continues the search behind it, so a closing plate cannot hide
    // an open one of the same name.
    for (CPlate* plate = g_PlateManager->FindPlate(name, nullptr); plate;
         plate = g_PlateManager->FindPlate(name, plate))
        if (!plate->IsClosing())
            return plate;
    return nullptr;
}

} // namespace

// ---- CChatLogControl

CChatLogControl::CChatLogControl(CBMTextItem* item) : m_item(item)
{
    // Counting the lines already present as taken keeps them from being shown.
    m_taken = m_item ? m_item->GetLineCount() : 0;
}

CChatLogControl::~CChatLogControl()
{
    delete m_item;
}

void CChatLogControl::RemoveSlot(int slot)
{
    // Closing the gap keeps the used slots together at the front, oldest first. TakeLines relies
    // on that when it looks for the first free slot.
    for (int i = slot; i + 1 < kSlots; ++i)
        m_slots[i] = m_slots[i + 1];
    m_slots[kSlots - 1] = Slot{};
}

// A line taken at tick 100 still shows at 124 and is dropped at 125. When four lines expire
// together, one call drops the first and third, the next call the second, and a third call the
// last.
void CChatLogControl::TakeLines(uint32_t now)
{
    if (!m_item)
        return;
    while (m_item->GetLineCount() > m_taken) {
        int free = 0;
        while (free < kSlots && m_slots[free].line != -1)
            ++free;
        if (free == kSlots) {
            // With all slots used the oldest line gives way, so six new lines in one refresh leave
            // the last four.
            RemoveSlot(0);
            free = kSlots - 1;
        }
        m_slots[free] = {m_taken++, now};
    }
    // The lines stand oldest first; the first three slots are checked once
    // each, so a line that moved up into a checked slot waits a refresh.
    for (int i = 0; i < kSlots - 1; ++i)
        if (m_slots[i].line != -1 && m_slots[i].time + uint32_t(kLineTicks) < now)
            RemoveSlot(i);
}

int CChatLogControl::Refresh()
{
    TakeLines(ChatClockTick());
    return 1;
}

template <class Visit>
void CChatLogControl::ForEachRow(Visit&& visit)
{
    if (!m_item)
        return;
    int y = kTop;
    for (const Slot& slot : m_slots) {
        if (slot.line == -1)
            continue;
        const char* text = m_item->GetLine(slot.line);
        CFont* font = m_item->GetLineFont(slot.line);
        if (!text || !font)
            continue;
        for (const char* p = text; *p;) {
            const char* next = nullptr;
            // BreakLine measures one row and reports where the next begins. A null next marks the
            // last row, whose end is then the end of the text.
            const int width = font->BreakLine(p, g_ScreenWidth, &next, nullptr);
            visit(Row{p, next ? next : p + std::char_traits<char>::length(p), font, width, y, font->LineHeight()});
            y += font->LineHeight();
            // A break that makes no progress would repeat the same row forever.
            if (!next || next == p)
                break;
            p = next;
        }
    }
}

void CChatLogControl::Draw(VorskedRenderer*, int x, int y, int* depth, int, int)
{
    ForEachRow([&](const Row& row) { row.font->DrawRange(x, y + row.y, *depth, kDrawFlag, row.start, row.end); });
    --*depth;
}

void CChatLogControl::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    if (!surface || !surface->pixels)
        return;
    const int width = surface->right - surface->left;
    const int height = surface->bottom - surface->top;
    // The pitch counts bytes and the pixels are 16-bit, so this is the number of pixels to skip
    // from the end of one row to the start of the next.
    const int extra = surface->pitch / 2 - width;
    // Taking kTop off again puts the first row at y itself, where Draw starts 150 pixels lower.
    ForEachRow([&](const Row& row) {
        row.font->DrawLineToBuffer(surface->ClipOrigin(), width, height, extra, x - surface->left,
                                   y - surface->top + row.y - kTop, row.start, row.end);
    });
}

int CChatLogControl::HitTest(int x, int y)
{
    int hit = 0;
    ForEachRow([&](const Row& row) {
        if (x >= 0 && x < row.width && y >= row.y && y < row.y + row.height)
            hit = 1;
    });
    return hit;
}

// ---- CModalChatPlate

CModalChatPlate::CModalChatPlate()
{
    auto* edit = new CBMStringEditControl("", 1);
    edit->SetName("StringEdit");
    edit->m_multiLine = 0;
    edit->m_fieldWidth = kChatFieldWidth;
    edit->m_enterCallback = SendChatLine;
    // SendChatLine casts the void pointer back to CFormPlate, so it has to be stored from exactly
    // that type.
    edit->m_enterData = static_cast<CFormPlate*>(this);
    auto* view = new CBMTextViewControl(new CBMLogTextItem(kChatLogFile), 0);
    if (g_BMGui) {
        g_BMGui->RegisterObject(kChatEditObject, edit);
        g_BMGui->RegisterObject(kChatViewObject, view);
    }
    CBMControl* form = LoadBmgObject(kChatLayout, nullptr, 0);
    // The ids are cleared once the form is loaded, so a later layout using them cannot pick up
    // these controls.
    if (g_BMGui) {
        g_BMGui->RegisterObject(kChatEditObject, nullptr);
        g_BMGui->RegisterObject(kChatViewObject, nullptr);
    }
    // Without a form nothing took them.
    if (!form || !g_BMGui) {
        delete edit;
        delete view;
    }
    Init(form, kModalChatWidth, kModalChatHeight);
    SetName(kModalChatPlateName);
    m_keyCapture = 1;
    m_mouseCapture = 0;
    m_closeOnUnhandledRightClick = 0;
}

int CModalChatPlate::KeyDown(int virtualKey, int modifiers)
{
    return IsChatKey(0, virtualKey, modifiers) ? 0 : CControlPlate::KeyDown(virtualKey, modifiers);
}

int CModalChatPlate::KeyUp(int virtualKey, int modifiers)
{
    // Claiming the chat key as well would leave the plate open for good.
    return IsChatKey(0, virtualKey, modifiers) ? 0 : CControlPlate::KeyUp(virtualKey, modifiers);
}

// ---- Opening and closing

void OpenNonModalChatPlate()
{
    if (!g_PlateManager)
        return;
    auto* plate = new CFormPlate;
    plate->SetForm(new CChatLogControl(new CBMLogTextItem(kChatLogFile)));
    plate->SetName(kNonModalChatPlateName);
    g_PlateManager->AddPlate(kChatPlateLayer, plate, 0, 0, 1);
}

void OpenModalChatPlate()
{
    if (!g_PlateManager)
        return;
    // At (0, 0) even while the short log it replaces waits to be deleted.
    g_PlateManager->AddPlate(kChatPlateLayer, new CModalChatPlate, 0, 0, 1);
}

void ToggleChatPlate()
{
    if (!g_PlateManager)
        return;
    // A press soon after the last one may still find the old plate waiting to be deleted; only
    // open plates count for the choice.
    if (CPlate* shortLog = FindOpenChatPlate(kNonModalChatPlateName)) {
        shortLog->Close();
        OpenModalChatPlate();
    } else if (CPlate* input = FindOpenChatPlate(kModalChatPlateName)) {
        input->Close();
    } else {
        OpenNonModalChatPlate();
    }
}

void SendChatLine(void* plate, int32_t, intptr_t)
{
    auto* chat = static_cast<CFormPlate*>(plate);
    CBMControl* form = chat ? chat->GetForm() : nullptr;
    auto* edit = form ? dynamic_cast<CBMStringEditControl*>(form->MatchName("StringEdit")) : nullptr;
    if (!edit)
        return;
    // The text is copied first, and the field is emptied only after MessageBoxA returns, when the
    // box has been dismissed.
    const std::string line = edit->GetText();
    MessageBoxA(g_MainWindow, line.c_str(), kChatCaption, MB_OK);
    edit->SetText("");
}
