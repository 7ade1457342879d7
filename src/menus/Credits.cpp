/*
 * Turns a credits script into a tree of items and draws that tree, scrolling, on every frame.
 * Parse walks the scanner's tokens through a recursive reader; the lists and splits it builds own
 * their children, and all items point to the one TCreditContext inside CCredits. Drawing walks the
 * tree in script order, and alignment and font statements act by changing that context for the
 * items drawn after them, so order matters. Speed, position and pause statements call back into
 * CCredits when their place in the column is on screen. Draw composes the frame in a private
 * buffer before it reaches the surface, while Advance moves the animations, the ripple and the
 * column on by one step.
 */
#include "menus/Credits.h"

#include "core/Config.h"
#include "core/Error.h"
#include "core/Memory.h"
#include "core/Scanner.h"
#include "graphics/AnimationManager.h"
#include "graphics/Font.h"
#include "graphics/ImageManager.h"
#include "graphics/SpriteBlit.h"
#include "graphics/Targa.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

CCredits* g_Credits = nullptr;

namespace {

// The frame buffer's new and delete must both use this alignment, as memory from the aligned
// operator new may not go to the plain operator delete.
constexpr std::align_val_t kCreditsFrameAlignment{32};
constexpr int kCreditsFrameCount = 10;

// Keeps a coordinate that grows by item heights inside what int can hold.
int CreditsClampedY(int64_t y)
{
    // Half the range leaves room for a later y + height: INT_MAX / 2 plus a height capped at
    // INT32_MAX / 2, as texts and lists have, still fits.
    return int(std::clamp<int64_t>(y, INT_MIN / 2, INT_MAX / 2));
}

bool CreditsOnScreen(int width, int height, int x, int y)
{
    // The right and bottom edges are exclusive: with 384 rows, y = 383 is on screen and y = 384 is
    // not.
    return x >= 0 && x < width && y >= 0 && y < height;
}

// ---- The script reader

// The current token is the word: a keyword of the scanner or, for words it
// does not know, an identifier of the same letters.
bool CreditsWordIs(const char* word)
{
    // Words the scanner knows arrive as their own token code, so comparing the code is enough; the
    // letters are compared, ignoring case, only when the lookup yields the identifier code.
    const int32_t code = ScannerLookupKeyword(word);
    if (code != kTokIdentifier)
        return ScannerToken == code;
    return ScannerToken == kTokIdentifier && strcasecmp(ScannerText, word) == 0;
}

[[noreturn]] void CreditsExpected(const char* what)
{
    FatalError("CCredits:Expected '%s' (%d)", what, ScannerLine);
}

[[noreturn]] void CreditsExpectedOneOf(const char* a, const char* b, const char* c)
{
    FatalError("CCredits:Expected '%s', '%s' or '%s' (%d)", a, b, c, ScannerLine);
}

void CreditsExpectWord(const char* word, const char* shown)
{
    // Advances first and leaves the matched word as the current token, so the caller's next read
    // starts after it.
    ScannerNextToken();
    if (!CreditsWordIs(word))
        CreditsExpected(shown);
}

int32_t CreditsReadNumber()
{
    ScannerNextToken();
    bool negative = false;
    // A sign is a token of its own, so "-5" takes two reads.
    if (ScannerToken == kTokMinus) {
        negative = true;
        ScannerNextToken();
    }
    if (ScannerToken != kTokNumber)
        FatalError("CCredits:Expected a number (%d)", ScannerLine);
    // A real is clamped before the cast because converting a float outside the integer's range is
    // undefined. The cast drops the fraction: 3.7 gives 3, and -2.5, negated afterwards, gives -2.
    int64_t value = ScannerValueKind == kValueReal ? int64_t(std::clamp(ScannerValue.f, -2.0e9f, 2.0e9f))
                                                   : int64_t(ScannerValue.l);
    if (negative)
        value = -value;
    // Stopping at INT32_MIN + 1 means the result can be negated without overflow.
    return int32_t(std::clamp<int64_t>(value, INT32_MIN + 1, INT32_MAX));
}

int32_t CreditsReadAtLeast(int32_t bound)
{
    const int32_t value = CreditsReadNumber();
    if (value < bound)
        FatalError("CCredits:Expected a number > %d (line %d)", bound, ScannerLine);
    return value;
}

// "left", "center" or "right" as an alignment; -1 for another word.
int32_t CreditsHorizontalWord()
{
    if (CreditsWordIs("left"))
        return kCreditAlignLeft;
    if (CreditsWordIs("center"))
        return kCreditAlignCentre;
    if (CreditsWordIs("right"))
        return kCreditAlignRight;
    return -1;
}

int32_t CreditsVerticalWord()
{
    // The numbers are those DrawPart tests in TPart::vertical; -1 tells the caller that the word
    // is no vertical alignment.
    if (CreditsWordIs("top"))
        return 0;
    if (CreditsWordIs("center"))
        return 1;
    if (CreditsWordIs("bottom"))
        return 2;
    return -1;
}

// Closes the scanner however the reading ends.
struct TCreditsScannerScope {
    ~TCreditsScannerScope() { ScannerClose(); }
};

// Recursive descent over the global scanner. Each method starts with the word that selected it as
// the current token and leaves the closing word current, so the caller goes on with
// ScannerNextToken. The items keep the context pointer, so the context has to outlive them, while
// the reader itself may go as soon as ReadItem returns.
class TCreditsReader {
public:
    TCreditsReader(TCreditContext* context, const char* fileName) : m_context(context), m_fileName(fileName) {}

