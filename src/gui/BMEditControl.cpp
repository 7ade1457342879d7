/*
 * Keeps a zero-terminated text in a growing buffer and shows it through a cached 16-bit sprite.
 * Key input changes the text or the caret and then drops the sprite, while a click only moves the
 * caret. Each draw first calls ScrollToCaret, which may drop the sprite too, and then has
 * BuildSprites compose background and text if it is gone. The caret is a separate sprite laid on
 * top, so its blinking needs no rebuild. The edits rely on 0 <= m_caret <= m_length and on a
 * terminator at m_length.
 */
#include "gui/BMEditControl.h"

#include "graphics/Font.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMHotkeyLabel.h"
#include "gui/BMLookPictures.h"
#include "gui/BMSurface.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kEditFont = 21;
constexpr int kInitialCapacity = 128;
constexpr int kMeasureLimit = 9999;
constexpr int kFileNameLimit = 20;
constexpr char kFileNameRefused[] = "/\\?$\"!:;.,<>|*%";

enum : int {
    kKeyBackspace = 8,
    kKeyEnter = 13,
    kKeyEnd = 0x23,
    kKeyHome = 0x24,
    kKeyLeft = 0x25,
    kKeyRight = 0x27,
    kKeyDelete = 0x2E,
};

const TSprite* PictureSprite(int32_t handle, int32_t list)
{
    int32_t ox = 0, oy = 0;
    return handle < 0 ? nullptr : LookPictureSprite(kLookImage, handle, 0, list, &ox, &oy);
}

// The width of the first `count` characters as the font breaks them.
int PrefixWidth(CFont* font, const char* text, int count)
{
    if (!font || count <= 0)
        return 0;
    const char* next = nullptr;
    return font->BreakLine(text, kMeasureLimit, &next, text + count);
}

} // namespace

CBMEditControl::CBMEditControl(int width) : m_font(GuiFont(kEditFont)), m_text(kInitialCapacity, 0)
{
    m_width = width > 0 ? width : 32;
    m_height = (m_font ? m_font->LineHeight() : 0) + 4;
    SetText("demo_text");
    // SetText leaves the caret at the end of its text, so it is put back to the start afterwards.
    m_caret = 0;
}

CBMEditControl::~CBMEditControl()
{
    DropSprites();
    ReleaseBackground();
}

void CBMEditControl::DropTextSprite()
{
    if (!m_textSprite)
        return;
    ReleaseSpriteTexture(m_textSprite, 0);
    FreeSprite(&m_textSprite);
}

void CBMEditControl::DropSprites()
{
    DropTextSprite();
    if (m_caretSprite) {
        ReleaseSpriteTexture(m_caretSprite, 0);
        FreeSprite(&m_caretSprite);
    }
}

// Null counts as empty. The limits that InsertChar keeps are not applied here, so a program may
// set a longer text than the user could type.
void CBMEditControl::SetText(const char* text)
{
    if (!text)
        text = "";
    const int length = int(std::strlen(text));
    // The extra one is the terminator: 128 characters need 129 bytes, more than the initial 128,
    // and the buffer grows to 144.
    if (length + 1 > Capacity())
        m_text.resize(size_t(length + 16), 0);
    std::memcpy(m_text.data(), text, size_t(length) + 1);
    m_length = m_caret = length;
    DropTextSprite();
}

void CBMEditControl::SetInt(long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%ld", value);
    SetText(text);
}

void CBMEditControl::SetFloat(double value)
{
    char text[512];
    std::snprintf(text, sizeof text, "%f", value);
    SetText(text);
}

long CBMEditControl::GetInt() const
{
    return std::atol(m_text.data());
}

double CBMEditControl::GetFloat() const
{
    return std::atof(m_text.data());
}

void CBMEditControl::SetFont(CFont* font)
{
    m_font = font;
    m_height = (font ? font->LineHeight() : 0) + 4;
    // The caret sprite goes too, since its height is the font's line height.
    DropSprites();
}

void CBMEditControl::ReleaseBackground()
{
    // Resetting each entry to handle -1 makes a repeated call harmless and lets PictureSprite
    // answer null for it.
    for (Picture* picture : {&m_background, &m_left, &m_middle, &m_right}) {
        if (picture->handle >= 0)
            ReleaseLookPicture(kLookImage, picture->handle, picture->list);
        *picture = Picture{};
    }
}

void CBMEditControl::Request(Picture& picture, int list, int image, int32_t* width, int32_t* height)
{
    picture.list = list;
    picture.image = image;
    picture.handle = RequestLookPicture(kLookImage, image, list, width, height);
}

