// The message box plate on the modal layer: its layout, the Enter, Space
// and Esc rules, button clicks, the close callback; and the hover tooltip.
#include "support/FontFixture.h"
#include "support/NullRenderer.h"
#include "support/TestSupport.h"

#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMSurface.h"
#include "plates/ControlPlate.h"
#include "plates/ExtendedTooltip.h"
#include "plates/MessagePlate.h"
#include "plates/PlateManager.h"
#include "tools/datawriters/SamplePictures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Key codes as the key calls take them. The same values go through CPlateManager's KeyDown and
// KeyUp and through MessageBMC's KeyBindingInput, so one set serves both kinds of box.
constexpr int kMessageEnter = 13;
constexpr int kMessageSpace = 32;
constexpr int kMessageEsc = 27;

// Collects what the callbacks report in the order they ran, so one string comparison checks the
// values and the sequence together. In "0 closed-1 " the button callback ran first with 0, then
// the close callback with -1.
struct Answers {
    std::string log;
    int closes = 0;
};

// The data pointer is the Answers object given to SetButton, so that object has to outlive every
// plate that may still call back. The trailing space keeps successive entries apart in the log.
void NoteAnswer(void* data, int32_t value, intptr_t)
{
    static_cast<Answers*>(data)->log += std::to_string(value) + " ";
}

// Counts as well as logs, because a test that closes the box by hand checks only the number of
// closes. The third argument must be non-zero: a missing plate puts "(no plate)" into the log and
// makes the comparison fail.
void NoteClose(void* data, int32_t value, intptr_t plate)
{
    auto* answers = static_cast<Answers*>(data);
    ++answers->closes;
    answers->log += "closed" + std::to_string(value) + (plate ? " " : "(no plate) ");
}

// Each test gets its own plate manager and a 1024 x 768 screen, which is where the centre 512, 384
// in the expected positions comes from. The image manager exists only in tests that call
// GiveButtonPictures.
class MessagePlateTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_ScreenWidth = 1024;
        g_ScreenHeight = 768;
        g_PlateManager = new CPlateManager;
    }
    void TearDown() override
    {
        // The manager goes first, while the image manager and m_answers still exist, so plates
        // left on a layer are torn down with both in place. The global image pointer is cleared
        // before the object behind it is destroyed.
        delete g_PlateManager;
        g_PlateManager = nullptr;
        g_ImageManager = nullptr;
        m_images.reset();
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
    }
    // Image list 8 in memory, with 60 x 30 button pictures.
    void GiveButtonPictures()
    {
        m_images = std::make_unique<CImageManager>("", "", 16, 0xFFFFu, 0, 0);
        g_ImageManager = m_images.get();
        // The images have to be added without gaps from 0, since the number AddImage returns is
        // the one a picture is later found by. Only 197 to 199 and 300 to 302 get button size; the
        // rest are 1 x 1 fillers that keep the numbering right.
        for (int image = 0; image <= 302; ++image) {
            const bool button = (image >= 197 && image <= 199) || image >= 300;
            CPicture picture(button ? 60 : 1, button ? 30 : 1);
            picture.FillRect(0, 0, picture.Width(), picture.Height(), Rgb565(200, 200, 200));
            TSprite* sprite = picture.ToSprite();
            const int added = m_images->AddImage(sprite, kMessageImageList, nullptr, -1);
            FreeSprite(&sprite);
            // A failed ASSERT leaves only this helper, not the test that called it. A mismatch
            // here means the pictures from this number on would sit under the wrong numbers.
            ASSERT_EQ(added, image);
        }
    }
    // A box of the buttons on layer 13, as openers add it.
    CMessagePlate* Open(std::initializer_list<int> buttons, int width = 240)
    {
        // The plate is handed to the manager below and no test deletes it; the returned pointer is
        // for looking at the box while it is still on its layer. Read IsClosing before the Update
        // that takes a closed plate off.
        auto* plate = new CMessagePlate(width, "A question?", nullptr);
        for (int index : buttons)
            plate->SetButton(index, NoteAnswer, &m_answers);
        plate->SetCloseCallback(NoteClose, &m_answers);
        // Layout comes after the SetButton calls because the button positions, and for a narrow
        // box the width, depend on which buttons are set.
        plate->Layout();
        g_PlateManager->AddPlate(kMessagePlateLayer, plate, 0, 0, 0);
        return plate;
    }
    // Asks the layer and not the plate, so it can be called after Update has removed the box.
    bool IsOpen() const { return g_PlateManager->PlateCount(kMessagePlateLayer) != 0; }

    Answers m_answers;
    std::unique_ptr<CImageManager> m_images;
};

} // namespace