    // The item after "begin".
    std::unique_ptr<CCreditItem> ReadItem()
    {
        ScannerNextToken();
        if (CreditsWordIs("animation"))
            return ReadAnimation();
        if (CreditsWordIs("image"))
            return ReadImage();
        if (CreditsWordIs("list")) {
            // Lives until ReadList returns, so the depth counts the containers open at this moment
            // and not all those read so far.
            TNesting nesting(*this);
            return ReadList();
        }
        if (CreditsWordIs("text"))
            return ReadText();
        if (CreditsWordIs("xsplit")) {
            TNesting nesting(*this);
            return ReadXSplit();
        }
        FatalError("CCredits:Unknown object type");
    }

private:
    // One level of lists and xsplits; the items hold one another, so their
    // reading, drawing and freeing go as deep as they nest.
    struct TNesting {
        explicit TNesting(TCreditsReader& reader) : m_reader(reader)
        {
            // The count rises before the test, so level 64 is still accepted and level 65 ends the
            // program.
            if (++m_reader.m_depth > kCreditsMostNesting)
                FatalError("CCredits:%s nests its items deeper than %d levels (line %d)", m_reader.m_fileName,
                           kCreditsMostNesting, ScannerLine);
        }
        ~TNesting() { --m_reader.m_depth; }
        TNesting(const TNesting&) = delete;
        TNesting& operator=(const TNesting&) = delete;

        TCreditsReader& m_reader;
    };

    void ReadIndexAndList(int32_t* index, int32_t* list)
    {
        CreditsExpectWord("index", "index");
        *index = CreditsReadAtLeast(0);
        CreditsExpectWord("list", "list");
        *list = CreditsReadAtLeast(0);
    }

    std::unique_ptr<CCreditItem> ReadAnimation()
    {
        int32_t index = 0, list = 0;
        ReadIndexAndList(&index, &list);
        CreditsExpectWord("end", "end");
        CreditsExpectWord("animation", "Animation");
        return std::make_unique<CCreditAnimation>(m_context, index, list);
    }

    std::unique_ptr<CCreditItem> ReadImage()
    {
        int32_t index = 0, list = 0;
        ReadIndexAndList(&index, &list);
        CreditsExpectWord("end", "end");
        CreditsExpectWord("image", "image");
        return std::make_unique<CCreditImage>(m_context, index, list);
    }

    std::unique_ptr<CCreditItem> ReadList()
    {
        auto list = std::make_unique<CCreditList>(m_context);
        // Runs until "end list". Anything that is neither an item nor a formatting statement is an
        // error, which also stops a script that breaks off inside a list.
        for (;;) {
            ScannerNextToken();
            if (CreditsWordIs("end")) {
                CreditsExpectWord("list", "list");
                return list;
            }
            if (CreditsWordIs("begin"))
                list->Add(ReadItem());
            else if (std::unique_ptr<CCreditItem> statement = ReadFormatting())
                list->Add(std::move(statement));
            else
                FatalError("CCredits:Expected an item or a formatting statement");
        }
    }