// An image sets the field's size, replacing the width given to the constructor; -1 for either
// number just removes the background.
void CBMEditControl::SetBackground(int list, int image, int margin)
{
    ReleaseBackground();
    if (list != -1 && image != -1) {
        int32_t width = 0, height = 0;
        Request(m_background, list, image, &width, &height);
        m_width = width;
        m_height = height;
        m_leftMargin = m_textTop = m_rightMargin = margin;
    }
    DropTextSprite();
}

void CBMEditControl::SetDynamicBackground(int leftList, int leftImage, int middleList, int middleImage,
                                          int rightList, int rightImage)
{
    ReleaseBackground();
    if (leftList != -1 && leftImage != -1 && middleList != -1 && middleImage != -1 && rightList != -1 &&
        rightImage != -1) {
        int32_t width = 0, height = 0, unused = 0;
        Request(m_left, leftList, leftImage, &width, &height);
        Request(m_middle, middleList, middleImage, &unused, &unused);
        Request(m_right, rightList, rightImage, &unused, &unused);
        m_height = height;
    }
    DropTextSprite();
}

void CBMEditControl::InsertChar(int character)
{
    if (m_maxLength >= 0 && m_length >= m_maxLength)
        return;
    // Room is needed for the new character and the terminator; at a length of 126 a buffer of 128
    // grows to 160.
    if (m_length + 2 >= Capacity())
        m_text.resize(m_text.size() + 32, 0);
    // The count includes the terminator: inserting X into abc at caret 1 shifts three bytes and
    // gives aXbc.
    std::memmove(m_text.data() + m_caret + 1, m_text.data() + m_caret, size_t(m_length - m_caret) + 1);
    m_text[size_t(m_caret)] = char(character);
    ++m_caret;
    ++m_length;
    // The width is measured with the character in place, and the insertion is undone if it is too
    // wide.
    if (m_maxPixelWidth >= 0 && PrefixWidth(m_font, m_text.data(), m_length) > m_maxPixelWidth) {
        --m_caret;
        --m_length;
        std::memmove(m_text.data() + m_caret, m_text.data() + m_caret + 1, size_t(m_length - m_caret) + 1);
    }
}

int CBMEditControl::HitTest(int x, int y)
{
    return x >= -3 && x < m_width + 4 && y >= -3 && y < m_height + 4;
}

int CBMEditControl::MouseDown(int, int x, int y)
{
    // A press outside ends the activation by click; a focus given through SetFocus stays.
    if (!HitTest(x, y)) {
        m_hover = 0;
        return -1;
    }
    m_hover = 1;
    m_caret = m_font ? std::min(m_font->CharsInWidth(m_text.data(), m_scroll + x - 4), m_length) : 0;
    return 0;
}

int CBMEditControl::MouseUp(int, int x, int y)
{
    return HitTest(x, y) ? 1 : -1;
}

int CBMEditControl::MouseMove(int x, int y)
{
    return HitTest(x, y) ? 0 : -1;
}

int CBMEditControl::HotkeyTest(int, int)
{
    return HasFocus() ? 0 : -1;
}

int CBMEditControl::KeyChar(int character, int)
{
    if (!HasFocus())
        return -1;
    if (m_readOnly || !m_font || !m_font->HasGlyph(character & 0xFF))
        return 0;
    // The length is tested before the insertion, so 20 characters still admit a 21st. Zero is
    // tested first because strchr would find the list's own terminator.
    if (m_fileNameMode &&
        (m_length > kFileNameLimit || (character && std::strchr(kFileNameRefused, char(character)))))
        return 0;
    InsertChar(character & 0xFF);
    DropTextSprite();
    return 0;
}

int CBMEditControl::KeyBindingInput(int virtualKey, int)
{
    if (!HasFocus())
        return -1;
    if (!m_readOnly) {
        switch (virtualKey) {
        case kKeyBackspace:
            if (m_caret > 0) {
                std::memmove(m_text.data() + m_caret - 1, m_text.data() + m_caret, size_t(m_length - m_caret) + 1);
                --m_caret;
                --m_length;
            }
            break;
        case kKeyEnter:
            // Activation ends before the callback runs. The control must outlive the callback, as
            // its sprite is dropped after the switch.
            m_hover = 0;
            if (m_enterCallback)
                m_enterCallback(m_enterData, 0, 0);
            break;
        case kKeyEnd:
            m_caret = m_length;
            break;
        case kKeyHome:
            m_caret = 0;
            break;
        case kKeyLeft:
            m_caret = std::max(0, m_caret - 1);
            break;
        case kKeyRight:
            m_caret = std::min(m_length, m_caret + 1);
            break;
        case kKeyDelete:
            if (m_caret < m_length) {
                // Moves the rest and its terminator: with abc and caret 1 two bytes move, leaving
                // ac.
                std::memmove(m_text.data() + m_caret, m_text.data() + m_caret + 1, size_t(m_length - m_caret));
                --m_length;
            }
            break;
        default:
            break;
        }
    }
    DropTextSprite();
    return 0;
}