// A single button starts 29 left of the middle: 320 / 2 - 29 = 131. Two buttons start 61 left of
// it and 4 right of it, 65 apart: in a box 140 wide that gives 70 - 61 = 9 and 70 + 4 = 74. The
// boxes live on the stack since they never go to the manager.
TEST_F(MessagePlateTest, ButtonsAreLaidOutAcrossTheBottom)
{
    CMessagePlate one(320, "", nullptr);
    one.SetButton(kMessageOk, nullptr, nullptr);
    ASSERT_TRUE(one.Layout());
    EXPECT_EQ(one.ButtonX(kMessageOk), 131);
    EXPECT_EQ(one.m_height, 65) << "no text lines";

    CMessagePlate narrow(50, "", nullptr);
    narrow.SetButton(kMessageYes, nullptr, nullptr);
    narrow.SetButton(kMessageNo, nullptr, nullptr);
    ASSERT_TRUE(narrow.Layout());
    // The requested 50 cannot hold two buttons, so Layout raises the width to 140. Callers have to
    // read m_width after Layout and not rely on the width they passed in.
    EXPECT_EQ(narrow.m_width, 140);
    EXPECT_EQ(narrow.ButtonX(kMessageYes), 9);
    EXPECT_EQ(narrow.ButtonX(kMessageNo), 74);
    // Drawn centred on the screen whatever its entry says.
    EXPECT_EQ(narrow.PictureX(0), 512 - 70);
    // Half of the height 65 is 32 in integer division, so the top is at 352.
    EXPECT_EQ(narrow.PictureY(0), 384 - 32);
}

TEST_F(MessagePlateTest, EnterSpaceAndEscAnswerTheBox)
{
    // The log column holds the full sequence expected after Update. An answer by key passes 0 to
    // the button callback whichever button it picks, while a click on a plate passes the button's
    // index.
    struct Case {
        const char* name;
        std::initializer_list<int> buttons;
        int key;
        bool closes;
        const char* log;
        // Whether the key went down while the box was open.
        bool pressedHere = true;
    } cases[] = {
        {"Enter runs Yes", {kMessageYes, kMessageNo}, kMessageEnter, true, "0 closed-1 "},
        {"Space runs the first button", {kMessageOk, kMessageCancel}, kMessageSpace, true, "0 closed-1 "},
        {"Esc runs Cancel", {kMessageOk, kMessageCancel}, kMessageEsc, true, "0 closed-1 "},
        {"a one-button box ignores Esc", {kMessageOk}, kMessageEsc, false, ""},
        {"other keys do nothing", {kMessageYes, kMessageNo}, 'Y', false, ""},
        // The Enter that opened the box (a window's Accept) lets go over it:
        // the player has not seen the question yet.
        {"the release of an earlier Enter", {kMessageOk, kMessageCancel}, kMessageEnter, false, "", false},
        {"the release of an earlier Esc", {kMessageOk, kMessageCancel}, kMessageEsc, false, "", false},
    };
    for (const Case& c : cases) {
        // Answers start empty for each case, otherwise the log and the count of closes would carry
        // over from the case before.
        m_answers = {};
        CMessagePlate* plate = Open(c.buttons);
        // The modal layer keeps every key from the layers below.
        if (c.pressedHere) {
            EXPECT_EQ(g_PlateManager->KeyDown(c.key, 0), 1) << c.name;
        }
        // The key acts on its release, and only if its press also reached this box. The layer
        // still returns 1 for a release the box ignores, so the key does not fall through to the
        // layers below.
        EXPECT_EQ(g_PlateManager->KeyUp(c.key, 0), 1) << c.name;
        EXPECT_EQ(plate->IsClosing(), c.closes) << c.name;
        // Closing has two steps: the key only marks the plate, and Update then runs the close
        // callback and takes the plate off the layer. Without this call IsOpen would still be true
        // for an answered box.
        g_PlateManager->Update(0);
        EXPECT_EQ(IsOpen(), !c.closes) << c.name;
        EXPECT_EQ(m_answers.log, c.log) << c.name;
        // A box that ignored its key is closed by hand, so that the layer is empty for the next
        // case and the close callback can be counted here as well.
        if (!c.closes) {
            plate->Close();
            g_PlateManager->Update(0);
        }
        EXPECT_EQ(m_answers.closes, 1) << c.name << ": the close callback runs once";
    }
}