    // The formatting statement of the current word; null when it is none.
    std::unique_ptr<CCreditItem> ReadFormatting()
    {
        // ReadFormatting reads further tokens only after a word has matched, so on null the
        // current token is unchanged. A position, unlike the other numbers here, may be negative.
        if (CreditsWordIs("position"))
            return std::make_unique<CCreditPosition>(m_context, CreditsReadNumber());
        if (CreditsWordIs("scrollspeed"))
            return std::make_unique<CCreditScrollSpeed>(m_context, CreditsReadAtLeast(1));
        if (CreditsWordIs("align")) {
            ScannerNextToken();
            const int32_t alignment = CreditsHorizontalWord();
            if (alignment < 0)
                CreditsExpectedOneOf("left", "right", "center");
            return std::make_unique<CCreditAlign>(m_context, alignment);
        }
        if (CreditsWordIs("font")) {
            const int32_t n = CreditsReadAtLeast(0);
            // The number is resolved to a font while parsing. An unknown number or an absent
            // g_BMGui gives a null font, with which texts draw nothing.
            CFont* font = g_BMGui && n < g_BMGui->FontRecordCount() ? g_BMGui->GetFont(n) : nullptr;
            return std::make_unique<CCreditFont>(m_context, font);
        }
        if (CreditsWordIs("pause"))
            return std::make_unique<CCreditPause>(m_context, CreditsReadAtLeast(0));
        if (CreditsWordIs("space")) {
            ScannerNextToken();
            if (ScannerToken != kTokOpenParen)
                CreditsExpected("(");
            const int32_t w = CreditsReadAtLeast(0);
            ScannerNextToken();
            if (ScannerToken != kTokComma)
                CreditsExpected(",");
            const int32_t h = CreditsReadAtLeast(0);
            ScannerNextToken();
            if (ScannerToken != kTokCloseParen)
                CreditsExpected(")");
            return std::make_unique<CCreditSpace>(m_context, w, h);
        }
        return nullptr;
    }

    std::unique_ptr<CCreditItem> ReadText()
    {
        auto text = std::make_unique<CCreditText>(m_context);
        for (;;) {
            ScannerNextToken();
            if (ScannerToken == kTokString) {
                // Neighbouring strings are joined with nothing between them; a line break comes
                // from "newline" or from breaking at the width.
                text->Append(ScannerValue.s);
            } else if (CreditsWordIs("newline")) {
                text->AppendLineBreak();
            } else if (CreditsWordIs("end")) {
                CreditsExpectWord("text", "text");
                // Measures with the font the context holds during parsing. Font statements change
                // the context only when drawn, so one placed before this text does not affect its
                // measured size.
                text->Close(g_ScreenWidth);
                return text;
            } else {
                CreditsExpectedOneOf("a string", "END", "NEWLINE");
            }
        }
    }

    std::unique_ptr<CCreditItem> ReadXSplit()
    {
        CCreditXSplit::TPart parts[2];
        int32_t percentage = 50;
        for (;;) {
            ScannerNextToken();
            // Unknown words are skipped below, so without this test a script that ends inside an
            // xsplit would keep the loop running.
            if (ScannerToken == kTokEnd)
                CreditsExpected("end");
            if (CreditsWordIs("end")) {
                CreditsExpectWord("xsplit", "xsplit");
                break;
            }
            if (CreditsWordIs("percentage")) {
                percentage = CreditsReadNumber();
                if (percentage < 0 || percentage > 100)
                    FatalError("CCredits:Expected a number in range %d - %d (line %d)", 0, 100, ScannerLine);
                continue;
            }
            const int side = CreditsWordIs("left") ? 0 : CreditsWordIs("right") ? 1 : -1;
            if (side < 0)
                continue;
            ScannerNextToken();
            if (CreditsWordIs("begin")) {
                // Each side takes one item. Its alignment is stored separately and may come before
                // or after the item; without one, the part keeps the centred defaults of TPart.
                if (parts[side].item)
                    FatalError(side == 0 ? "CCredits:Left item already defined" : "CCredits:Right item already defined");
                parts[side].item = ReadItem();
            } else if (CreditsWordIs("align")) {
                ScannerNextToken();
                parts[side].horizontal = CreditsHorizontalWord();
                if (parts[side].horizontal < 0)
                    CreditsExpectedOneOf("left", "right", "center");
                ScannerNextToken();
                parts[side].vertical = CreditsVerticalWord();
                if (parts[side].vertical < 0)
                    CreditsExpectedOneOf("top", "bottom", "center");
            } else {
                // The word after "left" or "right" was not meant for the side, so it is handed
                // back and the loop judges it afresh. In "left percentage 30" the percentage is
                // still read.
                ScannerPushBack();
            }
        }
        // The constructor of CCreditXSplit and its drawing use both items without a null test, so
        // this check is what lets them do so.
        if (!parts[0].item || !parts[1].item)
            FatalError("CCredits:XSplit requires left and right subitem");
        return std::make_unique<CCreditXSplit>(m_context, percentage, std::move(parts[0]), std::move(parts[1]));
    }