// The result is measured along the unscrolled text, so the callers still subtract m_scroll. In a
// field 100 wide without margins, a prefix of 120 gives c 122 and scroll 27, which places the
// caret at 95.
int CBMEditControl::ScrollToCaret()
{
    int c = PrefixWidth(m_font, m_text.data(), m_caret);
    if (c < m_scroll) {
        m_scroll = c;
        DropTextSprite();
    }
    c += m_leftMargin + 2;
    if (c - m_scroll > m_width - m_rightMargin) {
        m_scroll = c - m_width + 5;
        DropTextSprite();
    }
    return c;
}

bool CBMEditControl::BuildSprites()
{
    DropTextSprite();
    if (m_width <= 0 || m_height <= 0 || !m_font)
        return false;
    std::vector<uint16_t> pixels(size_t(m_width) * size_t(m_height), 0);
    CBMSurface buffer;
    buffer.Init(pixels.data(), 0, 0, m_width, m_height, m_width * 2, g_VorskedDisplay565);
    const int fontHeight = m_font->LineHeight();
    if (const TSprite* background = PictureSprite(m_background.handle, m_background.list)) {
        // Centres the line and lifts it by one: a picture 24 high and a font of 14 give 4.
        m_textTop = (background->height - fontHeight) / 2 - 1;
        BlitToSurface(&buffer, background, 0, 0, 0);
    } else if (const TSprite* left = PictureSprite(m_left.handle, m_left.list)) {
        m_textTop = (left->height - fontHeight) / 2 - 1;
        BlitToSurface(&buffer, left, 0, 0, 0);
        int x = left->width;
        const TSprite* middle = PictureSprite(m_middle.handle, m_middle.list);
        if (middle && middle->width > 0) {
            // Tiles are drawn while they end before the field's edge: with left 10, middle 20 and
            // width 100 the last one starts at 70 and the right piece at 90.
            for (; x + middle->width < m_width; x += middle->width)
                BlitToSurface(&buffer, middle, x, 0, 0);
        }
        if (const TSprite* right = PictureSprite(m_right.handle, m_right.list))
            BlitToSurface(&buffer, right, x, 0, 0);
    }
    const int areaWidth = m_width - m_leftMargin - m_rightMargin;
    // The text area and the skip after each row add up to m_width, a full buffer row; the negative
    // scroll shifts the text left.
    if (areaWidth > 0)
        m_font->PrintfToSurface(pixels.data() + m_leftMargin, areaWidth, m_height, m_width - areaWidth,
                                -m_scroll, m_textTop, "%s", m_text.data());
    m_textSprite = CreateSprite16(pixels.data(), m_width, m_height);
    if (!m_caretSprite && fontHeight > 0) {
        std::vector<uint16_t> white(size_t(2 * fontHeight), 0xFFFF);
        m_caretSprite = CreateSprite16(white.data(), 2, fontHeight);
    }
    return m_textSprite != nullptr;
}

bool CBMEditControl::CaretVisible() const
{
    // Shown in the second half of every 1000 clock units, from 501 to 999.
    return ControlClock() % 1000 > 500 && HasFocus() && !m_readOnly;
}

void CBMEditControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int, int)
{
    // Must come before the sprite test, because scrolling drops the text sprite and the test then
    // has it rebuilt.
    const int c = ScrollToCaret();
    if ((!m_textSprite || !m_caretSprite) && !BuildSprites())
        return;
    if (renderer) {
        renderer->DrawSprite(m_textSprite, x, y, depth ? *depth : 0, 0, 0, 0, 0);
        if (depth)
            --*depth;
        if (CaretVisible() && m_caretSprite) {
            renderer->DrawSprite(m_caretSprite, x + c - m_scroll, y + 4, depth ? *depth : 0, 0, 0, 0, 0);
            if (depth)
                --*depth;
        }
    }
}

void CBMEditControl::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    const int c = ScrollToCaret();
    if ((!m_textSprite || !m_caretSprite) && !BuildSprites())
        return;
    BlitToSurface(surface, m_textSprite, x, y, 0);
    if (CaretVisible() && m_caretSprite)
        BlitToSurface(surface, m_caretSprite, x + c - m_scroll, y + 4, 0);
}