TEST_F(MessagePlateTest, AClickOnAButtonAnswersAndAPressOutsideIsSwallowed)
{
    GiveButtonPictures();
    CMessagePlate* plate = Open({kMessageYes, kMessageNo});
    const int left = plate->PictureX(0);
    const int top = plate->PictureY(0);
    // The button row starts 45 above the bottom edge, and 10 more lands inside the 30 high button
    // picture.
    const int buttonY = top + plate->m_height - 45 + 10;
    // A press outside the picture is the modal layer's.
    EXPECT_EQ(g_PlateManager->MouseDown(0, 5, 5), 1);
    // Both calls return 1 although 5, 5 is far from the centred box: a modal layer reports the
    // mouse as taken wherever it is.
    EXPECT_EQ(g_PlateManager->MouseUp(0, 0, 5, 5), 1);
    // A release over no button leaves the box open.
    EXPECT_EQ(g_PlateManager->MouseDown(0, left + 3, top + 3), 1);
    EXPECT_EQ(g_PlateManager->MouseUp(0, 0, left + 3, top + 3), 1);
    EXPECT_FALSE(plate->IsClosing());
    // Clicking No.
    const int noX = left + plate->ButtonX(kMessageNo) + 20;
    // The mouse is moved onto the button before the press, the order in which a real click
    // arrives. Twenty pixels in is well inside a picture 60 wide.
    g_PlateManager->MouseMove(noX, buttonY);
    EXPECT_EQ(g_PlateManager->MouseDown(0, noX, buttonY), 1);
    EXPECT_EQ(g_PlateManager->MouseUp(0, 0, noX, buttonY), 1);
    EXPECT_TRUE(plate->IsClosing());
    // At this point only the button callback has run. The close entry appears after the Update
    // below, so a button callback runs while its plate is still on the layer.
    EXPECT_EQ(m_answers.log, "1 ") << "a click passes the button's index";
    g_PlateManager->Update(0);
    EXPECT_EQ(m_answers.log, "1 closed-1 ");
    EXPECT_EQ(m_answers.closes, 1);
    // The picture is the frame's and the text's; the buttons are drawn over.
    CMessagePlate* next = Open({kMessageOk});
    // Drawing has to lower the depth it is given; an unchanged -1000 would mean that the plate
    // took no depth for itself and could not be ordered against what is drawn after it.
    int depth = -1000;
    g_PlateManager->Draw(nullptr, &depth);
    EXPECT_LT(depth, -1000);
    next->Close();
}