    TCreditContext* m_context;
    const char* m_fileName;
    int m_depth = 0;
};

} // namespace

int64_t CreditsSteadyClock()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// ---- Items

int CCreditItem::AlignedX(int x, int w, int iw) const
{
    // In each case x stays an offset. For x = 10, w = 512 and iw = 100, left gives 10, centre 10 +
    // 206 = 216 and right 422.
    switch (m_context->alignment) {
    case kCreditAlignCentre:
        return x + (w - iw) / 2;
    case kCreditAlignRight:
        return x + w - iw;
    default:
        return x;
    }
}

void CCreditAlign::Draw(uint16_t*, int, int, int, int, int)
{
    // Holds for the items drawn after this one until another statement changes it, an enclosing
    // xsplit restores it or the next frame resets it. The item has no size and so takes no room in
    // the column.
    m_context->alignment = m_alignment;
}

void CCreditFont::Draw(uint16_t*, int, int, int, int, int)
{
    // Unlike the alignment, the font is not restored by an xsplit: one set inside a part stays in
    // force for what is drawn after the split.
    m_context->font = m_font;
}

void CCreditScrollSpeed::Draw(uint16_t*, int width, int height, int, int x, int y)
{
    // Applied again on each frame while the item's point is on screen. If several are visible at
    // once, the one drawn last sets the step.
    if (CreditsOnScreen(width, height, x, y) && m_context->screen)
        m_context->screen->SetScrollStep(m_step);
}

void CCreditPosition::Draw(uint16_t*, int width, int height, int, int x, int y)
{
    // The walk in progress goes on with the y it was given, so the jump shows from the next Draw.
    // A position of 384 starts the column just below the visible rows, which lets a script repeat
    // itself.
    if (CreditsOnScreen(width, height, x, y) && m_context->screen)
        m_context->screen->SetScrollPosition(m_position);
}

void CCreditPause::Draw(uint16_t*, int width, int height, int, int x, int y)
{
    // Leaving the screen arms the pause again, so a column sent back by a position statement stops
    // here once more. This relies on lists drawing their items even when they are out of sight.
    if (!CreditsOnScreen(width, height, x, y)) {
        m_triggered = false;
        return;
    }
    // Without the latch the counter would be refilled on every frame while the item is visible,
    // and the column would never move on.
    if (m_triggered || !m_context->screen)
        return;
    m_context->screen->SetPauseCounter(std::max(m_frames, 0));
    m_triggered = true;
}

CCreditSpace::CCreditSpace(TCreditContext* context, int32_t width, int32_t height) : CCreditItem(context)
{
    m_width = width;
    m_height = height;
}

CCreditImage::CCreditImage(TCreditContext* context, int32_t image, int32_t list) : CCreditItem(context), m_list(list)
{
    if (!g_ImageManager)
        return;
    m_slot = g_ImageManager->RequestImage(image, list);
    // Without a record the size stays 0 x 0, so the image takes no room in the column.
    if (const TImageRecord* record = g_ImageManager->GetImage(m_slot, list)) {
        m_width = record->width;
        m_height = record->height;
    }
}

CCreditImage::~CCreditImage()
{
    if (g_ImageManager && m_slot >= 0)
        g_ImageManager->ReleaseImage(m_slot, m_list);
}

