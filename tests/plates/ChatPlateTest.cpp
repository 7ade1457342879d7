// The chat plates: the chat key's cycle of three states, the short log's
// slots and their expiry, the log letting clicks outside its text through,
// and a typed line shown in the "Send to server" box.
#include "PanelsFixture.h"

#include "support/FontFixture.h"
#include "support/InertPlate.h"

#include "core/EventKeyTable.h"
#include "gui/BMStringEditControl.h"
#include "gui/BMTextItem.h"
#include "platform/win32/Win32.h"
#include "plates/ChatPlate.h"
#include "plates/FormPlate.h"
#include "tools/datawriters/SampleLayouts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Log lines the test adds, in the test's font.
class ChatTestLines : public CBMTextItem {
public:
    // The lines are held by pointer, so a test can push onto its own vector and the control finds
    // the longer list the next time it asks. The vector and the font must outlive this item.
    ChatTestLines(std::vector<std::string>* lines, CFont* font) : m_lines(lines), m_font(font) {}
    int GetLineCount() override { return int(m_lines->size()); }
    const char* GetLine(int index) override
    {
        // The sign is tested before the cast to size_t, which would turn -1 into a huge index. An
        // index equal to the size also gives nullptr.
        return index >= 0 && index < int(m_lines->size()) ? (*m_lines)[size_t(index)].c_str() : nullptr;
    }
    CFont* GetLineFont(int) override { return m_font; }

private:
    std::vector<std::string>* m_lines;
    CFont* m_font;
};

// A plate under the whole screen that counts the presses it gets.
class ChatFloorPlate : public InertPlate {
public:
    // Claims every point, so a press that the plates above let through is counted here and nowhere
    // else.
    int HitTest(int, int) override { return 1; }
    // The comma operator counts first and then gives 1, which tells the caller that the press was
    // taken.
    int MouseDown(int, int, int) override { return ++presses, 1; }
    int presses = 0;
};

// These are globals because the hook is a plain function without a data pointer; the test clears
// both before it opens the plate.
std::string g_chatBoxText;
std::string g_chatBoxCaption;

// Null arguments are kept as empty strings, and IDOK answers as a confirmed box would.
int KeepChatBox(const char* text, const char* caption, UINT)
{
    g_chatBoxText = text ? text : "";
    g_chatBoxCaption = caption ? caption : "";
    return IDOK;
}

class ChatPlateTest : public PanelsFixture {
protected:
    ChatPlateTest()
    {
        // An EXPECT and not an ASSERT, because gtest's ASSERT macros return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(WriteSampleLayouts("."));
        m_font = MakeFixtureFont();
    }
    CPlate* Find(const char* name) const { return g_PlateManager->FindPlate(name, nullptr); }
    int ChatPlates() const { return g_PlateManager->PlateCount(kChatPlateLayer); }

    std::unique_ptr<CFont> m_font;
    std::vector<std::string> m_lines;
};

} // namespace