TEST_F(MessagePlateTest, ShownBoxesGoOnTheMessageLayerWithOk)
{
    // No manager is passed in: the call creates the box, lays it out with Ok and puts it on the
    // message layer of the global manager. The button sits at 131, as in any one-button box 320
    // wide.
    CMessagePlate* plate = ShowMessagePlate(320, "Key already assigned");
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(g_PlateManager->PlateAt(kMessagePlateLayer, 0), plate);
    EXPECT_TRUE(plate->HasButton(kMessageOk));
    EXPECT_EQ(plate->ButtonX(kMessageOk), 131);
    EXPECT_STREQ(plate->Text(), "Key already assigned");
    // Both start at -1 so that a call which reports success without writing the position fails the
    // comparison with 0, 0.
    int32_t x = -1, y = -1;
    ASSERT_TRUE(g_PlateManager->GetPlatePosition(plate, &x, &y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
}

TEST_F(MessagePlateTest, AHostedBoxIsCentredIntoTheSurfaceAndHitThere)
{
    GiveButtonPictures();
    CMessagePlate* plate = Open({kMessageYes, kMessageNo});
    // A host's buffer of 300 x 200 whose screen starts 40, 30 to the left and above.
    std::vector<uint16_t> pixels(300 * 200, 0);
    CBMSurface surface;
    // The 600 equals the bytes in one row of 300 sixteen-bit pixels, which is why the tests can
    // index a pixel as y * 300 + x.
    surface.Init(pixels.data(), 0, 0, 300, 200, 600, 1);
    plate->DrawCentered(&surface, 40, 30);
    const int left = (300 - plate->m_width) / 2;
    const int top = (200 - plate->m_height) / 2;
    // The buffer starts as zeros, so any other value at the box's top left corner shows that the
    // frame was drawn exactly there.
    EXPECT_NE(pixels[size_t(top * 300 + left)], 0) << "the frame's corner";
    // This pixel is 5 down and 5 into the Yes button's place, as the row starts 45 above the
    // bottom. It has to match the plain background 3 pixels in from the corner, so the host must
    // draw the buttons itself.
    EXPECT_EQ(pixels[size_t((top + plate->m_height - 40) * 300 + left + plate->ButtonX(kMessageYes) + 5)],
              pixels[size_t((top + 3) * 300 + left + 3)])
        << "the buttons are not blitted";
    EXPECT_EQ(pixels[0], 0) << "nothing outside the box";
    // The hit test follows the hosted place less the offsets.
    EXPECT_EQ(plate->HitTest(left - 40, top - 30), 1);
    EXPECT_EQ(plate->HitTest(left - 41, top - 30), 0);
    const int buttonX = left - 40 + plate->ButtonX(kMessageYes) + 20;
    const int buttonY = top - 30 + plate->m_height - 45 + 10;
    // These calls go straight to the plate, not through the manager, as a host would pass them on.
    // The button has to be found at the hosted place, not at the centre of the screen.
    plate->MouseMove(buttonX, buttonY);
    plate->MouseDown(0, buttonX, buttonY);
    EXPECT_EQ(plate->MouseUp(0, 0, buttonX, buttonY), 1);
    EXPECT_EQ(m_answers.log, "0 ") << "Yes, clicked where the host shows it";
    // Drawn by the manager again, it is centred on the screen once more.
    int depth = -1000;
    // The plate remembers where it was last drawn, and a plain Draw replaces the hosted place. A
    // stale place would let the old spot go on taking clicks.
    plate->Draw(nullptr, 0, 0, &depth);
    EXPECT_EQ(plate->HitTest(plate->PictureX(0), plate->PictureY(0)), 1);
    EXPECT_EQ(plate->HitTest(left - 40, top - 30), 0);
}

TEST_F(MessagePlateTest, ANoticeFitsItsTextLetsTheMouseByAndClosesOnAnyKey)
{
    TempDir dir;
    auto font = MakeFixtureFont();
    const int lineHeight = font->LineHeight();
    CNoticePlate notice("ab\nabcd", font.get());
    const char* rest = nullptr;
    // The limit of 1 << 20 is far wider than the text, so BreakLine measures the whole line
    // without wrapping it. The notice adds 30 to the widest line.
    EXPECT_EQ(notice.m_width, font->BreakLine("abcd", 1 << 20, &rest, nullptr) + 30) << "the widest line";
    // The height is one line more than the text has, plus 5: two lines give 3 * lineHeight + 5.
    // The empty text below counts as no lines and leaves one lineHeight + 5. SetText measures
    // again, so the size never stays from the old text.
    EXPECT_EQ(notice.m_height, 3 * lineHeight + 5);
    notice.SetText("");
    EXPECT_EQ(notice.m_width, 30);
    EXPECT_EQ(notice.m_height, lineHeight + 5);

    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing: they reach the
        // manager through its global at the time of the call.
        int (*send)();
    } cases[] = {
        {"key down", [] { return g_PlateManager->KeyDown('A', 0); }},
        {"character", [] { return g_PlateManager->Char('a', 0); }},
        {"key up", [] { return g_PlateManager->KeyUp('A', 0); }},
    };
    for (const Case& c : cases) {
        auto* plate = new CNoticePlate("Saved", font.get());
        g_PlateManager->AddPlate(1, plate, 100, 100, 0);
        // The press is at 110, 110, next to the notice's corner at 100, 100, and still returns 0,
        // so whatever lies below can take it. A press alone does not close the notice.
        EXPECT_EQ(g_PlateManager->MouseDown(0, 110, 110), 0) << c.name << ": the mouse passes";
        EXPECT_FALSE(plate->IsClosing()) << c.name;
        // Unlike the mouse, the key is taken: it returns 1 and is used up by closing the notice.
        // Each kind of key input closes it alone, so every case needs a fresh plate.
        EXPECT_EQ(c.send(), 1) << c.name;
        EXPECT_TRUE(plate->IsClosing()) << c.name;
        g_PlateManager->Update(0);
        EXPECT_EQ(g_PlateManager->PlateCount(1), 0) << c.name;
    }
    // A left release anywhere passes on and closes it as well.
    auto* plate = new CNoticePlate("Saved", font.get());
    g_PlateManager->AddPlate(1, plate, 100, 100, 0);
    // The release is far from the notice's corner and returns 0 even though it closes the plate,
    // so the click still does its work elsewhere.
    EXPECT_EQ(g_PlateManager->MouseUp(0, 0, 500, 400), 0);
    EXPECT_TRUE(plate->IsClosing());
}

namespace {

// The hook is a plain function pointer with no data argument, so the test's cursor position has to
// be global.
int32_t g_cursorX = 0;
int32_t g_cursorY = 0;

void TestCursor(int32_t* x, int32_t* y)
{
    *x = g_cursorX;
    *y = g_cursorY;
}

} // namespace

TEST(ExtendedTooltipTest, ShowsOnTheThirdStillPulseAndBelongsToItsOwner)
{
    CHookSnapshot hooks;
    g_ExtendedTooltipHooks.mousePosition = TestCursor;
    CExtendedTooltip tooltip;
    // Only the addresses matter: two separate objects stand for two plates, because the tooltip
    // tells its owners apart by pointer.
    const int first = 1, second = 2;
    g_cursorX = 100;
    g_cursorY = 50;
    tooltip.Update();
    EXPECT_FALSE(tooltip.IsShown()) << "without an owner nothing happens";

    tooltip.SetText(&first, "Sword");
    // The second text is dropped, not queued: after the first owner clears, Text() is null until
    // the second plate calls SetText again.
    tooltip.SetText(&second, "Shield");
    EXPECT_STREQ(tooltip.Text(), "Sword") << "another plate waits until the first clears it";
    tooltip.Update();
    EXPECT_FALSE(tooltip.IsShown());
    tooltip.Update();
    EXPECT_FALSE(tooltip.IsShown());
    g_cursorX = 101; // moved: counting starts again
    // The pulse that notices the move counts as the first of three, so the tooltip is still hidden
    // after the second and appears on the third.
    tooltip.Update();
    tooltip.Update();
    EXPECT_FALSE(tooltip.IsShown());
    tooltip.Update();
    EXPECT_TRUE(tooltip.IsShown()) << "the third pulse with the cursor still";
    // Movement matters only before the tooltip shows. Once shown, the owner has to call Clear to
    // take it away.
    g_cursorX = 300;
    tooltip.Update();
    EXPECT_TRUE(tooltip.IsShown()) << "it stays until cleared";

    tooltip.Clear(&second);
    EXPECT_TRUE(tooltip.IsShown()) << "only the owner clears it";
    tooltip.Clear(&first);
    EXPECT_FALSE(tooltip.IsShown());
    EXPECT_EQ(tooltip.Text(), nullptr);
    tooltip.SetText(&second, "Shield");
    EXPECT_STREQ(tooltip.Text(), "Shield");
}

namespace {

// The content of a message control: a fixed size; it takes the keys and
// clicks it is told to and records where the mouse reached it.
class BoxContent : public CBMControl {
public:
    // The default -1 matches no key or character the tests send, so content built without a key
    // passes all of them on to the buttons.
    BoxContent(int width, int height, int takenKey = -1) : m_takenKey(takenKey)
    {
        m_width = width;
        m_height = height;
    }
    int MouseDown(int, int x, int y) override { return Inside(x, y); }
    int MouseUp(int, int x, int y) override { return Inside(x, y); }
    int MouseMove(int x, int y) override { return Inside(x, y); }
    // Returning 0 means the input was taken and -1 that it was not. The box goes on to its own
    // buttons only after a -1.
    int KeyBindingInput(int key, int) override { return key == m_takenKey ? 0 : -1; }
    int KeyChar(int character, int) override { return character == m_takenKey ? 0 : -1; }
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface* surface, int x, int y, int) override
    {
        // The fill value is a marker: finding 0x1234 in the buffer shows that a pixel belongs to
        // the content and not to the frame.
        surface->FillRect(x, y, x + m_width, y + m_height, 0x1234);
    }
    int Refresh() override { return 0; }
    // Positions are relative to the content's own corner, and the far edges are outside: a content
    // 60 wide takes x from 0 to 59.
    int HitTest(int x, int y) override { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    // Starts at a position no test sends, so a mouse event that never arrived cannot be taken for
    // one at 0, 0.
    int lastX = -1000;
    int lastY = -1000;

private:
    // Records the position only on a hit; a miss leaves the last one standing.
    int Inside(int x, int y)
    {
        if (!HitTest(x, y))
            return -1;
        lastX = x;
        lastY = y;
        return 0;
    }
    int m_takenKey;
};

} // namespace

TEST_F(MessagePlateTest, AMessageControlIsSizedByItsContentAndLaysOutItsButtons)
{
    // The width is the content's plus 40, held between what the buttons need and 640. 700 + 40 is
    // cut to 640, with the button at 320 - 29 = 291; 20 + 40 is raised to 140, with the buttons at
    // 9 and 74.
    struct Case {
        const char* name;
        int contentWidth;
        std::initializer_list<int> buttons;
        int width;
        std::vector<int> xs;
    } cases[] = {
        {"content + 40", 100, {kMessageOk}, 140, {41}},
        {"at most 640", 700, {kMessageOk}, 640, {291}},
        {"widened for two buttons", 20, {kMessageYes, kMessageNo}, 140, {9, 74}},
        {"Ok and Cancel", 200, {kMessageOk, kMessageCancel}, 240, {59, 124}},
    };
    for (const Case& c : cases) {
        // The content is handed over with new and the test never deletes it.
        MessageBMC box(new BoxContent(c.contentWidth, 40), static_cast<CFont*>(nullptr));
        for (int index : c.buttons)
            box.SetButton(index, NoteAnswer, &m_answers);
        box.Layout();
        EXPECT_EQ(box.Width(), c.width) << c.name;
        EXPECT_EQ(box.Height(), 40 + 65) << c.name << ": no line height without a font";
        std::vector<int> xs;
        // Positions are gathered in the order of the button indices, not in the order of the
        // SetButton calls, so the expected lists have to follow the indices too.
        for (int index = 0; index < kMessageButtonCount; ++index)
            if (box.HasButton(index))
                xs.push_back(box.ButtonX(index));
        EXPECT_EQ(xs, c.xs) << c.name;
        EXPECT_FALSE(box.Answered()) << c.name;
    }
    MessageBMC empty(new BoxContent(100, 40), static_cast<CFont*>(nullptr));
    // At least one button must be set before Layout; without one it raises a fatal error and does
    // not leave a box nobody could answer.
    const FatalResult result = CatchFatal([&] { empty.Layout(); });
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(result.text, "MessageBMC has no buttons");
}

// Clicks, letters and Enter/Space/Esc answer the control (the callbacks get
// (data, 0, 0)); the content gets every input first.
TEST_F(MessagePlateTest, AMessageControlIsAnsweredByItsButtonsAfterItsContent)
{
    GiveButtonPictures();
    // In every answered case the log is "0 ", even for the click on No: this control passes 0
    // where CMessagePlate passes the index of the clicked button.
    struct Case {
        const char* name;
        std::initializer_list<int> buttons;
        int key;        // key up, or 0
        int character;  // character, or 0
        int clicked;    // button index clicked, or -1
        int contentKey; // the key the content takes
        bool answered;
        const char* log;
    } cases[] = {
        {"a click on No", {kMessageYes, kMessageNo}, 0, 0, kMessageNo, -1, true, "0 "},
        {"Enter answers with Yes", {kMessageYes, kMessageNo}, kMessageEnter, 0, -1, -1, true, "0 "},
        {"Space with the first button", {kMessageOk, kMessageCancel}, kMessageSpace, 0, -1, -1, true, "0 "},
        {"Esc with Cancel", {kMessageOk, kMessageCancel}, kMessageEsc, 0, -1, -1, true, "0 "},
        {"a one-button box ignores Esc", {kMessageOk}, kMessageEsc, 0, -1, -1, false, ""},
        {"the letter of Cancel", {kMessageOk, kMessageCancel}, 0, 'C', -1, -1, true, "0 "},
        {"a letter no button has", {kMessageYes, kMessageNo}, 0, 'O', -1, -1, false, ""},
        {"the content takes Enter first", {kMessageYes, kMessageNo}, kMessageEnter, 0, -1, kMessageEnter, false, ""},
        {"the content takes the letter first", {kMessageYes, kMessageNo}, 0, 'Y', -1, 'Y', false, ""},
    };
    NullRenderer renderer;
    for (const Case& c : cases) {
        m_answers = {};
        MessageBMC box(new BoxContent(200, 40, c.contentKey), static_cast<CFont*>(nullptr));
        for (int index : c.buttons)
            box.SetButton(index, NoteAnswer, &m_answers);
        box.Layout();
        int depth = -100;
        // The box is drawn before any input, because the mouse is tested against the place of the
        // last drawing.
        box.Draw(&renderer, 0, 0, &depth, 0, 0);
        const int left = 512 - box.Width() / 2;
        const int top = 384 - box.Height() / 2;
        // No key down comes before this. Unlike the plate on the modal layer, the control answers
        // a release without having seen the press.
        if (c.key)
            box.KeyBindingInput(c.key, 0);
        if (c.character)
            box.KeyChar(c.character, 0);
        if (c.clicked >= 0) {
            // With a content of 200 x 40 the box is 240 x 105, so left is 512 - 120 = 392 and top
            // is 384 - 52 = 332. The second button, at 124, is clicked at x = 392 + 124 + 20 = 536
            // and y = 332 + 105 - 45 + 10 = 402.
            const int x = left + box.ButtonX(c.clicked) + 20;
            const int y = top + box.Height() - 45 + 10;
            EXPECT_EQ(box.HitTest(x, y), 1) << c.name;
            box.MouseMove(x, y);
            box.MouseDown(0, x, y);
            EXPECT_NE(box.MouseUp(0, x, y), -1) << c.name;
        }
        EXPECT_EQ(box.Answered() != 0, c.answered) << c.name;
        EXPECT_EQ(m_answers.log, c.log) << c.name;
    }
}

// On the screen the box is centred and its content sits 10 into it; drawn
// into a surface the content sits 20 into the frame, and the mouse follows.
TEST_F(MessagePlateTest, AMessageControlPlacesItsContentOnScreenAndInASurface)
{
    GiveButtonPictures();
    // The raw pointer is kept to read lastX and lastY, and may be used only as long as the box
    // that was given the content lives.
    auto* content = new BoxContent(60, 30);
    MessageBMC box(content, static_cast<CFont*>(nullptr));
    box.SetButton(kMessageOk, NoteAnswer, &m_answers);
    box.Layout();
    NullRenderer renderer;
    int depth = -100;
    box.Draw(&renderer, 0, 0, &depth, 0, 0);
    const int left = 512 - box.Width() / 2;
    const int top = 384 - box.Height() / 2;
    EXPECT_EQ(box.HitTest(left, top), 1);
    EXPECT_EQ(box.HitTest(left - 1, top), 0);
    // The box takes its own corner and the inset of 10 off the position, so this press reaches the
    // content as 0, 0.
    EXPECT_EQ(box.MouseDown(0, left + 10, top + 10), 0);
    EXPECT_EQ(content->lastX, 0);
    EXPECT_EQ(content->lastY, 0);

    std::vector<uint16_t> pixels(300 * 200, 0);
    CBMSurface surface;
    surface.Init(pixels.data(), 0, 0, 300, 200, 600, 1);
    box.DrawToSurface(&surface, 5, 7, 0);
    EXPECT_NE(pixels[size_t(7 * 300 + 5)], 0) << "the frame";
    // The box is drawn at 5, 7, so the content's first pixel is at 25, 27. The pixel diagonally
    // before it, 24, 26, must still belong to the frame.
    EXPECT_EQ(pixels[size_t(27 * 300 + 25)], 0x1234) << "the content 20 in";
    EXPECT_NE(pixels[size_t(26 * 300 + 24)], 0x1234);
    EXPECT_EQ(pixels[0], 0) << "nothing outside the box";
    // After DrawToSurface the mouse is relative to the box, not to the buffer: the 5, 7 is not
    // taken off. 21, 22 less the inset of 20 reaches the content as 1, 2.
    EXPECT_EQ(box.MouseDown(0, 21, 22), 0);
    EXPECT_EQ(content->lastX, 1);
    EXPECT_EQ(content->lastY, 2);
    EXPECT_EQ(box.HitTest(box.Width() - 1, box.Height() - 1), 1);
    EXPECT_EQ(box.HitTest(box.Width(), 0), 0);
    EXPECT_FALSE(box.Answered());
}