void CCreditImage::Draw(uint16_t* buffer, int width, int height, int rowSkip, int x, int y)
{
    if (!g_ImageManager || m_slot < 0)
        return;
    const TImageRecord* record = g_ImageManager->GetImage(m_slot, m_list);
    if (!record || !record->Sprite())
        return;
    const int ax = AlignedX(x, width, m_width);
    // Skips an image that lies wholly outside the buffer; one that overlaps an edge is still
    // passed on.
    if (ax < width && y < height && ax + m_width > 0 && y + m_height > 0)
        BlitSprite16(buffer, record->Sprite(), width, height, ax, y, rowSkip);
}

CCreditAnimation::CCreditAnimation(TCreditContext* context, int32_t animation, int32_t list)
    : CCreditItem(context), m_list(list)
{
    if (!g_AnimationManager)
        return;
    m_slot = g_AnimationManager->RequestAnimation(animation, list, 1);
    const TAnimationRecord* record = g_AnimationManager->GetAnimation(m_slot, list);
    if (!record)
        return;
    m_frameCount = std::max(record->frameCount, 0);
    // The size covers the largest frame, so the items below do not shift as the animation runs.
    for (int32_t n = 0; n < m_frameCount; ++n) {
        m_width = std::max(m_width, record->frames[n].width);
        m_height = std::max(m_height, record->frames[n].height);
    }
}

CCreditAnimation::~CCreditAnimation()
{
    if (!g_AnimationManager || m_slot < 0)
        return;
    // The frame images go first, while the slot still leads to the record that names them.
    if (TAnimationRecord* record = g_AnimationManager->GetAnimation(m_slot, m_list))
        g_AnimationManager->ReleaseAnimationImages(record, 0);
    g_AnimationManager->ReleaseAnimation(m_slot, m_list, 0);
}

void CCreditAnimation::Draw(uint16_t* buffer, int width, int height, int rowSkip, int x, int y)
{
    // The frame test also covers an animation without frames, where 0 >= 0 ends the draw before
    // record->frames is indexed.
    if (!g_AnimationManager || m_slot < 0 || m_frame >= m_frameCount)
        return;
    const TAnimationRecord* record = g_AnimationManager->GetAnimation(m_slot, m_list);
    if (!record)
        return;
    const TAnimationFrame& frame = record->frames[m_frame];
    const TImageRecord* image = g_AnimationManager->GetFrame(m_slot, m_frame, m_list);
    if (!image || !image->Sprite())
        return;
    // Aligns by the widest frame rather than the current one, so that frames of different widths
    // share one origin and only their own offsets move them.
    const int ax = AlignedX(x + frame.offset1, width, m_width);
    const int ay = y + frame.offset2;
    if (ax < width && ay < height && ax + image->width > 0 && ay + image->height > 0)
        BlitSprite16(buffer, image->Sprite(), width, height, ax, ay, rowSkip);
}

void CCreditAnimation::Tick()
{
    // With no frames the counter goes to 1 and straight back to 0.
    if (++m_frame >= m_frameCount)
        m_frame = 0;
}

namespace {

// The widest line and the line count of a text broken at `width`.
void CreditsMeasure(CFont* font, const char* text, int width, int* widest, int* lines)
{
    *widest = 0;
    *lines = 0;
    // The text pointer is not null at the start, so even an empty text counts as one line.
    const char* cursor = text;
    while (cursor) {
        const char* next = nullptr;
        *widest = std::max(*widest, font->BreakLine(cursor, width, &next, nullptr));
        ++*lines;
        // A break that does not move on would never end.
        cursor = next == cursor ? nullptr : next;
    }
}

} // namespace

void CCreditText::Close(int width)
{
    m_width = 0;
    m_height = 0;
    CFont* font = m_context->font;
    if (!font)
        return;
    int widest = 0, lines = 0;
    CreditsMeasure(font, m_text.c_str(), width, &widest, &lines);
    m_width = widest;
    // Multiplied in 64 bits and then capped, so that a very long text cannot overflow: 3 lines of
    // height 20 give 60.
    m_height = int32_t(std::min<int64_t>(int64_t(lines) * font->LineHeight(), INT32_MAX / 2));
}