TEST_F(ChatPlateTest, TheChatKeyCyclesShortLogInputPlateAndNothing)
{
    ToggleChatPlate();
    // A plate asked to close stays with the manager until Update, so each step updates before it
    // counts the plates on the layer.
    g_PlateManager->Update(0);
    ASSERT_NE(Find(kNonModalChatPlateName), nullptr) << "first press: the short log";
    EXPECT_EQ(ChatPlates(), 1);

    ToggleChatPlate();
    g_PlateManager->Update(0);
    EXPECT_EQ(Find(kNonModalChatPlateName), nullptr);
    CPlate* input = Find(kModalChatPlateName);
    ASSERT_NE(input, nullptr) << "second press: the input plate";
    EXPECT_EQ(ChatPlates(), 1);
    EXPECT_EQ(input->m_width, kModalChatWidth);
    EXPECT_EQ(input->m_height, kModalChatHeight);
    // Starting at -1 keeps an unwritten result from passing for the expected corner 0, 0.
    int32_t x = -1;
    int32_t y = -1;
    ASSERT_TRUE(g_PlateManager->GetPlatePosition(input, &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    ToggleChatPlate();
    g_PlateManager->Update(0);
    EXPECT_EQ(ChatPlates(), 0) << "third press: nothing";

    ToggleChatPlate();
    EXPECT_NE(Find(kNonModalChatPlateName), nullptr) << "and round again";
}

TEST_F(ChatPlateTest, TwoPressesBeforeAnUpdateStillStepOnce)
{
    // With no update in between, the first press opens the short log, the second marks it closing
    // and opens the input plate, and the third marks that one closing too. The single Update then
    // removes both.
    ToggleChatPlate();
    ToggleChatPlate();
    ToggleChatPlate();
    g_PlateManager->Update(0);
    EXPECT_EQ(ChatPlates(), 0) << "a closing plate does not count as open";
}

TEST_F(ChatPlateTest, TheLogShowsOnlyTheNewestFourLinesTakenOver)
{
    m_lines = {"old one", "old two"};
    // The control is made while the list already holds two lines, so indices 0 and 1 count as old
    // and the first line it may show is index 2.
    CChatLogControl log(new ChatTestLines(&m_lines, m_font.get()));
    log.TakeLines(100);
    for (int slot = 0; slot < CChatLogControl::kSlots; ++slot)
        EXPECT_EQ(log.SlotLine(slot), -1) << "lines older than the control are never shown";

    for (const char* line : {"a", "b", "c", "d", "e"})
        m_lines.push_back(line);
    log.TakeLines(100);
    for (int slot = 0; slot < CChatLogControl::kSlots; ++slot) {
        // The new lines have indices 2 to 6. The last four are 3 to 6, so slot 0 holds 3 and slot
        // 3 holds 6.
        EXPECT_EQ(log.SlotLine(slot), 3 + slot) << "five new lines leave the last four";
        EXPECT_EQ(log.SlotTime(slot), 100u);
    }
}

TEST_F(ChatPlateTest, ALineStaysTwentyFourTicksAndTheOldestGoesFirst)
{
    CChatLogControl log(new ChatTestLines(&m_lines, m_font.get()));
    m_lines.push_back("first");
    log.TakeLines(100);
    m_lines.push_back("second");
    log.TakeLines(110);
    struct Case {
        uint32_t tick;
        int32_t slot0;
        int32_t slot1;
    };
    // One control runs through all rows, so the ticks must rise. The second line came at 110 and
    // therefore still stands at 134; at 125 it has moved down into slot 0, which leaves slot 1 at
    // -1.
    const Case cases[] = {
        {124, 0, 1},  // 100 + 24 is not earlier than 124
        {125, 1, -1}, // the oldest goes on the first refresh after
        {134, 1, -1},
        {135, -1, -1},
    };
    for (const Case& c : cases) {
        log.TakeLines(c.tick);
        EXPECT_EQ(log.SlotLine(0), c.slot0) << "tick " << c.tick;
        EXPECT_EQ(log.SlotLine(1), c.slot1) << "tick " << c.tick;
    }
}

TEST_F(ChatPlateTest, TheShortLogLetsClicksOutsideItsTextThrough)
{
    auto* floor = new ChatFloorPlate;
    g_PlateManager->AddPlate(1, floor, 0, 0, 1);
    auto* shortLog = new CFormPlate;
    auto* log = new CChatLogControl(new ChatTestLines(&m_lines, m_font.get()));
    shortLog->SetForm(log);
    g_PlateManager->AddPlate(kChatPlateLayer, shortLog, 0, 0, 0);
    m_lines.push_back("HALLO");
    // A pushed line gets its slot only in TakeLines, and without it the log would have no text to
    // hit.
    log->TakeLines(1);

    const int lineTop = CChatLogControl::kTop;
    EXPECT_EQ(log->HitTest(2, lineTop + 2), 1);
    EXPECT_EQ(log->HitTest(2, lineTop - 1), 0);
    EXPECT_EQ(log->HitTest(400, lineTop + 2), 0) << "right of the text";
    EXPECT_EQ(log->HitTest(2, lineTop + kFixtureGlyphHeight), 0) << "below the only line";

    g_PlateManager->MouseDown(0, 320, 300);
    g_PlateManager->MouseUp(0, 0, 320, 300);
    EXPECT_EQ(floor->presses, 1) << "a press away from the text reaches the plate below";
    g_PlateManager->MouseDown(0, 2, lineTop + 2);
    g_PlateManager->MouseUp(0, 0, 2, lineTop + 2);
    EXPECT_EQ(floor->presses, 1) << "a press on the text stays with the log";
}

TEST_F(ChatPlateTest, EnterShowsTheTypedLineInTheSendBoxAndEmptiesIt)
{
    MessageBoxHook previous = SetMessageBoxHook(KeepChatBox);
    g_chatBoxText.clear();
    g_chatBoxCaption.clear();
    OpenModalChatPlate();
    // The static_cast relies on the plate of this name being a CFormPlate; the control inside it
    // is checked with a dynamic_cast.
    auto* input = static_cast<CFormPlate*>(Find(kModalChatPlateName));
    ASSERT_NE(input, nullptr);
    auto* edit = dynamic_cast<CBMStringEditControl*>(input->GetForm()->MatchName("StringEdit"));
    ASSERT_NE(edit, nullptr);
    for (char c : std::string("hi there")) {
        // Virtual keys of letters are their capitals, so 'h' is sent as 'H', while the space is
        // below 'a' and goes through unchanged.
        EXPECT_EQ(g_PlateManager->KeyDown(c >= 'a' ? c - 'a' + 'A' : c, 0), 1);
        EXPECT_EQ(g_PlateManager->Char(c), 1);
        EXPECT_EQ(g_PlateManager->KeyUp(c >= 'a' ? c - 'a' + 'A' : c, 0), 1);
    }
    EXPECT_STREQ(edit->GetText(), "hi there");
    EXPECT_EQ(g_chatBoxCaption, "");
    g_PlateManager->KeyDown(13, 0);
    g_PlateManager->KeyUp(13, 0);
    SetMessageBoxHook(previous);
    EXPECT_EQ(g_chatBoxCaption, kChatCaption);
    EXPECT_EQ(g_chatBoxText, "hi there");
    EXPECT_STREQ(edit->GetText(), "") << "the line is emptied";
}

TEST_F(ChatPlateTest, TheInputPlateClaimsEveryKeyButTheChatKey)
{
    // Remembers whether this test causes the table to be made, so that the end deletes it only in
    // that case and leaves a table that was there before.
    const bool made = g_EventKeyTable == nullptr;
    CEventKeyTable* keys = GetEventKeyTable();
    const TKey chat = keys->EventKey(kChatKeyEvent);
    ASSERT_TRUE(chat.IsBound());
    OpenModalChatPlate();
    EXPECT_EQ(g_PlateManager->KeyDown('Q', 0), 1);
    EXPECT_EQ(g_PlateManager->KeyUp('Q', 0), 1);
    EXPECT_EQ(g_PlateManager->KeyDown(chat.virtualKey, chat.modifiers), 0);
    EXPECT_EQ(g_PlateManager->KeyUp(chat.virtualKey, chat.modifiers), 0)
        << "the chat key goes on to the key table, which closes the plate";
    g_PlateManager->MouseDown(1, 300, 60);
    g_PlateManager->MouseUp(1, 0, 300, 60);
    // A closing plate is still found until the next update, so the check below would prove nothing
    // without this call.
    g_PlateManager->Update(0);
    EXPECT_NE(Find(kModalChatPlateName), nullptr) << "a right click does not close the input plate";
    if (made) {
        delete g_EventKeyTable;
        g_EventKeyTable = nullptr;
    }
}