void CCreditText::Draw(uint16_t* buffer, int width, int height, int rowSkip, int x, int y)
{
    CFont* font = m_context->font;
    if (!font)
        return;
    // Measured anew because the font and width in force while drawing may differ from those Close
    // saw. The stored m_height, by which a list spaces its items, is left alone.
    int widest = 0, lines = 0;
    CreditsMeasure(font, m_text.c_str(), width, &widest, &lines);
    const int64_t textHeight = int64_t(lines) * font->LineHeight();
    if (x + widest <= 0 || y + textHeight <= 0 || x >= width || y >= height)
        return;
    int64_t lineY = y;
    const char* cursor = m_text.c_str();
    while (cursor && lineY < height) {
        const char* next = nullptr;
        const int lineWidth = font->BreakLine(cursor, width, &next, nullptr);
        // Lines above the top are not drawn but must still be broken, since the break tells where
        // the next line starts. With a line height of 20, a line at -21 is skipped and one at -20
        // is drawn.
        if (lineY >= -font->LineHeight()) {
            // A null next marks the last line, which runs to the end of the string.
            const char* end = next ? next : cursor + std::strlen(cursor);
            int cx = 0, cy = 0;
            // Each line is aligned by its own width, so the lines of a centred text are centred
            // one by one.
            font->DrawTextBlock(buffer, width, height, rowSkip, AlignedX(x, width, lineWidth), int(lineY), cursor, end,
                                nullptr, &cx, &cy);
        }
        lineY += font->LineHeight();
        cursor = next == cursor ? nullptr : next;
    }
}

void CCreditList::Add(std::unique_ptr<CCreditItem> item)
{
    // Items are stacked, so the widest sets the width and the heights add up. The size is taken
    // now: an item must have its final height before it is added.
    m_width = std::max(m_width, item->Width());
    m_height = int32_t(std::min<int64_t>(int64_t(m_height) + item->Height(), INT32_MAX / 2));
    m_items.push_back(std::move(item));
}

void CCreditList::Draw(uint16_t* buffer, int width, int height, int rowSkip, int x, int y)
{
    int64_t at = y;
    // Every item is drawn, including those off screen, because alignment and font statements above
    // the screen still affect what is visible and a pause must notice that it has left. The items
    // test visibility themselves.
    for (const std::unique_ptr<CCreditItem>& item : m_items) {
        item->Draw(buffer, width, height, rowSkip, x, CreditsClampedY(at));
        at += item->Height();
    }
}

void CCreditList::Tick()
{
    for (const std::unique_ptr<CCreditItem>& item : m_items)
        item->Tick();
}

CCreditXSplit::CCreditXSplit(TCreditContext* context, int32_t percentage, TPart left, TPart right)
    : CCreditItem(context), m_percentage(percentage), m_left(std::move(left)), m_right(std::move(right))
{
    m_width = kCreditsWidth;
    m_height = std::max(m_left.item->Height(), m_right.item->Height());
}

void CCreditXSplit::DrawPart(const TPart& part, uint16_t* buffer, int width, int height, int rowSkip, int x, int y)
{
    int64_t partY = y;
    // In a row 100 high, an item 40 high moves down by 30 when centred and by 60 at the bottom;
    // the taller part does not move.
    if (part.vertical == 1)
        partY += (m_height - part.item->Height()) / 2;
    else if (part.vertical == 2)
        partY += m_height - part.item->Height();
    // Set for each part just before it draws, so an align statement inside the left part does not
    // reach the right one.
    m_context->alignment = part.horizontal;
    part.item->Draw(buffer, width, height, rowSkip, x, CreditsClampedY(partY));
}

void CCreditXSplit::Draw(uint16_t* buffer, int width, int height, int rowSkip, int x, int y)
{
    const int32_t saved = m_context->alignment;
    const int splitX = AlignedX(x, width, kCreditsWidth);
    // The parts share the buffer's width: the left part's is never more.
    const int leftWidth = std::min(LeftWidth(), width);
    // Both parts see the same memory as narrower buffers, with the row skip enlarged to keep the
    // distance between rows. In a 512 wide buffer, 30 percent gives 512 * 30 / 100 = 153: the left
    // part has 153 pixels and a skip of 359, the right one starts 153 pixels in with 359 pixels
    // and a skip of 153.
    DrawPart(m_left, buffer, leftWidth, height, rowSkip + (width - leftWidth), splitX, y);
    DrawPart(m_right, buffer + leftWidth, width - leftWidth, height, rowSkip + leftWidth, 0, y);
    m_context->alignment = saved;
}

void CCreditXSplit::Tick()
{
    m_left.item->Tick();
    m_right.item->Tick();
}

// ---- The screen

CCredits::CCredits()
{
    // This constructor allocates no frame buffer, so CCredits::Draw returns early unless a derived
    // class overrides it.
    m_context.screen = this;
}

CCredits::CCredits(CFont* font, int32_t position, int32_t is565) : m_position(position), m_is565(is565)
{
    m_context.font = font;
    m_context.screen = this;
    const size_t pixels = size_t(kCreditsWidth) * kCreditsFrameRows;
    // The trailing parentheses zero the pixels. The buffer has 512 rows, of which Draw fills the
    // first 384.
    m_frame = new (kCreditsFrameAlignment) uint16_t[pixels]();
}

CCredits::~CCredits()
{
    // Frees the items while the context they point to still exists: m_context is declared after
    // m_top, so it would otherwise be destroyed first.
    m_top.reset();
    ReleaseOverlay();
    if (m_frame)
        ::operator delete[](m_frame, kCreditsFrameAlignment);
}

void CCredits::ReleaseOverlay()
{
    if (m_overlaySlot >= 0 && g_ImageManager)
        g_ImageManager->ReleaseImage(m_overlaySlot, m_overlayList);
    // Marks the overlay as released, so a second call, from Parse or from the destructor, does
    // nothing.
    m_overlaySlot = -1;
}

void CCredits::ReadBackground(const char* name)
{
    // The picture must lie in the data folder.
    const bool packed = g_Config && g_Config->flatFiles;
    uint8_t* pixels = nullptr;
    int width = -1, height = -1;
    // The tests run left to right, so a refused path ends here before LoadTarga is called.
    if ((!packed && CheckIncludePath(name) == TIncludeFile::kRefused) || !LoadTarga(&pixels, &width, &height, name) ||
        !pixels)
        FatalError("CCredits:Cannot open background targa %s", name);
    // Zero-filled first: a smaller picture sits at the top left on black, and a larger one is
    // cropped to 512 x 384.
    m_background.assign(size_t(kCreditsWidth) * kCreditsHeight, 0);
    const int rows = std::min(height, int(kCreditsHeight));
    const int columns = std::min(width, int(kCreditsWidth));
    for (int row = 0; row < rows; ++row) {
        // Steps by the picture's full width, not by the cropped column count, or the rows of a
        // wider picture would slide sideways.
        const uint8_t* source = pixels + size_t(row) * size_t(width) * 3;
        uint16_t* target = &m_background[size_t(row) * kCreditsWidth];
        for (int column = 0; column < columns; ++column, source += 3) {
            const int blue = source[0], green = source[1], red = source[2];
            // Red 255, green 128 and blue 64 become 31, 32 and 8 in 565, packed as 64520; in 555
            // green is 16 and the result is 32264.
            target[column] = m_is565 ? uint16_t((red / 8) << 11 | (green / 4) << 5 | blue / 8)
                                     : uint16_t((red / 8) << 10 | (green / 8) << 5 | blue / 8);
        }
    }
    MemFree(pixels);
}

// Expects the script in a fixed order: background and file name, overlay with index and list, then
// "begin" and a single top item. Reading stops once that item is complete.
void CCredits::Parse(const char* fileName)
{
    const bool packed = g_Config && g_Config->flatFiles;
    // The script must lie in the data folder; its includes are held there
    // by the scanner.
    if (!fileName || (!packed && CheckIncludePath(fileName) != TIncludeFile::kAllowed) || !ScannerOpen(fileName)) {
        // The scope that closes the scanner does not exist yet at this point, so it is closed by
        // hand.
        ScannerClose();
        FatalError("'%s' : File not found", fileName ? fileName : "");
    }
    TCreditsScannerScope scope;
    m_top.reset();
    m_background.clear();

    ScannerNextToken();
    if (!CreditsWordIs("background"))
        CreditsExpected("background");
    ScannerNextToken();
    if (ScannerToken != kTokString)
        CreditsExpected("string (filename)");
    const std::string backgroundName = ScannerValue.s;
    ReadBackground(backgroundName.c_str());

    ScannerNextToken();
    if (!CreditsWordIs("overlay"))
        CreditsExpected("overlay");
    CreditsExpectWord("index", "index");
    const int32_t overlayImage = CreditsReadAtLeast(0);
    CreditsExpectWord("list", "list");
    const int32_t overlayList = CreditsReadAtLeast(0);
    // Must come before the new list number is stored, because the release needs the old slot
    // together with the old list.
    ReleaseOverlay();
    m_overlayImage = overlayImage;
    m_overlayList = overlayList;
    if (g_ImageManager)
        m_overlaySlot = g_ImageManager->RequestImage(overlayImage, overlayList);

    ScannerNextToken();
    if (ScannerToken == kTokEnd)
        FatalError("CCredits:Script is empty");
    if (!CreditsWordIs("begin"))
        CreditsExpected("begin");
    // The items keep the address of m_context, which is one reason a CCredits must not be copied.
    TCreditsReader reader(&m_context, fileName);
    m_top = reader.ReadItem();
}

void CCredits::Draw(VorskedSurface* surface)
{
    if (!surface)
        return;
    surface->Lock();
    uint16_t* pixels = surface->Pixels();
    if (!pixels || !m_frame) {
        surface->Unlock();
        return;
    }
    const int surfaceWidth = surface->Width();
    const int surfaceHeight = surface->Height();
    // The pitch is in bytes and a pixel takes two, so this is the row length in pixels; it may
    // exceed the surface width.
    const int rowLength = surface->Pitch() / 2;
    // Copying the whole background also wipes the texts drawn on the previous frame.
    if (!m_background.empty())
        std::memcpy(m_frame, m_background.data(), m_background.size() * sizeof(uint16_t));

    // Font and alignment are reset on each frame because the last walk leaves its final values in
    // the context, and they would otherwise apply to the first items of this one.
    CFont* first = g_BMGui && g_BMGui->FontRecordCount() > 0 ? g_BMGui->GetFont(0) : nullptr;
    m_context.font = first;
    m_context.alignment = kCreditAlignLeft;
    if (m_top)
        m_top->Draw(m_frame, kCreditsWidth, kCreditsHeight, 0, 0, m_position);

    // Centres the frame on the surface: at 1024 x 768 it starts at (256, 192).
    m_ripple.Apply(pixels, rowLength, (surfaceWidth - kCreditsWidth) / 2, (surfaceHeight - kCreditsHeight) / 2,
                   m_frame, surfaceWidth, surfaceHeight);
    // Drawn after the ripple and straight onto the surface, so the overlay itself is not
    // distorted.
    if (m_overlaySlot >= 0 && g_ImageManager) {
        const TImageRecord* overlay = g_ImageManager->GetImage(m_overlaySlot, m_overlayList);
        if (overlay && overlay->Sprite())
            BlitSprite16(pixels, overlay->Sprite(), surfaceWidth, surfaceHeight, 0, 0, rowLength - surfaceWidth);
    }

    if (!m_rateStarted) {
        m_lastRateTime = m_clock();
        m_rateStarted = true;
    }
    // The rate is renewed every ten frames and its text stays up in between: ten frames in 200 ms
    // give 10 / 0.2 = 50.
    if (++m_frames >= kCreditsFrameCount) {
        const int64_t now = m_clock();
        char text[64];
        std::snprintf(text, sizeof text, "%f FPS", double(kCreditsFrameCount) / (double(now - m_lastRateTime) * 0.001));
        m_rateText = text;
        m_lastRateTime = now;
        m_frames = 0;
    }
    // Uses font 0 directly, as the context's font may by now be whatever the script set last.
    if (first && !m_rateText.empty())
        first->PrintfToSurface(pixels, surfaceWidth, surfaceHeight, rowLength - surfaceWidth, 0, 0, "%s",
                               m_rateText.c_str());
    surface->Unlock();
}

void CCredits::Advance()
{
    // Animations and ripple run on during a pause; only the scrolling waits.
    if (m_top)
        m_top->Tick();
    m_ripple.Disturb();
    m_ripple.Step();
    // A pause of 3 uses up three calls, and the fourth moves the column again. The step is
    // negative for upward scrolling.
    if (m_pause > 0)
        --m_pause;
    else
        m_position += m_step;
}
